// The payment screen driven by its keys: one key for the whole total, cash with change, mixes of
// means, the remainder message, refused amounts and cancelling.
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "UFormatacao.h"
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
    // dinheiro debito credito cheque pix outros troco
    QStringList Valores() {
        QStringList v;
        for (TMoeda m : {T->Dinheiro, T->Debito, T->Credito, T->Cheque, T->Pix, T->Outros, T->Troco})
            v << Formatacao::FormatarMoeda(m);
        return v;
    }

private slots:
    void wholeTotalByOneKey_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("campo"); // the index in Valores() that gets the total
        QTest::newRow("F5 debit") << int(Qt::Key_F5) << 1;
        QTest::newRow("F6 credit") << int(Qt::Key_F6) << 2;
        QTest::newRow("F8 pix") << int(Qt::Key_F8) << 4;
    }
    void wholeTotalByOneKey() {
        QFETCH(int, tecla);
        QFETCH(int, campo);
        TGravadorMensagens g;
        g->Respostas = {true};
        Abrir(QStringLiteral("95,42"));
        QTest::keyClick(T.get(), Qt::Key_F1);
        Digitar("EdtCheque", QStringLiteral("10")); // typed before the key: the key pays it all
        QTest::keyClick(T.get(), Qt::Key(tecla));
        QVERIFY(!T->isVisible());
        QCOMPARE(T->result(), int(QDialog::Accepted));
        QStringList valores(7, QStringLiteral("0,00"));
        valores[campo] = QStringLiteral("95,42");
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
        QCOMPARE(Valores(), (QStringList{"50,00", "0,00", "0,00", "0,00", "0,00", "0,00", "20,00"}));
    }

    void splitAndRemainder() {
        TGravadorMensagens g;
        Abrir();
        QTest::keyClick(T.get(), Qt::Key_F1);
        Digitar("EdtDinheiro", QStringLiteral("10"));
        QTest::keyClick(T.get(), Qt::Key_F11);
        QVERIFY(T->isVisible());
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Faltam lançar: R$ 20,00 Reais."));
        QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        // a debit typed, tried, then cleared is not paid
        Digitar("EdtCredito", QStringLiteral("5"));
        QTest::keyClick(T.get(), Qt::Key_F11);
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Faltam lançar: R$ 15,00 Reais."));
        Edit(T.get(), "EdtCredito")->clear();
        Digitar("EdtDebito", QStringLiteral("20"));
        QTest::keyClick(T.get(), Qt::Key_F11);
        QVERIFY(!T->isVisible());
        QCOMPARE(Valores(), (QStringList{"10,00", "20,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
    }

    // Amounts typed in the fields (dinheiro debito credito cheque pix outros) for a total: either the
    // screen closes with every amount and the change, or it stays open with a message.
    void mixes_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<QString>("mensagem"); // empty: closes
        QTest::addColumn<QStringList>("valores");
        const QString zero = QStringLiteral("0,00");
        QTest::newRow("cash with change over card and Pix")
            << "181,76" << QStringList{"40", "100", "", "", "50", ""} << QString()
            << QStringList{"40,00", "100,00", zero, zero, "50,00", zero, "8,24"};
        QTest::newRow("big note with the cards still filled: all recorded")
            << "181,76" << QStringList{"200", "100", "", "", "50", ""} << QString()
            << QStringList{"200,00", "100,00", zero, zero, "50,00", zero, "168,24"};
        QTest::newRow("change larger than the cash")
            << "181,76" << QStringList{"5", "100", "", "", "85", ""}
            << QStringLiteral(
                   "O troco de R$ 8,24 é maior que o dinheiro recebido (R$ 5,00). Corrija os valores.")
            << QStringList(7, zero);
        QTest::newRow("overpaid by card, no cash")
            << "30" << QStringList{"", "31", "", "", "", ""}
            << QStringLiteral(
                   "O troco de R$ 1,00 é maior que o dinheiro recebido (R$ 0,00). Corrija os valores.")
            << QStringList(7, zero);
        QTest::newRow("negative debit that makes the sum")
            << "5,79" << QStringList{"", "-10", "15,79", "", "", ""}
            << QStringLiteral("O valor em Débito não pode ser negativo.") << QStringList(7, zero);
        QTest::newRow("negative change-maker cash")
            << "30" << QStringList{"-1", "31", "", "", "", ""}
            << QStringLiteral("O valor em Dinheiro não pode ser negativo.") << QStringList(7, zero);
        QTest::newRow("fractions of a cent")
            << "181,76" << QStringList{"31,758", "150", "", "", "", ""}
            << QStringLiteral("O valor em Dinheiro deve ter no máximo dois decimais (centavos).")
            << QStringList(7, zero);
        QTest::newRow("amount beyond any sale")
            << "30" << QStringList{"922.337.203.685.477", "922.337.203.685.477", "", "", "", ""}
            << QStringLiteral("O valor em Dinheiro é grande demais.") << QStringList(7, zero);
        QTest::newRow("remainder in money")
            << "181,76" << QStringList{"23,52", "100", "", "", "50", ""}
            << QStringLiteral("Faltam lançar: R$ 8,24 Reais.") << QStringList(7, zero);
        QTest::newRow("exact split of a box of 12 x 7,9515")
            << "95,42" << QStringList{"", "50", "", "", "45,42", ""} << QString()
            << QStringList{zero, "50,00", zero, zero, "45,42", zero, zero};
        QTest::newRow("0,10 + 0,20") << "0,3" << QStringList{"0,10", "", "", "", "0,20", ""} << QString()
                                     << QStringList{"0,10", zero, zero, zero, "0,20", zero, zero};
        QTest::newRow("cheque and other")
            << "1.234,56" << QStringList{"", "", "", "1.000", "", "234,56"} << QString()
            << QStringList{zero, zero, zero, "1.000,00", zero, "234,56", zero};
        QTest::newRow("change 2,03") << "2,97" << QStringList{"5", "", "", "", "", ""} << QString()
                                     << QStringList{"5,00", zero, zero, zero, zero, zero, "2,03"};
    }
    void mixes() {
        QFETCH(QString, total);
        QFETCH(QStringList, campos);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, valores);
        TGravadorMensagens g;
        Abrir(total);
        QTest::keyClick(T.get(), Qt::Key_F1);
        const char *nomes[] = {"EdtDinheiro", "EdtDebito", "EdtCredito", "EdtCheque", "EdtPix", "EdtOutros"};
        for (int i = 0; i < 6; ++i)
            if (!campos[i].isEmpty()) Digitar(nomes[i], campos[i]);
        QTest::keyClick(T.get(), Qt::Key_F11);
        if (mensagem.isEmpty()) {
            QVERIFY(!T->isVisible());
            QCOMPARE(g->Textos(), QStringList{QStringLiteral("Deseja Imprimir o Cupom ?")});
        } else {
            QVERIFY(T->isVisible());
            QCOMPARE(g->Textos(), QStringList{mensagem});
            QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        }
        QCOMPARE(Valores(), valores);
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

    // The consumer's document for the fiscal note: typed before the key that pays; wrong check digits
    // keep the screen open with nothing paid, and the field is hidden unless the store issues notes.
    void consumerDocument_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("documento"); // what the till gets; "recusado" keeps the screen open
        const QString recusado = QStringLiteral("recusado");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("CPF with points") << QStringLiteral("123.456.789-09") << QStringLiteral("12345678909");
        QTest::newRow("CPF first digit 0") << QStringLiteral("52998224725") << QStringLiteral("52998224725");
        QTest::newRow("CNPJ with punctuation")
            << QStringLiteral("11.222.333/0001-81") << QStringLiteral("11222333000181");
        QTest::newRow("CPF, wrong last digit") << QStringLiteral("12345678900") << recusado;
        QTest::newRow("CPF, eleven equal digits") << QStringLiteral("11111111111") << recusado;
        QTest::newRow("CNPJ, wrong digit") << QStringLiteral("11222333000182") << recusado;
        QTest::newRow("neither 11 nor 14 digits") << QStringLiteral("1234567890") << recusado;
        QTest::newRow("letters") << QStringLiteral("1234567890A") << recusado;
    }
    void consumerDocument() {
        QFETCH(QString, digitado);
        QFETCH(QString, documento);
        TGravadorMensagens g;
        Abrir();
        QVERIFY(!T->findChild<QWidget *>(QStringLiteral("EdtCpfCnpj"))->isVisible());
        T->MostrarDocumento(true);
        QVERIFY(T->findChild<QWidget *>(QStringLiteral("EdtCpfCnpj"))->isVisible());
        Digitar("EdtCpfCnpj", digitado);
        if (QTest::currentDataTag() == QLatin1String("CPF with points"))
            Fotos::Salvar(T.get(), QStringLiteral("pagamento-documento"));
        g->Respostas = {false}; // no receipt
        QTest::keyClick(T.get(), Qt::Key_F8);
        if (documento == QLatin1String("recusado")) {
            QVERIFY(T->isVisible());
            QCOMPARE(g->Textos(),
                     QStringList{QStringLiteral(
                         "CPF/CNPJ do consumidor inválido. Confira os números ou deixe o campo em branco.")});
            QCOMPARE(T->Pix, TMoeda());
            QCOMPARE(T->focusWidget()->objectName(), QStringLiteral("EdtCpfCnpj"));
            // cleared, the sale is paid without a document
            Edit(T.get(), "EdtCpfCnpj")->clear();
            QTest::keyClick(T.get(), Qt::Key_F8);
            documento.clear();
        }
        QVERIFY(!T->isVisible());
        QCOMPARE(T->Pix, TMoeda::FromCentavos(3000));
        QCOMPARE(T->DocumentoConsumidor, documento);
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
