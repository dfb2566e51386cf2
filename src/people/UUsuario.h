#pragma once
// The user maintenance screen ("Usuário"): lists the company's users in the session user table and
// creates, changes and deletes them.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TFrmUsuario;
}

class TFrmUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUsuario(QWidget *dono = nullptr);
    ~TFrmUsuario() override;
    void done(int resultado) override;

    QString Modo;   // empty, "Inserir" or "Alterar"
    int FCaixa = 0; // the chosen register code, the one shown in EdtCaixa

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Carregar();
    void Novo();
    void Alterar();
    void Deletar();
    void Salvar();
    void PesquisarCaixa();
    void FecharEdicao();

    std::unique_ptr<Ui::TFrmUsuario> ui;
    bool FMostrada = false;
};
