#pragma once
// The cancellation of a sale's NFC-e and the voiding of numbers (manager only, menu Vendas): the
// checks before anything is sent, the message to the state's service on a worker thread, the record
// of what it registered, and every message of both.
#include "UMemTable.h"
#include "U_EventoNfceModel.h"

#include <QString>
#include <functional>

class QWidget;

class TEventoNfceController {
public:
    TEventoNfceController();
    TEventoNfceModel Modelo;

    TMemTable Nota{QStringLiteral("Nota")};       // the sale and its note, as last looked up
    TMemTable Numeros{QStringLiteral("Numeros")}; // the numbers to void

    // Told true before the service is called and false once it answered or gave up.
    std::function<void(bool)> AoEsperar;

    // The longest wait for the service's answer, seconds.
    static constexpr int TempoServico = 15;

    // The justification as the service takes it (blanks trimmed and collapsed); empty, with the
    // reason in `erro`, when it is not 15 to 255 characters.
    static QString Justificativa(const QString &texto, QString &erro);

    // Looks sale `codPedido` up (or, when 0, the sale of note `numero`); false (told) when none.
    bool Consultar(int codPedido, int numero, QWidget *dono);
    // Why the note looked up cannot be cancelled now; empty when it can.
    QString Recusa() const;
    // Sends the cancellation and, when the service registered it, records it (sale cancelled, stock
    // returned) under manager `gerente`'s consent; true when the sale was cancelled. Told either way.
    bool Cancelar(const QString &justificativa, int gerente, QWidget *dono);

    // Reads the numbers to void; false (told) when the database could not be read.
    bool CarregarNumeros(QWidget *dono);
    // Voids the range through the service after asking the manager; true when it was registered and
    // recorded. Told either way.
    bool Inutilizar(int serie, int inicial, int final, const QString &justificativa, QWidget *dono);

private:
    void Esperar(bool esperando) const {
        if (AoEsperar) AoEsperar(esperando);
    }
};
