#include "UEmissaoNfce.h"

#include "UNfceXml.h"
#include "U_ConfiguracaoFiscalModel.h"
#include "U_Dm.h"
#include "U_NfceModel.h"

std::optional<TDanfeNfce> TEmissaoNfce::Emitir(int codPedido) {
    TNfceModel nfce;
    nfce.Dm = Dm;
    nfce.CodEmpresa = CodEmpresa;
    nfce.CodCnpj = CodCnpj;
    if (!nfce.Ativa()) {
        // Off, or the server could not be asked: in the latter case the number the closing took (if
        // any) stays listed for voiding, and the lost link is the till's light's business.
        if (!Dm->Conn.Conectado())
            throw ENfce(
                QStringLiteral("Sem conexão com o banco de dados: %1").arg(Gateway::UltimaFalha().Mensagem));
        return std::nullopt;
    }
    QString motivo;
    try {
        TConfiguracaoFiscalModel configuracao;
        configuracao.Dm = Dm;
        configuracao.CodEmpresa = CodEmpresa;
        configuracao.CodCnpj = CodCnpj;
        if (!configuracao.Carregar())
            throw ENfce(QStringLiteral("As configurações fiscais não puderam ser lidas: %1")
                            .arg(Gateway::UltimaFalha().Mensagem));
        const TConfiguracao &local = Dm->Configuracao;
        if (local.Certificado.isEmpty())
            throw ENfce(QStringLiteral("O certificado digital não está configurado neste caixa."));
        const TDadosNfce dados = nfce.Dados(codPedido);
        const TNfceEmitida emitida =
            NfceXml::Emitir(dados, TCertificadoNfce{local.Certificado, local.SenhaCertificado()},
                            configuracao.IdCsc, local.Csc(), configuracao.UrlConsulta, configuracao.UrlChave);
        if (!nfce.Gravar(codPedido, emitida.Chave, dados.CodigoNumerico, dados.TpEmis, dados.Emissao,
                         QString::fromUtf8(emitida.Xml)))
            throw ENfce(
                QStringLiteral("A NFC-e não pôde ser gravada: %1")
                    .arg(nfce.MensagemErro.isEmpty() ? Gateway::UltimaFalha().Mensagem : nfce.MensagemErro));
        TDanfeNfce danfe;
        danfe.Dados = dados;
        danfe.Chave = emitida.Chave;
        danfe.QrCode = emitida.QrCode;
        danfe.UrlChave = configuracao.UrlChave;
        return danfe;
    } catch (const std::exception &e) {
        motivo = QString::fromUtf8(e.what());
    }
    nfce.Falhou(codPedido, motivo.left(255));
    throw ENfce(motivo);
}
