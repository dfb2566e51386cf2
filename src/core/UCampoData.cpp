#include "UCampoData.h"

#include "UDataHora.h"
#include "UMensagem.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// The value an empty field holds: its minimum, shown as the special value text.
const QDate Nenhuma(100, 1, 1);

bool AnoAceito(const QDate &d) {
    return d.year() >= CampoData::AnoMinimo && d.year() <= CampoData::AnoMaximo;
}

void MostrarRecusa(QWidget *campo) {
    Mensagem::Mostrar(CampoData::MensagemAnoInvalido(), QStringLiteral("Vareko"), TIcone::Aviso,
                      campo->window());
}

// The focus moved between controls, not because the window lost or regained it.
bool FocoDoOperador(QEvent *evento) {
    const auto razao = static_cast<QFocusEvent *>(evento)->reason();
    return razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason;
}

bool Modificador(int tecla) {
    return tecla == Qt::Key_Shift || tecla == Qt::Key_Control || tecla == Qt::Key_Alt ||
           tecla == Qt::Key_Meta;
}

bool Digito(const QKeyEvent *tecla) {
    return tecla->text().size() == 1 && tecla->text()[0].isDigit();
}

bool Enter(const QKeyEvent *tecla) {
    return tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
}

class TComportamentoData : public QObject {
public:
    explicit TComportamentoData(QDateEdit *campo) : QObject(campo), FCampo(campo) {
        campo->installEventFilter(this);
        // The calendar is made now so that its showing can be watched.
        FCalendario = campo->calendarWidget();
        FCalendario->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (objeto == FCalendario) {
            if (evento->type() == QEvent::Show && CampoData::Vazio(FCampo)) MostrarHoje();
            return false;
        }
        switch (evento->type()) {
        case QEvent::FocusIn:
            if (FocoDoOperador(evento)) {
                FAoEntrar = FCampo->date();
                FInicio = true;
            }
            break;
        case QEvent::MouseButtonPress:
            FInicio = true;
            break;
        case QEvent::FocusOut:
            if (FocoDoOperador(evento)) Conferir(true);
            break;
        case QEvent::KeyPress:
            return Tecla(static_cast<QKeyEvent *>(evento));
        default:
            break;
        }
        return false;
    }

private:
    bool Tecla(QKeyEvent *tecla) {
        if (Enter(tecla)) return !Conferir(false);
        if (Digito(tecla)) {
            if (FInicio || CampoData::Vazio(FCampo)) Recomecar();
            FInicio = false;
            return false;
        }
        if ((tecla->key() == Qt::Key_Delete || tecla->key() == Qt::Key_Backspace) &&
            (FInicio || (FCampo->currentSectionIndex() == 0 && FCampo->date() == FAoEntrar))) {
            // Deleting a date that is not being typed empties the field.
            CampoData::Limpar(FCampo);
            FInicio = true;
            return true;
        }
        if (!Modificador(tecla->key())) FInicio = false;
        return false;
    }

    // Typing starts again from the day; an empty field starts from 1 January of this year, where any
    // day typed first fits the month.
    void Recomecar() {
        if (CampoData::Vazio(FCampo)) FCampo->setDate(QDate(QDate::currentDate().year(), 1, 1));
        FCampo->setCurrentSection(QDateTimeEdit::DaySection);
        FCampo->setSelectedSection(QDateTimeEdit::DaySection);
    }

    void MostrarHoje() {
        const QDate hoje = QDate::currentDate();
        // Only shown: the field stays empty until a day is chosen.
        const QSignalBlocker bloqueio(FCalendario);
        FCalendario->setSelectedDate(hoje);
        FCalendario->setCurrentPage(hoje.year(), hoje.month());
    }

    // False (after the message) when the year is out of range; the field gets back its date and
    // keeps the focus.
    bool Conferir(bool saindo) {
        if (FDevolvendo || CampoData::Vazio(FCampo) || AnoAceito(FCampo->date())) return true;
        FDevolvendo = true;
        const QPointer<QDateEdit> campo = FCampo;
        MostrarRecusa(FCampo);
        if (campo) {
            FCampo->setDate(FAoEntrar.isValid() && (FAoEntrar == Nenhuma || AnoAceito(FAoEntrar)) ? FAoEntrar
                                                                                                  : Nenhuma);
            if (saindo) FCampo->setFocus(Qt::OtherFocusReason);
            FCampo->setSelectedSection(QDateTimeEdit::DaySection);
            FInicio = true;
            FDevolvendo = false;
        }
        return false;
    }

    QDateEdit *FCampo;
    QCalendarWidget *FCalendario;
    QDate FAoEntrar = Nenhuma;
    bool FInicio = true;
    bool FDevolvendo = false;
};

class TComportamentoMascara : public QObject {
public:
    explicit TComportamentoMascara(QLineEdit *campo) : QObject(campo), FCampo(campo) {
        campo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *evento) override {
        switch (evento->type()) {
        case QEvent::FocusIn:
            if (FocoDoOperador(evento)) {
                FAoEntrar = FCampo->text();
                FInicio = true;
            }
            break;
        case QEvent::MouseButtonPress:
            FInicio = true;
            break;
        case QEvent::FocusOut:
            if (FocoDoOperador(evento)) Conferir(true);
            break;
        case QEvent::KeyPress: {
            auto *tecla = static_cast<QKeyEvent *>(evento);
            if (Enter(tecla)) return !Conferir(false);
            if (Digito(tecla) && FInicio) {
                // the mask overwrites: the date is typed again from its first place
                FCampo->deselect();
                FCampo->setCursorPosition(0);
            }
            if (!Modificador(tecla->key())) FInicio = false;
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool Conferir(bool saindo) {
        double dias = 0;
        if (FDevolvendo || !DataHora::FromText(FCampo->text().trimmed(), dias) ||
            AnoAceito(DataHora::ToQDate(dias)))
            return true;
        FDevolvendo = true;
        const QPointer<QLineEdit> campo = FCampo;
        MostrarRecusa(FCampo);
        if (campo) {
            FCampo->setText(FAoEntrar);
            if (saindo) FCampo->setFocus(Qt::OtherFocusReason);
            FCampo->setCursorPosition(0);
            FInicio = true;
            FDevolvendo = false;
        }
        return false;
    }

    QLineEdit *FCampo;
    QString FAoEntrar;
    bool FInicio = true;
    bool FDevolvendo = false;
};

} // namespace

namespace CampoData {

QString MensagemAnoInvalido() {
    return QStringLiteral("Data inválida: o ano deve estar entre %1 e %2.").arg(AnoMinimo).arg(AnoMaximo);
}

void Preparar(QDateEdit *campo) {
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setCalendarPopup(true);
    campo->setDateRange(Nenhuma, QDate(9999, 12, 31));
    campo->setSpecialValueText(QStringLiteral(" "));
    campo->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    Limpar(campo);
    new TComportamentoData(campo);
}

bool Vazio(const QDateEdit *campo) {
    return campo->date() <= campo->minimumDate();
}

void Limpar(QDateEdit *campo) {
    campo->setDate(campo->minimumDate());
}

void Mostrar(QDateEdit *campo, double dias) {
    const QDate d = dias > 0 ? DataHora::ToQDate(dias) : QDate();
    if (d.isValid())
        campo->setDate(d);
    else
        Limpar(campo);
}

double Ler(const QDateEdit *campo) {
    return Vazio(campo) ? 0 : DataHora::FromQDate(campo->date());
}

void PrepararMascara(QLineEdit *campo) {
    new TComportamentoMascara(campo);
}

} // namespace CampoData
