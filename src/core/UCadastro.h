#pragma once
// The edit state of a record screen: a grid over the records, a panel with the record shown, and
// the buttons "Novo", "Alterar" and "Salvar". While browsing the panel is closed and only "Novo" and
// "Alterar" act; "Novo" opens the panel for a new record (mode "Inserir"), "Alterar" for the record
// shown (mode "Alterar"); saving (or giving up) goes back to browsing. The mode is the screen's own
// text member (`Modo`), which this class keeps.
//
// Also the questions and answers every record screen shares, through the message seam.
#include <QList>
#include <QString>
#include <utility>

class QAbstractButton;
class QWidget;

class TCadastro {
public:
    struct TControles {
        QAbstractButton *Novo = nullptr;
        QAbstractButton *Alterar = nullptr;
        QAbstractButton *Salvar = nullptr;
        QList<QWidget *> Campos;       // enabled only while editing (the record's panel, or its fields)
        bool AlterarFechaNovo = false; // "Alterar" also closes "Novo" until the edit ends
    };

    TCadastro(QString &modo, TControles controles) : FModo(modo), F(std::move(controles)) {}

    static QString ModoInserir() { return QStringLiteral("Inserir"); }
    static QString ModoAlterar() { return QStringLiteral("Alterar"); }

    bool Editando() const { return !FModo.isEmpty(); }
    bool Inserindo() const { return FModo == ModoInserir(); }

    // "Novo": the fields and "Salvar" open, "Novo" and "Alterar" close; the mode is "Inserir".
    void Novo();
    // "Alterar": the fields and "Salvar" open, "Alterar" closes; the mode is "Alterar".
    void Alterar();
    // Back to browsing: the fields and "Salvar" close, "Novo" and "Alterar" open, no mode.
    void Encerrar();

    // "Deseja excluir o registro?" (caption "Vareko", or the screen's own question); true for yes.
    static bool ConfirmarExclusao(QWidget *janela, const QString &pergunta = {}, const QString &titulo = {});
    // "Registro apagado com sucesso."
    static void Apagado(QWidget *janela);
    // "Dados gravados com sucesso."
    static void Gravado(QWidget *janela);

private:
    void AbrirCampos(bool abertos);
    QString &FModo;
    TControles F;
};
