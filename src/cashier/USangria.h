#pragma once
// The cash withdrawal ("Sangria"), opened by the till after a supervisor's
// authorisation.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmSangria;
}

class TFrmSangria : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSangria(QWidget *dono = nullptr);
    ~TFrmSangria() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Novo();
    void PesquisarOperador();
    void FormatarValor();
    void Salvar();
    std::unique_ptr<Ui::TFrmSangria> ui;
    bool FMostrada = false;
};
