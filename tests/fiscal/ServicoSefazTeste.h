#pragma once
// A stand-in for the state's NFC-e web services, of the tests' own, on 127.0.0.1: HTTPS with the
// test's own authority and server certificate (made with openssl), requiring a client certificate
// signed by that authority. Each service (the last segment of the address: /NFeAutorizacao4, ...)
// answers from a table the test sets: a ret... message in a SOAP envelope, a slow service that never
// answers, a connection dropped once the body is in, or the whole server down. It records every body
// it received.
//
// It runs on the test's thread; the program's synchronous call runs on a worker thread (NaThread).
#include "TesteFiscal.h"

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>

namespace TesteFiscal {

// The test's public key infrastructure: an authority, the stand-in's certificate for 127.0.0.1, the
// till's A1 certificate (PKCS#12, the company's CNPJ in the subject) signed by the authority, and a
// second authority that signed nothing here.
struct TPki {
    QString Ca;       // the authority's certificate (PEM)
    QString OutraCa;  // an authority the stand-in's certificate does not come from
    QString Servidor; // the stand-in's certificate (PEM)
    QString ChaveServidor;
    QString Cliente; // the A1 certificate alone (PEM), for xmlsec1
    QString Pfx;     // the A1 certificate and key, PKCS#12 under the password
    QString Erro;
};

inline TPki CriarPki(const QString &pasta, const QString &senha, const QString &cnpj) {
    TPki k;
    const QDir d(pasta);
    auto caminho = [&d](const char *nome) { return d.filePath(QString::fromLatin1(nome)); };
    const QString chaveCa = caminho("ca.key"), chaveOutra = caminho("outra.key"),
                  chaveCliente = caminho("cliente.key");
    k.Ca = caminho("ca.pem");
    k.OutraCa = caminho("outra.pem");
    k.Servidor = caminho("servidor.pem");
    k.ChaveServidor = caminho("servidor.key");
    k.Cliente = caminho("cliente.pem");
    k.Pfx = caminho("cliente.pfx");
    const QString extServidor = caminho("servidor.ext"), extCliente = caminho("cliente.ext");
    auto escrever = [](const QString &arq, const QByteArray &texto) {
        QFile f(arq);
        return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
    };
    if (!escrever(extServidor, "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
                               "basicConstraints=CA:FALSE\n") ||
        !escrever(extCliente, "extendedKeyUsage=clientAuth\nbasicConstraints=CA:FALSE\n"
                              "keyUsage=digitalSignature,nonRepudiation,keyEncipherment\n")) {
        k.Erro = QStringLiteral("não gravou as extensões");
        return k;
    }
    const QString openssl = QStringLiteral("openssl");
    auto autoridade = [&](const QString &chave, const QString &cert, const QString &nome) {
        return Rodar(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                               QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                               QStringLiteral("-keyout"), chave, QStringLiteral("-out"), cert,
                               QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                               QStringLiteral("/C=BR/O=TESTE/CN=") + nome, QStringLiteral("-addext"),
                               QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                               QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    };
    // A key and a request, then the certificate signed by the authority.
    auto assinado = [&](const QStringList &novaChave, const QString &chave, const QString &cert,
                        const QString &assunto, const QString &ext) {
        const QString pedido = cert + QStringLiteral(".csr");
        TSaida s = Rodar(
            openssl, QStringList{QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey")} +
                         novaChave +
                         QStringList{QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave,
                                     QStringLiteral("-out"), pedido, QStringLiteral("-subj"), assunto});
        if (s.Codigo == 0)
            s = Rodar(openssl,
                      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), pedido,
                       QStringLiteral("-CA"), k.Ca, QStringLiteral("-CAkey"), chaveCa,
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"), ext});
        return s;
    };
    QList<TSaida> passos;
    passos << autoridade(chaveCa, k.Ca, QStringLiteral("AC TESTE"));
    passos << autoridade(chaveOutra, k.OutraCa, QStringLiteral("AC ALHEIA"));
    passos << assinado(
        {QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1")},
        k.ChaveServidor, k.Servidor, QStringLiteral("/C=BR/O=SEFAZ TESTE/CN=127.0.0.1"), extServidor);
    passos << assinado({QStringLiteral("rsa:2048")}, chaveCliente, k.Cliente,
                       QStringLiteral("/C=BR/O=EMPRESA TESTE/CN=EMPRESA TESTE:") + cnpj, extCliente);
    passos << Rodar(openssl, {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
                              chaveCliente, QStringLiteral("-in"), k.Cliente, QStringLiteral("-certfile"),
                              k.Ca, QStringLiteral("-out"), k.Pfx, QStringLiteral("-passout"),
                              QStringLiteral("pass:") + senha});
    for (const TSaida &s : passos)
        if (s.Codigo != 0) {
            k.Erro = s.Texto;
            break;
        }
    return k;
}

// Runs `f` on a worker thread of its own while the test's thread keeps serving (the stand-in lives there).
template <typename F> auto NaThread(F f) {
    decltype(f()) resultado{};
    QThread *t = QThread::create([&] { resultado = f(); });
    QEventLoop laco;
    QObject::connect(t, &QThread::finished, &laco, &QEventLoop::quit);
    t->start();
    laco.exec();
    t->wait();
    delete t;
    return resultado;
}

class TServicoSefazTeste : public QObject {
public:
    enum class TModo {
        Responder, // the answer below
        Lento,     // takes the body and never answers
        Derrubar,  // takes the whole body, then drops the connection without a word
    };
    struct TResposta {
        TModo Modo = TModo::Responder;
        QByteArray Ret; // the ret... message; "{chNFe}" becomes the key the request carried
        int Status = 200;
        bool Pedacos = false; // the body sent in chunks (Transfer-Encoding: chunked)
    };
    struct TRecebido {
        QString Servico;
        QByteArray Corpo; // the whole SOAP envelope
    };

    explicit TServicoSefazTeste(const TPki &pki) {
        QFile chave(pki.ChaveServidor);
        chave.open(QIODevice::ReadOnly);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate::fromPath(pki.Servidor).value(0));
        tls.setPrivateKey(QSslKey(chave.readAll(), QSsl::Ec));
        tls.setCaCertificates(QSslCertificate::fromPath(pki.Ca));
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer); // a client certificate is required
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        FServidor.setSslConfiguration(tls);
        QObject::connect(&FServidor, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = FServidor.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Ler(s); });
                Ler(s);
            }
        });
        QObject::connect(&FServidor, &QSslServer::errorOccurred, this,
                         [this](QSslSocket *, QAbstractSocket::SocketError) { ++Recusados; });
        FServidor.listen(QHostAddress::LocalHost);
        FPorta = FServidor.serverPort();
    }

    // https://127.0.0.1:<port>/<servico>
    QString Url(const QString &servico) const {
        return QStringLiteral("https://127.0.0.1:%1/%2").arg(FPorta).arg(servico);
    }

    // Stops listening: every call meets a closed port. Parar(false) listens again on the same port.
    void Parar(bool parado = true) {
        if (parado)
            FServidor.close();
        else if (!FServidor.isListening())
            FServidor.listen(QHostAddress::LocalHost, FPorta);
    }

    QHash<QString, TResposta> Respostas; // by service
    QList<TRecebido> Recebidos;
    int Recusados = 0; // connections that ended in an error on the server's side (handshake refused, ...)

    // The nfeDadosMsg content of a received envelope.
    static QByteArray DadosMsg(const QByteArray &envelope) {
        const qsizetype a = envelope.indexOf("<nfeDadosMsg");
        const qsizetype b = envelope.indexOf('>', a) + 1;
        const qsizetype c = envelope.lastIndexOf("</nfeDadosMsg>");
        return a < 0 || c < b ? QByteArray() : envelope.mid(b, c - b);
    }

    // Answers as the services write them.
    static QByteArray Prot(int cStat, const QString &xMotivo, bool autorizada) {
        return QStringLiteral(
                   "<protNFe versao=\"4.00\"><infProt Id=\"ID352260000012345\"><tpAmb>2</tpAmb>"
                   "<verAplic>SEFAZ-TESTE</verAplic><chNFe>{chNFe}</chNFe>"
                   "<dhRecbto>2026-12-05T14:30:16-03:00</dhRecbto>%1"
                   "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>%2</cStat><xMotivo>%3</xMotivo>"
                   "</infProt></protNFe>")
            .arg(autorizada ? QStringLiteral("<nProt>352260000012345</nProt>") : QString())
            .arg(cStat)
            .arg(xMotivo.toHtmlEscaped())
            .toUtf8();
    }
    // retEnviNFe: with the note's protocol (batch 104), or the batch's own status alone (103 with a
    // receipt, or a rejection of the whole batch).
    static QByteArray RetEnviNFe(int cStatProt, const QString &xMotivo, int cStatLote = 104) {
        QByteArray r =
            "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
            "<verAplic>SEFAZ-TESTE</verAplic><cStat>" +
            QByteArray::number(cStatLote) + "</cStat><xMotivo>" +
            (cStatLote == 104 ? QByteArray("Lote processado") : xMotivo.toHtmlEscaped().toUtf8()) +
            "</xMotivo><cUF>52</cUF><dhRecbto>2026-12-05T14:30:16-03:00</dhRecbto>";
        if (cStatLote == 103) r += "<infRec><nRec>521000012345678</nRec><tMed>1</tMed></infRec>";
        if (cStatLote == 104) r += Prot(cStatProt, xMotivo, cStatProt == 100 || SituacaoDenegada(cStatProt));
        return r + "</retEnviNFe>";
    }
    static QByteArray RetConsReciNFe(int cStatProt, const QString &xMotivo) {
        return "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
               "<verAplic>SEFAZ-TESTE</verAplic><nRec>521000012345678</nRec><cStat>104</cStat>"
               "<xMotivo>Lote "
               "processado</xMotivo><cUF>52</cUF><dhRecbto>2026-12-05T14:30:17-03:00</dhRecbto>" +
               Prot(cStatProt, xMotivo, cStatProt == 100) + "</retConsReciNFe>";
    }
    static QByteArray RetConsSitNFe(int cStat, const QString &xMotivo) {
        return "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
               "<verAplic>SEFAZ-TESTE</verAplic><cStat>" +
               QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo.toHtmlEscaped().toUtf8() +
               "</xMotivo><cUF>52</cUF><dhRecbto>2026-12-05T14:40:00-03:00</dhRecbto><chNFe>{chNFe}</chNFe>" +
               (cStat == 100 || cStat == 110 ? Prot(cStat, xMotivo, true) : QByteArray()) +
               "</retConsSitNFe>";
    }
    static QByteArray RetConsStatServ(int cStat, const QString &xMotivo) {
        return "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><tpAmb>2</tpAmb>"
               "<verAplic>SEFAZ-TESTE</verAplic><cStat>" +
               QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo.toHtmlEscaped().toUtf8() +
               "</xMotivo><cUF>52</cUF><dhRecbto>2026-12-05T14:40:00-03:00</dhRecbto><tMed>1</tMed>"
               "</retConsStatServ>";
    }
    static QByteArray RetEnvEvento(int cStat, const QString &xMotivo) {
        return "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
               "<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cOrgao>52</cOrgao><cStat>128</cStat>"
               "<xMotivo>Lote de Evento Processado</xMotivo><retEvento versao=\"1.00\"><infEvento>"
               "<tpAmb>2</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cOrgao>52</cOrgao><cStat>" +
               QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo.toHtmlEscaped().toUtf8() +
               "</xMotivo><chNFe>{chNFe}</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado"
               "</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-05T14:45:00-03:00</dhRegEvento>" +
               (cStat == 135 || cStat == 155 ? QByteArray("<nProt>352260000012399</nProt>") : QByteArray()) +
               "</infEvento></retEvento></retEnvEvento>";
    }
    static QByteArray RetInutNFe(int cStat, const QString &xMotivo) {
        return "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><infInut><tpAmb>2</tpAmb>"
               "<verAplic>SEFAZ-TESTE</verAplic><cStat>" +
               QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo.toHtmlEscaped().toUtf8() +
               "</xMotivo><cUF>52</cUF><ano>26</ano><CNPJ>12345678000195</CNPJ><mod>65</mod><serie>1</serie>"
               "<nNFIni>10</nNFIni><nNFFin>12</nNFFin><dhRecbto>2026-12-05T15:00:00-03:00</dhRecbto>" +
               (cStat == 102 ? QByteArray("<nProt>352260000012400</nProt>") : QByteArray()) +
               "</infInut></retInutNFe>";
    }
    static QByteArray Envelope(const QString &servico, const QByteArray &ret) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
               "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" +
               servico.toUtf8() + "\">" + ret + "</nfeResultMsg></soap:Body></soap:Envelope>";
    }

private:
    static bool SituacaoDenegada(int c) { return c == 110 || c == 301 || c == 302; }

    void Ler(QTcpSocket *s) {
        QByteArray &pedido = FPedidos[s];
        pedido += s->readAll();
        const qsizetype fimCabecalho = pedido.indexOf("\r\n\r\n");
        if (fimCabecalho < 0) return;
        const QByteArray cabecalho = pedido.left(fimCabecalho);
        static const QRegularExpression tamanho(QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
        const qsizetype esperado = tamanho.match(QString::fromLatin1(cabecalho)).captured(1).toLongLong();
        if (pedido.size() - fimCabecalho - 4 < esperado) return;
        const QByteArray corpo = pedido.mid(fimCabecalho + 4, esperado);
        const QList<QByteArray> linha = cabecalho.left(cabecalho.indexOf("\r\n")).split(' ');
        const QString servico = QString::fromLatin1(linha.value(1)).section(QLatin1Char('/'), -1);
        FPedidos.remove(s);
        Recebidos << TRecebido{servico, corpo};

        const TResposta r = Respostas.value(servico, TResposta{TModo::Responder, QByteArray(), 500});
        if (r.Modo == TModo::Lento) return;
        if (r.Modo == TModo::Derrubar) {
            s->abort();
            return;
        }
        static const QRegularExpression chave(QStringLiteral("(?:Id=\"NFe|<chNFe>)(\\d{44})"));
        QByteArray ret = r.Ret;
        ret.replace("{chNFe}", chave.match(QString::fromUtf8(corpo)).captured(1).toLatin1());
        const QByteArray resposta =
            r.Ret.isEmpty()
                ? QByteArrayLiteral(
                      "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/"
                      "soap-envelope\"><soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver"
                      "</soap:Value></soap:Code></soap:Fault></soap:Body></soap:Envelope>")
                : Envelope(servico, ret);
        const QByteArray inicio = "HTTP/1.1 " + QByteArray::number(r.Status) +
                                  " X\r\nContent-Type: application/soap+xml; charset=utf-8\r\n";
        if (r.Pedacos) {
            const qsizetype meio = resposta.size() / 2;
            s->write(inicio + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                     QByteArray::number(meio, 16) + "\r\n" + resposta.left(meio) + "\r\n" +
                     QByteArray::number(resposta.size() - meio, 16) + ";x=1\r\n" + resposta.mid(meio) +
                     "\r\n0\r\n\r\n");
        } else {
            s->write(inicio + "Content-Length: " + QByteArray::number(resposta.size()) +
                     "\r\nConnection: close\r\n\r\n" + resposta);
        }
        s->disconnectFromHost();
    }

    QSslServer FServidor;
    quint16 FPorta = 0;
    QHash<QTcpSocket *, QByteArray> FPedidos;
};

} // namespace TesteFiscal
