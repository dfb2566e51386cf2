#include "UEmissaoNfce.h"

#include "UEmSegundoPlano.h"
#include "URegistro.h"
#include "UWebServiceNfce.h"
#include "U_ConfiguracaoFiscalModel.h"
#include "U_Dm.h"
#include "U_NfceModel.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
TCertificadoNfce Certificado(const TDM *dm) {
    return TCertificadoNfce{dm->Configuracao.Certificado, dm->Configuracao.SenhaCertificado()};
}

// The authorisation, and when the service only took the batch (103), its result while time is left.
TRetornoSefaz Transmitir(const TConfiguracaoFiscalModel &cfg, const QByteArray &xml, qint64 idLote) {
    QElapsedTimer relogio;
    relogio.start();
    const TConexaoSefaz conexao = cfg.Conexao(cfg.UrlAutorizacao);
    TRetornoSefaz r = WebServiceNfce::Autorizar(conexao, xml, idLote);
    if (!r.Lido || r.CStat != 103 || r.NRec.isEmpty() || cfg.UrlRetAutorizacao.isEmpty()) return r;
    const qint64 restante = conexao.TempoSegundos * 1000LL - relogio.elapsed();
    if (restante < 1500) return r;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(1000, r.TMed * 1000LL)));
    TRetornoSefaz recibo = WebServiceNfce::ConsultarRecibo(
        cfg.Conexao(cfg.UrlRetAutorizacao, static_cast<int>(std::max<qint64>(1, restante / 1000 - 1))),
        cfg.Ambiente, r.NRec);
    return recibo.TemProtocolo ? recibo : r;
}

QString Situacao(const TProtocoloNfce &p) {
    return QStringLiteral("%1 - %2").arg(p.CStat).arg(p.XMotivo);
}
} // namespace

QString TEmissaoNfce::JustificativaContingencia() {
    return QStringLiteral("Serviço de autorização da SEFAZ sem resposta no tempo de espera");
}

qint64 TEmissaoNfce::IdLote(const TDadosNfce &dados) {
    return static_cast<qint64>(dados.Serie) * 1000000000LL + dados.Numero;
}

std::optional<TDanfeNfce> TEmissaoNfce::Emitir(int codPedido) {
    TNfceModel nfce;
    nfce.Dm = Dm;
    nfce.CodEmpresa = CodEmpresa;
    nfce.CodCnpj = CodCnpj;
    TConfiguracaoFiscalModel configuracao;
    configuracao.Dm = Dm;
    configuracao.CodEmpresa = CodEmpresa;
    configuracao.CodCnpj = CodCnpj;
    // one reading of the settings says whether notes are on and how to issue them
    if (!configuracao.Carregar() || !configuracao.Ativo) {
        // Off, or the server could not be asked: in the latter case the number the closing took (if
        // any) stays listed for voiding, and the lost link is the till's light's business.
        if (!Dm->Conn.Conectado())
            throw ENfce(
                QStringLiteral("Sem conexão com o banco de dados: %1").arg(Gateway::UltimaFalha().Mensagem));
        return std::nullopt;
    }
    TDanfeNfce danfe;
    TNfceEmitida emitida;
    try {
        if (Dm->Configuracao.Certificado.isEmpty())
            throw ENfce(QStringLiteral("O certificado digital não está configurado neste caixa."));
        danfe.Dados = nfce.Dados(codPedido);
        emitida = NfceXml::Emitir(danfe.Dados, Certificado(Dm), configuracao.IdCsc, Dm->Configuracao.Csc(),
                                  configuracao.UrlConsulta, configuracao.UrlChave);
        if (!nfce.Gravar(codPedido, emitida.Chave, danfe.Dados.CodigoNumerico, danfe.Dados.TpEmis,
                         danfe.Dados.Emissao, QString::fromUtf8(emitida.Xml)))
            throw ENfce(
                QStringLiteral("A NFC-e não pôde ser gravada: %1")
                    .arg(nfce.MensagemErro.isEmpty() ? Gateway::UltimaFalha().Mensagem : nfce.MensagemErro));
    } catch (const std::exception &e) {
        const QString motivo = QString::fromUtf8(e.what());
        nfce.Falhou(codPedido, motivo.left(255));
        throw ENfce(motivo);
    }
    danfe.Chave = emitida.Chave;
    danfe.QrCode = emitida.QrCode;
    danfe.UrlChave = configuracao.UrlChave;
    if (configuracao.UrlAutorizacao.isEmpty()) return danfe;
    return Autorizar(nfce, configuracao, codPedido, emitida, danfe);
}

// Sends the stored document and goes on from the answer: authorised, the DANFE with its protocol;
// denied or rejected, recorded and told; no answer in time, the contingency DANFE.
TDanfeNfce TEmissaoNfce::Autorizar(TNfceModel &nfce, const TConfiguracaoFiscalModel &configuracao,
                                   int codPedido, const TNfceEmitida &emitida, TDanfeNfce danfe) {
    nfce.Reivindicar(codPedido, 0);
    const qint64 idLote = IdLote(danfe.Dados);
    const QByteArray xml = emitida.Xml;
    if (Aguardando) Aguardando(true);
    TRetornoSefaz r;
    try {
        r = EmSegundoPlano([&configuracao, xml, idLote] { return Transmitir(configuracao, xml, idLote); });
    } catch (const std::exception &e) {
        if (Aguardando) Aguardando(false);
        // the certificate could not be used: nothing left this till, the queue tries again
        nfce.SemResposta(codPedido, false, QString::fromUtf8(e.what()));
        throw ENfce(QString::fromUtf8(e.what()));
    }
    if (Aguardando) Aguardando(false);
    if (r.TemProtocolo && r.Protocolo.ChNFe == emitida.Chave) {
        const TProtocoloNfce &p = r.Protocolo;
        const TSituacaoNfce situacao = SituacaoNfce(p.CStat);
        if (!nfce.Retorno(codPedido, p))
            Registro::Escrever(QStringLiteral("nfce"),
                               QStringLiteral("venda %1: o retorno da SEFAZ (%2) não pôde ser gravado: %3")
                                   .arg(codPedido)
                                   .arg(Situacao(p), nfce.MensagemErro));
        if (situacao == TSituacaoNfce::Autorizada) {
            danfe.Protocolo = p.NProt;
            danfe.DataAutorizacao = QDateTime::fromString(p.DhRecbto, Qt::ISODate).toLocalTime();
            return danfe;
        }
        throw ENfce((situacao == TSituacaoNfce::Denegada ? QStringLiteral("NFC-e denegada pela SEFAZ: %1")
                                                         : QStringLiteral("NFC-e rejeitada pela SEFAZ: %1"))
                        .arg(Situacao(p)));
    }
    if (r.Lido && !r.TemProtocolo && r.CStat != 103 && r.CStat != 105) {
        // the whole batch refused: the document never got in
        TProtocoloNfce p;
        p.ChNFe = emitida.Chave;
        p.CStat = r.CStat;
        p.XMotivo = r.XMotivo;
        nfce.Retorno(codPedido, p);
        throw ENfce(QStringLiteral("NFC-e rejeitada pela SEFAZ: %1").arg(Situacao(p)));
    }
    // No answer in time, or the batch taken without its result: the sale never waits. The service
    // may have the normal document when anything reached it; the queue then looks it up first.
    const bool incerto = r.Http.Incerto() || r.Http.Desfecho == TDesfechoSefaz::Respondido;
    const QString motivo = r.Lido ? QStringLiteral("%1 - %2").arg(r.CStat).arg(r.XMotivo)
                                  : (r.Http.Erro.isEmpty() ? r.Erro : r.Http.Erro);
    const TNfceEmitida contingencia =
        EmitirContingencia(nfce, configuracao, codPedido, danfe.Dados, incerto, motivo);
    danfe.Chave = contingencia.Chave;
    danfe.QrCode = contingencia.QrCode;
    return danfe;
}

TNfceEmitida TEmissaoNfce::EmitirContingencia(TNfceModel &nfce, const TConfiguracaoFiscalModel &configuracao,
                                              int codPedido, TDadosNfce &dados, bool incerto,
                                              const QString &motivo) {
    TDadosNfce c = dados;
    c.TpEmis = 9;
    c.Contingencia = dados.Emissao; // the till entered contingency when it issued the sale
    c.Justificativa = JustificativaContingencia();
    TNfceEmitida emitida;
    try {
        emitida = NfceXml::Emitir(c, Certificado(nfce.Dm), configuracao.IdCsc, nfce.Dm->Configuracao.Csc(),
                                  configuracao.UrlConsulta, configuracao.UrlChave);
    } catch (const std::exception &e) {
        nfce.SemResposta(codPedido, incerto, motivo);
        throw ENfce(QStringLiteral("A NFC-e em contingência não pôde ser emitida: %1")
                        .arg(QString::fromUtf8(e.what())));
    }
    if (!nfce.Contingencia(codPedido, emitida.Chave, emitida.Xml, incerto, motivo)) {
        nfce.SemResposta(codPedido, incerto, motivo);
        throw ENfce(
            QStringLiteral("A NFC-e em contingência não pôde ser gravada: %1")
                .arg(nfce.MensagemErro.isEmpty() ? Gateway::UltimaFalha().Mensagem : nfce.MensagemErro));
    }
    dados = c;
    return emitida;
}
