#pragma once
// The five report templates, band by band, each over its memory table of the data module:
//   Vendas      "frxDBDataset1"      over CdsRelVendas        (the sales report screen's own)
//   Fechamento  "frxDBDataset1"      over CdsMovimentoCaixa   (the closing report screen's own)
//   Curva ABC   "frxDBDataset1"      over CdsRelCurvaABC      (FrxCurvaABC, for the program's whole run)
//   Cancelados  "frxDBRelCancelados" over CdsRelCancelados    (frxRelCancelados, idem)
//   Estoque     "fxCdsContagem"      over CdsContagemEstoque  (frxEstoque, idem)
// A4 portrait, 10 mm margins, Arial.
#include "URelatorio.h"

namespace ModelosRelatorio {
TRelatorio Vendas(TMemTable &cdsRelVendas);
TRelatorio Fechamento(TMemTable &cdsMovimentoCaixa);
TRelatorio CurvaABC(TMemTable &cdsRelCurvaABC);
TRelatorio Cancelados(TMemTable &cdsRelCancelados);
TRelatorio Estoque(TMemTable &cdsContagemEstoque);
// The notes (NFC-e) of a period, grouped by status with each group's count and total (the report
// screen's own, over the rows of SP_RelNotasFiscais).
TRelatorio NotasFiscais(TMemTable &notas);

} // namespace ModelosRelatorio

// The templates the data module keeps for the program's whole run (their variables keep the last
// period set): FrxCurvaABC, frxRelCancelados and frxEstoque over DM's tables.
struct TDmRelatorios {
    TRelatorio FrxCurvaABC;
    TRelatorio frxRelCancelados;
    TRelatorio frxEstoque;
};
// Built on first use over the tables of DM (which must exist).
TDmRelatorios &DmRelatorios();
