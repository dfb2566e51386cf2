#pragma once
// Records every message box, question and input box shown while it is installed, and answers
// questions and input boxes from queues (a question with no queued answer gets No, as the default
// button; an input box with no queued answer is cancelled).
#include "UMensagem.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

struct TMensagemVista {
    enum TTipo { Mensagem, Pergunta, Entrada } Tipo;
    QString Texto;
    QString Titulo;
    TIcone Icone;
    QPointer<QWidget> Dono; // the window that owns the box
};

class TMensageiroTeste : public TMensageiro {
public:
    QList<TMensagemVista> Vistas;
    std::deque<bool> Respostas;
    std::deque<QString> Entradas; // a null QString cancels

    void Mostrar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) override {
        Vistas.append({TMensagemVista::Mensagem, texto, titulo, icone, dono});
    }
    bool Perguntar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) override {
        Vistas.append({TMensagemVista::Pergunta, texto, titulo, icone, dono});
        if (Respostas.empty()) return false;
        const bool r = Respostas.front();
        Respostas.pop_front();
        return r;
    }
    bool Entrada(const QString &titulo, const QString &rotulo, QString &valor, bool, QWidget *dono) override {
        Vistas.append({TMensagemVista::Entrada, rotulo, titulo, TIcone::Nenhum, dono});
        if (Entradas.empty() || Entradas.front().isNull()) {
            if (!Entradas.empty()) Entradas.pop_front();
            return false;
        }
        valor = Entradas.front();
        Entradas.pop_front();
        return true;
    }
    QStringList Textos() const {
        QStringList t;
        for (const auto &m : Vistas)
            t << m.Texto;
        return t;
    }
};

// Installs a recorder for the life of the object and restores the previous messenger after.
// The same, calling AoMostrar with the text of every message box as it is shown (a test acts at
// that moment: a server killed while an error is on the screen).
struct TMensageiroComGancho : TMensageiroTeste {
    std::function<void(const QString &)> AoMostrar;
    void Mostrar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) override {
        TMensageiroTeste::Mostrar(texto, titulo, icone, dono);
        if (AoMostrar) AoMostrar(texto);
    }
};

// Installs a recording messenger (of type T) for its lifetime and puts back the one before.
template <typename T = TMensageiroTeste> class TGravadorMensagensDe {
public:
    TGravadorMensagensDe() {
        auto novo = std::make_unique<T>();
        FAtual = novo.get();
        FAnterior = Mensagem::Instalar(std::move(novo));
    }
    ~TGravadorMensagensDe() { Mensagem::Instalar(std::move(FAnterior)); }
    TGravadorMensagensDe(const TGravadorMensagensDe &) = delete;
    TGravadorMensagensDe &operator=(const TGravadorMensagensDe &) = delete;
    T *operator->() const { return FAtual; }
    T &operator*() const { return *FAtual; }

private:
    T *FAtual;
    std::unique_ptr<TMensageiro> FAnterior;
};
using TGravadorMensagens = TGravadorMensagensDe<>;
