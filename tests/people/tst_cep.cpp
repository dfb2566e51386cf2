// The postal-code lookup against a local stand-in for the service.
#include "ServidorHttpTeste.h"
#include "UClienteController.h"

#include <QTcpServer>
#include <QTest>

// Checks how the controller looks up an address by postal code: which path it requests, which
// fields it fills and which failures it turns into ECep. Each test and data row gets a new HTTP
// server, so the answers and recorded paths of one never reach another. A test sets the answer for
// an exact path in Servidor->Respostas, calls PegarCEP on a controller pointed at that server, and
// then reads the controller's fields and Servidor->Caminhos.
class TstCep : public QObject {
    Q_OBJECT
    TServidorHttpTeste *Servidor = nullptr;

    // Must be called after init has created the server, since it takes the address from it. The
    // time-out is short so that a silent server does not hold up the run.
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
        QTest::addColumn<QByteArray>("caminho");
        QTest::newRow("digits") << QStringLiteral("01001000") << QByteArray("/ws/01001000/json/");
        // The code goes out as typed: the hyphen is neither removed nor added.
        QTest::newRow("hyphen kept") << QStringLiteral("01001-000") << QByteArray("/ws/01001-000/json/");
    }
    void fillsStreetCityAndState() {
        QFETCH(QString, cep);
        QFETCH(QByteArray, caminho);
        Servidor->Respostas[caminho] = {200, QStringLiteral(R"({"cep":"01001-000","logradouro":"Praça da Sé",
            "bairro":"Sé","localidade":"São Paulo","uf":"SP","ibge":"3550308"})")
                                                 .toUtf8()};
        TClienteController c = Controlador();
        c.PegarCEP(cep);
        // Comparing the whole list checks the path and also that exactly one request was made.
        QCOMPARE(Servidor->Caminhos, QList<QByteArray>{caminho});
        QCOMPARE(c.Endereco, QStringLiteral("Praça da Sé"));
        QCOMPARE(c.Cidade, QStringLiteral("São Paulo"));
        QCOMPARE(c.UF, QStringLiteral("SP"));
    }

    void otherStatusChangesNothing() {
        // An answer with a status other than 200 is not an error for the caller: nothing is thrown
        // and the fields stay empty. The failures below differ in that they come with status 200.
        Servidor->Respostas["/ws/0100/json/"] = {400, QByteArrayLiteral("<html>Bad Request</html>"),
                                                 QByteArrayLiteral("text/html")};
        TClienteController c = Controlador();
        c.PegarCEP(QStringLiteral("0100"));
        QVERIFY(c.Endereco.isEmpty() && c.Cidade.isEmpty() && c.UF.isEmpty());
    }

    void failuresRaiseInvalidCep_data() {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("endereco"); // what the street holds after the failure
        QTest::newRow("not JSON") << QByteArray("<html>erro</html>") << QString();
        QTest::newRow("array") << QByteArray(R"([{"logradouro":"Rua A"}])") << QString();
        QTest::newRow("service's error answer") << QByteArray(R"({"erro": true})") << QString();
        // The street is stored before the missing city is noticed, so a failed lookup can leave
        // the controller partly filled.
        QTest::newRow("no city, street already set")
            << QByteArray(R"({"logradouro":"Rua A","uf":"SP"})") << QStringLiteral("Rua A");
        QTest::newRow("state null") << QByteArray(R"({"logradouro":"Rua A","localidade":"X","uf":null})")
                                    << QStringLiteral("Rua A");
    }
    void failuresRaiseInvalidCep() {
        QFETCH(QByteArray, corpo);
        QFETCH(QString, endereco);
        Servidor->Respostas["/ws/13010130/json/"] = {200, corpo};
        TClienteController c = Controlador();
        // Written out rather than with the macro, because the message of the exception is checked
        // too.
        try {
            c.PegarCEP(QStringLiteral("13010130"));
            // QFAIL returns from the test and does not throw ECep, so the handler below cannot
            // swallow it.
            QFAIL("no error raised");
        } catch (const ECep &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cep inválido."));
        }
        QCOMPARE(c.Endereco, endereco);
    }

    void serviceDownOrSilentRaisesInvalidCep() {
        TClienteController c = Controlador();
        // Listening without a port number lets the system pick a free one. Closing the socket then
        // gives an address that refuses connections.
        QTcpServer livre;
        QVERIFY(livre.listen(QHostAddress::LocalHost));
        c.BaseCep = QStringLiteral("http://127.0.0.1:%1").arg(livre.serverPort());
        livre.close(); // nothing listens there now
        QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(QStringLiteral("01001000")));

        // The server now accepts the request but does not answer, so the call can end only by its
        // time-out.
        Servidor->Mudo = true;
        c.BaseCep = Servidor->Base();
        c.TimeoutSegundos = 1;
        QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(QStringLiteral("01001000")));
        // Only the second call reached this server; the first went to the closed port.
        QCOMPARE(Servidor->Caminhos.size(), 1);
    }

    void typedTextStaysInsideItsPathSegment() {
        TClienteController c = Controlador();
        // The slashes, the question mark, the equals sign and the hash are percent-encoded, so
        // typed text cannot start a new segment, a query or a fragment.
        QCOMPARE(c.EnderecoConsulta(QStringLiteral("../../admin?x=1#")).toEncoded(),
                 (Servidor->Base() + QStringLiteral("/ws/..%2F..%2Fadmin%3Fx%3D1%23/json/")).toUtf8());
        c.PegarCEP(QStringLiteral("../x"));
        QCOMPARE(Servidor->Caminhos, QList<QByteArray>{"/ws/..%2Fx/json/"});
        // A segment of dots alone would climb out of the path: no request at all.
        for (const QString &cep : {QStringLiteral("."), QStringLiteral("..")})
            QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(cep));
        // Still the one request from the call above, so the two refused codes sent nothing.
        QCOMPARE(Servidor->Caminhos.size(), 1);
    }

    void onlyHttpsLeavesTheMachine() {
        // Plain http is refused for any host but the loopback, and for every host once the tests'
        // allowance is off; no request is sent.
        TClienteController c = Controlador();
        c.BaseCep = QStringLiteral("http://cep.exemplo.com.br");
        QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(QStringLiteral("01001000")));
        // The setting belongs to Rede and not to the controller, so it takes effect on c although
        // c already exists. The test does not turn it back on.
        Rede::PermitirHttpLocalParaTestes(false);
        c.BaseCep = Servidor->Base();
        QVERIFY_THROWS_EXCEPTION(ECep, c.PegarCEP(QStringLiteral("01001000")));
        QVERIFY(Servidor->Caminhos.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCep)
#include "tst_cep.moc"
