// The payment screen driven by its keys: one key for the whole total, cash with change, split
// payments, the remainder message, bad amounts and cancelling.
#include "TesteMensagens.h"
#include "UTipoPagamento.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {
QLineEdit *Edit(QWidget *w, const char *nome) {
    return w->findChild<QLineEdit *>(QString::fromLatin1(nome));
}
} // namespace

class TstTipoPagamento : public QObject {
    Q_OBJECT
    std::unique_ptr<TFrmTipoPagamento> T;

    void Abrir(const QString &total = QStringLiteral("30")) {
        T = std::make_unique<TFrmTipoPagamento>();
        Edit(T.get(), "EdtTotalPedido")->setText(total);
        T->show();
        T->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(T.get()));
    }
    void Digitar(const char *campo, const QString &texto) {
        QLineEdit *e = Edit(T.get(), campo);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return); // leaves the field
    }
    QList<double> Valores() {
        return {T->Dinheiro, T->Debito, T->Credito, T->Cheque, T->Pix, T->Outros, T->Troco};
    }

private slots:
    void wholeTotalByOneKey_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QList<double>>("valores"); // dinheiro debito credito cheque pix outros troco
        QTest::newRow("F5 debit") << int(Qt::Key_F5) << QList<double>{0, 30, 0, 0, 0, 0, 0};
        QTest::newRow("F6 credit") << int(Qt::Key_F6) << QList<double>{0, 0, 30, 0, 0, 0, 0};
        QTest::newRow("F8 pix") << int(Qt::Key_F8) << QList<double>{0, 0, 0, 0, 30, 0, 0};
    }
    void wholeTotalByOneKey() {
        QFETCH(int, tecla);
        QFETCH(QList<double>, valores);
        TGravadorMensagens g;
        g->Respostas = {true};
        Abrir(QStringLiteral("30"));
        QTest::keyClick(T.get(), Qt::Key(tecla));
        QVERIFY(!T->isVisible());
        QCOMPARE(T->result(), int(QDialog::Accepted));
        QCOMPARE(Valores(), valores);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Deseja Imprimir o Cupom ?")});
        QVERIFY(T->ImprimirCumpo);
        QVERIFY(T->TipoPagamento.isEmpty());
    }

    void cashWithChange() {
        TGravadorMensagens g;
        Abrir();
        QTest::keyClick(T.get(), Qt::Key_F1);

        QVERIFY(T->findChild<QWidget *>(QStringLiteral("PnValores"))->isVisible());
        QCOMPARE(QApplication::focusWidget(), Edit(T.get(), "EdtDinheiro"));
        Digitar("EdtDebito", QStringLiteral("5")); // ignored when change is due
        Digitar("EdtDinheiro", QStringLiteral("50"));
        QCOMPARE(Edit(T.get(), "EdtTroco")->text(), QStringLiteral("20,00"));
        if (qEnvironmentVariableIsSet("VAREKO_CAPTURAS"))
            T->grab().save(QDir::temp().filePath(QStringLiteral("tela_pagamento.png")));
        // corrected to 20: no change any more
        Digitar("EdtDinheiro", QStringLiteral("20"));
        QCOMPARE(Edit(T.get(), "EdtTroco")->text(), QStringLiteral("0"));
        Digitar("EdtDinheiro", QStringLiteral("50"));
        QTest::keyClick(T.get(), Qt::Key_F11);
        QVERIFY(!T->isVisible());
        QCOMPARE(Valores(), (QList<double>{50, 0, 0, 0, 0, 0, 20}));
    }

    void splitAndRemainder() {
        TGravadorMensagens g;
        Abrir();
        QTest::keyClick(T.get(), Qt::Key_F1);
        Digitar("EdtDinheiro", QStringLiteral("10"));
        QTest::keyClick(T.get(), Qt::Key_F11);
        QVERIFY(T->isVisible());
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Faltam lançar: R$20 Reais."));
        QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        // a debit typed, tried, then cleared is not paid
        Digitar("EdtCredito", QStringLiteral("5"));
        QTest::keyClick(T.get(), Qt::Key_F11);
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Faltam lançar: R$15 Reais."));
        Edit(T.get(), "EdtCredito")->clear();
        Digitar("EdtDebito", QStringLiteral("20"));
        QTest::keyClick(T.get(), Qt::Key_F11);
        QVERIFY(!T->isVisible());
        QCOMPARE(Valores(), (QList<double>{10, 20, 0, 0, 0, 0, 0}));
    }

    void badAmountStaysOpen() {
        TGravadorMensagens g;
        Abrir();
        QTest::keyClick(T.get(), Qt::Key_F1);
        Digitar("EdtPix", QStringLiteral("dez"));
        QTest::keyClick(T.get(), Qt::Key_F11);
        QVERIFY(T->isVisible());
        QCOMPARE(g->Vistas.last().Icone, TIcone::Erro);
        QVERIFY(g->Vistas.last().Texto.contains(QStringLiteral("dez")));
    }

    void escCancels() {
        TGravadorMensagens g;
        Abrir();
        QTest::keyClick(T.get(), Qt::Key_F1);
        Digitar("EdtDinheiro", QStringLiteral("12"));
        g->Respostas = {false};
        QTest::keyClick(T.get(), Qt::Key_Escape);
        QVERIFY(T->isVisible());
        QCOMPARE(Edit(T.get(), "EdtDinheiro")->text(), QStringLiteral("12"));
        g->Respostas = {true};
        QTest::keyClick(T.get(), Qt::Key_Escape);
        QVERIFY(!T->isVisible());
        QCOMPARE(T->TipoPagamento, QStringLiteral("Cancelado"));
        QVERIFY(Edit(T.get(), "EdtDinheiro")->text().isEmpty());
        QCOMPARE(g->Textos(), (QStringList{QStringLiteral("Deseja Cancelar o Pagamento?"),
                                           QStringLiteral("Deseja Cancelar o Pagamento?")}));
    }
};

QTEST_MAIN(TstTipoPagamento)
#include "tst_tipo_pagamento.moc"
