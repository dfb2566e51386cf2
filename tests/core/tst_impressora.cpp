// The receipt printer: the ESC/POS bytes of each tag and code page, the columns, and the three kinds
// of destination with their failures.
#include "UImpressora.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray B(std::initializer_list<int> bytes) {
    QByteArray b;
    for (int c : bytes)
        b.append(static_cast<char>(c));
    return b;
}
const QByteArray Init850 = B({0x1b, '@', 0x1b, 't', 2});
} // namespace

class TstImpressora : public QObject {
    Q_OBJECT
private slots:
    void tagsBecomeEscPos_data() {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain text") << QStringLiteral("Total") << QByteArray("Total\n");
        QTest::newRow("empty line feeds") << QString() << QByteArray("\n");
        QTest::newRow("reset alone feeds nothing") << QStringLiteral("</zera>") << Init850;
        QTest::newRow("ruled line") << QStringLiteral("</linha_simples>") << QByteArray(48, '-') + "\n";
        QTest::newRow("bold") << QStringLiteral(" <n>CODIGO</n>")
                              << B({' ', 0x1b, 'E', 1}) + "CODIGO" + B({0x1b, 'E', 0, '\n'});
        QTest::newRow("condensed") << QStringLiteral("<c>789</c>")
                                   << B({0x1b, 'M', 1}) + "789" + B({0x1b, 'M', 0, '\n'});
        QTest::newRow("tags in capitals")
            << QStringLiteral("<N>a</N>") << B({0x1b, 'E', 1, 'a', 0x1b, 'E', 0, '\n'});
        QTest::newRow("unknown tag is text") << QStringLiteral("<b>x") << QByteArray("<b>x\n");
        QTest::newRow("control characters dropped") << QStringLiteral("a\x1b"
                                                                      "d\x1dV\tb")
                                                    << QByteArray("adVb\n");
        QTest::newRow("trailing spaces beyond 48 dropped")
            << QStringLiteral("Total Itens").leftJustified(40) + QStringLiteral("3         ")
            << QStringLiteral("Total Itens").leftJustified(40).toLatin1() + "3       \n";
        QTest::newRow("long text wraps at 48") << QString(50, u'x') << QByteArray(48, 'x') + "\nxx\n";
        // GS ( k: model 2, module size, level M, the data (pL pH counting cn, fn and m), print; centred
        auto qr = [](int modulo, const QByteArray &dados) {
            const int n = static_cast<int>(dados.size()) + 3;
            return B({0x1b, 'a', 1, 0x1d, '(', 'k', 4, 0, '1', 'A', '2', 0}) +
                   B({0x1d, '(', 'k', 3, 0, '1', 'C', modulo, 0x1d, '(', 'k', 3, 0, '1', 'E', '1'}) +
                   B({0x1d, '(', 'k', n & 0xff, n >> 8, '1', 'P', '0'}) + dados +
                   B({0x1d, '(', 'k', 3, 0, '1', 'Q', '0', '\n', 0x1b, 'a', 0});
        };
        QTest::newRow("QR code on a line of its own")
            << QStringLiteral("<qrcode>https://x/?p=1|2</qrcode>") << qr(6, "https://x/?p=1|2");
        QTest::newRow("QR code after text, control characters dropped")
            << QStringLiteral("ab<QRCODE>u\x1dV</qrcode>") << QByteArray("ab\n") + qr(6, "uV");
        QTest::newRow("long QR data: a smaller module")
            << QStringLiteral("<qrcode>") + QString(300, u'9') + QStringLiteral("</qrcode>")
            << qr(5, QByteArray(300, '9'));
        QTest::newRow("condensed holds 64")
            << QStringLiteral("<c>") + QString(64, u'y') + QStringLiteral("</c>")
            << B({0x1b, 'M', 1}) + QByteArray(64, 'y') + B({0x1b, 'M', 0, '\n'});
    }
    void tagsBecomeEscPos() {
        QFETCH(QString, linha);
        QFETCH(QByteArray, bytes);
        TConversorEscPos c;
        QCOMPARE(c.Linha(linha), bytes);
    }

    void codePages_data() {
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QByteArray>("inicio");
        QTest::addColumn<QByteArray>("texto");
        // "ção É" and a character no page has
        QTest::newRow("pc850") << QStringLiteral("pc850") << B({0x1b, '@', 0x1b, 't', 2})
                               << B({0x87, 0xc6, 'o', ' ', 0x90, '?'});
        QTest::newRow("pc860") << QStringLiteral("pc860") << B({0x1b, '@', 0x1b, 't', 3})
                               << B({0x87, 0x84, 'o', ' ', 0x90, '?'});
        QTest::newRow("wpc1252") << QStringLiteral("WPC1252") << B({0x1b, '@', 0x1b, 't', 16})
                                 << B({0xe7, 0xe3, 'o', ' ', 0xc9, '?'});
    }
    void codePages() {
        QFETCH(QString, pagina);
        QFETCH(QByteArray, inicio);
        QFETCH(QByteArray, texto);
        TConversorEscPos c(pagina);
        QCOMPARE(c.Inicializar(), inicio);
        QCOMPARE(c.Texto(QStringLiteral("ção É☕")), texto);
    }

    void unknownCodePageRaises() {
        QVERIFY_THROWS_EXCEPTION(EImpressora, TConversorEscPos(QStringLiteral("utf8")));
        TImpressora i;
        QTemporaryDir dir;
        i.Porta = dir.filePath(QStringLiteral("p.bin"));
        i.PaginaCodigo = QStringLiteral("cp437");
        QVERIFY_THROWS_EXCEPTION(EImpressora, i.Ativar());
        QVERIFY(!i.Ativo());
    }

    // Buffered lines reach the file only when the printer is deactivated; each job is appended.
    void fileDestinationGetsTheJob() {
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("impressora.bin"));
        auto imprimir = [&] {
            TImpressora i;
            i.Porta = arquivo;
            i.LinhasBuffer = 2000;
            const qint64 antes = QFileInfo(arquivo).size();
            i.Ativar();
            i.Imprimir({QStringLiteral("</zera>"), QStringLiteral("<n>Pão</n>")});
            i.CortarPapel();
            QCOMPARE(QFileInfo(arquivo).size(), antes);
            i.Desativar();
            QVERIFY(!i.Ativo());
        };
        const QByteArray job =
            Init850 + Init850 + B({0x1b, 'E', 1, 'P', 0xc6, 'o', 0x1b, 'E', 0, '\n', 0x1d, 'V', 0});
        imprimir();
        imprimir();
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), job + job);
    }

    void missingPrinterRaises_data() {
        QTest::addColumn<QString>("porta");
        QTest::newRow("no such device") << QStringLiteral("/dev/usb/lp-vareko-nao-existe");
        QTest::newRow("folder that does not exist") << QStringLiteral("/nonexistent/dir/cupom.bin");
        QTest::newRow("nobody listening") << QStringLiteral("127.0.0.1:1");
        QTest::newRow("unknown host") << QStringLiteral("impressora.invalid:9100");
    }
    void missingPrinterRaises() {
        QFETCH(QString, porta);
        TImpressora i;
        i.Porta = porta;
        i.TimeOut = 2000;
        QVERIFY_THROWS_EXCEPTION(EImpressora, i.Ativar());
        QVERIFY(!i.Ativo());
    }

    // A printer that stops taking bytes: the send gives up after the time-out instead of hanging.
    void stalledPrinterTimesOut() {
        QTemporaryDir dir;
        const QByteArray fifo = dir.filePath(QStringLiteral("lp")).toLocal8Bit();
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        const int leitor = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK); // never reads
        QVERIFY(leitor >= 0);
        TImpressora i;
        i.Porta = QString::fromLocal8Bit(fifo);
        i.TimeOut = 300;
        i.LinhasBuffer = 100000;
        i.Ativar();
        for (int n = 0; n < 5000; ++n)
            i.ImprimirLinha(QString(48, u'z'));
        QElapsedTimer t;
        t.start();
        QVERIFY_THROWS_EXCEPTION(EImpressora, i.Desativar());
        QVERIFY(t.elapsed() >= 250 && t.elapsed() < 5000);
        QVERIFY(!i.Ativo());
        ::close(leitor);
    }

    // A network printer (raw TCP) receives exactly the bytes of the job.
    void networkPrinterGetsTheBytes() {
        const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(servidor, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        QCOMPARE(::listen(servidor, 1), 0);
        socklen_t tamanho = sizeof a;
        ::getsockname(servidor, reinterpret_cast<sockaddr *>(&a), &tamanho);
        TImpressora i;
        i.Porta = QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port));
        i.Ativar();
        i.ImprimirLinha(QStringLiteral("Olá"));
        i.CortarPapel();
        i.Desativar();
        const int cliente = ::accept(servidor, nullptr, nullptr);
        QVERIFY(cliente >= 0);
        QByteArray recebido;
        char buf[256];
        ssize_t n;
        while ((n = ::read(cliente, buf, sizeof buf)) > 0)
            recebido.append(buf, n);
        ::close(cliente);
        ::close(servidor);
        QCOMPARE(recebido, Init850 + B({'O', 'l', 0xa0, '\n', 0x1d, 'V', 0}));
    }

    void textHelpers() {
        QCOMPARE(TextoImpressao::Centralizar(QStringLiteral("abc"), 8), QStringLiteral("  abc   "));
        QCOMPARE(TextoImpressao::Centralizar(QString(60, u'x')), QString(48, u'x'));
        QCOMPARE(TextoImpressao::Centralizar(QString(48, u'x')), QString(48, u'x'));
        QCOMPARE(TextoImpressao::Esquerda(QStringLiteral("UN"), 4), QStringLiteral("UN  "));
        QCOMPARE(TextoImpressao::Esquerda(QStringLiteral("ABCDEF"), 4), QStringLiteral("ABCD"));
    }
};

QTEST_GUILESS_MAIN(TstImpressora)
#include "tst_impressora.moc"
