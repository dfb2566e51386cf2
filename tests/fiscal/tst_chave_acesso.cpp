// The NFC-e access key: fields in their places, the check digit (modulo 11) against keys computed
// outside this program (the NF-e manual's example and Python), fields out of range refused.
#include "UChaveAcesso.h"

#include <QTest>
#include <stdexcept>

class TstChaveAcesso : public QObject {
    Q_OBJECT
private slots:
    void checkDigit_data() {
        QTest::addColumn<QString>("chave");
        // the NF-e manual's example
        QTest::newRow("manual") << QStringLiteral("52060433009911002506550120000007800267301615");
        QTest::newRow("contingency") << QStringLiteral("35261211222333000181650010000001239123456703");
        QTest::newRow("largest fields") << QStringLiteral("53010122333444000190659999999999991000000004");
        QTest::newRow("remainder 0") << QStringLiteral("35261211222333000181650010000001241000000010");
        QTest::newRow("remainder 1") << QStringLiteral("35261211222333000181650010000001241000000070");
    }
    void checkDigit() {
        QFETCH(QString, chave);
        QCOMPARE(ChaveAcesso::DigitoVerificador(chave.left(43)), chave.back().digitValue());
        QVERIFY(ChaveAcesso::Valida(chave));
        QString outra = chave;
        outra[10] = outra[10] == u'9' ? u'0' : QChar(outra[10].unicode() + 1);
        QVERIFY(!ChaveAcesso::Valida(outra)); // one digit changed
    }

    void builtFromTheSale() {
        TDadosChave d;
        d.CUf = 35;
        d.Emissao = QDate(2026, 12, 16);
        d.Cnpj = QStringLiteral("11.222.333/0001-81");
        d.Serie = 1;
        d.Numero = 123;
        d.CodigoNumerico = 12345670;
        QCOMPARE(ChaveAcesso::Montar(d), QStringLiteral("35261211222333000181650010000001231123456708"));
        d.TpEmis = 9;
        QCOMPARE(ChaveAcesso::Montar(d), QStringLiteral("35261211222333000181650010000001239123456703"));
        QCOMPARE(ChaveAcesso::EmGrupos(ChaveAcesso::Montar(d)),
                 QStringLiteral("3526 1211 2223 3300 0181 6500 1000 0001 2391 2345 6703"));
    }

    void fieldsOutOfRangeRefused_data() {
        QTest::addColumn<QString>("campo");
        for (const char *c : {"cnpj", "data", "uf", "serie", "numero zero", "numero", "tpemis", "cnf"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void fieldsOutOfRangeRefused() {
        QFETCH(QString, campo);
        TDadosChave d;
        d.CUf = 35;
        d.Emissao = QDate(2026, 12, 16);
        d.Cnpj = QStringLiteral("11222333000181");
        d.Numero = 1;
        if (campo == u"cnpj") d.Cnpj = QStringLiteral("1122233300018");
        if (campo == u"data") d.Emissao = QDate();
        if (campo == u"uf") d.CUf = 99;
        if (campo == u"serie") d.Serie = 1000;
        if (campo == u"numero zero") d.Numero = 0;
        if (campo == u"numero") d.Numero = 1000000000;
        if (campo == u"tpemis") d.TpEmis = 10;
        if (campo == u"cnf") d.CodigoNumerico = 100000000;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ChaveAcesso::Montar(d));
    }

    void notAKey() {
        QCOMPARE(ChaveAcesso::DigitoVerificador(QStringLiteral("123")), -1);
        QCOMPARE(
            ChaveAcesso::DigitoVerificador(QStringLiteral("5206043300991100250655012000000780026730a61")),
            -1);
        QVERIFY(!ChaveAcesso::Valida(QStringLiteral("5206043300991100250655012000000780026730161")));
    }

    // Eight random digits, never the document's own number.
    void numericCode() {
        for (int numero : {0, 1, 12345678, 99999999})
            for (int i = 0; i < 200; ++i) {
                const int cnf = ChaveAcesso::NovoCodigoNumerico(numero);
                QVERIFY(cnf >= 0 && cnf <= 99999999);
                QVERIFY(cnf != numero);
            }
    }
};

QTEST_GUILESS_MAIN(TstChaveAcesso)
#include "tst_chave_acesso.moc"
