#pragma once
// The program's own log: caught errors, refused calls and changes of the connection, one line each
// with the time, the screen in front (when known) and what was called. Never a password nor a
// parameter's value: callers pass the call's name and the error's text only, and server texts that
// quote a value have it blanked (Registro::SemValores).
//
// The file is vareko.log in the user's state folder ($XDG_STATE_HOME/vareko, by default
// ~/.local/state/vareko); at 1 MB it becomes vareko.log.1 (the older one dropped) and a new one
// starts. Writing never fails the caller: a log that cannot be written is skipped.
#include <QString>

namespace Registro {
// Appends one line: "2026-12-16 09:30:12 [tipo] tela: texto". Any thread.
void Escrever(const QString &tipo, const QString &texto);
// The log file's path.
QString Caminho();
// Another file for the rest of the run (tests); empty restores the default.
void Redirecionar(const QString &caminho);
// A server's message with quoted values ('...') blanked.
QString SemValores(const QString &texto);
constexpr qint64 TamanhoMaximo = 1024 * 1024;
} // namespace Registro
