#include "UCadastro.h"

#include "UMensagem.h"

#include <QAbstractButton>
#include <QWidget>

void TCadastro::AbrirCampos(bool abertos) {
    for (QWidget *w : std::as_const(F.Campos))
        w->setEnabled(abertos);
    F.Salvar->setEnabled(abertos);
}

void TCadastro::Novo() {
    AbrirCampos(true);
    F.Novo->setEnabled(false);
    F.Alterar->setEnabled(false);
    FModo = ModoInserir();
}

void TCadastro::Alterar() {
    AbrirCampos(true);
    F.Alterar->setEnabled(false);
    if (F.AlterarFechaNovo) F.Novo->setEnabled(false);
    FModo = ModoAlterar();
}

void TCadastro::Encerrar() {
    FModo.clear();
    AbrirCampos(false);
    F.Alterar->setEnabled(true);
    F.Novo->setEnabled(true);
}

bool TCadastro::ConfirmarExclusao(QWidget *janela, const QString &pergunta, const QString &titulo) {
    return Mensagem::Perguntar(pergunta.isEmpty() ? QStringLiteral("Deseja excluir o registro?") : pergunta,
                               titulo.isEmpty() ? QStringLiteral("Vareko") : titulo, TIcone::Pergunta,
                               janela);
}

void TCadastro::Apagado(QWidget *janela) {
    Mensagem::Mostrar(QStringLiteral("Registro apagado com sucesso."), QStringLiteral("Vareko"),
                      TIcone::Informacao, janela);
}

void TCadastro::Gravado(QWidget *janela) {
    Mensagem::Mostrar(QStringLiteral("Dados gravados com sucesso."), QStringLiteral("Vareko"),
                      TIcone::Informacao, janela);
}
