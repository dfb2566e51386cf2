// The CNPJ check and the supplier model and controller against the real server.
#include "DbFixture.h"
#include "TesteMensagens.h"
#include "UCnpj.h"
#include "UFornecedorController.h"

#include <QDate>
#include <QTest>

using namespace DbFixture;

class TstFornecedorDados : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_fornecedor");
    TConexao Admin;
    std::unique_ptr<TDmTeste> Dm;

    static void Preencher(TFornecedorModel &m, const QString &razao) {
        m.Nome = razao;
        m.NomeFantazia = QStringLiteral("FANTASIA");
        m.Cnpj = QStringLiteral("11.222.333/0001-81");
        m.Numero = 0;
        m.Cidade = QStringLiteral("SÃO PAULO");
        m.Estado = QStringLiteral("SP");
        m.Telefone = QStringLiteral("(11) 99999-0000");
    }

private slots:
    void initTestCase() {
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        TConexao programa;
        const QString erro = Abrir(Banco, programa, Admin);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Dm = CriarDM(Banco);
    }

    void cnpjCheck_data() {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<bool>("valido");
        QTest::newRow("formatted") << "11.222.333/0001-81" << true;
        QTest::newRow("digits only") << "11222333000181" << true;
        QTest::newRow("first check digit 0") << "45.723.174/0001-10" << true;
        QTest::newRow("second check digit wrong") << "11.222.333/0001-82" << false;
        QTest::newRow("first check digit wrong") << "11.222.333/0001-71" << false;
        QTest::newRow("short, padded with zeros") << "191" << true;
        QTest::newRow("leading zeros dropped") << "6.101.002/0001-53" << true;
        QTest::newRow("short and wrong") << "192" << false;
        QTest::newRow("all zeros") << "00.000.000/0000-00" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only separators") << "../-" << false;
        QTest::newRow("fifteen digits") << "111222333000181" << false;
        QTest::newRow("space inside") << "11 222 333 0001 81" << false;
        QTest::newRow("alphanumeric") << "12.ABC.345/01DE-35" << true;
        QTest::newRow("alphanumeric lower case") << "12abc34501de35" << true;
        QTest::newRow("letter as check digit") << "12.ABC.345/01DE-3A" << false;
        QTest::newRow("all same digits but valid") << "11.111.111/1111-80" << true;
    }
    void cnpjCheck() {
        QFETCH(QString, cnpj);
        QFETCH(bool, valido);
        QCOMPARE(Cnpj::Valido(cnpj), valido);
    }

    void insertChangeAndList() {
        TGravadorMensagens g;
        TFornecedorController inserir;
        Preencher(inserir.FornecedorModel(), QStringLiteral("FORNECEDOR D'OESTE \"NOVO\" LTDA"));
        QVERIFY(inserir.Inserir());
        QVERIFY(g->Vistas.isEmpty());
        const int codigo = Escalar(Admin, QStringLiteral("SELECT MAX(Codigo) FROM Fornecedor")).toInt();
        // Today's date is sent as the registration date.
        QCOMPARE(Escalar(Admin, QStringLiteral(
                                    "SELECT DATE(DataCadastro) = CURDATE() FROM Fornecedor WHERE Codigo = %1")
                                    .arg(codigo))
                     .toInt(),
                 1);

        TFornecedorController consultar;
        QVERIFY(consultar.Consultar());
        QVERIFY(DM->CdsFornecedores.Locate(QStringLiteral("Razao"), QStringLiteral("FORNECEDOR D'OESTE")));
        QCOMPARE(DM->CdsFornecedores.FieldByName(QStringLiteral("Codigo")).AsInteger(), codigo);
        QCOMPARE(DM->CdsFornecedores.FieldByName(QStringLiteral("Cidade")).AsString(),
                 QStringLiteral("SÃO PAULO"));
        for (const char *c :
             {"Razao", "NomeFantazia", "CEP", "Endereco", "Numero", "Bairro", "Cidade", "Estado",
              "Complemento", "Cnpj", "InscricaoEstadual", "Pais", "RegimeTributario", "Email", "Telefone"})
            QVERIFY2(DM->CdsFornecedores.TemCampo(QString::fromLatin1(c)), c);

        // A change keeps the registration date (the screen sends none).
        TFornecedorController alterar;
        Preencher(alterar.FornecedorModel(), QStringLiteral("FORNECEDOR ALTERADO"));
        alterar.FornecedorModel().Codigo = codigo;
        alterar.FornecedorModel().Numero = 42;
        QVERIFY(alterar.Alterar());
        QCOMPARE(Escalar(Admin, QStringLiteral(
                                    "SELECT CONCAT(Razao, '/', Numero, '/', DATE(DataCadastro) = CURDATE()) "
                                    "FROM Fornecedor WHERE Codigo = %1")
                                    .arg(codigo))
                     .toString(),
                 QStringLiteral("FORNECEDOR ALTERADO/42/1"));
        QVERIFY(g->Vistas.isEmpty());
    }

    // A refused insert shows the database's text alone; a refused change shows nothing.
    void failures() {
        TGravadorMensagens g;
        TFornecedorController inserir;
        Preencher(inserir.FornecedorModel(), QStringLiteral("SEM CNPJ"));
        inserir.FornecedorModel().Cnpj.clear();
        QVERIFY(!inserir.Inserir());
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Necessário informar o CNPJ.")});
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Nenhum);

        TFornecedorController alterar;
        Preencher(alterar.FornecedorModel(), QStringLiteral("NINGUEM"));
        alterar.FornecedorModel().Codigo = 999999;
        QVERIFY(!alterar.Alterar());

        QCOMPARE(g->Vistas.size(), 1);
    }

    // A CNPJ names one supplier of the company, however it is written; saving a supplier with its own
    // CNPJ is fine.
    void cnpjOfAnotherSupplierRefused() {
        TGravadorMensagens g;
        TFornecedorController inserir;
        Preencher(inserir.FornecedorModel(), QStringLiteral("REPETIDO"));
        inserir.FornecedorModel().Cnpj = QStringLiteral("45723174000110"); // supplier 1's, without points
        QVERIFY(!inserir.Inserir());
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("CNPJ já cadastrado em outro fornecedor.")});

        TFornecedorController alterar;
        Preencher(alterar.FornecedorModel(), QStringLiteral("SEGUNDO"));
        alterar.FornecedorModel().Codigo = 2;
        alterar.FornecedorModel().Cnpj = QStringLiteral("45.723.174/0001-10");
        QVERIFY(!alterar.Alterar());
        alterar.FornecedorModel().Cnpj = QStringLiteral("11.444.777/0001-61"); // its own
        QVERIFY(alterar.Alterar());
        QCOMPARE(Escalar(Admin, QStringLiteral("SELECT Razao FROM Fornecedor WHERE Codigo = 2")).toString(),
                 QStringLiteral("SEGUNDO"));
    }
};

QTEST_GUILESS_MAIN(TstFornecedorDados)
#include "tst_fornecedor_dados.moc"
