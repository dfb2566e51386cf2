// The state's web services through the real client, against the test's stand-in (HTTPS, its own
// authority, a client certificate required): each way a call can end, the certificates each side
// refuses, the messages sent checked against the official schemas, the answers read, and the
// authorised document with its protocol (nfeProc) valid and still verifiable.
#include "ServicoSefazTeste.h"
#include "UAssinaturaNfce.h"
#include "UNfceXml.h"
#include "UWebServiceNfce.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace TesteFiscal;
using TModo = TServicoSefazTeste::TModo;

namespace {

// The password holds a space and accented letters. It is used both to create the PKCS#12 files and
// to open them, so the two sides have to encode it the same way.
const QString KSenha = QStringLiteral("s3nh@ çã");
// This number goes both into the sale and into the certificates made for the tests, so the issuer
// of the document and the holder of the certificate agree.
const QString KCnpj = QStringLiteral("12345678000195");

// Builds the sale that initTestCase turns into the signed document. The one item is 2 x 19.90 =
// 39.80, and 50.00 is paid in cash.
TDadosNfce Venda() {
    TDadosNfce d = TesteFiscal::VendaGoiania(KCnpj, 321);
    TItemNfce it;
    it.Codigo = QStringLiteral("1");
    it.Ean = QStringLiteral("SEM GTIN");
    // The accent and the ampersand make the document depend on correct encoding and XML escaping,
    // which the schema check and the signature check would both expose.
    it.Descricao = QStringLiteral("Café torrado & moído 500g");
    it.Ncm = QStringLiteral("09012100");
    it.Cfop = QStringLiteral("5102");
    it.Unidade = QStringLiteral("UN");
    it.Quantidade = 2;
    it.ValorUnitario = TMoeda::FromCentavos(1990);
    it.ValorProduto = TMoeda::FromCentavos(3980);
    it.Csosn = QStringLiteral("102");
    it.CstPis = it.CstCofins = QStringLiteral("49");
    d.Itens << it;
    d.Pagamentos << TPagamentoNfce{QStringLiteral("01"), TMoeda::FromCentavos(5000)};
    // Computed last, because ValorTotal reads the items already placed in d. With a total of 39.80
    // the change is 50.00 - 39.80 = 10.20.
    d.Troco = TMoeda::FromCentavos(5000) - NfceXml::ValorTotal(d);
    return d;
}

} // namespace

class TstWebServiceNfce : public QObject {
    Q_OBJECT
    QTemporaryDir Tmp;
    QString Esquemas; // empty: unavailable (no network, no cache)
    // Holds the file paths of the client's certificate and of the authorities, which lie under
    // Tmp. Tmp is declared earlier and so destroyed later, which keeps the files in place while
    // the server exists.
    TPki Pki;
    // Shared by the tests, so whatever a test changes here is seen by the next one unless init
    // resets it.
    std::unique_ptr<TServicoSefazTeste> Sefaz;
    // Issued and signed once. Tests compare keys and bytes with it, so it must not be modified
    // after initTestCase.
    TNfceEmitida Nota;

    // Returns a fresh connection each time, so a test can spoil one field, such as the authority
    // or the password, without affecting the others. The braces fill the fields by position:
    // address, certificate with password, authority file, time-out in seconds.
    TConexaoSefaz Conexao(const QString &servico, int segundos = 3) const {
        return {Sefaz->Url(servico), {Pki.Pfx, KSenha}, Pki.Ca, segundos};
    }

    // Returns the path only if all the bytes were accepted, and an empty string otherwise. The
    // file is closed when f goes out of scope, so its content is on disk before the caller starts
    // a tool on it. An existing file of the same name is replaced.
    QString Gravar(const QString &nome, const QByteArray &conteudo) {
        const QString caminho = Tmp.filePath(nome);
        QFile f(caminho);
        return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size() ? caminho : QString();
    }

    // An exit code of 0 means the XML is valid. Callers must first make sure that Esquemas is not
    // empty. The same validar.xml is rewritten on each call, so two validations must not overlap.
    TSaida Validar(const QByteArray &xml, const QString &esquema) {
        return Rodar(QStringLiteral("xmllint"),
                     {QStringLiteral("--noout"), QStringLiteral("--schema"),
                      Esquemas + QLatin1Char('/') + esquema, Gravar(QStringLiteral("validar.xml"), xml)});
    }

    // Sends the shared document to the authorisation service. The lambda captures copies of the
    // connection and the XML, so the code run by NaThread does not touch the members of this
    // object.
    TRetornoSefaz Autorizar(int segundos = 3) {
        const TConexaoSefaz c = Conexao(QStringLiteral("NFeAutorizacao4"), segundos);
        const QByteArray xml = Nota.Xml;
        return NaThread([c, xml] { return WebServiceNfce::Autorizar(c, xml, 1); });
    }

private slots:
    void initTestCase() {
        QVERIFY(Tmp.isValid());
        QString erro;
        Esquemas = TesteFiscal::Esquemas(erro);
        // An error text fails the whole class, while an empty Esquemas without an error does not:
        // the tests that need the schemas then skip their part.
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Pki = CriarPki(Tmp.path(), KSenha, KCnpj);
        QVERIFY2(Pki.Erro.isEmpty(), qPrintable(Pki.Erro));
        Sefaz = std::make_unique<TServicoSefazTeste>(Pki);
        // Signed with the certificate from Pki.Pfx, which is why xmlsec1 can later verify it
        // against Pki.Ca.
        Nota = NfceXml::Emitir(Venda(), {Pki.Pfx, KSenha}, QStringLiteral("000001"),
                               QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
                               QStringLiteral("https://nfe.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe"),
                               QStringLiteral("www.sefaz.go.gov.br/nfce/consulta"));
    }
    // Qt Test runs this before each test and each data row, so the counts of received and refused
    // calls start from zero. It does not restart a stopped server: falhas has to do that itself.
    void init() {
        Sefaz->Respostas.clear();
        Sefaz->Recebidos.clear();
        Sefaz->Recusados = 0;
    }

    // The authorisation's answers, read: the protocol and what it means; one body sent, once.
    void autorizacao_data() {
        QTest::addColumn<QByteArray>("ret");
        // The status of the batch, which is separate from cStatProt, the status of the document
        // inside it. An accepted batch (104) can still hold a refused document (539).
        QTest::addColumn<int>("cStat");
        QTest::addColumn<bool>("temProtocolo");
        QTest::addColumn<int>("cStatProt");
        QTest::addColumn<int>("situacao");
        // The first argument is the document's status and the last the batch's. In the rows below,
        // a document status of 0 goes with an answer that carries no protocol.
        const auto r = &TServicoSefazTeste::RetEnviNFe;
        // The enum values travel as int, so the table needs only columns of a basic type. The test
        // casts its own result to int in the same way.
        const int aut = int(TSituacaoNfce::Autorizada), den = int(TSituacaoNfce::Denegada),
                  rej = int(TSituacaoNfce::Rejeitada);
        QTest::newRow("autorizada") << r(100, QStringLiteral("Autorizado o uso da NF-e"), 104) << 104 << true
                                    << 100 << aut;
        QTest::newRow("denegada 110")
            << r(110, QStringLiteral("Uso Denegado"), 104) << 104 << true << 110 << den;
        QTest::newRow("denegada 301")
            << r(301, QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente"), 104) << 104 << true
            << 301 << den;
        QTest::newRow("denegada 302")
            << r(302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"), 104) << 104
            << true << 302 << den;
        // The batch was processed, so a protocol comes back, but it refuses the document and
        // therefore carries no protocol number.
        QTest::newRow("rejeitada na nota")
            << r(539, QStringLiteral("Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso"), 104)
            << 104 << true << 539 << rej;
        // Here the batch itself is refused. Without a protocol the test ends before it looks at
        // the last two columns.
        QTest::newRow("lote rejeitado")
            << r(0, QStringLiteral("Rejeição: Falha no Schema XML"), 225) << 225 << false << 0 << rej;
        // The batch was only received: the answer holds a receipt, not a result. The servicos test
        // follows such a receipt to the protocol.
        QTest::newRow("assíncrona, com recibo")
            << r(0, QStringLiteral("Lote recebido com sucesso"), 103) << 103 << false << 0 << rej;
    }
    void autorizacao() {
        QFETCH(QByteArray, ret);
        QFETCH(int, cStat);
        QFETCH(bool, temProtocolo);
        QFETCH(int, cStatProt);
        QFETCH(int, situacao);
        Sefaz->Respostas[QStringLiteral("NFeAutorizacao4")] = {TModo::Responder, ret};
        const TRetornoSefaz r = Autorizar();
        // The checks go from the outside in: the transport got an answer, HTTP accepted it, the
        // XML could be read, and only then does the status in it mean anything.
        QCOMPARE(r.Http.Desfecho, TDesfechoSefaz::Respondido);
        QCOMPARE(r.Http.Status, 200);
        QVERIFY2(r.Lido, qPrintable(r.Erro));
        QCOMPARE(r.CStat, cStat);
        QCOMPARE(r.CUf, QStringLiteral("52"));
        QCOMPARE(r.TemProtocolo, temProtocolo);
        QCOMPARE(Sefaz->Recebidos.size(), 1);
        QCOMPARE(Sefaz->Recebidos[0].Servico, QStringLiteral("NFeAutorizacao4"));
        // The stored document went out byte for byte.
        QVERIFY(Sefaz->Recebidos[0].Corpo.contains(Nota.Xml));
        // The receipt number and the waiting time are checked for this status alone, since the
        // other rows do not end in a receipt.
        if (cStat == 103) {
            QCOMPARE(r.NRec, QStringLiteral("521000012345678"));
            QCOMPARE(r.TMed, 1);
        }
        if (!temProtocolo) return;
        const TProtocoloNfce &p = r.Protocolo;
        QCOMPARE(p.CStat, cStatProt);
        // The document's status decides the outcome, not the batch's: 100 is authorised, 110, 301
        // and 302 are denied, and 539 is a rejection. All five rows have the same batch status,
        // 104.
        QCOMPARE(int(SituacaoNfce(p.CStat)), situacao);
        QCOMPARE(p.ChNFe, Nota.Chave);
        // A denial is recorded by the state and has a protocol number like an authorisation; a
        // rejection has none.
        QCOMPARE(p.NProt,
                 situacao == int(TSituacaoNfce::Rejeitada) ? QString() : QStringLiteral("352260000012345"));
        QCOMPARE(p.DhRecbto, QStringLiteral("2026-12-05T14:30:16-03:00"));
        QVERIFY(!p.XMotivo.isEmpty());
        // The protocol is kept as the raw fragment, without a namespace declaration of its own.
        // NfeProc can then place it under its root, whose default namespace it takes on.
        QVERIFY(p.Xml.startsWith("<protNFe versao=\"4.00\">"));
        QVERIFY(p.Xml.endsWith("</protNFe>"));
        QVERIFY(p.Xml.contains(Nota.Chave.toLatin1()));
    }

    // What became of calls that got no answer: told apart by whether the body may have arrived.
    void falhas_data() {
        QTest::addColumn<int>("modo"); // -1: the server is down
        QTest::addColumn<int>("desfecho");
        QTest::addColumn<bool>("incerto");
        QTest::addColumn<int>("recebidos");
        // The body is received but no answer comes in time, so the caller cannot tell whether the
        // document was authorised. That is what incerto stands for.
        QTest::newRow("lento") << int(TModo::Lento) << int(TDesfechoSefaz::TempoEsgotado) << true << 1;
        QTest::newRow("cai após receber")
            << int(TModo::Derrubar) << int(TDesfechoSefaz::ConexaoPerdida) << true << 1;
        // No connection was made, so the document cannot have arrived and the outcome is certain.
        QTest::newRow("fora do ar") << -1 << int(TDesfechoSefaz::SemConexao) << false << 0;
    }
    void falhas() {
        QFETCH(int, modo);
        QFETCH(int, desfecho);
        QFETCH(bool, incerto);
        QFETCH(int, recebidos);
        // A negative modo is not a TModo value and must not be cast to one. It stops the server
        // instead, while the other rows set how the server behaves after receiving the call.
        if (modo < 0)
            Sefaz->Parar();
        else
            Sefaz->Respostas[QStringLiteral("NFeAutorizacao4")] = {TModo(modo), {}};
        QElapsedTimer t;
        t.start();
        const TRetornoSefaz r = Autorizar(1);
        // Read straight after the call, so that restarting the server is not counted.
        const qint64 ms = t.elapsed();
        // Comes before the first check on purpose. A failing QCOMPARE returns from the function at
        // once, and the server would stay down for the tests that follow.
        Sefaz->Parar(false);
        QCOMPARE(int(r.Http.Desfecho), desfecho);
        QCOMPARE(r.Http.Incerto(), incerto);
        QVERIFY(!r.Lido);
        QVERIFY(!r.Erro.isEmpty());
        QCOMPARE(Sefaz->Recebidos.size(), recebidos);
        // The margin above 1 s allows for a slow machine, yet a slow call left at the default of 3
        // s would still exceed the limit.
        QVERIFY2(ms < 2500, qPrintable(QString::number(ms))); // bounded by the 1 s time-out
    }

    // A SOAP fault (HTTP 500) is an answer, not a document's status.
    void falhaSoap() {
        Sefaz->Respostas[QStringLiteral("NFeStatusServico4")] = {TModo::Responder, {}, 500};
        const TConexaoSefaz c = Conexao(QStringLiteral("NFeStatusServico4"));
        const TRetornoSefaz r = NaThread([c] { return WebServiceNfce::StatusServico(c, 2, 52); });
        // The transport outcome is Respondido even with status 500, because an answer did arrive.
        // Callers must therefore look at Lido too before they use CStat.
        QCOMPARE(r.Http.Desfecho, TDesfechoSefaz::Respondido);
        QCOMPARE(r.Http.Status, 500);
        QVERIFY(!r.Lido);
        QVERIFY(r.Erro.contains(QStringLiteral("SOAP")));
    }

    // The client trusts only the configured authority (or the system's); the stand-in only clients
    // whose certificate its authority signed. Nothing reaches the service either way.
    void certificados_data() {
        QTest::addColumn<int>("caso");
        QTest::newRow("servidor de outra autoridade") << 0;
        QTest::newRow("servidor fora das autoridades do sistema") << 1;
        QTest::newRow("cliente com certificado de outra origem") << 2;
    }
    void certificados() {
        QFETCH(int, caso);
        TConexaoSefaz c = Conexao(QStringLiteral("NFeStatusServico4"));
        // The server's certificate is not signed by this authority, so the client has to break off
        // during the TLS handshake.
        if (caso == 0) c.ArquivoCa = Pki.OutraCa;
        // With no file configured the client falls back on the system's authorities, which do not
        // include the one made for this run.
        if (caso == 1) c.ArquivoCa.clear();
        if (caso == 2) {
            // The foreign certificate gets its own folder, apart from the files of Pki. It has the
            // same password and CNPJ as the right one, so what sets it apart is its origin.
            QDir(Tmp.path()).mkdir(QStringLiteral("alheio"));
            const TCertificado alheio =
                CriarCertificado(Tmp.filePath(QStringLiteral("alheio")), KSenha, KCnpj);
            QVERIFY2(alheio.Erro.isEmpty(), qPrintable(alheio.Erro));
            c.Certificado.Arquivo = alheio.Pfx;
        }
        // A good answer is ready, so a handshake that wrongly succeeded would end as Respondido
        // and fail the checks below.
        Sefaz->Respostas[QStringLiteral("NFeStatusServico4")] = {
            TModo::Responder,
            TServicoSefazTeste::RetConsStatServ(107, QStringLiteral("Serviço em Operação"))};
        const TRetornoSefaz r = NaThread([c] { return WebServiceNfce::StatusServico(c, 2, 52); });
        QVERIFY(r.Http.Desfecho != TDesfechoSefaz::Respondido);
        QVERIFY(!r.Lido);
        QCOMPARE(Sefaz->Recebidos.size(), 0);
        // The exact outcome is checked only where the client is the one refusing. When the server
        // refuses, the client may learn of it late: in TLS 1.3 its side of the handshake can
        // finish before the server rejects the certificate. Case 2 relies on the server's own
        // count of refusals instead.
        if (caso < 2) QCOMPARE(r.Http.Desfecho, TDesfechoSefaz::SemConexao);
        if (caso == 2) QVERIFY(Sefaz->Recusados > 0);
    }

    // A certificate that cannot be used stops the call before anything goes out.
    void certificadoInutilizavel() {
        TConexaoSefaz c = Conexao(QStringLiteral("NFeStatusServico4"));
        c.Certificado.Senha = QStringLiteral("errada");
        // Called directly and not through NaThread, because the macro has to catch the exception
        // around this very expression.
        QVERIFY_THROWS_EXCEPTION(ECertificadoNfce, WebServiceNfce::StatusServico(c, 2, 52));
        // The wrong password is still set, but now there is no file to open either. Both failures
        // must reach the caller as the same exception type.
        c.Certificado.Arquivo = Tmp.filePath(QStringLiteral("nenhum.pfx"));
        QVERIFY_THROWS_EXCEPTION(ECertificadoNfce, WebServiceNfce::StatusServico(c, 2, 52));
        QCOMPARE(Sefaz->Recebidos.size(), 0);
    }

    // Every message the client sends passes its schema, and each answer is read.
    void servicos() {
        if (Esquemas.isEmpty()) QSKIP("Esquemas da NF-e indisponíveis: sem rede e sem cópia em cache.");
        // Status 103 is chosen so that the answer brings a receipt number, which the next call
        // needs.
        Sefaz->Respostas[QStringLiteral("NFeAutorizacao4")] = {
            TModo::Responder,
            TServicoSefazTeste::RetEnviNFe(0, QStringLiteral("Lote recebido com sucesso"), 103)};
        Sefaz->Respostas[QStringLiteral("NFeRetAutorizacao4")] = {
            TModo::Responder,
            TServicoSefazTeste::RetConsReciNFe(100, QStringLiteral("Autorizado o uso da NF-e"))};
        Sefaz->Respostas[QStringLiteral("NFeConsultaProtocolo4")] = {
            TModo::Responder,
            TServicoSefazTeste::RetConsSitNFe(100, QStringLiteral("Autorizado o uso da NF-e"))};
        Sefaz->Respostas[QStringLiteral("NFeStatusServico4")] = {
            TModo::Responder, TServicoSefazTeste::RetConsStatServ(107, QStringLiteral("Serviço em Operação")),
            200, true}; // in chunks, as some services answer

        const TRetornoSefaz lote = Autorizar();
        QCOMPARE(lote.CStat, 103);
        const TConexaoSefaz cRec = Conexao(QStringLiteral("NFeRetAutorizacao4"));
        const QString nRec = lote.NRec;
        const TRetornoSefaz rec = NaThread([&] { return WebServiceNfce::ConsultarRecibo(cRec, 2, nRec); });
        // Two levels again: 104 says that the batch was processed, while the protocol's 100 says
        // that the document was authorised.
        QCOMPARE(rec.CStat, 104);
        QVERIFY(rec.TemProtocolo);
        QCOMPARE(rec.Protocolo.CStat, 100);
        QCOMPARE(rec.Protocolo.NProt, QStringLiteral("352260000012345"));

        const TConexaoSefaz cSit = Conexao(QStringLiteral("NFeConsultaProtocolo4"));
        const QString chave = Nota.Chave;
        const TRetornoSefaz sit =
            NaThread([&] { return WebServiceNfce::ConsultarProtocolo(cSit, 2, chave); });
        // In a query by key the outer status is the document's own, 100, and not a batch status
        // such as 104.
        QCOMPARE(sit.CStat, 100);
        QVERIFY(sit.TemProtocolo);
        QCOMPARE(sit.Protocolo.ChNFe, Nota.Chave);
        QVERIFY(sit.Protocolo.Xml.startsWith("<protNFe"));

        const TConexaoSefaz cSt = Conexao(QStringLiteral("NFeStatusServico4"));
        const TRetornoSefaz st = NaThread([&] { return WebServiceNfce::StatusServico(cSt, 2, 52); });
        QCOMPARE(st.CStat, 107);
        QCOMPARE(st.XMotivo, QStringLiteral("Serviço em Operação"));
        QCOMPARE(st.TMed, 1);
        QVERIFY(!st.TemProtocolo);

        const QHash<QString, QString> esquemas{
            {QStringLiteral("NFeAutorizacao4"), QStringLiteral("enviNFe_v4.00.xsd")},
            {QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("consReciNFe_v4.00.xsd")},
            {QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("consSitNFe_v4.00.xsd")},
            {QStringLiteral("NFeStatusServico4"), QStringLiteral("consStatServ_v4.00.xsd")}};
        // Without this count the loop below would pass even if no message had been recorded.
        QCOMPARE(Sefaz->Recebidos.size(), 4);
        for (const TServicoSefazTeste::TRecebido &r : std::as_const(Sefaz->Recebidos)) {
            // The namespace of nfeDadosMsg ends in the name of the service called, so a message
            // built for one service and sent to another fails here.
            QVERIFY2(r.Corpo.contains("<soap12:Envelope") &&
                         r.Corpo.contains("<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" +
                                          r.Servico.toLatin1() + "\">"),
                     r.Corpo.constData());
            // The official schema describes only the inner message, so DadosMsg takes it out of
            // the SOAP envelope first.
            const TSaida v = Validar(TServicoSefazTeste::DadosMsg(r.Corpo), esquemas.value(r.Servico));
            QVERIFY2(v.Codigo == 0, qPrintable(r.Servico + QLatin1Char(' ') + v.Texto));
        }
        // The answers, too, as the stand-in wrote them (so what the client reads is what the services send).
        for (const QString &arq :
             {QStringLiteral("retEnviNFe_v4.00.xsd"), QStringLiteral("retConsReciNFe_v4.00.xsd"),
              QStringLiteral("retConsSitNFe_v4.00.xsd"), QStringLiteral("retConsStatServ_v4.00.xsd")}) {
            // Picks the builder by the start of the schema's name. For example,
            // retConsStatServ_v4.00.xsd matches none of the three prefixes and gets the last one.
            QByteArray ret =
                arq.startsWith(u"retEnvi") ? TServicoSefazTeste::RetEnviNFe(100, QStringLiteral("Autorizado"))
                : arq.startsWith(u"retConsReci")
                    ? TServicoSefazTeste::RetConsReciNFe(100, QStringLiteral("Autorizado"))
                : arq.startsWith(u"retConsSit")
                    ? TServicoSefazTeste::RetConsSitNFe(100, QStringLiteral("Autorizado"))
                    : TServicoSefazTeste::RetConsStatServ(107, QStringLiteral("Serviço em Operação"));
            // These answers do not pass through the server, so the key has to be filled in here.
            // The literal placeholder would not be valid as a key.
            ret.replace("{chNFe}", Nota.Chave.toLatin1());
            const TSaida v = Validar(ret, arq);
            QVERIFY2(v.Codigo == 0, qPrintable(arq + QLatin1Char(' ') + v.Texto));
        }
    }

    // Cancellation and voiding: the messages, signed with the same certificate, pass their schemas and
    // their signatures verify; the answers are read.
    void eventoEInutilizacao() {
        Sefaz->Respostas[QStringLiteral("NFeRecepcaoEvento4")] = {
            TModo::Responder,
            TServicoSefazTeste::RetEnvEvento(135, QStringLiteral("Evento registrado e vinculado a NF-e"))};
        Sefaz->Respostas[QStringLiteral("NFeInutilizacao4")] = {
            TModo::Responder,
            TServicoSefazTeste::RetInutNFe(102, QStringLiteral("Inutilização de número homologado"))};
        // A fixed time with an explicit offset of -3 hours, 14:44:00-03:00, so the message does
        // not depend on the clock or time zone of the machine.
        const QDateTime quando(QDate(2026, 12, 5), QTime(14, 44, 0), Qt::OffsetFromUTC, -3 * 3600);
        // Signed before sending, so the later steps may wrap the event but must not alter it. The
        // ampersand in the reason has to be escaped before the signature is computed.
        const QByteArray evento = AssinaturaNfce::Assinar(
            WebServiceNfce::EventoCancelamento(2, Nota.Chave, QStringLiteral("352260000012345"),
                                               QStringLiteral("Cliente desistiu da compra & pediu o estorno"),
                                               quando),
            Pki.Pfx, KSenha);
        // The CNPJ is passed with punctuation although the schema accepts digits only, so the
        // message is valid only if the builder strips it.
        const QByteArray inut = AssinaturaNfce::Assinar(
            WebServiceNfce::Inutilizacao(2, 52, 2026, QStringLiteral("12.345.678/0001-95"), 1, 10, 12,
                                         QStringLiteral("Números pulados por falha na emissão")),
            Pki.Pfx, KSenha);
        const TConexaoSefaz cEv = Conexao(QStringLiteral("NFeRecepcaoEvento4"));
        const TRetornoSefaz ev = NaThread([&] { return WebServiceNfce::EnviarEvento(cEv, evento, 7); });
        QVERIFY2(ev.Lido, qPrintable(ev.Erro));
        // 128 belongs to the batch of events and 135 to the event itself. The event's result is
        // returned in the same Protocolo structure that authorisations use.
        QCOMPARE(ev.CStat, 128);
        QCOMPARE(ev.Protocolo.CStat, 135);
        QCOMPARE(ev.Protocolo.NProt, QStringLiteral("352260000012399"));
        QCOMPARE(ev.Protocolo.ChNFe, Nota.Chave);
        QCOMPARE(ev.Protocolo.DhRecbto, QStringLiteral("2026-12-05T14:45:00-03:00"));
        QVERIFY(ev.Protocolo.Xml.startsWith("<retEvento versao=\"1.00\">"));
        const TConexaoSefaz cIn = Conexao(QStringLiteral("NFeInutilizacao4"));
        const TRetornoSefaz in = NaThread([&] { return WebServiceNfce::Inutilizar(cIn, inut); });
        QVERIFY2(in.Lido, qPrintable(in.Erro));
        QCOMPARE(in.CStat, 102);
        QCOMPARE(in.Protocolo.NProt, QStringLiteral("352260000012400"));
        QVERIFY(in.Protocolo.Xml.startsWith("<retInutNFe"));
        // The order of sending matters later: index 0 is the event and index 1 the voiding.
        QCOMPARE(Sefaz->Recebidos.size(), 2);

        // Each message is paired with the element whose Id the signature refers to. xmlsec1 has to
        // be told this name, because without a DTD it does not know which attribute is an ID.
        const QList<QPair<QByteArray, QString>> assinados{{evento, QStringLiteral("infEvento")},
                                                          {inut, QStringLiteral("infInut")}};
        for (const auto &[xml, elemento] : assinados) {
            const TSaida s =
                Rodar(QStringLiteral("xmlsec1"),
                      {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), Pki.Ca,
                       QStringLiteral("--id-attr:Id"), elemento, Gravar(QStringLiteral("ev.xml"), xml)});
            QVERIFY2(s.Codigo == 0, qPrintable(elemento + QLatin1Char(' ') + s.Texto));
        }
        // Placed after the signature checks, so those still run when the schemas cannot be had.
        if (Esquemas.isEmpty()) QSKIP("Esquemas da NF-e indisponíveis: sem rede e sem cópia em cache.");
        const QList<QPair<QByteArray, QString>> mensagens{
            {TServicoSefazTeste::DadosMsg(Sefaz->Recebidos[0].Corpo),
             QStringLiteral("envEventoCancNFe_v1.00.xsd")},
            {TServicoSefazTeste::DadosMsg(Sefaz->Recebidos[1].Corpo), QStringLiteral("inutNFe_v4.00.xsd")},
            {TServicoSefazTeste::RetEnvEvento(135, QStringLiteral("Evento registrado"))
                 .replace("{chNFe}", Nota.Chave.toLatin1()),
             QStringLiteral("retEnvEvento_v1.00.xsd")},
            {TServicoSefazTeste::RetInutNFe(102, QStringLiteral("Homologado")),
             QStringLiteral("retInutNFe_v4.00.xsd")}};
        for (const auto &[xml, esquema] : mensagens) {
            const TSaida v = Validar(xml, esquema);
            QVERIFY2(v.Codigo == 0, qPrintable(esquema + QLatin1Char(' ') + v.Texto));
        }
    }

    // What the state refuses in a cancellation or a voiding is refused before signing.
    void eventoRecusado_data() {
        QTest::addColumn<QString>("justificativa");
        QTest::addColumn<int>("fim");
        // The layout asks for 15 to 255 characters. This text has 14 with its spaces and 8 without
        // them.
        QTest::newRow("justificativa curta") << QStringLiteral("  desistiu    ") << 12;
        // One character more than the 255 allowed.
        QTest::newRow("justificativa longa") << QString(256, u'x') << 12;
        // The range would run from 10 to 9. The text has 25 characters, which is acceptable in
        // itself.
        QTest::newRow("faixa invertida") << QStringLiteral("Números pulados por falha") << 9;
    }
    void eventoRecusado() {
        QFETCH(QString, justificativa);
        QFETCH(int, fim);
        const QDateTime agora = QDateTime::currentDateTime();
        // A cancellation has no range, so the row with the inverted one has nothing wrong for it
        // to refuse and is left out.
        if (fim >= 10)
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                     WebServiceNfce::EventoCancelamento(2, Nota.Chave,
                                                                        QStringLiteral("352260000012345"),
                                                                        justificativa, agora));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 WebServiceNfce::Inutilizacao(2, 52, 26, KCnpj, 1, 10, fim, justificativa));
    }

    // The authorised document with its protocol: valid as procNFe, its signature intact.
    void nfeProc() {
        Sefaz->Respostas[QStringLiteral("NFeAutorizacao4")] = {
            TModo::Responder,
            TServicoSefazTeste::RetEnviNFe(100, QStringLiteral("Autorizado o uso da NF-e"))};
        const TRetornoSefaz r = Autorizar();
        QCOMPARE(r.Protocolo.CStat, 100);
        // Without a protocol there is no authorised document to build, and the result is empty.
        QVERIFY(WebServiceNfce::NfeProc(Nota.Xml, {}).isEmpty());
        // An XML declaration may stand only at the very start of a document, so NfeProc has to
        // drop it before it puts the document under a new root.
        const QByteArray proc =
            WebServiceNfce::NfeProc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Nota.Xml, r.Protocolo.Xml);
        QVERIFY(
            proc.startsWith("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe "));
        // Document and protocol must follow each other unchanged. Reformatting the document here
        // would break its signature.
        QVERIFY(proc.contains(Nota.Xml + r.Protocolo.Xml + "</nfeProc>"));
        // Verifies the signature inside the combined file, which shows that the new root around
        // the document does not disturb it.
        const TSaida s = Rodar(QStringLiteral("xmlsec1"),
                               {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), Pki.Ca,
                                QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe"),
                                Gravar(QStringLiteral("proc.xml"), proc)});
        QVERIFY2(s.Codigo == 0, qPrintable(s.Texto));
        if (Esquemas.isEmpty()) QSKIP("Esquemas da NF-e indisponíveis: sem rede e sem cópia em cache.");
        const TSaida v = Validar(proc, QStringLiteral("procNFe_v4.00.xsd"));
        QVERIFY2(v.Codigo == 0, qPrintable(v.Texto));
    }
};

// Runs without a graphical application, so no display is needed. The class is declared in this
// source file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TstWebServiceNfce)
#include "tst_webservice_nfce.moc"
