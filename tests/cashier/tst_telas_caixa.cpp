// The register records and the opening, driven as an operator would, against the real server.
#include "DbFixture.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteModal.h"
#include "TesteSessao.h"
#include "UAberturaCaixa.h"
#include "UCaixa.h"
#include "UCaixaController.h"
#include "UConsultaCaixa.h"
#include "UDataHora.h"
#include "UTelas.h"
#include "UTelasCaixa.h"
#include "UTelasPessoas.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace DbFixture;

namespace {
// Drives the register and opening screens through their own controls, then checks the outcome
// three ways: the messages recorded, the fields on screen and the rows read back through an
// administrator connection. The test methods share one database and are not independent. Register
// 1 is opened with 150.5 in one of them, and the later ones rely on that open shift, first to be
// refused a second opening and then to be the only register the closing's look-up lists. Keep
// their order, since Qt Test runs the slots as declared.
const QString Banco = QStringLiteral("vareko_t_telas_caixa");
} // namespace

// Sessao holds the program's session and Adm the connection the checks read through. Both live for
// the whole run, while each test builds its own screens and its own message recorder.
class TstTelasCaixa : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    // Unusable until initTestCase has configured and connected it; Sql and Turnos depend on it.
    TConexao Adm;

    // Looks a control up by object name and type. A wrong name or type ends the whole run through
    // qFatal, so callers can use the result without a null check. The type defaults to QLineEdit,
    // which is why the edits are fetched without a template argument.
    template <class T = QLineEdit> static T *Controle(QWidget &tela, const char *nome) {
        T *c = tela.findChild<T *>(QLatin1String(nome));
        if (!c) qFatal("no control %s", nome);
        return c;
    }
    static void Clicar(QWidget &tela, const char *botao) {
        QTest::mouseClick(Controle<QPushButton>(tela, botao), Qt::LeftButton);
    }
    // Clears first because the screens come up with values already in some edits. An empty text
    // therefore just leaves the edit blank, which the "no amount" and "no register" rows rely on.
    static void Digitar(QWidget &tela, const char *edit, const QString &texto) {
        QLineEdit *e = Controle(tela, edit);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    QVariant Sql(const QString &sql) { return Escalar(Adm, sql); }
    // Asks the program's own controller instead of SQL, so the tests see the amount as the program
    // reads it. The -1 marks a failed query and keeps it distinct from a register opened with 0.
    static double ValorInicial(int caixa) {
        TCaixaController c;
        c.CaixaModel->CaixaId = caixa;
        return c.ConsultaValorInicial() ? c.CaixaModel->ValorInicial.ToDouble() : -1;
    }
    // Counts every shift, open or closed, so a before and after comparison reveals any row added.
    int Turnos() { return Sql(QStringLiteral("SELECT COUNT(*) FROM MovimentoCaixa")).toInt(); }

private slots:
    void initTestCase() {
        // The session comes first: its error is checked before the administrator connects to the
        // same database.
        Sessao = std::make_unique<TSessaoTeste>(Banco);
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(Banco));
        Adm.Conectar();
        // Registration has to precede the tests that create a screen from its class name through
        // Telas::Criar.
        RegistrarTelasCaixa();
        RegistrarTelasPessoas();
    }

    // --- records
    void registerRecords() {
        TGravadorMensagens g;
        TFrmCaixa tela;
        tela.show();
        QCOMPARE(Controle(tela, "EdtNome")->text(), QStringLiteral("CAIXA 01"));
        Clicar(tela, "btnNovo");
        // Modo is state outside the screen object: "Inserir" after btnNovo, and empty again once
        // the save has gone through.
        QCOMPARE(UCaixa::Modo, QStringLiteral("Inserir"));
        QVERIFY(Controle(tela, "EdtCodigo")->text().isEmpty());
        QTest::keyClicks(Controle(tela, "EdtNome"), QStringLiteral("caixa 03"));
        QTest::keyClicks(Controle(tela, "edtLozalizacao"), QStringLiteral("fundos"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        // One string checks two things: code 3 followed by the place, typed as "fundos" and stored
        // in capitals, gives "3FUNDOS".
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT(CaixaID, Localizacao) FROM Caixa WHERE NomeCaixa = 'CAIXA 03'"))
                .toString(),
            QStringLiteral("3FUNDOS"));
        QVERIFY(UCaixa::Modo.isEmpty());
        QVERIFY(!Controle<QWidget>(tela, "PnCadastro")->isEnabled());

        Clicar(tela, "btnAlterar");
        // Typing the name in the search edit is enough to bring up the record; the code 3 confirms
        // it before anything is changed.
        Digitar(tela, "EdtPesquisar", QStringLiteral("caixa 03"));
        QCOMPARE(Controle(tela, "EdtCodigo")->text(), QStringLiteral("3"));
        Digitar(tela, "edtLozalizacao", QStringLiteral("deposito"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(Sql(QStringLiteral("SELECT Localizacao FROM Caixa WHERE CaixaID = 3")).toString(),
                 QStringLiteral("DEPOSITO"));

        Clicar(tela, "btnAlterar");
        Digitar(tela, "EdtPesquisar", QStringLiteral("caixa 03"));
        // The answer must be queued before the click, because the question is asked while the
        // click is being handled.
        g->Respostas.push_back(true);
        Clicar(tela, "BtnExcluir");
        // Skips the messages at positions 0 and 1, left by the two saves above, so that just the
        // question and its result are compared.
        QCOMPARE(g->Textos().mid(2), (QStringList{QStringLiteral("Deseja excluir o registro?"),
                                                  QStringLiteral("Registro apagado com sucesso.")}));
        QCOMPARE(Sql(QStringLiteral("SELECT Ativo FROM Caixa WHERE CaixaID = 3")).toInt(), 0);
    }

    // --- opening
    void openingRefusals_data() {
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no amount") << "CAIXA 01"
                                   << ""
                                   << "Informe o valor Inicial.";
        // An unknown name and an empty one, two rows below, are refused with the same text.
        QTest::newRow("unknown register") << "CAIXA 99"
                                          << "100"
                                          << "Caixa não encontrado.";
        QTest::newRow("no register") << ""
                                     << "100"
                                     << "Caixa não encontrado.";
        QTest::newRow("negative amount") << "CAIXA 01"
                                         << "-5"
                                         << "Valor inicial inválido.";
        // The message quotes the typed text, so "cem" appears inside the expected string.
        QTest::newRow("not a number") << "CAIXA 01"
                                      << "cem"
                                      << "'cem' não é um valor numérico válido";
    }
    void openingRefusals() {
        QFETCH(QString, caixa);
        QFETCH(QString, valor);
        QFETCH(QString, mensagem);
        TGravadorMensagens g;
        const int antes = Turnos();
        TFrmAberturaCaixa tela;
        tela.show();
        Digitar(tela, "edtCaixa", caixa);
        Digitar(tela, "EdtValorInicial", valor);
        Clicar(tela, "BtnConfirmar");
        // Comparing the whole list also proves that no second message followed the refusal.
        QCOMPARE(g->Textos(), QStringList{mensagem});
        QCOMPARE(Turnos(), antes);
        QVERIFY(tela.isVisible());
    }

    void openingThenSellingOnThatRegister() {
        TGravadorMensagens g;
        TFrmAberturaCaixa tela;
        tela.show();
        QCOMPARE(Controle(tela, "edtCaixa")->text(), QStringLiteral("CAIXA 01"));
        QCOMPARE(Controle(tela, "EdtOperador")->text(), QStringLiteral("gerente"));
        // The decimal comma is part of the test: "150,5" must be read back as 150.5.
        QTest::keyClicks(Controle(tela, "EdtValorInicial"), QStringLiteral("150,5"));
        Clicar(tela, "BtnConfirmar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("O caixa está aberto.")});
        QVERIFY(!tela.isVisible());
        QCOMPARE(ValorInicial(1), 150.5);
        // nobody chosen through the lookup: the staff member linked to the logged-in user
        QCOMPARE(Sql(QStringLiteral("SELECT CodFunc FROM MovimentoCaixa WHERE CaixaID = 1 AND Aberto = 1"))
                     .toInt(),
                 1);
        // the till can start a sale on it
        QVERIFY(Gateway::TentarExecutar(
            DM->Conn,
            QStringLiteral(
                "Call SP_InserirPedidoVenda "
                "(:Data,:Vendedor,:Cliente,:TotalDesconto,:TotalPedido,:Caixa,:CodEmpresa,:CodCnpj) "),
            [](TQuery &q) {
                q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora::Agora());
                q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
                q.ParamByName(QStringLiteral("TotalDesconto")).SetAsFloat(0);
                q.ParamByName(QStringLiteral("TotalPedido")).SetAsFloat(0);
                // The call passes the register and no shift, so the join below shows that the sale
                // was tied to register 1's open shift.
                q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
            }));
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM PedidoVenda p JOIN MovimentoCaixa m ON "
                                    "m.MovimentoID = p.MovimentoID "
                                    "WHERE m.CaixaID = 1 AND m.Aberto = 1"))
                     .toInt(),
                 1);
    }

    // Opening a register that is open already is refused in the database's words; the screen stays
    // with its values, the register with its opening amount.
    void openingAnOpenRegisterSaysSo() {
        TGravadorMensagens g;
        TFrmAberturaCaixa tela;
        tela.show();
        QTest::keyClicks(Controle(tela, "EdtValorInicial"), QStringLiteral("80"));
        Clicar(tela, "BtnConfirmar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("O caixa já está aberto.")});
        QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        QVERIFY(tela.isVisible());
        QCOMPARE(Controle(tela, "EdtValorInicial")->text(), QStringLiteral("80"));
        // Still 150.5, so the refused 80 did not replace the first amount.
        QCOMPARE(ValorInicial(1), 150.5);
    }

    void zeroOpeningByChosenOperatorCountsAsClosed() {
        TGravadorMensagens g;
        TFrmAberturaCaixa tela;
        tela.show();
        // Set up before the click, since the look-up is modal and has to be answered while it is
        // open.
        QuandoModal([](QDialog &consulta) {
            QCOMPARE(consulta.property("Tela").toString(), QStringLiteral("AberturaCaixa"));
            QTest::keyClicks(consulta.findChild<QLineEdit *>(QStringLiteral("EdtNome")),
                             QStringLiteral("joao"));
            QTest::mouseClick(consulta.findChild<QPushButton *>(QStringLiteral("BtnConfirmar")),
                              Qt::LeftButton);
        });
        Clicar(tela, "BtnPesqOperador");
        QCOMPARE(Controle(tela, "EdtOperador")->text(), QStringLiteral("caixa"));
        // Nothing is typed into edtCaixa here; CAIXA 02 is in place once the operator has been
        // chosen.
        QCOMPARE(Controle(tela, "edtCaixa")->text(), QStringLiteral("CAIXA 02"));
        // Zero is accepted as an amount, unlike an empty edit or -5 in the refusals.
        QTest::keyClicks(Controle(tela, "EdtValorInicial"), QStringLiteral("0"));
        Clicar(tela, "BtnConfirmar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("O caixa está aberto.")});
        QCOMPARE(Sql(QStringLiteral("SELECT CodFunc FROM MovimentoCaixa WHERE CaixaID = 2 AND Aberto = 1"))
                     .toInt(),
                 2);
        // The program's own CodFunc must agree with the staff code stored in the shift.
        QCOMPARE(CodFunc, 2);
        QCOMPARE(ValorInicial(2), 0.0); // read as closed by the till and the closing
        // the closing's register lookup lists only register 1, opened with an amount
        QDialog dono;
        auto *consulta = Telas::Criar(QStringLiteral("TFrmConsultaCaixa"), &dono);
        // Names the closing as the caller, in the same property the opening sets to
        // "AberturaCaixa".
        consulta->setProperty("Tela", QStringLiteral("FechaCaixa"));
        consulta->show();
        // Register 2 has an open shift too, but its amount is 0, so one record is expected and it
        // must be register 1.
        QCOMPARE(DM->CdsCaixa.RecordCount(), 1);
        QCOMPARE(DM->CdsCaixa.FieldByName(QStringLiteral("CaixaID")).AsInteger(), 1);
        delete consulta;
    }

    // Pictures to look at (not checked).
    void pictures() {
        const auto foto = [](QDialog &tela, const char *nome) {
            tela.show();
            Fotos::Salvar(&tela, QStringLiteral("%1").arg(QLatin1String(nome)));
        };
        TFrmCaixa caixa;
        foto(caixa, "TFrmCaixa");
        TFrmAberturaCaixa abertura;
        foto(abertura, "TFrmAberturaCaixa");
        QDialog dono;
        auto *consulta = Telas::Criar(QStringLiteral("TFrmConsultaCaixa"), &dono);
        foto(*consulta, "TFrmConsultaCaixa");
        delete consulta;
    }
};

QTEST_MAIN(TstTelasCaixa)
#include "tst_telas_caixa.moc"
