#pragma once
// Replaces a stored procedure of a test database with one that records, as text, every value it was
// called with, so a test can see the kind in which the program sent each parameter (a floating-point
// 12.34567 arrives as "12.34567", the money 12.3457 as "12.3457", a NULL as NULL).
#include "U_Gateway.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

namespace Captura {

// Installs the recording procedure in place of the one the call text names (as administrator).
inline void Instalar(TConexao &admin, const QString &textoChamada) {
    const QRegularExpression reNome(QStringLiteral("call\\s+(\\w+)"),
                                    QRegularExpression::CaseInsensitiveOption);
    const QString proc = reNome.match(textoChamada).captured(1);
    QStringList params, valores;
    auto it = QRegularExpression(QStringLiteral(":(\\w+)")).globalMatch(textoChamada);
    while (it.hasNext()) {
        const QString n = it.next().captured(1);
        params << QStringLiteral("p%1 VARCHAR(2000)").arg(n);
        valores << QStringLiteral("('%1', p%1)").arg(n);
    }
    admin.ExecutarDireto(
        QStringLiteral("CREATE TABLE IF NOT EXISTS Captura (Nome VARCHAR(64), Valor VARCHAR(2000) NULL)"));
    admin.ExecutarDireto(QStringLiteral("CREATE OR REPLACE PROCEDURE %1(%2) INSERT INTO Captura VALUES %3")
                             .arg(proc, params.join(QLatin1Char(',')), valores.join(QLatin1Char(','))));
}

inline void Limpar(TConexao &admin) {
    admin.ExecutarDireto(QStringLiteral("DELETE FROM Captura"));
}

// The values of the last call, by parameter name (a NULL as an invalid QVariant).
inline QHash<QString, QVariant> Valores(TConexao &admin) {
    TQuery q(admin);
    q.SetSQL(QStringLiteral("SELECT Nome, Valor FROM Captura"));
    q.Open();
    QHash<QString, QVariant> r;
    TMemTable &t = q.Resultado();
    for (int i = 0; i < t.RecordCount(); ++i) {
        const TCampo v = t.Campo(i, QStringLiteral("Valor"));
        r.insert(t.Campo(i, QStringLiteral("Nome")).AsString(),
                 v.IsNull() ? QVariant() : QVariant(v.AsString()));
    }
    return r;
}

} // namespace Captura
