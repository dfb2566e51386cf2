// Loading the session company.
#include "DbFixture.h"
#include "UEmpresaController.h"

#include <QTest>

using namespace DbFixture;

// Checks that the session company is loaded by code and CNPJ together, and what remains in
// DM->CdsEmpresa when nothing matches or the database fails. The tests share one database and one
// data module, both prepared in initTestCase, so a test that changes the connection must restore
// it.
class TstEmpresa : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_empresa");
    std::unique_ptr<TDmTeste> Dm;

    // Uses a new controller for each call. The result is read from DM->CdsEmpresa afterwards, so
    // it outlives the controller.
    static bool Consultar(int codigo, const QString &cnpj) {
        TEmpresaController c;
        c.EmpresaModel->CodigoEmpresa = codigo;
        c.EmpresaModel->CNPJ = cnpj;
        return c.Consultar();
    }

private slots:
    void initTestCase() {
        // Ambiente returns a text only when something is lacking, and that text becomes the
        // failure message.
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        QString erro;
        QVERIFY2(CriarBanco(Banco, &erro), qPrintable(erro));
        Dm = CriarDM(Banco, false);
    }

    void loadsActiveCompany() {
        QVERIFY(Consultar(Empresa1, QString::fromLatin1(Cnpj1)));
        QCOMPARE(DM->CdsEmpresa.RecordCount(), 1);
        QCOMPARE(DM->CdsEmpresa.FieldByName(QStringLiteral("CodigoEmpresa")).AsInteger(), Empresa1);
        // "Cnpj" and "CNPJ" are one column.
        QCOMPARE(DM->CdsEmpresa.FieldByName(QStringLiteral("CNPJ")).AsString(), QString::fromLatin1(Cnpj1));
        QCOMPARE(DM->CdsEmpresa.FieldByName(QStringLiteral("cnpj")).AsString(), QString::fromLatin1(Cnpj1));
        for (const char *coluna : {"RazaoSocial", "Endereco", "Numero"})
            QVERIFY2(!DM->CdsEmpresa.FieldByName(QString::fromLatin1(coluna)).AsString().isEmpty(), coluna);
        QCOMPARE(DM->CodEmpresa(), Empresa1);
        QCOMPARE(DM->CodCnpj(), QString::fromLatin1(Cnpj1));
    }

    void noCompanyLeavesTableOpenAndEmpty_data() {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("cnpj");
        QTest::newRow("inactive company") << 3 << QStringLiteral("33.444.555/0001-00");
        // Both values exist, but in different companies, so a match on just one of them is not
        // enough.
        QTest::newRow("code of one, CNPJ of another") << Empresa1 << QString::fromLatin1(Cnpj2);
        QTest::newRow("unknown code") << 999 << QString::fromLatin1(Cnpj1);
        // The quotes must reach the database as part of the value. If they were read as SQL, the
        // condition would hold and a company would be found.
        QTest::newRow("CNPJ with SQL") << Empresa1 << QStringLiteral("' OR '1'='1");
    }
    void noCompanyLeavesTableOpenAndEmpty() {
        QFETCH(int, codigo);
        QFETCH(QString, cnpj);
        QVERIFY(!Consultar(codigo, cnpj));
        // An open table with no rows still has its columns, so code that looks up a field keeps
        // working.
        QVERIFY(DM->CdsEmpresa.Active());
        QVERIFY(DM->CdsEmpresa.IsEmpty());
        QVERIFY(DM->CdsEmpresa.TemCampo(QStringLiteral("RazaoSocial")));
    }

    void databaseErrorIsNotCaught() {
        // Loads a company first, so that there is a row the failed call could lose.
        QVERIFY(Consultar(Empresa1, QString::fromLatin1(Cnpj1)));
        TParametrosConexao p = Lumetra(Banco);
        // A socket path that does not exist makes the next connection fail.
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
        QVERIFY_THROWS_EXCEPTION(EBancoDados, Consultar(Empresa1, QString::fromLatin1(Cnpj1)));
        // The session company stays as it was.
        QCOMPARE(DM->CdsEmpresa.RecordCount(), 1);
        // Points the shared connection back at the test database for whatever uses it next.
        DM->Conn.Configurar(Lumetra(Banco));
    }
};

QTEST_GUILESS_MAIN(TstEmpresa)
#include "tst_empresa.moc"
