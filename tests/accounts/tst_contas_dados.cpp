// Payables and receivables through their controllers, against the real server.
#include "DbFixture.h"
#include "TesteMensagens.h"
#include "UContasPagarController.h"
#include "UContasReceberController.h"
#include "UDataHora.h"

#include <QTest>

using namespace DbFixture;

namespace {
// Builds an amount from ten-thousandths, the unit of TMoeda's raw value: 25000000 is 2500.0000 and
// 12345678 is 1234.5678.
TMoeda Reais(std::int64_t decimilesimos) {
    return TMoeda::FromRaw(decimilesimos);
}
} // namespace

// Qt runs the slots in the order they are declared, over one database, so rows left by one test
// are there for the next. The operations go through the controllers and DM's tables, while Admin
// asks the server directly, which lets a test check what was stored without relying on the code
// under test.
class TstContasDados : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_contas_dados");
    TConexao Programa, Admin;
    std::unique_ptr<TDmTeste> Dm;
    int Fornecedor = 0;

    // The list must not be empty: the tests compare its size first, and a failed QCOMPARE leaves
    // the test before this is called.
    static TMensagemVista Ultima(const TGravadorMensagens &g) { return g->Vistas.last(); }

private slots:
    // The database has to be open before CriarDM connects the data module to it. A failure here
    // makes Qt skip the tests that follow.
    void initTestCase() {
        const QString erro = Abrir(Banco, Programa, Admin);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Dm = CriarDM(Banco);
        // MIN over no rows is NULL, which toInt turns into 0; the check below then stops the run
        // instead of letting the bills use a supplier that is not there.
        Fornecedor =
            Escalar(Admin, QStringLiteral("SELECT MIN(Codigo) FROM Fornecedor WHERE CodEmpresa = 1")).toInt();
        QVERIFY(Fornecedor > 0);
    }

    // A bill is stored with the session company, read back as stored, then settled by a change.
    void payableInsertedReadAndSettled() {
        // Takes the place of the message boxes until the test ends, so that nothing waits for an
        // answer and each text can be compared.
        TGravadorMensagens msg;
        {
            // Each step has a controller of its own inside braces, so the next one starts from a
            // new model and no field carries over.
            TContasPagarController c;
            QVERIFY(c.Consultar());
        }
        // Counted after a fresh load, to be compared with the list both before and after the
        // reload below.
        const int antes = DM->CdsContasPagar.RecordCount();
        {
            TContasPagarController c;
            auto &m = *c.ContasPagarModel;
            m.CodEmpresa = Empresa2; // the controller stamps the session company over it
            m.CnpjEmp = QString::fromLatin1(Cnpj2);
            m.Descricao = QStringLiteral("ALUGUEL DA LOJA");
            m.Emissao = DataHora::Encode(2026, 11, 10);
            m.Vencimento = DataHora::Encode(2026, 12, 10);
            m.Parcela = QStringLiteral("01");
            m.ValoraPagar = Reais(25000000);
            m.Fatura = QStringLiteral("4711");
            m.Prazo = 30;
            m.CodiFor = Fornecedor;
            m.CodFunc = 1;
            m.Numcheque = QStringLiteral("0");
            QVERIFY(c.Inserir());
        }
        // Exactly one message also shows that loading the list above said nothing.
        QCOMPARE(msg->Vistas.size(), 1);
        QCOMPARE(Ultima(msg).Texto, QStringLiteral("Dados gravados com sucesso."));
        QCOMPARE(Ultima(msg).Titulo, QStringLiteral("Vareko"));
        QCOMPARE(Ultima(msg).Icone, TIcone::Informacao);
        QCOMPARE(DM->CdsContasPagar.RecordCount(), antes); // an insertion does not reload the list

        {
            TContasPagarController c;
            QVERIFY(c.Consultar());
        }
        auto &t = DM->CdsContasPagar;
        QCOMPARE(t.RecordCount(), antes + 1);
        // The new bill is taken to be the last row; the fields compared below confirm it. Its
        // code, given by the database, is needed for the change further on.
        t.Last();
        const int codigo = static_cast<int>(t.FieldByName(QStringLiteral("Codigo")).AsInteger());
        QCOMPARE(t.FieldByName(QStringLiteral("Descricao")).AsString(), QStringLiteral("ALUGUEL DA LOJA"));
        QCOMPARE(t.FieldByName(QStringLiteral("Emissao")).AsDateTime(), DataHora::Encode(2026, 11, 10));
        QCOMPARE(t.FieldByName(QStringLiteral("Vencimento")).AsDateTime(), DataHora::Encode(2026, 12, 10));
        QCOMPARE(t.FieldByName(QStringLiteral("DataPagamento")).AsDateTime(), 0.0); // not given: no date
        QCOMPARE(t.FieldByName(QStringLiteral("ValoraPagar")).AsCurrency(), Reais(25000000));
        // A default TMoeda is zero: nothing has been paid yet.
        QCOMPARE(t.FieldByName(QStringLiteral("ValorPago")).AsCurrency(), TMoeda());
        QCOMPARE(t.FieldByName(QStringLiteral("Parcela")).AsString(), QStringLiteral("01"));
        QCOMPARE(t.FieldByName(QStringLiteral("Fatura")).AsString(), QStringLiteral("4711"));
        QCOMPARE(t.FieldByName(QStringLiteral("Prazo")).AsInteger(), 30);
        QCOMPARE(t.FieldByName(QStringLiteral("CodiFor")).AsInteger(), Fornecedor);
        QCOMPARE(t.FieldByName(QStringLiteral("CodFunc")).AsInteger(), 1);
        // Read from the server's table, to show that the row went to Empresa1 although the model
        // was given Empresa2.
        QCOMPARE(
            Escalar(Admin, QStringLiteral("SELECT CodEmpresa FROM ContasPagar WHERE Codigo = %1").arg(codigo))
                .toInt(),
            Empresa1);

        // Settling: amount paid (four decimals kept exactly) and payment date; the list is reloaded.
        msg->Vistas.clear();
        {
            TContasPagarController c;
            auto &m = *c.ContasPagarModel;
            m.Codigo = codigo;
            m.Descricao = QStringLiteral("ALUGUEL DA LOJA");
            m.Emissao = DataHora::Encode(2026, 11, 10);
            m.Vencimento = DataHora::Encode(2026, 12, 10);
            m.ValoraPagar = Reais(25000000);
            // 1234.5678 uses all four decimals: a value rounded to cents, 1234.5700, would fail
            // the comparison below.
            m.ValorPago = Reais(12345678);
            m.DataPagamento = DataHora::Encode(2026, 12, 9);
            m.Banco = QStringLiteral("ITAU");
            m.CodiFor = 0; // supplier removed: stored as none, read back as 0
            QVERIFY(c.Alterar());
        }
        QCOMPARE(msg->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        // The row is found by its code, as the reload may have left another one current.
        QVERIFY(t.Locate(QStringLiteral("Codigo"), QString::number(codigo)));
        QCOMPARE(t.FieldByName(QStringLiteral("ValorPago")).AsCurrency(), Reais(12345678));
        QCOMPARE(t.FieldByName(QStringLiteral("DataPagamento")).AsDateTime(), DataHora::Encode(2026, 12, 9));
        QCOMPARE(t.FieldByName(QStringLiteral("Banco")).AsString(), QStringLiteral("ITAU"));
        QCOMPARE(t.FieldByName(QStringLiteral("CodiFor")).AsInteger(), 0);
        // The insertion stored 1 and this model never set CodFunc: a change writes the field's
        // default over the old value and does not keep it.
        QCOMPARE(t.FieldByName(QStringLiteral("CodFunc")).AsInteger(), 0);
    }

    // Refused saves answer false with the error message and change nothing.
    void payableSaveFailures_data() {
        // The values in each row below follow the order of these columns, and their types must be
        // those QFETCH names, hence the explicit qint64.
        QTest::addColumn<bool>("alterar");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<int>("fornecedor");
        QTest::addColumn<qint64>("valor");
        QTest::newRow("unknown supplier") << false << 0 << 999999 << qint64(10000);
        // Supplier 0 means none and is accepted, which leaves the amount, -1.0000, as the only
        // cause of refusal.
        QTest::newRow("negative amount") << false << 0 << 0 << qint64(-10000);
        // The amount is a valid 1.0000 and no supplier is given, so the unknown code is what gets
        // refused.
        QTest::newRow("change of a bill that does not exist") << true << 999999 << 0 << qint64(10000);
    }
    void payableSaveFailures() {
        QFETCH(bool, alterar);
        QFETCH(int, codigo);
        QFETCH(int, fornecedor);
        QFETCH(qint64, valor);
        TGravadorMensagens msg;
        const QVariant antes = Escalar(Admin, QStringLiteral("SELECT COUNT(*) FROM ContasPagar"));
        TContasPagarController c;
        c.ContasPagarModel->Codigo = codigo;
        c.ContasPagarModel->Descricao = QStringLiteral("RECUSADA");
        c.ContasPagarModel->CodiFor = fornecedor;
        c.ContasPagarModel->ValoraPagar = Reais(valor);
        // Only the chosen operation runs, and it has to answer false.
        QVERIFY(!(alterar ? c.Alterar() : c.Inserir()));
        QCOMPARE(msg->Vistas.size(), 1);
        QCOMPARE(Ultima(msg).Texto, QStringLiteral("Erro ao gravados os dados."));
        QCOMPARE(Ultima(msg).Titulo, QStringLiteral("Vareko"));
        QCOMPARE(Ultima(msg).Icone, TIcone::Erro);
        // An unchanged count shows that a refused insertion left no row behind.
        QCOMPARE(Escalar(Admin, QStringLiteral("SELECT COUNT(*) FROM ContasPagar")), antes);
    }

    // Needs at least one bill in the table; payableInsertedReadAndSettled, which runs earlier,
    // leaves one. The newest is taken by its highest code.
    void payableDeleted() {
        TGravadorMensagens msg;
        const int codigo = Escalar(Admin, QStringLiteral("SELECT MAX(Codigo) FROM ContasPagar")).toInt();
        QVERIFY(codigo > 0);
        TContasPagarController c;
        c.ContasPagarModel->Codigo = codigo;
        QVERIFY(c.Excluir());
        // Escalar gives an invalid QVariant when the query finds no row, which is how the deletion
        // is seen.
        QVERIFY(
            !Escalar(Admin, QStringLiteral("SELECT Codigo FROM ContasPagar WHERE Codigo = %1").arg(codigo))
                 .isValid());
        QVERIFY(!c.Excluir()); // gone already
        // Unlike the saves, a deletion shows no message, whether it worked or was refused.
        QVERIFY(msg->Vistas.isEmpty());
    }

    // A receivable: both saves reload the list; DataTransacao is what the caller sends, NF stays empty.
    void receivableInsertedChangedAndDeleted() {
        TGravadorMensagens msg;
        auto &t = DM->CdsContasReceber;
        // Closed first, so that rows found in it after the insertion can only come from the reload
        // made by Inserir.
        t.Close();
        // Has a time of day as well as a date, so a column that kept the date alone would fail the
        // comparison.
        const double quando = DataHora::Encode(2026, 12, 1, 9, 30, 15);
        {
            TContasReceberController c;
            auto &m = *c.ContasReceberModel;
            m.Descricao = QStringLiteral("VENDA A PRAZO");
            m.Emissao = DataHora::Encode(2026, 12, 1);
            m.TipoPagamento = QStringLiteral("Pix");
            m.DataTransacao = quando;
            m.Valorareceber = Reais(12345000);
            m.Fatura = QStringLiteral("0");
            m.Numcheque = QStringLiteral("0");
            QVERIFY(c.Inserir());
        }
        QVERIFY(!t.IsEmpty()); // reloaded by the insertion
        t.Last();
        const int codigo = static_cast<int>(t.FieldByName(QStringLiteral("Codigo")).AsInteger());
        QCOMPARE(t.FieldByName(QStringLiteral("Descricao")).AsString(), QStringLiteral("VENDA A PRAZO"));
        QCOMPARE(t.FieldByName(QStringLiteral("Valorareceber")).AsCurrency(), Reais(12345000));
        QCOMPARE(t.FieldByName(QStringLiteral("TipoPagamento")).AsString(), QStringLiteral("Pix"));
        // Vencimento was never set: it reads back as 0.0, the value for no date.
        QCOMPARE(t.FieldByName(QStringLiteral("Vencimento")).AsDateTime(), 0.0);
        QCOMPARE(t.FieldByName(QStringLiteral("DataTransacao")).AsDateTime(), quando);
        // QString() equals an empty string, so this accepts a null or an empty NF.
        QCOMPARE(t.FieldByName(QStringLiteral("NF")).AsString(), QString());

        // Another day and another time than the insertion's: the comparison fails if the change
        // keeps the old moment or puts the current one in its place.
        const double depois = DataHora::Encode(2026, 12, 20, 17, 5, 0);
        {
            TContasReceberController c;
            auto &m = *c.ContasReceberModel;
            m.Codigo = codigo;
            m.Descricao = QStringLiteral("VENDA A PRAZO");
            m.TipoPagamento = QStringLiteral("Dinheiro");
            m.DataTransacao = depois;
            m.Valorareceber = Reais(12345000);
            m.ValorRecebido = Reais(12345000);
            m.DataRecebimento = DataHora::Encode(2026, 12, 20);
            QVERIFY(c.Alterar());
        }
        // No Consultar in between: the row has its new values only because Alterar reloaded the
        // list.
        QVERIFY(t.Locate(QStringLiteral("Codigo"), QString::number(codigo)));
        QCOMPARE(t.FieldByName(QStringLiteral("ValorRecebido")).AsCurrency(), Reais(12345000));
        QCOMPARE(t.FieldByName(QStringLiteral("DataRecebimento")).AsDateTime(),
                 DataHora::Encode(2026, 12, 20));
        QCOMPARE(t.FieldByName(QStringLiteral("DataTransacao")).AsDateTime(), depois);
        QCOMPARE(t.FieldByName(QStringLiteral("TipoPagamento")).AsString(), QStringLiteral("Dinheiro"));
        // One message for the insertion and one for the change. The extra parentheses keep the
        // commas inside the braces from splitting the macro's arguments.
        QCOMPARE(msg->Textos(), (QStringList{QStringLiteral("Dados gravados com sucesso."),
                                             QStringLiteral("Dados gravados com sucesso.")}));

        msg->Vistas.clear();
        {
            TContasReceberController c;
            c.ContasReceberModel->Codigo = codigo;
            // A raw -1 is -0.0001, the smallest negative amount there is: the limit lies exactly
            // at zero.
            c.ContasReceberModel->ValorRecebido = Reais(-1);
            QVERIFY(!c.Alterar());
            // Succeeds because the refused change left the row in place; the second call then
            // finds nothing to delete.
            QVERIFY(c.Excluir());
            QVERIFY(!c.Excluir());
            QVERIFY(!c.Alterar()); // gone
        }
        // Two errors for four calls: they belong to the two changes, as Excluir adds none.
        QCOMPARE(msg->Textos(), (QStringList{QStringLiteral("Erro ao gravados os dados."),
                                             QStringLiteral("Erro ao gravados os dados.")}));
        QCOMPARE(msg->Vistas.first().Icone, TIcone::Erro);
        // Loads the list again, so the row's absence is the server's answer and not that of an
        // older copy.
        TContasReceberController c;
        QVERIFY(c.Consultar());
        QVERIFY(!t.Locate(QStringLiteral("Codigo"), QString::number(codigo)));
    }
};

// Starts the tests without a GUI application. A real message box could not be created here, so the
// tests that save or delete install the recorder first.
QTEST_GUILESS_MAIN(TstContasDados)
#include "tst_contas_dados.moc"
