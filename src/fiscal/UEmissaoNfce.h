#pragma once
// Issuing a closed sale's NFC-e at the till. The number was taken in the transaction that closed the
// sale; here the document is written from the database's data, signed with this till's certificate,
// completed with its QR code and stored, and the DANFE to print is returned. A failure never undoes
// the sale: its reason is recorded with the number, which stays taken until it is voided.
#include "UDanfeNfce.h"

#include <optional>
#include <stdexcept>

class TDM;
extern TDM *DM;

// Why a sale's document could not be issued, in Portuguese for the operator.
class ENfce : public std::runtime_error {
public:
    explicit ENfce(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

class TEmissaoNfce {
public:
    TDM *Dm = DM;
    int CodEmpresa = 0;
    QString CodCnpj;

    // The DANFE of sale `codPedido`'s document, issued and stored; nothing when the company does not
    // issue notes. ENfce when the document could not be issued (its reason is recorded).
    std::optional<TDanfeNfce> Emitir(int codPedido);
};
