// Installation settings: the enciphered password and clear messages for bad files.
#include "UConfiguracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TstConfiguracao : public QObject {
    Q_OBJECT

    static void Escrever(const QString &arquivo, const QByteArray &conteudo) {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    }
    static QString ErroAo(const QString &arquivo) {
        try {
            TConfiguracao::Carregar(arquivo);
        } catch (const EConfiguracao &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

private slots:
    void passwordIsEncipheredAndReadBack() {
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("vareko.conf"));
        TConfiguracao::Gravar(arq, QStringLiteral("Banco/Servidor"), QStringLiteral("servidor.loja"));
        TConfiguracao::Gravar(arq, QStringLiteral("Empresa/Codigo"), QStringLiteral("1"));
        TConfiguracao::Gravar(arq, QStringLiteral("Empresa/Cnpj"), QStringLiteral("11.222.333/0001-81"));
        TConfiguracao::Gravar(arq, QStringLiteral("Seguranca/PrefixoSenha"), QString(28, u'p'));
        const QString senha = QStringLiteral("s3gr3d0 çom acento");
        TConfiguracao::GravarSenha(arq, senha);

        QFile f(arq);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        QVERIFY(!conteudo.contains(senha.toUtf8()));
        QVERIFY(!conteudo.contains("s3gr3d0"));
        const QFile::Permissions chave = QFile::permissions(dir.filePath(QStringLiteral("vareko.chave")));
        QCOMPARE(chave & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());

        const TConfiguracao c = TConfiguracao::Carregar(arq);
        QCOMPARE(c.Servidor, QStringLiteral("servidor.loja"));
        QCOMPARE(c.Senha(), senha);
        QCOMPARE(c.CodigoEmpresa, QStringLiteral("1"));
        QCOMPARE(c.DispositivoImpressora, QStringLiteral("/dev/usb/lp0"));
        QVERIFY(!c.Tls);
        QVERIFY(c.TlsVerificar); // verified by default once TLS is turned on
        QVERIFY(c.SenhaCifrada.startsWith(QStringLiteral("v1:")));

        // The same password enciphers differently each time (random nonce).
        TConfiguracao::GravarSenha(arq, senha);
        QVERIFY(TConfiguracao::Carregar(arq).SenhaCifrada != c.SenhaCifrada);
        QCOMPARE(TConfiguracao::Carregar(arq).Senha(), senha);
    }

    void forgedOrForeignCipherTextIsRefused() {
        const QByteArray chave(32, 'k'), outra(32, 'o');
        const QString cifrado = TConfiguracao::Cifrar(chave, QStringLiteral("senha"));
        QCOMPARE(TConfiguracao::Decifrar(chave, cifrado), QStringLiteral("senha"));
        QVERIFY_THROWS_EXCEPTION(EConfiguracao, TConfiguracao::Decifrar(outra, cifrado));
        QString adulterado = cifrado;
        adulterado[10] = adulterado[10] == u'A' ? u'B' : u'A';
        QVERIFY_THROWS_EXCEPTION(EConfiguracao, TConfiguracao::Decifrar(chave, adulterado));
        QVERIFY_THROWS_EXCEPTION(EConfiguracao, TConfiguracao::Decifrar(chave, QStringLiteral("senha em claro")));
    }

    void badFilesNameTheProblem_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("citado");
        const QByteArray base = "[Banco]\nServidor=s\n[Empresa]\nCnpj=1\n[Seguranca]\nPrefixoSenha=" + QByteArray(28, 'p') + "\n";
        QTest::newRow("non-numeric company code") << base + "[Empresa]\nCodigo=abc\n" << QStringLiteral("Empresa/Codigo");
        QTest::newRow("no company code") << base << QStringLiteral("Empresa/Codigo");
        QTest::newRow("no server") << QByteArray("[Empresa]\nCodigo=1\n") << QStringLiteral("Banco/Servidor");
        QTest::newRow("short prefix") << QByteArray("[Banco]\nServidor=s\n[Empresa]\nCodigo=1\nCnpj=1\n[Seguranca]\nPrefixoSenha=curto\n")
                                      << QStringLiteral("Seguranca/PrefixoSenha");
        const QByteArray completo = "[Banco]\nServidor=s\n[Empresa]\nCodigo=1\nCnpj=1\n[Seguranca]\nPrefixoSenha=" +
                                    QByteArray(28, 'p') + "\n[Servicos]\n";
        QTest::newRow("time-out not a number") << completo + "TimeoutSegundos=dez\n" << QStringLiteral("Servicos/TimeoutSegundos");
        QTest::newRow("time-out zero") << completo + "TimeoutSegundos=0\n" << QStringLiteral("Servicos/TimeoutSegundos");
        QTest::newRow("tls neither yes nor no") << completo + "[Banco]\nTls=talvez\n" << QStringLiteral("Banco/Tls");
        QTest::newRow("tls check neither yes nor no")
            << completo + "[Banco]\nTls=sim\nTlsVerificar=x\n" << QStringLiteral("Banco/TlsVerificar");
        QTest::newRow("tls authority missing")
            << completo + "[Banco]\nTls=sim\nTlsCa=/nao/existe/ca.pem\n" << QStringLiteral("/nao/existe/ca.pem");
    }
    void badFilesNameTheProblem() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, citado);
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("vareko.conf"));
        TConfiguracao::GravarSenha(arq, QStringLiteral("x"));
        QFile f(arq);
        QVERIFY(f.open(QIODevice::Append));
        // Settings after the password line; QSettings merges repeated sections.
        f.write("\n" + conteudo);
        f.close();
        const QString erro = ErroAo(arq);
        QVERIFY2(erro.contains(citado), qPrintable(erro));
    }

    void missingFileOrKey() {
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("vareko.conf"));
        QVERIFY(ErroAo(arq).contains(arq));
        TConfiguracao::GravarSenha(arq, QStringLiteral("x"));
        for (const char *k : {"Banco/Servidor=s", "Empresa/Codigo=1", "Empresa/Cnpj=c"}) {
            const QStringList kv = QString::fromLatin1(k).split(u'=');
            TConfiguracao::Gravar(arq, kv[0], kv[1]);
        }
        TConfiguracao::Gravar(arq, QStringLiteral("Seguranca/PrefixoSenha"), QString(28, u'p'));
        QVERIFY(ErroAo(arq).isEmpty());
        TConfiguracao::Gravar(arq, QStringLiteral("Banco/Tls"), QStringLiteral("sim"));
        TConfiguracao::Gravar(arq, QStringLiteral("Banco/TlsVerificar"), QStringLiteral("não"));
        QVERIFY(TConfiguracao::Carregar(arq).Tls);
        QVERIFY(!TConfiguracao::Carregar(arq).TlsVerificar);
        QFile::remove(dir.filePath(QStringLiteral("vareko.chave")));
        QVERIFY(ErroAo(arq).contains(QStringLiteral("vareko.chave")));
        QVERIFY_THROWS_EXCEPTION(EConfiguracao, TConfiguracao::Gravar(arq, QStringLiteral("Banco/Outra"), QStringLiteral("x")));
    }

    // A key left empty or damaged (a full disk, a crash) stops the start with a message that says to
    // save the password again; saving it again makes a new key instead of refusing.
    void damagedKeyReplacedWhenPasswordSavedAgain_data() {
        QTest::addColumn<QByteArray>("chave");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("abc");
        QTest::newRow("long") << QByteArray(33, 'k');
    }
    void damagedKeyReplacedWhenPasswordSavedAgain() {
        QFETCH(QByteArray, chave);
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("vareko.conf"));
        const QString arqChave = dir.filePath(QStringLiteral("vareko.chave"));
        for (const char *k : {"Banco/Servidor=s", "Empresa/Codigo=1", "Empresa/Cnpj=c"}) {
            const QStringList kv = QString::fromLatin1(k).split(u'=');
            TConfiguracao::Gravar(arq, kv[0], kv[1]);
        }
        TConfiguracao::Gravar(arq, QStringLiteral("Seguranca/PrefixoSenha"), QString(28, u'p'));
        TConfiguracao::GravarSenha(arq, QStringLiteral("antiga"));
        Escrever(arqChave, chave);
        const QString erro = ErroAo(arq);
        QVERIFY2(erro.contains(QStringLiteral("vareko.chave")) &&
                     erro.contains(QStringLiteral("--gravar-senha")),
                 qPrintable(erro));

        TConfiguracao::GravarSenha(arq, QStringLiteral("nova"));
        QCOMPARE(TConfiguracao::Carregar(arq).Senha(), QStringLiteral("nova"));
        QCOMPARE(QFileInfo(arqChave).size(), 32);
        // written whole through a temporary file, which does not stay behind; owner-only
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({QStringLiteral("vareko.chave"), QStringLiteral("vareko.conf")}));
        for (const QString &f : {arq, arqChave})
            QCOMPARE(QFile::permissions(f) &
                         (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
    }

    // A file that cannot be replaced is reported, and no temporary file stays behind.
    void failedWriteReportedAndCleanedUp() {
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("sub/vareko.conf"));
        TConfiguracao::Gravar(arq, QStringLiteral("Banco/Servidor"), QStringLiteral("antes"));
        // the settings file's place taken by a folder: the rename over it fails
        QVERIFY(QFile::remove(arq));
        QVERIFY(QDir().mkpath(arq + QStringLiteral("/x")));
        QVERIFY_THROWS_EXCEPTION(EConfiguracao, TConfiguracao::Gravar(arq, QStringLiteral("Banco/Servidor"),
                                                                      QStringLiteral("depois")));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TstConfiguracao)
#include "tst_configuracao.moc"
