#include "UMensagem.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon IconeQt(TIcone icone) {
    switch (icone) {
    case TIcone::Informacao:
        return QMessageBox::Information;
    case TIcone::Aviso:
        return QMessageBox::Warning;
    case TIcone::Erro:
        return QMessageBox::Critical;
    case TIcone::Pergunta:
        return QMessageBox::Question;
    case TIcone::Nenhum:
        break;
    }
    return QMessageBox::NoIcon;
}

class TMensageiroQt final : public TMensageiro {
public:
    void Mostrar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) override {
        QMessageBox caixa(IconeQt(icone), titulo, texto, QMessageBox::NoButton, dono);
        caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        caixa.exec();
    }
    bool Perguntar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) override {
        QMessageBox caixa(IconeQt(icone), titulo, texto, QMessageBox::NoButton, dono);
        // S and N answer without the mouse (the box takes a button's underlined letter).
        QPushButton *sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
        QPushButton *nao = caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        caixa.setDefaultButton(nao);
        caixa.setEscapeButton(nao);
        caixa.exec();
        return caixa.clickedButton() == sim;
    }
    bool Entrada(const QString &titulo, const QString &rotulo, QString &valor, bool senha,
                 QWidget *dono) override {
        QInputDialog dialogo(dono);
        dialogo.setWindowTitle(titulo);
        dialogo.setLabelText(rotulo);
        dialogo.setTextValue(valor);
        dialogo.setTextEchoMode(senha ? QLineEdit::Password : QLineEdit::Normal);
        dialogo.setOkButtonText(QStringLiteral("OK"));
        dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
        if (dialogo.exec() != QDialog::Accepted) return false;
        valor = dialogo.textValue();
        return true;
    }
};

// A message belongs to the window that shows it: without an owner a box would stand on its own on the
// desktop (behind the screen, in the task bar) and its closing would count as a window of the program
// going away. When the caller names none, the window the operator is working in owns it.
QWidget *Dono(QWidget *dono) {
    if (dono) return dono->window();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return nullptr; // no windows at all
    if (QWidget *modal = QApplication::activeModalWidget()) return modal;
    if (QWidget *ativa = QApplication::activeWindow()) return ativa;
    QWidget *visivel = nullptr;
    const QWidgetList janelas = QApplication::topLevelWidgets();
    for (QWidget *janela : janelas)
        if (janela->isVisible() && janela->isWindow() && !janela->inherits("QMenu")) visivel = janela;
    return visivel;
}

std::unique_ptr<TMensageiro> &Atual() {
    static std::unique_ptr<TMensageiro> atual = std::make_unique<TMensageiroQt>();
    return atual;
}

} // namespace

namespace Mensagem {

void Mostrar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) {
    Atual()->Mostrar(texto, titulo, icone, Dono(dono));
}

bool Perguntar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) {
    return Atual()->Perguntar(texto, titulo, icone, Dono(dono));
}

bool Entrada(const QString &titulo, const QString &rotulo, QString &valor, bool senha, QWidget *dono) {
    return Atual()->Entrada(titulo, rotulo, valor, senha, Dono(dono));
}

void ErroPadrao(const QString &texto, QWidget *dono) {
    // The application's title is always "Vareko".
    Atual()->Mostrar(texto, QStringLiteral("Vareko"), TIcone::Erro, Dono(dono));
}

std::unique_ptr<TMensageiro> Instalar(std::unique_ptr<TMensageiro> novo) {
    std::unique_ptr<TMensageiro> anterior = std::move(Atual());
    Atual() = novo ? std::move(novo) : std::make_unique<TMensageiroQt>();
    return anterior;
}

} // namespace Mensagem
