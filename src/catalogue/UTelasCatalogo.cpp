/*
 * Ties the class name of each catalogue and stock screen to a small factory, so that a screen can
 * be created from its name as text. Registration builds no window: a factory makes a new screen at
 * each call and passes it the owner it was given.
 */
#include "UTelasCatalogo.h"

#include "UCadEmbalagem.h"
#include "UConsultaPreco.h"
#include "UConsultaProduto.h"
#include "UContagemEstoque.h"
#include "UMovimentoEstoque.h"
#include "UProduto.h"
#include "UTelas.h"

void RegistrarTelasCatalogo() {
    Telas::Registrar(QStringLiteral("TFrmProduto"), [](QWidget *dono) { return new TFrmProduto(dono); });
    Telas::Registrar(QStringLiteral("TFrmCadEmbalagem"),
                     [](QWidget *dono) { return new TFrmCadEmbalagem(dono); });
    Telas::Registrar(QStringLiteral("TFrmContagemEstoque"),
                     [](QWidget *dono) { return new TFrmContagemEstoque(dono); });
    Telas::Registrar(QStringLiteral("TFrmConsultaProduto"),
                     [](QWidget *dono) { return new TFrmConsultaProduto(dono); });
    Telas::Registrar(QStringLiteral("TFrmMovimentoEstoque"),
                     [](QWidget *dono) { return new TFrmMovimentoEstoque(dono); });
    Telas::Registrar(QStringLiteral("TFrmConsultaPreco"),
                     [](QWidget *dono) { return new TFrmConsultaPreco(dono); });
}
