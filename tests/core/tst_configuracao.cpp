// Installation settings: the enciphered password and clear messages for bad files.
#include "UConfiguracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Tests that touch the disk build their settings in a temporary folder of their own through
// TConfiguracao's writers, then load them back and compare fields, so none depends on another's
// files. The files meant to load hold a server, a company code, a CNPJ, a 28-character prefix and
// an enciphered password. Refusals are expected as EConfiguracao, and the checks on its message
// look for fragments, so wording can change around the quoted setting, path or command.
class TstConfiguracao : public QObject {
    Q_OBJECT

    static void Escrever(const QString &arquivo, const QByteArray &conteudo) {
        QFile f(arquivo);
        // On failure QVERIFY returns without a value, which is why this helper has to stay void.
        // Truncate matters too: the damaged-key rows must replace the 32-byte key outright, not
        // overwrite its first bytes.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    }
    // Turns a load into its refusal message, with an empty result meaning that the file loaded.
    // Only EConfiguracao is caught, so any other exception still escapes and fails the test.
    static QString ErroAo(const QString &arquivo) {
        try {
            TConfiguracao::Carregar(arquivo);
        } catch (const EConfiguracao &e) {
            // The messages carry accented Portuguese, so what() is decoded as UTF-8 before
            // fragments are searched for.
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
        // Twenty-eight characters is the length the prefix must have; the "short prefix" row below
        // shows a five-character one being refused at load.
        TConfiguracao::Gravar(arq, QStringLiteral("Seguranca/PrefixoSenha"), QString(28, u'p'));
        // The cedilla and the spaces make the round trip prove that text outside ASCII survives
        // enciphering and deciphering.
        const QString senha = QStringLiteral("s3gr3d0 çom acento");
        TConfiguracao::GravarSenha(arq, senha);

        QFile f(arq);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        QVERIFY(!conteudo.contains(senha.toUtf8()));
        // The ASCII part is searched for separately, because an INI writer may escape the cedilla
        // and the full UTF-8 search above would then miss a password left in clear.
        QVERIFY(!conteudo.contains("s3gr3d0"));
        // The key lives beside the settings file under a fixed name. The test never creates it, so
        // the writers above must have.
        const QFile::Permissions chave = QFile::permissions(dir.filePath(QStringLiteral("vareko.chave")));
        // The mask keeps only the group and other bits, so the comparison with no permissions
        // holds whatever the owner may do with the key.
        QCOMPARE(chave & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        const TConfiguracao c = TConfiguracao::Carregar(arq);
        QCOMPARE(c.Servidor, QStringLiteral("servidor.loja"));
        QCOMPARE(c.Senha(), senha);
        QCOMPARE(c.CodigoEmpresa, QStringLiteral("1"));
        // Nothing above wrote the printer or the TLS settings, so these three checks pin the
        // defaults that Carregar fills in.
        QCOMPARE(c.DispositivoImpressora, QStringLiteral("/dev/usb/lp0"));
        QVERIFY(!c.Tls);
        QVERIFY(c.TlsVerificar); // verified by default once TLS is turned on
        QVERIFY(c.SenhaCifrada.startsWith(QStringLiteral("v1:")));

        // The same password enciphers differently each time (random nonce).
        TConfiguracao::GravarSenha(arq, senha);
        // The object c was loaded before the second save, so it still holds the earlier cipher
        // text to compare with.
        QVERIFY(TConfiguracao::Carregar(arq).SenhaCifrada != c.SenhaCifrada);
        QCOMPARE(TConfiguracao::Carregar(arq).Senha(), senha);
    }

    // The NFC-e's secrets (the certificate's password, the CSC token) are kept like the database
    // password: enciphered in the file, deciphered only when asked for.
    void fiscalSecretsEnciphered() {
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("vareko.conf"));
        TConfiguracao::Gravar(arq, QStringLiteral("Banco/Servidor"), QStringLiteral("servidor.loja"));
        TConfiguracao::Gravar(arq, QStringLiteral("Empresa/Codigo"), QStringLiteral("1"));
        TConfiguracao::Gravar(arq, QStringLiteral("Empresa/Cnpj"), QStringLiteral("11.222.333/0001-81"));
        TConfiguracao::Gravar(arq, QStringLiteral("Seguranca/PrefixoSenha"), QString(28, u'p'));
        TConfiguracao::GravarSenha(arq, QStringLiteral("banco"));
        // A secret that was never stored reads as an empty string and does not throw, so a caller
        // can tell "not configured" from "damaged".
        QCOMPARE(TConfiguracao::Carregar(arq).Csc(), QString()); // none yet
        const QString senha = QStringLiteral("c3rt!ficado"), csc = QStringLiteral("A1B2C3D4-TOKEN-CSC");
        QString certificado = QStringLiteral("/etc/vareko/../vareko/a1.pfx");
        // Validar returns an empty string when it accepts and rewrites its second argument in
        // place. Here "/etc/vareko/../vareko/a1.pfx" becomes "/etc/vareko/a1.pfx", and that
        // cleaned value is the one to store.
        QCOMPARE(TConfiguracao::Validar(QStringLiteral("Fiscal/Certificado"), certificado), QString());
        QCOMPARE(certificado, QStringLiteral("/etc/vareko/a1.pfx"));
        TConfiguracao::Gravar(arq, QStringLiteral("Fiscal/Certificado"), certificado);
        QString ca = dir.filePath(QStringLiteral("sefaz-ca.pem"));
        // The authority file has to exist for Validar to accept it, but an empty one is enough.
        // The temporary QFile creates it on open and closes it at the end of the statement.
        QVERIFY(QFile(ca).open(QIODevice::WriteOnly));
        QCOMPARE(TConfiguracao::Validar(QStringLiteral("Fiscal/CaServico"), ca), QString());
        TConfiguracao::Gravar(arq, QStringLiteral("Fiscal/CaServico"), ca);
        TConfiguracao::GravarSegredoFiscal(arq, QStringLiteral("Fiscal/SenhaCertificado"), senha);
        TConfiguracao::GravarSegredoFiscal(arq, QStringLiteral("Fiscal/Csc"), csc);

        QFile f(arq);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        QVERIFY(!conteudo.contains(senha.toUtf8()));
        QVERIFY(!conteudo.contains(csc.toUtf8()));
        // A fragment of the token is searched for as well, so a token stored in pieces or partly
        // altered would also be noticed.
        QVERIFY(!conteudo.contains("TOKEN"));
        const TConfiguracao c = TConfiguracao::Carregar(arq);
        QCOMPARE(c.Certificado, certificado);
        QCOMPARE(c.CaServico, ca);
        QVERIFY(c.CscCifrado.startsWith(QStringLiteral("v1:")));
        // All three secrets are read from one loaded object, which shows that the fiscal ones did
        // not disturb the database password or each other.
        QCOMPARE(c.SenhaCertificado(), senha);
        QCOMPARE(c.Csc(), csc);
        QCOMPARE(c.Senha(), QStringLiteral("banco"));

        // forged: refused with the setting named; an empty value removes the setting
        QSettings(arq, QSettings::IniFormat)
            .setValue(QStringLiteral("Fiscal/Csc"), QStringLiteral("v1:AAAA"));
        // The temporary QSettings above writes its change when it is destroyed at the end of that
        // statement, so the load here already sees the forged value. The getter is called in the
        // same expression, so the test accepts a refusal from either step.
        try {
            (void)TConfiguracao::Carregar(arq).Csc();
            // Reached only when nothing was thrown; without it a forged token that deciphered
            // would let the test pass.
            QFAIL("forged token deciphered");
        } catch (const EConfiguracao &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("\"Fiscal/Csc\"")));
        }
        // Storing an empty secret takes the setting out, so the forged text is gone and Csc()
        // returns to the empty result it had at the start. The certificate's password must survive
        // that.
        TConfiguracao::GravarSegredoFiscal(arq, QStringLiteral("Fiscal/Csc"), QString());
        QCOMPARE(TConfiguracao::Carregar(arq).Csc(), QString());
        QCOMPARE(TConfiguracao::Carregar(arq).SenhaCertificado(), senha);
        // GravarSegredoFiscal refuses a setting that is not one of the fiscal secrets; otherwise
        // the server name would end up enciphered where Carregar expects plain text.
        QVERIFY_THROWS_EXCEPTION(
            EConfiguracao,
            TConfiguracao::GravarSegredoFiscal(arq, QStringLiteral("Banco/Servidor"), QStringLiteral("x")));
    }

    void forgedOrForeignCipherTextIsRefused() {
        // Both keys have the 32 bytes that a stored key has, so the refusal of the second one
        // comes from its content and not from its length.
        const QByteArray chave(32, 'k'), outra(32, 'o');
        const QString cifrado = TConfiguracao::Cifrar(chave, QStringLiteral("senha"));
        QCOMPARE(TConfiguracao::Decifrar(chave, cifrado), QStringLiteral("senha"));
        QVERIFY_THROWS_EXCEPTION(EConfiguracao, TConfiguracao::Decifrar(outra, cifrado));
        QString adulterado = cifrado;
        // Index 10 lies beyond the three characters of a "v1:" mark, so the body is what changes.
        // An A becomes B and anything else becomes A, so the text is certain to differ from the
        // original whatever the random nonce produced.
        adulterado[10] = adulterado[10] == u'A' ? u'B' : u'A';
        QVERIFY_THROWS_EXCEPTION(EConfiguracao, TConfiguracao::Decifrar(chave, adulterado));
        // Text that was never enciphered must be refused too, and not handed back as if it were
        // the password.
        QVERIFY_THROWS_EXCEPTION(EConfiguracao,
                                 TConfiguracao::Decifrar(chave, QStringLiteral("senha em claro")));
    }

    void badFilesNameTheProblem_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("citado");
        // Everything but the company code is present here, so a row can leave that one setting out
        // or add a bad one.
        const QByteArray base =
            "[Banco]\nServidor=s\n[Empresa]\nCnpj=1\n[Seguranca]\nPrefixoSenha=" + QByteArray(28, 'p') + "\n";
        // The second [Empresa] section is merged with the first, so Codigo joins the Cnpj already
        // given.
        QTest::newRow("non-numeric company code") << base + "[Empresa]\nCodigo=abc\n"
                                                  << QStringLiteral("Empresa/Codigo");
        QTest::newRow("no company code") << base << QStringLiteral("Empresa/Codigo");
        // The CNPJ and the prefix are missing here as well, yet the message must still name the
        // server.
        QTest::newRow("no server") << QByteArray("[Empresa]\nCodigo=1\n") << QStringLiteral("Banco/Servidor");
        QTest::newRow("short prefix")
            << QByteArray(
                   "[Banco]\nServidor=s\n[Empresa]\nCodigo=1\nCnpj=1\n[Seguranca]\nPrefixoSenha=curto\n")
            << QStringLiteral("Seguranca/PrefixoSenha");
        // This base is complete and ends with the [Servicos] section open, so the time-out rows
        // add just their key. The TLS rows have to reopen [Banco] first, or their keys would land
        // in [Servicos].
        const QByteArray completo =
            "[Banco]\nServidor=s\n[Empresa]\nCodigo=1\nCnpj=1\n[Seguranca]\nPrefixoSenha=" +
            QByteArray(28, 'p') + "\n[Servicos]\n";
        QTest::newRow("time-out not a number") << completo + "TimeoutSegundos=dez\n"
                                               << QStringLiteral("Servicos/TimeoutSegundos");
        QTest::newRow("time-out zero") << completo + "TimeoutSegundos=0\n"
                                       << QStringLiteral("Servicos/TimeoutSegundos");
        QTest::newRow("tls neither yes nor no") << completo + "[Banco]\nTls=talvez\n"
                                                << QStringLiteral("Banco/Tls");
        QTest::newRow("tls check neither yes nor no") << completo + "[Banco]\nTls=sim\nTlsVerificar=x\n"
                                                      << QStringLiteral("Banco/TlsVerificar");
        // The message is expected to quote the path that was not found, which tells the operator
        // more than the setting's name would.
        QTest::newRow("tls authority missing") << completo + "[Banco]\nTls=sim\nTlsCa=/nao/existe/ca.pem\n"
                                               << QStringLiteral("/nao/existe/ca.pem");
    }
    void badFilesNameTheProblem() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, citado);
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("vareko.conf"));
        // Saving the password first creates both the settings file and its key, so a row fails for
        // its own reason and not for want of a password.
        TConfiguracao::GravarSenha(arq, QStringLiteral("x"));
        QFile f(arq);
        QVERIFY(f.open(QIODevice::Append));
        // Settings after the password line; QSettings merges repeated sections.
        f.write("\n" + conteudo);
        // Closing flushes the buffered text; Carregar opens the file on its own and could
        // otherwise read it without the row's settings.
        f.close();
        const QString erro = ErroAo(arq);
        QVERIFY2(erro.contains(citado), qPrintable(erro));
    }

    void missingFileOrKey() {
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("vareko.conf"));
        // With no file at all, the message must give the path that was tried.
        QVERIFY(ErroAo(arq).contains(arq));
        TConfiguracao::GravarSenha(arq, QStringLiteral("x"));
        // Each entry is cut at its "=", giving kv[0] as the setting and kv[1] as the value, so a
        // value added here must not contain another "=".
        for (const char *k : {"Banco/Servidor=s", "Empresa/Codigo=1", "Empresa/Cnpj=c"}) {
            const QStringList kv = QString::fromLatin1(k).split(u'=');
            TConfiguracao::Gravar(arq, kv[0], kv[1]);
        }
        TConfiguracao::Gravar(arq, QStringLiteral("Seguranca/PrefixoSenha"), QString(28, u'p'));
        // The CNPJ "c" loads without complaint: the check digits are tested by Validar when a
        // value is typed in, not by Carregar.
        QVERIFY(ErroAo(arq).isEmpty());
        TConfiguracao::Gravar(arq, QStringLiteral("Banco/Tls"), QStringLiteral("sim"));
        TConfiguracao::Gravar(arq, QStringLiteral("Banco/TlsVerificar"), QStringLiteral("não"));
        QVERIFY(TConfiguracao::Carregar(arq).Tls);
        QVERIFY(!TConfiguracao::Carregar(arq).TlsVerificar);
        // The cipher text stays while its key goes. ErroAo calls nothing but Carregar, so the
        // missing key has to be noticed at load, before anyone asks for the password.
        QFile::remove(dir.filePath(QStringLiteral("vareko.chave")));
        QVERIFY(ErroAo(arq).contains(QStringLiteral("vareko.chave")));
        // Gravar itself refuses a setting name it does not know, so a misspelt name cannot be
        // stored and then silently ignored.
        QVERIFY_THROWS_EXCEPTION(
            EConfiguracao, TConfiguracao::Gravar(arq, QStringLiteral("Banco/Outra"), QStringLiteral("x")));
    }

    // A key left empty or damaged (a full disk, a crash) stops the start with a message that says to
    // save the password again; saving it again makes a new key instead of refusing.
    void damagedKeyReplacedWhenPasswordSavedAgain_data() {
        // The rows hold 0, 3 and 33 bytes, so a key one byte over the right 32 is refused just
        // like one that is too short.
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
        // Only the key is spoilt; the settings file still holds a well-formed cipher text of the
        // old password.
        Escrever(arqChave, chave);
        const QString erro = ErroAo(arq);
        QVERIFY2(erro.contains(QStringLiteral("vareko.chave")) &&
                     erro.contains(QStringLiteral("--gravar-senha")),
                 qPrintable(erro));

        // The damaged key is not removed first: GravarSenha must replace it by itself. The old
        // password cannot be recovered, and the new one has to read back under the new key.
        TConfiguracao::GravarSenha(arq, QStringLiteral("nova"));
        QCOMPARE(TConfiguracao::Carregar(arq).Senha(), QStringLiteral("nova"));
        QCOMPARE(QFileInfo(arqChave).size(), 32);
        // written whole through a temporary file, which does not stay behind; owner-only
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({QStringLiteral("vareko.chave"), QStringLiteral("vareko.conf")}));
        // Owner-only access is checked again on both files, since replacing a file can lose the
        // permissions the earlier one had.
        for (const QString &f : {arq, arqChave})
            QCOMPARE(QFile::permissions(f) &
                         (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
    }

    // What `vareko --configurar` stores: every value checked, put in the form the file keeps, or
    // refused with the reason.
    void valuesCheckedBeforeStoring_data() {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("guardado"); // empty: refused
        QTest::addColumn<QString>("motivo");
        // Each row's literals pass through fromUtf8 because values such as "Não" and reasons such
        // as "número inteiro" are not ASCII.
        const auto fila = [](const char *nome, const char *chave, const char *valor, const char *guardado,
                             const char *motivo) {
            QTest::newRow(nome) << QString::fromUtf8(chave) << QString::fromUtf8(valor)
                                << QString::fromUtf8(guardado) << QString::fromUtf8(motivo);
        };
        const char *simNao = "yes/no";
        fila("yes", "Banco/Tls", "yes", "sim", "");
        // Spaces around the word and its case do not count, and what is stored is one of just two
        // words, "sim" or "não".
        fila("SIM", "Banco/Tls", " SIM ", "sim", "");
        fila("n", "Banco/TlsVerificar", "n", "não", "");
        fila("off", "Banco/TlsVerificar", "off", "não", "");
        fila("Não", "Banco/Tls", "Não", "não", "");
        fila("maybe", "Banco/Tls", "talvez", "", simNao);
        // The number is stored and not the text typed, so "007" becomes "7" and one company cannot
        // appear under two spellings.
        fila("code", "Empresa/Codigo", "007", "7", "");
        fila("code not a number", "Empresa/Codigo", "abc", "", "número inteiro");
        fila("code zero", "Empresa/Codigo", "0", "", "número inteiro");
        fila("cnpj", "Empresa/Cnpj", "11.222.333/0001-81", "11.222.333/0001-81", "");
        // Only the last digit differs from the accepted row. The weighted sum for that digit is
        // 120, which leaves 10 on division by 11, and 11 - 10 gives 1, so 82 cannot be right.
        fila("cnpj check digit", "Empresa/Cnpj", "11.222.333/0001-82", "", "CNPJ");
        fila("server name", "Banco/Servidor", "servidor.loja", "servidor.loja", "");
        fila("server address", "Banco/Servidor", "192.168.0.10", "192.168.0.10", "");
        // A bare IPv6 address is full of colons, so a colon alone must not be taken as the start
        // of a port.
        fila("server ipv6", "Banco/Servidor", "fd00::10", "fd00::10", "");
        fila("server empty", "Banco/Servidor", "", "", "vazia");
        // a cluster's nodes, in the order to try them
        fila("server list", "Banco/Servidor", "servidor1 servidor2;192.168.0.12",
             "servidor1, servidor2, 192.168.0.12", "");
        fila("server with port", "Banco/Servidor", "servidor:3307", "servidor:3307", "");
        // The brackets mark where an IPv6 address ends and its port begins. Whatever separator was
        // typed, servers are stored joined by a comma and a space.
        fila("server list with v6 port", "Banco/Servidor", "[fd00::10]:3307,servidor",
             "[fd00::10]:3307, servidor", "");
        // Port numbers end at 65535, so 99999 is refused together with its server.
        fila("server bad port", "Banco/Servidor", "servidor:99999", "", "nome ou o endereço");
        // One bad entry refuses the whole list; the good server beside it is not kept on its own.
        fila("server bad entry", "Banco/Servidor", "servidor, loja!", "", "nome ou o endereço");
        // Socket paths are joined by a comma alone, unlike servers, which get a space after it.
        fila("socket list", "Banco/Socket", "/run/no1.sock, /run/no2.sock", "/run/no1.sock,/run/no2.sock",
             "");
        fila("authority missing", "Banco/TlsCa", "/nao/existe/ca.pem", "", "não existe");
        fila("fiscal authority missing", "Fiscal/CaServico", "/nao/existe/ca.pem", "", "não existe");
        fila("socket relative", "Banco/Socket", "mysqld.sock", "", "caminho completo");
        fila("time-out", "Servicos/TimeoutSegundos", "30", "30", "");
        fila("time-out zero", "Servicos/TimeoutSegundos", "0", "", "entre 1 e 600");
        fila("network printer", "Impressora/Dispositivo", "192.168.0.50:9100", "192.168.0.50:9100", "");
        fila("printer name only", "Impressora/Dispositivo", "lp0", "", "dispositivo");
        fila("code page", "Impressora/PaginaCodigo", "PC860", "pc860", "");
        // The refusal must name an accepted code page, so the operator sees what can be typed
        // instead.
        fila("code page unknown", "Impressora/PaginaCodigo", "cp437", "", "pc850");
        fila("postal service", "Servicos/BaseCep", "viacep.com.br", "", "https://");
        fila("short prefix", "Seguranca/PrefixoSenha", "curto", "", "28 caracteres");
        fila("unknown key", "Banco/Porta", "3307", "", "desconhecida");
    }
    void valuesCheckedBeforeStoring() {
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        QFETCH(QString, guardado);
        QFETCH(QString, motivo);
        // Validar rewrites the value it is given, so it works on a copy and the row's own text
        // stays as typed.
        QString v = valor;
        const QString recusa = TConfiguracao::Validar(chave, v);
        if (guardado.isEmpty()) {
            // A refused row needs a reason in its last column: contains() is true for an empty
            // string, so without one the row would pass even if the value were accepted.
            QVERIFY2(recusa.contains(motivo), qPrintable(recusa));
        } else {
            QVERIFY2(recusa.isEmpty(), qPrintable(recusa));
            QCOMPARE(v, guardado);
        }
    }

    // One refused value among good ones: nothing is written, and every refusal is named.
    void oneRefusalStoresNothing() {
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("vareko.conf"));
        // The good value comes first on purpose: a writer that checked and stored pair by pair
        // would have created the file before meeting the bad ones.
        const QList<QPair<QString, QString>> pares{
            {QStringLiteral("Banco/Servidor"), QStringLiteral("servidor.loja")},
            {QStringLiteral("Banco/Tls"), QStringLiteral("talvez")},
            {QStringLiteral("Empresa/Codigo"), QStringLiteral("abc")}};
        try {
            TConfiguracao::GravarValidadas(arq, pares);
            QFAIL("values refused were stored");
        } catch (const EConfiguracao &e) {
            const QString texto = QString::fromUtf8(e.what());
            // Both refused settings must appear in the one message, and the accepted server must
            // not, so the operator corrects everything in a single round.
            QVERIFY2(texto.contains(QStringLiteral("Banco/Tls")) &&
                         texto.contains(QStringLiteral("Empresa/Codigo")) &&
                         !texto.contains(QStringLiteral("Banco/Servidor")),
                     qPrintable(texto));
        }
        QVERIFY(!QFile::exists(arq));
        // The same good pair is now stored with a valid partner. The file must hold "sim" for the
        // typed "yes", which shows that the form Validar produced is what gets written.
        TConfiguracao::GravarValidadas(arq, {pares[0], {QStringLiteral("Banco/Tls"), QStringLiteral("yes")}});
        const QSettings s(arq, QSettings::IniFormat);
        QCOMPARE(s.value(QStringLiteral("Banco/Tls")).toString(), QStringLiteral("sim"));
    }

    // The till's settings serve every operator of the machine; the user's file wins setting by setting,
    // and a password is deciphered with the key beside the file it came from.
    void tillSettingsUnderTheUsers() {
        QTemporaryDir dir;
        // Neither the etc nor the home folder exists yet; the writers have to create them.
        const QString sistema = dir.filePath(QStringLiteral("etc/vareko.conf"));
        const QString usuario = dir.filePath(QStringLiteral("home/vareko.conf"));
        qputenv("VAREKO_CONFIG_SISTEMA", sistema.toUtf8());
        qputenv("VAREKO_CONFIG", usuario.toUtf8());
        // The guard also runs when a failed check returns early. Without it, later tests would
        // look for settings in a folder already deleted.
        const auto restaurar = qScopeGuard([] {
            qunsetenv("VAREKO_CONFIG_SISTEMA");
            qunsetenv("VAREKO_CONFIG");
        });
        // neither file: the message says what to run
        QString erro;
        // No QFAIL is needed here: if nothing is thrown, erro stays empty and the loop below fails
        // on its first fragment.
        try {
            TConfiguracao::Carregar();
        } catch (const EConfiguracao &e) {
            erro = QString::fromUtf8(e.what());
        }
        for (const char *parte :
             {"vareko --configurar Banco/Servidor=", "vareko --gravar-senha", "--sistema"})
            QVERIFY2(erro.contains(QLatin1String(parte)), qPrintable(erro));

        TConfiguracao::GravarValidadas(
            sistema, {{QStringLiteral("Banco/Servidor"), QStringLiteral("servidor.loja")},
                      {QStringLiteral("Empresa/Codigo"), QStringLiteral("1")},
                      {QStringLiteral("Empresa/Cnpj"), QStringLiteral("11.222.333/0001-81")},
                      {QStringLiteral("Seguranca/PrefixoSenha"), QString(28, u'p')}});
        // the till's file without a password: the message names the command, as administrator
        try {
            TConfiguracao::Carregar();
            QFAIL("loaded without a password");
        } catch (const EConfiguracao &e) {
            erro = QString::fromUtf8(e.what());
        }
        QVERIFY2(erro.contains(QStringLiteral("sudo vareko --gravar-senha --sistema")), qPrintable(erro));
        TConfiguracao::GravarSenha(sistema, QStringLiteral("da maquina"));
        // The owner's write bit is left out of the mask. Both files must be group-readable,
        // because operators who do not own them need the key as well as the cipher text.
        for (const QString &f : {sistema, dir.filePath(QStringLiteral("etc/vareko.chave"))})
            QCOMPARE(QFile::permissions(f) & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup |
                                              QFile::ReadGroup | QFile::ReadOwner),
                     QFile::ReadGroup | QFile::ReadOwner); // the operators' group reads, nobody else

        TConfiguracao c = TConfiguracao::Carregar();
        QCOMPARE(c.Servidor, QStringLiteral("servidor.loja"));
        QCOMPARE(c.Senha(), QStringLiteral("da maquina"));
        QCOMPARE(TConfiguracao::ArquivosEmUso(), QStringList({sistema}));

        // The user's file holds nothing but a printer. The files are then listed system first and
        // user second, the printer comes from the user, and the server and password still come
        // from the till.
        TConfiguracao::GravarValidadas(
            usuario, {{QStringLiteral("Impressora/Dispositivo"), QStringLiteral("/dev/usb/lp1")}});
        c = TConfiguracao::Carregar();
        QCOMPARE(TConfiguracao::ArquivosEmUso(), QStringList({sistema, usuario}));
        QCOMPARE(c.DispositivoImpressora, QStringLiteral("/dev/usb/lp1"));
        QCOMPARE(c.Servidor, QStringLiteral("servidor.loja"));
        QCOMPARE(c.Senha(), QStringLiteral("da maquina"));
        // Unlike the till's file, the user's own is not readable by the group.
        QCOMPARE(QFile::permissions(usuario) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        TConfiguracao::GravarValidadas(
            usuario, {{QStringLiteral("Banco/Servidor"), QStringLiteral("outro.servidor")}});
        // The user's password is enciphered with a key in the home folder. Using the till's key
        // for it, or the user's key for the till's password, would fail to decipher.
        TConfiguracao::GravarSenha(usuario, QStringLiteral("do usuario"));
        c = TConfiguracao::Carregar();
        QCOMPARE(c.Servidor, QStringLiteral("outro.servidor"));
        QCOMPARE(c.Senha(), QStringLiteral("do usuario"));
        QCOMPARE(c.CodigoEmpresa, QStringLiteral("1"));
    }

    // A file that cannot be replaced is reported, and no temporary file stays behind.
    void failedWriteReportedAndCleanedUp() {
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("sub/vareko.conf"));
        // The first write succeeds and creates the sub folder, so the later failure can come only
        // from what now stands in the file's place.
        TConfiguracao::Gravar(arq, QStringLiteral("Banco/Servidor"), QStringLiteral("antes"));
        // the settings file's place taken by a folder: the rename over it fails
        QVERIFY(QFile::remove(arq));
        // The folder that takes the file's name is not empty, so it cannot be swept aside like an
        // empty one, and the rename has to fail.
        QVERIFY(QDir().mkpath(arq + QStringLiteral("/x")));
        QVERIFY_THROWS_EXCEPTION(EConfiguracao, TConfiguracao::Gravar(arq, QStringLiteral("Banco/Servidor"),
                                                                      QStringLiteral("depois")));
        // The Files filter leaves out the folder now called vareko.conf, and Hidden brings in dot
        // files, so any entry here would be a temporary file left behind.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

// This main starts a QCoreApplication only, so the tests run without a display. The .moc include
// below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstConfiguracao)
#include "tst_configuracao.moc"
