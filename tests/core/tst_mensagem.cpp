// The message seam and Enter-as-Tab, driven as an operator would.
#include "TesteMensagens.h"
#include "UEnterComoTab.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class TstMensagem : public QObject {
    Q_OBJECT
private slots:
    void seamRecordsAndAnswers() {
        TGravadorMensagens g;
        g->Respostas = {true};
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
        QCOMPARE(g->Vistas.size(), 6);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("Informe o Login"));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("VAREKO"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Aviso);
        QCOMPARE(g->Vistas[5].Icone, TIcone::Erro);
        QCOMPARE(g->Vistas[5].Titulo, QStringLiteral("Vareko"));
    }

    // A box whose caller names no owner belongs to the window the operator is working in.
    void everyBoxHasAnOwner() {
        QWidget principal;
        principal.show();
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        QDialog tela(&principal);
        auto *campo = new QLineEdit(&tela);
        tela.open(); // modal, as the screens are
        QVERIFY(QTest::qWaitForWindowActive(&tela));
        TGravadorMensagens g;
        Mensagem::Mostrar(QStringLiteral("Por favor, insira um valor numérico válido."),
                          QStringLiteral("Vareko"), TIcone::Nenhum);
        Mensagem::Mostrar(QStringLiteral("Preencha os campos."), QStringLiteral("Vareko"), TIcone::Aviso,
                          campo); // a control names its window
        Mensagem::ErroPadrao(QStringLiteral("falhou"));
        tela.close();
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        QVERIFY(!Mensagem::Perguntar(QStringLiteral("Deseja sair?"), QStringLiteral("Vareko")));
        QCOMPARE(g->Vistas.size(), 4);
        QCOMPARE(g->Vistas[0].Dono.data(), &tela);
        QCOMPARE(g->Vistas[1].Dono.data(), &tela);
        QCOMPARE(g->Vistas[2].Dono.data(), &tela);
        QCOMPARE(g->Vistas[3].Dono.data(), &principal);
    }

    void enterMovesFocusLikeTab() {
        QWidget janela;
        auto *layout = new QVBoxLayout(&janela);
        auto *a = new QLineEdit(&janela);
        auto *b = new QLineEdit(&janela);
        auto *nota = new QPlainTextEdit(&janela);
        auto *botao = new QPushButton(QStringLiteral("Acessar"), &janela);
        for (QWidget *w : {static_cast<QWidget *>(a), static_cast<QWidget *>(b), static_cast<QWidget *>(nota),
                           static_cast<QWidget *>(botao)})
            layout->addWidget(w);
        auto *enter = new TEnterComoTab(&janela);
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), nota);
        QTest::keyClick(nota, Qt::Key_Return); // a multi-line editor keeps its Enter
        QCOMPARE(QApplication::focusWidget(), nota);
        QCOMPARE(nota->toPlainText(), QStringLiteral("\n"));
        QSignalSpy clique(botao, &QPushButton::clicked);
        botao->setFocus();
        QTest::keyClick(botao, Qt::Key_Return); // on a button Enter presses it
        QCOMPARE(clique.count(), 1);
        enter->Ativo = false;
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), a);
    }
};

QTEST_MAIN(TstMensagem)
#include "tst_mensagem.moc"
