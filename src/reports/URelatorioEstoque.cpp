/*
 * Chains loading the stock list and previewing it, turning either step's failure into a Rejected
 * result.
 */
#include "URelatorioEstoque.h"

#include "UModelosRelatorio.h"
#include "UPreview.h"
#include "UProdutoController.h"

int TRelatorioEstoque::exec() {
    TProdutoController controller;
    if (!controller.EstoqueAtual()) return Rejected;
    return Relatorios::Visualizar(DmRelatorios().frxEstoque, parentWidget()) ? Accepted : Rejected;
}
