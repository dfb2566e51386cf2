// The cash withdrawal and the register closing, driven as an operator would, against the real
// server; the receipt printer writes to a file.
#include "DbFixture.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteModal.h"
#include "TesteSessao.h"
#include "UCaixaController.h"
#include "UComprovanteCaixa.h"
#include "UDataHora.h"
#include "UFechamentoCaixa.h"
#include "UModelosRelatorio.h"
#include "URelatorioPreparado.h"
#include "USangria.h"
#include "USangriaController.h"
#include "UTelasCaixa.h"
#include "UTelasPessoas.h"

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

// The slots run in order and share register 1, whose drawer goes 1500,50, then 0,50, then 0,00
// before it is closed; later slots open new shifts on it. NCaixa, the register chosen last, is
// global and also carries over from one slot to the next. Screens are worked through their
// widgets, messages are answered and recorded by TGravadorMensagens, and the outcome is checked on
// three sides: the widgets, the database through Adm, and the file standing in for the printer.
class TstSangriaFechamento : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    // Separate from the connection of the program, so checks read what was really stored and can
    // change data behind an open screen.
    TConexao Adm;
    // Holds the printer file and is deleted together with the test object.
    QTemporaryDir Pasta;

    // The search covers nested children and matches both name and type, so a control of another
    // type counts as missing. qFatal ends the whole run, which lets callers use the pointer
    // without a null check.
    template <class T = QLineEdit> static T *Controle(QWidget &tela, const char *nome) {
        T *c = tela.findChild<T *>(QLatin1String(nome));
        if (!c) qFatal("no control %s", nome);
        return c;
    }
    // A real click, not a direct call: a disabled button does not react to it, just as for an
    // operator.
    static void Clicar(QWidget &tela, const char *botao) {
        QTest::mouseClick(Controle<QPushButton>(tela, botao), Qt::LeftButton);
    }
    // The old text is cleared first because key presses add to it. The keys go straight to the
    // edit, so its input handling runs, but the focus does not move and nothing that depends on
    // leaving the field happens.
    static void Digitar(QWidget &tela, const char *edit, const QString &texto) {
        QLineEdit *e = Controle(tela, edit);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    // The index follows the order of the radio buttons inside the group: 0 sends the output to the
    // printer, 1 to the screen. It must exist, as the list is not checked.
    static void Opcao(QWidget &tela, int indice) {
        Controle<QGroupBox>(tela, "RdOpcao")->findChildren<QRadioButton *>()[indice]->click();
    }
    // Focus checks work only in an active window, so slots that test focus use this instead of
    // show(). A failed wait marks the test as failed but returns only from this helper, not from
    // its caller.
    static void Mostrar(QWidget &tela) {
        tela.show();
        QApplication::setActiveWindow(&tela);
        QVERIFY(QTest::qWaitForWindowActive(&tela));
    }
    QVariant Sql(const QString &sql) { return Escalar(Adm, sql); }
    QString Impressora() const { return Pasta.filePath(QStringLiteral("impressora.bin")); }
    // Reading also deletes the file, so each call returns what was printed since the one before.
    // An empty result means that nothing was printed.
    QByteArray Impresso() {
        QFile f(Impressora());
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray b = f.readAll();
        f.close();
        f.remove();
        return b;
    }
    // -1 marks a failed query and 0 a closed register. Opening amounts here are not negative, so
    // the three cases stay apart.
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
        RegistrarTelasCaixa();
        RegistrarTelasPessoas();
        QVERIFY(Pasta.isValid());
        // The printer device is an ordinary file path here, so receipts can be read back as bytes.
        DM->Configuracao.DispositivoImpressora = Impressora();
        QVERIFY(Abrir(1, 1500.5));
        QVERIFY(Abrir(2, 0)); // opened with 0: counts as closed
    }

    void zeroOpenedRegisterCannotBeClosed() {
        TGravadorMensagens g;
        // chosen (NCaixa) but its opening amount is 0
        NCaixa = 2;
        TFrmFechamentoCaixa fechamento;
        fechamento.show();
        Digitar(fechamento, "EdtCaixa", QStringLiteral("CAIXA 02"));
        // The handler must be set before the click, because the click does not return until the
        // lookup dialog has been closed.
        QuandoModal([](QDialog &consulta) { consulta.reject(); }); // closed without choosing
        Clicar(fechamento, "BtnPesqCaixa");
        // The name typed above is gone: a lookup left without a choice empties the box, and that
        // empty box is what makes the closing below ask for a register.
        QVERIFY(Controle(fechamento, "EdtCaixa")->text().isEmpty());
        QCOMPARE(g->Textos().last(), QStringLiteral("Este caixa esta fechado !"));
        Clicar(fechamento, "BtnFecharCaixa");
        QCOMPARE(g->Textos().last(), QStringLiteral("Escolha o Caixa."));
        QCOMPARE(g->Vistas.last().Titulo, QStringLiteral("VAREKO"));
    }

    // --- withdrawal
    void voucherLines() {
        // A fixed moment makes the date line exact; the single-digit month, minute and second show
        // that zeros are filled in.
        const double quando = DataHora::Encode(2026, 3, 9, 14, 5, 7);
        const QStringList l = ComprovanteCaixa::Sangria({QStringLiteral("gerente"), QStringLiteral("TROCO"),
                                                         QStringLiteral("1.500,00"), QStringLiteral("1")},
                                                        quando);
        QCOMPARE(l.size(), 22);
        QCOMPARE(l.mid(0, 3), (QStringList{QString(), QString(), QStringLiteral("</zera>")}));
        // centred in 48 columns, the odd space on the right
        QCOMPARE(l[3], QStringLiteral("Mercadinho Bom Preço Comércio de Alimentos Ltda "));
        // 24 characters leave 24 spaces. Padding to 36 and then to 48 puts 12 on each side. The
        // CNPJ line has 23, so the same two steps give 12 on the left and 13 on the right.
        QCOMPARE(l[4], QStringLiteral("Rua das Laranjeiras, 245").leftJustified(36).rightJustified(48));
        QCOMPARE(l[5], QStringLiteral("CNPJ:11.222.333/0001-81").leftJustified(36).rightJustified(48));
        // 7 letters in 48 columns leave 41 spaces, 20 before and 21 after.
        QCOMPARE(l[7],
                 QString(20, QLatin1Char(' ')) + QStringLiteral("SANGRIA") + QString(21, QLatin1Char(' ')));
        QCOMPARE(l[9].trimmed(), QStringLiteral("Data/Hora: 09/03/2026 14:05:07"));
        QCOMPARE(l.mid(11, 6),
                 (QStringList{QStringLiteral("Operador:gerente"), QStringLiteral("Motivo:TROCO"),
                              QStringLiteral("Valor:1.500,00"), QStringLiteral("Caixa Nº:1"),
                              QStringLiteral("Responsável.:__________________"),
                              QStringLiteral("</linha_simples>")}));
        // A line of more than 48 characters would not fit the width that the centring assumes.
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
        // A Yes is ready in case the screen asks, so the refusal has to come from the field check
        // and not from the answer.
        g->Respostas.push_back(true);
        TFrmSangria tela;
        tela.show();
        Clicar(tela, "btnNovo");
        Digitar(tela, "EdtOperador", operador);
        Digitar(tela, "EdtMotivo", motivo);
        Digitar(tela, "EdtValor", QStringLiteral("10"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos().last(), mensagem);
        // The whole table is counted, which works because no earlier slot stores a withdrawal.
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
        // Leaving the field is what turns 1500 into 1.500,00, so the key press has to come before
        // the text is read.
        QTest::keyClick(valor, Qt::Key_Return); // Enter moves on like Tab
        QCOMPARE(valor->text(), QStringLiteral("1.500,00"));
        // The focus may move only after more events are handled, so this check is repeated for a
        // while and not made once.
        QTRY_VERIFY(Controle<QPushButton>(tela, "BtnSalvar")->hasFocus());
        Opcao(tela, 0); // "Gera no Cupom"
        g->Respostas.push_back(true);
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos(), (QStringList{QStringLiteral("Deseja efetuar a Sangria ?"),
                                           QStringLiteral("Sangria Efetuada com sucesso.")}));
        // The form closes itself after a withdrawal that was both stored and printed. A failed
        // print, tested in the next slot, leaves it open.
        QVERIFY(!tela.isVisible());
        // Adding 0e0 turns the decimal into a floating-point number, which drops trailing zeros:
        // 1500.0000 reads as 1500. The reason was typed in small letters and is stored in
        // capitals.
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT_WS('|', Valor + 0e0, Operador, CaixaID, Motivo) FROM Sangria"))
                .toString(),
            QStringLiteral("1500|2|1|DEPOSITO BANCO"));
        const QByteArray impresso = Impresso();
        // The row stores operator number 2, while the paper shows the name. The signature line is
        // searched from its colon on, which leaves its accented word out of the byte comparison.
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
        // An amount of zero is accepted. It also leaves the drawer at 0,50, which the next slot
        // counts on.
        Digitar(tela, "EdtValor", QStringLiteral("0,00"));
        Opcao(tela, 0);
        g->Respostas.push_back(true);
        Clicar(tela, "BtnSalvar");
        // Put back before the checks, because a failed check leaves the method at once and later
        // slots need the printer file.
        DM->Configuracao.DispositivoImpressora = Impressora();
        // The question and the error. There is no success message, although the row checked next
        // was stored before the printing failed.
        QCOMPARE(g->Vistas.size(), 2);
        QCOMPARE(g->Vistas[1].Icone, TIcone::Erro);
        QCOMPARE(
            Sql(QStringLiteral("SELECT COUNT(*) FROM Sangria WHERE Motivo = 'TESTE' AND Valor = 0")).toInt(),
            1);
        QVERIFY(tela.isVisible());
        // The form stays open but locked, so the withdrawal already stored cannot be saved a
        // second time.
        QVERIFY(!Controle<QWidget>(tela, "PnCadastro")->isEnabled());
        QVERIFY(!Controle<QPushButton>(tela, "BtnSalvar")->isEnabled());
    }

    // The drawer holds 1500,50 - 1500,00 = 0,50 now: a cent more is refused with the reason and
    // nothing is stored, the entry stays open; exactly the drawer is accepted.
    void withdrawalAboveTheDrawerRefused() {
        TGravadorMensagens g;
        TFrmSangria tela;
        tela.show();
        Clicar(tela, "btnNovo");
        Digitar(tela, "EdtOperador", QStringLiteral("2"));
        Digitar(tela, "EdtMotivo", QStringLiteral("DEPOSITO"));
        const auto contar = [this] { return Sql(QStringLiteral("SELECT COUNT(*) FROM Sangria")).toInt(); };
        const int antes = contar();
        Digitar(tela, "EdtValor", QStringLiteral("0,51"));
        // Assigning the list replaces any answer left over, so exactly one Yes waits for this
        // attempt.
        g->Respostas = {true};
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos().last(), QStringLiteral("Sangria maior que o dinheiro em caixa (R$ 0,50)."));
        QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        QCOMPARE(contar(), antes);
        QVERIFY(tela.isVisible());
        // Unlike after a failed print, the button stays usable: nothing was stored, and the
        // operator can correct the amount.
        QVERIFY(Controle<QPushButton>(tela, "BtnSalvar")->isEnabled());
        // Only the amount is typed again; operator and reason are still there from the refused
        // attempt.
        Digitar(tela, "EdtValor", QStringLiteral("0,50"));
        g->Respostas = {true};
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos().last(), QStringLiteral("Sangria Efetuada com sucesso."));
        QCOMPARE(contar(), antes + 1);
    }

    // --- closing
    void closingSummaryTotalAndClosing() {
        TGravadorMensagens g;
        TFrmFechamentoCaixa tela;
        Mostrar(tela);
        // Set before the click for the modal lookup. It checks that the list for closing was
        // opened, and it types the name in small letters to show that the search finds CAIXA 01
        // all the same.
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
        // This label shows the bare number, without thousands point or padded cents, unlike the
        // formatted totals further down.
        QCOMPARE(Controle<QLabel>(tela, "lblValorInicial")->text(), QStringLiteral("1500,5"));

        // On the printer: the boxes stay as they are.
        Opcao(tela, 0);
        Clicar(tela, "BtnResumoCaixa");
        // An empty box shows that option 0 only prints. Filling it would replace what the operator
        // had counted.
        QVERIFY(Controle(tela, "EdtSangria")->text().isEmpty());
        const QByteArray impresso = Impresso();
        QVERIFY(impresso.contains("RESUMO DO CAIXA"));
        // The label is padded to 38 columns and the amount follows. 1.500,50 is the sum of the
        // three withdrawals so far: 1500,00 + 0,00 + 0,50.
        QVERIFY(impresso.contains(QByteArray("TotalSangria:R$").leftJustified(38) + "1.500,50"));
        QVERIFY(impresso.contains("Caixa: CAIXA 01"));
        // On screen: the booked totals fill the boxes and nothing is printed.
        Opcao(tela, 1);
        Clicar(tela, "BtnResumoCaixa");
        QCOMPARE(Controle(tela, "EdtSangria")->text(), QStringLiteral("1500,5"));
        QCOMPARE(Controle<QLabel>(tela, "lblLancadoSangria")->text(), QStringLiteral("1.500,50"));
        QCOMPARE(Controle(tela, "EdtDinheiro")->text(), QStringLiteral("0"));
        // The earlier call of Impresso removed the first printout, so an empty result proves that
        // the second summary sent nothing to the printer.
        QVERIFY(Impresso().isEmpty());

        const std::pair<const char *, const char *> caixas[] = {
            {"EdtDinheiro", "500,00"}, {"EdtDebito", "200,00"}, {"EdtCredito", "100,00"},
            {"EdtPix", "50,00"},       {"EdtOutros", "0,00"},   {"EdtSangria", "150,00"},
            {"EdtTroco", "20,00"}};
        for (const auto &[caixa, valor] : caixas)
            Digitar(tela, caixa, QString::fromLatin1(valor));
        Mostrar(tela); // active again after the lookup
        // Moving the focus to the total is what has it worked out and formatted. EdtCheque was not
        // typed in, so it keeps the 0 that the summary put there.
        Controle(tela, "EdtTotalDinheiro")->setFocus();
        // the closing total: 1500,5 + 500 + 200 + 100 + 50 + 0 (cheques) + 0 - 150 - 20
        QCOMPARE(Controle(tela, "EdtTotalDinheiro")->text(), QStringLiteral("2.180,50"));
        // The difference is counted minus booked: 150,00 - 1500,50 = -1350,50. Negative means less
        // was counted than the system holds.
        QCOMPARE(Controle<QLabel>(tela, "lblDiferencaSangria")->text(), QStringLiteral("-1.350,50"));

        g->Respostas.push_back(true);
        Clicar(tela, "BtnFecharCaixa");
        // Only the last two messages are compared, so the check does not depend on what the lookup
        // and the summary may have shown before.
        QCOMPARE(g->Textos().mid(g->Textos().size() - 2),
                 (QStringList{QStringLiteral("Deseja fechar o caixa ?"),
                              QStringLiteral("Caixa Fechado com Sucesso.")}));
        QCOMPARE(g->Vistas.last().Titulo, QStringLiteral("PDV"));
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT_WS('|', ValorFinal + 0e0, Dinheiro + 0e0, Sangria + 0e0, "
                                    "Troco + 0e0, Saida + 0e0) "
                                    "FROM MovimentoCaixa WHERE CaixaID = 1"))
                     .toString(),
                 QStringLiteral("2180.5|500|150|20|0"));
        // 0 is how a closed register reads; a failed query would give -1 and not pass.
        QCOMPARE(ValorInicial(1), 0.0);
    }

    void negativeCashIgnoredOtherNegativesKept() {
        // Starts a new shift directly in the table, as the previous slot closed the last one. The
        // 50 is the opening amount used in the sum below.
        Executar(Adm, QStringLiteral(
                          "INSERT INTO MovimentoCaixa (CodEmpresa, CaixaID, DataHoraMovimento, ValorInicial) "
                          "VALUES (1, 1, NOW(), 50)"));
        TGravadorMensagens g;
        g->Respostas.push_back(true);
        TFrmFechamentoCaixa tela; // NCaixa still 1 from the last visit
        tela.show();
        // No lookup is needed: the screen works with the NCaixa already set and only wants the
        // name box not to be empty.
        Digitar(tela, "EdtCaixa", QStringLiteral("CAIXA 01"));
        Digitar(tela, "EdtDinheiro", QStringLiteral("-500,00"));
        Digitar(tela, "EdtDebito", QStringLiteral("-10,00"));
        Digitar(tela, "EdtPix", QStringLiteral("30"));
        Clicar(tela, "BtnFecharCaixa");
        QCOMPARE(g->Textos().last(), QStringLiteral("Caixa Fechado com Sucesso."));
        // Register 1 has older closed shifts by now, so the newest one is picked by the highest
        // MovimentoID. The cash of -500 is stored as 0, the debit of -10 as it is.
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT_WS('|', ValorFinal + 0e0, Dinheiro + 0e0, Debito + 0e0) "
                                    "FROM MovimentoCaixa "
                                    "WHERE CaixaID = 1 ORDER BY MovimentoID DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("70|0|-10")); // 50 (opening) + 0 - 10 + 30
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
        // The amount still reads 50, so the bad field stopped the closing before anything was
        // stored. The shift stays open for the next slot, which closes it by SQL.
        QCOMPARE(ValorInicial(1), 50.0); // still open
        QVERIFY(tela.isVisible());
    }

    // A register closed meanwhile (by another till): the withdrawal and the closing are refused in the
    // database's words, store nothing and stay open.
    void closedMeanwhileRefusals() {
        // The shift is ended through Adm, so the program is not told and learns of it only when it
        // tries to store something.
        Executar(Adm, QStringLiteral("UPDATE MovimentoCaixa SET DataFechamento = NOW() WHERE CaixaID = 1 AND "
                                     "DataFechamento IS NULL"));
        const auto contar = [this] { return Sql(QStringLiteral("SELECT COUNT(*) FROM Sangria")).toInt(); };
        const int sangrias = contar();
        TGravadorMensagens g;
        TFrmSangria sangria;
        sangria.show();
        Clicar(sangria, "btnNovo");
        Digitar(sangria, "EdtOperador", QStringLiteral("2"));
        Digitar(sangria, "EdtMotivo", QStringLiteral("DEPOSITO"));
        Digitar(sangria, "EdtValor", QStringLiteral("1,00"));
        g->Respostas = {true};
        Clicar(sangria, "BtnSalvar");
        QCOMPARE(g->Textos().last(), QStringLiteral("O caixa está fechado."));
        QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        // Compared with the count taken at the start, because earlier slots have already stored
        // withdrawals.
        QCOMPARE(contar(), sangrias);
        QVERIFY(sangria.isVisible());

        TFrmFechamentoCaixa fechamento; // NCaixa still 1 from the last visit
        fechamento.show();
        Digitar(fechamento, "EdtCaixa", QStringLiteral("CAIXA 01"));
        g->Respostas = {true};
        Clicar(fechamento, "BtnFecharCaixa");
        // The wording differs from that of the withdrawal, so each refusal can be traced to its
        // own operation.
        QCOMPARE(g->Textos().last(), QStringLiteral("O caixa já está fechado."));
        QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        QVERIFY(fechamento.isVisible());
    }

    // A whole shift - cash with change, debit, credit, Pix, cheque, other, two withdrawals - closed with
    // one cash shortage: the screen's total, the stored row and the closing report say the same to
    // the cent, booked and counted side by side.
    void closingScreenStoredRowAndReportAgree() {
        // Makes sure that no shift is open, whatever state was left behind; with none open it
        // changes no row. Without it the opening below could be refused.
        Executar(Adm, QStringLiteral("UPDATE MovimentoCaixa SET DataFechamento = NOW() WHERE CaixaID = 1 AND "
                                     "DataFechamento IS NULL"));
        QVERIFY(Abrir(1, 100.37));
        // Two sales tied to the open shift. The first is cash: 200 - 12.47 change = 187.53. The
        // second mixes the other means: 85.90 + 120.15 + 33.33 + 50 + 9.99 = 299.37. Uneven cents
        // make a rounding slip visible.
        Executar(Adm,
                 QStringLiteral(
                     "INSERT INTO PedidoVenda (CodEmpresa, Data, Vendedor, CaixaID, MovimentoID, Estatus, "
                     "TotalPedido, Dinheiro, Troco, Debito, Credito, Pix, Cheque, Outros, DataFechamento) "
                     "SELECT 1, NOW(), 2, 1, MovimentoID, 'FECHADO', v.Total, v.Dinheiro, v.Troco, v.Debito, "
                     "v.Credito, v.Pix, v.Cheque, v.Outros, NOW() FROM MovimentoCaixa, "
                     "(SELECT 187.53 AS Total, 200 AS Dinheiro, 12.47 AS Troco, 0 AS Debito, 0 AS Credito, "
                     "0 AS Pix, 0 AS Cheque, 0 AS Outros UNION ALL "
                     "SELECT 299.37, 0, 0, 85.9, 120.15, 33.33, 50, 9.99) v "
                     "WHERE CaixaID = 1 AND Aberto = 1"));
        // The two amounts must add up to 100,50 in the booked column. They stay below the cash on
        // hand, which is 100,37 + 200 - 12,47 = 287,90.
        for (double valor : {40.0, 60.5}) {
            TSangriaController c;
            c.SangriaModel->Valor = valor;
            c.SangriaModel->Caixa = 1;
            c.SangriaModel->Operador = 2;
            c.SangriaModel->Motivo = QStringLiteral("DEPOSITO");
            QVERIFY(c.inserir());
        }

        TGravadorMensagens g;
        TFrmFechamentoCaixa tela;
        Mostrar(tela);
        QuandoModal([](QDialog &consulta) {
            QTest::keyClicks(consulta.findChild<QLineEdit *>(QStringLiteral("EdtNome")),
                             QStringLiteral("caixa 01"));
            QTest::mouseClick(consulta.findChild<QPushButton *>(QStringLiteral("BtnConfirmar")),
                              Qt::LeftButton);
        });
        Clicar(tela, "BtnPesqCaixa");
        Opcao(tela, 1); // "Na Tela"
        // Fills each box with its booked total, so the boxes left untouched count as exact.
        Clicar(tela, "BtnResumoCaixa");
        // Comes after the summary, which would otherwise write the booked 200,00 over the counted
        // cash.
        Digitar(tela, "EdtDinheiro", QStringLiteral("190,00")); // 10,00 short
        // means, booked, counted, difference
        const char *const linhas[][4] = {
            {"Dinheiro", "200,00", "190,00", "-10,00"}, {"Debito", "85,90", "85,9", "0,00"},
            {"Credito", "120,15", "120,15", "0,00"},    {"Pix", "33,33", "33,33", "0,00"},
            {"Cheque", "50,00", "50", "0,00"},          {"Outros", "9,99", "9,99", "0,00"},
            {"Sangria", "100,50", "100,5", "0,00"},     {"Troco", "12,47", "12,47", "0,00"}};
        // The first column completes the control names, as in lblLancadoPix, EdtPix and
        // lblDiferencaPix. Boxes filled by the summary show bare numbers such as 85,9, the retyped
        // one keeps 190,00, and the labels have two decimals.
        for (const auto &l : linhas) {
            const QByteArray meio(l[0]);
            QCOMPARE(Controle<QLabel>(tela, "lblLancado" + meio)->text(), QString::fromLatin1(l[1]));
            QCOMPARE(Controle(tela, "Edt" + meio)->text(), QString::fromLatin1(l[2]));
            QCOMPARE(Controle<QLabel>(tela, "lblDiferenca" + meio)->text(), QString::fromLatin1(l[3]));
        }
        // 100,37 + 190 + 85,90 + 120,15 + 33,33 + 50 + 9,99 - 100,50 - 12,47
        QCOMPARE(Controle(tela, "EdtTotalDinheiro")->text(), QStringLiteral("476,77"));
        Fotos::Salvar(&tela, QStringLiteral("TFrmFechamentoCaixa-contado")); // to look at
        g->Respostas = {true};
        Clicar(tela, "BtnFecharCaixa");
        QCOMPARE(g->Textos().last(), QStringLiteral("Caixa Fechado com Sucesso."));

        // Counted and booked values are stored in separate columns, so the shortage survives the
        // closing: 190 counted beside 200 booked.
        QCOMPARE(Sql(QStringLiteral(
                         "SELECT CONCAT_WS('|', ValorFinal + 0e0, Dinheiro + 0e0, DinheiroLancado + 0e0, "
                         "Cheque + 0e0, ChequeLancado + 0e0, Sangria + 0e0, SangriaLancado + 0e0, "
                         "TrocoLancado + 0e0, PixLancado + 0e0) FROM MovimentoCaixa WHERE CaixaID = 1 "
                         "ORDER BY MovimentoID DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("476.77|190|200|50|50|100.5|100.5|12.47|33.33"));

        TCaixaController c;
        // The period runs from the start to the end of today, as the report selects by date. Later
        // rows of register 1 may lie in it too, since earlier slots closed shifts as well.
        c.CaixaModel->Dtaini = DataHora::InicioDoDia(DataHora::Agora());
        c.CaixaModel->Dtafim = DataHora::FimDoDia(DataHora::Agora());
        c.CaixaModel->Caixa = 1;
        QVERIFY(c.RelFechamento());
        // The report is built from the rows that RelFechamento just loaded into CdsMovimentoCaixa,
        // so that call has to come first.
        const TRelatorioPreparado r = ModelosRelatorio::Fechamento(DM->CdsMovimentoCaixa).Preparar();
        // The last page is read because the report covers the shifts closed earlier too, and the
        // one closed here is expected at the end.
        const QString pagina = r.TextoPagina(r.PageCount() - 1);
        // Tabs part the columns booked, counted and difference. Entries include the opening and
        // the counted cash: 100,37 + 190,00 + 299,37 = 589,74. Outflows are 100,50 + 12,47 =
        // 112,97, and the two differ by 476,77, the total on the screen and in the row.
        for (const char *trecho :
             {"Abertura\t100,37", "Dinheiro\t200,00\t190,00\t-10,00", "Débito\t85,90\t85,90\t0,00",
              "Crédito\t120,15\t120,15\t0,00", "Pix\t33,33\t33,33\t0,00", "Cheque\t50,00\t50,00\t0,00",
              "Outros\t9,99\t9,99\t0,00", "Total de Entradas\t589,74", "Sangria\t100,50\t100,50\t0,00",
              "Troco\t12,47\t12,47\t0,00", "Total de Saídas\t112,97", "Total Fechamento\t476,77"})
            QVERIFY2(pagina.contains(QString::fromUtf8(trecho)), trecho);
    }

    // Pictures to look at (not checked).
    void pictures() {
        TFrmSangria sangria;
        sangria.show();
        // Puts the form into entry mode first, so the picture shows it ready for input.
        Clicar(sangria, "btnNovo");
        Fotos::Salvar(&sangria, QStringLiteral("TFrmSangria"));
        TFrmFechamentoCaixa fechamento;
        fechamento.show();
        Fotos::Salvar(&fechamento, QStringLiteral("TFrmFechamentoCaixa"));
    }
};

// These tests create widgets, so they need the main that sets up a full QApplication.
QTEST_MAIN(TstSangriaFechamento)
#include "tst_sangria_fechamento.moc"
