#pragma once
// The text of an NFC-e's QR code (version 2.00) for a document authorised online:
//   <consultation URL>?p=<key>|2|<tpAmb>|<CSC id without leading zeros>|<hash>
// where the hash is SHA-1, in upper-case hexadecimal, of "<key>|2|<tpAmb>|<CSC id>" followed by the
// CSC token itself (the token never appears in the text). The consultation URL is the state's and
// the environment's, a setting.
//
// A document issued in offline contingency (tpEmis 9) is not yet known to the state, so its QR code
// carries what a consumer needs to check it:
//   <consultation URL>?p=<key>|2|<tpAmb>|<day of dhEmi, 2 digits>|<vNF with a point>|<digVal>|<CSC id>|<hash>
// where digVal is the signature's DigestValue (Base64, as written in the XML) with each character as two
// lower-case hexadecimal digits, and the hash is SHA-1, upper-case hexadecimal, of the fields before it
// ("<key>|2|...|<CSC id>") followed by the CSC token.
#include <QString>

namespace QrCodeNfce {
// The CSC id as the QR code carries it: its digits without leading zeros ("000001" gives "1").
QString IdCsc(const QString &id);
// The hash of the online form.
QString HashOnline(const QString &chave, int tpAmb, const QString &idCsc, const QString &csc);
QString Online(const QString &urlConsulta, const QString &chave, int tpAmb, const QString &idCsc,
               const QString &csc);

// The DigestValue with each character as two lower-case hexadecimal digits (56 for a SHA-1 digest).
QString DigestHex(const QString &digestValue);
// The hash of the contingency form; `valorNf` is vNF as the XML writes it ("12.30").
QString HashContingencia(const QString &chave, int tpAmb, int diaEmissao, const QString &valorNf,
                         const QString &digestValue, const QString &idCsc, const QString &csc);
QString Contingencia(const QString &urlConsulta, const QString &chave, int tpAmb, int diaEmissao,
                     const QString &valorNf, const QString &digestValue, const QString &idCsc,
                     const QString &csc);
} // namespace QrCodeNfce
