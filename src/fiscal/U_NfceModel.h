#pragma once
// A sale's NFC-e in the database: the number taken when the sale closes, the data the document is
// written from, the signed document stored, a failed issue recorded, and the numbers to be voided.
// With the company's fiscal settings off, Reservar does nothing and the sale closes as always.
#include "UDadosNfce.h"
#include "UWebServiceNfce.h"

#include <QString>

class TDM;
extern TDM *DM;
class TMemTable;

class TNfceModel {
public:
    // The data module the operations run on: the program's, or one a test gives.
    TDM *Dm = DM;

    int CodEmpresa = 0;
    QString CodCnpj;

    // The database's refusal of the last Gravar or Falhou, in its own words; empty after success or
    // any other failure.
    QString MensagemErro;

    // Whether the company's fiscal settings are on; false also when the server could not be asked.
    bool Ativa();
    // Takes the series' next number for closed sale `codPedido`, with the consumer's CPF or CNPJ
    // (punctuation dropped; empty: none). Meant to run inside the transaction that closes the sale, so
    // that the sale is not closed without its number: errors are not caught, they reach the caller as
    // EBancoDados (a refusal in the procedure's words). Does nothing when the settings are off.
    void Reservar(int codPedido, const QString &documento);
    // Everything the document of sale `codPedido` is written from. cNF is drawn anew for a document
    // not yet written. Errors are not caught: EBancoDados (also when the sale has no document).
    TDadosNfce Dados(int codPedido);
    // Stores the signed document: its key, cNF, issue form (1 normal, 9 contingency), issue time
    // and XML; refused when the sale's document is already written.
    bool Gravar(int codPedido, const QString &chave, int codigoNumerico, int tpEmis, const QDateTime &emissao,
                const QString &xml);
    // Records why the sale's document could not be written; its number stays taken, to be voided.
    bool Falhou(int codPedido, const QString &motivo);
    // Claims the sale's document for one sending (no other under way, or one begun more than
    // `intervalo` seconds ago); false when another till has it, it needs no sending, or the server
    // could not be asked. The sending ends with Retorno, SemResposta or Contingencia.
    bool Reivindicar(int codPedido, int intervalo);
    // A sending without an answer: why, and whether the service may have received it.
    bool SemResposta(int codPedido, bool incerto, const QString &motivo);
    // The service's protocol for the sale's document with key p.ChNFe (authorised, denied or rejected).
    bool Retorno(int codPedido, const TProtocoloNfce &p);
    // Replaces the sale's normal document, issued and unanswered, by its offline contingency.
    bool Contingencia(int codPedido, const QString &chave, const QByteArray &xml, bool incerto,
                      const QString &motivo);
    // The documents still to be sent, oldest first (see SP_FilaNfce): in contingency, or issued and
    // left unanswered for `minutos` minutes.
    bool Fila(TMemTable &destino, int minutos);
    // The sale's signed XML, within its nfeProc with the protocol once the service decided on it;
    // empty when none was written or the server could not be asked.
    QString Xml(int codPedido);
    // The numbers to be voided (Serie, Numero, CodPedido, Criado, Motivo): failed, or taken more than
    // `minutos` minutes ago without a document.
    bool AInutilizar(TMemTable &destino, int minutos = 10);

    // The state's IBGE code of a state's abbreviation ("SP" -> 35); 0 when unknown.
    static int CodigoUf(const QString &uf);
};
