#pragma once
// The login lookup ("Consulta Login") of the staff screen: lists every user of the company in the
// session user table and hands back the chosen user's code as "Codigo" (Telas::Escolher).
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmConsultaLogin;
}

class TFrmConsultaLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaLogin(QWidget *dono = nullptr);
    ~TFrmConsultaLogin() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmConsultaLogin> ui;
    bool FMostrada = false;
};
