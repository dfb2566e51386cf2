#pragma once
// Stamps the session company onto the product model and runs one operation.
#include "U_ProdutoModel.h"

#include <memory>

class TProdutoController {
public:
    TProdutoController();
    ~TProdutoController();
    TProdutoController(const TProdutoController &) = delete;
    TProdutoController &operator=(const TProdutoController &) = delete;

    TProdutoModel &ProdutoModel() { return *FProdutoModel; }

    bool Inserir();
    bool Alterar(); // a failure also shows "Erro." (caption "Vareko", warning icon)
    bool Consulta();
    bool Kardex();
    bool RelCurvaABC();
    bool EstoqueAtual();
    bool ContagemEstoque();
    bool InserirEmbalagem(); // a failure of the call shows its error text (caption "Vareko", OK)
    bool AlterarEmbalagem();
    bool DeletarEmbalagem();
    bool ConsultarEmbalagem();
    bool PesquisaProdutoContagem();
    bool LimparContagem();
    bool ConsultarEmbPdv();

private:
    TProdutoModel &Carimbado();
    std::unique_ptr<TProdutoModel> FProdutoModel;
};
