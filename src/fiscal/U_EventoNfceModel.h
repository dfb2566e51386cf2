#pragma once
// What the database keeps of an NFC-e's cancellation and of the numbers voided: the note of a sale
// to cancel, the cancellation the state's service registered (sale cancelled, stock returned), the
// numbers to void and the voiding registered.
#include <QByteArray>
#include <QDateTime>
#include <QString>

class TDM;
extern TDM *DM;
class TMemTable;

class TEventoNfceModel {
public:
    // The data module the operations run on: the program's, or one a test gives.
    TDM *Dm = DM;

    int CodEmpresa = 0;
    QString CodCnpj;

    // The database's refusal of the last operation, in its own words; empty after success or any
    // other failure.
    QString MensagemErro;

    // The sale `codPedido` (or, when 0, the sale of note `numero` of the current series) with its note
    // (CodPedido, EstatusVenda, TotalPedido, Serie, Numero, Chave, Estatus, TpAmb, Protocolo,
    // DataAutorizacao, PrazoCancelamento, DentroPrazo, ...); no row when there is no such sale.
    bool ConsultaCancelamento(TMemTable &destino, int codPedido, int numero);
    // Records the cancellation the service registered: protocol, retEvento, when; the sale cancelled
    // by `operador` with manager `gerente`'s consent and its stock returned. Nothing changes again
    // for a note already cancelled.
    bool Cancelar(int codPedido, const QString &protocolo, const QByteArray &xmlEvento,
                  const QDateTime &quando, const QString &justificativa, int operador, int gerente);
    // The numbers to void (Serie, Numero, CodPedido, Criado, Estatus, Motivo): failed or left
    // without a note for more than `minutos` minutes, and rejected notes.
    bool NumerosInutilizar(TMemTable &destino, int minutos = 10);
    // Whether the range may be voided; false with the reason in MensagemErro when it may not.
    bool VerificarInutilizacao(int serie, int inicial, int final);
    // Records the voiding the service registered, asked by manager `usuario`.
    bool Inutilizar(int serie, int inicial, int final, const QString &justificativa, const QString &protocolo,
                    const QByteArray &xml, int usuario);
};
