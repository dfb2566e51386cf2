// Start-up: the style and title are set before anything else, and an unreachable server or a bad
// settings file ends the program with the standard error box and no window.
#include "TesteMensagens.h"
#include "UInicio.h"
#include "U_Dm.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

class TstInicio : public QObject {
    Q_OBJECT
private slots:
    void unreachableServerShowsErrorAndNoWindow() {
        TGravadorMensagens g;
        TConfiguracao c;
        c.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        c.CodigoEmpresa = QStringLiteral("1");
        QVERIFY(!Iniciar(*qApp, [&] { return c; }));
        QCOMPARE(DM, nullptr);
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Erro);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Vareko"));
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    }

    void badSettingsShowErrorNamingIt() {
        TGravadorMensagens g;
        QVERIFY(!Iniciar(*qApp, []() -> TConfiguracao {
            throw EConfiguracao(QStringLiteral("A configuração \"Empresa/Codigo\" não é um número inteiro: 'abc'."));
        }));
        QCOMPARE(DM, nullptr);
        QCOMPARE(g->Vistas.size(), 1);
        QVERIFY(g->Vistas[0].Texto.contains(QStringLiteral("Empresa/Codigo")));
    }
};

QTEST_MAIN(TstInicio)
#include "tst_inicio.moc"
