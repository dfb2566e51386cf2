#pragma once
// The XML of an NFC-e (model 65, layout 4.00), written from TDadosNfce: the unsigned
// <NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe versao="4.00" Id="NFe<key>">...</infNFe></NFe>,
// without an XML declaration and without any whitespace between tags (the state's service refuses it).
// Money is written with a point and two decimals; every total is the exact sum of the items' cents.
#include "UDadosNfce.h"

#include <QByteArray>
#include <QString>

// The texts the state's rule demands in homologação: the first item's description and the consumer's
// name (the latter fits the 60 characters of dest/xNome).
inline constexpr auto KTextoHomologacaoItem =
    "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
inline constexpr auto KTextoHomologacaoDest = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// The A1 certificate a document is signed with: a PKCS#12 file and its password.
struct TCertificadoNfce {
    QString Arquivo;
    QString Senha;
};

// What the till needs from an issued document.
struct TNfceEmitida {
    QByteArray Xml;      // signed, with infNFeSupl (QR code and consultation URL)
    QString Chave;       // the 44-digit access key
    QString QrCode;      // the QR code's text (printed on the DANFE)
    QString DigestValue; // the signature's DigestValue, Base64 as written in the XML
};

namespace NfceXml {
// The unsigned document; `chave`, when given, receives its access key. Throws std::invalid_argument, in
// Portuguese, when the data cannot make a valid document (an unknown CST/CSOSN, a consumer document that
// is neither a CPF nor a CNPJ, payments that do not add up to the total, a contingency without its
// justification, ...).
QByteArray Montar(const TDadosNfce &d, QString *chave = nullptr);

// The total of the document (vNF): the items' values less their discounts, in whole cents.
TMoeda ValorTotal(const TDadosNfce &d);

// A date and time as the layout writes it (dhEmi, dhCont, dhEvento): "AAAA-MM-DDThh:mm:ss+hh:mm", in
// the offset the value carries.
QString DataHora(const QDateTime &dt);
// Whether `codigo` is a GTIN-8, -12, -13 or -14 with a right check digit that may go on a fiscal
// document (codes of restricted circulation, the store's own and the scales', do not).
bool GtinValido(const QString &codigo);

// Places <infNFeSupl><qrCode>..</qrCode><urlChave>..</urlChave></infNFeSupl> between infNFe and the
// Signature of a signed document (outside the signed element: the signature stays valid). Throws
// std::invalid_argument when the document has no Signature.
QByteArray InserirSuplementar(const QByteArray &assinado, const QString &qrCode, const QString &urlChave);

// Writes, signs and completes a document in one call: the unsigned XML, its signature with the
// certificate, the QR code (online form, or the contingency form when d.TpEmis is 9) and infNFeSupl.
// `urlConsulta` is the state's QR code address, `urlChave` its consultation-by-key address (both
// settings, per state and environment). Throws std::invalid_argument (data) or ECertificadoNfce
// (certificate), both in Portuguese.
TNfceEmitida Emitir(const TDadosNfce &d, const TCertificadoNfce &certificado, const QString &idCsc,
                    const QString &csc, const QString &urlConsulta, const QString &urlChave);
} // namespace NfceXml
