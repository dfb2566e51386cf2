// Date fields as an operator uses them: empty shows nothing, a date typed after a click lands whole
// wherever the click put the cursor, the calendar of an empty field shows today, years out of range
// are refused with a message. And Qt's own dialogs speak Portuguese.
#include "TesteMensagens.h"
#include "UCampoData.h"
#include "UDataHora.h"
#include "UIdioma.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>

namespace {

struct TJanela {
    QWidget janela;
    QDateEdit *campo;
    QLineEdit *mascara; // a masked date edit, empty "  /  /    "
    QLineEdit *outro;
    TJanela() {
        auto *layout = new QVBoxLayout(&janela);
        campo = new QDateEdit(&janela);
        mascara = new QLineEdit(&janela);
        outro = new QLineEdit(&janela);
        layout->addWidget(campo);
        layout->addWidget(mascara);
        layout->addWidget(outro);
        CampoData::Preparar(campo);
        mascara->setInputMask(QStringLiteral("99/99/9999; "));
        CampoData::PrepararMascara(mascara);
        janela.resize(240, 120);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        outro->setFocus();
    }
    // A point in the editing part of the field, `oitavos` eighths from its left (the arrow on the
    // right opens the calendar).
    QPoint Ponto(int oitavos) const {
        const QRect texto = campo->findChild<QLineEdit *>()->geometry();
        return {texto.left() + 1 + (texto.width() - 2) * oitavos / 8, texto.center().y()};
    }
    QPoint PontoMascara(int oitavos) const {
        const QRect texto = mascara->rect();
        return {texto.left() + 1 + (texto.width() - 2) * oitavos / 8, texto.center().y()};
    }
    void Digitar(const QString &texto) { QTest::keyClicks(campo, texto); }
    void Sair() { QTest::keyClick(campo, Qt::Key_Tab); }
};

} // namespace

class TstCampoData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Without the translation file the program goes on in pt-BR, with Qt's texts in English.
        QLocale::setDefault(QLocale::c());
        QTemporaryDir semTraducoes;
        QVERIFY(!Idioma::AplicarPortugues(*qApp, semTraducoes.path()));
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        QVERIFY(Idioma::AplicarPortugues(*qApp));
    }

    void qtDialogsSpeakPortuguese() {
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        // Qt's own file dialog, as the program opens it for saving, and its replace question.
        QFileDialog dialogo(nullptr, QString(), QDir::tempPath());
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        auto *examinar = dialogo.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        QVERIFY(examinar);
        QCOMPARE(examinar->text(), QStringLiteral("Procurar em:"));
        auto *caixa = dialogo.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(caixa);
        QCOMPARE(caixa->button(QDialogButtonBox::Save)->text().remove(u'&'), QStringLiteral("Salvar"));
        QCOMPARE(caixa->button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                     .arg(QStringLiteral("a.xlsx")),
                 QStringLiteral("a.xlsx já existe.\nDeseja substituí-la?"));
        // Standard buttons where the program does not name them.
        QDialogButtonBox botoes(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Close);
        QCOMPARE(botoes.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Sim"));
        QCOMPARE(botoes.button(QDialogButtonBox::No)->text().remove(u'&'), QStringLiteral("Não"));
        QCOMPARE(botoes.button(QDialogButtonBox::Close)->text().remove(u'&'), QStringLiteral("Fechar"));
        // Starting again installs nothing twice.
        const int antes = qApp->findChildren<QTranslator *>().size();
        QVERIFY(Idioma::AplicarPortugues(*qApp));
        QCOMPARE(qApp->findChildren<QTranslator *>().size(), antes);
    }

    void emptyShowsNothingAndReadsZero() {
        TJanela j;
        CampoData::Mostrar(j.campo, DataHora::Encode(2024, 2, 29, 13, 30));
        QCOMPARE(j.campo->text(), QStringLiteral("29/02/2024"));
        QCOMPARE(CampoData::Ler(j.campo), DataHora::Encode(2024, 2, 29));
        for (double nada : {0.0, -5.0}) {
            CampoData::Mostrar(j.campo, nada);
            QVERIFY(CampoData::Vazio(j.campo));
            QCOMPARE(j.campo->text().trimmed(), QString());
            QCOMPARE(CampoData::Ler(j.campo), 0.0);
        }
    }

    void typedDateLandsWholeWhereverTheClickWas_data() {
        QTest::addColumn<double>("antes");
        QTest::addColumn<int>("x"); // where the click falls, in eighths of the editing part
        const double preenchido = DataHora::Encode(2020, 5, 6);
        for (int x : {0, 2, 4, 6, 8}) {
            QTest::addRow("empty, click at %d/8", x) << 0.0 << x;
            QTest::addRow("filled, click at %d/8", x) << preenchido << x;
        }
    }
    void typedDateLandsWholeWhereverTheClickWas() {
        QFETCH(double, antes);
        QFETCH(int, x);
        TGravadorMensagens g;
        TJanela j;
        CampoData::Mostrar(j.campo, antes);
        QTest::mouseClick(j.campo, Qt::LeftButton, {}, j.Ponto(x));
        QVERIFY(j.campo->hasFocus());
        j.Digitar(QStringLiteral("15032025"));
        QCOMPARE(j.campo->text(), QStringLiteral("15/03/2025"));
        j.Sair();
        QCOMPARE(CampoData::Ler(j.campo), DataHora::Encode(2025, 3, 15));
        QVERIFY(g->Vistas.isEmpty());
    }

    void maskedEditTypedWholeWhereverTheClickWas_data() {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<int>("x");
        for (int x : {0, 3, 5, 8}) {
            QTest::addRow("empty, click at %d/8", x) << QString() << x;
            QTest::addRow("filled, click at %d/8", x) << QStringLiteral("06/05/2020") << x;
        }
    }
    void maskedEditTypedWholeWhereverTheClickWas() {
        QFETCH(QString, antes);
        QFETCH(int, x);
        TGravadorMensagens g;
        TJanela j;
        j.mascara->setText(antes);
        QTest::mouseClick(j.mascara, Qt::LeftButton, {}, j.PontoMascara(x));
        QVERIFY(j.mascara->hasFocus());
        QTest::keyClicks(j.mascara, QStringLiteral("15032025"));
        QCOMPARE(j.mascara->text(), QStringLiteral("15/03/2025"));
        QTest::keyClick(j.mascara, Qt::Key_Tab);
        QVERIFY(g->Vistas.isEmpty());
    }

    void typingAfterTabAndDeleting() {
        TJanela j;
        // Entering by Tab and typing a date; then Delete empties it again.
        j.mascara->setFocus(Qt::TabFocusReason);
        QTest::keyClick(j.mascara, Qt::Key_Backtab);
        QVERIFY(j.campo->hasFocus());
        j.Digitar(QStringLiteral("01012000"));
        QCOMPARE(CampoData::Ler(j.campo), DataHora::Encode(2000, 1, 1));
        j.Sair();
        j.campo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(j.campo, Qt::Key_Delete);
        QVERIFY(CampoData::Vazio(j.campo));
        QCOMPARE(j.campo->text().trimmed(), QString());
    }

    void calendarOfEmptyFieldShowsToday() {
        TJanela j;
        QCalendarWidget *calendario = j.campo->calendarWidget();
        const QDate hoje = QDate::currentDate();
        const QPoint seta(j.campo->width() - 6, j.campo->height() / 2);
        QTest::mouseClick(j.campo, Qt::LeftButton, {}, seta);
        QTRY_VERIFY(calendario->isVisible());
        QCOMPARE(calendario->selectedDate(), hoje);
        QCOMPARE(calendario->yearShown(), hoje.year());
        QCOMPARE(calendario->monthShown(), hoje.month());
        QVERIFY(CampoData::Vazio(j.campo)); // only shown, not chosen
        if (qEnvironmentVariableIsSet("VAREKO_CAPTURAS")) {
            j.janela.grab().save(qEnvironmentVariable("VAREKO_CAPTURAS") + QStringLiteral("/campo.png"));
            calendario->window()->grab().save(qEnvironmentVariable("VAREKO_CAPTURAS") +
                                              QStringLiteral("/calendario.png"));
        }
        QTest::keyClick(calendario, Qt::Key_Escape);
        QTRY_VERIFY(!calendario->isVisible());
        QVERIFY(CampoData::Vazio(j.campo));
        // Choosing with Enter takes the day; a field with a date opens at its own date.
        QTest::mouseClick(j.campo, Qt::LeftButton, {}, seta);
        QTRY_VERIFY(calendario->isVisible());
        QTest::keyClick(calendario->focusWidget() ? calendario->focusWidget() : calendario, Qt::Key_Return);
        QTRY_VERIFY(!calendario->isVisible());
        QCOMPARE(j.campo->date(), hoje);
        CampoData::Mostrar(j.campo, DataHora::Encode(2001, 7, 4));
        QTest::mouseClick(j.campo, Qt::LeftButton, {}, seta);
        QTRY_VERIFY(calendario->isVisible());
        QCOMPARE(calendario->selectedDate(), QDate(2001, 7, 4));
        QTest::keyClick(calendario, Qt::Key_Escape);
    }

    void yearRange_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("aceito");
        QTest::addRow("3102") << QStringLiteral("01013102") << false;
        QTest::addRow("1899") << QStringLiteral("31121899") << false;
        QTest::addRow("2101") << QStringLiteral("01012101") << false;
        QTest::addRow("2100") << QStringLiteral("31122100") << true;
        QTest::addRow("1900") << QStringLiteral("01011900") << true;
    }
    void yearRange() {
        QFETCH(QString, digitado);
        QFETCH(bool, aceito);
        for (bool comEnter : {false, true}) {
            TGravadorMensagens g;
            TJanela j;
            CampoData::Mostrar(j.campo, DataHora::Encode(2020, 5, 6));
            QTest::mouseClick(j.campo, Qt::LeftButton, {}, j.Ponto(8));
            j.Digitar(digitado);
            if (comEnter)
                QTest::keyClick(j.campo, Qt::Key_Return);
            else
                j.Sair();
            if (aceito) {
                QVERIFY(g->Vistas.isEmpty());
                QCOMPARE(
                    j.campo->text(),
                    QStringLiteral("%1/%2/%3").arg(digitado.left(2), digitado.mid(2, 2), digitado.mid(4)));
                continue;
            }
            QCOMPARE(g->Textos(),
                     QStringList{QStringLiteral("Data inválida: o ano deve estar entre 1900 e 2100.")});
            QCOMPARE(g->Vistas[0].Icone, TIcone::Aviso);
            // The field keeps the focus and gets back the date it had.
            QVERIFY(j.campo->hasFocus());
            QCOMPARE(CampoData::Ler(j.campo), DataHora::Encode(2020, 5, 6));
            // and the next date typed lands whole
            j.Digitar(QStringLiteral("02022022"));
            j.Sair();
            QCOMPARE(CampoData::Ler(j.campo), DataHora::Encode(2022, 2, 2));
            QCOMPARE(g->Vistas.size(), 1);
        }
    }

    void maskedEditYearRange_data() { yearRange_data(); }
    void maskedEditYearRange() {
        QFETCH(QString, digitado);
        QFETCH(bool, aceito);
        for (bool comEnter : {false, true}) {
            TGravadorMensagens g;
            TJanela j;
            j.mascara->setText(QStringLiteral("06/05/2020"));
            QTest::mouseClick(j.mascara, Qt::LeftButton, {}, j.PontoMascara(8));
            QTest::keyClicks(j.mascara, digitado);
            QTest::keyClick(j.mascara, comEnter ? Qt::Key_Return : Qt::Key_Tab);
            const QString data =
                QStringLiteral("%1/%2/%3").arg(digitado.left(2), digitado.mid(2, 2), digitado.mid(4));
            if (aceito) {
                QVERIFY(g->Vistas.isEmpty());
                QCOMPARE(j.mascara->text(), data);
                continue;
            }
            QCOMPARE(g->Textos(), QStringList{CampoData::MensagemAnoInvalido()});
            QVERIFY(j.mascara->hasFocus());
            QCOMPARE(j.mascara->text(), QStringLiteral("06/05/2020"));
        }
    }
};

QTEST_MAIN(TstCampoData)
#include "tst_campodata.moc"
