#include "UWebServiceNfce.h"

#include "UAssinaturaNfce.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <stdexcept>

namespace {

const QString KWsdl = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");

// The client's key and certificate, read from the PKCS#12 in memory.
struct TIdentidade {
    QSslKey Chave;
    QSslCertificate Certificado;
};

QByteArray Der(int (*i2d)(const void *, unsigned char **), const void *obj) {
    const int n = i2d(obj, nullptr);
    if (n <= 0) return {};
    QByteArray der(n, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(der.data());
    i2d(obj, &p);
    return der;
}

TIdentidade LerIdentidade(const TCertificadoNfce &c) {
    QFile f(c.Arquivo);
    if (!f.exists())
        throw ECertificadoNfce(
            QStringLiteral("Arquivo do certificado digital não encontrado: %1").arg(c.Arquivo).toStdString());
    if (!f.open(QIODevice::ReadOnly))
        throw ECertificadoNfce(QStringLiteral("Não foi possível ler o arquivo do certificado digital: %1")
                                   .arg(c.Arquivo)
                                   .toStdString());
    const QByteArray conteudo = f.readAll();
    f.close();

    const auto *bytes = reinterpret_cast<const unsigned char *>(conteudo.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &bytes, conteudo.size()),
                                                        PKCS12_free);
    if (!p12) {
        ERR_clear_error();
        throw ECertificadoNfce("O arquivo do certificado digital não é um certificado A1 (PKCS#12) válido.");
    }
    EVP_PKEY *pkey = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *cadeia = nullptr;
    const QByteArray senha = c.Senha.toUtf8();
    const int ok = PKCS12_parse(p12.get(), senha.constData(), &pkey, &cert, &cadeia);
    sk_X509_pop_free(cadeia, X509_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(pkey, EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificado(cert, X509_free);
    ERR_clear_error();
    if (!ok) throw ECertificadoNfce("Senha do certificado digital incorreta.");
    if (!pkey || !cert) throw ECertificadoNfce("O certificado digital não contém a chave privada.");

    QSsl::KeyAlgorithm algoritmo = QSsl::Opaque;
    switch (EVP_PKEY_get_base_id(pkey)) {
    case EVP_PKEY_RSA:
        algoritmo = QSsl::Rsa;
        break;
    case EVP_PKEY_EC:
        algoritmo = QSsl::Ec;
        break;
    default:
        throw ECertificadoNfce("Tipo de chave do certificado digital não suportado.");
    }
    QByteArray derChave =
        Der(reinterpret_cast<int (*)(const void *, unsigned char **)>(&i2d_PrivateKey), pkey);
    TIdentidade id;
    id.Chave = QSslKey(derChave, algoritmo, QSsl::Der, QSsl::PrivateKey);
    derChave.fill('\0');
    id.Certificado = QSslCertificate(
        Der(reinterpret_cast<int (*)(const void *, unsigned char **)>(&i2d_X509), cert), QSsl::Der);
    if (id.Chave.isNull() || id.Certificado.isNull())
        throw ECertificadoNfce("Não foi possível usar o certificado digital.");
    return id;
}

// An HTTP/1.1 answer read as it arrives: the status line and headers, then a body sized by
// Content-Length, sent in chunks, or running to the end of the connection.
class TRespostaHttp {
public:
    int Status = 0;
    QByteArray Corpo;

    void Acrescentar(const QByteArray &bytes) {
        FBruto += bytes;
        Analisar();
    }
    bool Completa() const { return FCompleta; }
    // The connection ended: a body without a size ends with it.
    void Fim() {
        if (FCabecalho && !FPedacos && FTamanho < 0) FCompleta = true;
    }

private:
    QByteArray FBruto; // what was received and not yet taken
    bool FCabecalho = false, FCompleta = false, FPedacos = false, FInvalida = false;
    qint64 FTamanho = -1;

    void Analisar() {
        while (!FCabecalho && !FInvalida) {
            const qsizetype fim = FBruto.indexOf("\r\n\r\n");
            if (fim < 0) return;
            const QList<QByteArray> linhas = FBruto.left(fim).split('\n');
            const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
            FBruto.remove(0, fim + 4);
            if (!primeira.value(0).startsWith("HTTP/1.")) {
                FInvalida = true;
                return;
            }
            Status = primeira.value(1).toInt();
            if (Status >= 100 && Status < 200) continue; // an interim answer (100 Continue)
            for (qsizetype i = 1; i < linhas.size(); ++i) {
                const qsizetype doisPontos = linhas[i].indexOf(':');
                const QByteArray nome = linhas[i].left(doisPontos).trimmed().toLower();
                const QByteArray valor = linhas[i].mid(doisPontos + 1).trimmed().toLower();
                if (nome == "content-length") FTamanho = valor.toLongLong();
                if (nome == "transfer-encoding" && valor.contains("chunked")) FPedacos = true;
            }
            FCabecalho = true;
        }
        if (!FCabecalho || FCompleta) return;
        if (FPedacos) {
            for (;;) {
                const qsizetype fimLinha = FBruto.indexOf("\r\n");
                if (fimLinha < 0) return;
                bool ok = false;
                const qint64 tamanho =
                    FBruto.left(fimLinha).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || tamanho < 0) {
                    FInvalida = true;
                    return;
                }
                if (tamanho == 0) {
                    FCompleta = true; // trailers, if any, are of no use here
                    return;
                }
                if (FBruto.size() < fimLinha + 2 + tamanho + 2) return;
                Corpo += FBruto.mid(fimLinha + 2, tamanho);
                FBruto.remove(0, fimLinha + 2 + tamanho + 2);
            }
        }
        if (FTamanho >= 0) {
            if (FBruto.size() < FTamanho) return;
            Corpo = FBruto.left(FTamanho);
            FCompleta = true;
            return;
        }
        Corpo += FBruto;
        FBruto.clear();
    }
};

QString Escapar(const QString &s) {
    return s.toHtmlEscaped();
}

// A justification as the state takes it: spaces collapsed, 15 to 255 characters, none beyond Latin-1
// (the layout's own limit).
QString Justificativa(const QString &texto) {
    const QString j = texto.simplified();
    if (j.size() < 15 || j.size() > 255)
        throw std::invalid_argument("A justificativa deve ter de 15 a 255 caracteres.");
    for (const QChar c : j)
        if (c.unicode() > 0xFF)
            throw std::invalid_argument(
                QStringLiteral("A justificativa tem um caractere não aceito pela SEFAZ: %1")
                    .arg(c)
                    .toStdString());
    return j;
}

// The stored document without an XML declaration (it cannot appear inside another element).
QByteArray SemDeclaracao(const QByteArray &xml) {
    QByteArray x = xml.trimmed();
    if (x.startsWith("<?xml")) {
        const qsizetype fim = x.indexOf("?>");
        x = fim < 0 ? QByteArray() : x.mid(fim + 2).trimmed();
    }
    return x;
}

// The bytes of the first element named `nome` (any prefix), from its start tag to its end tag.
QByteArray Elemento(const QByteArray &xml, const QByteArray &nome) {
    qsizetype inicio = -1;
    for (qsizetype i = xml.indexOf('<'); i >= 0; i = xml.indexOf('<', i + 1)) {
        qsizetype j = i + 1;
        while (j < xml.size() && xml.at(j) != '>' && xml.at(j) != ' ' && xml.at(j) != '/' &&
               xml.at(j) != '\t' && xml.at(j) != '\r' && xml.at(j) != '\n')
            ++j;
        const QByteArray tag = xml.mid(i + 1, j - i - 1);
        if (tag == nome || tag.endsWith(':' + nome)) {
            inicio = i;
            const QByteArray fecho = "</" + tag + '>';
            const qsizetype fim = xml.indexOf(fecho, j);
            return fim < 0 ? QByteArray() : xml.mid(inicio, fim + fecho.size() - inicio);
        }
    }
    return {};
}

// The text of each child of the element the reader is on, by local name; the reader ends on its end tag.
QHash<QString, QString> Filhos(QXmlStreamReader &r,
                               const std::function<void(QXmlStreamReader &)> &outro = {}) {
    QHash<QString, QString> v;
    while (r.readNextStartElement()) {
        const QString nome = r.name().toString();
        if (outro &&
            (nome == u"protNFe" || nome == u"infRec" || nome == u"retEvento" || nome == u"infInut")) {
            outro(r);
            continue;
        }
        // An element with children (procEventoNFe, Signature, ...) is skipped whole.
        const QString texto = r.readElementText(QXmlStreamReader::SkipChildElements);
        if (!v.contains(nome)) v.insert(nome, texto);
    }
    return v;
}

} // namespace

TSituacaoNfce SituacaoNfce(int cStat) {
    switch (cStat) {
    case 100:
    case 150:
        return TSituacaoNfce::Autorizada;
    case 110:
    case 301:
    case 302:
        return TSituacaoNfce::Denegada;
    case 101:
    case 151:
    case 155:
        return TSituacaoNfce::Cancelada;
    default:
        return TSituacaoNfce::Rejeitada;
    }
}

namespace WebServiceNfce {

QByteArray Envelope(const QString &servico, const QByteArray &dadosMsg) {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                             "<soap12:Body><nfeDadosMsg xmlns=\"") +
           (KWsdl + servico).toUtf8() + "\">" + dadosMsg + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

QByteArray EnviNFe(const QByteArray &nfeAssinada, qint64 idLote) {
    return QByteArrayLiteral(
               "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>") +
           QByteArray::number(idLote) + "</idLote><indSinc>1</indSinc>" + SemDeclaracao(nfeAssinada) +
           "</enviNFe>";
}

QByteArray ConsReciNFe(int tpAmb, const QString &nRec) {
    return QByteArrayLiteral(
               "<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>") +
           QByteArray::number(tpAmb) + "</tpAmb><nRec>" + Escapar(nRec).toUtf8() + "</nRec></consReciNFe>";
}

QByteArray ConsSitNFe(int tpAmb, const QString &chave) {
    return QByteArrayLiteral(
               "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>") +
           QByteArray::number(tpAmb) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + Escapar(chave).toUtf8() +
           "</chNFe></consSitNFe>";
}

QByteArray ConsStatServ(int tpAmb, int cUf) {
    return QByteArrayLiteral(
               "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>") +
           QByteArray::number(tpAmb) + "</tpAmb><cUF>" + QByteArray::number(cUf) +
           "</cUF><xServ>STATUS</xServ></consStatServ>";
}

TRespostaHttpSefaz Postar(const TConexaoSefaz &c, const QString &servico, const QString &operacao,
                          const QByteArray &envelope) {
    TRespostaHttpSefaz r;
    const QUrl url(c.Url);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        r.Erro = QStringLiteral("Endereço do serviço %1 inválido: %2").arg(servico, c.Url);
        return r;
    }
    const TIdentidade id = LerIdentidade(c.Certificado);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setLocalCertificate(id.Certificado);
    tls.setPrivateKey(id.Chave);
    if (!c.ArquivoCa.isEmpty()) {
        const QList<QSslCertificate> cas = QSslCertificate::fromPath(c.ArquivoCa, QSsl::Pem);
        if (cas.isEmpty()) {
            r.Erro = QStringLiteral("Arquivo de autoridades certificadoras inválido: %1").arg(c.ArquivoCa);
            return r;
        }
        tls.setCaCertificates(cas);
    }

    QByteArray caminho = url.path(QUrl::FullyEncoded).toLatin1();
    if (caminho.isEmpty()) caminho = "/";
    if (url.hasQuery()) caminho += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const int porta = url.port(443);
    const QByteArray pedido =
        "POST " + caminho + " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toLatin1() +
        (porta == 443 ? QByteArray() : ':' + QByteArray::number(porta)) +
        "\r\nContent-Type: application/soap+xml; charset=utf-8; action=\"" + (KWsdl + servico).toUtf8() +
        '/' + operacao.toUtf8() + "\"\r\nContent-Length: " + QByteArray::number(envelope.size()) +
        "\r\nConnection: close\r\n\r\n" + envelope;

    // The request is written on a socket of our own, not through QNetworkAccessManager: that one sends a
    // POST again by itself when the connection drops before the answer, and a document must never go
    // twice. Socket, timer and loop are made and used in the calling thread: safe on a worker thread.
    QSslSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.setSslConfiguration(tls);
    TRespostaHttp resposta;
    QEventLoop laco;
    QTimer tempo;
    tempo.setSingleShot(true);
    bool esgotado = false, encerrado = false;
    qint64 escritos = 0;
    auto encerrar = [&] {
        encerrado = true;
        laco.quit();
    };
    QObject::connect(&socket, &QSslSocket::encrypted, &laco, [&] { socket.write(pedido); });
    QObject::connect(&socket, &QSslSocket::bytesWritten, &laco, [&](qint64 n) {
        escritos += n;
        if (escritos >= pedido.size()) r.Enviado = true;
    });
    QObject::connect(&socket, &QSslSocket::readyRead, &laco, [&] {
        resposta.Acrescentar(socket.readAll());
        if (resposta.Completa()) encerrar();
    });
    QObject::connect(&socket, &QSslSocket::disconnected, &laco, encerrar);
    QObject::connect(&socket, &QSslSocket::errorOccurred, &laco, [&](QAbstractSocket::SocketError) {
        resposta.Acrescentar(socket.readAll());
        encerrar();
    });
    QObject::connect(&tempo, &QTimer::timeout, &laco, [&] {
        esgotado = true;
        laco.quit();
    });
    tempo.start(std::max(1, c.TempoSegundos) * 1000);
    socket.connectToHostEncrypted(url.host(), static_cast<quint16>(porta));
    if (!encerrado) laco.exec(QEventLoop::ExcludeUserInputEvents);
    tempo.stop();
    if (!esgotado) resposta.Fim(); // a body delimited by the connection's end is complete now

    if (resposta.Completa()) {
        r.Desfecho = TDesfechoSefaz::Respondido;
        r.Status = resposta.Status;
        r.Corpo = resposta.Corpo;
    } else if (esgotado) {
        r.Desfecho = TDesfechoSefaz::TempoEsgotado;
        r.Erro = QStringLiteral("O serviço %1 não respondeu em %2 s.").arg(servico).arg(c.TempoSegundos);
    } else {
        r.Desfecho = r.Enviado ? TDesfechoSefaz::ConexaoPerdida : TDesfechoSefaz::SemConexao;
        r.Erro = QStringLiteral("Falha na comunicação com o serviço %1: %2")
                     .arg(servico,
                          resposta.Status ? QStringLiteral("resposta interrompida") : socket.errorString());
    }
    socket.abort();
    return r;
}

TRetornoSefaz Ler(const TRespostaHttpSefaz &http) {
    static const QSet<QString> KRetornos{QStringLiteral("retEnviNFe"),    QStringLiteral("retConsReciNFe"),
                                         QStringLiteral("retConsSitNFe"), QStringLiteral("retConsStatServ"),
                                         QStringLiteral("retEnvEvento"),  QStringLiteral("retInutNFe")};
    TRetornoSefaz ret;
    ret.Http = http;
    if (http.Desfecho != TDesfechoSefaz::Respondido) {
        ret.Erro = http.Erro;
        return ret;
    }
    QXmlStreamReader r(http.Corpo);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        if (r.name() == u"Fault") {
            ret.Erro = QStringLiteral("O serviço devolveu uma falha SOAP (HTTP %1).").arg(http.Status);
            return ret;
        }
        const QString raiz = r.name().toString();
        if (!KRetornos.contains(raiz)) continue;
        QHash<QString, QString> inut; // retInutNFe keeps its status inside infInut
        QByteArray protocolo;         // the element kept as the protocol
        QHash<QString, QString> v = Filhos(r, [&](QXmlStreamReader &s) {
            const QString nome = s.name().toString();
            if (nome == u"infRec") {
                const QHash<QString, QString> rec = Filhos(s);
                ret.NRec = rec.value(QStringLiteral("nRec"));
                ret.TMed = rec.value(QStringLiteral("tMed")).toInt();
                return;
            }
            if (nome == u"infInut") {
                inut = Filhos(s);
                return;
            }
            // protNFe/infProt or retEvento/infEvento: the first one is the document's
            const bool primeiro = !ret.TemProtocolo;
            QHash<QString, QString> prot;
            while (s.readNextStartElement()) {
                if (s.name() == u"infProt" || s.name() == u"infEvento")
                    prot = Filhos(s);
                else
                    s.skipCurrentElement();
            }
            if (!primeiro) return;
            ret.TemProtocolo = true;
            protocolo = nome.toLatin1();
            TProtocoloNfce &p = ret.Protocolo;
            p.CStat = prot.value(QStringLiteral("cStat")).toInt();
            p.XMotivo = prot.value(QStringLiteral("xMotivo"));
            p.ChNFe = prot.value(QStringLiteral("chNFe"));
            p.NProt = prot.value(QStringLiteral("nProt"));
            p.DhRecbto = prot.value(QStringLiteral("dhRecbto"), prot.value(QStringLiteral("dhRegEvento")));
            p.DigVal = prot.value(QStringLiteral("digVal"));
        });
        if (r.hasError()) break;
        if (raiz == u"retInutNFe") {
            v = inut;
            ret.TemProtocolo = !inut.isEmpty();
            ret.Protocolo.CStat = inut.value(QStringLiteral("cStat")).toInt();
            ret.Protocolo.XMotivo = inut.value(QStringLiteral("xMotivo"));
            ret.Protocolo.NProt = inut.value(QStringLiteral("nProt"));
            ret.Protocolo.DhRecbto = inut.value(QStringLiteral("dhRecbto"));
            protocolo = "retInutNFe";
        }
        bool ok = false;
        ret.CStat = v.value(QStringLiteral("cStat")).toInt(&ok);
        if (!ok) break;
        ret.XMotivo = v.value(QStringLiteral("xMotivo"));
        ret.CUf = v.value(QStringLiteral("cUF"), v.value(QStringLiteral("cOrgao")));
        ret.DhRecbto = v.value(QStringLiteral("dhRecbto"));
        if (v.contains(QStringLiteral("tMed"))) ret.TMed = v.value(QStringLiteral("tMed")).toInt();
        if (ret.TemProtocolo) ret.Protocolo.Xml = Elemento(http.Corpo, protocolo);
        ret.Lido = true;
        return ret;
    }
    ret.Erro = QStringLiteral("Resposta do serviço ilegível (HTTP %1).").arg(http.Status);
    return ret;
}

TRetornoSefaz Autorizar(const TConexaoSefaz &c, const QByteArray &nfeAssinada, qint64 idLote) {
    const QString s = QStringLiteral("NFeAutorizacao4");
    return Ler(Postar(c, s, QStringLiteral("nfeAutorizacaoLote"), Envelope(s, EnviNFe(nfeAssinada, idLote))));
}

TRetornoSefaz ConsultarRecibo(const TConexaoSefaz &c, int tpAmb, const QString &nRec) {
    const QString s = QStringLiteral("NFeRetAutorizacao4");
    return Ler(Postar(c, s, QStringLiteral("nfeRetAutorizacaoLote"), Envelope(s, ConsReciNFe(tpAmb, nRec))));
}

TRetornoSefaz ConsultarProtocolo(const TConexaoSefaz &c, int tpAmb, const QString &chave) {
    const QString s = QStringLiteral("NFeConsultaProtocolo4");
    return Ler(Postar(c, s, QStringLiteral("nfeConsultaNF"), Envelope(s, ConsSitNFe(tpAmb, chave))));
}

TRetornoSefaz StatusServico(const TConexaoSefaz &c, int tpAmb, int cUf) {
    const QString s = QStringLiteral("NFeStatusServico4");
    return Ler(Postar(c, s, QStringLiteral("nfeStatusServicoNF"), Envelope(s, ConsStatServ(tpAmb, cUf))));
}

QByteArray EventoCancelamento(int tpAmb, const QString &chave, const QString &nProt, const QString &xJust,
                              const QDateTime &dhEvento, int nSeqEvento) {
    static const QRegularExpression chave44(QStringLiteral("^\\d{44}$")),
        protocolo(QStringLiteral("^\\d{15}$"));
    if (!chave44.match(chave).hasMatch())
        throw std::invalid_argument("Chave de acesso inválida: são 44 dígitos.");
    if (!protocolo.match(nProt).hasMatch())
        throw std::invalid_argument("Protocolo de autorização inválido: são 15 dígitos.");
    if (nSeqEvento < 1 || nSeqEvento > 20)
        throw std::invalid_argument("Sequência do evento inválida: de 1 a 20.");
    const QString justificativa = Justificativa(xJust);
    const QString id = QStringLiteral("ID110111%1%2").arg(chave).arg(nSeqEvento, 2, 10, QLatin1Char('0'));
    return QStringLiteral(
               "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><infEvento Id=\"%1\">"
               "<cOrgao>%2</cOrgao><tpAmb>%3</tpAmb><CNPJ>%4</CNPJ><chNFe>%5</chNFe>"
               "<dhEvento>%6</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>%7</nSeqEvento>"
               "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento"
               "</descEvento><nProt>%8</nProt><xJust>%9</xJust></detEvento></infEvento></evento>")
        .arg(id, chave.left(2), QString::number(tpAmb), chave.mid(6, 14), chave, NfceXml::DataHora(dhEvento),
             QString::number(nSeqEvento), nProt, justificativa.toHtmlEscaped())
        .toUtf8();
}

QByteArray Inutilizacao(int tpAmb, int cUf, int ano, const QString &cnpj, int serie, int nNFIni, int nNFFin,
                        const QString &xJust) {
    QString digitos = cnpj;
    digitos.remove(QRegularExpression(QStringLiteral("\\D")));
    if (digitos.size() != 14) throw std::invalid_argument("CNPJ do emitente inválido.");
    if (serie < 0 || serie > 999) throw std::invalid_argument("Série inválida: de 0 a 999.");
    if (nNFIni < 1 || nNFFin < nNFIni || nNFFin > 999999999)
        throw std::invalid_argument(
            "Faixa de números inválida: o inicial de 1 ao final, o final até 999999999.");
    const QString justificativa = Justificativa(xJust);
    const QString aa = QStringLiteral("%1").arg(ano % 100, 2, 10, QLatin1Char('0'));
    const QString uf = QStringLiteral("%1").arg(cUf, 2, 10, QLatin1Char('0'));
    auto zeros = [](int n, int largura) {
        return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0'));
    };
    const QString id = QStringLiteral("ID") + uf + aa + digitos + QStringLiteral("65") + zeros(serie, 3) +
                       zeros(nNFIni, 9) + zeros(nNFFin, 9);
    return QStringLiteral(
               "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut Id=\"%1\">"
               "<tpAmb>%2</tpAmb><xServ>INUTILIZAR</xServ><cUF>%3</cUF><ano>%4</ano><CNPJ>%5</CNPJ>"
               "<mod>65</mod><serie>%6</serie><nNFIni>%7</nNFIni><nNFFin>%8</nNFFin>"
               "<xJust>%9</xJust></infInut></inutNFe>")
        .arg(id, QString::number(tpAmb), uf, aa, digitos, QString::number(serie), QString::number(nNFIni),
             QString::number(nNFFin), justificativa.toHtmlEscaped())
        .toUtf8();
}

QByteArray EnvEvento(const QByteArray &eventoAssinado, qint64 idLote) {
    return QByteArrayLiteral(
               "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>") +
           QByteArray::number(idLote) + "</idLote>" + SemDeclaracao(eventoAssinado) + "</envEvento>";
}

TRetornoSefaz EnviarEvento(const TConexaoSefaz &c, const QByteArray &eventoAssinado, qint64 idLote) {
    const QString s = QStringLiteral("NFeRecepcaoEvento4");
    return Ler(
        Postar(c, s, QStringLiteral("nfeRecepcaoEvento"), Envelope(s, EnvEvento(eventoAssinado, idLote))));
}

TRetornoSefaz Inutilizar(const TConexaoSefaz &c, const QByteArray &inutAssinado) {
    const QString s = QStringLiteral("NFeInutilizacao4");
    return Ler(Postar(c, s, QStringLiteral("nfeInutilizacaoNF"), Envelope(s, SemDeclaracao(inutAssinado))));
}

QByteArray NfeProc(const QByteArray &nfeAssinada, const QByteArray &protNFe) {
    const QByteArray nfe = SemDeclaracao(nfeAssinada);
    if (nfe.isEmpty() || protNFe.isEmpty()) return {};
    return QByteArrayLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") + nfe +
           protNFe + "</nfeProc>";
}

} // namespace WebServiceNfce
