#pragma once
// What the payables and receivables screens share: a grid over the company's bills, found by the
// beginning of the description; a panel with the bill shown; "Novo", "Alterar", "Salvar" and
// "Deletar". Each screen adds its own fields, its list and its controller.
#include "UCadastro.h"
#include "UMemTableModel.h"
#include "UMoeda.h"
#include "UTamanhoCampos.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TCampo;
class TMemTable;

class TTelaContas : public QDialog {
    Q_OBJECT
public:
    // Edit mode: empty while browsing, "Inserir" after "Novo", "Alterar" after "Alterar".
    QString Modo;

protected:
    // The controls both screens have, by their names in either form.
    struct TControles {
        QTableView *Grade;
        QLineEdit *EdtPesquisar, *EdtCodigo, *EdtDescricao, *EdtEmissao, *EdtVencimento, *EdtBanco,
            *EdtFatura, *EdtCheque;
        QPushButton *btnNovo, *btnAlterar, *btnDeletar, *BtnSalvar;
        QWidget *PnCadastro;
        QTabWidget *PgcCadastro;
    };
    // The screen's own part of the form and its behaviour.
    struct TDescricao {
        TMemTable *Tabela;                                      // the list the grid shows
        std::vector<TMemTableModel::TColunaGrade> Colunas;      // the grid's columns
        QList<QLineEdit *> Datas, Maiusculas, Digitos, Valores; // the screen's own fields of each kind
        TamanhoCampos::TLista Tamanhos;                         // the limits of the text fields
        QString NomeValor;                                      // the amount that must be above 0
        bool EscolhaSaiDaEdicao = false; // a row picked in the grid leaves an edit in progress
        bool Centralizada = false;       // shown centred on the desktop
    };
    // What every bill has, read from the fields before saving.
    struct TConta {
        QString Descricao;
        double Emissao = 0, Vencimento = 0;
        QString Banco, Fatura, Cheque;
    };

    explicit TTelaContas(QWidget *dono) : QDialog(dono) {}
    // Called by the screen once its form is set up.
    void Montar(const TControles &controles, TDescricao descricao);

    void showEvent(QShowEvent *evento) override;

    // The screen's own part: the list, its fields from a row, a new bill's fields, saving, deleting.
    virtual void Consultar() = 0;
    virtual void MostrarCampos(const std::function<TCampo(const char *)> &campo) = 0;
    virtual void LimparCampos() = 0;
    // Reads the screen's own fields into a new controller's model (EConversao for one that is not
    // valid); returns the amount that must be above 0.
    virtual TMoeda LerCampos(const TConta &conta, int codigo) = 0;
    // Saves what LerCampos read; `codigo` becomes the bill saved.
    virtual bool Gravar(bool inserir, int &codigo) = 0;
    virtual bool Excluir(int codigo) = 0;

private:
    void MostrarDados(); // the fields from the current row
    void LinhaEscolhida();
    void Novo();
    void Alterar();
    void Salvar();
    void SairDaEdicao();
    void Deletar();

    TControles C{};
    TDescricao D;
    std::unique_ptr<TCadastro> FCadastro;
    bool FSalvando = false;
    int FCodigoMostrado = 0; // the record whose fields are shown: "Salvar" writes it
};
