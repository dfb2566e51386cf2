#include "UAplicacao.h"

#include "UMensagem.h"

TAplicacao::TAplicacao(int &argc, char **argv) : QApplication(argc, argv) {}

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
