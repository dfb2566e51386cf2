/*
 * Makes one pass over the queue of pending documents, and can run that pass on a background
 * thread. The pass loads the configuration, reads the queue, checks the status service and then
 * handles the documents one by one: claim, look up by key, reissue if needed, send, record the
 * answer. One result structure, shared by reference, gathers the counts and the reason for an
 * early stop. The threaded wrapper builds a data module inside the worker and signals the result
 * once the thread has finished.
 */
#include "UFilaNfce.h"

#include "UEmissaoNfce.h"
#include "URegistro.h"
#include "UWebServiceNfce.h"
#include "U_ConfiguracaoFiscalModel.h"
#include "U_Dm.h"
#include "U_NfceModel.h"

#include <QThread>

namespace {
// One document of the queue, as SP_FilaNfce lists it.
struct TPendente {
    int CodPedido = 0;
    QString Chave;
    QString ChaveSubstituida;
    QString Estatus;
    int TpAmb = 2;
    // Handed back unchanged to SemResposta when just the lookup failed, since that attempt sent
    // nothing that could alter it.
    bool Incerto = false;
    QByteArray Xml;
};

// Keeps references to the model, the configuration and the result, so all three must outlive it;
// in Processar they are locals of the same call.
class TPassagem {
public:
    TNfceModel &Nfce;
    const TConfiguracaoFiscalModel &Cfg;
    TResultadoFilaNfce &R;

    // false when the service stopped answering: the pass ends there
    bool Documento(TPendente d);

private:
    // Counts what the database accepted: a failed write goes to the log and leaves both counters
    // alone. Whatever is not authorised counts as refused.
    void Registrar(int codPedido, const TProtocoloNfce &p) {
        if (!Nfce.Retorno(codPedido, p))
            Registro::Escrever(QStringLiteral("nfce"),
                               QStringLiteral("venda %1: o retorno da SEFAZ (%2) não pôde ser gravado: %3")
                                   .arg(codPedido)
                                   .arg(p.CStat)
                                   .arg(Nfce.MensagemErro));
        else if (SituacaoNfce(p.CStat) == TSituacaoNfce::Autorizada)
            ++R.Autorizadas;
        else
            ++R.Recusadas;
    }
    // What the service has under `chave`: 1 recorded (authorised or denied), 0 unknown to it, -1 no answer.
    int Consultar(int codPedido, int tpAmb, const QString &chave);
};

int TPassagem::Consultar(int codPedido, int tpAmb, const QString &chave) {
    // An empty key or an unset lookup address counts as unknown, so the caller carries on towards
    // sending.
    if (chave.isEmpty() || Cfg.UrlConsultaProtocolo.isEmpty()) return 0;
    const TRetornoSefaz r =
        WebServiceNfce::ConsultarProtocolo(Cfg.Conexao(Cfg.UrlConsultaProtocolo), tpAmb, chave);
    // No readable answer is kept apart from "unknown": sending now could repeat a document the
    // service already has.
    if (!r.Lido) return -1;
    if (!r.TemProtocolo || r.Protocolo.ChNFe != chave) return 0;
    const TSituacaoNfce s = SituacaoNfce(r.Protocolo.CStat);
    // Any other situation is treated as unknown, and the document is sent.
    if (s != TSituacaoNfce::Autorizada && s != TSituacaoNfce::Denegada) return 0;
    Registrar(codPedido, r.Protocolo);
    return 1;
}

// Takes the document by value because the key and XML may be replaced below. True means the pass
// may go on, even when this document was skipped or refused.
bool TPassagem::Documento(TPendente d) {
    // another till has it (one that stopped mid-way lets go after a few minutes)
    if (!Nfce.Reivindicar(d.CodPedido, 300)) return true;
    // what the service already has decides, so that nothing is sent twice
    for (const QString &chave : {d.ChaveSubstituida, d.Chave}) {
        // The replaced key comes first: if the normal document turns out to be authorised, that is
        // recorded and its contingency is not sent.
        const int consulta = Consultar(d.CodPedido, d.TpAmb, chave);
        if (consulta < 0) {
            Nfce.SemResposta(d.CodPedido, d.Incerto, QStringLiteral("Consulta do protocolo sem resposta."));
            return false;
        }
        if (consulta > 0) return true;
    }
    TDadosNfce dados = Nfce.Dados(d.CodPedido);
    // From here on the new key and XML stand in for the queued ones, and the protocol in the
    // answer is compared with the new key. Other statuses send the XML as stored.
    if (d.Estatus == QLatin1String("EMITIDA")) {
        const TNfceEmitida c = TEmissaoNfce::EmitirContingencia(
            Nfce, Cfg, d.CodPedido, dados, false, QStringLiteral("Documento sem resposta da SEFAZ."));
        d.Chave = c.Chave;
        d.Xml = c.Xml;
    }
    const TRetornoSefaz r =
        WebServiceNfce::Autorizar(Cfg.Conexao(Cfg.UrlAutorizacao), d.Xml, TEmissaoNfce::IdLote(dados));
    if (r.TemProtocolo && r.Protocolo.ChNFe == d.Chave) {
        // a duplicate: the service has it already (an earlier answer was lost)
        if (r.Protocolo.CStat == 204 || r.Protocolo.CStat == 539)
            return Consultar(d.CodPedido, d.TpAmb, d.Chave) >= 0;
        Registrar(d.CodPedido, r.Protocolo);
        return true;
    }
    // An answer with no protocol for this key still settles the document: a protocol is built from
    // the general status and recorded. Statuses 103 and 105 are left out and fall through to
    // SemResposta.
    if (r.Lido && r.CStat != 103 && r.CStat != 105) {
        TProtocoloNfce p;
        p.ChNFe = d.Chave;
        p.CStat = r.CStat;
        p.XMotivo = r.XMotivo;
        Registrar(d.CodPedido, p);
        return true;
    }
    Nfce.SemResposta(d.CodPedido, r.Http.Incerto() || r.Http.Desfecho == TDesfechoSefaz::Respondido,
                     r.Lido ? QStringLiteral("%1 - %2").arg(r.CStat).arg(r.XMotivo) : r.Http.Erro);
    return false;
}

// Copies the rows into a list, so the loop over documents doesn't depend on the table's current
// record.
QList<TPendente> Pendentes(TMemTable &t) {
    QList<TPendente> lista;
    for (int i = 0; i < t.RecordCount(); ++i) {
        t.SetRecNo(i);
        const auto f = [&t](const char *nome) { return t.FieldByName(QString::fromLatin1(nome)); };
        // Filled by position, so the values must follow the order of the fields in TPendente.
        lista << TPendente{static_cast<int>(f("CodPedido").AsInteger()),
                           f("Chave").AsString(),
                           f("ChaveSubstituida").AsString(),
                           f("Estatus").AsString(),
                           static_cast<int>(f("TpAmb").AsInteger()),
                           f("Incerto").AsInteger() != 0,
                           f("Xml").AsString().toUtf8()};
    }
    return lista;
}
} // namespace

TResultadoFilaNfce TFilaNfce::Processar() {
    TResultadoFilaNfce r;
    TConfiguracaoFiscalModel cfg;
    cfg.Dm = Dm;
    cfg.CodEmpresa = CodEmpresa;
    cfg.CodCnpj = CodCnpj;
    // Leaves with Disponivel false and Erro empty: having nothing configured is not reported as an
    // error.
    if (!cfg.Carregar() || !cfg.Ativo || cfg.UrlAutorizacao.isEmpty()) return r;
    TNfceModel nfce;
    nfce.Dm = Dm;
    nfce.CodEmpresa = CodEmpresa;
    nfce.CodCnpj = CodCnpj;
    TMemTable fila;
    if (!nfce.Fila(fila, MinutosSemResposta)) {
        r.Erro = Gateway::UltimaFalha().Mensagem;
        return r;
    }
    r.Pendentes = fila.RecordCount();
    if (r.Pendentes == 0) return r;
    // With no status address the check is skipped and the service is taken as available.
    if (!cfg.UrlStatusServico.isEmpty()) {
        const TRetornoSefaz status = WebServiceNfce::StatusServico(
            cfg.Conexao(cfg.UrlStatusServico), cfg.Ambiente, TNfceModel::CodigoUf(cfg.Uf));
        if (!status.Lido || status.CStat != 107) {
            r.Erro = status.Lido ? QStringLiteral("%1 - %2").arg(status.CStat).arg(status.XMotivo)
                                 : status.Http.Erro;
            return r;
        }
    }
    r.Disponivel = true;
    TPassagem passagem{nfce, cfg, r};
    for (const TPendente &d : Pendentes(fila)) {
        try {
            if (!passagem.Documento(d)) {
                r.Erro = QStringLiteral("O serviço da SEFAZ parou de responder.");
                break;
            }
        } catch (const std::exception &e) {
            // this document could not be prepared (data, certificate): the others go on
            Registro::Escrever(
                QStringLiteral("nfce"),
                QStringLiteral("venda %1: %2").arg(d.CodPedido).arg(QString::fromUtf8(e.what())));
        }
    }
    return r;
}

TEnvioFilaNfce::TEnvioFilaNfce(QObject *dono) : QObject(dono) {}

TEnvioFilaNfce::~TEnvioFilaNfce() {
    if (FLinha) {
        FLinha->wait();
        delete FLinha;
    }
}

bool TEnvioFilaNfce::Iniciar(const TConfiguracao &configuracao, const TParametrosConexao &parametros,
                             int codEmpresa, const QString &codCnpj) {
    // The pointer doubles as the busy mark; it stays set until the finished handler has run.
    if (FLinha) return false;
    // The settings are captured by value because the thread outlives this call and its arguments.
    FLinha = QThread::create([this, configuracao, parametros, codEmpresa, codCnpj] {
        TResultadoFilaNfce r;
        try {
            // Built inside the thread so that the connection is opened, used and closed there.
            TDM dm(configuracao, parametros);
            dm.Conn.Registrar = false; // the till's own link tells the program's log
            TFilaNfce fila;
            fila.Dm = &dm;
            fila.CodEmpresa = codEmpresa;
            fila.CodCnpj = codCnpj;
            r = fila.Processar();
        } catch (const std::exception &e) {
            // An exception leaving the thread's function would end the program, so it becomes the
            // result's error text.
            r.Erro = QString::fromUtf8(e.what());
        }
        // Written before the thread ends and read after wait(), so no lock is needed.
        FResultado = r;
    });
    connect(FLinha, &QThread::finished, this, [this] {
        FLinha->wait();
        delete FLinha;
        // Cleared before the signal, so a receiver already finds Ocupado false.
        FLinha = nullptr;
        emit Concluido(FResultado);
    });
    FLinha->start();
    return true;
}
