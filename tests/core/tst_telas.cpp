// The screen registry: a screen is created afresh at every opening and freed after it closes; a
// screen that is not part of the build says so and opens nothing. A look-up hands its choice back as
// a value. The edit state of a record screen.
#include "TesteMensagens.h"
#include "UCadastro.h"
#include "UTelas.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Screens are registered under a name together with a function that builds them, and are opened by
// that name. Opening blocks until the screen closes, so each test screen closes itself from a zero
// timer that fires inside that wait.
class TstTelas : public QObject {
    Q_OBJECT
private slots:
    void unknownScreenSaysSo() {
        TGravadorMensagens g;
        // The caller gets the same result as for a cancelled screen, so it needs no separate case
        // for a missing one.
        QCOMPARE(Telas::Abrir(QStringLiteral("TFrmNenhuma"), nullptr), int(QDialog::Rejected));
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Texto, Telas::TextoIndisponivel());
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
    }

    void freshScreenEachOpeningFreedAfter() {
        // A QPointer turns null when its dialog is destroyed, which lets the test see the freeing
        // without touching a dead object.
        QList<QPointer<QDialog>> criadas;
        // The builder holds a reference to criadas, so this name may only be opened while this
        // slot is running.
        Telas::Registrar(QStringLiteral("TFrmTeste"), [&criadas](QWidget *dono) {
            auto *d = new QDialog(dono);
            criadas << d;
            return d;
        });
        QVERIFY(Telas::Existe(QStringLiteral("TFrmTeste")));
        // Two openings, because a screen that was kept and reused would run the builder once and
        // leave a single entry in criadas.
        for (int i = 0; i < 2; ++i) {
            // The third argument gets the new dialog before the wait begins. The property set here
            // must still be there when the timer runs, which shows that the dialog prepared is the
            // one opened. The timer has the dialog as its context, so it dies with it.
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
        // No event loop is run between the last Abrir and this check, so the second screen must
        // already be gone when Abrir returns, not left for later deletion.
        QVERIFY(criadas[0].isNull() && criadas[1].isNull());
    }

    // Only a look-up confirmed with Escolhido hands a choice back; however else it closes, the caller
    // gets nothing and keeps what it had.
    void lookupChoiceAsValue_data() {
        QTest::addColumn<int>(
            "fechamento"); // 0 Escolhido, 1 accept, 2 reject, 3 close, 4 Escolhido then reject
        QTest::addColumn<bool>("escolhe");
        QTest::newRow("confirmed") << 0 << true;
        QTest::newRow("accepted without a choice") << 1 << false;
        QTest::newRow("rejected (Esc)") << 2 << false;
        QTest::newRow("closed") << 3 << false;
        QTest::newRow("chose, then rejected") << 4 << false;
    }
    void lookupChoiceAsValue() {
        QFETCH(int, fechamento);
        QFETCH(bool, escolhe);
        QWidget dono;
        // Stands for a field of the calling screen; its text must be unchanged afterwards,
        // whatever the look-up did.
        auto *campo = new QLineEdit(QStringLiteral("antes"), &dono);
        // Each data row registers the same name again with its own fechamento, so the test relies
        // on the latest registration replacing the earlier one.
        Telas::Registrar(QStringLiteral("TFrmConsultaTeste"), [fechamento](QWidget *d) {
            auto *tela = new QDialog(d);
            QTimer::singleShot(0, tela, [tela, fechamento] {
                const QVariantMap escolha{{QStringLiteral("Codigo"), 7}};
                switch (fechamento) {
                case 0:
                    // Nothing else closes the screen in this case: Escolhido has to store the
                    // choice and also end the dialog as accepted.
                    Telas::Escolhido(*tela, escolha);
                    break;
                case 1:
                    // Accepted but with nothing chosen, which must give an empty map just as a
                    // rejection does.
                    tela->accept();
                    break;
                case 2:
                    tela->reject();
                    break;
                case 3:
                    tela->close();
                    break;
                default:
                    // The choice is stored first and the result is then turned to Rejected.
                    // Escolher has to go by how the screen finally ended, not by whether a choice
                    // is present.
                    Telas::Escolhido(*tela, escolha);
                    tela->setResult(QDialog::Rejected);
                    tela->reject();
                }
            });
            return tela;
        });
        const QVariantMap escolha = Telas::Escolher(QStringLiteral("TFrmConsultaTeste"), &dono);
        const QVariantMap esperada = escolhe ? QVariantMap{{QStringLiteral("Codigo"), 7}} : QVariantMap{};
        QCOMPARE(escolha, esperada);
        QCOMPARE(campo->text(), QStringLiteral("antes"));
        // The choice travels only as the return value; nothing may be left behind as a property on
        // the owner.
        QVERIFY(dono.dynamicPropertyNames().isEmpty());
        // a look-up not in the build: no choice, and it says so
        TGravadorMensagens g;
        // The recorder above is needed here because the missing screen raises a message, which
        // would otherwise open a real box and wait for an operator.
        QVERIFY(Telas::Escolher(QStringLiteral("TFrmNenhuma"), &dono).isEmpty());
        QCOMPARE(g->Textos(), QStringList{Telas::TextoIndisponivel()});
    }

    // The buttons and fields of a record screen through new / edit / save, and the mode it keeps.
    void recordScreenStates_data() {
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<bool>("alterarFechaNovo");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("estado"); // Novo Alterar Salvar Campos, 1 enabled
        // After Encerrar alone: new and edit are offered, save and the fields are shut, and the
        // mode is empty.
        QTest::newRow("browsing") << QStringList{} << false << QString() << "1100";
        QTest::newRow("new") << QStringList{"Novo"} << false << "Inserir"
                             << "0011";
        // While editing, Novo stays enabled unless alterarFechaNovo is set; the next row has the
        // same step with the flag on and gets 0 in first place.
        QTest::newRow("edit") << QStringList{"Alterar"} << false << "Alterar"
                              << "1011";
        QTest::newRow("edit closes new") << QStringList{"Alterar"} << true << "Alterar"
                                         << "0011";
        QTest::newRow("new then saved") << QStringList{"Novo", "Encerrar"} << false << QString() << "1100";
        QTest::newRow("edit then saved") << QStringList{"Alterar", "Encerrar"} << true << QString() << "1100";
        // Going from edit to new needs no Encerrar in between; the mode is simply replaced.
        QTest::newRow("edit then new") << QStringList{"Alterar", "Novo"} << false << "Inserir"
                                       << "0011";
    }
    void recordScreenStates() {
        QFETCH(QStringList, passos);
        QFETCH(bool, alterarFechaNovo);
        QFETCH(QString, modo);
        QFETCH(QString, estado);
        QWidget tela;
        auto *novo = new QPushButton(&tela), *alterar = new QPushButton(&tela),
             *salvar = new QPushButton(&tela);
        auto *painel = new QWidget(&tela);
        auto *campo = new QLineEdit(&tela);
        // TCadastro writes the mode into this string, which belongs to the screen. It is declared
        // first so that it outlives cadastro.
        QString Modo;
        TCadastro cadastro(Modo, {novo, alterar, salvar, {painel, campo}, alterarFechaNovo});
        // New widgets are all enabled, which would read 1111, so the browsing state has to be set
        // before the first step.
        cadastro.Encerrar();
        for (const QString &passo : passos) {
            if (passo == u"Novo") cadastro.Novo();
            if (passo == u"Alterar") cadastro.Alterar();
            if (passo == u"Encerrar") cadastro.Encerrar();
        }
        QCOMPARE(Modo, modo);
        // An empty mode means browsing; either of the two others counts as editing, and Inserir
        // alone as inserting.
        QCOMPARE(cadastro.Editando(), !modo.isEmpty());
        QCOMPARE(cadastro.Inserindo(), modo == u"Inserir");
        QString visto;
        for (const QWidget *w : {static_cast<QWidget *>(novo), static_cast<QWidget *>(alterar),
                                 static_cast<QWidget *>(salvar), painel})
            visto += w->isEnabled() ? u'1' : u'0';
        QCOMPARE(visto, estado);
        // campo is a child of tela and not of painel, so it does not inherit the panel's state and
        // has to be switched in its own right.
        QCOMPARE(campo->isEnabled(), painel->isEnabled());
    }

    // The delete question through the message seam: the screen's own text when it has one.
    void deleteQuestion() {
        TGravadorMensagens g;
        // Answers are used in order: the first question gets No, the second Yes, so both results
        // of ConfirmarExclusao are seen.
        g->Respostas = {false, true};
        QVERIFY(!TCadastro::ConfirmarExclusao(nullptr));
        QVERIFY(TCadastro::ConfirmarExclusao(nullptr, QStringLiteral("Deseja Deletar ?"),
                                             QStringLiteral("VAREKO")));
        QCOMPARE(g->Vistas.size(), 2);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("Deseja excluir o registro?"));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
        QCOMPARE(g->Vistas[1].Texto, QStringLiteral("Deseja Deletar ?"));
        QCOMPARE(g->Vistas[1].Titulo, QStringLiteral("VAREKO"));
    }
};

QTEST_MAIN(TstTelas)
#include "tst_telas.moc"
