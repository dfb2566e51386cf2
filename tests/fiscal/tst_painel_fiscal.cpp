// The "Painel Fiscal" driven as a manager would, over notes in every status: today's counts, the
// contingency queue weighed against the time the state allows (the rows near or past it highlighted,
// the warning), the rejections and failures with their reasons, the refresh, and the state's status
// service asked through the stand-in (in operation, stopped, silent or down) without the window waiting.
#include "DbFixture.h"
#include "ServicoSefazTeste.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UPainelFiscal.h"
#include "UTelas.h"
#include "UTelasFiscal.h"
#include "U_ConfiguracaoFiscalModel.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace DbFixture;
using namespace TesteFiscal;
using TModo = TServicoSefazTeste::TModo;

namespace {
const QString KSenha = QStringLiteral("senha-do-a1");

template <class T = QLabel> T *Controle(QWidget &tela, const char *nome) {
    T *c = tela.findChild<T *>(QLatin1String(nome));
    if (!c) qFatal("no control %s", nome);
    return c;
}
QString Texto(QWidget &tela, const char *rotulo) {
    return Controle(tela, rotulo)->text();
}
// The cells of a grid's row as shown, separated by '|'.
QString Linha(QTableView *grade, int linha) {
    QStringList c;
    for (int i = 0; i < grade->model()->columnCount(); ++i)
        c << grade->model()->index(linha, i).data().toString();
    return c.join(u'|');
}
} // namespace

class TstPainelFiscal : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    TConexao Adm;
    QTemporaryDir Pasta;
    TPki Pki;
    std::unique_ptr<TServicoSefazTeste> Sefaz;

    // A note of sale `pedido` (closed, with its total) numbered `numero` in series 1.
    void Nota(int pedido, int numero, const char *estatus, const QString &emissao, const QString &criado,
              const QString &cstat = QStringLiteral("NULL"), const QString &motivo = QStringLiteral("NULL"),
              int tentativas = 0) {
        Executar(Adm, QStringLiteral("INSERT INTO PedidoVenda (Codigo, CodEmpresa, Data, Vendedor, CaixaID, "
                                     "MovimentoID, Estatus, TotalPedido, Dinheiro, DataFechamento) VALUES "
                                     "(%1, 1, NOW(), 1, 1, 900, 'FECHADO', %2, %2, NOW())")
                          .arg(pedido)
                          .arg(numero * 1.25, 0, 'f', 2));
        Executar(Adm, QStringLiteral("INSERT INTO Nfce (CodEmpresa, CodPedido, Serie, Numero, Chave, TpEmis, "
                                     "TpAmb, Estatus, DataEmissao, Criado, CStat, Motivo, Tentativas, "
                                     "UltimoEnvio) VALUES (1, %1, 1, %2, IF('%3' = 'RESERVADA', NULL, "
                                     "CONCAT('35261211222333000181650010', LPAD(%2, 9, '0'), '1', '1234567', "
                                     "'0')), 1, 2, '%3', %4, %5, %6, %7, %8, IF(%8 > 0, NOW(), NULL))")
                          .arg(pedido)
                          .arg(numero)
                          .arg(QLatin1String(estatus), emissao, criado, cstat, motivo)
                          .arg(tentativas));
    }
    void Configurar(const QString &url, int prazoHoras = 3) {
        TConfiguracaoFiscalModel c;
        c.CodEmpresa = DM->CodEmpresa();
        c.CodCnpj = DM->CodCnpj();
        QVERIFY(c.Carregar());
        c.UrlStatusServico = url;
        c.Proximo = qMax(c.Proximo, 100); // past the fixture's numbers
        c.TempoAutorizacao = 2;
        c.PrazoContingencia = prazoHoras;
        QVERIFY2(c.Gravar(), qPrintable(c.MensagemErro));
    }

private slots:
    void initTestCase() {
        QVERIFY(Pasta.isValid());
        qputenv("VAREKO_CONFIG", Pasta.filePath(QStringLiteral("vareko.conf")).toUtf8());
        Sessao = std::make_unique<TSessaoTeste>(QStringLiteral("vareko_t_painel_fiscal"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(QStringLiteral("vareko_t_painel_fiscal")));
        Adm.Conectar();
        RegistrarTelasFiscal();

        // this till's certificate, its password enciphered under an installation key of the test's own
        Pki = CriarPki(Pasta.path(), KSenha, QStringLiteral("11222333000181"));
        QVERIFY2(Pki.Erro.isEmpty(), qPrintable(Pki.Erro));
        Sefaz = std::make_unique<TServicoSefazTeste>(Pki);
        QByteArray chave(32, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(chave.data()), 8);
        QFile arquivoChave(Pasta.filePath(QStringLiteral("vareko.chave")));
        QVERIFY(arquivoChave.open(QIODevice::WriteOnly) && arquivoChave.write(chave) == chave.size());
        arquivoChave.close();
        TConfiguracao &conf = DM->Configuracao;
        conf.Certificado = Pki.Pfx;
        conf.CaServico = Pki.Ca;
        conf.ArquivoDaChaveFiscal = arquivoChave.fileName();
        conf.SenhaCertificadoCifrada = TConfiguracao::Cifrar(chave, KSenha);
        Configurar(Sefaz->Url(QStringLiteral("NFeStatusServico4")));

        // Notes of today in every status (the state allows 3 hours for a contingency note); the
        // queue: one past the limit, one 90 minutes from it, one and a normal issue in time.
        Executar(
            Adm,
            QStringLiteral(
                "INSERT INTO MovimentoCaixa (MovimentoID, CodEmpresa, CaixaID, CodFunc, "
                "DataHoraMovimento, ValorInicial, DataFechamento) VALUES (900, 1, 1, 1, NOW(), 100, NOW())"));
        const QString agora = QStringLiteral("NOW()"), nulo = QStringLiteral("NULL");
        for (int n = 1; n <= 3; ++n)
            Nota(5000 + n, n, "AUTORIZADA", agora, agora, QStringLiteral("100"));
        Nota(5004, 4, "CONTINGENCIA", QStringLiteral("NOW() - INTERVAL 190 MINUTE"), agora, nulo, nulo, 3);
        Nota(5005, 5, "CONTINGENCIA", QStringLiteral("NOW() - INTERVAL 90 MINUTE"), agora, nulo, nulo, 1);
        Nota(5006, 6, "CONTINGENCIA", QStringLiteral("NOW() - INTERVAL 10 MINUTE"), agora);
        Nota(5007, 7, "EMITIDA", QStringLiteral("NOW() - INTERVAL 1 MINUTE"), agora, nulo, nulo, 1);
        Nota(5008, 8, "REJEITADA", agora, agora, QStringLiteral("225"),
             QStringLiteral("'Rejeição: Falha no Schema XML da NFe'"), 1);
        Nota(5009, 9, "REJEITADA", agora, agora, QStringLiteral("539"),
             QStringLiteral("'Duplicidade de NF-e com diferença na Chave de Acesso'"), 1);
        Nota(5010, 10, "DENEGADA", agora, agora, QStringLiteral("302"),
             QStringLiteral("'Uso Denegado: Irregularidade fiscal do destinatário'"), 1);
        Nota(5011, 11, "CANCELADA", agora, agora, QStringLiteral("100"));
        Nota(5012, 12, "INUTILIZADA", nulo, agora);
        Nota(5013, 13, "RESERVADA", nulo, agora, nulo, QStringLiteral("'Certificado digital vencido.'"));
        Nota(5014, 14, "RESERVADA", nulo, agora); // being issued now: no failure yet
        // yesterday's: not counted today; the number never issued is a failure by now
        Nota(5015, 15, "AUTORIZADA", QStringLiteral("NOW() - INTERVAL 1 DAY"),
             QStringLiteral("NOW() - INTERVAL 1 DAY"), QStringLiteral("100"));
        Nota(5016, 16, "RESERVADA", nulo, QStringLiteral("NOW() - INTERVAL 1 DAY"));
    }
    void init() {
        Sefaz->Respostas.clear();
        Sefaz->Respostas[QStringLiteral("NFeStatusServico4")] = {
            TModo::Responder,
            TServicoSefazTeste::RetConsStatServ(107, QStringLiteral("Serviço em Operação"))};
        Sefaz->Parar(false);
    }

    // Opened from the registry: the counts, the queue with its deadlines, the failures, and the
    // service asked at once.
    void todaysNotesQueueAndFailures() {
        QVERIFY(Telas::Existe(QStringLiteral("TFrmPainelFiscal")));
        TGravadorMensagens g;
        std::unique_ptr<QDialog> tela(Telas::Criar(QStringLiteral("TFrmPainelFiscal"), nullptr));
        tela->resize(1024, 768);
        tela->show();
        const QStringList contagens{Texto(*tela, "LblAutorizadas"),  Texto(*tela, "LblContingencia"),
                                    Texto(*tela, "LblEmitidas"),     Texto(*tela, "LblRejeitadas"),
                                    Texto(*tela, "LblDenegadas"),    Texto(*tela, "LblCanceladas"),
                                    Texto(*tela, "LblInutilizadas"), Texto(*tela, "LblNaoEmitidas")};
        QCOMPARE(contagens.join(u' '), QStringLiteral("3 3 1 2 1 1 1 2"));

        auto *fila = Controle<QTableView>(*tela, "GrdFila");
        QCOMPARE(fila->model()->rowCount(), 4);
        // oldest first: past the limit (red), 90 minutes left (amber), then two in time
        QVERIFY2(Linha(fila, 0).startsWith(u"1|4|Em contingência|"), qPrintable(Linha(fila, 0)));
        QVERIFY2(Linha(fila, 0).contains(QRegularExpression(QStringLiteral(
                     "\\|3\\|\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\|vencido há 1\\d min\\|3526"))),
                 qPrintable(Linha(fila, 0)));
        QVERIFY2(Linha(fila, 1).contains(QRegularExpression(QStringLiteral("\\|1 h (29|30) min\\|"))),
                 qPrintable(Linha(fila, 1)));
        QVERIFY(Linha(fila, 3).startsWith(u"1|7|Aguardando autorização|"));
        const auto cor = [fila](int linha) {
            return fila->model()->index(linha, 2).data(Qt::BackgroundRole).value<QColor>();
        };
        QCOMPARE(cor(0), QColor(0xF4, 0xB4, 0xB4));
        QCOMPARE(cor(1), QColor(0xFF, 0xE2, 0x9A));
        QVERIFY(!cor(2).isValid());
        QVERIFY(!cor(3).isValid());
        QCOMPARE(Texto(*tela, "LblAvisoFila"),
                 QStringLiteral("Atenção: 1 nota passou do prazo da SEFAZ para ser "
                                "transmitida; 1 nota vence em menos de 2 horas."));
        QVERIFY(Controle(*tela, "LblAvisoFila")->isVisible());

        // rejections with the service's code and reason, the failed and the forgotten numbers; not the
        // number being issued right now
        auto *problemas = Controle<QTableView>(*tela, "GrdProblemas");
        QStringList linhas;
        for (int i = 0; i < problemas->model()->rowCount(); ++i)
            linhas << Linha(problemas, i).section(u'|', 0, 3) + u'|' + Linha(problemas, i).section(u'|', 5);
        linhas.sort();
        QCOMPARE(linhas,
                 (QStringList{
                     QStringLiteral("1|10|Denegada|302|Uso Denegado: Irregularidade fiscal do destinatário"),
                     QStringLiteral("1|13|Não emitida||Certificado digital vencido."),
                     QStringLiteral("1|16|Não emitida||Número reservado sem documento emitido."),
                     QStringLiteral("1|8|Rejeitada|225|Rejeição: Falha no Schema XML da NFe"),
                     QStringLiteral("1|9|Rejeitada|539|Duplicidade de NF-e com diferença na Chave de "
                                    "Acesso")}));

        QTRY_COMPARE_WITH_TIMEOUT(Texto(*tela, "LblSefaz"), QStringLiteral("Em operação"), 15000);
        QVERIFY(Controle<QPushButton>(*tela, "BtnConsultarSefaz")->isEnabled());
        QVERIFY(g->Vistas.isEmpty());
        Fotos::Salvar(tela.get(), QStringLiteral("painel_fiscal"));

        // a note sent meanwhile: the refresh shows it and the queue shrinks
        Executar(Adm, QStringLiteral(
                          "UPDATE Nfce SET Estatus = 'AUTORIZADA' WHERE CodEmpresa = 1 AND Numero = 5"));
        QTest::mouseClick(Controle<QPushButton>(*tela, "BtnAtualizar"), Qt::LeftButton);
        QCOMPARE(Texto(*tela, "LblAutorizadas"), QStringLiteral("4"));
        QCOMPARE(fila->model()->rowCount(), 3);
        QCOMPARE(Texto(*tela, "LblAvisoFila"),
                 QStringLiteral("Atenção: 1 nota passou do prazo da SEFAZ para ser transmitida."));
        Executar(Adm, QStringLiteral(
                          "UPDATE Nfce SET Estatus = 'AUTORIZADA' WHERE CodEmpresa = 1 AND Numero = 4"));
        QTest::mouseClick(Controle<QPushButton>(*tela, "BtnAtualizar"), Qt::LeftButton);
        QVERIFY(Texto(*tela, "LblAvisoFila").isEmpty());
        QVERIFY(!Controle(*tela, "LblAvisoFila")->isVisible());
        Executar(Adm,
                 QStringLiteral(
                     "UPDATE Nfce SET Estatus = 'CONTINGENCIA' WHERE CodEmpresa = 1 AND Numero IN (4, 5)"));
    }

    // What the panel shows of each answer of the status service, asked at "Consultar SEFAZ": the
    // window keeps working while the question is out (the stand-in itself answers on this thread).
    void serviceStatus_data() {
        QTest::addColumn<int>("modo"); // 0 answers, 1 silent, 2 down, 3 no address set
        QTest::addColumn<int>("cStat");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("em operação") << 0 << 107 << QStringLiteral("Em operação");
        QTest::newRow("paralisado") << 0 << 108 << QStringLiteral("108 - Serviço Paralisado Momentaneamente");
        QTest::newRow("sem resposta no prazo") << 1 << 0 << QStringLiteral("Sem resposta");
        QTest::newRow("fora do ar") << 2 << 0 << QStringLiteral("Sem resposta");
        QTest::newRow("sem endereço") << 3 << 0 << QStringLiteral("Não configurado");
    }
    void serviceStatus() {
        QFETCH(int, modo);
        QFETCH(int, cStat);
        QFETCH(QString, esperado);
        TGravadorMensagens g;
        TFrmPainelFiscal tela;
        tela.resize(1024, 768);
        tela.show();
        QTRY_VERIFY_WITH_TIMEOUT(!tela.Consultando(), 15000);
        if (modo == 0)
            Sefaz->Respostas[QStringLiteral("NFeStatusServico4")] = {
                TModo::Responder, TServicoSefazTeste::RetConsStatServ(
                                      cStat, cStat == 107 ? QStringLiteral("Serviço em Operação")
                                                          : QStringLiteral("Serviço Paralisado "
                                                                           "Momentaneamente"))};
        if (modo == 1) Sefaz->Respostas[QStringLiteral("NFeStatusServico4")] = {TModo::Lento};
        if (modo == 2) Sefaz->Parar();
        if (modo == 3) Configurar(QString());

        // ticks of the window's own timer while the question is out
        int batidas = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, this, [&batidas] { ++batidas; });
        relogio.start(50);
        QElapsedTimer tempo;
        tempo.start();
        QTest::mouseClick(Controle<QPushButton>(tela, "BtnConsultarSefaz"), Qt::LeftButton);
        QVERIFY2(tempo.elapsed() < 500, qPrintable(QString::number(tempo.elapsed())));
        if (modo != 3) {
            QCOMPARE(Texto(tela, "LblSefaz"), QStringLiteral("Consultando…"));
            QVERIFY(!Controle<QPushButton>(tela, "BtnConsultarSefaz")->isEnabled());
        }
        QTRY_COMPARE_WITH_TIMEOUT(Texto(tela, "LblSefaz"), esperado, 15000);
        QVERIFY(!tela.Consultando());
        QVERIFY(Controle<QPushButton>(tela, "BtnConsultarSefaz")->isEnabled());
        if (modo == 1) {
            // the two seconds of patience went by with the window at work
            QVERIFY2(tempo.elapsed() >= 1900, qPrintable(QString::number(tempo.elapsed())));
            QVERIFY2(batidas >= 20, qPrintable(QString::number(batidas)));
            Fotos::Salvar(&tela, QStringLiteral("painel_fiscal_sem_resposta"));
        }
        if (modo == 1 || modo == 2) QVERIFY(!Texto(tela, "LblSefazDetalhe").isEmpty());
        QVERIFY(g->Vistas.isEmpty());
        if (modo == 3) Configurar(Sefaz->Url(QStringLiteral("NFeStatusServico4")));
    }

    // Closed while the service keeps it waiting: the question ends on its own thread within its
    // time-out and its answer goes nowhere (the sanitizers watch for a use of the closed window).
    void closedWhileAsking() {
        Sefaz->Respostas[QStringLiteral("NFeStatusServico4")] = {TModo::Lento};
        {
            TFrmPainelFiscal tela;
            tela.show();
            QVERIFY(tela.Consultando());
        }
        QTest::qWait(3000);
    }
};

QTEST_MAIN(TstPainelFiscal)
#include "tst_painel_fiscal.moc"
