#pragma once
// The packaging register ("Cadastro de Embalagem"): the packagings (barcode, unit, factor, discount)
// of the product chosen in the list below.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmCadEmbalagem;
}

class TCadastro;

class TFrmCadEmbalagem : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCadEmbalagem(QWidget *dono = nullptr);
    ~TFrmCadEmbalagem() override;

    // "Inserir" after Novo, "Alterar" after Alterar, empty otherwise.
    QString ModoEmb;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    // The product and packaging whose fields are shown: a save writes them.
    int FProdutoEditado = 0;
    int FEmbalagemEditada = 0;
    void CarregarEmbalagens();
    void ProdutoEscolhido();
    void ListarCampos();
    void AtualizarBotoes();
    void Novo();
    void Alterar();
    void Salvar();
    void Deletar();
    std::unique_ptr<Ui::TFrmCadEmbalagem> ui;
    std::unique_ptr<TCadastro> FCadastro;
};
