#pragma once
// Registers the catalogue and stock screens: TFrmProduto, TFrmCadEmbalagem, TFrmContagemEstoque and the
// product lookup TFrmConsultaProduto.
void RegistrarTelasCatalogo();
