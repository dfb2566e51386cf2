#include "UQrCodeNfce.h"

#include <QCryptographicHash>

namespace QrCodeNfce {

namespace {
QString Campos(const QString &chave, int tpAmb, const QString &idCsc) {
    return QStringLiteral("%1|2|%2|%3").arg(chave).arg(tpAmb).arg(IdCsc(idCsc));
}
QString CamposContingencia(const QString &chave, int tpAmb, int diaEmissao, const QString &valorNf,
                           const QString &digestValue, const QString &idCsc) {
    return QStringLiteral("%1|2|%2|%3|%4|%5|%6")
        .arg(chave)
        .arg(tpAmb)
        .arg(diaEmissao, 2, 10, QLatin1Char('0'))
        .arg(valorNf, DigestHex(digestValue), IdCsc(idCsc));
}

QString Sha1Hex(const QString &texto) {
    return QString::fromLatin1(
        QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}
} // namespace

QString IdCsc(const QString &id) {
    QString s = id.trimmed();
    while (s.size() > 1 && s.front() == u'0')
        s.remove(0, 1);
    return s;
}

QString HashOnline(const QString &chave, int tpAmb, const QString &idCsc, const QString &csc) {
    const QByteArray dados = (Campos(chave, tpAmb, idCsc) + csc).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha1).toHex().toUpper());
}

QString Online(const QString &urlConsulta, const QString &chave, int tpAmb, const QString &idCsc,
               const QString &csc) {
    return urlConsulta + QStringLiteral("?p=") + Campos(chave, tpAmb, idCsc) + QLatin1Char('|') +
           HashOnline(chave, tpAmb, idCsc, csc);
}

QString DigestHex(const QString &digestValue) {
    return QString::fromLatin1(digestValue.trimmed().toLatin1().toHex());
}

QString HashContingencia(const QString &chave, int tpAmb, int diaEmissao, const QString &valorNf,
                         const QString &digestValue, const QString &idCsc, const QString &csc) {
    return Sha1Hex(CamposContingencia(chave, tpAmb, diaEmissao, valorNf, digestValue, idCsc) + csc);
}

QString Contingencia(const QString &urlConsulta, const QString &chave, int tpAmb, int diaEmissao,
                     const QString &valorNf, const QString &digestValue, const QString &idCsc,
                     const QString &csc) {
    return urlConsulta + QStringLiteral("?p=") +
           CamposContingencia(chave, tpAmb, diaEmissao, valorNf, digestValue, idCsc) + QLatin1Char('|') +
           HashContingencia(chave, tpAmb, diaEmissao, valorNf, digestValue, idCsc, csc);
}

} // namespace QrCodeNfce
