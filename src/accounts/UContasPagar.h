#pragma once
// The payables register "Cadastro de Contas à Pagar".
#include "UTamanhoCampos.h"

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TFrmContasPagar;
}
class TMemTableModel;

class TFrmContasPagar : public QDialog {
    Q_OBJECT
public:
    explicit TFrmContasPagar(QWidget *dono = nullptr);
    ~TFrmContasPagar() override;

    // Edit mode: empty while browsing, "Inserir" after "Novo", "Alterar" after
    // "Alterar".
    QString Modo;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Consultar();
    void MostrarDados(); // the fields from the current row of DM->CdsContasPagar
    void LinhaEscolhida();
    void Pesquisar(const QString &texto);
    void Novo();
    void Alterar();
    void Salvar();
    void Deletar();
    void SairDaEdicao();
    void PesquisarFornecedor();
    void PesquisarFuncionario();

    std::unique_ptr<Ui::TFrmContasPagar> ui;
    TMemTableModel *FGrade;
    TamanhoCampos::TLista FTamanhos;
    bool FSalvando = false;
    int FCodigoMostrado = 0; // the record whose fields are shown: "Salvar" writes it
};
