// The screen registry: a screen is created afresh at every opening and freed after it closes; a
// screen that is not part of the build says so and opens nothing.
#include "TesteMensagens.h"
#include "UTelas.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

class TstTelas : public QObject {
    Q_OBJECT
private slots:
    void unknownScreenSaysSo() {
        TGravadorMensagens g;
        QCOMPARE(Telas::Abrir(QStringLiteral("TFrmNenhuma"), nullptr), int(QDialog::Rejected));
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Texto, Telas::TextoIndisponivel());
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
    }

    void freshScreenEachOpeningFreedAfter() {
        QList<QPointer<QDialog>> criadas;
        Telas::Registrar(QStringLiteral("TFrmTeste"), [&criadas](QWidget *dono) {
            auto *d = new QDialog(dono);
            criadas << d;
            return d;
        });
        QVERIFY(Telas::Existe(QStringLiteral("TFrmTeste")));
        for (int i = 0; i < 2; ++i) {
            const int r = Telas::Abrir(QStringLiteral("TFrmTeste"), nullptr, [](QDialog &tela) {
                tela.setProperty("Tela", QStringLiteral("Teste"));
                QTimer::singleShot(0, &tela, [&tela] {
                    QCOMPARE(tela.property("Tela").toString(), QStringLiteral("Teste"));
                    tela.accept();
                });
            });
            QCOMPARE(r, int(QDialog::Accepted));
        }
        QCOMPARE(criadas.size(), 2);
        QVERIFY(criadas[0].isNull() && criadas[1].isNull());
    }
};

QTEST_MAIN(TstTelas)
#include "tst_telas.moc"
