#pragma once
// The user maintenance screen ("Usuário"): lists the company's users (DM->CdsUsuario, never the session) and
// creates, changes and deletes them.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TFrmUsuario;
}

class TCadastro;

class TFrmUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUsuario(QWidget *dono = nullptr);
    ~TFrmUsuario() override;

    QString Modo;            // empty, "Inserir" or "Alterar"
    int FCaixa = 0;          // the chosen register code, the one shown in EdtCaixa
    int FCodigoMostrado = 0; // the user whose fields are shown: "Salvar" writes it

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Carregar();
    void Novo();
    void Alterar();
    void Deletar();
    void Salvar();
    void PesquisarCaixa();

    std::unique_ptr<Ui::TFrmUsuario> ui;
    std::unique_ptr<TCadastro> FCadastro;
    bool FMostrada = false;
};
