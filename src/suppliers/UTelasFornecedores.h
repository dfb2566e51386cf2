#pragma once
// Registers the supplier screens: TFrmFornecedores and the lookup TFrmConsultaFornecedores.
void RegistrarTelasFornecedores();
