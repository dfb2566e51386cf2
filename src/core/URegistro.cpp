/*
 * Appends one-line entries to a log file whose path is either an override or a place in the user's
 * state folder. One mutex covers both the override and the file work, so threads of this process
 * do not interleave entries or rotate the file at the same time.
 */
#include "URegistro.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <mutex>

namespace {

std::mutex &Trava() {
    static std::mutex trava;
    return trava;
}

QString &Outro() {
    static QString caminho;
    return caminho;
}

// The window in front, by its name, when asked from the thread that owns the windows.
QString Tela() {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return QStringLiteral("-");
    QWidget *janela = QApplication::activeModalWidget();
    if (!janela) janela = QApplication::activeWindow();
    if (!janela || janela->objectName().isEmpty()) return QStringLiteral("-");
    return janela->objectName();
}

} // namespace

namespace Registro {

QString Caminho() {
    std::lock_guard<std::mutex> trava(Trava());
    if (!Outro().isEmpty()) return Outro();
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored; otherwise the log's place would depend on the working
    // folder.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/vareko/vareko.log");
}

void Redirecionar(const QString &caminho) {
    std::lock_guard<std::mutex> trava(Trava());
    Outro() = caminho;
}

// Turns "campo 'abc'" into "campo '…'". Escrever() writes its text as given, so a caller that
// wants values hidden passes the text through here first.
QString SemValores(const QString &texto) {
    static const QRegularExpression citado(QStringLiteral("'[^']*'"));
    QString s = texto;
    return s.replace(citado, QStringLiteral("'…'"));
}

void Escrever(const QString &tipo, const QString &texto) {
    // Resolved before the lock below, because Caminho() takes the same non-recursive mutex and
    // would deadlock.
    const QString caminho = Caminho();
    QString linha = QStringLiteral("%1 [%2] %3: %4")
                        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             tipo, Tela(), texto);
    linha.replace(u'\n', u' ').replace(u'\r', u' ');
    linha += u'\n';
    std::lock_guard<std::mutex> trava(Trava());
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    if (QFileInfo(caminho).size() >= TamanhoMaximo) {
        const QString anterior = caminho + QStringLiteral(".1");
        // QFile::rename does not overwrite, so the older copy has to go first; one previous file
        // is kept.
        QFile::remove(anterior);
        QFile::rename(caminho, anterior);
    }
    QFile arquivo(caminho);
    // An entry that cannot be written is dropped without telling the caller.
    if (!arquivo.open(QIODevice::Append | QIODevice::Text)) return;
    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    arquivo.write(linha.toUtf8());
}

} // namespace Registro
