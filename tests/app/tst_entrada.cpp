// Hostile texts typed into every field an operator can type into, on every screen, against the real
// server: quotes, SQL fragments, control characters, non-Latin letters and emoji, and a 10,000-character
// text. No call breaks (no server error reaches the operator), nothing typed is executed, a text longer
// than its column is cut at the field where the operator sees it, and a stored text comes back as the
// field showed it.
#include "DbFixture.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "ULogin.h"
#include "URegistroTelas.h"
#include "UTelas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

using namespace DbFixture;

namespace {

const QString Banco = QStringLiteral("vareko_t_entrada");
const QString Injecao = QStringLiteral("x'); DROP TABLE Produto; --");

struct THostil {
    const char *Nome;
    QString Texto;
};

// One of each kind; the long one repeats a two-byte letter so that it is long in characters and bytes.
const QList<THostil> &Hostis() {
    static const QList<THostil> h{
        {"aspas", QStringLiteral("O'Brien \"d'Avila\" `crase` \\ barra %_ ;")},
        {"sql", Injecao},
        {"sql-ou", QStringLiteral("' OR '1'='1' -- ")},
        {"controle", QStringLiteral("a\tb") + QChar(1) + QStringLiteral("c") + QChar(0x1b) +
                         QStringLiteral("[2J") + QChar(0x7f) + QStringLiteral("d\r\ne")},
        {"nao-latino", QStringLiteral("日本語 Ελληνικά Кириллица العربية")},
        {"emoji", QStringLiteral("😀🛒👍🏽 ok")},
        {"longo", QStringLiteral("çã").repeated(5000)},
    };
    return h;
}

// What a server error looks like when it reaches the operator instead of the screen's own message.
const QRegularExpression ErroServidor(
    QStringLiteral("SQL syntax|Data too long|Incorrect string value|Illegal mix|Incorrect \\w+ value|"
                   "Out of range|Unknown column|doesn't exist|at row \\d|"
                   "Truncated|foreign key|Duplicate entry|Cannot add|Cannot delete|check constraint"),
    QRegularExpression::CaseInsensitiveOption);

// The line edit the operator types into: the edit itself or an editable combo box's.
QLineEdit *LinhaDe(QWidget *w) {
    if (auto *c = qobject_cast<QComboBox *>(w)) return c->isEditable() ? c->lineEdit() : nullptr;
    return qobject_cast<QLineEdit *>(w);
}

// Shown to the operator: not hidden, except inside the pages of a tab or stacked widget (one click away).
bool AoAlcance(QWidget *w, QWidget *tela) {
    for (QWidget *p = w; p && p != tela; p = p->parentWidget()) {
        if (!p->isEnabled()) return false;
        if (p->isHidden() && !qobject_cast<QStackedWidget *>(p->parentWidget())) return false;
    }
    return true;
}

// Every control on `tela` the operator can type into now, by name.
QList<QPointer<QWidget>> Editaveis(QWidget *tela) {
    QList<QPointer<QWidget>> r;
    for (QWidget *w : tela->findChildren<QWidget *>()) {
        if (!AoAlcance(w, tela)) continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (qobject_cast<QComboBox *>(e->parentWidget())) continue; // through its combo box
            if (!e->isReadOnly()) r << w;
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            if (c->isEditable()) r << w;
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
            if (!p->isReadOnly()) r << w;
        } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
            if (!t->isReadOnly()) r << w;
        }
    }
    return r;
}

// Types `texto` as an operator would: key by key (one key per letter, emoji included); control
// characters and the long text arrive as a paste does.
void Digitar(QWidget *w, const QString &texto) {
    QLineEdit *e = LinhaDe(w);
    if (e) e->clear();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w)) p->clear();
    if (auto *t = qobject_cast<QTextEdit *>(w)) t->clear();
    QWidget *alvo = e ? static_cast<QWidget *>(e) : w;
    alvo->setFocus(); // the operator clicks into the field first
    bool colar = texto.size() > 200;
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) colar = true;
    if (colar) {
        if (e)
            e->insert(texto);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            p->insertPlainText(texto);
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            t->insertPlainText(texto);
        return;
    }
    for (const uint cp : texto.toUcs4()) {
        const char32_t letra = cp;
        if (cp < 0x80)
            QTest::keyClick(alvo, static_cast<char>(cp));
        else
            QTest::sendKeyEvent(QTest::Click, alvo, Qt::Key_unknown, QString::fromUcs4(&letra, 1),
                                Qt::NoModifier);
    }
}

QString TextoDe(QWidget *w) {
    if (QLineEdit *e = LinhaDe(w)) return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w)) return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w)) return t->toPlainText();
    return {};
}

// Closes every modal window the screen under test opens (look-ups, previews), so that a sweep goes on.
class TFechaModais : public QObject {
public:
    explicit TFechaModais(QWidget *tela) : FTela(tela) {
        connect(&FRelogio, &QTimer::timeout, this, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || m == FTela.data()) return;
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        FRelogio.start(20);
    }

private:
    QPointer<QWidget> FTela;
    QTimer FRelogio;
};

// How the sweep drives a screen: the button that starts a new record, the ones that save, confirm or
// search, and anything to do first.
struct TRoteiro {
    QStringList Novo;
    QStringList Confirmar;
    std::function<void(QWidget &)> Preparar;
};

TRoteiro RoteiroDe(const QString &tela) {
    static const QHash<QString, TRoteiro> roteiros{
        {QStringLiteral("TFrmAberturaCaixa"), {{}, {QStringLiteral("BtnConfirmar")}, {}}},
        {QStringLiteral("TFrmCaixa"), {{QStringLiteral("btnNovo")}, {QStringLiteral("BtnSalvar")}, {}}},
        {QStringLiteral("TFrmCadEmbalagem"),
         {{QStringLiteral("BtnNovoEmb")}, {QStringLiteral("BtnSalvarEmb")}, {}}},
        {QStringLiteral("TFrmConsultaProduto"),
         {{}, {QStringLiteral("BtnPesquisar"), QStringLiteral("BtnConfirmar")}, {}}},
        {QStringLiteral("TFrmContasPagar"), {{QStringLiteral("btnNovo")}, {QStringLiteral("BtnSalvar")}, {}}},
        {QStringLiteral("TFrmContasReceber"),
         {{QStringLiteral("btnNovo")}, {QStringLiteral("BtnSalvar")}, {}}},
        {QStringLiteral("TFrmFechamentoCaixa"),
         {{},
          {QStringLiteral("BtnPesqCaixa"), QStringLiteral("BtnResumoCaixa"),
           QStringLiteral("BtnFecharCaixa")},
          {}}},
        {QStringLiteral("TFrmFornecedores"),
         {{QStringLiteral("btnNovo")}, {QStringLiteral("BtnSalvar")}, {}}},
        {QStringLiteral("TFrmLoginCancelamentos"), {{}, {QStringLiteral("BtnAcesso")}, {}}},
        {QStringLiteral("TFrmProduto"), {{QStringLiteral("btnNovo")}, {QStringLiteral("BtnSalvar")}, {}}},
        {QStringLiteral("TFrmSangria"), {{QStringLiteral("btnNovo")}, {QStringLiteral("BtnSalvar")}, {}}},
        {QStringLiteral("TFrmUsuario"),
         {{QStringLiteral("btnNovo")}, {QStringLiteral("BtnPesquisar"), QStringLiteral("BtnSalvar")}, {}}},
        {QStringLiteral("TFrmVendedor"), {{QStringLiteral("btnNovo")}, {QStringLiteral("BtnSalvar")}, {}}},
        // the till: F2 starts a sale, which opens the barcode field; Enter rings the code up
        {QStringLiteral("TFrmPedido"),
         {{},
          {},
          [](QWidget &t) {
              t.activateWindow();
              if (!QTest::qWaitForWindowActive(&t)) qWarning("till not active");
              QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &t, Qt::Key_F2);
          }}},
        // the payment screen as the till opens it, with a sale's total; F1 (cash) shows the amounts
        {QStringLiteral("TFrmTipoPagamento"),
         {{},
          {QStringLiteral("BtnFinalizar")},
          [](QWidget &t) {
              t.findChild<QLineEdit *>(QStringLiteral("EdtTotalPedido"))->setText(QStringLiteral("10,00"));
              t.hide();
              t.show();
              t.findChild<QAbstractButton *>(QStringLiteral("BtnDinheiro"))->click();
          }}},
    };
    return roteiros.value(tela, TRoteiro{{}, {QStringLiteral("BtnConfirmar")}, {}});
}

void Clicar(QWidget &tela, const QString &nome) {
    auto *b = tela.findChild<QAbstractButton *>(nome);
    if (b && b->isEnabled() && AoAlcance(b, &tela)) b->click();
}

} // namespace

// A valid CNPJ not used before in this run (the suppliers' sweep saves many).
QString CnpjNovo() {
    static int serie = 0;
    QString d =
        QStringLiteral("%1").arg(12345600 + ++serie, 8, 10, QLatin1Char('0')) + QStringLiteral("0001");
    for (int pesos : {5, 6}) {
        int soma = 0, peso = pesos;
        for (const QChar c : d) {
            soma += c.digitValue() * peso;
            peso = peso == 2 ? 9 : peso - 1;
        }
        const int resto = soma % 11;
        d += QString::number(resto < 2 ? 0 : 11 - resto);
    }
    return d;
}

class TstEntrada : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    TConexao Adm;
    int Objetos = 0;

    QVariant Sql(const QString &s) { return Escalar(Adm, s); }
    // Tables and routines of the test database: a text that got executed would change them.
    int ContarObjetos() {
        return Sql(QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                  "TABLE_SCHEMA = DATABASE()) + (SELECT COUNT(*) FROM "
                                  "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE())"))
            .toInt();
    }
    int Tamanho(const QString &tabela, const QString &coluna) {
        return Sql(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                                  "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1' AND COLUMN_NAME = '%2'")
                       .arg(tabela, coluna))
            .toInt();
    }
    // Fails on any message that is a server error instead of the screen's own words.
    static void SemErroDeServidor(const TMensageiroTeste &m, const QString &onde) {
        for (const TMensagemVista &v : m.Vistas)
            QVERIFY2(!ErroServidor.match(v.Texto).hasMatch() && !ErroServidor.match(v.Titulo).hasMatch(),
                     qPrintable(onde + QStringLiteral(": ") + v.Titulo + QStringLiteral(" / ") + v.Texto));
    }

private slots:
    void initTestCase() {
        Sessao = std::make_unique<TSessaoTeste>(Banco);
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(Banco));
        Adm.Conectar();
        RegistrarTelas();
        Objetos = ContarObjetos();
        QVERIFY(Objetos > 10);
        // register 1 (the manager's) open, so that the till, the withdrawal and the closing take input
        Gateway::Executar(
            DM->Conn,
            QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
            [](TQuery &q) {
                q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(100);
                q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
            });
        DM->Configuracao.DispositivoImpressora = QDir::temp().filePath(QStringLiteral("vareko_entrada.bin"));
        TFrmLogin::AbrirNavegador = [](const QUrl &) { return true; };
    }

    // The user screens and look-ups browse the same table as the session's own user row: each case
    // starts logged in again, as the manager.
    void init() { QVERIFY(TSessaoTeste::Entrar(QStringLiteral("gerente"))); }

    // Every field whose text is stored is no longer than its column, so a longer text is cut at the
    // field, where the operator sees it, and never refused by the server or cut out of sight.
    void storedFieldsFitTheirColumns_data() {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("coluna");
        const auto linha = [](const char *tela, const char *campo, const char *tabela, const char *coluna) {
            QTest::addRow("%s.%s", tela, campo) << QString::fromLatin1(tela) << QString::fromLatin1(campo)
                                                << QString::fromLatin1(tabela) << QString::fromLatin1(coluna);
        };
        linha("TFrmCaixa", "EdtNome", "Caixa", "NomeCaixa");
        linha("TFrmCaixa", "edtLozalizacao", "Caixa", "Localizacao");
        linha("TFrmSangria", "EdtMotivo", "Sangria", "Motivo");
        linha("TFrmProduto", "EdtNome", "Produto", "Descricao");
        linha("TFrmProduto", "edtCategoria", "Produto", "Categoria");
        linha("TFrmProduto", "edtncm", "Produto", "ncm");
        linha("TFrmProduto", "edtcsosn", "Produto", "csosn");
        linha("TFrmProduto", "edtCEST", "Produto", "CEST");
        linha("TFrmProduto", "edtCST", "Produto", "CST");
        linha("TFrmCadEmbalagem", "EdtCodBarras", "ProdutoEmbalagem", "CodigoBarras");
        linha("TFrmCadEmbalagem", "CmbUnidade", "ProdutoEmbalagem", "Embalagem");
        linha("TFrmMovimentoEstoque", "EdtMotivo", "Kardex", "Motivo");
        linha("TFrmMovimentoEstoque", "EdtCodBarras", "Kardex", "CodigoBarras");
        linha("TFrmContagemEstoque", "EdtCodBarras", "ContagemEstoque", "CodigoBarras");
        linha("TFrmConsultaPreco", "EdtCodBarras", "Produto", "CodigoBarras");
        linha("TFrmPedido", "EdtCodBarras", "ItemPedidoVenda", "CodBarras");
        linha("TFrmLoginCancelamentos", "EdtMotivo", "PedidoVenda", "MotivoCancelamento");
        linha("TFrmLoginCancelamentos", "EdtUsuario", "Usuario", "Nome");
        linha("TFrmUsuario", "EdtNome", "Usuario", "Nome");
        linha("TFrmFornecedores", "EdtNome", "Fornecedor", "Razao");
        linha("TFrmFornecedores", "EdtNomeFantazia", "Fornecedor", "NomeFantazia");
        linha("TFrmFornecedores", "edtCEP", "Fornecedor", "Cep");
        linha("TFrmFornecedores", "EdtEndereco", "Fornecedor", "Endereco");
        linha("TFrmFornecedores", "EdtBairro", "Fornecedor", "Bairro");
        linha("TFrmFornecedores", "EdtCidade", "Fornecedor", "Cidade");
        linha("TFrmFornecedores", "EdtEstado", "Fornecedor", "Estado");
        linha("TFrmFornecedores", "edtComplemento", "Fornecedor", "Complemento");
        linha("TFrmFornecedores", "EdtCnpj", "Fornecedor", "Cnpj");
        linha("TFrmFornecedores", "EdtInscEst", "Fornecedor", "InscricaoEstadual");
        linha("TFrmFornecedores", "EdtPais", "Fornecedor", "Pais");
        linha("TFrmFornecedores", "EdtRegimeTrib", "Fornecedor", "RegimeTributario");
        linha("TFrmFornecedores", "edtEmail", "Fornecedor", "Email");
        linha("TFrmFornecedores", "EdtFone", "Fornecedor", "Telefone");
        linha("TFrmVendedor", "EdtNome", "Vendedor", "Nome");
        linha("TFrmVendedor", "edtCEP", "Vendedor", "Cep");
        linha("TFrmVendedor", "EdtEndereco", "Vendedor", "Endereco");
        linha("TFrmVendedor", "EdtBairro", "Vendedor", "Bairro");
        linha("TFrmVendedor", "EdtCidade", "Vendedor", "Cidade");
        linha("TFrmVendedor", "EdtEstado", "Vendedor", "Estado");
        linha("TFrmVendedor", "edtComplemento", "Vendedor", "Complemento");
        linha("TFrmVendedor", "EdtRG", "Vendedor", "RG");
        linha("TFrmVendedor", "EdtCPF", "Vendedor", "CPF");
        linha("TFrmVendedor", "EdtPais", "Vendedor", "Pais");
        linha("TFrmVendedor", "EdtFone", "Vendedor", "Fone");
        linha("TFrmVendedor", "EdtCargo", "Vendedor", "Cargo");
        linha("TFrmVendedor", "EdtDepartamento", "Vendedor", "Departamento");
        linha("TFrmVendedor", "EdtTipoContrato", "Vendedor", "TipoContrato");
        linha("TFrmVendedor", "EdtJornadaTrab", "Vendedor", "JornadaTrabalho");
        linha("TFrmVendedor", "EdtNumeroCtps", "Vendedor", "NumeroCTPS");
        linha("TFrmVendedor", "EdtSerieCtps", "Vendedor", "SerieCTPS");
        linha("TFrmVendedor", "edtEmail", "Vendedor", "Email");
        linha("TFrmContasPagar", "EdtDescricao", "ContasPagar", "Descricao");
        linha("TFrmContasPagar", "EdtPacela", "ContasPagar", "Parcela");
        linha("TFrmContasPagar", "EdtBanco", "ContasPagar", "Banco");
        linha("TFrmContasPagar", "EdtFatura", "ContasPagar", "Fatura");
        linha("TFrmContasPagar", "EdtCheque", "ContasPagar", "Numcheque");
        linha("TFrmContasReceber", "EdtDescricao", "ContasReceber", "Descricao");
        linha("TFrmContasReceber", "EdtBanco", "ContasReceber", "Banco");
        linha("TFrmContasReceber", "EdtFatura", "ContasReceber", "Fatura");
        linha("TFrmContasReceber", "EdtCheque", "ContasReceber", "Numcheque");
    }
    void storedFieldsFitTheirColumns() {
        QFETCH(QString, tela);
        QFETCH(QString, campo);
        QFETCH(QString, tabela);
        QFETCH(QString, coluna);
        QDialog dono;
        std::unique_ptr<QDialog> t(Telas::Criar(tela, &dono));
        QVERIFY2(t, qPrintable(tela));
        auto *w = t->findChild<QWidget *>(campo);
        QVERIFY2(w, qPrintable(campo));
        QLineEdit *e = LinhaDe(w);
        QVERIFY(e);
        const int coluna_ = Tamanho(tabela, coluna);
        QVERIFY(coluna_ > 0);
        QVERIFY2(e->maxLength() <= coluna_,
                 qPrintable(QStringLiteral("%1 takes %2 characters, %3.%4 holds %5")
                                .arg(campo)
                                .arg(e->maxLength())
                                .arg(tabela, coluna)
                                .arg(coluna_)));
    }

    // Every registered screen, every field it offers, every hostile text; then its save, confirm
    // and search paths.
    void sweep_data() {
        QTest::addColumn<QString>("tela");
        // the screens the program opens by name are all there
        for (const char *n :
             {"TFrmSangria", "TFrmFechamentoCaixa", "TFrmMovimentoEstoque", "TFrmConsultaPreco", "TFrmPedido",
              "TFrmTipoPagamento", "TFrmProduto", "TFrmCadEmbalagem", "TFrmFornecedores", "TFrmVendedor",
              "TFrmUsuario", "TFrmCaixa", "TFrmAberturaCaixa", "TFrmContasPagar", "TFrmContasReceber",
              "TFrmRelVendas", "TFrmRelFechamento"})
            QVERIFY2(Telas::Existe(QString::fromLatin1(n)), n);
        for (const QString &n : Telas::Nomes())
            QTest::newRow(qPrintable(n)) << n;
    }
    void sweep() {
        QFETCH(QString, tela);
        const TRoteiro roteiro = RoteiroDe(tela);
        TGravadorMensagens g;
        for (int i = 0; i < 10000; ++i)
            g->Respostas.push_back(true); // every question: go on
        QDialog dono;
        QPointer<QDialog> t = Telas::Criar(tela, &dono);
        QVERIFY(t);
        TFechaModais fecha(t);
        t->show();
        if (roteiro.Preparar) roteiro.Preparar(*t);
        int campos = 0;
        for (const THostil &h : Hostis()) {
            if (!t) break;
            if (!t->isVisible()) t->show(); // a confirmation may have closed it: the operator opens it again
            for (const QString &b : roteiro.Novo)
                Clicar(*t, b);
            const auto editaveis = Editaveis(t);
            campos = qMax(campos, int(editaveis.size()));
            for (const QPointer<QWidget> &w : editaveis) {
                if (!w || !w->isEnabled()) continue;
                Digitar(w, h.Texto);
                const QString onde =
                    QStringLiteral("%1.%2 <- %3").arg(tela, w->objectName(), QLatin1String(h.Nome));
                SemErroDeServidor(*g, onde);
                if (QTest::currentTestFailed()) return;
                QWidget *alvo = LinhaDe(w) ? LinhaDe(w) : w.data();
                if (!qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTextEdit *>(w))
                    QTest::keyClick(alvo, Qt::Key_Return); // leaves the field as the operator does
                QCoreApplication::processEvents();         // what leaving the field set off
                SemErroDeServidor(*g, onde + QStringLiteral(" (Enter)"));
                if (QTest::currentTestFailed()) return;
                if (!t) break;
            }
            if (!t) break;
            for (const QString &b : roteiro.Confirmar) {
                if (!t) break;
                if (!t->isVisible()) t->show();
                Clicar(*t, b);
                SemErroDeServidor(*g, QStringLiteral("%1.%2 <- %3").arg(tela, b, QLatin1String(h.Nome)));
                if (QTest::currentTestFailed()) return;
            }
        }
        qInfo("%s: %d fields, %d messages: %s", qPrintable(tela), campos, int(g->Vistas.size()),
              qPrintable(g->Textos().mid(0, 3).join(QStringLiteral(" | ")).left(200)));
        if (tela == u"TFrmPedido") {
            QVERIFY2(campos == 1, "the sale did not start"); // the barcode field
            // no hostile code matched a product ("' OR '1'='1" included)
            QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda")).toInt(), 0);
            // while a real code rings its product up through the same field and key
            auto *barras = t->findChild<QLineEdit *>(QStringLiteral("EdtCodBarras"));
            Digitar(barras, QStringLiteral("7891000100011"));
            QTest::keyClick(barras, Qt::Key_Return);
            QCoreApplication::processEvents();
            QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda")).toInt(), 1);
        }
        if (tela == u"TFrmTipoPagamento") QVERIFY2(campos == 6, "the amounts were not shown");
        QCOMPARE(ContarObjetos(), Objetos);
        QVERIFY(Sql(QStringLiteral("SELECT COUNT(*) FROM Produto")).toInt() > 0);
        delete t.data();
    }

    // The hostile texts saved through the screens that store free text: the stored value is the one
    // the field showed (typed letters, upper-cased where the screen does so, cut at the column's length
    // where the text was longer), and the SQL fragment is kept as text.
    void storedAsShown_data() {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<int>("hostil");
        const struct {
            const char *Tela, *Campo, *Consulta;
        } campos[] = {
            {"TFrmSangria", "EdtMotivo", "SELECT Motivo FROM Sangria ORDER BY Codigo DESC LIMIT 1"},
            {"TFrmProduto", "EdtNome", "SELECT Descricao FROM Produto ORDER BY Codigo DESC LIMIT 1"},
            {"TFrmFornecedores", "EdtNomeFantazia",
             "SELECT NomeFantazia FROM Fornecedor ORDER BY Codigo DESC LIMIT 1"},
            {"TFrmVendedor", "EdtNome", "SELECT Nome FROM Vendedor ORDER BY Codigo DESC LIMIT 1"},
            {"TFrmCaixa", "edtLozalizacao", "SELECT Localizacao FROM Caixa ORDER BY CaixaID DESC LIMIT 1"},
            {"TFrmContasPagar", "EdtBanco", "SELECT Banco FROM ContasPagar ORDER BY Codigo DESC LIMIT 1"},
            {"TFrmContasReceber", "EdtDescricao",
             "SELECT Descricao FROM ContasReceber ORDER BY Codigo DESC LIMIT 1"},
            {"TFrmUsuario", "EdtNome", "SELECT Nome FROM Usuario ORDER BY Codigo DESC LIMIT 1"},
        };
        for (const auto &c : campos)
            for (int i = 0; i < Hostis().size(); ++i)
                QTest::addRow("%s.%s <- %s", c.Tela, c.Campo, Hostis()[i].Nome)
                    << QString::fromLatin1(c.Tela) << QString::fromLatin1(c.Campo)
                    << QString::fromLatin1(c.Consulta) << i;
    }
    void storedAsShown() {
        QFETCH(QString, tela);
        QFETCH(QString, campo);
        QFETCH(QString, consulta);
        QFETCH(int, hostil);
        const THostil &h = Hostis()[hostil];
        TGravadorMensagens g;
        for (int i = 0; i < 10; ++i)
            g->Respostas.push_back(true);
        QDialog dono;
        QPointer<QDialog> t = Telas::Criar(tela, &dono);
        QVERIFY(t);
        TFechaModais fecha(t);
        t->show();
        const TRoteiro roteiro = RoteiroDe(tela);
        for (const QString &b : roteiro.Novo)
            Clicar(*t, b);
        // the other fields the screen needs, with plain values
        const auto escrever = [&](const char *nome, const QString &texto) {
            auto *e = t->findChild<QLineEdit *>(QString::fromLatin1(nome));
            QVERIFY2(e, nome);
            e->clear();
            QTest::keyClicks(e, texto);
        };
        if (tela == u"TFrmSangria") {
            escrever("EdtOperador", QStringLiteral("1"));
            escrever("EdtValor", QStringLiteral("1"));
        } else if (tela == u"TFrmProduto") {
            escrever("edtCodFornec", QStringLiteral("1"));
            escrever("EdtCusto", QStringLiteral("2,5"));
        } else if (tela == u"TFrmFornecedores") {
            escrever("EdtNome", QStringLiteral("fornecedor %1").arg(hostil));
            escrever("EdtCnpj", CnpjNovo()); // one CNPJ names one supplier
        } else if (tela == u"TFrmVendedor") {
            escrever("EdtDataAdmissao", QStringLiteral("01022024"));
        } else if (tela == u"TFrmCaixa") {
            escrever("EdtNome", QStringLiteral("caixa %1").arg(hostil));
        } else if (tela == u"TFrmContasPagar") {
            escrever("EdtDescricao", QStringLiteral("conta %1").arg(hostil));
            escrever("EdtVencimento", QStringLiteral("10012027"));
            escrever("EdtValorPagar", QStringLiteral("10"));
        } else if (tela == u"TFrmContasReceber") {
            escrever("EdtVencimento", QStringLiteral("10012027"));
            escrever("EdtValorReceber", QStringLiteral("10"));
        } else if (tela == u"TFrmUsuario") {
            // the same text as the password; the users the sweep left leave the names free
            Executar(Adm, QStringLiteral("UPDATE Usuario SET Ativo = 0 WHERE Codigo > 2"));
            Digitar(t->findChild<QLineEdit *>(QStringLiteral("EdtSenha")), h.Texto);
            t->findChild<QWidget *>(QStringLiteral("RadioTipo"))
                ->findChildren<QAbstractButton *>()
                .constFirst()
                ->click();
        }
        if (QTest::currentTestFailed()) return;
        auto *w = t->findChild<QWidget *>(campo);
        QVERIFY(w);
        Digitar(w, h.Texto);
        const QString visto = TextoDe(w);
        // what the operator sees is what was typed, upper-cased by some screens, cut by the field
        QLineEdit *e = LinhaDe(w);
        const QString esperado = h.Texto.left(e->maxLength());
        QVERIFY2(visto == esperado || visto == esperado.toUpper(), qPrintable(visto.left(80)));
        if (h.Texto.size() > e->maxLength()) {
            QVERIFY(visto.size() < h.Texto.size());
            if (tela == u"TFrmSangria") { // a picture of a cut field, as the operator sees it
                t->grab().save(QDir::temp().filePath(QStringLiteral("entrada_campo_cortado.png")));
            }
        }
        if (tela == u"TFrmVendedor" && QLatin1String(h.Nome) == "nao-latino")
            t->grab().save(QDir::temp().filePath(QStringLiteral("entrada_nao_latino.png")));
        for (const QString &b : roteiro.Confirmar)
            Clicar(*t, b);
        SemErroDeServidor(*g, campo);
        // stored as shown; only trailing blanks may go
        const QString guardado = Sql(consulta).toString();
        QVERIFY2(guardado == visto || guardado == visto.trimmed(),
                 qPrintable(guardado.left(80) + QStringLiteral(" <> ") + visto.left(80) +
                            QStringLiteral(" | ") + g->Textos().join(QStringLiteral(" | "))));
        QCOMPARE(ContarObjetos(), Objetos);
        if (tela == u"TFrmUsuario") {
            // the new user logs in with what the login window takes of the same typing
            QLineEdit usuario, senha;
            for (QLineEdit *l : {&usuario, &senha})
                l->setMaxLength(100); // as the login window's fields
            usuario.setText(h.Texto);
            senha.setText(h.Texto);
            QVERIFY(TSessaoTeste::Entrar(usuario.text(), senha.text()));
        }
        delete t.data();
    }

    // The login window: the hostile texts as user name and password are refused with its own words.
    void login() {
        TGravadorMensagens g;
        TFrmLogin tela;
        tela.show();
        // a password the user screen takes is one the login window (and the supervisor's) takes whole
        QDialog dono;
        std::unique_ptr<QDialog> usuarios(Telas::Criar(QStringLiteral("TFrmUsuario"), &dono));
        std::unique_ptr<QDialog> supervisor(Telas::Criar(QStringLiteral("TFrmLoginCancelamentos"), &dono));
        const int senha = usuarios->findChild<QLineEdit *>(QStringLiteral("EdtSenha"))->maxLength();
        QCOMPARE(senha, tela.findChild<QLineEdit *>(QStringLiteral("EdtSenha"))->maxLength());
        QCOMPARE(senha, supervisor->findChild<QLineEdit *>(QStringLiteral("EdtSenha"))->maxLength());
        const auto entrar = [&](const QString &usuario, const QString &segredo, const QString &onde) {
            Digitar(tela.findChild<QLineEdit *>(QStringLiteral("EdtUsuario")), usuario);
            Digitar(tela.findChild<QLineEdit *>(QStringLiteral("EdtSenha")), segredo);
            tela.findChild<QAbstractButton *>(QStringLiteral("BtnAcesso"))->click();
            SemErroDeServidor(*g, QStringLiteral("login <- ") + onde);
            QVERIFY(tela.isVisible());
        };
        for (const THostil &h : Hostis()) {
            // (the sweep of the user screen created users with these names and passwords)
            entrar(h.Texto, QStringLiteral("senha errada"), QLatin1String(h.Nome));
            entrar(QStringLiteral("gerente"), h.Texto, QStringLiteral("gerente/") + QLatin1String(h.Nome));
            if (QTest::currentTestFailed()) return;
        }
        QVERIFY(!g->Vistas.isEmpty());
        QCOMPARE(ContarObjetos(), Objetos);
    }
};

QTEST_MAIN(TstEntrada)
#include "tst_entrada.moc"
