#pragma once
// The product register ("Cadastro de Produtos"): description, stock limits, supplier, fiscal data
// and the composition of the final cost; the sale price is the database's.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFrmProduto;
}
class TCadastro;
class TProdutoModel;

class TFrmProduto : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool tela MEMBER tela)
public:
    explicit TFrmProduto(QWidget *dono = nullptr);
    ~TFrmProduto() override;

    // The final cost: the components added left to right in extended precision.
    static double CustoTotal(double Icm, double Frete, double Seguro, double ODespesas, double Ipi,
                             double Dextra, double Custo);

    // The file-open dialog of the picture chooser (tests replace it); an empty text is a cancel.
    static std::function<QString(QWidget *dono)> EscolherArquivo;

    QString Modo;          // "Inserir" after Novo, "Alterar" after Alterar, empty while browsing
    QString CaminhoImagem; // picture path of the product shown or edited
    bool tela = false;     // the product list loaded when the screen was created

private:
    void CarregaDadosTela();
    void Limpar();
    void Novo();
    void Alterar();
    void Salvar();
    bool LerNumeros(TProdutoModel &m);
    void LerTextos(TProdutoModel &m) const;
    int Recarregar(bool inserir, int codigo);
    void EncerrarEdicao(int salvo);
    void EscolherImagem();
    void CalcularCustoFinal();
    void AtualizarCustoFinal();
    QList<class QLineEdit *> ComponentesCusto() const;
    void PesquisarFornecedor();
    std::unique_ptr<Ui::TFrmProduto> ui;
    std::unique_ptr<TCadastro> FCadastro;
    int FCodigoEditado = 0;  // the product whose fields are shown: "Salvar" writes it
    bool FMostrando = false; // set while a product is shown: its stored final cost is kept as it is
};
