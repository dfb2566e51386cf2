// The supplier register and the supplier lookup, driven as an operator would, against the real server.
#include "DbFixture.h"
#include "ServidorHttpTeste.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "UConsultaFornecedores.h"
#include "UTelas.h"
#include "UTelasFornecedores.h"
#include "Ufornecedores.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace DbFixture;

namespace {
// Drives the supplier register and the supplier lookup with simulated keys and clicks, then checks
// the screens, the recorded messages and the database rows. The helpers find controls by object
// name, type into them and leave them, so the screens' own handlers do the work. initTestCase
// prepares one database and one data module that the later tests share. Qt Test runs the slots in
// declaration order and changes made by one test stay for the next: one supplier is added, then
// supplier 1 is changed and finally deleted, so the lookup tests expect only suppliers 2 and 3 by
// code.
template <typename T = QLineEdit> T *Campo(QWidget *tela, const char *nome) {
    T *w = tela->findChild<T *>(QString::fromLatin1(nome));
    // qFatal ends the whole test program, so callers use the result without a null check.
    // findChild matches name and type together, so a control of another type under the same name
    // also counts as missing.
    if (!w) qFatal("control %s not found", nome);
    return w;
}
// Replaces the content through real key events rather than setText, so validators and edit
// handlers see each character as they would from an operator. Backspace removes the selected old
// text first. Taking the focus also makes the previously focused field lose it.
void Digitar(QLineEdit *e, const QString &texto) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
}
// The field must hold the focus before Tab is sent, otherwise nothing is left and the checks tied
// to leaving it would not run.
void Sair(QWidget *w) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Tab);
}
} // namespace

class TstTelasFornecedores : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_telas_fornecedores");
    // Kept apart from the screens: expected rows are read, and rows are changed behind a screen's
    // back, through this connection.
    TConexao Admin;
    std::unique_ptr<TDmTeste> Dm;

    // For counts only: a null or non-numeric result turns into 0 here.
    int Escalari(const QString &sql) { return Escalar(Admin, sql).toInt(); }

    // Focus checks with hasFocus need an active window, hence the wait. Failing to become active
    // only warns here, so tests that don't look at focus can still pass. The caller owns the
    // screen, which is destroyed when the test ends.
    std::unique_ptr<TFrmFornecedores> Abrir() {
        auto tela = std::make_unique<TFrmFornecedores>();
        tela->show();
        tela->activateWindow();
        if (!QTest::qWaitForWindowActive(tela.get())) qWarning("window not active");
        return tela;
    }

private slots:
    void initTestCase() {
        // Ambiente and Abrir report trouble as text, with empty meaning none. A failure in
        // initTestCase makes Qt Test skip all the tests that follow.
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        // Needed only to receive the second connection from Abrir. It ends with this function, and
        // CriarDM is given the database name instead.
        TConexao programa;
        const QString erro = DbFixture::Abrir(Banco, programa, Admin);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Dm = CriarDM(Banco);
        RegistrarTelasFornecedores();
    }

    void showsFirstSupplierAndBrowses() {
        // Declared before the screen, here and in the other tests, so that it is destroyed after
        // it and outlives whatever the screen does while closing.
        TGravadorMensagens g;
        auto tela = Abrir();
        QVERIFY(tela->Modo.isEmpty());
        QCOMPARE(Campo(tela.get(), "EdtCodigo")->text(), QStringLiteral("1"));
        QCOMPARE(Campo(tela.get(), "EdtNome")->text(),
                 QStringLiteral("DISTRIBUIDORA ALIMENTAR PAULISTA LTDA"));
        QCOMPARE(Campo(tela.get(), "EdtCnpj")->text(), QStringLiteral("45.723.174/0001-10"));
        QVERIFY(!Campo<QWidget>(tela.get(), "PnCadastro")->isEnabled());
        // The click below goes to the viewport because visualRect gives viewport coordinates. Row
        // 1 is the second row, as model rows count from 0.
        auto *grade = Campo<QTableView>(tela.get(), "GridClientes");
        QCOMPARE(grade->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome Fantasia"));
        // A click on the second row shows it.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                          grade->visualRect(grade->model()->index(1, 0)).center());
        QCOMPARE(Campo(tela.get(), "EdtCodigo")->text(), QStringLiteral("2"));
        QCOMPARE(Campo(tela.get(), "EdtFone")->text(), QStringLiteral("(35) 3471-2200"));
        Fotos::Salvar(tela.get(), QStringLiteral("TFrmFornecedores"));
        QVERIFY(g->Vistas.isEmpty());
    }

    // One editing session taken through three refusals and then a successful save. Each refusal
    // must leave Modo at "Inserir", since the next step goes on with the same unsaved values.
    void newSupplierIsSaved() {
        TGravadorMensagens g;
        auto tela = Abrir();
        QTest::mouseClick(Campo<QPushButton>(tela.get(), "btnNovo"), Qt::LeftButton);
        QCOMPARE(tela->Modo, QStringLiteral("Inserir"));
        for (const char *nome : {"EdtCodigo", "EdtNome", "EdtCnpj", "EdtFone", "edtEmail", "EdtNumero"})
            QVERIFY2(Campo(tela.get(), nome)->text().isEmpty(), nome);
        QVERIFY(Campo(tela.get(), "EdtNome")->hasFocus());

        // The apostrophe is deliberate: the name read back from the table below must still contain
        // it, so quoting trouble in the save would show.
        Digitar(Campo(tela.get(), "EdtNome"), QStringLiteral("nova distribuidora d'oeste ltda"));
        QCOMPARE(Campo(tela.get(), "EdtNome")->text(), QStringLiteral("NOVA DISTRIBUIDORA D'OESTE LTDA"));
        Digitar(Campo(tela.get(), "EdtNomeFantazia"), QStringLiteral("Nova Oeste"));
        Digitar(Campo(tela.get(), "EdtNumero"), QStringLiteral("12a")); // digits only
        QCOMPARE(Campo(tela.get(), "EdtNumero")->text(), QStringLiteral("12"));
        Campo(tela.get(), "EdtNumero")->clear(); // an empty number is sent as 0

        // Saving without a CNPJ: the message, and the change stays open.
        QTest::mouseClick(Campo<QPushButton>(tela.get(), "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Necessário informar o CNPJ.")});
        QCOMPARE(tela->Modo, QStringLiteral("Inserir"));

        // An invalid CNPJ is refused on leaving the field, which takes the focus back.
        Campo<QTabWidget>(tela.get(), "PageControl1")->setCurrentIndex(1);
        // The check digits for 11.222.333/0001 are 81. The weighted sums are 102 and 120, with
        // remainders 3 and 10 by 11, giving 8 and 1, so 82 fails on the last digit alone.
        Digitar(Campo(tela.get(), "EdtCnpj"), QStringLiteral("11.222.333/0001-82"));
        Sair(Campo(tela.get(), "EdtCnpj"));
        // Only the last text is compared because the message about the missing CNPJ is still
        // recorded. Clearing the list afterwards lets the next checks compare it whole.
        QCOMPARE(g->Textos().last(), QStringLiteral("CNPJ inválido!"));
        QCOMPARE(g->Vistas.last().Titulo, QStringLiteral("Vareko"));
        QVERIFY(Campo(tela.get(), "EdtCnpj")->hasFocus());
        g->Vistas.clear();
        // Another supplier's CNPJ (supplier 2's, typed without its points) is refused before saving.
        Digitar(Campo(tela.get(), "EdtCnpj"), QStringLiteral("11444777000161"));
        Sair(Campo(tela.get(), "EdtCnpj"));
        // The check digits are right, so leaving the field stays silent. The duplicate is noticed
        // only when saving.
        QVERIFY(g->Vistas.isEmpty());
        Digitar(Campo(tela.get(), "EdtFone"), QStringLiteral("(19) 3333-0000"));
        // Taken before the refused save and used twice: the refusal must leave the count
        // unchanged, and the later success must raise it by exactly one.
        const int antes = Escalari(QStringLiteral("SELECT COUNT(*) FROM Fornecedor"));
        QTest::mouseClick(Campo<QPushButton>(tela.get(), "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("CNPJ já cadastrado em outro fornecedor.")});
        QCOMPARE(Escalari(QStringLiteral("SELECT COUNT(*) FROM Fornecedor")), antes);
        QCOMPARE(tela->Modo, QStringLiteral("Inserir"));
        QVERIFY(Campo(tela.get(), "EdtCnpj")->hasFocus());
        g->Vistas.clear();

        Digitar(Campo(tela.get(), "EdtCnpj"), QStringLiteral("12.345.678/0001-95"));
        QTest::mouseClick(Campo<QPushButton>(tela.get(), "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        QCOMPARE(Escalari(QStringLiteral("SELECT COUNT(*) FROM Fornecedor")), antes + 1);
        // The highest code is the new row. The 0 is the number field left empty, and the final 1
        // is MySQL's true for a registration date of today. CONCAT gives NULL if one part is NULL,
        // so an unset column fails the comparison too.
        QCOMPARE(
            Escalar(Admin, QStringLiteral(
                               "SELECT CONCAT(Razao, '|', Numero, '|', Telefone, '|', DATE(DataCadastro) = "
                               "CURDATE()) FROM Fornecedor ORDER BY Codigo DESC LIMIT 1"))
                .toString(),
            QStringLiteral("NOVA DISTRIBUIDORA D'OESTE LTDA|0|(19) 3333-0000|1"));
        // Back to browsing, on the first tab, the reloaded list on its first row.
        QVERIFY(tela->Modo.isEmpty());
        QCOMPARE(Campo<QTabWidget>(tela.get(), "PageControl1")->currentIndex(), 0);
        QVERIFY(!Campo<QWidget>(tela.get(), "PnCadastro")->isEnabled());
        QVERIFY(!Campo<QPushButton>(tela.get(), "BtnSalvar")->isEnabled());
        QCOMPARE(DM->CdsFornecedores.RecordCount(), antes + 1);
        // The grid and the fields are on the supplier just saved.
        const QString novo = Escalar(Admin, QStringLiteral("SELECT MAX(Codigo) FROM Fornecedor")).toString();
        QCOMPARE(Campo(tela.get(), "EdtCodigo")->text(), novo);
        auto *grade = Campo<QTableView>(tela.get(), "GridClientes");
        // RecNo is compared directly with the view's row, so both count from 0.
        QCOMPARE(grade->currentIndex().row(), DM->CdsFornecedores.RecNo());
        QCOMPARE(grade->model()->index(grade->currentIndex().row(), 0).data().toString(), novo);
    }

    // Leaving the CEP asks the service only when it changed; the district is filled too.
    void cepFillsAddressWhenChanged() {
        TServidorHttpTeste servidor;
        // Keyed by the exact path expected, with the CEP as digits only: "13015-002" typed below
        // must be requested as 13015002.
        servidor.Respostas[QByteArrayLiteral("/ws/13015002/json/")] = {
            200,
            QByteArray(
                R"({"logradouro":"Rua Barao de Jaguara","bairro":"Centro","localidade":"Campinas","uf":"SP"})")};
        // Points the CEP lookup at the local server, so the test needs no outside service and can
        // inspect the paths asked for.
        DM->Configuracao.BaseCep = servidor.Base();
        TGravadorMensagens g;
        auto tela = Abrir();
        QTest::mouseClick(Campo<QPushButton>(tela.get(), "btnAlterar"), Qt::LeftButton);
        const QString endereco = Campo(tela.get(), "EdtEndereco")->text();
        Sair(Campo(tela.get(), "edtCEP")); // as loaded: nothing asked, nothing erased
        QVERIFY(servidor.Caminhos.isEmpty());
        QCOMPARE(Campo(tela.get(), "EdtEndereco")->text(), endereco);
        Digitar(Campo(tela.get(), "edtCEP"), QStringLiteral("13015-002"));
        Sair(Campo(tela.get(), "edtCEP"));
        // Checked straight after Tab with no waiting, so the request must be finished by the time
        // the field has been left. Comparing the whole list also proves that it was asked only
        // once.
        QCOMPARE(servidor.Caminhos, QList<QByteArray>{"/ws/13015002/json/"});
        QCOMPARE(Campo(tela.get(), "EdtEndereco")->text(), QStringLiteral("RUA BARAO DE JAGUARA"));
        QCOMPARE(Campo(tela.get(), "EdtBairro")->text(), QStringLiteral("CENTRO"));
        QCOMPARE(Campo(tela.get(), "EdtCidade")->text(), QStringLiteral("CAMPINAS"));
        QVERIFY(g->Vistas.isEmpty());
        // The edit is abandoned: nothing here saves the new address, and the screen is destroyed
        // with no mode set.
        tela->Modo.clear();
    }

    // Deletes supplier 1 for good, so a test that relies on that supplier has to be declared
    // before this one.
    void changeAndItsFailure() {
        TGravadorMensagens g;
        auto tela = Abrir();
        QTest::mouseClick(Campo<QPushButton>(tela.get(), "btnAlterar"), Qt::LeftButton);
        QCOMPARE(tela->Modo, QStringLiteral("Alterar"));
        QVERIFY(!Campo<QPushButton>(tela.get(), "btnNovo")->isEnabled());
        Digitar(Campo(tela.get(), "EdtBairro"), QStringLiteral("jardim"));
        QTest::mouseClick(Campo<QPushButton>(tela.get(), "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        QCOMPARE(Escalar(Admin, QStringLiteral("SELECT Bairro FROM Fornecedor WHERE Codigo = 1")).toString(),
                 QStringLiteral("JARDIM"));

        // The supplier vanished meanwhile: the change fails with its message and the screen browses again.
        g->Vistas.clear();
        QTest::mouseClick(Campo<QPushButton>(tela.get(), "btnAlterar"),
                          Qt::LeftButton); // still on supplier 1
        DM->CdsFornecedores.SetRecNo(0);
        // Products are detached first, so that none still refers to supplier 1 when its row is
        // deleted.
        DbFixture::Executar(Admin, QStringLiteral("UPDATE Produto SET CodFornec = NULL WHERE CodFornec = 1"));
        DbFixture::Executar(Admin, QStringLiteral("DELETE FROM Fornecedor WHERE Codigo = 1"));
        QTest::mouseClick(Campo<QPushButton>(tela.get(), "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Erro ao Gravar os dados.")});
        // The comparison is case-sensitive: this title is in capitals, while the invalid CNPJ
        // message has "Vareko".
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("VAREKO"));
        QVERIFY(tela->Modo.isEmpty());
        QVERIFY(Campo<QPushButton>(tela.get(), "btnNovo")->isEnabled());
    }

    void lookupSearchesByCodeAndName() {
        TGravadorMensagens g;
        TFrmConsultaFornecedores tela;
        tela.show();
        QVERIFY(QTest::qWaitForWindowActive(&tela));
        QVERIFY(Campo(&tela, "EdtCodigo")->hasFocus());
        QTest::keyClicks(Campo(&tela, "EdtCodigo"), QStringLiteral("3"));
        QCOMPARE(DM->CdsFornecedores.FieldByName(QStringLiteral("Codigo")).AsInteger(), 3);
        Campo(&tela, "EdtCodigo")->clear();
        QTest::keyClicks(Campo(&tela, "EdtCodigo"), QStringLiteral("999"));
        // The search runs on each keystroke, so "9", "99" and "999" each miss and give one
        // message. Exactly three also shows that clear() added none. A supplier with code 9 or 99
        // in the test data would break this count.
        QCOMPARE(g->Textos(), QStringList(3, QStringLiteral("Código não encotrado.")));
        g->Vistas.clear();
        QTest::keyClicks(Campo(&tela, "EdtNome"), QStringLiteral("limpa"));
        QCOMPARE(DM->CdsFornecedores.FieldByName(QStringLiteral("NomeFantazia")).AsString(),
                 QStringLiteral("LIMPA BEM"));
        // Searches by Razao but checks NomeFantazia, which shows that the right record was reached
        // and not merely that the typed text was matched.
        QTest::keyClicks(Campo(&tela, "EdtRazao"), QStringLiteral("laticinios"));
        QCOMPARE(DM->CdsFornecedores.FieldByName(QStringLiteral("NomeFantazia")).AsString(),
                 QStringLiteral("SERRA VERDE"));
        QVERIFY(g->Vistas.isEmpty());
        Fotos::Salvar(&tela, QStringLiteral("TFrmConsultaFornecedores"));
    }

    // "Confirmar" writes the chosen code into the opener's field named for that opener.
    void lookupDestinations_data() {
        // marcador goes into the dialog's "Tela" property and campo names the caller's field.
        // escreve says whether confirming should close the lookup and return a code.
        QTest::addColumn<QString>("marcador");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("escreve");
        QTest::newRow("product screen") << "produtos"
                                        << "edtCodFornec" << true;
        QTest::newRow("accounts payable") << "Fornecedor"
                                          << "EdtFornecedor" << true;
        QTest::newRow("other opener") << "Outro"
                                      << "edtCodFornec" << false;
    }
    void lookupDestinations() {
        QFETCH(QString, marcador);
        QFETCH(QString, campo);
        QFETCH(bool, escreve);
        QWidget dono;
        auto *destino = new QLineEdit(&dono);
        destino->setObjectName(campo);
        bool fechouSozinho = false;
        const QVariantMap escolha =
            Telas::Escolher(QStringLiteral("TFrmConsultaFornecedores"), &dono, [&](QDialog &tela) {
                tela.setProperty("Tela", marcador);
                // Queued before the dialog starts, because Escolher returns only once the dialog
                // is closed. The zero timer fires inside the dialog's event loop, where the keys
                // and the click can reach it.
                QTimer::singleShot(0, &tela, [&] {
                    QTest::keyClicks(Campo(&tela, "EdtNome"), QStringLiteral("SERRA"));
                    QTest::mouseClick(Campo<QPushButton>(&tela, "BtnConfirmar"), Qt::LeftButton);
                    fechouSozinho = !tela.isVisible();
                    // For the "Outro" marker confirming leaves the lookup open. Without this
                    // reject, Escolher would not return and the test would hang.
                    if (!fechouSozinho) tela.reject(); // the lookup left open
                });
            });
        // the choice comes back as a value; the caller's field is the caller's to fill
        QCOMPARE(fechouSozinho, escreve);
        // If the map has no "Codigo", value() gives an invalid QVariant whose text is empty, as
        // the "other opener" row expects. The other two rows find "SERRA" and get code 2.
        QCOMPARE(escolha.value(QStringLiteral("Codigo")).toString(),
                 escreve ? QStringLiteral("2") : QString());
        QCOMPARE(destino->text(), QString());
    }
};

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstTelasFornecedores)
#include "tst_telas_fornecedores.moc"
