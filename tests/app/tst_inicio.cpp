// Start-up: the style and title are set before anything else, a bad settings file ends the program
// with the standard error box and no window, and an unreachable server is waited for.
#include "TesteMensagens.h"
#include "TesteModal.h"
#include "UInicio.h"
#include "URegistroTelas.h"
#include "UTelas.h"
#include "U_Dm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>
#include <sstream>
#include <vector>

class TstInicio : public QObject {
    Q_OBJECT
private slots:
    // A server that is not there is waited for: a window says so (naming the socket) and tries again;
    // Esc, like its "Sair" button, gives up and the program ends without any other box or window.
    void unreachableServerIsWaitedForUntilGivenUp() {
        TGravadorMensagens g;
        TConfiguracao c;
        c.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        c.CodigoEmpresa = QStringLiteral("1");
        QString vista;
        QuandoModal([&](QDialog &d) {
            vista = d.findChild<QLabel *>(QStringLiteral("LblMensagem"))->text();
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        const auto parametros = [](const TConfiguracao &configuracao) {
            TParametrosConexao p = TDM::ParametrosDe(configuracao);
            p.Senha = [] { return QStringLiteral("senha"); };
            return p;
        };
        QVERIFY(!Iniciar(
            *qApp, [&] { return c; }, parametros, 1));
        QVERIFY2(vista.contains(QStringLiteral("/nonexistent/mysqld.sock")) &&
                     vista.contains(QStringLiteral("confira se o servidor está ligado")),
                 qPrintable(vista));
        QCOMPARE(DM, nullptr);
        QVERIFY(g->Vistas.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Vareko"));
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        // Portuguese whatever the machine's language, Qt's own buttons and dialogs too.
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    }

    void badSettingsShowErrorNamingIt() {
        TGravadorMensagens g;
        QVERIFY(!Iniciar(*qApp, []() -> TConfiguracao {
            throw EConfiguracao(
                QStringLiteral("A configuração \"Empresa/Codigo\" não é um número inteiro: 'abc'."));
        }));
        QCOMPARE(DM, nullptr);
        QCOMPARE(g->Vistas.size(), 1);
        QVERIFY(g->Vistas[0].Texto.contains(QStringLiteral("Empresa/Codigo")));
    }

    void savingPasswordNeedsInput() {
        // No input at all (closed, or end of input at the prompt) saves nothing and fails; the password
        // saved before stays.
        QTemporaryDir dir;
        const QByteArray arquivo = dir.filePath(QStringLiteral("vareko.conf")).toUtf8();
        qputenv("VAREKO_CONFIG", arquivo);
        const auto restaurar = qScopeGuard([] { qunsetenv("VAREKO_CONFIG"); });
        const auto gravar = [](const std::string &entrada) {
            std::istringstream in(entrada);
            std::streambuf *anterior = std::cin.rdbuf(in.rdbuf());
            char programa[] = "vareko", opcao[] = "--gravar-senha";
            char *argv[] = {programa, opcao, nullptr};
            const int codigo = ExecutarFerramenta(2, argv);
            std::cin.rdbuf(anterior);
            std::cin.clear();
            return codigo;
        };
        const auto salva = [&] {
            QFile chave(dir.filePath(QStringLiteral("vareko.chave")));
            if (!chave.open(QIODevice::ReadOnly)) return QStringLiteral("(sem chave)");
            const QSettings s(QString::fromUtf8(arquivo), QSettings::IniFormat);
            return TConfiguracao::Decifrar(chave.readAll(),
                                           s.value(QStringLiteral("Banco/SenhaCifrada")).toString());
        };
        QCOMPARE(gravar(""), 1);
        QVERIFY(!QFile::exists(QString::fromUtf8(arquivo)));
        QCOMPARE(gravar("antiga\n"), 0);
        QCOMPARE(salva(), QStringLiteral("antiga"));
        QCOMPARE(gravar(""), 1);
        QCOMPARE(salva(), QStringLiteral("antiga"));
        QCOMPARE(gravar("\n"), 0); // an empty line is an empty password
        QCOMPARE(salva(), QString());
    }

    // `vareko --configurar`: refused values store nothing and say why (exit 2); good ones are stored and
    // listed, the hash prefix without its characters; --sistema writes the machine's file.
    void configureCommand() {
        QTemporaryDir dir;
        const QString usuario = dir.filePath(QStringLiteral("usuario/vareko.conf"));
        const QString sistema = dir.filePath(QStringLiteral("etc/vareko.conf"));
        qputenv("VAREKO_CONFIG", usuario.toUtf8());
        qputenv("VAREKO_CONFIG_SISTEMA", sistema.toUtf8());
        const auto restaurar = qScopeGuard([] {
            qunsetenv("VAREKO_CONFIG");
            qunsetenv("VAREKO_CONFIG_SISTEMA");
        });
        const auto configurar = [](QStringList argumentos, QString *saida, QString *erros) {
            argumentos.prepend(QStringLiteral("--configurar"));
            argumentos.prepend(QStringLiteral("vareko"));
            std::vector<QByteArray> textos;
            for (const QString &a : argumentos)
                textos.push_back(a.toUtf8());
            std::vector<char *> argv;
            for (QByteArray &t : textos)
                argv.push_back(t.data());
            argv.push_back(nullptr);
            std::ostringstream out, err;
            std::streambuf *o = std::cout.rdbuf(out.rdbuf()), *e = std::cerr.rdbuf(err.rdbuf());
            const int codigo = ExecutarFerramenta(static_cast<int>(textos.size()), argv.data());
            std::cout.rdbuf(o);
            std::cerr.rdbuf(e);
            *saida = QString::fromStdString(out.str());
            *erros = QString::fromStdString(err.str());
            return codigo;
        };
        QString saida, erros;
        QCOMPARE(configurar({QStringLiteral("Banco/Servidor=servidor.loja"), QStringLiteral("Banco/Tls=yes"),
                             QStringLiteral("Empresa/Codigo=abc"),
                             QStringLiteral("Empresa/Cnpj=11.222.333/0001-00")},
                            &saida, &erros),
                 2);
        for (const char *parte : {"Empresa/Codigo", "Empresa/Cnpj", "Nada foi gravado"})
            QVERIFY2(erros.contains(QString::fromUtf8(parte)), qPrintable(erros));
        QVERIFY2(!erros.contains(QStringLiteral("Banco/Tls")), qPrintable(erros));
        QVERIFY(!QFile::exists(usuario));
        QCOMPARE(configurar({QStringLiteral("Banco/Servidor=")}, &saida, &erros), 2);
        QCOMPARE(configurar({QStringLiteral("Banco/Servidor")}, &saida, &erros), 2);
        QVERIFY(!QFile::exists(usuario));

        const QString prefixo(28, u'x');
        QCOMPARE(configurar({QStringLiteral("Banco/Servidor=servidor.loja"), QStringLiteral("Banco/Tls=yes"),
                             QStringLiteral("Seguranca/PrefixoSenha=") + prefixo},
                            &saida, &erros),
                 0);
        QVERIFY2(saida.contains(usuario) && saida.contains(QStringLiteral("Banco/Tls=sim")) &&
                     !saida.contains(prefixo),
                 qPrintable(saida));
        QCOMPARE(QSettings(usuario, QSettings::IniFormat).value(QStringLiteral("Banco/Tls")).toString(),
                 QStringLiteral("sim"));

        QCOMPARE(
            configurar({QStringLiteral("--sistema"), QStringLiteral("Empresa/Codigo=2")}, &saida, &erros), 0);
        QVERIFY2(saida.contains(sistema), qPrintable(saida));
        QCOMPARE(QSettings(sistema, QSettings::IniFormat).value(QStringLiteral("Empresa/Codigo")).toString(),
                 QStringLiteral("2"));
        QVERIFY(!QSettings(usuario, QSettings::IniFormat).contains(QStringLiteral("Empresa/Codigo")));
    }

    // The printer check prints to the configured destination (or the one given) and says whether the
    // printer took the receipt.
    void printerCheck() {
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("vareko.conf"));
        qputenv("VAREKO_CONFIG", conf.toUtf8());
        const auto restaurar = qScopeGuard([] { qunsetenv("VAREKO_CONFIG"); });
        const QString saida = dir.filePath(QStringLiteral("impressora.bin"));
        TConfiguracao::Gravar(conf, QStringLiteral("Impressora/Dispositivo"), saida);
        TConfiguracao::Gravar(conf, QStringLiteral("Impressora/PaginaCodigo"), QStringLiteral("wpc1252"));
        char programa[] = "vareko", opcao[] = "--testar-impressora";
        char *argv[] = {programa, opcao, nullptr};
        QCOMPARE(ExecutarFerramenta(2, argv), 0);
        QFile f(saida);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\x1b@\x1bt\x10")); // the code page of the settings
        QVERIFY(bytes.contains("a\xe7\xe3o"));       // "ação" in that page
        QVERIFY(bytes.contains("\x1b"
                               "E\x01"));                    // bold
        QVERIFY(bytes.contains("\x1bM\x01"));                // condensed
        QVERIFY(bytes.contains(QByteArray(48, '-')));        // a ruled line
        QVERIFY(bytes.endsWith(QByteArray("\x1dV\x00", 3))); // the cut
        char ausente[] = "/dev/usb/lp-vareko-nao-existe";
        char *argv2[] = {programa, opcao, ausente, nullptr};
        QCOMPARE(ExecutarFerramenta(3, argv2), 1);
    }

    // Every screen that a button, a menu entry, a key or another screen opens by name is there in the
    // program: a missing one would only say "not available" at the counter.
    void everyScreenOpenedByNameIsRegistered() {
        RegistrarTelas();
        for (const char *tela : {"TFrmFornecedores",    "TFrmConsultaFornecedores",
                                 "TFrmProduto",         "TFrmCadEmbalagem",
                                 "TFrmConsultaProduto", "TFrmMovimentoEstoque",
                                 "TFrmContagemEstoque", "TFrmConsultaPreco",
                                 "TFrmCaixa",           "TFrmConsultaCaixa",
                                 "TFrmAberturaCaixa",   "TFrmFechamentoCaixa",
                                 "TFrmSangria",         "TFrmUsuario",
                                 "TFrmVendedor",        "TFrmConsultaVendedor",
                                 "TFrmConsultaLogin",   "TFrmPedido",
                                 "TFrmContasPagar",     "TFrmContasReceber",
                                 "TFrmRelAbc",          "TFrmRelVendas",
                                 "TFrmRelFechamento",   "TFrmRelCancelados",
                                 "RelatorioEstoque",    "TFrmConfiguracaoFiscal"})
            QVERIFY2(Telas::Existe(QString::fromLatin1(tela)), tela);
    }
};

QTEST_MAIN(TstInicio)
#include "tst_inicio.moc"
