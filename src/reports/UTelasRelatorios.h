#pragma once
// Registers the report screens: TFrmRelVendas, TFrmRelFechamento, TFrmRelAbc, TFrmRelCancelados,
// TFrmRelNotasFiscais and the stock report "RelatorioEstoque".
void RegistrarTelasRelatorios();
