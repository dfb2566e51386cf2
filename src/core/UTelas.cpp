/*
 * Keeps a process-wide table from screen name to factory and builds the modal openings on it.
 * Abrir and Escolher both go through Mostrar, which creates, prepares, runs and deletes the
 * dialog; Escolher adds a callback that reads the choice while the dialog still exists. The choice
 * travels as a dynamic property of the dialog: Escolhido writes it and Escolha reads it back.
 */
#include "UTelas.h"

#include "UMensagem.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>

namespace {

QHash<QString, Telas::TFabrica> &Fabricas() {
    // Built on first use, so a registration made during static initialisation still finds the
    // table constructed.
    static QHash<QString, Telas::TFabrica> fabricas;
    return fabricas;
}

} // namespace

namespace Telas {

void Registrar(const QString &nome, TFabrica fabrica) {
    Fabricas().insert(nome, std::move(fabrica));
}

bool Existe(const QString &nome) {
    return Fabricas().contains(nome);
}

QStringList Nomes() {
    QStringList nomes = Fabricas().keys();
    nomes.sort();
    return nomes;
}

QDialog *Criar(const QString &nome, QWidget *dono) {
    const auto it = Fabricas().constFind(nome);
    if (it == Fabricas().constEnd()) return nullptr;
    return (*it)(dono);
}

QString TextoIndisponivel() {
    return QStringLiteral("Esta tela ainda não está disponível nesta versão.");
}

namespace {

const char *const PropriedadeEscolha = "_vareko_escolha";

// Creates, prepares and shows `nome` modally; `fechada` sees the screen after it closed, before it
// is freed.
int Mostrar(const QString &nome, QWidget *dono, const TPreparo &preparar,
            const std::function<void(const QDialog &tela, int resultado)> &fechada) {
    // A guarded pointer: if the dialog is destroyed while exec runs, for example with its owner,
    // it turns null, the callback is skipped and the final delete does nothing.
    QPointer<QDialog> tela = Criar(nome, dono);
    if (!tela) {
        Mensagem::Mostrar(TextoIndisponivel(), QStringLiteral("Vareko"), TIcone::Informacao, dono);
        return QDialog::Rejected;
    }
    // Freed whatever happens, so the next opening starts from a fresh screen.
    const auto liberar = qScopeGuard([&tela] { delete tela.data(); });
    if (preparar) preparar(*tela);
    const int resultado = tela->exec();
    if (fechada && tela) fechada(*tela, resultado);
    return resultado;
}

} // namespace

int Abrir(const QString &nome, QWidget *dono, const TPreparo &preparar) {
    return Mostrar(nome, dono, preparar, {});
}

QVariantMap Escolher(const QString &nome, QWidget *dono, const TPreparo &preparar) {
    QVariantMap escolha;
    Mostrar(nome, dono, preparar, [&escolha](const QDialog &tela, int resultado) {
        if (resultado == QDialog::Accepted) escolha = Escolha(tela);
    });
    return escolha;
}

void Escolhido(QDialog &consulta, const QVariantMap &escolha) {
    // Stored before accept, so that slots run by the dialog's accepted or finished signals already
    // see the choice.
    consulta.setProperty(PropriedadeEscolha, escolha);
    consulta.accept();
}

QVariantMap Escolha(const QDialog &consulta) {
    // A property that was never set reads as an invalid QVariant, which toMap turns into an empty
    // map.
    return consulta.property(PropriedadeEscolha).toMap();
}

} // namespace Telas
