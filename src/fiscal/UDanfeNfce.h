#pragma once
// The DANFE NFC-e: the consumer's printed copy of an NFC-e, on the 48-column receipt printer, in the
// printer's tag language (the items in the condensed font). Its parts, in order: the issuer; the
// title; the homologação notice when not in produção; the items; the totals and the payment; where
// and how to consult the note (the consultation URL and the key in groups of four); the consumer; the
// note's number, series and date with its protocol or the contingency notice; the QR code, drawn by
// the printer; the approximate taxes.
#include "UDadosNfce.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TDanfeNfce {
    TDadosNfce Dados;
    QString Chave;     // the 44 digits
    QString QrCode;    // the QR code's whole text
    QString UrlChave;  // where the consumer types the key
    QString Protocolo; // the authorisation protocol; empty while not authorised
    QDateTime DataAutorizacao;
};

namespace DanfeNfce {
QStringList Linhas(const TDanfeNfce &danfe);
// "Dinheiro", "Cheque", "Cartão de Crédito", ... for a tPag code.
QString NomeMeio(const QString &tPag);
// The consumer's document with its punctuation: 000.000.000-00 or 00.000.000/0000-00.
QString DocumentoFormatado(const QString &digitos);
} // namespace DanfeNfce
