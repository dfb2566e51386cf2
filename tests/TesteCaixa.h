#pragma once
// Drives the till's window as an operator does, for the screen tests: controls found by name, the
// modal dialog a key opens answered once it is active, keys and barcodes typed into the till; and
// the register opened for it.
#include "DbFixture.h"
#include "U_Dm.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

namespace TesteCaixa {

template <class T = QWidget> T *Filho(QWidget *w, const char *nome) {
    T *c = w->findChild<T *>(QString::fromLatin1(nome));
    if (!c) qFatal("control %s not found", nome);
    return c;
}
inline QLineEdit *Edit(QWidget *w, const char *nome) {
    return Filho<QLineEdit>(w, nome);
}
// A label's or an edit's text.
inline QString Texto(QWidget *w, const char *nome) {
    if (auto *l = w->findChild<QLabel *>(QString::fromLatin1(nome))) return l->text();
    return Edit(w, nome)->text();
}

// Runs `acao` on the modal dialog that the next step opens, once it is shown and active (its keys
// reach it only then).
inline void NoModal(std::function<void(QDialog *)> acao) {
    auto *t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, acao] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        if (QApplication::activeWindow() != d) {
            d->activateWindow();
            return;
        }
        t->stop();
        t->deleteLater();
        acao(d);
    });
    t->start();
}

// After a modal dialog the till becomes the active window again on its own; keys wait for that.
inline void Ativar(QWidget *caixa) {
    if (QApplication::activeWindow() != caixa) {
        caixa->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(caixa));
    }
}
// A key pressed on the till, where the focus is.
inline void Tecla(QWidget *caixa, Qt::Key k) {
    Ativar(caixa);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : caixa, k);
}
// A barcode typed into the till's barcode field and entered: the item is rung up.
inline void Barras(QWidget *caixa, const QString &codigo) {
    Ativar(caixa);
    QLineEdit *e = Edit(caixa, "EdtCodBarras");
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, codigo);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Register `caixa` opened with 100,00 through the program's connection, as the manager does.
inline void AbrirCaixa(int caixa) {
    Gateway::Executar(
        DM->Conn, QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
        [caixa](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(caixa);
            q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(100);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(DbFixture::Empresa1);
            q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(DbFixture::Cnpj1));
        });
}

// Register `caixa` open, opened when it is not (`adm`: the server's administrator), and this till
// printing in code page 850 to the file `impressora`.
inline void CaixaEImpressora(TConexao &adm, int caixa, const QString &impressora) {
    if (DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM MovimentoCaixa WHERE CaixaID = %1 AND "
                                               "DataFechamento IS NULL")
                                    .arg(caixa))
            .toInt() == 0)
        AbrirCaixa(caixa);
    DM->Configuracao.DispositivoImpressora = impressora;
    DM->Configuracao.PaginaCodigo = QStringLiteral("pc850");
}

// What the till printed to the file `impressora` since the last look; the file is gone after it.
inline QByteArray Impresso(const QString &impressora) {
    QFile f(impressora);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    f.close();
    QFile::remove(impressora);
    return b;
}

} // namespace TesteCaixa
