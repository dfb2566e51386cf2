// The QR code of an NFC-e, online and offline-contingency forms: its text and its hash, against hashes
// computed outside this program (Python's hashlib and binascii.hexlify).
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

    // Contingency: day of dhEmi, vNF, the DigestValue as hexadecimal of its Base64 text, the CSC id.
    void contingencia_data() {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<int>("tpAmb");
        QTest::addColumn<int>("dia");
        QTest::addColumn<QString>("vNF");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("idCsc");
        QTest::addColumn<QString>("csc");
        QTest::addColumn<QString>("digestHex");
        QTest::addColumn<QString>("hash");
        QTest::newRow("homologação, dia 5, id 000001")
            << QStringLiteral("52261212345678000195650010000001239456789121") << 2 << 5
            << QStringLiteral("53.29") << QStringLiteral("zqtbHN9ow0eJ6HEjJ9BxB8t/Xk4=")
            << QStringLiteral("000001") << QStringLiteral("0123456789ABCDEF0123456789ABCDEF")
            << QStringLiteral("7a717462484e396f7730654a3648456a4a3942784238742f586b343d")
            << QStringLiteral("B51D2BFEDC834E86FF2F47AC1E7D51741DEA61AB");
        QTest::newRow("produção, dia 31, id 12")
            << QStringLiteral("35261211222333000181650010000001239123456703") << 1 << 31
            << QStringLiteral("1234.50") << QStringLiteral("0LSI57qwdV9C4SuP16lOD/R9MuI=")
            << QStringLiteral("12") << QStringLiteral("CSC-da-loja")
            << QStringLiteral("304c534935377177645639433453755031366c4f442f52394d75493d")
            << QStringLiteral("0338820A05B13ED9764B04CDC2A25E6D2AD32ED8");
    }
    void contingencia() {
        QFETCH(QString, chave);
        QFETCH(int, tpAmb);
        QFETCH(int, dia);
        QFETCH(QString, vNF);
        QFETCH(QString, digest);
        QFETCH(QString, idCsc);
        QFETCH(QString, csc);
        QFETCH(QString, digestHex);
        QFETCH(QString, hash);
        QCOMPARE(QrCodeNfce::DigestHex(digest), digestHex);
        QCOMPARE(QrCodeNfce::HashContingencia(chave, tpAmb, dia, vNF, digest, idCsc, csc), hash);
        const QString url =
            QStringLiteral("https://nfewebhomolog.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe");
        const QString texto = QrCodeNfce::Contingencia(url, chave, tpAmb, dia, vNF, digest, idCsc, csc);
        QCOMPARE(texto, QStringLiteral("%1?p=%2|2|%3|%4|%5|%6|%7|%8")
                            .arg(url, chave)
                            .arg(tpAmb)
                            .arg(dia, 2, 10, QLatin1Char('0'))
                            .arg(vNF, digestHex, QrCodeNfce::IdCsc(idCsc), hash));
        QVERIFY(!texto.contains(csc));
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
