#include "UCampoData.h"

#include "UDataHora.h"
#include "UMensagem.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// The value an empty field holds: its minimum, shown as the special value text.
const QDate Nenhuma(100, 1, 1);

bool AnoAceito(const QDate &d) {
    return d.year() >= CampoData::AnoMinimo && d.year() <= CampoData::AnoMaximo;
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
        case QEvent::FocusIn: {
            const auto razao = static_cast<QFocusEvent *>(evento)->reason();
            if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
                FAoEntrar = FCampo->date();
                FInicio = true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            FInicio = true;
            break;
        case QEvent::FocusOut: {
            const auto razao = static_cast<QFocusEvent *>(evento)->reason();
            if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) Conferir(true);
            break;
        }
        case QEvent::KeyPress:
            return Tecla(static_cast<QKeyEvent *>(evento));
        default:
            break;
        }
        return false;
    }

private:
    bool Tecla(QKeyEvent *tecla) {
        const QString texto = tecla->text();
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) return !Conferir(false);
        if (texto.size() == 1 && texto[0].isDigit()) {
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
        if (tecla->key() != Qt::Key_Shift && tecla->key() != Qt::Key_Control && tecla->key() != Qt::Key_Alt)
            FInicio = false;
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
        Mensagem::Mostrar(CampoData::MensagemAnoInvalido(), QStringLiteral("Vareko"), TIcone::Aviso,
                          FCampo->window());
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

} // namespace CampoData
