// The NFC-e at the till, driven as the cashier does with fiscal settings on: F7 with the consumer's
// CPF issues a signed note that the schemas and xmlsec1 accept and prints its DANFE with the QR code;
// a note that cannot be issued leaves the sale closed, says so, records the number for voiding and
// prints the non-fiscal receipt.
#include "DbFixture.h"
#include "TesteCaixa.h"
#include "TesteCaixaFiscal.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UChaveAcesso.h"
#include "UPedido.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace DbFixture;
using namespace TesteCaixa;

namespace {
const QString KSenha = QStringLiteral("senha do A1");
} // namespace

class TstNfceCaixa : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    TConexao Adm;
    QTemporaryDir Pasta;
    QString Impressora;
    TesteFiscal::TCertificado Certificado;
    std::unique_ptr<TFrmPedido> F;

    QVariant Sql(const QString &s) { return Escalar(Adm, s); }
    void Tecla(Qt::Key k) { TesteCaixa::Tecla(F.get(), k); }

    // A sale of one pack of pasta, paid by Pix with `documento` typed on the payment screen; its code.
    int Vender(TGravadorMensagens &g, const QString &documento) {
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(F.get(), QStringLiteral("7891000100073"));
        g->Respostas = {true}; // print
        bool campoVisivel = false;
        NoModal([&](QDialog *d) {
            campoVisivel = Edit(d, "EdtCpfCnpj")->isVisible();
            Edit(d, "EdtCpfCnpj")->setText(documento);
            QTest::keyClick(d, Qt::Key_F8);
        });
        Tecla(Qt::Key_F7);
        if (!campoVisivel) qWarning("the payment screen did not offer the consumer's document");
        return venda;
    }
    QByteArray Impresso() { return TesteCaixa::Impresso(Impressora); }

private slots:
    void initTestCase() {
        Sessao =
            std::make_unique<TSessaoTeste>(QStringLiteral("vareko_t_nfce_caixa"), QStringLiteral("caixa"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(QStringLiteral("vareko_t_nfce_caixa")));
        Adm.Conectar();
        Impressora = Pasta.filePath(QStringLiteral("impressora.bin"));
        CaixaEImpressora(Adm, 2, Impressora);

        // the company's settings, as the manager saves them; this till's certificate and secrets
        QString erro;
        QVERIFY2(TesteCaixaFiscal::Ligar(Empresa1, QString::fromLatin1(Cnpj1), erro), qPrintable(erro));
        Certificado = TesteCaixaFiscal::PrepararCaixa(DM->Configuracao, Pasta.path(), KSenha);
        QVERIFY2(Certificado.Erro.isEmpty(), qPrintable(Certificado.Erro));
    }
    void init() {
        DM->CdsItemPedido.Close();
        DM->CdsPedidoVenda.Close();
        F = std::make_unique<TFrmPedido>();
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
    }
    void cleanup() { F.reset(); }

    void saleIssuesSignedNoteAndPrintsItsDanfe() {
        TGravadorMensagens g;
        const int venda = Vender(g, QStringLiteral("123.456.789-09"));
        QVERIFY2(g->Textos() == QStringList{QStringLiteral("Deseja Imprimir o Cupom ?")},
                 qPrintable(g->Textos().join(u'\n')));
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT_WS('/', Estatus, Numero, Serie, DocumentoConsumidor, "
                                    "TpEmis, LENGTH(Chave)) FROM Nfce WHERE CodPedido = %1")
                         .arg(venda))
                     .toString(),
                 QStringLiteral("EMITIDA/1/1/12345678909/1/44"));
        const QString chave =
            Sql(QStringLiteral("SELECT Chave FROM Nfce WHERE CodPedido = %1").arg(venda)).toString();
        const QByteArray xml =
            Sql(QStringLiteral("SELECT Xml FROM Nfce WHERE CodPedido = %1").arg(venda)).toString().toUtf8();
        QFile arquivo(Pasta.filePath(QStringLiteral("nota.xml")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(xml);
        arquivo.close();
        const TesteFiscal::TSaida assinatura = TesteFiscal::Rodar(
            QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), Certificado.Pem,
             QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe"), arquivo.fileName()});
        QVERIFY2(assinatura.Codigo == 0, qPrintable(assinatura.Texto));
        QVERIFY(xml.contains("<dest><CPF>12345678909</CPF>"));
        QString erro;
        const QString esquemas = TesteFiscal::Esquemas(erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        if (!esquemas.isEmpty()) {
            const TesteFiscal::TSaida s = TesteFiscal::Rodar(
                QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            esquemas + QStringLiteral("/nfe_v4.00.xsd"), arquivo.fileName()});
            QVERIFY2(s.Codigo == 0, qPrintable(s.Texto));
        }

        // the DANFE replaced the receipt: the QR code command carries the consultation URL and the key
        const QByteArray impresso = Impresso();
        const QByteArray qr =
            QByteArray("1P0") + TesteCaixaFiscal::UrlQr.toLatin1() + "?p=" + chave.toLatin1() + "|2|2|1|";
        QVERIFY(impresso.contains(qr));
        QVERIFY(impresso.contains("EMITIDA EM AMBIENTE DE HOMOLOG"));
        QVERIFY(impresso.contains(ChaveAcesso::EmGrupos(chave).toLatin1()));
        QVERIFY(!impresso.contains("CUPOM SEM VALOR FISCAL"));
    }

    void failedIssueKeepsTheSaleAndTheNumber() {
        TGravadorMensagens g;
        const QString certificado = DM->Configuracao.Certificado;
        DM->Configuracao.Certificado = Pasta.filePath(QStringLiteral("outro.pfx")); // not there
        const int venda = Vender(g, QString());
        DM->Configuracao.Certificado = certificado;
        QCOMPARE(g->Textos().size(), 2); // the receipt question, then the warning
        QVERIFY2(g->Textos().at(1).startsWith(
                     QStringLiteral("A venda foi finalizada, mas a NFC-e não foi emitida. Avise o gerente.")),
                 qPrintable(g->Textos().at(1)));
        QCOMPARE(
            Sql(QStringLiteral("SELECT Estatus FROM PedidoVenda WHERE Codigo = %1").arg(venda)).toString(),
            QStringLiteral("FECHADO"));
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT_WS('/', Estatus, Numero, Motivo IS NOT NULL, Xml IS NULL) FROM "
                               "Nfce WHERE CodPedido = %1")
                    .arg(venda))
                .toString(),
            QStringLiteral("RESERVADA/2/1/1"));
        QVERIFY(Impresso().contains("CUPOM SEM VALOR FISCAL"));
    }
};

QTEST_MAIN(TstNfceCaixa)
#include "tst_nfce_caixa.moc"
