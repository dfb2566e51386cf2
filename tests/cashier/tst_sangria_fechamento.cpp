// The cash withdrawal and the register closing, driven as an operator would, against the real
// server; the receipt printer writes to a file.
#include "DbFixture.h"
#include "TesteMensagens.h"
#include "TesteModal.h"
#include "TesteSessao.h"
#include "UCaixaController.h"
#include "UComprovanteCaixa.h"
#include "UDataHora.h"
#include "UFechamentoCaixa.h"
#include "URegistroTelas.h"
#include "USangria.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace DbFixture;

namespace {
const QString Banco = QStringLiteral("vareko_t_sangria_fechamento");
} // namespace

class TstSangriaFechamento : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    TConexao Adm;
    QTemporaryDir Pasta;

    template <class T = QLineEdit> static T *Controle(QWidget &tela, const char *nome) {
        T *c = tela.findChild<T *>(QLatin1String(nome));
        if (!c) qFatal("no control %s", nome);
        return c;
    }
    static void Clicar(QWidget &tela, const char *botao) {
        QTest::mouseClick(Controle<QPushButton>(tela, botao), Qt::LeftButton);
    }
    static void Digitar(QWidget &tela, const char *edit, const QString &texto) {
        QLineEdit *e = Controle(tela, edit);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    static void Opcao(QWidget &tela, int indice) {
        Controle<QGroupBox>(tela, "RdOpcao")->findChildren<QRadioButton *>()[indice]->click();
    }
    static void Mostrar(QWidget &tela) {
        tela.show();
        QApplication::setActiveWindow(&tela);
        QVERIFY(QTest::qWaitForWindowActive(&tela));
    }
    QVariant Sql(const QString &sql) { return Escalar(Adm, sql); }
    QString Impressora() const { return Pasta.filePath(QStringLiteral("impressora.bin")); }
    QByteArray Impresso() {
        QFile f(Impressora());
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray b = f.readAll();
        f.close();
        f.remove();
        return b;
    }
    static double ValorInicial(int caixa) {
        TCaixaController c;
        c.CaixaModel->CaixaId = caixa;
        return c.ConsultaValorInicial() ? c.CaixaModel->ValorInicial.ToDouble() : -1;
    }
    static bool Abrir(int caixa, double valor) {
        TCaixaController c;
        c.CaixaModel->CaixaId = caixa;
        c.CaixaModel->ValorInicial = TMoeda::FromDouble(valor);
        return c.AbrirCaixa();
    }

private slots:
    void initTestCase() {
        Sessao = std::make_unique<TSessaoTeste>(Banco);
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(Banco));
        Adm.Conectar();
        RegistrarTelas();
        QVERIFY(Pasta.isValid());
        DM->Configuracao.DispositivoImpressora = Impressora();
        QVERIFY(Abrir(1, 150.5));
        QVERIFY(Abrir(2, 0)); // opened with 0: counts as closed
    }

    void zeroOpenedRegisterCannotBeClosed() {
        TGravadorMensagens g;
        // chosen (NCaixa) but its opening amount is 0
        NCaixa = 2;
        TFrmFechamentoCaixa fechamento;
        fechamento.show();
        Digitar(fechamento, "EdtCaixa", QStringLiteral("CAIXA 02"));
        QuandoModal([](QDialog &consulta) { consulta.reject(); }); // closed without choosing
        Clicar(fechamento, "BtnPesqCaixa");
        QVERIFY(Controle(fechamento, "EdtCaixa")->text().isEmpty());
        QCOMPARE(g->Textos().last(), QStringLiteral("Este caixa esta fechado !"));
        Clicar(fechamento, "BtnFecharCaixa");
        QCOMPARE(g->Textos().last(), QStringLiteral("Escolha o Caixa."));
        QCOMPARE(g->Vistas.last().Titulo, QStringLiteral("VAREKO"));
    }

    // --- withdrawal
    void voucherLines() {
        const double quando = DataHora::Encode(2026, 3, 9, 14, 5, 7);
        const QStringList l = ComprovanteCaixa::Sangria({QStringLiteral("gerente"), QStringLiteral("TROCO"),
                                                         QStringLiteral("1.500,00"), QStringLiteral("1")},
                                                        quando);
        QCOMPARE(l.size(), 22);
        QCOMPARE(l.mid(0, 3), (QStringList{QString(), QString(), QStringLiteral("</zera>")}));
        // centred in 48 columns, the odd space on the right
        QCOMPARE(l[3], QStringLiteral("Mercadinho Bom Preço Comércio de Alimentos Ltda "));
        QCOMPARE(l[4], QStringLiteral("Rua das Laranjeiras, 245").leftJustified(36).rightJustified(48));
        QCOMPARE(l[5], QStringLiteral("CNPJ:11.222.333/0001-81").leftJustified(36).rightJustified(48));
        QCOMPARE(l[7],
                 QString(20, QLatin1Char(' ')) + QStringLiteral("SANGRIA") + QString(21, QLatin1Char(' ')));
        QCOMPARE(l[9].trimmed(), QStringLiteral("Data/Hora: 09/03/2026 14:05:07"));
        QCOMPARE(l.mid(11, 6),
                 (QStringList{QStringLiteral("Operador:gerente"), QStringLiteral("Motivo:TROCO"),
                              QStringLiteral("Valor:1.500,00"), QStringLiteral("Caixa Nº:1"),
                              QStringLiteral("Responsável.:__________________"),
                              QStringLiteral("</linha_simples>")}));
        for (const QString &s : l)
            QVERIFY(s.size() <= 48);
    }

    void withdrawalFieldsChecked_data() {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no reason") << "2"
                                   << ""
                                   << "Preencha os campos.";
        QTest::newRow("operator not a number") << "DOIS"
                                               << "TROCO"
                                               << "'DOIS' não é um valor inteiro válido";
    }
    void withdrawalFieldsChecked() {
        QFETCH(QString, operador);
        QFETCH(QString, motivo);
        QFETCH(QString, mensagem);
        TGravadorMensagens g;
        g->Respostas.push_back(true);
        TFrmSangria tela;
        tela.show();
        Clicar(tela, "btnNovo");
        Digitar(tela, "EdtOperador", operador);
        Digitar(tela, "EdtMotivo", motivo);
        Digitar(tela, "EdtValor", QStringLiteral("10"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos().last(), mensagem);
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM Sangria")).toInt(), 0);
    }

    void withdrawalFormattedStoredAndPrinted() {
        TGravadorMensagens g;
        TFrmSangria tela;
        Mostrar(tela);
        QCOMPARE(Controle<QLabel>(tela, "lblCaixa")->text(), QStringLiteral("1"));
        Clicar(tela, "btnNovo");
        QVERIFY(Controle(tela, "EdtOperador")->hasFocus());
        QTest::keyClicks(Controle(tela, "EdtOperador"), QStringLiteral("2"));
        QTest::keyClicks(Controle(tela, "EdtMotivo"), QStringLiteral("deposito banco"));
        QLineEdit *valor = Controle(tela, "EdtValor");
        valor->setFocus();
        QTest::keyClicks(valor, QStringLiteral("1500"));
        QTest::keyClick(valor, Qt::Key_Return); // Enter moves on like Tab
        QCOMPARE(valor->text(), QStringLiteral("1.500,00"));
        QTRY_VERIFY(Controle<QPushButton>(tela, "BtnSalvar")->hasFocus());
        Opcao(tela, 0); // "Gera no Cupom"
        g->Respostas.push_back(true);
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos(), (QStringList{QStringLiteral("Deseja efetuar a Sangria ?"),
                                           QStringLiteral("Sangria Efetuada com sucesso.")}));
        QVERIFY(!tela.isVisible());
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT_WS('|', Valor + 0e0, Operador, CaixaID, Motivo) FROM Sangria"))
                .toString(),
            QStringLiteral("1500|2|1|DEPOSITO BANCO"));
        const QByteArray impresso = Impresso();
        for (const char *trecho : {"SANGRIA", "Operador:gerente", "Motivo:DEPOSITO BANCO", "Valor:1.500,00",
                                   ":__________________"})
            QVERIFY2(impresso.contains(trecho), trecho);
    }

    void missingPrinterKeepsTheWithdrawal() {
        TGravadorMensagens g;
        DM->Configuracao.DispositivoImpressora = QStringLiteral("/nonexistent/impressora");
        TFrmSangria tela;
        tela.show();
        Clicar(tela, "btnNovo");
        Digitar(tela, "EdtOperador", QStringLiteral("2"));
        Digitar(tela, "EdtMotivo", QStringLiteral("TESTE"));
        Digitar(tela, "EdtValor", QStringLiteral("0,00"));
        Opcao(tela, 0);
        g->Respostas.push_back(true);
        Clicar(tela, "BtnSalvar");
        DM->Configuracao.DispositivoImpressora = Impressora();
        QCOMPARE(g->Vistas.size(), 2);
        QCOMPARE(g->Vistas[1].Icone, TIcone::Erro);
        QCOMPARE(
            Sql(QStringLiteral("SELECT COUNT(*) FROM Sangria WHERE Motivo = 'TESTE' AND Valor = 0")).toInt(),
            1);
        QVERIFY(tela.isVisible());
        QVERIFY(!Controle<QWidget>(tela, "PnCadastro")->isEnabled());
        QVERIFY(!Controle<QPushButton>(tela, "BtnSalvar")->isEnabled());
    }

    // --- closing
    void closingSummaryTotalAndClosing() {
        TGravadorMensagens g;
        TFrmFechamentoCaixa tela;
        Mostrar(tela);
        QuandoModal([](QDialog &consulta) {
            QCOMPARE(consulta.property("Tela").toString(), QStringLiteral("FechaCaixa"));
            QTest::keyClicks(consulta.findChild<QLineEdit *>(QStringLiteral("EdtNome")),
                             QStringLiteral("caixa 01"));
            QTest::mouseClick(consulta.findChild<QPushButton *>(QStringLiteral("BtnConfirmar")),
                              Qt::LeftButton);
        });
        Clicar(tela, "BtnPesqCaixa");
        QCOMPARE(NCaixa, 1);
        QCOMPARE(Controle(tela, "EdtCaixa")->text(), QStringLiteral("CAIXA 01"));
        QCOMPARE(Controle<QLabel>(tela, "lblValorInicial")->text(), QStringLiteral("150,5"));

        // On the printer: the boxes stay as they are.
        Opcao(tela, 0);
        Clicar(tela, "BtnResumoCaixa");
        QVERIFY(Controle(tela, "EdtSangria")->text().isEmpty());
        const QByteArray impresso = Impresso();
        QVERIFY(impresso.contains("RESUMO DO CAIXA"));
        QVERIFY(impresso.contains(QByteArray("TotalSangria:R$").leftJustified(38) + "1.500,00"));
        QVERIFY(impresso.contains("Caixa: CAIXA 01"));
        // On screen: the booked totals fill the boxes and nothing is printed.
        Opcao(tela, 1);
        Clicar(tela, "BtnResumoCaixa");
        QCOMPARE(Controle(tela, "EdtSangria")->text(), QStringLiteral("1500"));
        QCOMPARE(Controle(tela, "EdtDinheiro")->text(), QStringLiteral("0"));
        QVERIFY(Impresso().isEmpty());

        const std::pair<const char *, const char *> caixas[] = {
            {"EdtDinheiro", "500,00"}, {"EdtDebito", "200,00"}, {"EdtCredito", "100,00"},
            {"EdtPix", "50,00"},       {"EdtOutros", "0,00"},   {"EdtSangria", "150,00"},
            {"EdtTroco", "20,00"}};
        for (const auto &[caixa, valor] : caixas)
            Digitar(tela, caixa, QString::fromLatin1(valor));
        Mostrar(tela); // active again after the lookup
        Controle(tela, "EdtTotalDinheiro")->setFocus();
        QCOMPARE(Controle(tela, "EdtTotalDinheiro")->text(),
                 QStringLiteral("480,5")); // 150,5 + 500 - 20 - 150

        g->Respostas.push_back(true);
        Clicar(tela, "BtnFecharCaixa");
        QCOMPARE(g->Textos().mid(g->Textos().size() - 2),
                 (QStringList{QStringLiteral("Deseja fechar o caixa ?"),
                              QStringLiteral("Caixa Fechado com Sucesso.")}));
        QCOMPARE(g->Vistas.last().Titulo, QStringLiteral("PDV"));
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT_WS('|', ValorFinal + 0e0, Dinheiro + 0e0, Sangria + 0e0, "
                                    "Troco + 0e0, Saida + 0e0) "
                                    "FROM MovimentoCaixa WHERE CaixaID = 1"))
                     .toString(),
                 QStringLiteral("680|500|150|20|0"));
        QCOMPARE(ValorInicial(1), 0.0);
    }

    void negativeCashIgnoredOtherNegativesKept() {
        Executar(Adm, QStringLiteral(
                          "INSERT INTO MovimentoCaixa (CodEmpresa, CaixaID, DataHoraMovimento, ValorInicial) "
                          "VALUES (1, 1, NOW(), 50)"));
        TGravadorMensagens g;
        g->Respostas.push_back(true);
        TFrmFechamentoCaixa tela; // NCaixa still 1 from the last visit
        tela.show();
        Digitar(tela, "EdtCaixa", QStringLiteral("CAIXA 01"));
        Digitar(tela, "EdtDinheiro", QStringLiteral("-500,00"));
        Digitar(tela, "EdtDebito", QStringLiteral("-10,00"));
        Digitar(tela, "EdtPix", QStringLiteral("30"));
        Clicar(tela, "BtnFecharCaixa");
        QCOMPARE(g->Textos().last(), QStringLiteral("Caixa Fechado com Sucesso."));
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT_WS('|', ValorFinal + 0e0, Dinheiro + 0e0, Debito + 0e0) "
                                    "FROM MovimentoCaixa "
                                    "WHERE CaixaID = 1 ORDER BY MovimentoID DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("20|0|-10"));
    }

    void closingAmountNotANumberStoresNothing() {
        Executar(Adm, QStringLiteral(
                          "INSERT INTO MovimentoCaixa (CodEmpresa, CaixaID, DataHoraMovimento, ValorInicial) "
                          "VALUES (1, 1, NOW(), 50)"));
        TGravadorMensagens g;
        g->Respostas.push_back(true);
        TFrmFechamentoCaixa tela;
        tela.show();
        Digitar(tela, "EdtCaixa", QStringLiteral("CAIXA 01"));
        Digitar(tela, "EdtCredito", QStringLiteral("dez"));
        Clicar(tela, "BtnFecharCaixa");
        QCOMPARE(g->Textos().last(), QStringLiteral("'dez' não é um valor numérico válido"));
        QCOMPARE(ValorInicial(1), 50.0); // still open
        QVERIFY(tela.isVisible());
    }

    // Pictures to look at (not checked).
    void pictures() {
        TFrmSangria sangria;
        sangria.show();
        Clicar(sangria, "btnNovo");
        sangria.grab().save(QStringLiteral("/tmp/TFrmSangria.png"));
        TFrmFechamentoCaixa fechamento;
        fechamento.show();
        fechamento.grab().save(QStringLiteral("/tmp/TFrmFechamentoCaixa.png"));
    }
};

QTEST_MAIN(TstSangriaFechamento)
#include "tst_sangria_fechamento.moc"
