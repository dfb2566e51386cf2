// Staff: the writes with their two-stage messages, the list, and what reaches the database.
#include "DbFixture.h"
#include "TesteMensagens.h"
#include "UDataHora.h"
#include "UVendedorController.h"

#include <QTest>

using namespace DbFixture;

// The tests follow one member through insert, change, refusal, failed connection and delete, in
// the order declared. They find this member by the highest code, so one left out or moved would
// make the others work on one of the demo staff.
class TstVendedor : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_vendedor");
    // Kept for the life of the test object, since the controllers and the lists read through `DM`
    // are used in every test.
    std::unique_ptr<TDmTeste> Dm;
    TConexao Adm;

    // Fills in what a valid member needs and leaves code, login, sex, birth and dismissal dates at
    // the model's defaults. The insert test relies on those defaults to see what a blank value
    // becomes in the table.
    static void Preencher(TVendedorModel &m, const QString &nome) {
        m.Nome = nome;
        m.Cargo = QStringLiteral("REPOSITOR");
        m.Fone = QStringLiteral("19991112222");
        m.CPF = QStringLiteral("111.444.777-35");
        m.Salario = TMoeda::FromDouble(1500.5);
        m.Numero = 12;
        m.DataAdmissao = DataHora::Encode(2024, 2, 1);
    }
    // A NULL column gives a null value, and a missing row gives an invalid one. An invalid value
    // also counts as null, so `isNull()` says something about the column only when the row exists;
    // the delete test uses `isValid()` instead.
    QVariant Coluna(const QString &coluna, int codigo) {
        return Escalar(Adm,
                       QStringLiteral("SELECT %1 FROM Vendedor WHERE Codigo = %2").arg(coluna).arg(codigo));
    }
    // The newest member, as codes grow with each insert. On an empty table MAX is NULL and this
    // gives 0.
    int UltimoCodigo() { return Escalar(Adm, QStringLiteral("SELECT MAX(Codigo) FROM Vendedor")).toInt(); }

private slots:
    // The database is opened before the data module is created on it. Only `Adm` is kept for the
    // tests; `prog` closes when this function ends.
    void initTestCase() {
        TConexao prog;
        const QString erro = Abrir(Banco, prog, Adm);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Dm = CriarDM(Banco);
    }

    void insertSendsBlankDatesAsNullsAndReloads() {
        TGravadorMensagens g;
        TVendedorController c;
        Preencher(*c.FuncionarioModel, QStringLiteral("ANA PAULA"));
        c.FuncionarioModel->Status = QStringLiteral("DEMITIDO"); // an insert never sends a status
        QVERIFY(c.Inserir());
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Pedido de Venda"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Informacao);

        const int codigo = UltimoCodigo();
        for (const char *data : {"Nascimento", "DataDemissao"})
            QVERIFY2(Coluna(QString::fromLatin1(data), codigo).isNull(), data);
        QCOMPARE(Coluna(QStringLiteral("Salario"), codigo).toDouble(), 1500.5);
        // The model said DEMITIDO, but the row starts as ATIVO.
        QCOMPARE(Coluna(QStringLiteral("Status"), codigo).toString(), QStringLiteral("ATIVO"));
        QCOMPARE(Coluna(QStringLiteral("Sexo"), codigo).toString(), QString()); // no sex chosen: empty text
        QVERIFY(Coluna(QStringLiteral("Codlogin"), codigo).isNull());           // 0: no user account
        // The list was reloaded and carries the new member.
        DM->CdsVendedor.Last();
        QCOMPARE(DM->CdsVendedor.FieldByName(QStringLiteral("Codigo")).AsInteger(), codigo);
        QCOMPARE(DM->CdsVendedor.FieldByName(QStringLiteral("Operador")).AsString(),
                 QStringLiteral("ANA PAULA"));
        // A NULL date reads as empty text in the list, not as some zero date.
        QCOMPARE(DM->CdsVendedor.FieldByName(QStringLiteral("Nascimento")).AsString(), QString());
    }

    // Changes the row inserted by the test before. The code put in the model selects that row, and
    // the same code is used afterwards to check it.
    void changeKeepsCodeAndLinksLogin() {
        TGravadorMensagens g;
        const int codigo = UltimoCodigo();
        TVendedorController c;
        Preencher(*c.FuncionarioModel, QStringLiteral("ANA PAULA SOUZA"));
        c.FuncionarioModel->Codigo = codigo;
        c.FuncionarioModel->Codlogin = 2;
        c.FuncionarioModel->Sexo = QLatin1Char('F');
        c.FuncionarioModel->Nascimento = DataHora::Encode(1990, 5, 17);
        QVERIFY(c.Alterar());
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        QCOMPARE(Coluna(QStringLiteral("Nome"), codigo).toString(), QStringLiteral("ANA PAULA SOUZA"));
        QCOMPARE(Coluna(QStringLiteral("Sexo"), codigo).toString(), QStringLiteral("F"));
        // No status was set for the change, and the row keeps the one it had.
        QCOMPARE(Coluna(QStringLiteral("Status"), codigo).toString(), QStringLiteral("ATIVO"));
        // Moves the list to the changed member first, because the fields below are read from its
        // current row. Login and register names are not in the model: code 2 brings "caixa" and
        // CAIXA 02.
        QVERIFY(DM->CdsVendedor.Locate(QStringLiteral("Codigo"), QString::number(codigo)));
        QCOMPARE(DM->CdsVendedor.FieldByName(QStringLiteral("Login")).AsString(), QStringLiteral("caixa"));
        QCOMPARE(DM->CdsVendedor.FieldByName(QStringLiteral("CodLogin")).AsInteger(), 2);
        QCOMPARE(DM->CdsVendedor.FieldByName(QStringLiteral("NomeCaixa")).AsString(),
                 QStringLiteral("CAIXA 02"));
        QCOMPARE(DM->CdsVendedor.FieldByName(QStringLiteral("Nascimento")).AsString(),
                 QStringLiteral("17/05/1990"));
    }

    // The procedure's refusal comes first with the stage that failed, then the controller's text.
    void refusedWriteShowsBothMessages_data() {
        // The two expected texts differ only in the capital of "Dados", so the exact comparison
        // tells which operation spoke.
        QTest::addColumn<bool>("novo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("insert") << true << QStringLiteral("Erro ao gravados os Dados.");
        QTest::newRow("change") << false << QStringLiteral("Erro ao gravados os dados.");
    }
    void refusedWriteShowsBothMessages() {
        QFETCH(bool, novo);
        QFETCH(QString, texto);
        TGravadorMensagens g;
        const int antes = DM->CdsVendedor.RecordCount();
        TVendedorController c;
        // Everything else is filled in, so the missing name is the only reason for a refusal. The
        // code set next matters to the change, which needs an existing row.
        Preencher(*c.FuncionarioModel, QString()); // no name
        c.FuncionarioModel->Codigo = UltimoCodigo();
        QVERIFY(!(novo ? c.Inserir() : c.Alterar()));
        QCOMPARE(g->Textos(),
                 (QStringList{
                     QStringLiteral("Erro ao executar a stored procedure: Informe o nome do funcionário."),
                     texto}));
        // The first message carries no icon; the controller's own, which follows, is shown as an
        // error.
        QCOMPARE(g->Vistas[0].Icone, TIcone::Nenhum);
        QCOMPARE(g->Vistas[1].Titulo, QStringLiteral("Pedido de Venda"));
        QCOMPARE(g->Vistas[1].Icone, TIcone::Erro);
        QCOMPARE(DM->CdsVendedor.RecordCount(), antes);
    }

    void unreachableServerIsAConnectionError() {
        TGravadorMensagens g;
        TParametrosConexao p = Lumetra(Banco);
        // No server listens at this path, so each new attempt to connect fails.
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
        TVendedorController c;
        c.FuncionarioModel->Codigo = UltimoCodigo();
        // The results are kept in variables and checked only after the good settings are back. A
        // failed check leaves the function at once and would otherwise leave the shared connection
        // broken for the next test.
        const bool excluiu = c.Excluir();
        const int linhas = DM->CdsVendedor.RecordCount();
        const bool consultou = c.Consulta();
        DM->Conn.Configurar(Lumetra(Banco));
        QVERIFY(!excluiu);
        // One message for two failed calls: the delete reports the lost connection, and the failed
        // query only returns false.
        QCOMPARE(g->Vistas.size(), 1);
        // Only the beginning is compared, because the text that follows the colon comes from the
        // connection error itself.
        QVERIFY2(g->Vistas[0].Texto.startsWith(QStringLiteral("Erro ao conectar ao banco de dados: ")),
                 qPrintable(g->Vistas[0].Texto));
        // A failed query leaves the list as it was.
        QVERIFY(!consultou);
        QCOMPARE(DM->CdsVendedor.RecordCount(), linhas);
    }

    void deleteRemovesOnlyThatMember() {
        TGravadorMensagens g;
        const int codigo = UltimoCodigo();
        TVendedorController c;
        c.FuncionarioModel->Codigo = codigo;
        QVERIFY(c.Excluir());
        // The controller says nothing after a successful delete; the message that the staff screen
        // shows at that point is not among those recorded here.
        QVERIFY(g->Vistas.isEmpty());
        QVERIFY(!Coluna(QStringLiteral("Codigo"), codigo).isValid());
        // Again: nothing left to delete, the procedure's message is shown.
        QVERIFY(!c.Excluir());
        QCOMPARE(g->Textos(), QStringList{QStringLiteral(
                                  "Erro ao executar a stored procedure: Funcionário não encontrado.")});
        QVERIFY(c.Consulta());
        // Also shows that the other rows were left alone, and that the members added by the
        // earlier tests are gone.
        QCOMPARE(DM->CdsVendedor.RecordCount(), 2); // the demo staff
    }
};

// No window is opened here, so the test runs without a graphical application; messages are
// recorded and not displayed.
QTEST_GUILESS_MAIN(TstVendedor)
#include "tst_vendedor.moc"
