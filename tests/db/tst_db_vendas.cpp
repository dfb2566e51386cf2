// Users, registers and sales in the database: the behaviour the tills rely on, including two tills
// working at the same time. Every call goes through the gateway as the program's user (EXECUTE only);
// the administrator's connection only reads back what happened.
#include "DbFixture.h"

#include <QCryptographicHash>
#include <QDate>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace DbFixture;

namespace {

// The call texts name their parameters, and the tests bind them by name, so a test may list its
// values in another order than the text. The order inside the text is what reaches the procedure:
// AlterarUsuario, for instance, has Codigo between Caixa and Gerente.
const QString InserirUsuario =
    QStringLiteral("Call SP_InserirUsuario (:Nome,:Senha,:Caixa,:Gerente,:TCaixa,:CodEmpresa,:CodCnpj) ");
const QString AlterarUsuario = QStringLiteral(
    "Call SP_AlterarUsuario (:Nome,:Senha,:Caixa,:Codigo,:Gerente,:TCaixa,:CodEmpresa,:CodCnpj) ");
const QString ConsultaUsuario = QStringLiteral("Call SP_ConsultaUsuario (:Codigo,:CodEmpresa,:CodCnpj) ");
const QString ConsultaLogin = QStringLiteral("call Sp_ConsultaLogin(:Nome,:Senha,:CodEmpresa,:CodCnpj)");
const QString InserirPedido =
    QStringLiteral("Call SP_InserirPedidoVenda "
                   "(:Data,:Vendedor,:Cliente,:TotalDesconto,:TotalPedido,:Caixa,:CodEmpresa,:CodCnpj) ");
const QString AlterarPedido =
    QStringLiteral("Call SP_AlterarPedidoVenda "
                   "(:Data,:Vendedor,:Cliente,:TotalDesconto,:TotalPedido,:Debito,:Credito,:Dinheiro,"
                   ":Cheque,:Outros,:Pix,:Troco,:Codigo,:CodEmpresa,:CodCnpj) ");
const QString DeletarPedido =
    QStringLiteral("Call SP_DeletarPedidoVenda (:Codigo,:CodEmpresa,:CodCnpj,:Vendedor,:Motivo,:Gerente) ");
const QString InserirItem =
    QStringLiteral("Call SP_InserirItemPedidoVenda "
                   "(:CodigoPedido,:Produto,:Quantidade,:QuantTela,:ValorUnitario,:Desconto,:Total,"
                   ":CodEmpresa,:CodCnpj,:CodBarras)");
const QString DeletarItem = QStringLiteral(
    "Call SP_DeletarItemPedidoVenda (:CodPedido,:CodItem,:CodEmpresa,:CodCnpj,:Gerente,:Motivo) ");
const QString ConsultaPedidos = QStringLiteral("Call SP_ConsultaPedidos (:CodEmpresa,:CodCnpj)");
const QString ConsultarItens =
    QStringLiteral("Call SP_ConsultarItemPedidoVenda (:Codigo,:CodEmpresa,:CodCnpj)");
const QString RelatorioVendas =
    QStringLiteral("Call SP_RelatorioVendas (:Dtaini, :Dtafim,:CodEmpresa,:CodCnpj,:Caixa)");
// Here the company pair comes before the dates, the reverse of RelatorioVendas. Binding by name
// lets Periodo() serve both.
const QString RelCancelados = QStringLiteral("Call SP_RelCancelados (:CodEmpresa,:CodCnpj,:Dtaini,:Dtafim)");
const QString InserirCaixa = QStringLiteral("Call SP_InserirCaixa (:Nome,:Local,:CodEmpresa,:CodCnpj) ");
const QString DeletarCaixa = QStringLiteral("Call SP_DeletarCaixa(:Codigo,:CodEmpresa,:CodCnpj) ");
const QString ConsultaCaixaCompleto = QStringLiteral("Call SP_ConsultaCaixaCompleto (:CodEmpresa,:CodCnpj)");
// Fechamento picks the list: with 1 it returns registers whose shift is open, with 0 it also finds
// a register that was never opened, as registerOpensAndClosesOnlyOnce checks.
const QString ConsultarCaixa = QStringLiteral("Call Sp_ConsultarCaixa(:CodEmpresa,:CodCnpj,:Fechamento)");
const QString EstatusCaixa = QStringLiteral("Call SP_EstatusCaixa (:CodEmpresa,:CodCnpj)");
const QString AbrirCaixa =
    QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) ");
const QString FechamentoCaixa =
    QStringLiteral("Call SP_FechamentoCaixa "
                   "(:ValorFinal,:Dinheiro,:Debito,:Credito,:Pix,:Outros,:Saida,:Troco,:Sangria,:Caixa,"
                   ":CodEmpresa,:CodCnpj,:Cheque) ");
// The dates are spelled dtaini and dtafim here, in lower case, so the test that uses this text
// builds its own parameter list instead of passing Periodo() on.
const QString RelatorioFechamento =
    QStringLiteral("Call SP_RelatorioFechamento (:dtaini,:dtafim,:CodEmpresa,:CodCnpj,:Caixa) ");
const QString ResumoFinanceiro = QStringLiteral("Call SP_ResumoFinanceiro(:IdCaixa,:CodEmpresa,:CodCnpj)");
const QString ValorInicial = QStringLiteral("Call Sp_ValorInicial(:IdCaixa,:CodEmpresa,:CodCnpj)");
const QString InserirSangria =
    QStringLiteral("Call Sp_InserirSangria (:Data,:Valor,:Motivo,:Operador,:Caixa,:CodEmpresa,:CodCnpj) ");

// A parameter value: text, integer, floating point, date-time (days since 30/12/1899) or null.
struct TValor {
    enum { Texto, Inteiro, Real, DataHora, Nulo } Tipo;
    QString T;
    qint64 I = 0;
    double R = 0;
    // The constructors are implicit so that a parameter list can mix literals and variables in
    // plain braces.
    TValor(const QString &t) : Tipo(Texto), T(t) {}
    // Needed beside the QString constructor: a literal would otherwise take two user-defined
    // conversions, char array to QString to TValor, which C++ does not do implicitly.
    TValor(const char *t) : Tipo(Texto), T(QString::fromUtf8(t)) {}
    TValor(int i) : Tipo(Inteiro), I(i) {}
    TValor(qint64 i) : Tipo(Inteiro), I(i) {}
    TValor(double r) : Tipo(Real), R(r) {}
    // An exact match for nullptr, which would otherwise convert to the const char pointer overload
    // and be taken for text.
    TValor(std::nullptr_t) : Tipo(Nulo) {}
    // A date-time cannot have a constructor of its own, because it is a double just as Real is. It
    // is built as Real and then retagged, which makes Preparar call SetAsDateTime instead of
    // SetAsFloat.
    static TValor Data(double dias) {
        TValor v(dias);
        v.Tipo = DataHora;
        return v;
    }
};
using TParams = std::vector<std::pair<QString, TValor>>;

// Whole days from 30/12/1899, so 01/01/1900 gives 2. A time of day is added as a fraction by the
// caller.
double Dias(const QDate &d) {
    return QDate(1899, 12, 30).daysTo(d);
}
// Noon of the day the program started: the half is twelve hours. It is computed once, before main,
// so a run that passes midnight keeps the earlier date; Periodo() begins a day back and still
// covers it.
const TValor Agora = TValor::Data(Dias(QDate::currentDate()) + 0.5);

// Sets the text first, then the company and its CNPJ where the text names them, then the caller's
// values. Because the caller's come last, an entry named CodEmpresa or CodCnpj in params would
// replace the default. The tests therefore list only what is particular to their call.
void Preparar(TQuery &q, const QString &texto, const TParams &params) {
    q.SetSQL(texto);
    if (texto.contains(QLatin1String(":CodEmpresa")))
        q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
    if (texto.contains(QLatin1String(":CodCnpj")))
        q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
    // A name given twice in params is simply set twice, and the later value stays.
    for (const auto &[nome, v] : params) {
        TParametro &p = q.ParamByName(nome);
        switch (v.Tipo) {
        case TValor::Texto:
            p.SetAsString(v.T);
            break;
        case TValor::Inteiro:
            p.SetAsInteger(v.I);
            break;
        case TValor::Real:
            p.SetAsFloat(v.R);
            break;
        case TValor::DataHora:
            p.SetAsDateTime(v.R);
            break;
        case TValor::Nulo:
            p.Clear();
            break;
        }
    }
}

// For calls that return no rows. A refusal by the database leaves as EBancoDados; a test that
// expects one goes through Recusa or catches it itself.
void Exec(TConexao &c, const QString &texto, const TParams &params = {}) {
    TQuery q(c);
    Preparar(q, texto, params);
    q.ExecSQL();
}

// Whether the call was refused with an error.
bool Recusa(TConexao &c, const QString &texto, const TParams &params = {}) {
    // Only EBancoDados counts as a refusal; another exception passes through to the caller. The
    // message is dropped, so a test that must know the reason, such as
    // withdrawalBoundedByTheDrawer, catches the error itself.
    try {
        Exec(c, texto, params);
        return false;
    } catch (const EBancoDados &) {
        return true;
    }
}

// The rows are copied into destino before the query goes out of scope, so they can be read after
// the call. Tests reuse one table for several calls and expect to find the rows of the latest one.
void Open(TConexao &c, TMemTable &destino, const QString &texto, const TParams &params = {}) {
    TQuery q(c);
    Preparar(q, texto, params);
    q.Open();
    q.CopiarPara(destino);
}

// LAST_INSERT_ID() belongs to the connection, so this must run on the same connection as the
// insert and before another insert there. That is also why tills working at once cannot read each
// other's codes. An insert made inside a called procedure is still visible after the CALL.
qint64 UltimoCodigo(TConexao &c) {
    TQuery q(c);
    q.SetSQL(QStringLiteral("SELECT LAST_INSERT_ID() AS Codigo"));
    q.Open();
    return q.FieldByName(QStringLiteral("Codigo")).AsInteger();
}

// Keeps the row order of the table, which the tests on sorting and numbering rely on; an empty
// table gives an empty list.
QList<qint64> Coluna(const TMemTable &t, const QString &nome) {
    QList<qint64> r;
    for (int i = 0; i < t.RecordCount(); ++i)
        r << t.Campo(i, nome).AsInteger();
    return r;
}

// Runs `corpo` on `n` threads at once, each with a connection of its own as the program's user;
// the first error of any thread, empty when none.
QString EmParalelo(const QString &banco, int n, const std::function<void(TConexao &, int)> &corpo) {
    // Sized before the threads start, so each thread writes to its own element and the vector
    // never moves: no lock is needed. A body that touches shared data must keep to the same rule,
    // with one slot per thread number t, or use an atomic.
    std::vector<QString> erros(n);
    std::vector<std::thread> linhas;
    for (int t = 0; t < n; ++t)
        linhas.emplace_back([&, t] {
            // An exception that left a std::thread function would end the whole program through
            // std::terminate, so it is turned into text here and handed back after the join.
            try {
                // Created inside the thread, so that each body has its own session: its own
                // transaction, its own locks and its own LAST_INSERT_ID().
                TConexao c;
                c.Configurar(Lumetra(banco));
                c.Conectar();
                corpo(c, t);
            } catch (const std::exception &e) {
                erros[t] = QString::fromUtf8(e.what());
            }
        });
    // All threads are joined before erros is read and before this function returns, because they
    // hold references to corpo, banco and erros.
    for (auto &l : linhas)
        l.join();
    // With several failures the one of the lowest thread number is returned, which need not be the
    // earliest in time.
    for (const QString &e : erros)
        if (!e.isEmpty()) return e;
    return {};
}

} // namespace

// The tests share one database, prepared once in initTestCase, and what they store stays there for
// the tests after them. Each test therefore makes its own registers and sales and looks for their
// codes in lists and reports, instead of counting whole tables. Qt Test runs the slots in the
// order they are declared, and a slot ending in _data feeds the rows of the test it is named
// after.
class TstDbVendas : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_vendas");
    // One session for all tests, so a transaction started on it must be ended before the test can
    // return, or the next test would run inside it.
    TConexao Prog; // the program's user
    TConexao Adm;  // the administrator, for reading back
    // The lowest product code of company 1, set in initTestCase and only read afterwards, also
    // from the threads that call NovoItem.
    qint64 Produto = 0;
    // Counts the registers made by NovoCaixa, so that each gets a different name: CAIXA T1, CAIXA
    // T2 and so on.
    int NumeroCaixa = 0;

    // A new register of company 1, opened with `valor` when valor > 0.
    qint64 NovoCaixa(double valor) {
        // With valor 0 the register is created but not opened, which several tests use to get a
        // register that refuses sales.
        Exec(Prog, InserirCaixa,
             {{QStringLiteral("Nome"), QStringLiteral("CAIXA T%1").arg(++NumeroCaixa)},
              {QStringLiteral("Local"), "TESTE"}});
        // Read before AbrirCaixa runs, so that nothing the opening inserts on this connection can
        // take the place of the register's code.
        const qint64 caixa = UltimoCodigo(Prog);
        if (valor > 0) Exec(Prog, AbrirCaixa, {{"Codigo", caixa}, {"CodFunc", 0}, {"ValorInicial", valor}});
        return caixa;
    }
    // Starts a sale with zero totals; the amounts come later, with the payment. The code is read
    // back on the same connection c. The register must have an open shift, otherwise the call is
    // refused and the exception goes to the caller.
    qint64 NovaVenda(TConexao &c, qint64 caixa, int vendedor = 1) {
        Exec(c, InserirPedido,
             {{"Data", Agora},
              {"Vendedor", vendedor},
              {"Cliente", 0},
              {"TotalDesconto", 0.0},
              {"TotalPedido", 0.0},
              {"Caixa", caixa}});
        return UltimoCodigo(c);
    }
    // Always one unit without discount, so the unit price equals the total. The barras text comes
    // back as Codigo in ConsultarItens, which lets a test recognise its own item.
    void NovoItem(TConexao &c, qint64 venda, const QString &barras = QStringLiteral("789"),
                  double total = 10.0) {
        Exec(c, InserirItem,
             {{"CodigoPedido", venda},
              {"Produto", Produto},
              {"Quantidade", 1},
              {"QuantTela", 1},
              {"ValorUnitario", total},
              {"Desconto", 0.0},
              {"Total", total},
              {"CodBarras", barras}});
    }
    // The parameters for paying a sale; credit, cheque and others are always 0. The amounts fit
    // together when dinheiro + debito + pix - troco equals total, for example 5 + 95 + 0 - 4.58 =
    // 95.42.
    TParams Pagamento(qint64 venda, double total, double dinheiro, double debito, double pix, double troco) {
        return {{"Data", Agora},        {"Vendedor", 1},    {"Cliente", 0},   {"TotalDesconto", 0.0},
                {"TotalPedido", total}, {"Debito", debito}, {"Credito", 0.0}, {"Dinheiro", dinheiro},
                {"Cheque", 0.0},        {"Outros", 0.0},    {"Pix", pix},     {"Troco", troco},
                {"Codigo", venda}};
    }
    // From the start of yesterday to the start of the day after tomorrow, wide enough for rows
    // dated Agora. The start date must stay first and the end date second, because the closing
    // report test takes them by position.
    TParams Periodo() {
        return {{"Dtaini", TValor::Data(Dias(QDate::currentDate().addDays(-1)))},
                {"Dtafim", TValor::Data(Dias(QDate::currentDate().addDays(2)))}};
    }
    // All counted amounts are 0, and a test overwrites by name the ones it needs. Caixa must stay
    // last because registerOpensAndClosesOnlyOnce replaces it through back(). It goes as a
    // floating-point value, which lets that test send a code with a fraction.
    TParams Fechamento(qint64 caixa) {
        // the procedure works the closing total out itself (Caixa stays the last one)
        return {{"ValorFinal", 0.0},
                {"Dinheiro", 0.0},
                {"Debito", 0.0},
                {"Credito", 0.0},
                {"Pix", 0.0},
                {"Outros", 0.0},
                {"Saida", 0.0},
                {"Troco", 0.0},
                {"Sangria", 0.0},
                {"Cheque", 0.0},
                {"Caixa", static_cast<double>(caixa)}};
    }
    // Gives 0 both when no row comes back and when the shift was opened with 0, so 0 stands for
    // closed in either case.
    double ValorInicialDe(qint64 caixa) {
        TMemTable t;
        Open(Prog, t, ValorInicial, {{"IdCaixa", caixa}});
        return t.IsEmpty() ? 0 : t.FieldByName(QStringLiteral("ValorInicial")).AsFloat();
    }

private slots:
    // Abrir has to come first, since it connects both members and the product lookup needs Adm.
    // When this slot fails, Qt Test does not run the test functions.
    void initTestCase() {
        const QString erro = Abrir(Banco, Prog, Adm);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // MIN over no rows is NULL, so an empty catalogue is caught by the check for a code above
        // 0 instead of surfacing later as refused items.
        Produto =
            Escalar(Adm, QStringLiteral("SELECT MIN(Codigo) FROM Produto WHERE CodEmpresa = 1")).toLongLong();
        QVERIFY2(Produto > 0, "the demo catalogue has no product");
    }

    // Two tills starting sales at the same moment each learn the code of their own sale.
    void salesStartedAtOnceGetTheirOwnCodes() {
        const qint64 caixa = NovoCaixa(100);
        const int porLinha = 40;
        // One list per thread, both present before the threads start, so neither append needs a
        // lock.
        std::vector<QList<qint64>> codigos(2);
        // Thread t sells as operator t + 1, that is 1 and 2. The operator is the mark by which the
        // check below tells the two tills' sales apart.
        const QString erro = EmParalelo(Banco, 2, [&](TConexao &c, int t) {
            for (int i = 0; i < porLinha; ++i)
                codigos[t] << NovaVenda(c, caixa, t + 1);
        });
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QSet<qint64> todos;
        for (int t = 0; t < 2; ++t) {
            for (qint64 c : codigos[t])
                todos.insert(c);
            // each code is a sale of this till's operator, open, on the register
            const QString lista = [&] {
                // Joins the codes into the text of an IN list, such as 4,6,9; they are integers
                // and need no quoting.
                QStringList l;
                for (qint64 c : codigos[t])
                    l << QString::number(c);
                return l.join(QLatin1Char(','));
            }();
            // A code that belonged to the other till would have the other Vendedor, and a repeated
            // code would match one row only, so in both cases the count would fall below 40.
            QCOMPARE(
                Escalar(Adm, QStringLiteral(
                                 "SELECT COUNT(*) FROM PedidoVenda WHERE Codigo IN (%1) AND Vendedor = %2 "
                                 "AND Estatus = 'ABERTO' AND CaixaID = %3")
                                 .arg(lista)
                                 .arg(t + 1)
                                 .arg(caixa))
                    .toInt(),
                porLinha);
        }
        // The two lists together must hold 80 different codes, so no code was given to both tills.
        QCOMPARE(todos.size(), 2 * porLinha);
        // The open sales come oldest first, the newest last.
        TMemTable pedidos;
        // Prog has started no sale in this test, so the newest code is expected at the end. A
        // connection that has just started a sale is the subject of
        // openSalesEndWithTheTillsOwnNewSale.
        Open(Prog, pedidos, ConsultaPedidos);
        const QList<qint64> lista = Coluna(pedidos, QStringLiteral("codigo"));
        QVERIFY(std::is_sorted(lista.begin(), lista.end()));
        QCOMPARE(lista.last(), *std::max_element(todos.begin(), todos.end()));
    }

    // Items rung up into one sale from two connections at once are numbered 1..n without gaps or
    // repeats and come back in that order; a deleted item's number is not handed out again.
    void itemsAreNumberedWithoutGapsUnderConcurrentInserts() {
        const qint64 venda = NovaVenda(Prog, NovoCaixa(50));
        const int porLinha = 25;
        const QString erro = EmParalelo(Banco, 2, [&](TConexao &c, int t) {
            // The bar code carries the thread and the position, such as L1-7, so the order of each
            // connection's items can be checked after the two have been interleaved.
            for (int i = 0; i < porLinha; ++i)
                NovoItem(c, venda, QStringLiteral("L%1-%2").arg(t).arg(i));
        });
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        TMemTable itens;
        Open(Prog, itens, ConsultarItens, {{"Codigo", venda}});
        QCOMPARE(itens.RecordCount(), 2 * porLinha);
        // Compares each number with its row position, which proves at once that there are no gaps,
        // no repeats and no rows out of order.
        for (int i = 0; i < itens.RecordCount(); ++i)
            QCOMPARE(itens.Campo(i, QStringLiteral("CodItem")).AsInteger(), qint64(i + 1));
        // Each connection's items keep their own order.
        for (int t = 0; t < 2; ++t) {
            // The next position expected for thread t; it advances only on rows with that thread's
            // prefix.
            int seguinte = 0;
            for (int i = 0; i < itens.RecordCount(); ++i) {
                const QString barras = itens.Campo(i, QStringLiteral("Codigo")).AsString();
                if (barras.startsWith(QStringLiteral("L%1-").arg(t)))
                    QCOMPARE(barras, QStringLiteral("L%1-%2").arg(t).arg(seguinte++));
            }
            // Without this, the loop would also pass if no row carried the prefix.
            QCOMPARE(seguinte, porLinha);
        }

        // Deletes the highest number, 50. This is the telling case: a number worked out as the
        // highest present plus one would give 50 out again.
        Exec(Prog, DeletarItem,
             {{"CodPedido", venda}, {"CodItem", 2 * porLinha}, {"Gerente", 1}, {"Motivo", "x"}});
        QVERIFY(Recusa(Prog, DeletarItem,
                       {{"CodPedido", venda},
                        {"CodItem", 2 * porLinha},
                        {"Gerente", 1},
                        {"Motivo", "x"}})); // already gone
        Exec(Prog, DeletarItem, {{"CodPedido", venda}, {"CodItem", 10}, {"Gerente", 1}, {"Motivo", "x"}});
        NovoItem(Prog, venda, QStringLiteral("NOVO"));
        Open(Prog, itens, ConsultarItens, {{"Codigo", venda}});
        // Numbers 1 to 49 without 10, then 51 for the new item: neither the deleted 50 nor the
        // hole at 10 is filled.
        QList<qint64> esperado;
        for (int i = 1; i < 2 * porLinha; ++i)
            if (i != 10) esperado << i;
        esperado << 2 * porLinha + 1;
        QCOMPARE(Coluna(itens, QStringLiteral("CodItem")), esperado);
        itens.Last();
        QCOMPARE(itens.FieldByName(QStringLiteral("Codigo")).AsString(), QStringLiteral("NOVO"));
    }

    // Takes one register through its states in turn: never opened, open with 120.5, closed, opened
    // with 0, then opened with 80. After each step it checks the opening value and the lists, and
    // at most of them also that the call that does not fit the state is refused.
    void registerOpensAndClosesOnlyOnce() {
        const qint64 caixa = NovoCaixa(0);
        // Tells whether the list returned by texto contains this register. What that means depends
        // on the list: in ConsultarCaixa with Fechamento 0, being found means the register is
        // closed.
        auto aberto = [&](const QString &texto, const TParams &p) {
            TMemTable t;
            Open(Prog, t, texto, p);
            return Coluna(t, QStringLiteral("CaixaID")).contains(caixa);
        };
        QCOMPARE(ValorInicialDe(caixa), 0.0);
        QVERIFY(Recusa(Prog, FechamentoCaixa, Fechamento(caixa))); // closing a closed register
        QVERIFY(!aberto(EstatusCaixa, {}));
        QVERIFY(aberto(ConsultarCaixa, {{"Fechamento", 0}}));
        QVERIFY(!aberto(ConsultarCaixa, {{"Fechamento", 1}}));

        Exec(Prog, AbrirCaixa, {{"Codigo", caixa}, {"CodFunc", 2}, {"ValorInicial", 120.5}});
        QVERIFY(Recusa(Prog, AbrirCaixa,
                       {{"Codigo", caixa}, {"CodFunc", 2}, {"ValorInicial", 30.0}})); // open already
        // Still 120.5 and not 30: the refused second opening left the first value alone.
        QCOMPARE(ValorInicialDe(caixa), 120.5);
        QVERIFY(aberto(EstatusCaixa, {}));
        QVERIFY(aberto(ConsultarCaixa, {{"Fechamento", 1}}));

        Exec(Prog, FechamentoCaixa, Fechamento(caixa));
        QVERIFY(Recusa(Prog, FechamentoCaixa, Fechamento(caixa)));
        QCOMPARE(ValorInicialDe(caixa), 0.0);
        QVERIFY(!aberto(EstatusCaixa, {}));
        QVERIFY(Recusa(Prog, InserirPedido,
                       {{"Data", Agora},
                        {"Vendedor", 1},
                        {"Cliente", 0},
                        {"TotalDesconto", 0.0},
                        {"TotalPedido", 0.0},
                        {"Caixa", caixa}})); // no sale on a closed register

        // A shift opened with 0 reads as closed everywhere in the program, so it may be opened again;
        // the main window's open-register check and the closing screen's pick list leave it out.
        Exec(Prog, AbrirCaixa, {{"Codigo", caixa}, {"CodFunc", 0}, {"ValorInicial", 0.0}});
        QCOMPARE(ValorInicialDe(caixa), 0.0);
        QVERIFY(!aberto(EstatusCaixa, {}));
        QVERIFY(!aberto(ConsultarCaixa, {{"Fechamento", 1}}));
        Exec(Prog, AbrirCaixa, {{"Codigo", caixa}, {"CodFunc", 0}, {"ValorInicial", 80.0}});
        QCOMPARE(ValorInicialDe(caixa), 80.0);
        QVERIFY(aberto(EstatusCaixa, {}));
        QVERIFY(aberto(ConsultarCaixa, {{"Fechamento", 1}}));
        // Two shifts although AbrirCaixa succeeded three times, with 120.5, 0 and 80: opening
        // again after 0 did not add a third row.
        QCOMPARE(
            Escalar(Adm, QStringLiteral("SELECT COUNT(*) FROM MovimentoCaixa WHERE CaixaID = %1").arg(caixa))
                .toInt(),
            2);
        // The register's shift is open with 80 at this point, so a code cut down to its whole part
        // would find something to close. The call must be refused instead.
        QVERIFY(Recusa(Prog, FechamentoCaixa, [&] {
            auto p = Fechamento(caixa);
            p.back().second = caixa + 0.5;
            return p;
        }()));
    }

    void passwordIsHashedAndKeptWhenChangedWithoutOne() {
        // Returns the stored hash when exactly one row comes back and an empty text otherwise, so
        // an empty result means the login was not accepted.
        auto login = [&](const QString &senha) {
            TMemTable t;
            Open(Prog, t, ConsultaLogin, {{"Nome", "Bia"}, {"Senha", senha}});
            return t.RecordCount() == 1 ? t.FieldByName(QStringLiteral("Senha")).AsString() : QString();
        };
        Exec(Prog, InserirUsuario,
             {{"Nome", "Bia"}, {"Senha", "s1"}, {"Caixa", 0}, {"Gerente", 0}, {"TCaixa", 1}});
        const qint64 codigo = UltimoCodigo(Prog);
        // The expected value is the SHA-256 of the prefix followed by the password, in lower-case
        // hex. The prefix comes from the environment of the test run and must be the one the
        // database hashes with, or the comparison fails.
        const QByteArray hash =
            QCryptographicHash::hash(qgetenv("VAREKO_TESTE_PREFIXO") + "s1", QCryptographicHash::Sha256)
                .toHex();
        QCOMPARE(login(QStringLiteral("s1")), QString::fromLatin1(hash));
        QVERIFY(login(QStringLiteral("errada")).isEmpty()); // wrong password: never the hash

        // A change without password keeps it; the other values change.
        Exec(Prog, AlterarUsuario,
             {{"Nome", "Bia"},
              {"Senha", nullptr},
              {"Caixa", 1},
              {"Codigo", codigo},
              {"Gerente", 1},
              {"TCaixa", 0}});
        // The null password left the hash as it was: s1 still logs in, even though the register
        // and the manager flag changed in the same call.
        QCOMPARE(login(QStringLiteral("s1")), QString::fromLatin1(hash));
        TMemTable u;
        Open(Prog, u, ConsultaUsuario, {{"Codigo", codigo}});
        QCOMPARE(u.FieldByName(QStringLiteral("Caixa")).AsInteger(), qint64(1));
        QCOMPARE(u.FieldByName(QStringLiteral("NomeCaixa")).AsString(), QStringLiteral("CAIXA 01"));
        QVERIFY(u.FieldByName(QStringLiteral("Gerente")).AsBoolean());
        QVERIFY(!u.TemCampo(QStringLiteral("Senha"))); // the lists never carry the hash

        Exec(Prog, AlterarUsuario,
             {{"Nome", "Bia"},
              {"Senha", "s2"},
              {"Caixa", 1},
              {"Codigo", codigo},
              {"Gerente", 1},
              {"TCaixa", 0}});
        // With a password given, the old one stops working and the new one is accepted.
        QVERIFY(login(QStringLiteral("s1")).isEmpty());
        QVERIFY(!login(QStringLiteral("s2")).isEmpty());
        // Bia exists already, and BIA differs from it only in case: user names are held to be the
        // same regardless of case.
        QVERIFY(Recusa(Prog, InserirUsuario,
                       {{"Nome", "BIA"}, {"Senha", "x"}, {"Caixa", 0}, {"Gerente", 0}, {"TCaixa", 1}}));
    }

    // A cancelled sale leaves the open sales, shows in the cancelled-sales report with who
    // cancelled it and why, and takes nothing more; neither does a paid sale.
    void onlyOpenSalesChange() {
        // Makes one cancelled and one paid sale on the same register, each with one item, and then
        // tries the four changing calls on both.
        const qint64 caixa = NovoCaixa(10);
        const qint64 cancelada = NovaVenda(Prog, caixa);
        NovoItem(Prog, cancelada);
        Exec(Prog, DeletarPedido,
             {{"Codigo", cancelada}, {"Vendedor", 2}, {"Motivo", "Cliente desistiu"}, {"Gerente", 1}});

        TMemTable t;
        Open(Prog, t, ConsultaPedidos);
        QVERIFY(!Coluna(t, QStringLiteral("codigo")).contains(cancelada));
        Open(Prog, t, RelCancelados, Periodo());
        // indexOf gives -1 when the sale is not in the report, so the row must be checked before
        // it is used to read the cells.
        const int linha = static_cast<int>(Coluna(t, QStringLiteral("Controle")).indexOf(cancelada));
        QVERIFY(linha >= 0);
        QCOMPARE(t.Campo(linha, QStringLiteral("MotivoCancelamento")).AsString(),
                 QStringLiteral("Cliente desistiu"));
        // The sale was started by operator 1 and cancelled by operator 2, whose name is caixa, so
        // this column shows who cancelled and not who sold.
        QCOMPARE(t.Campo(linha, QStringLiteral("Operador")).AsString(), QStringLiteral("caixa"));
        QCOMPARE(t.Campo(linha, QStringLiteral("Caixa")).AsInteger(), caixa);

        const qint64 paga = NovaVenda(Prog, caixa);
        NovoItem(Prog, paga);
        Exec(Prog, AlterarPedido, Pagamento(paga, 10, 10, 0, 0, 0));
        for (qint64 venda : {cancelada, paga}) {
            QVERIFY(Recusa(Prog, AlterarPedido, Pagamento(venda, 10, 10, 0, 0, 0)));
            QVERIFY(Recusa(Prog, InserirItem,
                           {{"CodigoPedido", venda},
                            {"Produto", Produto},
                            {"Quantidade", 1},
                            {"QuantTela", 1},
                            {"ValorUnitario", 1.0},
                            {"Desconto", 0.0},
                            {"Total", 1.0},
                            {"CodBarras", "X"}}));
            QVERIFY(Recusa(Prog, DeletarItem,
                           {{"CodPedido", venda}, {"CodItem", 1}, {"Gerente", 1}, {"Motivo", "x"}}));
            QVERIFY(Recusa(Prog, DeletarPedido,
                           {{"Codigo", venda}, {"Vendedor", 1}, {"Motivo", "x"}, {"Gerente", 1}}));
        }
        // One item from each sale: the refused insertions added nothing and the refused deletions
        // removed nothing.
        QCOMPARE(
            Escalar(Adm, QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda WHERE CodPedido IN (%1, %2)")
                             .arg(cancelada)
                             .arg(paga))
                .toInt(),
            2);
    }

    // Money is stored in whole cents: an item total as the till rounds it, and a closing with no
    // negative amount and no change beyond the cash handed over.
    void amountsInCents() {
        const qint64 caixa = NovoCaixa(10);
        const qint64 venda = NovaVenda(Prog, caixa);
        NovoItem(Prog, venda, QStringLiteral("CX"), 95.418);
        // CONCAT turns the amount into text with its four decimals, so the comparison is exact and
        // does not pass through floating point. The 95.418 sent was stored as 95.42.
        QCOMPARE(Escalar(Adm, QStringLiteral("SELECT CONCAT(Total) FROM ItemPedidoVenda WHERE CodPedido = %1")
                                  .arg(venda))
                     .toString(),
                 QStringLiteral("95.4200"));
        // Each row adds up to 95.42 once the change is taken off, for example 5 + 100 - 9.58, so a
        // wrong sum cannot be what refuses it. The first two have a negative amount; the last two
        // give more change than the cash received, 9.58 against 5 and 4.58 against 0.
        const struct {
            double Dinheiro, Debito, Pix, Troco;
        } recusados[] = {{0, -10, 105.42, 0}, {-5, 100.42, 0, 0}, {5, 100, 0, 9.58}, {0, 100, 0, 4.58}};
        for (const auto &r : recusados)
            QVERIFY(
                Recusa(Prog, AlterarPedido, Pagamento(venda, 95.42, r.Dinheiro, r.Debito, r.Pix, r.Troco)));
        // Change of 4.58 out of 5 in cash is allowed. That the payment goes through also shows
        // that the four refusals left the sale open.
        Exec(Prog, AlterarPedido, Pagamento(venda, 95.42, 5, 95, 0, 4.58));
        QCOMPARE(Escalar(Adm, QStringLiteral(
                                  "SELECT CONCAT_WS('/', Estatus, TotalPedido, Dinheiro, Debito, Troco) "
                                  "FROM PedidoVenda WHERE Codigo = %1")
                                  .arg(venda))
                     .toString(),
                 QStringLiteral("FECHADO/95.4200/5.0000/95.0000/4.5800"));
    }

    // The closing screen's booked totals: paid sales of the open shift and its withdrawals only.
    void financialSummaryCountsPaidSalesOfTheOpenShift() {
        // Sets up one sale of each kind on a fresh register: a paid in cash, b paid by debit and
        // Pix, one left open and one cancelled. Their amounts differ, so an open or cancelled sale
        // counted by mistake would change a total.
        const qint64 caixa = NovoCaixa(100);
        const qint64 a = NovaVenda(Prog, caixa);
        NovoItem(Prog, a, QStringLiteral("A"), 30);
        Exec(Prog, AlterarPedido, Pagamento(a, 30, 50, 0, 0, 20)); // cash 50, change 20
        const qint64 b = NovaVenda(Prog, caixa);
        NovoItem(Prog, b, QStringLiteral("B"), 20);
        Exec(Prog, AlterarPedido, Pagamento(b, 20, 0, 15, 5, 0));
        const qint64 aberta = NovaVenda(Prog, caixa);
        NovoItem(Prog, aberta, QStringLiteral("C"), 7);
        const qint64 cancelada = NovaVenda(Prog, caixa);
        NovoItem(Prog, cancelada, QStringLiteral("D"), 9);
        Exec(Prog, DeletarPedido, {{"Codigo", cancelada}, {"Vendedor", 1}, {"Motivo", "x"}, {"Gerente", 1}});
        Exec(Prog, InserirSangria,
             {{"Data", Agora}, {"Valor", 12.5}, {"Motivo", "DEPOSITO"}, {"Operador", 1}, {"Caixa", caixa}});
        QVERIFY(
            Recusa(Prog, InserirSangria,
                   {{"Data", Agora}, {"Valor", -1.0}, {"Motivo", "x"}, {"Operador", 1}, {"Caixa", caixa}}));

        TMemTable r;
        Open(Prog, r, ResumoFinanceiro, {{"IdCaixa", caixa}});
        QCOMPARE(r.RecordCount(), 1);
        // Cash is booked as handed over, 50, with the change of 20 kept apart; it is not netted to
        // 30.
        const std::vector<std::pair<const char *, double>> esperado = {
            {"TotalDinheiro", 50}, {"TotalTroco", 20}, {"TotalDebito", 15}, {"TotalPix", 5},
            {"TotalCredito", 0},   {"TotalOutros", 0}, {"Sangria", 12.5}};
        for (const auto &[coluna, valor] : esperado)
            QCOMPARE(r.FieldByName(QString::fromLatin1(coluna)).AsFloat(), valor);

        // The sales report lists the items of the paid sales only, for this register or for all.
        for (qint64 filtro : {caixa, qint64(0)}) {
            TParams p = Periodo();
            p.push_back({QStringLiteral("Caixa"), filtro});
            Open(Prog, r, RelatorioVendas, p);
            QSet<qint64> pedidos;
            for (qint64 v : Coluna(r, QStringLiteral("Pedido")))
                pedidos.insert(v);
            QVERIFY(pedidos.contains(a) && pedidos.contains(b));
            QVERIFY(!pedidos.contains(aberta) && !pedidos.contains(cancelada));
        }
        TParams p = Periodo();
        p.push_back({QStringLiteral("Caixa"), caixa});
        Open(Prog, r, RelatorioVendas, p);
        // One item in each of the two paid sales gives two rows. Sale a used cash alone and reads
        // Dinheiro; sale b combined debit 15 with Pix 5 and reads Misto.
        QCOMPARE(r.RecordCount(), 2);
        QCOMPARE(r.Campo(0, QStringLiteral("Pagamento")).AsString(), QStringLiteral("Dinheiro"));
        QCOMPARE(r.Campo(1, QStringLiteral("Pagamento")).AsString(), QStringLiteral("Misto"));

        // Closing keeps the counted amounts; the shift's booked totals are gone afterwards.
        TParams f = Fechamento(caixa);
        // Counts 48 in cash where 50 was booked, gives the withdrawal as booked, and leaves the
        // rest at 0, so the report below has differences to show.
        for (auto &[nome, v] : f) {
            if (nome == QLatin1String("Dinheiro")) v = TValor(48.0);
            if (nome == QLatin1String("Sangria")) v = TValor(12.5);
        }
        Exec(Prog, FechamentoCaixa, f);
        Open(Prog, r, ResumoFinanceiro, {{"IdCaixa", caixa}});
        QCOMPARE(r.FieldByName(QStringLiteral("TotalDinheiro")).AsFloat(), 0.0);
        // The same two dates under the lower-case names of this call text, taken from Periodo() by
        // position.
        TParams rf = {{"dtaini", Periodo()[0].second}, {"dtafim", Periodo()[1].second}, {"Caixa", caixa}};
        Open(Prog, r, RelatorioFechamento, rf);
        QCOMPARE(r.RecordCount(), 1);
        QCOMPARE(r.FieldByName(QStringLiteral("ValorInicial")).AsFloat(), 100.0);
        QCOMPARE(r.FieldByName(QStringLiteral("Dinheiro")).AsFloat(), 48.0);
        // Opening value plus counted cash, 100 + 48. The outgoing side is the withdrawal alone,
        // because the counted change is 0.
        QCOMPARE(r.FieldByName(QStringLiteral("Entradas")).AsFloat(), 148.0);
        QCOMPARE(r.FieldByName(QStringLiteral("Saidas")).AsFloat(), 12.5);
        // booked beside counted, and one closing total: stored = Entradas - Saidas
        const std::vector<std::pair<const char *, double>> conferencia = {
            {"DinheiroLancado", 50}, {"DifDinheiro", -2},  {"TrocoLancado", 20},     {"DifTroco", -20},
            {"DebitoLancado", 15},   {"DifDebito", -15},   {"SangriaLancado", 12.5}, {"DifSangria", 0},
            {"ValorFinal", 135.5},   {"Fechamento", 135.5}};
        // A difference is counted minus booked: cash 48 - 50 = -2, change 0 - 20 = -20, debit 0 -
        // 15 = -15. The closing total is 148 - 12.5 = 135.5.
        for (const auto &[coluna, valor] : conferencia)
            QCOMPARE(r.FieldByName(QString::fromLatin1(coluna)).AsFloat(), valor);
    }

    // The stored closing total is the one formula's, whatever total the caller sends.
    void closingStoresTheOneTotal_data() {
        QTest::addColumn<double>("enviado");
        QTest::newRow("zero") << 0.0;
        // 54.25 is 50 + 7.25 - 3, the counted amounts without the opening 100.
        QTest::newRow("without the opening float") << 54.25;
        QTest::newRow("the right total") << 154.25;
    }
    void closingStoresTheOneTotal() {
        QFETCH(double, enviado);
        const qint64 caixa = NovoCaixa(100);
        TParams f = Fechamento(caixa);
        // The values are replaced by name, and only the total sent differs between the data rows,
        // so the stored result must be the same for all three.
        for (auto &[nome, v] : f) {
            if (nome == QLatin1String("ValorFinal")) v = TValor(enviado);
            if (nome == QLatin1String("Dinheiro")) v = TValor(50.0);
            if (nome == QLatin1String("Cheque")) v = TValor(7.25);
            if (nome == QLatin1String("Troco")) v = TValor(3.0);
        }
        Exec(Prog, FechamentoCaixa, f);
        // Adding 0e0 makes the decimal columns floating point, which drops the trailing zeros from
        // the text: 154.25 instead of 154.2500.
        QCOMPARE(Escalar(Adm, QStringLiteral(
                                  "SELECT CONCAT_WS('|', ValorFinal + 0e0, Cheque + 0e0) FROM MovimentoCaixa "
                                  "WHERE CaixaID = %1")
                                  .arg(caixa))
                     .toString(),
                 QStringLiteral("154.25|7.25")); // 100 + 50 + 7,25 - 3
    }

    // The drawer never goes negative: a withdrawal is refused above opening float + cash sales -
    // change - earlier withdrawals, and nothing is stored; exactly that much is accepted.
    void withdrawalBoundedByTheDrawer_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("a cent above the drawer") << 100.01 << false;
        QTest::newRow("far above the drawer") << 500.0 << false;
        QTest::newRow("exactly the drawer") << 100.0 << true;
        QTest::newRow("zero") << 0.0 << true;
    }
    void withdrawalBoundedByTheDrawer() {
        QFETCH(double, valor);
        QFETCH(bool, aceita);
        const qint64 caixa = NovoCaixa(100);
        const qint64 venda = NovaVenda(Prog, caixa);
        NovoItem(Prog, venda, QStringLiteral("A"), 70);
        // The debit of 40 is there to be left out: if it counted as cash, the drawer would hold
        // 140 and the withdrawal of 100.01 would be accepted.
        Exec(Prog, AlterarPedido, Pagamento(venda, 70, 50, 40, 0, 20)); // cash 50 and debit 40, change 20
        const TParams sangria30 = {
            {"Data", Agora}, {"Valor", 30.0}, {"Motivo", "TROCO"}, {"Operador", 1}, {"Caixa", caixa}};
        Exec(Prog, InserirSangria, sangria30); // 100 + 50 - 20 - 30 = 100 left
        const TParams p = {
            {"Data", Agora}, {"Valor", valor}, {"Motivo", "DEPOSITO"}, {"Operador", 1}, {"Caixa", caixa}};
        // The withdrawal of 30 is already stored, so 2 means the tested one was added and 1 means
        // it was not. Zero is accepted and stored as a row too.
        const auto quantas = [&] {
            return Escalar(Adm, QStringLiteral("SELECT COUNT(*) FROM Sangria WHERE CaixaID = %1").arg(caixa))
                .toInt();
        };
        if (aceita) {
            Exec(Prog, InserirSangria, p);
            QCOMPARE(quantas(), 2);
        } else {
            // Recusa is not used because the message matters: it names the amount left in the
            // drawer, which shows that the limit was worked out as 100.
            try {
                Exec(Prog, InserirSangria, p);
                QFAIL("accepted");
            } catch (const EBancoDados &e) {
                QCOMPARE(e.Mensagem(), QStringLiteral("Sangria maior que o dinheiro em caixa (R$ 100,00)."));
            }
            QCOMPARE(quantas(), 1);
        }
    }

    // Two tills withdrawing at once never take more than the drawer holds.
    void concurrentWithdrawalsNeverOverdraw() {
        // Ten attempts of 15 are made in all against 100, more than can fit, so the two threads
        // are bound to meet the limit.
        const qint64 caixa = NovoCaixa(100);
        // Both threads add to this counter, hence the atomic.
        std::atomic<int> aceitas = 0;
        const QString erro = EmParalelo(Banco, 2, [&](TConexao &c, int) {
            for (int i = 0; i < 5; ++i) {
                // Caught for each attempt, so that a refusal does not end the loop. Left uncaught,
                // it would stop that thread and come back from EmParalelo as an error.
                try {
                    Exec(c, InserirSangria,
                         {{"Data", Agora},
                          {"Valor", 15.0},
                          {"Motivo", "X"},
                          {"Operador", 1},
                          {"Caixa", caixa}});
                    ++aceitas;
                } catch (const EBancoDados &) {
                }
            }
        });
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(aceitas.load(), 6); // 6 x 15 = 90; a seventh would leave -5
        // Read from the table by the administrator, so the stored rows must agree with the number
        // of accepted calls.
        QCOMPARE(
            Escalar(Adm, QStringLiteral("SELECT SUM(Valor) + 0e0 FROM Sangria WHERE CaixaID = %1").arg(caixa))
                .toDouble(),
            90.0);
    }

    // A cancelled sale keeps the total of its items, who operated the till, the manager who consented
    // and the reason; an item deleted with consent is kept with the same. Both are listed in the
    // cancelled-sales report. Without a manager or a reason nothing changes.
    void consentsAreKept() {
        const qint64 caixa = NovoCaixa(10);
        const qint64 venda = NovaVenda(Prog, caixa, 2); // rung up by "caixa"
        NovoItem(Prog, venda, QStringLiteral("A"), 10.0);
        NovoItem(Prog, venda, QStringLiteral("B"), 12.83);
        NovoItem(Prog, venda, QStringLiteral("C"), 4.5);
        // Each row is a consent that must not be enough: user 2 is a cashier, 0 is nobody, and a
        // reason made of spaces counts as empty.
        const std::vector<std::pair<TParams, const char *>> recusas = {
            {{{"Gerente", 2}, {"Motivo", "x"}}, "a cashier's consent"},
            {{{"Gerente", 0}, {"Motivo", "x"}}, "no manager"},
            {{{"Gerente", 1}, {"Motivo", "  "}}, "no reason"},
        };
        for (const auto &[consentimento, caso] : recusas) {
            // The same consent is appended to both calls, so deleting an item and cancelling a
            // sale are held to the same rule.
            TParams item = {{"CodPedido", venda}, {"CodItem", 3}};
            TParams pedido = {{"Codigo", venda}, {"Vendedor", 2}};
            item.insert(item.end(), consentimento.begin(), consentimento.end());
            pedido.insert(pedido.end(), consentimento.begin(), consentimento.end());
            QVERIFY2(Recusa(Prog, DeletarItem, item), caso);
            QVERIFY2(Recusa(Prog, DeletarPedido, pedido), caso);
        }
        // The sale is still open and its last item number is still 3; the next check confirms that
        // no deleted item was recorded either.
        QCOMPARE(
            Escalar(Adm, QStringLiteral(
                             "SELECT CONCAT(Estatus, '/', UltimoItem) FROM PedidoVenda WHERE Codigo = %1")
                             .arg(venda))
                .toString(),
            QStringLiteral("ABERTO/3"));
        QCOMPARE(
            Escalar(Adm, QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVendaExcluido WHERE CodPedido = %1")
                             .arg(venda))
                .toInt(),
            0);

        // The item must be deleted before the sale is cancelled, because a cancelled sale accepts
        // no more changes.
        Exec(Prog, DeletarItem,
             {{"CodPedido", venda}, {"CodItem", 3}, {"Gerente", 1}, {"Motivo", "erro de leitura"}});
        Exec(Prog, DeletarPedido,
             {{"Codigo", venda}, {"Vendedor", 2}, {"Motivo", "Cliente desistiu"}, {"Gerente", 1}});
        // The total is 10 + 12.83 = 22.83, without the deleted 4.5. The sale was started with a
        // total of 0, so the cancellation itself filled it in.
        QCOMPARE(
            Escalar(Adm, QStringLiteral(
                             "SELECT CONCAT_WS('|', Estatus, TotalPedido + 0e0, OperadorCancelamento, "
                             "GerenteCancelamento, MotivoCancelamento) FROM PedidoVenda WHERE Codigo = %1")
                             .arg(venda))
                .toString(),
            QStringLiteral("CANCELADO|22.83|2|1|Cliente desistiu"));
        // The product and the time are compared inside the query and appear as 1 when they match,
        // since their values vary between runs. CONCAT_WS skips nulls, so an empty column would
        // shorten the text and fail the comparison. Operator 2 is the one who started the sale:
        // the deletion call has no operator parameter.
        QCOMPARE(
            Escalar(Adm, QStringLiteral(
                             "SELECT CONCAT_WS('|', CodPedido, CodItem, Produto = %2, CodBarras, QuantTela, "
                             "Total + 0e0, Operador, Gerente, Motivo, DataHora >= NOW() - INTERVAL 1 MINUTE) "
                             "FROM ItemPedidoVendaExcluido WHERE CodPedido = %1")
                             .arg(venda)
                             .arg(Produto))
                .toString(),
            QStringLiteral("%1|3|1|C|1|4.5|2|1|erro de leitura|1").arg(venda));

        TMemTable t;
        Open(Prog, t, RelCancelados, Periodo());
        // The report also holds cancellations of other tests, so only rows of this sale are
        // gathered. The comparison fixes their order too: the deleted item first, then the sale,
        // with 0 as its item.
        QStringList linhas;
        for (int i = 0; i < t.RecordCount(); ++i)
            if (t.Campo(i, QStringLiteral("Controle")).AsInteger() == venda)
                linhas << QStringList{t.Campo(i, QStringLiteral("Tipo")).AsString(),
                                      t.Campo(i, QStringLiteral("Item")).AsString(),
                                      t.Campo(i, QStringLiteral("Operador")).AsString(),
                                      t.Campo(i, QStringLiteral("Gerente")).AsString(),
                                      t.Campo(i, QStringLiteral("MotivoCancelamento")).AsString(),
                                      QString::number(t.Campo(i, QStringLiteral("Valor")).AsFloat())}
                              .join(u'|');
        QCOMPARE(linhas, (QStringList{QStringLiteral("ITEM|3|caixa|gerente|erro de leitura|4.5"),
                                      QStringLiteral("VENDA|0|caixa|gerente|Cliente desistiu|22.83")}));
    }

    // The login row comes back, with its hash, only for the right password.
    void loginReturnsTheRowOnlyForTheRightPassword() {
        Exec(Prog, InserirUsuario,
             {{"Nome", "Chefe"}, {"Senha", "certa"}, {"Caixa", 1}, {"Gerente", 1}, {"TCaixa", 0}});
        const qint64 codigo = UltimoCodigo(Prog);
        TMemTable t;
        Open(Prog, t, ConsultaLogin, {{"Nome", "Chefe"}, {"Senha", "errada"}});
        QCOMPARE(t.RecordCount(), 0);
        Open(Prog, t, ConsultaLogin, {{"Nome", "Chefe"}, {"Senha", "certa"}});
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsInteger(), codigo);
        QVERIFY(t.FieldByName(QStringLiteral("Gerente")).AsBoolean());
        QCOMPARE(t.FieldByName(QStringLiteral("Caixa")).AsInteger(), qint64(1));
        QCOMPARE(t.FieldByName(QStringLiteral("NomeCaixa")).AsString(), QStringLiteral("CAIXA 01"));
        QCOMPARE(t.FieldByName(QStringLiteral("Senha")).AsString(),
                 QString::fromLatin1(QCryptographicHash::hash(qgetenv("VAREKO_TESTE_PREFIXO") + "certa",
                                                              QCryptographicHash::Sha256)
                                         .toHex()));
        // A password that is right for another user does not help with a name that does not exist.
        Open(Prog, t, ConsultaLogin, {{"Nome", "Ninguem"}, {"Senha", "certa"}});
        QCOMPARE(t.RecordCount(), 0);
    }

    // The screens pick a register by the first name that begins with a text (the opening screen
    // with the user's register name): the lists come sorted by name, so a name typed in full finds
    // that register and not a longer name beginning with it that was created earlier.
    void registerListsAreSortedByName() {
        QList<qint64> codigos;
        // The longer name is created first on purpose: in order of creation LOJA B 10 would be
        // found before LOJA B 1, and the test would fail.
        for (const char *nome : {"LOJA B 10", "LOJA B 1"}) {
            Exec(Prog, InserirCaixa, {{"Nome", nome}, {"Local", "TESTE"}});
            codigos << UltimoCodigo(Prog);
        }
        // Neither register has been opened, so ConsultarCaixa is asked with Fechamento 0.
        for (const auto &[texto, params] : std::vector<std::pair<QString, TParams>>{
                 {ConsultarCaixa, {{"Fechamento", 0}}}, {ConsultaCaixaCompleto, {}}}) {
            TMemTable t;
            Open(Prog, t, texto, params);
            // Searches as described above: the first row that begins with the text, ignoring case.
            // Both names match, so the row order alone decides which one is found.
            int primeira = -1;
            for (int i = 0; i < t.RecordCount() && primeira < 0; ++i)
                if (t.Campo(i, QStringLiteral("NomeCaixa"))
                        .AsString()
                        .startsWith(QStringLiteral("loja b 1"), Qt::CaseInsensitive))
                    primeira = i;
            QVERIFY(primeira >= 0);
            // codigos[1] is LOJA B 1, the one created second.
            QCOMPARE(t.Campo(primeira, QStringLiteral("CaixaID")).AsInteger(), codigos[1]);
        }
    }

    // A user whose register has been deleted can still be changed when the screen sends back the
    // register it shows; moving a user to a deleted register is refused.
    void userKeepsARegisterDeletedSince() {
        const qint64 caixa = NovoCaixa(0);
        // A second register that is deleted but was never the user's, to tell keeping a deleted
        // register from moving to one.
        const qint64 outro = NovoCaixa(0);
        Exec(Prog, InserirUsuario,
             {{"Nome", "Duda"}, {"Senha", "s"}, {"Caixa", caixa}, {"Gerente", 0}, {"TCaixa", 1}});
        const qint64 codigo = UltimoCodigo(Prog);
        Exec(Prog, DeletarCaixa, {{"Codigo", caixa}});
        Exec(Prog, DeletarCaixa, {{"Codigo", outro}});
        Exec(Prog, AlterarUsuario,
             {{"Nome", "Duda"},
              {"Senha", "nova"},
              {"Caixa", caixa},
              {"Codigo", codigo},
              {"Gerente", 0},
              {"TCaixa", 1}});
        QVERIFY(Recusa(Prog, AlterarUsuario,
                       {{"Nome", "Duda"},
                        {"Senha", nullptr},
                        {"Caixa", outro},
                        {"Codigo", codigo},
                        {"Gerente", 0},
                        {"TCaixa", 1}}));
        // A new user has no earlier register to keep, so a deleted one is refused here as well.
        QVERIFY(Recusa(Prog, InserirUsuario,
                       {{"Nome", "Edu"}, {"Senha", "s"}, {"Caixa", caixa}, {"Gerente", 0}, {"TCaixa", 1}}));
        // The user still has the first register: the accepted change kept it and the refused one
        // did not replace it.
        QCOMPARE(Escalar(Adm, QStringLiteral("SELECT Caixa FROM Usuario WHERE Codigo = %1").arg(codigo))
                     .toLongLong(),
                 caixa);
    }

    // A sale still open when its register was closed is paid into the shift open at payment time,
    // whose closing counts it; while the register stays closed the payment is refused.
    void paymentIsBookedOnTheShiftOpenWhenPaid() {
        const qint64 caixa = NovoCaixa(10);
        const qint64 venda = NovaVenda(Prog, caixa);
        NovoItem(Prog, venda, QStringLiteral("P"), 25);
        // The register is closed while the sale is still open, which the database allows.
        Exec(Prog, FechamentoCaixa, Fechamento(caixa));
        Prog.StartTransaction(); // as the till closes a sale
        QVERIFY(Recusa(Prog, AlterarPedido, Pagamento(venda, 25, 25, 0, 0, 0)));
        // The refused call does not end the transaction, so it is rolled back before the next one
        // is started on the same connection.
        Prog.Rollback();
        Exec(Prog, AbrirCaixa, {{"Codigo", caixa}, {"CodFunc", 0}, {"ValorInicial", 30.0}});
        Prog.StartTransaction();
        Exec(Prog, AlterarPedido, Pagamento(venda, 25, 25, 0, 0, 0));
        Prog.Commit();
        TMemTable r;
        Open(Prog, r, ResumoFinanceiro, {{"IdCaixa", caixa}});
        // The new shift shows the 25 received, and its opening value of 30 instead of 10 proves
        // that it is the second shift being read.
        QCOMPARE(r.FieldByName(QStringLiteral("TotalDinheiro")).AsFloat(), 25.0);
        QCOMPARE(r.FieldByName(QStringLiteral("ValorInicial")).AsFloat(), 30.0);
    }

    // The till takes the last row of the open sales as the sale it has just started: that row is
    // its own sale even when another till started one a moment later, and never its own earlier
    // sale after a refused start.
    void openSalesEndWithTheTillsOwnNewSale() {
        const qint64 caixa = NovoCaixa(20);
        TConexao outra;
        outra.Configurar(Lumetra(Banco));
        outra.Conectar();
        const qint64 minha = NovaVenda(Prog, caixa);
        const qint64 alheia = NovaVenda(outra, caixa);
        // The other till's sale has the higher code, so a list sorted by code alone would end with
        // it on both connections, and the check for minha below would fail.
        QVERIFY(alheia > minha);
        auto ultima = [&](TConexao &c) {
            TMemTable t;
            Open(c, t, ConsultaPedidos);
            t.Last();
            return t.FieldByName(QStringLiteral("codigo")).AsInteger();
        };
        QCOMPARE(ultima(Prog), minha);
        QCOMPARE(ultima(outra), alheia);
        // The register made for this call is never opened, so the start is refused and Prog has no
        // new sale of its own.
        QVERIFY(Recusa(Prog, InserirPedido,
                       {{"Data", Agora},
                        {"Vendedor", 1},
                        {"Cliente", 0},
                        {"TotalDesconto", 0.0},
                        {"TotalPedido", 0.0},
                        {"Caixa", NovoCaixa(0)}}));
        QVERIFY(ultima(Prog) != minha);
    }

    // A payment under way holds its own sale's rows, not the sale next to it: another till rings an
    // item up on the sale just before it at once. (On a cluster, a node applying the other till's
    // item aborts a local payment that holds the gap where that item goes.)
    void paymentLeavesTheNeighbouringSaleFree() {
        const qint64 caixa = NovoCaixa(40);
        // A product other than the one being paid for, so that a wait for the product's own row
        // cannot be mistaken for a wait between the two sales.
        const qint64 outroProduto =
            Escalar(Adm, QStringLiteral("SELECT MAX(Codigo) FROM Produto WHERE CodEmpresa = 1")).toLongLong();
        QVERIFY(outroProduto != Produto);
        TConexao outra;
        outra.Configurar(Lumetra(Banco));
        outra.Conectar();
        // True when the item was accepted; a lock wait that runs out comes back as an error and
        // gives false.
        auto itemAlheio = [&](qint64 venda, const char *barras) {
            return !Recusa(outra, InserirItem,
                           {{"CodigoPedido", venda},
                            {"Produto", outroProduto},
                            {"Quantidade", 1},
                            {"QuantTela", 1},
                            {"ValorUnitario", 3.0},
                            {"Desconto", 0.0},
                            {"Total", 3.0},
                            {"CodBarras", barras}});
        };
        // Started before the sale being paid, so that its rows lie directly in front. The first
        // item shows that the call works while nothing is locked.
        const qint64 vizinha = NovaVenda(outra, caixa);
        QVERIFY(itemAlheio(vizinha, "V1"));
        const qint64 venda = NovaVenda(Prog, caixa);
        NovoItem(Prog, venda, QStringLiteral("P1"), 5);
        NovoItem(Prog, venda, QStringLiteral("P2"), 5);
        // This thread commits the payment only after the item call returns, so a blocked call
        // could never be released and would end by its time limit alone. One second keeps that
        // case short; the InnoDB default is 50.
        Executar(outra, QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        Prog.StartTransaction(); // as the till closes a sale
        Exec(Prog, AlterarPedido, Pagamento(venda, 10, 10, 0, 0, 0));
        const bool livre = itemAlheio(vizinha, "V2");
        // Committed before the result is checked, because a failed check returns from the test and
        // would leave the transaction open on Prog.
        Prog.Commit();
        QVERIFY2(livre, "o item da venda vizinha esperou pelo pagamento em curso");
        // The stock was taken down for the paid sale, with one Kardex row for each of its two
        // items, so the payment did its full work while the other item went in.
        QCOMPARE(
            Escalar(Adm, QStringLiteral("SELECT CONCAT(EstoqueBaixado, '/', (SELECT COUNT(*) FROM Kardex "
                                        "WHERE Pedido = %1 AND Tipo = 'V')) FROM PedidoVenda WHERE "
                                        "Codigo = %1")
                             .arg(venda))
                .toString(),
            QStringLiteral("1/2"));
    }

    // Text parameters reach the tables exactly as typed and never run as SQL.
    void textParametersArriveUnchanged_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("quote and SQL") << QStringLiteral("O'Brien'); DROP TABLE Usuario; --");
        QTest::newRow("backslash and quotes") << QStringLiteral("a\\' \"b\" `c` \\0 %_");
        QTest::newRow("accents and symbols") << QStringLiteral("Ação São João – ☕ 日本");
    }
    // Sends the same text as user name, password and cancellation reason, then reads it back by
    // two routes: through the login as the program's user, and straight from the table as the
    // administrator.
    void textParametersArriveUnchanged() {
        QFETCH(QString, texto);
        Exec(Prog, InserirUsuario,
             {{"Nome", texto}, {"Senha", texto}, {"Caixa", 0}, {"Gerente", 0}, {"TCaixa", 1}});
        TMemTable t;
        Open(Prog, t, ConsultaLogin, {{"Nome", texto}, {"Senha", texto}});
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), texto);

        const qint64 venda = NovaVenda(Prog, NovoCaixa(1));
        Exec(Prog, DeletarPedido, {{"Codigo", venda}, {"Vendedor", 1}, {"Motivo", texto}, {"Gerente", 1}});
        QCOMPARE(
            Escalar(Adm,
                    QStringLiteral("SELECT MotivoCancelamento FROM PedidoVenda WHERE Codigo = %1").arg(venda))
                .toString(),
            texto);
        // The Usuario table still exists and has its rows, so the DROP TABLE in the first data row
        // stayed plain text.
        QVERIFY(Escalar(Adm, QStringLiteral("SELECT COUNT(*) FROM Usuario")).toInt() >= 3);
    }
};

// Supplies main with a QCoreApplication, so the test needs no display. The moc file is included
// after it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TstDbVendas)
#include "tst_db_vendas.moc"
