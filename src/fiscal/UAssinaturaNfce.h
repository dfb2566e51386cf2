#pragma once
// The XML-DSig signature of an NFC-e, made with libxmlsec1 (OpenSSL back end): enveloped, over infNFe
// (Reference URI "#NFe<key>"), transforms enveloped-signature and inclusive C14N (2001-03-15, without
// comments), SHA-1 digest, RSA-SHA1, and the signing certificate alone in KeyInfo/X509Data.
//
// The key and the certificate are read from the A1 certificate's PKCS#12 file with its password, in
// memory only (never written elsewhere, never logged), and kept for the next call while the file does
// not change (same path, modification time and size): signing a document then takes a few milliseconds.
#include <QByteArray>
#include <QString>
#include <stdexcept>

// A certificate that cannot be used: missing or unreadable file, wrong password, no private key. The
// message is in Portuguese, for the operator.
class ECertificadoNfce : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace AssinaturaNfce {
// Signs an unsigned <NFe> (as NfceXml::Montar writes it) and returns it with its <Signature> after infNFe.
// An <evento> (infEvento) or an <inutNFe> (infInut) is signed the same way, over its element's Id.
// Throws ECertificadoNfce (certificate) or std::invalid_argument (a document without infNFe/Id).
QByteArray Assinar(const QByteArray &xml, const QString &arquivoPkcs12, const QString &senha);

// The DigestValue of a signed document, Base64 as written in it; empty when there is none.
QString DigestValue(const QByteArray &assinado);

// Forgets the keys kept between calls (after the settings change the certificate).
void EsquecerCertificados();
} // namespace AssinaturaNfce
