// Leaving a field: the action runs when the operator leaves it, never while its screen is destroyed
// (the action may use the screen's members, which are gone by then).
#include "UControles.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// Destroyed before the fields (it is the screen's first child): sends the fields the focus changes the
// window's own destruction may send, while the screen's members are already gone.
class TSaidaNaDestruicao : public QObject {
public:
    using QObject::QObject;
    QLineEdit *Campo = nullptr, *Proximo = nullptr;
    ~TSaidaNaDestruicao() override {
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason), entrada(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(Campo, &saida);
        QCoreApplication::sendEvent(Proximo, &entrada);
    }
};

class TTela : public QDialog {
    Q_OBJECT
public:
    explicit TTela(int &saidas) {
        auto *sinal = new TSaidaNaDestruicao(this);
        auto *layout = new QVBoxLayout(this);
        Primeiro = new QLineEdit(this);
        Segundo = new QLineEdit(this);
        layout->addWidget(Primeiro);
        layout->addWidget(Segundo);
        sinal->Campo = Primeiro;
        sinal->Proximo = Segundo;
        Controles::AoEntrar(Segundo, [this, &saidas] {
            Vistos->push_back(QStringLiteral("entrou"));
            saidas += 10;
        });
        Controles::AoSair(Primeiro, [this, &saidas] {
            // uses the screen, as the screens' actions do
            Vistos->push_back(Primeiro->text());
            ++saidas;
        });
    }
    QLineEdit *Primeiro, *Segundo;
    std::unique_ptr<QStringList> Vistos = std::make_unique<QStringList>();
};

} // namespace

class TstControles : public QObject {
    Q_OBJECT
private slots:
    void leavingRunsTheActionDestroyingDoesNot() {
        int saidas = 0;
        auto *tela = new TTela(saidas);
        tela->show();
        QApplication::setActiveWindow(tela);
        tela->Primeiro->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(tela->Primeiro, QStringLiteral("7891"));
        QTest::keyClick(tela->Primeiro, Qt::Key_Tab);
        QCOMPARE(saidas, 11); // left the first, entered the second
        QCOMPARE(*tela->Vistos, (QStringList{QStringLiteral("7891"), QStringLiteral("entrou")}));

        tela->Primeiro->setFocus(Qt::TabFocusReason);
        QCOMPARE(saidas, 11);
        delete tela;
        QCOMPARE(saidas, 11);
    }
};

QTEST_MAIN(TstControles)
#include "tst_controles.moc"
