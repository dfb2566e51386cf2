#pragma once
// Issuing a closed sale's NFC-e at the till. The number was taken in the transaction that closed the
// sale; here the document is written from the database's data, signed with this till's certificate,
// completed with its QR code and stored, sent to the state's authorisation service, and the DANFE to
// print is returned. A failure never undoes the sale: its reason is recorded with the number, which
// stays taken until it is voided.
//
// The service is awaited on a worker thread for at most the configured time; when it does not answer
// in time (or cannot be reached) the document is issued again in offline contingency and printed as
// such, and the queue (TFilaNfce) sends it later. Without an authorisation address the document is
// printed as issued.
#include "UDanfeNfce.h"
#include "UNfceXml.h"

#include <functional>
#include <optional>
#include <stdexcept>

class TDM;
extern TDM *DM;
class TNfceModel;
class TConfiguracaoFiscalModel;

// Why a sale's document could not be issued or was refused, in Portuguese for the operator.
class ENfce : public std::runtime_error {
public:
    explicit ENfce(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

class TEmissaoNfce {
public:
    TDM *Dm = DM;
    int CodEmpresa = 0;
    QString CodCnpj;
    // Told true before the wait for the state's service and false after it (the till shows
    // "Autorizando NFC-e…" meanwhile).
    std::function<void(bool)> Aguardando;

    // The DANFE of sale `codPedido`'s document, issued, stored and (when the service answered)
    // authorised; nothing when the company does not issue notes. ENfce when the document could not
    // be issued, or the service denied or rejected it (recorded either way).
    std::optional<TDanfeNfce> Emitir(int codPedido);

    // The justification a contingency document carries.
    static QString JustificativaContingencia();
    // Issues `dados` (the normal document's, already stored) again in offline contingency and stores
    // it in place of the normal one; `incerto` when the service may have received the normal one.
    // ENfce when it could not be signed or stored.
    static TNfceEmitida EmitirContingencia(TNfceModel &nfce, const TConfiguracaoFiscalModel &configuracao,
                                           int codPedido, TDadosNfce &dados, bool incerto,
                                           const QString &motivo);
    // The batch number a document is sent under.
    static qint64 IdLote(const TDadosNfce &dados);

private:
    TDanfeNfce Autorizar(TNfceModel &nfce, const TConfiguracaoFiscalModel &configuracao, int codPedido,
                         const TNfceEmitida &emitida, TDanfeNfce danfe);
};
