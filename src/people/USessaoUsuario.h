#pragma once
// The user screens fill the session user table with every user of the company; when they close,
// the table goes back to its first manager, who is the acting user from then on.
#include "U_Dm.h"

inline void VoltarAoPrimeiroGerente() {
    TMemTable &t = DM->CdsUsuario;
    if (!t.TemCampo(QStringLiteral("Gerente"))) return;
    for (int linha = 0; linha < t.RecordCount(); ++linha) {
        if (t.Campo(linha, QStringLiteral("Gerente")).AsBoolean()) {
            t.SetRecNo(linha);
            return;
        }
    }
}
