#pragma once
// The supervisor authorisation: a manager types their name, password and a reason before the till
// cancels a sale, deletes an item or withdraws cash. The session table DM->CdsUsuario is left on the
// row of the person who tried; the opener checks the manager flag and restores the logged-in user.
// The outcome is also left on the owner as the properties "Cancelado", "MotivoCancelamento" and
// "CodGerente", for screens that open it by name.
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
    void done(int resultado) override;

private:
    std::unique_ptr<Ui::TFrmLoginCancelamentos> ui;
};
