#pragma once
// The supervisor authorisation: a manager types their name, password and a reason before the till
// cancels a sale, deletes an item or withdraws cash. Only a manager's name and password are taken
// (Cancelado false); the session (DM->Sessao) stays the logged-in user's whatever happens.
// A screen that opens it by name gets a manager's consent as its choice (Telas::Escolher):
// "Cancelado" (false), "MotivoCancelamento" and "CodGerente"; nothing when it was cancelled.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TFrmLoginCancelamentos;
}

class TFrmLoginCancelamentos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLoginCancelamentos(QWidget *dono = nullptr);
    ~TFrmLoginCancelamentos() override;

    bool Cancelado = true; // false only when a manager confirmed
    QString MotivoCancelamento;
    int CodGerente = 0; // user code of the manager who confirmed, recorded with what they consent to

    void Confirmar();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    std::unique_ptr<Ui::TFrmLoginCancelamentos> ui;
};
