#pragma once
// The supplier register ("Cadastro de Fornecedores"): browse the company's suppliers, add and change.
#include "UTamanhoCampos.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmFornecedores;
} // namespace Ui

class TBuscaCep;
class TCadastro;
class TFornecedorModel;

class TFrmFornecedores : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFornecedores(QWidget *dono = nullptr);
    ~TFrmFornecedores() override;

    // Empty while browsing, "Inserir" after Novo, "Alterar" after Alterar.
    QString Modo;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void CarregarCampos();
    void Novo();
    void Alterar();
    void Salvar();
    bool Validar(int codigo);
    void LerCampos(TFornecedorModel &m) const;
    bool CnpjDeOutro(int codigo) const;
    void ValidarCnpj();
    std::unique_ptr<Ui::TFrmFornecedores> ui;
    std::unique_ptr<TBuscaCep> FCep;
    std::unique_ptr<TCadastro> FCadastro;
    TamanhoCampos::TLista FTamanhos;
    int FCodigoMostrado = 0; // the supplier whose fields are shown: "Salvar" writes it
};
