#include "UQrCodeNfce.h"

#include <QCryptographicHash>

namespace QrCodeNfce {

namespace {
QString Campos(const QString &chave, int tpAmb, const QString &idCsc) {
    return QStringLiteral("%1|2|%2|%3").arg(chave).arg(tpAmb).arg(IdCsc(idCsc));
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

} // namespace QrCodeNfce
