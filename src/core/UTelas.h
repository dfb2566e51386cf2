#pragma once
// Screens open one another by name through this registry, so that a subsystem's screen can open
// another subsystem's screen without the two libraries depending on each other. Each subsystem
// registers its screens once at start-up (RegistrarTelas, src/app/URegistroTelas.h).
//
// Every opening is the same: the screen is created afresh, owned by `dono`, prepared by the caller
// (caller marker, values), shown modally and freed when it closes, also when it raised an error.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QDialog;
class QWidget;

namespace Telas {

using TFabrica = std::function<QDialog *(QWidget *dono)>;
using TPreparo = std::function<void(QDialog &tela)>;

// Registers (or replaces) the factory of the screen `nome` (its class name, for example "TFrmSangria").
void Registrar(const QString &nome, TFabrica fabrica);
bool Existe(const QString &nome);
// The names of every registered screen, sorted.
QStringList Nomes();

// Creates the screen `nome` owned by `dono`; nullptr when no such screen is registered.
QDialog *Criar(const QString &nome, QWidget *dono);

// Creates, prepares, shows modally and frees the screen `nome`; returns its result code
// (QDialog::Accepted or Rejected). A screen that is not part of this build says so plainly
// ("Esta tela ainda não está disponível nesta versão.", caption "Vareko", information icon) and
// returns Rejected.
int Abrir(const QString &nome, QWidget *dono, const TPreparo &preparar = {});

// A look-up hands its choice back to the caller as a value, never by writing into the caller's
// widgets: on confirming, it calls Escolhido with the values of the row chosen, which keeps them on
// the look-up and closes it accepted. The caller opens it with Escolher and puts the values where it
// needs them.
//
// Opens the look-up `nome` as Abrir does; returns its choice, empty when it was closed without one
// (Esc, the window's close button, a rejection) or is not part of this build.
QVariantMap Escolher(const QString &nome, QWidget *dono, const TPreparo &preparar = {});
// Keeps `escolha` as the choice of `consulta` and closes it accepted.
void Escolhido(QDialog &consulta, const QVariantMap &escolha);
// The choice `consulta` made; empty while it has made none.
QVariantMap Escolha(const QDialog &consulta);

// The text shown for a screen that is not part of this build.
QString TextoIndisponivel();

} // namespace Telas
