// The message seam and Enter-as-Tab, driven as an operator would.
#include "TesteMensagens.h"
#include "UEnterComoTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

// Each slot builds its own windows. Where messages are to be recorded rather than shown, it puts a
// TGravadorMensagens on its stack and reads Vistas afterwards. questionsTakeSAndN has no recorder,
// so a real box opens there and has to be answered from a timer. The focus tests need a window
// that is truly active, hence the wait after show().
class TstMensagem : public QObject {
    Q_OBJECT
private slots:
    void seamRecordsAndAnswers() {
        TGravadorMensagens g;
        // One answer for two questions: the first takes true, the second finds the list used up.
        g->Respostas = {true};
        // The first entry comes back through valor with a true result; the null QString makes the
        // second Entrada return false.
        g->Entradas = {QStringLiteral("motivo"), QString()};
        Mensagem::Mostrar(QStringLiteral("Informe o Login"), QStringLiteral("VAREKO"), TIcone::Aviso);
        QVERIFY(Mensagem::Perguntar(QStringLiteral("Deseja sair?"), QStringLiteral("Vareko")));
        QVERIFY(
            !Mensagem::Perguntar(QStringLiteral("De novo?"), QStringLiteral("Vareko"))); // No is the default
        QString valor;
        QVERIFY(Mensagem::Entrada(QStringLiteral("PDV"), QStringLiteral("Motivo:"), valor));
        QCOMPARE(valor, QStringLiteral("motivo"));
        QVERIFY(!Mensagem::Entrada(QStringLiteral("PDV"), QStringLiteral("Motivo:"), valor));
        Mensagem::ErroPadrao(QStringLiteral("falhou"));
        // One Mostrar, two Perguntar, two Entrada and one ErroPadrao: questions and inputs are
        // recorded as well, so ErroPadrao sits at index 5.
        QCOMPARE(g->Vistas.size(), 6);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("Informe o Login"));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("VAREKO"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Aviso);
        QCOMPARE(g->Vistas[5].Icone, TIcone::Erro);
        // ErroPadrao was given only a text; the caption and the error icon are its own.
        QCOMPARE(g->Vistas[5].Titulo, QStringLiteral("Vareko"));
    }

    // A box whose caller names no owner belongs to the window the operator is working in.
    void everyBoxHasAnOwner() {
        QWidget principal;
        principal.show();
        // Activation comes from the window system some time after show(). Without the wait the
        // owner could be looked up while no window is active yet.
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        QDialog tela(&principal);
        auto *campo = new QLineEdit(&tela);
        // open() returns at once, unlike exec(), so the test can go on while the dialog is up.
        tela.open(); // modal, as the screens are
        QVERIFY(QTest::qWaitForWindowActive(&tela));
        TGravadorMensagens g;
        Mensagem::Mostrar(QStringLiteral("Por favor, insira um valor numérico válido."),
                          QStringLiteral("Vareko"), TIcone::Nenhum);
        Mensagem::Mostrar(QStringLiteral("Preencha os campos."), QStringLiteral("Vareko"), TIcone::Aviso,
                          campo); // a control names its window
        Mensagem::ErroPadrao(QStringLiteral("falhou"));
        tela.close();
        // Closing the dialog hands activation back asynchronously too; the question below must not
        // be asked before principal has it.
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        QVERIFY(!Mensagem::Perguntar(QStringLiteral("Deseja sair?"), QStringLiteral("Vareko")));
        QCOMPARE(g->Vistas.size(), 4);
        // Boxes 0 and 2 named no owner and got the active dialog; box 1 named campo and got the
        // window that holds it. Box 3 came after the dialog closed and so falls to principal.
        QCOMPARE(g->Vistas[0].Dono.data(), &tela);
        QCOMPARE(g->Vistas[1].Dono.data(), &tela);
        QCOMPARE(g->Vistas[2].Dono.data(), &tela);
        QCOMPARE(g->Vistas[3].Dono.data(), &principal);
    }

    void enterMovesFocusLikeTab() {
        QWidget janela;
        auto *layout = new QVBoxLayout(&janela);
        // Qt's default tab order is the order of creation, so the focus path checked below is a,
        // b, nota, botao. Creating these in another order would change the expected results.
        auto *a = new QLineEdit(&janela);
        auto *b = new QLineEdit(&janela);
        auto *nota = new QPlainTextEdit(&janela);
        auto *botao = new QPushButton(QStringLiteral("Acessar"), &janela);
        for (QWidget *w : {static_cast<QWidget *>(a), static_cast<QWidget *>(b), static_cast<QWidget *>(nota),
                           static_cast<QWidget *>(botao)})
            layout->addWidget(w);
        // The pointer is kept because Ativo is switched off further down; janela is the parent.
        auto *enter = new TEnterComoTab(&janela);
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b);
        // The keypad's Enter has its own key code, Key_Enter, and carries KeypadModifier; the main
        // key is Key_Return. Both have to move the focus.
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), nota);
        QTest::keyClick(nota, Qt::Key_Return); // a multi-line editor keeps its Enter
        QCOMPARE(QApplication::focusWidget(), nota);
        QCOMPARE(nota->toPlainText(), QStringLiteral("\n"));
        // A count of exactly one shows that the key was neither swallowed nor turned into two
        // clicks.
        QSignalSpy clique(botao, &QPushButton::clicked);
        botao->setFocus();
        QTest::keyClick(botao, Qt::Key_Return); // on a button Enter presses it
        QCOMPARE(clique.count(), 1);
        // With Ativo false the key is left to the line edit, which does not move the focus, so a
        // still has it.
        enter->Ativo = false;
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), a);
    }

    // The program's own question box (no recorder): the keys S and N answer it, Esc is No.
    void questionsTakeSAndN_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("resposta");
        QTest::newRow("S") << int(Qt::Key_S) << true;
        QTest::newRow("N") << int(Qt::Key_N) << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
    }
    void questionsTakeSAndN() {
        QFETCH(int, tecla);
        QFETCH(bool, resposta);
        QWidget janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QString botoes;
        // Perguntar blocks in the box's own event loop, so the answer is queued before the call
        // and runs once that loop is turning. Capturing by reference works because Perguntar
        // returns before these locals go out of scope.
        QTimer::singleShot(0, this, [&] {
            auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!caixa) return;
            // The captions are read before the key is sent, since the answer closes the box.
            for (QAbstractButton *b : caixa->buttons())
                botoes += b->text() + u'|';
            QTest::keyClick(caixa, static_cast<Qt::Key>(tecla));
        });
        QCOMPARE(Mensagem::Perguntar(QStringLiteral("Deseja sair?"), QStringLiteral("Vareko"),
                                     TIcone::Pergunta, &janela),
                 resposta);
        // The & marks the shortcut letter of each caption, and each one is followed by a bar: two
        // buttons, two bars.
        QCOMPARE(botoes, QStringLiteral("&Sim|&Não|"));
    }

    // Enter on an option keeps it and moves on past its group; on a tick box it moves on.
    void enterMovesOnFromOptionsAndTickBoxes() {
        QWidget janela;
        auto *layout = new QVBoxLayout(&janela);
        auto *antes = new QLineEdit(&janela);
        auto *grupo = new QGroupBox(QStringLiteral("Tipo"), &janela);
        auto *gl = new QVBoxLayout(grupo);
        // Radio buttons with the same parent exclude one another, so checking caixa later unchecks
        // gerente.
        auto *gerente = new QRadioButton(QStringLiteral("Gerente"), grupo);
        auto *caixa = new QRadioButton(QStringLiteral("Caixa"), grupo);
        auto *outro = new QRadioButton(QStringLiteral("Outro"), grupo);
        gl->addWidget(gerente);
        gl->addWidget(caixa);
        gl->addWidget(outro);
        auto *marca = new QCheckBox(QStringLiteral("Ativo"), &janela);
        auto *depois = new QLineEdit(&janela);
        layout->addWidget(antes);
        layout->addWidget(grupo);
        layout->addWidget(marca);
        layout->addWidget(depois);
        new TEnterComoTab(&janela);
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        // The check mark and the focus are put on different options, so the key has to check caixa
        // as well as move on.
        gerente->setChecked(true);
        caixa->setFocus(); // as the arrows would have left it
        QTest::keyClick(caixa, Qt::Key_Return);
        QVERIFY(caixa->isChecked());
        // outro comes next after caixa in creation order, yet the focus lands on marca: the rest
        // of the group is skipped.
        QCOMPARE(QApplication::focusWidget(), marca);
        QTest::keyClick(marca, Qt::Key_Return);
        // marca starts unchecked and must stay so; Enter passes over it without toggling it.
        QVERIFY(!marca->isChecked());
        QCOMPARE(QApplication::focusWidget(), depois);
        outro->setChecked(true);
        outro->setFocus();
        // The same with the keypad key on an option that is already checked: it stays checked and
        // the focus leaves the group.
        QTest::keyClick(outro, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(outro->isChecked());
        QCOMPARE(QApplication::focusWidget(), marca);
    }
};

QTEST_MAIN(TstMensagem)
#include "tst_mensagem.moc"
