// The QR code of an NFC-e authorised online: its text and its hash, against hashes computed outside
// this program (Python's hashlib).
#include "UQrCodeNfce.h"

#include <QTest>

class TstQrCodeNfce : public QObject {
    Q_OBJECT
    const QString Chave = QStringLiteral("35261211222333000181650010000001231123456708");

private slots:
    void online_data() {
        QTest::addColumn<int>("tpAmb");
        QTest::addColumn<QString>("idCsc");
        QTest::addColumn<QString>("csc");
        QTest::addColumn<QString>("hash");
        QTest::newRow("homologação, id 000001")
            << 2 << QStringLiteral("000001") << QStringLiteral("0123456789ABCDEF0123456789ABCDEF")
            << QStringLiteral("CC6133D9D6BBD199A19E8F6CD049BBD5C31D21BE");
        QTest::newRow("produção, id 12") << 1 << QStringLiteral("12") << QStringLiteral("CSC-da-loja")
                                         << QStringLiteral("3029D6EA2D0929BA47C5A5B5D2EF8EEC5E12323B");
    }
    void online() {
        QFETCH(int, tpAmb);
        QFETCH(QString, idCsc);
        QFETCH(QString, csc);
        QFETCH(QString, hash);
        QCOMPARE(QrCodeNfce::HashOnline(Chave, tpAmb, idCsc, csc), hash);
        const QString url = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
        const QString texto = QrCodeNfce::Online(url, Chave, tpAmb, idCsc, csc);
        QCOMPARE(texto, QStringLiteral("%1?p=%2|2|%3|%4|%5")
                            .arg(url, Chave)
                            .arg(tpAmb)
                            .arg(QrCodeNfce::IdCsc(idCsc), hash));
        QVERIFY(!texto.contains(csc)); // the token itself never leaves the program
    }

    void idWithoutLeadingZeros_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("000001") << QStringLiteral("000001") << QStringLiteral("1");
        QTest::newRow("100") << QStringLiteral("100") << QStringLiteral("100");
        QTest::newRow("blanks") << QStringLiteral(" 0002 ") << QStringLiteral("2");
        QTest::newRow("zero") << QStringLiteral("000") << QStringLiteral("0");
    }
    void idWithoutLeadingZeros() {
        QFETCH(QString, id);
        QFETCH(QString, esperado);
        QCOMPARE(QrCodeNfce::IdCsc(id), esperado);
    }
};

QTEST_GUILESS_MAIN(TstQrCodeNfce)
#include "tst_qrcode_nfce.moc"
