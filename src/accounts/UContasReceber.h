#pragma once
// The receivables register "Cadastro de Contas à Receber".
#include "UTamanhoCampos.h"

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TFrmContasReceber;
}
class TMemTableModel;

class TFrmContasReceber : public QDialog {
    Q_OBJECT
public:
    explicit TFrmContasReceber(QWidget *dono = nullptr);
    ~TFrmContasReceber() override;

    // Edit mode: empty while browsing, "Inserir" after "Novo", "Alterar" after
    // "Alterar".
    QString Modo;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Consultar();
    void MostrarDados(); // the fields from the current row of DM->CdsContasReceber
    void LinhaEscolhida();
    void Pesquisar(const QString &texto);
    void Novo();
    void Alterar();
    void Salvar();
    void Deletar();
    void SairDaEdicao();

    std::unique_ptr<Ui::TFrmContasReceber> ui;
    TMemTableModel *FGrade;
    TamanhoCampos::TLista FTamanhos;
    bool FSalvando = false;
    int FCodigoMostrado = 0; // the record whose fields are shown: "Salvar" writes it
};
