// The NFC-e's authorisation at the till, against a stand-in of the state's service: F7 waits for the
// service on a worker thread (the till says "Autorizando NFC-e…"), stores the protocol and prints it;
// a denial or a rejection is recorded and told; a service that does not answer in time, drops the
// connection or is down gives a contingency note printed as such, which the background queue sends
// when the service is back — after looking the keys up, so that nothing is issued twice.
#include "DbFixture.h"
#include "ServicoSefazTeste.h"
#include "TesteCaixa.h"
#include "TesteCaixaFiscal.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UFilaNfce.h"
#include "UPedido.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace DbFixture;
using namespace TesteCaixa;
using namespace TesteFiscal;
using TModo = TServicoSefazTeste::TModo;

namespace {
const QString KSenha = QStringLiteral("senha do A1");
const QString KProtocolo = QStringLiteral("352260000012345");
const auto KNaoConsta = QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
} // namespace

class TstAutorizacaoNfce : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    TConexao Adm;
    QTemporaryDir Pasta;
    QString Impressora;
    TPki Pki;
    std::unique_ptr<TServicoSefazTeste> Sefaz;
    std::unique_ptr<TFrmPedido> F;
    QString Esquemas;

    QVariant Sql(const QString &s) { return Escalar(Adm, s); }
    QString Nota(int venda, const QString &colunas) {
        return Sql(QStringLiteral("SELECT CONCAT_WS('/', %1) FROM Nfce WHERE CodPedido = %2")
                       .arg(colunas)
                       .arg(venda))
            .toString();
    }
    void Responder(const QString &servico, const QByteArray &ret, TModo modo = TModo::Responder) {
        Sefaz->Respostas[servico] = TServicoSefazTeste::TResposta{modo, ret};
    }

    // A sale of one pack of pasta paid by Pix, with its DANFE printed; its code. `banner`: what the
    // till's banner said while F7 waited.
    int Vender(TGravadorMensagens &g, QString *banner = nullptr) {
        TesteCaixa::Tecla(F.get(), Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(F.get(), QStringLiteral("7891000100073"));
        g->Respostas = {true}; // print
        NoModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_F8); });
        QTimer espia;
        QLabel *pn = F->findChild<QLabel *>(QStringLiteral("PnPesquisar"));
        QObject::connect(&espia, &QTimer::timeout, [&] {
            if (banner && pn->text() != QStringLiteral("Caixa Livre") && !pn->text().isEmpty()) {
                if (banner->isEmpty()) Fotos::Salvar(F.get(), QStringLiteral("autorizando-nfce"));
                *banner = pn->text();
            }
        });
        espia.start(50);
        TesteCaixa::Tecla(F.get(), Qt::Key_F7);
        return venda;
    }
    QByteArray Impresso() { return TesteCaixa::Impresso(Impressora); }
    // Bodies the stand-in received for `servico` that carry `chave`.
    int Enviados(const QString &servico, const QString &chave) {
        int n = 0;
        for (const auto &r : Sefaz->Recebidos)
            if (r.Servico == servico && r.Corpo.contains(chave.toLatin1())) ++n;
        return n;
    }
    TResultadoFilaNfce PassarFila() {
        QSignalSpy pronto(F->FilaNfce(), &TEnvioFilaNfce::Concluido);
        F->EnviarFilaNfce();
        if (!pronto.wait(30000)) return {};
        return pronto.first().first().value<TResultadoFilaNfce>();
    }
    void Validar(const QByteArray &xml, const QString &esquema) {
        if (Esquemas.isEmpty()) return;
        const QString caminho = Pasta.filePath(QStringLiteral("validar.xml"));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        const TSaida s =
            Rodar(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                              Esquemas + QLatin1Char('/') + esquema, caminho});
        QVERIFY2(s.Codigo == 0, qPrintable(s.Texto));
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<TResultadoFilaNfce>();
        Sessao = std::make_unique<TSessaoTeste>(QStringLiteral("vareko_t_autorizacao_nfce"),
                                                QStringLiteral("caixa"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(QStringLiteral("vareko_t_autorizacao_nfce")));
        Adm.Conectar();
        Impressora = Pasta.filePath(QStringLiteral("impressora.bin"));
        CaixaEImpressora(Adm, 2, Impressora);
        QString erro;
        QVERIFY2(TesteCaixaFiscal::Ligar(Empresa1, QString::fromLatin1(Cnpj1), erro), qPrintable(erro));
        const TCertificado proprio = TesteCaixaFiscal::PrepararCaixa(DM->Configuracao, Pasta.path(), KSenha);
        QVERIFY2(proprio.Erro.isEmpty(), qPrintable(proprio.Erro));
        // this till's A1 comes from the stand-in's authority, under the same password
        Pki = CriarPki(Pasta.path(), KSenha, QStringLiteral("11222333000181"));
        QVERIFY2(Pki.Erro.isEmpty(), qPrintable(Pki.Erro));
        DM->Configuracao.Certificado = Pki.Pfx;
        DM->Configuracao.CaServico = Pki.Ca;
        Sefaz = std::make_unique<TServicoSefazTeste>(Pki);
        Executar(Adm, QStringLiteral(
                          "UPDATE ConfiguracaoFiscal SET UrlAutorizacao = '%1', UrlRetAutorizacao = '%2', "
                          "UrlConsultaProtocolo = '%3', UrlStatusServico = '%4', TempoAutorizacao = 2")
                          .arg(Sefaz->Url(QStringLiteral("NFeAutorizacao4")),
                               Sefaz->Url(QStringLiteral("NFeRetAutorizacao4")),
                               Sefaz->Url(QStringLiteral("NFeConsultaProtocolo4")),
                               Sefaz->Url(QStringLiteral("NFeStatusServico4"))));
        Esquemas = TesteFiscal::Esquemas(erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }
    void init() {
        DM->CdsItemPedido.Close();
        DM->CdsPedidoVenda.Close();
        Sefaz->Parar(false);
        Sefaz->Recebidos.clear();
        Sefaz->Respostas.clear();
        Responder(QStringLiteral("NFeStatusServico4"),
                  TServicoSefazTeste::RetConsStatServ(107, QStringLiteral("Serviço em Operação")));
        Responder(QStringLiteral("NFeConsultaProtocolo4"),
                  TServicoSefazTeste::RetConsSitNFe(217, KNaoConsta));
        F = std::make_unique<TFrmPedido>();
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
    }
    void cleanup() {
        F.reset();
        // what a case leaves pending never reaches the next one's queue
        Executar(Adm,
                 QStringLiteral(
                     "UPDATE Nfce SET Estatus = 'REJEITADA' WHERE Estatus IN ('EMITIDA', 'CONTINGENCIA')"));
    }

    void authorisedNoteKeepsAndPrintsItsProtocol() {
        Responder(QStringLiteral("NFeAutorizacao4"),
                  TServicoSefazTeste::RetEnviNFe(100, QStringLiteral("Autorizado o uso da NF-e")));
        TGravadorMensagens g;
        const int venda = Vender(g);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Deseja Imprimir o Cupom ?")});
        QCOMPARE(Nota(venda, QStringLiteral("Estatus, Protocolo, CStat, Chave = ChaveAutorizada, TpEmis")),
                 QStringLiteral("AUTORIZADA/%1/100/1/1").arg(KProtocolo));
        const QString chave = Nota(venda, QStringLiteral("Chave"));
        QCOMPARE(Enviados(QStringLiteral("NFeAutorizacao4"), chave), 1);
        Validar(TServicoSefazTeste::DadosMsg(Sefaz->Recebidos.constLast().Corpo),
                QStringLiteral("enviNFe_v4.00.xsd"));
        QVERIFY(Nota(venda, QStringLiteral("ProtocoloXml")).startsWith(QStringLiteral("<protNFe")));
        const QByteArray impresso = Impresso();
        QVERIFY(impresso.contains("Protocolo de autoriza"));
        QVERIFY(impresso.contains(KProtocolo.toLatin1()));
        QVERIFY(!impresso.contains("CONTING"));
    }

    // Denied or rejected: the sale stays closed, the manager is told with the code, the non-fiscal
    // receipt prints, and the queue leaves the note alone.
    void deniedOrRejectedNoteIsRecordedAndTold_data() {
        QTest::addColumn<int>("cStat");
        QTest::addColumn<QString>("estatus");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("denied") << 302 << QStringLiteral("DENEGADA")
                                << QStringLiteral("NFC-e denegada pela SEFAZ: 302 - ");
        QTest::newRow("rejected") << 778 << QStringLiteral("REJEITADA")
                                  << QStringLiteral("NFC-e rejeitada pela SEFAZ: 778 - ");
    }
    void deniedOrRejectedNoteIsRecordedAndTold() {
        QFETCH(int, cStat);
        QFETCH(QString, estatus);
        QFETCH(QString, aviso);
        Responder(QStringLiteral("NFeAutorizacao4"),
                  TServicoSefazTeste::RetEnviNFe(cStat, QStringLiteral("Rejeição: motivo do teste")));
        TGravadorMensagens g;
        const int venda = Vender(g);
        QCOMPARE(g->Textos().size(), 2);
        QVERIFY2(g->Textos().at(1).startsWith(
                     QStringLiteral(
                         "A venda foi finalizada, mas a NFC-e não foi emitida. Avise o gerente. Detalhe: ") +
                     aviso),
                 qPrintable(g->Textos().at(1)));
        QCOMPARE(
            Sql(QStringLiteral("SELECT Estatus FROM PedidoVenda WHERE Codigo = %1").arg(venda)).toString(),
            QStringLiteral("FECHADO"));
        QCOMPARE(Nota(venda, QStringLiteral("Estatus, CStat, Motivo")),
                 QStringLiteral("%1/%2/%2 - Rejeição: motivo do teste").arg(estatus).arg(cStat));
        QVERIFY(Impresso().contains("CUPOM SEM VALOR FISCAL"));
        QCOMPARE(PassarFila().Pendentes, 0);
    }

    // The service silent beyond the wait, dropping the connection once it has the note, or down: the
    // contingency DANFE prints at once; the queue sends it when the service is back, after looking
    // both keys up. When the service did get the normal note (answer lost), the lookup finds it
    // authorised and the contingency one is never sent.
    void unansweredNoteGoesOutInContingencyAndLater_data() {
        QTest::addColumn<int>("modo"); // 0 slow, 1 dropped, 2 down
        QTest::addColumn<bool>("incerto");
        QTest::addColumn<bool>("normalAutorizada");
        QTest::newRow("slow, not received") << 0 << true << false;
        QTest::newRow("dropped, received") << 1 << true << true;
        QTest::newRow("down") << 2 << false << false;
    }
    void unansweredNoteGoesOutInContingencyAndLater() {
        QFETCH(int, modo);
        QFETCH(bool, incerto);
        QFETCH(bool, normalAutorizada);
        if (modo == 2)
            Sefaz->Parar();
        else
            Responder(QStringLiteral("NFeAutorizacao4"), {}, modo == 0 ? TModo::Lento : TModo::Derrubar);
        TGravadorMensagens g;
        QString banner;
        const int venda = Vender(g, &banner);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Deseja Imprimir o Cupom ?")});
        // the cashier sees why the till waits (the silent service keeps it waiting long enough to look)
        if (modo == 0) QCOMPARE(banner, QStringLiteral("Autorizando NFC-e…"));
        QCOMPARE(Nota(venda, QStringLiteral("Estatus, TpEmis, Incerto, SUBSTRING(Chave, 35, 1), "
                                            "LEFT(Chave, 34) = LEFT(ChaveSubstituida, 34)")),
                 QStringLiteral("CONTINGENCIA/9/%1/9/1").arg(incerto ? 1 : 0));
        const QString normal = Nota(venda, QStringLiteral("ChaveSubstituida"));
        const QString contingencia = Nota(venda, QStringLiteral("Chave"));
        const QByteArray xml = Nota(venda, QStringLiteral("Xml")).toUtf8();
        QVERIFY(xml.contains("<tpEmis>9</tpEmis>"));
        QVERIFY(xml.contains("<dhCont>"));
        QVERIFY(xml.contains("<xJust>"));
        Validar(xml, QStringLiteral("nfe_v4.00.xsd"));
        const QByteArray impresso = Impresso();
        QVERIFY(impresso.contains("EMITIDA EM CONTING"));
        QVERIFY(impresso.contains("Pendente de autoriza"));
        QVERIFY(impresso.contains(contingencia.toLatin1()) ||
                impresso.contains(contingencia.left(4).toLatin1()));

        // still down: nothing is sent, nothing changes
        Sefaz->Parar();
        const TResultadoFilaNfce parado = PassarFila();
        QCOMPARE(parado.Pendentes, 1);
        QVERIFY(!parado.Disponivel);
        QCOMPARE(Nota(venda, QStringLiteral("Estatus")), QStringLiteral("CONTINGENCIA"));

        // back: the keys are looked up first
        Sefaz->Parar(false);
        Sefaz->Recebidos.clear();
        Responder(QStringLiteral("NFeAutorizacao4"),
                  TServicoSefazTeste::RetEnviNFe(100, QStringLiteral("Autorizado o uso da NF-e")));
        if (normalAutorizada)
            Responder(QStringLiteral("NFeConsultaProtocolo4"),
                      TServicoSefazTeste::RetConsSitNFe(100, QStringLiteral("Autorizado o uso da NF-e")));
        const TResultadoFilaNfce r = PassarFila();
        QVERIFY2(r.Erro.isEmpty(), qPrintable(r.Erro));
        QCOMPARE(r.Autorizadas, 1);
        QCOMPARE(Nota(venda, QStringLiteral("Estatus, Protocolo")),
                 QStringLiteral("AUTORIZADA/%1").arg(KProtocolo));
        QCOMPARE(Nota(venda, QStringLiteral("ChaveAutorizada")), normalAutorizada ? normal : contingencia);
        QCOMPARE(Enviados(QStringLiteral("NFeConsultaProtocolo4"), normal), 1);
        QCOMPARE(Enviados(QStringLiteral("NFeAutorizacao4"), contingencia), normalAutorizada ? 0 : 1);
        QCOMPARE(Enviados(QStringLiteral("NFeAutorizacao4"), normal), 0);

        // nothing is left to send
        Sefaz->Recebidos.clear();
        QCOMPARE(PassarFila().Pendentes, 0);
        QVERIFY(Sefaz->Recebidos.isEmpty());
    }
};

QTEST_MAIN(TstAutorizacaoNfce)
#include "tst_autorizacao_nfce.moc"
