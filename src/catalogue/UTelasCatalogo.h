#pragma once
// Registers the catalogue and stock screens: TFrmProduto, TFrmCadEmbalagem, TFrmMovimentoEstoque,
// TFrmContagemEstoque, the product lookup TFrmConsultaProduto and the price check TFrmConsultaPreco.
void RegistrarTelasCatalogo();
