#pragma once
// The login window: the program's first window. Creating it loads the installation's company into
// the session and checks for a newer version; a successful login hides it and shows the main window
// until the program ends.
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TFrmLogin;
}

class TFrmLogin : public QWidget {
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget *dono = nullptr);
    ~TFrmLogin() override;

    // True when no active company has the configured code and CNPJ (the operator was told): the
    // program ends without showing the window.
    bool SemEmpresa() const { return FSemEmpresa; }

    // Loads the installation's company into DM->CdsEmpresa; true when found. Database errors and a
    // company code that is not a whole number are raised.
    bool CarregaEmpresa();
    // True when the update service names a version other than this program's. Without an update
    // host in the settings nothing is asked and the answer is false; failures are raised.
    bool VerificarAtualizacao();

    // Opens an address in the default web browser (tests put their own in its place).
    static std::function<bool(const QUrl &)> AbrirNavegador;

protected:
    void showEvent(QShowEvent *evento) override;
    // Closing the login window (its title bar's button) ends the program.
    void closeEvent(QCloseEvent *evento) override;

private:
    void Acessar();
    void MostrarSenha();
    void Atualizar();
    void MostrarPrincipal();

    std::unique_ptr<Ui::TFrmLogin> ui;
    QString Codigo; // the installation's company code
    QString Cnpj;   // the installation's company CNPJ
    QString SVersao;
    bool FSemEmpresa = false;
};

// The login window, for as long as the program runs.
extern TFrmLogin *FrmLogin;
