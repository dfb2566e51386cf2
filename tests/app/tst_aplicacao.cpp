// The application object on a desktop in Portuguese: closing a message box never ends the program,
// whatever window stands behind it, and the C library keeps writing numbers in machine form.
#include "UAplicacao.h"
#include "UMensagem.h"

#include <QEventLoop>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

int Falhas = 0;
void Checar(bool ok, const char *oQue) {
    if (!ok) {
        ++Falhas;
        std::fprintf(stderr, "FALHA: %s\n", oQue);
    }
}

// Answers the message box that is on screen with the Enter key, as an operator would.
void ResponderComEnter() {
    QTimer::singleShot(50, [] {
        QWidget *caixa = QApplication::activeModalWidget();
        if (!caixa) {
            ResponderComEnter();
            return;
        }
        QTest::keyClick(caixa, Qt::Key_Return);
    });
}

} // namespace

int main(int argc, char **argv) {
    // The desktop's language, as a store's installation has it.
    setenv("LANG", "pt_BR.UTF-8", 1);
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    TAplicacao app(argc, argv);

    char numero[32];
    std::snprintf(numero, sizeof numero, "%.2f|%g", 25.87, 2.7109375);
    Checar(QByteArray(numero) == "25.87|2.71094", "números do C em formato de máquina");
    Checar(QByteArray(std::setlocale(LC_CTYPE, nullptr)).startsWith("pt_BR"),
           "o resto do locale segue o ambiente");

    // As after a login: the login window hidden, the main window shown modally below it in an event
    // loop of its own; a message without an owner, one with the main window as owner, and a question,
    // each closed with Enter.
    QWidget login;
    login.show();
    int vistas = 0;
    bool principalVisivel = false;
    bool saidaNossa = false; // the loops ended by this test's own way out, not by Qt's quitting
    QTimer::singleShot(300, [&] {
        login.hide();
        auto *principal = new QMainWindow(&login);
        principal->setWindowModality(Qt::ApplicationModal);
        principal->showMaximized();
        // Each box is shown from the main window's own event loop, as a button's click would show it,
        // and the loop runs on for a while after each.
        const auto passo = [](int ms, std::function<void()> f) { QTimer::singleShot(ms, std::move(f)); };
        passo(300, [&, principal, passo] {
            ResponderComEnter();
            Mensagem::Mostrar(QStringLiteral("Este login não tem permissão!"), QStringLiteral("Vareko"),
                              TIcone::Aviso);
            ++vistas;
            passo(300, [&, principal, passo] {
                ResponderComEnter();
                Mensagem::Mostrar(QStringLiteral("Dados gravados com sucesso."), QStringLiteral("Vareko"),
                                  TIcone::Informacao, principal);
                ++vistas;
                passo(300, [&, principal, passo] {
                    ResponderComEnter();
                    Checar(!Mensagem::Perguntar(QStringLiteral("Deseja sair?"), QStringLiteral("Vareko")),
                           "Enter na pergunta responde Não");
                    ++vistas;
                    // Still running after a while: this is the only way out.
                    passo(300, [&, principal] {
                        principalVisivel = principal->isVisible();
                        saidaNossa = true;
                        QCoreApplication::exit(42);
                    });
                });
            });
        });
        QEventLoop laco;
        laco.exec();
        Checar(saidaNossa, "o programa seguiu rodando depois de fechar as mensagens");
        delete principal;
    });
    const int saida = TAplicacao::exec();
    Checar(vistas == 3, "as três mensagens foram mostradas");
    Checar(saida == 42, "o programa terminou só pela saída pedida");
    Checar(principalVisivel, "a janela principal seguiu aberta");

    // The operator's way out still ends the program.
    QTimer::singleShot(0, [] { EncerrarPrograma(); });
    QTimer::singleShot(2000, [] { QCoreApplication::exit(9); });
    Checar(TAplicacao::exec() == 0, "Sair encerra o programa");

    if (Falhas == 0) std::puts("PASS: tst_aplicacao");
    return Falhas == 0 ? 0 : 1;
}
