#include "UControles.h"

#include "UFormatacao.h"
#include "UMemTable.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

class TValidadorCaixa : public QValidator {
public:
    TValidadorCaixa(bool maiusculas, QObject *pai) : QValidator(pai), FMaiusculas(maiusculas) {}
    State validate(QString &texto, int &) const override {
        texto = FMaiusculas ? texto.toUpper() : texto.toLower();
        return Acceptable;
    }

private:
    bool FMaiusculas;
};

// Runs an action when its control gets or loses the focus, never when the window itself does (a
// message box, another window) and never while the screen that holds the control is being destroyed:
// then the focus its fields lose or get is not the operator's doing, and the screen the action
// belongs to is already gone. A screen whose destructor has begun is no longer of its own class (its
// metaObject() is a base's), which is what the filter looks for in each of the control's ancestors.
class TFiltroFoco : public QObject {
public:
    TFiltroFoco(QWidget *controle, QEvent::Type tipo, std::function<void(QFocusEvent *)> acao)
        : QObject(controle), FTipo(tipo), FAcao(std::move(acao)) {
        for (QWidget *w = controle->parentWidget(); w; w = w->parentWidget())
            FDonos.append({w, w->metaObject()});
        controle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *evento) override {
        if (evento->type() == FTipo && !DonoSendoDestruido()) {
            auto *foco = static_cast<QFocusEvent *>(evento);
            if (foco->reason() != Qt::ActiveWindowFocusReason && foco->reason() != Qt::PopupFocusReason)
                FAcao(foco);
        }
        return false;
    }

private:
    bool DonoSendoDestruido() {
        for (auto &[dono, tipo] : FDonos) {
            if (!dono) return true;
            const QMetaObject *agora = dono->metaObject();
            if (agora == tipo) continue;
            // More derived than when the action was set (it was set in a base's constructor): built since.
            if (agora->inherits(tipo)) {
                tipo = agora;
                continue;
            }
            return true; // a base of what it was: its destructor has begun
        }
        return false;
    }

    QEvent::Type FTipo;
    std::function<void(QFocusEvent *)> FAcao;
    QList<std::pair<QPointer<QWidget>, const QMetaObject *>> FDonos;
};

QList<QRadioButton *> Botoes(const QGroupBox *grupo) {
    return grupo->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
}

} // namespace

namespace Controles {

void Maiusculas(QLineEdit *edit) {
    edit->setValidator(new TValidadorCaixa(true, edit));
}
void Minusculas(QLineEdit *edit) {
    edit->setValidator(new TValidadorCaixa(false, edit));
}
void SoDigitos(QLineEdit *edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void AoSair(QWidget *controle, std::function<void()> acao) {
    new TFiltroFoco(controle, QEvent::FocusOut, [acao = std::move(acao)](QFocusEvent *) { acao(); });
}

void AoEntrar(QWidget *controle, std::function<void()> acao) {
    new TFiltroFoco(controle, QEvent::FocusIn, [acao = std::move(acao)](QFocusEvent *) { acao(); });
}

void AoSairIrPara(QWidget *controle, QWidget *proximo) {
    new TFiltroFoco(controle, QEvent::FocusOut, [proximo](QFocusEvent *foco) {
        if (foco->reason() != Qt::TabFocusReason) return;
        // after the tab move has finished
        QTimer::singleShot(0, proximo, [proximo] { proximo->setFocus(Qt::TabFocusReason); });
    });
}

int IndiceOpcao(const QGroupBox *grupo) {
    const auto botoes = Botoes(grupo);
    for (int i = 0; i < botoes.size(); ++i)
        if (botoes[i]->isChecked()) return i;
    return -1;
}

void DefinirOpcao(QGroupBox *grupo, int indice) {
    const auto botoes = Botoes(grupo);
    for (int i = 0; i < botoes.size(); ++i) {
        // an exclusive radio button cannot be unchecked on its own
        botoes[i]->setAutoExclusive(false);
        botoes[i]->setChecked(i == indice);
        botoes[i]->setAutoExclusive(true);
    }
}

} // namespace Controles

namespace Conversao {

int StrToInt(const QString &texto) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok) throw EConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return v;
}

double StrToFloat(const QString &texto) {
    double v = 0;
    if (!Formatacao::StrToFloat(texto, v))
        throw EConversao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
    return v;
}

int StrToInt(const QString &texto, const QString &campo) {
    try {
        return StrToInt(texto);
    } catch (const EConversao &e) {
        throw EConversao(campo + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

double StrToFloat(const QString &texto, const QString &campo) {
    try {
        return StrToFloat(texto);
    } catch (const EConversao &e) {
        throw EConversao(campo + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

int StrToIntDef(const QString &texto, int padrao) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : padrao;
}

} // namespace Conversao
