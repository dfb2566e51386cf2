#include "UTelasFornecedores.h"

#include "UConsultaFornecedores.h"
#include "UTelas.h"
#include "Ufornecedores.h"

void RegistrarTelasFornecedores() {
    Telas::Registrar(QStringLiteral("TFrmFornecedores"),
                     [](QWidget *dono) { return new TFrmFornecedores(dono); });
    Telas::Registrar(QStringLiteral("TFrmConsultaFornecedores"),
                     [](QWidget *dono) { return new TFrmConsultaFornecedores(dono); });
}
