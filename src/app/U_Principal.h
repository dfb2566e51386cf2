#pragma once
// The main window: a row of buttons and a menu, each entry opening one screen behind its check
// (the manager permission; an open register for the sales screen and for the closing). Closing it
// ends the program; "Trocar Usuário" closes it and goes back to the login instead.
#include <QMainWindow>
#include <QString>
#include <memory>

namespace Ui {
class TFrmPrincipal;
}

class TFrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget *dono = nullptr);
    ~TFrmPrincipal() override;

    // True when the acting user is a manager; otherwise the operator is told.
    bool Permissao();
    // True when it was closed by "Trocar Usuário": the login window comes back, the program goes on.
    bool TrocouUsuario() const { return FTrocarUsuario; }

signals:
    void Fechada();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void AbrirGerente(const QString &tela); // manager check, then the screen
    void AbrirVenda();                      // only when the user's register is open
    void AbrirFechamento();                 // manager, and some register open
    // Manager check, then the screen, with the wait cursor and `aviso` in the status bar while it
    // is being created.
    void AbrirAguardando(const QString &tela, const QString &aviso);

    std::unique_ptr<Ui::TFrmPrincipal> ui;
    bool FTrocarUsuario = false;
};

// The main window while it is shown.
extern TFrmPrincipal *FrmPrincipal;
