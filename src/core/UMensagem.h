#pragma once
// The one seam through which every message box, question and input box is shown.
// The program uses the Qt dialogs; tests install a TMensageiro of their own that records what was
// shown and answers questions and input boxes.
#include <QString>
#include <memory>

class QWidget;

enum class TIcone { Nenhum, Informacao, Aviso, Erro, Pergunta };

class TMensageiro {
public:
    virtual ~TMensageiro() = default;
    // A message box with an OK button.
    virtual void Mostrar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) = 0;
    // A question with the buttons Yes and No, No preselected; true for Yes.
    virtual bool Perguntar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) = 0;
    // An input box; true with the typed text in `valor` when confirmed, false when cancelled.
    virtual bool Entrada(const QString &titulo, const QString &rotulo, QString &valor, bool senha,
                         QWidget *dono) = 0;
};

namespace Mensagem {
void Mostrar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono = nullptr);
bool Perguntar(const QString &texto, const QString &titulo, TIcone icone = TIcone::Pergunta,
               QWidget *dono = nullptr);
bool Entrada(const QString &titulo, const QString &rotulo, QString &valor, bool senha = false,
             QWidget *dono = nullptr);
// The application's standard error box: caption the application title ("Vareko"), error icon.
void ErroPadrao(const QString &texto, QWidget *dono = nullptr);

// Replaces the messenger (nullptr restores the Qt dialogs); returns the previous one.
std::unique_ptr<TMensageiro> Instalar(std::unique_ptr<TMensageiro> novo);
} // namespace Mensagem
