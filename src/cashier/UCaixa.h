#pragma once
// The register records screen ("Cadastro do Caixa"): names and locations of the company's registers.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TFrmCaixa;
}

namespace UCaixa {
// The edit mode of the records screen: empty, "Inserir" or "Alterar". Lives for the whole run and is
// cleared whenever the screen is shown and after each save.
extern QString Modo;
} // namespace UCaixa

class TCadastro;

class TFrmCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCaixa(QWidget *dono = nullptr);
    ~TFrmCaixa() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Mostrar();
    void Recarregar();
    void Novo();
    void Alterar();
    void Salvar();
    void Excluir();

    std::unique_ptr<Ui::TFrmCaixa> ui;
    std::unique_ptr<TCadastro> FCadastro;
    bool FMostrada = false;
    int FCodigoMostrado = 0; // the register whose fields are shown: "Salvar" writes it
};
