#include "UBuscaCep.h"

#include "UClienteController.h"
#include "UControles.h"
#include "UMensagem.h"

#include <QGuiApplication>
#include <QLineEdit>

TBuscaCep::TBuscaCep(TCampos campos, QWidget *janela, const TConfiguracao &configuracao)
    : F(campos), FJanela(janela), FConfiguracao(configuracao) {
    Controles::AoSair(F.Cep, [this] { AoSair(); });
}

void TBuscaCep::Carregado() {
    FConsultado = TClienteController::DigitosCep(F.Cep->text());
}

void TBuscaCep::AoSair() {
    const QString digitos = TClienteController::DigitosCep(F.Cep->text());
    if (digitos.isEmpty() || digitos == FConsultado) return;

    TClienteController c(FConfiguracao);
    bool falhou = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        c.PegarCEP(digitos);
    } catch (const ECep &) {
        falhou = true;
    }
    QGuiApplication::restoreOverrideCursor();
    if (falhou) {
        Mensagem::ErroPadrao(QStringLiteral("Cep inválido."), FJanela);
        return;
    }
    FConsultado = digitos;
    const std::pair<QLineEdit *, const QString &> campos[] = {
        {F.Endereco, c.Endereco}, {F.Bairro, c.Bairro}, {F.Cidade, c.Cidade}, {F.Estado, c.UF}};
    for (const auto &[edit, valor] : campos)
        if (edit && !valor.isEmpty()) edit->setText(valor);
}
