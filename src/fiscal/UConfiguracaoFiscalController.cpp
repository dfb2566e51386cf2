#include "UConfiguracaoFiscalController.h"

#include "UClienteController.h"
#include "UConfiguracao.h"
#include "UMensagem.h"
#include "U_Dm.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const QString Titulo = QStringLiteral("Vareko");
}

TConfiguracaoFiscalController::TConfiguracaoFiscalController() {
    Modelo.CodEmpresa = DM->CodEmpresa();
    Modelo.CodCnpj = DM->CodCnpj();
}

bool TConfiguracaoFiscalController::Carregar(QWidget *dono) {
    if (!Modelo.Carregar()) {
        Mensagem::Mostrar(QStringLiteral("Não foi possível ler a configuração fiscal. Tente novamente."),
                          Titulo, TIcone::Aviso, dono);
        return false;
    }
    const TConfiguracao &c = DM->Configuracao;
    Certificado = c.Certificado;
    SenhaCertificado.clear();
    Csc.clear();
    TemSenhaCertificado = !c.SenhaCertificadoCifrada.isEmpty();
    TemCsc = !c.CscCifrado.isEmpty();
    return true;
}

bool TConfiguracaoFiscalController::Gravar(QWidget *dono) {
    const auto recusar = [dono](const QString &texto) {
        Mensagem::Mostrar(texto, Titulo, TIcone::Aviso, dono);
        return false;
    };
    QString certificado = Certificado.trimmed();
    if (!certificado.isEmpty()) {
        if (const QString motivo = TConfiguracao::Validar(QStringLiteral("Fiscal/Certificado"), certificado);
            !motivo.isEmpty())
            return recusar(QStringLiteral("Arquivo do certificado: %1.").arg(motivo));
        if (!QFileInfo(certificado).isReadable())
            return recusar(QStringLiteral("O arquivo do certificado não existe ou não pode ser lido."));
    }
    if (Modelo.Ativo && (certificado.isEmpty() || (SenhaCertificado.isEmpty() && !TemSenhaCertificado) ||
                         (Csc.isEmpty() && !TemCsc)))
        return recusar(
            QStringLiteral("Para ativar a emissão informe o certificado, a senha do certificado e o CSC."));
    if (!Modelo.Gravar())
        return recusar(Modelo.MensagemErro.isEmpty()
                           ? QStringLiteral("Não foi possível gravar a configuração fiscal. Tente novamente.")
                           : Modelo.MensagemErro);
    // This till's part goes to the user's settings file; the secrets typed replace the stored ones.
    const QString arquivo = TConfiguracao::Arquivo();
    try {
        TConfiguracao::Gravar(arquivo, QStringLiteral("Fiscal/Certificado"), certificado);
        if (!SenhaCertificado.isEmpty())
            TConfiguracao::GravarSegredoFiscal(arquivo, QStringLiteral("Fiscal/SenhaCertificado"),
                                               SenhaCertificado);
        if (!Csc.isEmpty()) TConfiguracao::GravarSegredoFiscal(arquivo, QStringLiteral("Fiscal/Csc"), Csc);
        // in use from now on, as the next start will read them (the user's file wins)
        const QSettings lido(arquivo, QSettings::IniFormat);
        TConfiguracao &emUso = DM->Configuracao;
        emUso.Certificado = certificado;
        emUso.SenhaCertificadoCifrada = lido.value(QStringLiteral("Fiscal/SenhaCertificado")).toString();
        emUso.CscCifrado = lido.value(QStringLiteral("Fiscal/Csc")).toString();
        emUso.ArquivoDaChaveFiscal = QFileInfo(arquivo).absolutePath() + QStringLiteral("/vareko.chave");
    } catch (const EConfiguracao &e) {
        return recusar(QStringLiteral("A configuração fiscal foi gravada no banco, mas não neste caixa: %1")
                           .arg(QString::fromUtf8(e.what())));
    }
    SenhaCertificado.clear();
    Csc.clear();
    TemSenhaCertificado = !DM->Configuracao.SenhaCertificadoCifrada.isEmpty();
    TemCsc = !DM->Configuracao.CscCifrado.isEmpty();
    Certificado = certificado;
    Mensagem::Mostrar(QStringLiteral("Configuração fiscal gravada."), Titulo, TIcone::Informacao, dono);
    return true;
}

QString TConfiguracaoFiscalController::MunicipioDaEmpresa(QWidget *dono) {
    const QString cep = DM->CdsEmpresa.FieldByName(QStringLiteral("Cep")).AsString();
    TClienteController c(DM->Configuracao);
    try {
        c.PegarCEP(cep);
    } catch (const ECep &) {
    }
    if (c.Ibge.isEmpty())
        Mensagem::Mostrar(
            QStringLiteral("Não foi possível obter o código do município pelo CEP da empresa (%1).")
                .arg(cep.isEmpty() ? QStringLiteral("não informado") : cep),
            Titulo, TIcone::Aviso, dono);
    return c.Ibge;
}
