#include "UAplicacao.h"

#include "UMensagem.h"

#include <clocale>

TAplicacao::TAplicacao(int &argc, char **argv) : QApplication(argc, argv) {
    // QApplication has just taken the environment's locale for the C library (LC_ALL=""); keep its
    // texts and collation but not its decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    setQuitOnLastWindowClosed(false);
}

bool TAplicacao::notify(QObject *receptor, QEvent *evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()));
    } catch (...) {
        Mensagem::ErroPadrao(QStringLiteral("Erro desconhecido."));
    }
    return false;
}

namespace {
std::function<void()> &Encerramento() {
    static std::function<void()> encerrar = [] { QCoreApplication::quit(); };
    return encerrar;
}
} // namespace

void EncerrarPrograma() {
    if (Encerramento()) Encerramento()();
}

std::function<void()> TrocarEncerramento(std::function<void()> novo) {
    std::function<void()> anterior = std::move(Encerramento());
    Encerramento() = std::move(novo);
    return anterior;
}
