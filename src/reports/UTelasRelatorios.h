#pragma once
// Registers the report screens: TFrmRelVendas, TFrmRelFechamento, TFrmRelAbc, TFrmRelCancelados and
// the stock report "RelatorioEstoque".
void RegistrarTelasRelatorios();
