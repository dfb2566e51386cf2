#pragma once
// The state's NFC-e web services (layout 4.00): SOAP 1.2 over HTTPS, the till's A1 certificate as the
// client certificate, the server's certificate checked against the system's authorities (or only
// against a given CA file), TLS 1.2 or later.
//
// Every call is synchronous and bounded by a time-out the caller gives. It makes its own network
// manager and event loop, so it may run on any thread (the till runs it on a worker thread so that its
// window never waits). Network failures never throw: the result says what happened, and tells a body
// that never reached the service from one whose fate is unknown (sent, then the connection dropped or
// the time ran out) — the latter must be resolved by consulting the protocol, never by sending again.
//
// The certificate's key is read from the PKCS#12 file in memory for each call; it is never written
// anywhere nor logged.
#include "UNfceXml.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Where and how to reach one web service.
struct TConexaoSefaz {
    QString Url;                  // the service's address (https://...)
    TCertificadoNfce Certificado; // the A1 certificate, sent as the client certificate
    QString ArquivoCa;            // PEM file of the authorities to trust; empty: the system's
    int TempoSegundos = 6;        // the longest wait, from the first byte to the end of the answer
};

// What became of a request.
enum class TDesfechoSefaz {
    Respondido,     // an HTTP answer came (any status: see Status)
    TempoEsgotado,  // no complete answer in time (Enviado says whether the body went out)
    SemConexao,     // the service was never reached: nothing was delivered
    ConexaoPerdida, // the connection dropped after the body was sent: its fate is unknown
};

struct TRespostaHttpSefaz {
    TDesfechoSefaz Desfecho = TDesfechoSefaz::SemConexao;
    bool Enviado = false; // the whole body was handed to the connection
    int Status = 0;       // HTTP status, when answered
    QByteArray Corpo;     // the answer's body, when answered
    QString Erro;         // what went wrong, for the log and the manager (Portuguese)

    // The service may have received the body: resending it could issue it twice.
    bool Incerto() const {
        return Desfecho == TDesfechoSefaz::ConexaoPerdida ||
               (Desfecho == TDesfechoSefaz::TempoEsgotado && Enviado);
    }
};

// The protocol of one document (protNFe/infProt), as the service gave it.
struct TProtocoloNfce {
    int CStat = 0;
    QString XMotivo;
    QString ChNFe;
    QString NProt;    // empty when the document was rejected
    QString DhRecbto; // as written by the service (AAAA-MM-DDThh:mm:ss-03:00)
    QString DigVal;
    QByteArray Xml; // the <protNFe> element's bytes as received, to be kept with the document
};

// What a document's protocol status means.
enum class TSituacaoNfce {
    Autorizada, // 100, 150 (authorised out of time)
    Denegada,   // 110, 301, 302: the number is used, the sale cannot go on fiscally
    Cancelada,  // 101, 151, 155 (consultation of a cancelled note)
    Rejeitada,  // anything else: to be corrected and sent again
};
TSituacaoNfce SituacaoNfce(int cStat);

// The answer of one web service call.
struct TRetornoSefaz {
    TRespostaHttpSefaz Http;
    bool Lido = false; // a service answer (ret...) with its cStat was found in the body
    QString Erro;      // why it could not be read, when answered but not Lido
    int CStat = 0;     // the answer's own status (batch, consultation, service)
    QString XMotivo;
    QString CUf;
    QString DhRecbto;
    QString NRec; // receipt of a batch answered asynchronously (cStat 103)
    int TMed = 0; // the mean time the service takes, seconds (status, asynchronous batches)
    bool TemProtocolo = false;
    TProtocoloNfce Protocolo;
};

namespace WebServiceNfce {
inline constexpr auto KNamespaceNfe = "http://www.portalfiscal.inf.br/nfe";

// The SOAP 1.2 envelope around a service's message (nfeDadosMsg in the service's WSDL namespace).
QByteArray Envelope(const QString &servico, const QByteArray &dadosMsg);

// The messages (nfeDadosMsg's content) of each service.
// `nfeAssinada` is the stored signed <NFe>, inserted byte for byte (an XML declaration, if any, left out).
QByteArray EnviNFe(const QByteArray &nfeAssinada, qint64 idLote);
QByteArray ConsReciNFe(int tpAmb, const QString &nRec);
QByteArray ConsSitNFe(int tpAmb, const QString &chave);
QByteArray ConsStatServ(int tpAmb, int cUf);

// The cancellation event (110111) of an authorised note, unsigned:
// <evento versao="1.00"><infEvento Id="ID110111<key><seq>">...</infEvento></evento>, the state and the
// company's CNPJ taken from the key. Throws std::invalid_argument (Portuguese) for a key that is not
// 44 digits, a protocol that is not 15 digits, or a justification outside 15 to 255 characters.
QByteArray EventoCancelamento(int tpAmb, const QString &chave, const QString &nProt, const QString &xJust,
                              const QDateTime &dhEvento, int nSeqEvento = 1);
// The voiding of numbers nNFIni to nNFFin of a series (model 65), unsigned: <inutNFe versao="4.00">.
// Throws std::invalid_argument as EventoCancelamento (and for a range that is not 1 <= ini <= fim).
QByteArray Inutilizacao(int tpAmb, int cUf, int ano, const QString &cnpj, int serie, int nNFIni, int nNFFin,
                        const QString &xJust);
// envEvento versao="1.00" around one signed event.
QByteArray EnvEvento(const QByteArray &eventoAssinado, qint64 idLote);

// One POST of an envelope to a service; never throws for network failures. Throws ECertificadoNfce
// when the certificate cannot be used (nothing is sent then).
TRespostaHttpSefaz Postar(const TConexaoSefaz &c, const QString &servico, const QString &operacao,
                          const QByteArray &envelope);

// Reads a service's answer (retEnviNFe, retConsReciNFe, retConsSitNFe, retConsStatServ, retEnvEvento,
// retInutNFe) from the body.
TRetornoSefaz Ler(const TRespostaHttpSefaz &http);

// The services. Each throws only ECertificadoNfce (see Postar).
TRetornoSefaz Autorizar(const TConexaoSefaz &c, const QByteArray &nfeAssinada,
                        qint64 idLote);                                                // NFeAutorizacao4
TRetornoSefaz ConsultarRecibo(const TConexaoSefaz &c, int tpAmb, const QString &nRec); // NFeRetAutorizacao4
TRetornoSefaz ConsultarProtocolo(const TConexaoSefaz &c, int tpAmb,
                                 const QString &chave);                  // NFeConsultaProtocolo4
TRetornoSefaz StatusServico(const TConexaoSefaz &c, int tpAmb, int cUf); // NFeStatusServico4
// The event service: Protocolo holds the retEvento (135 registered, 136 registered without being
// linked, 155 cancelled out of time), its Xml the <retEvento> element.
TRetornoSefaz EnviarEvento(const TConexaoSefaz &c, const QByteArray &eventoAssinado,
                           qint64 idLote); // NFeRecepcaoEvento4
// The voiding service: CStat 102 voided; Protocolo holds infInut, its Xml the whole <retInutNFe>.
TRetornoSefaz Inutilizar(const TConexaoSefaz &c, const QByteArray &inutAssinado); // NFeInutilizacao4

// The document with its protocol, as kept: <nfeProc versao="4.00"><NFe/><protNFe/></nfeProc>, both parts
// byte for byte (the signature stays valid). Empty when either part is missing.
QByteArray NfeProc(const QByteArray &nfeAssinada, const QByteArray &protNFe);
} // namespace WebServiceNfce
