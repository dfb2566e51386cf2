#pragma once
// The text of an NFC-e's QR code (version 2.00) for a document authorised online:
//   <consultation URL>?p=<key>|2|<tpAmb>|<CSC id without leading zeros>|<hash>
// where the hash is SHA-1, in upper-case hexadecimal, of "<key>|2|<tpAmb>|<CSC id>" followed by the
// CSC token itself (the token never appears in the text). The consultation URL is the state's and
// the environment's, a setting.
#include <QString>

namespace QrCodeNfce {
// The CSC id as the QR code carries it: its digits without leading zeros ("000001" gives "1").
QString IdCsc(const QString &id);
// The hash of the online form.
QString HashOnline(const QString &chave, int tpAmb, const QString &idCsc, const QString &csc);
QString Online(const QString &urlConsulta, const QString &chave, int tpAmb, const QString &idCsc,
               const QString &csc);
} // namespace QrCodeNfce
