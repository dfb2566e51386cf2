#pragma once
// The staff register screen ("Cadastro de Funcionário").
#include "UMoeda.h"
#include "UTamanhoCampos.h"

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TFrmVendedor;
}
class TMemTableModel;
class TBuscaCep;
class TCadastro;
class TVendedorModel;

class TFrmVendedor : public QDialog {
    Q_OBJECT
public:
    explicit TFrmVendedor(QWidget *dono = nullptr);
    ~TFrmVendedor() override;

    QString Modo; // empty while browsing, "Inserir" after "Novo", "Alterar" after "Alterar"

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Carregar();
    void LimparCampos();
    void Novo();
    void Alterar();
    void Deletar();
    void Salvar();
    bool Validar(double &admissao, TMoeda &salario);
    void LerCampos(TVendedorModel &m) const;
    void PrepararCampos();

    std::unique_ptr<Ui::TFrmVendedor> ui;
    std::unique_ptr<TBuscaCep> FCep;
    std::unique_ptr<TCadastro> FCadastro;
    TamanhoCampos::TLista FTamanhos;
    TMemTableModel *FGrade;
    int FCodigoMostrado = 0; // the record whose fields are shown: "Salvar" writes it
    bool FMostrada = false;
};
