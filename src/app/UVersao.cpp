#include "UVersao.h"

#include <QStringList>

#ifndef VAREKO_VERSAO
#define VAREKO_VERSAO ""
#endif

QString versaoDe(const QString &texto) {
    const QStringList partes = texto.split(u'.');
    if (texto.isEmpty() || partes.size() > 4) return QStringLiteral("1.0.0");
    int numeros[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < partes.size(); ++i) {
        bool ok = false;
        numeros[i] = partes[i].toInt(&ok);
        if (!ok || numeros[i] < 0 || partes[i].startsWith(u'+')) return QStringLiteral("1.0.0");
    }
    return QStringLiteral("%1.%2.%3.%4").arg(numeros[0]).arg(numeros[1]).arg(numeros[2]).arg(numeros[3]);
}

QString versao() {
    return versaoDe(QStringLiteral(VAREKO_VERSAO));
}
