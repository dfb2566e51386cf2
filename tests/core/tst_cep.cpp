// The postal-code lookup against a local stand-in for the service.
#include "ServidorHttpTeste.h"
#include "UClienteController.h"

#include <QTcpServer>
#include <QTest>

class TstCep : public QObject {
    Q_OBJECT
    TServidorHttpTeste *Servidor = nullptr;

    TClienteController Controlador() const {
        TClienteController c;
        c.BaseCep = Servidor->Base();
        c.TimeoutSegundos = 2;
        return c;
    }

private slots:
    void init() { Servidor = new TServidorHttpTeste; }
    void cleanup() { delete Servidor; }

    void fillsStreetCityAndState_data() {
        QTest::addColumn<QString>("cep");
        QTest::addColumn<QString>("base");
        QTest::newRow("digits") << QStringLiteral("01001000") << QString();
        QTest::newRow("hyphen removed") << QStringLiteral("01001-000") << QString();
        QTest::newRow("spaces around") << QStringLiteral(" 01001-000 ") << QString();
        QTest::newRow("base with its /ws/") << QStringLiteral("01001000") << QStringLiteral("/ws/");
        QTest::newRow("base with /ws") << QStringLiteral("01001000") << QStringLiteral("/ws");
        QTest::newRow("base with a slash") << QStringLiteral("01001000") << QStringLiteral("/");
    }
    void fillsStreetCityAndState() {
        QFETCH(QString, cep);
        QFETCH(QString, base);
        Servidor->Respostas["/ws/01001000/json/"] = {
            200, QStringLiteral(R"({"cep":"01001-000","logradouro":"Praça da Sé",
            "bairro":"Sé","localidade":"São Paulo","uf":"SP","ibge":"3550308"})")
                     .toUtf8()};
        TClienteController c = Controlador();
        c.BaseCep += base;
        c.PegarCEP(cep);
        QCOMPARE(Servidor->Caminhos, QList<QByteArray>{"/ws/01001000/json/"});
        QCOMPARE(c.Endereco, QStringLiteral("Praça da Sé"));
        QCOMPARE(c.Bairro, QStringLiteral("Sé"));
        QCOMPARE(c.Cidade, QStringLiteral("São Paulo"));
        QCOMPARE(c.UF, QStringLiteral("SP"));
        QCOMPARE(c.Ibge, QStringLiteral("3550308"));
    }

    // Only a CEP of eight digits, with or without its hyphen, is asked; anything else never leaves.
    void onlyACepIsAsked() {
        QCOMPARE(TClienteController::DigitosCep(QStringLiteral("13015-002")), QStringLiteral("13015002"));
        QCOMPARE(TClienteController::DigitosCep(QStringLiteral("13015002")), QStringLiteral("13015002"));
        TClienteController c = Controlador();
        for (const char *texto : {"", "1301500", "130150020", "13015--002", "1301-5002", "13015-00a", "../x",
                                  "..", "13015/002", "١٣٠١٥٠٠٢"}) {
            const QString cep = QString::fromUtf8(texto);
            QVERIFY2(TClienteController::DigitosCep(cep).isEmpty(), texto);
            QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(cep));
        }
        QVERIFY(Servidor->Caminhos.isEmpty());
    }

    void otherStatusChangesNothing() {
        Servidor->Respostas["/ws/01001000/json/"] = {400, QByteArrayLiteral("<html>Bad Request</html>"),
                                                     QByteArrayLiteral("text/html")};
        TClienteController c = Controlador();
        c.PegarCEP(QStringLiteral("01001000"));
        QVERIFY(c.Endereco.isEmpty() && c.Bairro.isEmpty() && c.Cidade.isEmpty() && c.UF.isEmpty());
    }

    // A partial answer gives what it has and no error; the fields it lacks stay empty.
    void partialAnswerGivesWhatItHas() {
        Servidor->Respostas["/ws/13010130/json/"] = {
            200, QByteArray(
                     R"({"cep":"13010-130","logradouro":"","bairro":"","localidade":"Campinas","uf":"SP"})")};
        TClienteController c = Controlador();
        c.PegarCEP(QStringLiteral("13010-130"));
        QCOMPARE(
            QStringList({c.Endereco, c.Bairro, c.Cidade, c.UF, c.Ibge}),
            QStringList({QString(), QString(), QStringLiteral("Campinas"), QStringLiteral("SP"), QString()}));
    }

    // An answer that is not an address raises "Cep inválido." and fills nothing.
    void failuresRaiseInvalidCep_data() {
        QTest::addColumn<QByteArray>("corpo");
        QTest::newRow("not JSON") << QByteArray("<html>erro</html>");
        QTest::newRow("array") << QByteArray(R"([{"logradouro":"Rua A"}])");
        QTest::newRow("service's error answer") << QByteArray(R"({"erro": true})");
        QTest::newRow("error answer as text") << QByteArray(R"({"erro": "true"})");
        QTest::newRow("nothing of an address") << QByteArray(R"({"logradouro":null,"uf":""})");
    }
    void failuresRaiseInvalidCep() {
        QFETCH(QByteArray, corpo);
        Servidor->Respostas["/ws/13010130/json/"] = {200, corpo};
        TClienteController c = Controlador();
        try {
            c.PegarCEP(QStringLiteral("13010130"));
            QFAIL("no error raised");
        } catch (const ECep &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cep inválido."));
        }
        QVERIFY(c.Endereco.isEmpty() && c.Bairro.isEmpty() && c.Cidade.isEmpty() && c.UF.isEmpty());
    }

    void serviceDownOrSilentRaisesInvalidCep() {
        TClienteController c = Controlador();
        QTcpServer livre;
        QVERIFY(livre.listen(QHostAddress::LocalHost));
        c.BaseCep = QStringLiteral("http://127.0.0.1:%1").arg(livre.serverPort());
        livre.close(); // nothing listens there now
        QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(QStringLiteral("01001000")));

        Servidor->Mudo = true;
        c.BaseCep = Servidor->Base();
        c.TimeoutSegundos = 1;
        QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(QStringLiteral("01001000")));
        QCOMPARE(Servidor->Caminhos.size(), 1);
    }

    void onlyHttpsLeavesTheMachine() {
        // Plain http is refused for any host but the loopback, and for every host once the tests'
        // allowance is off; no request is sent.
        TClienteController c = Controlador();
        c.BaseCep = QStringLiteral("http://cep.exemplo.com.br");
        QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(QStringLiteral("01001000")));
        Rede::PermitirHttpLocalParaTestes(false);
        c.BaseCep = Servidor->Base();
        QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(QStringLiteral("01001000")));
        QVERIFY(Servidor->Caminhos.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCep)
#include "tst_cep.moc"
