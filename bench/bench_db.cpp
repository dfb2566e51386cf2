// The database under volume: 100,000 products with their packagings and about 1,000,000 sale
// items over a year (bench/gerar_dados.sql), then, as the program's user through the gateway:
//  1. a barcode look-up at the till (SP_ConsultaProdutoVenda) on random unit and box barcodes;
//  2. adding an item to an open sale (SP_InserirItemPedidoVenda);
//  3. reloading a 50-item sale into a memory table (SP_ConsultarItemPedidoVenda);
//  goal for each: median under 2 ms (the p95 is shown too);
//  4. the sales report over the last whole month (SP_RelatorioVendas): its time, and the EXPLAIN of
//     its SELECT (taken from the procedure's source, parameters replaced by the values used), which
//     must reach every large table through an index. The SELECTs behind 1 and 3 are explained too.
// Run with scripts/bench.sh db.
#include "DbFixture.h"
#include "UDataHora.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

using Relogio = std::chrono::steady_clock;

namespace {

// The project root, one level above the directory of this source as __FILE__ recorded it when
// compiled. The call texts, the procedures and the data script are read from there at run time, so
// the source tree must still be in place.
const QString Fontes = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/..");
const QString Cnpj = QString::fromLatin1(DbFixture::Cnpj1);
// Steps 1 to 3 each loop Aquecimento + Rodadas = 2200 times and time the last 2000. That sum must
// stay a multiple of 50: step 2 fills sales of 50 items (2200 / 50 = 44) and then checks that the
// last one is full.
constexpr int Rodadas = 2000;
constexpr int Aquecimento = 200;
// Compared with the median alone; it decides the OK or ACIMA DA META of a printed row and has no
// effect on the exit code.
constexpr double MetaMs = 2.0;

// std::exit does not unwind the stack, so the destructors of main's locals do not run on this
// path. The noreturn mark is what lets TextoChamada end on a call to it without a return.
[[noreturn]] void Falhar(const QString &msg) {
    std::fprintf(stderr, "%s\n", qPrintable(msg));
    std::exit(1);
}

// A file that cannot be opened ends the program here, so callers use the text without checking for
// a failure.
QString LerArquivo(const QString &caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) Falhar(QStringLiteral("não foi possível ler %1").arg(caminho));
    return QString::fromUtf8(f.readAll());
}

// The call text of a procedure, exactly as the program sends it (tests/db/contract/call_texts.txt).
QString TextoChamada(const QString &procedimento) {
    // Static, so the file is read and split on the first call only; later look-ups just scan the
    // lines.
    static const QStringList linhas =
        LerArquivo(Fontes + QStringLiteral("/tests/db/contract/call_texts.txt")).split(QLatin1Char('\n'));
    // Anchored at the line's start and closed by the parenthesis, so a procedure whose name merely
    // begins with the one asked for does not match. The case must match too, and the first
    // matching line wins.
    const QRegularExpression re(
        QStringLiteral("^Call %1\\s*\\(").arg(QRegularExpression::escape(procedimento)));
    for (const QString &l : linhas)
        if (re.match(l).hasMatch()) return l;
    Falhar(QStringLiteral("texto de chamada de %1 não encontrado").arg(procedimento));
}

// The first SELECT of a procedure's body in db/procedures (INTO clause dropped), with its parameters
// and variables replaced by literal values: the statement the procedure runs, for EXPLAIN.
QString SelectDoProcedimento(const QString &arquivo, const QString &procedimento,
                             const std::map<QString, QString> &valores) {
    const QString fonte = LerArquivo(Fontes + QStringLiteral("/db/procedures/") + arquivo);
    const int inicio = fonte.indexOf(QRegularExpression(
        QStringLiteral("PROCEDURE\\s+%1\\s*\\(").arg(QRegularExpression::escape(procedimento)),
        QRegularExpression::CaseInsensitiveOption));
    if (inicio < 0) Falhar(QStringLiteral("%1 não encontrado em %2").arg(procedimento, arquivo));
    // MultilineOption lets ^ match at every line start, so only a SELECT that opens a line counts;
    // a subquery written after other text on its line is passed over.
    const QRegularExpression reSelect(QStringLiteral("^\\s*SELECT\\b"),
                                      QRegularExpression::MultilineOption |
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = reSelect.match(fonte, inicio);
    // The statement is cut at the first semicolon, so the SELECT must hold none inside a literal
    // or a comment. Without a match capturedStart() is -1 and this result means nothing, which is
    // why hasMatch() is tested before anything uses it.
    const int fim = fonte.indexOf(QLatin1Char(';'), m.capturedStart());
    if (!m.hasMatch() || fim < 0) Falhar(QStringLiteral("SELECT de %1 não encontrado").arg(procedimento));
    QString sql = fonte.mid(m.capturedStart(), fim - m.capturedStart());
    // Takes out the line break, INTO and the rest of that line, leaving a plain SELECT to put
    // after EXPLAIN. This relies on the INTO clause standing on a line of its own, with all its
    // variables on it.
    sql.remove(QRegularExpression(QStringLiteral("\\n\\s*INTO\\s[^\\n]*"),
                                  QRegularExpression::CaseInsensitiveOption));
    // The word boundaries keep a short name from being replaced inside a longer one. Values go in
    // as raw SQL text, so strings must arrive already quoted, and a value must not contain another
    // name of the map, since later passes would replace it too.
    for (const auto &[nome, valor] : valores)
        sql.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(nome)), valor);
    return sql.trimmed();
}

// Nearest-rank percentile; v is taken by value because it is sorted here, and it must not be
// empty. For 2000 times, p = 0.95 gives ceil(1900) - 1 = index 1899, the 1900th smallest; for the
// report's 9 times, p = 0.5 gives ceil(4.5) - 1 = index 4, the middle one.
double Percentil(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(std::ceil(p * v.size())) - 1;
    return v[std::min(i, v.size() - 1)];
}

// Keeps the fraction of a millisecond, which matters against a goal of 2 ms. The times come from
// steady_clock, so setting the system clock during a run does not distort them.
double Ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The two company parameters shared by the calls made here. The query's SQL must be set first. Its
// signature also lets it serve directly as the binding function of Gateway::AbrirEm, as novaVenda
// does.
void Empresa(TQuery &q) {
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(DbFixture::Empresa1);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(Cnpj);
}

// Runs EXPLAIN as administrator, prints its rows and tells whether every large table is reached
// through an index.
bool Explicar(TConexao &adm, const QString &titulo, const QString &select) {
    // The tables for which a full read makes the verdict fail; a scan of another table is only
    // mentioned in the output.
    static const QStringList grandes = {QStringLiteral("PedidoVenda"), QStringLiteral("ItemPedidoVenda"),
                                        QStringLiteral("Produto"),     QStringLiteral("ProdutoEmbalagem"),
                                        QStringLiteral("Kardex"),      QStringLiteral("MovimentoCaixa")};
    // The access types that count as going through an index. "ALL" is left out, and so is "index",
    // which names a key but reads the whole of it.
    static const QStringList comIndice = {QStringLiteral("system"),      QStringLiteral("const"),
                                          QStringLiteral("eq_ref"),      QStringLiteral("ref"),
                                          QStringLiteral("ref_or_null"), QStringLiteral("range"),
                                          QStringLiteral("index_merge")};
    TQuery q(adm);
    q.SetSQL(QStringLiteral("EXPLAIN ") + select);
    q.Open();
    TMemTable &r = q.Resultado();
    // EXPLAIN names the table by its alias; map aliases back to table names from the FROM/JOIN clauses.
    std::map<QString, QString> tabelaDoAlias;
    // Captures the table name and the word after it. A table without an alias captures the next
    // keyword instead (FROM Produto WHERE maps WHERE to Produto); that entry does no harm, because
    // EXPLAIN then gives the table's own name and the look-up below falls back to it.
    const QRegularExpression reTabela(QStringLiteral("\\b(?:FROM|JOIN)\\s+(\\w+)\\s+(?:AS\\s+)?(\\w+)"),
                                      QRegularExpression::CaseInsensitiveOption);
    for (auto it = reTabela.globalMatch(select); it.hasNext();) {
        const auto m = it.next();
        tabelaDoAlias[m.captured(2)] = m.captured(1);
    }
    std::printf("\nEXPLAIN: %s\n", qPrintable(titulo));
    std::printf("  %-6s %-18s %-8s %-26s %-32s %8s  %s\n", "alias", "tabela", "type", "key", "ref", "rows",
                "Extra");
    bool ok = true;
    QStringList varreduras;
    for (int i = 0; i < r.RecordCount(); ++i) {
        const QString alias = r.Campo(i, QStringLiteral("table")).AsString();
        const QString tabela = tabelaDoAlias.count(alias) ? tabelaDoAlias[alias] : alias;
        const QString tipo = r.Campo(i, QStringLiteral("type")).AsString();
        const QString chave = r.Campo(i, QStringLiteral("key")).AsString();
        std::printf("  %-6s %-18s %-8s %-26s %-32s %8s  %s\n", qPrintable(alias), qPrintable(tabela),
                    qPrintable(tipo), qPrintable(chave.isEmpty() ? QStringLiteral("-") : chave),
                    qPrintable(r.Campo(i, QStringLiteral("ref")).AsString()),
                    qPrintable(r.Campo(i, QStringLiteral("rows")).AsString()),
                    qPrintable(r.Campo(i, QStringLiteral("Extra")).AsString()));
        // Both tests are needed: a listed type with no key chosen is still counted as a scan, and
        // so is a key read under a type outside the list.
        if (!comIndice.contains(tipo) || chave.isEmpty()) {
            // Only a large table turns the verdict; the scan is noted in either case, so the
            // closing line can name the small tables read in full.
            if (grandes.contains(tabela, Qt::CaseInsensitive)) ok = false;
            varreduras << QStringLiteral("%1 (%2)").arg(tabela, tipo);
        }
    }
    if (ok)
        std::printf("  => todas as tabelas grandes acessadas por índice%s\n",
                    varreduras.isEmpty()
                        ? ""
                        : qPrintable(QStringLiteral("; leitura completa só de tabelas pequenas: ") +
                                     varreduras.join(QStringLiteral(", "))));
    else
        std::printf("  => VARREDURA COMPLETA: %s\n", qPrintable(varreduras.join(QStringLiteral(", "))));
    return ok;
}

// What the look-up of step 1 returned for one barcode, kept so that step 2 can ring up the same
// products. Fator is the number of units in the packaging and Valor the price of one unit, so a
// line's total is Fator * Valor.
struct TEmbalagem {
    QString Barras;
    qint64 Produto = 0;
    int Fator = 0;
    double Valor = 0;
};

} // namespace

// The steps depend on each other in this order: step 2 rings up what step 1 found, and the
// EXPLAINs use a sale reloaded in step 3 and the dates of step 4. The administrator's connection
// prepares, counts and checks; the timed calls go through the program user's connection.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (!DbFixture::Ambiente().isEmpty()) Falhar(DbFixture::Ambiente());
    const QString banco = QStringLiteral("vareko_b_db");

    // --- data ---
    QString erro;
    if (!DbFixture::CriarBanco(banco, &erro)) Falhar(erro);
    {
        QElapsedTimer t;
        t.start();
        QProcess p;
        // Error output joins standard output, so the readAll() of the failure message below also
        // shows what the client complained about.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(Fontes + QStringLiteral("/bench/gerar_dados.sql"));
        // --no-defaults has to be the client's first option; it keeps option files on the machine
        // from changing how the script is loaded. The script itself arrives on standard input.
        p.start(QStringLiteral("mariadb"),
                {QStringLiteral("--no-defaults"),
                 QStringLiteral("--socket=") + qEnvironmentVariable("VAREKO_TESTE_SOCKET"),
                 QStringLiteral("--default-character-set=utf8mb4"), banco});
        // Waits up to 15 minutes. The three tests cover a client that did not start or finish in
        // time, one that crashed, and one that ended with an error code.
        if (!p.waitForFinished(15 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            Falhar(QStringLiteral("gerar_dados.sql falhou:\n") + QString::fromUtf8(p.readAll()));
        std::printf("Dados gerados por bench/gerar_dados.sql em %.1f s\n", t.elapsed() / 1000.0);
    }
    TConexao adm;
    adm.Configurar(DbFixture::Admin(banco));
    adm.Conectar();
    std::printf(
        "  produtos %lld, embalagens %lld, vendas %lld, itens de venda %lld, registros no kardex %lld\n",
        DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM Produto")).toLongLong(),
        DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM ProdutoEmbalagem")).toLongLong(),
        DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM PedidoVenda")).toLongLong(),
        DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda")).toLongLong(),
        DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM Kardex")).toLongLong());

    TConexao conn; // the program's user, EXECUTE only
    conn.Configurar(DbFixture::Lumetra(banco));
    conn.Conectar();
    // A fixed seed, so that runs over the same data with the same standard library pick the same
    // barcodes and sales and their figures can be compared.
    std::mt19937 aleatorio(20261215);

    // --- 1. barcode look-up ---
    TMemTable embalagens;
    {
        // Read as administrator, since the program's user may only execute procedures. The list is
        // copied to memory before the loop, so choosing a barcode costs the timed part nothing.
        TQuery q(adm);
        q.SetSQL(QStringLiteral("SELECT CodigoBarras, Fator FROM ProdutoEmbalagem WHERE CodEmpresa = 1"));
        q.Open();
        q.CopiarPara(embalagens);
    }
    // Both bounds are included, hence the - 1; the generated data must hold at least one packaging
    // for the range to be valid.
    std::uniform_int_distribution<int> qualEmbalagem(0, embalagens.RecordCount() - 1);
    // Call texts are fetched before the loops, which keeps the file reading and the pattern search
    // out of the times.
    const QString txtConsulta = TextoChamada(QStringLiteral("SP_ConsultaProdutoVenda"));
    std::vector<double> tConsulta;
    std::vector<TEmbalagem> achadas; // what the till found, rung up in step 2
    int caixas = 0;
    for (int i = 0; i < Aquecimento + Rodadas; ++i) {
        const int e = qualEmbalagem(aleatorio);
        const QString barras = embalagens.Campo(e, QStringLiteral("CodigoBarras")).AsString();
        const int fator = static_cast<int>(embalagens.Campo(e, QStringLiteral("Fator")).AsInteger());
        // The clock covers building the query, binding, the round trip and reading the fields the
        // till needs. The choice of the barcode comes before it and the comparison with the
        // expected packaging after it.
        const auto a = Relogio::now();
        TQuery q(conn);
        q.SetSQL(txtConsulta);
        q.ParamByName(QStringLiteral("Codbarras")).SetAsString(barras);
        Empresa(q);
        q.Open();
        if (q.Resultado().RecordCount() != 1) Falhar(QStringLiteral("código %1 não encontrado").arg(barras));
        TEmbalagem achada{barras, q.FieldByName(QStringLiteral("Codigo")).AsInteger(),
                          static_cast<int>(q.FieldByName(QStringLiteral("fator_conversao")).AsInteger()),
                          q.FieldByName(QStringLiteral("Valor")).AsFloat()};
        const auto b = Relogio::now();
        // A fast answer with the wrong product would make the figure worthless, so a factor that
        // differs from the packaging table ends the run.
        if (achada.Fator != fator || achada.Produto <= 0)
            Falhar(QStringLiteral("código %1 não resolvido como esperado").arg(barras));
        if (i >= Aquecimento) tConsulta.push_back(Ms(a, b));
        // Counts the warm-up rounds too, as does achadas; the closing text therefore subtracts
        // caixas from Aquecimento + Rodadas to get the unit barcodes.
        if (fator > 1) ++caixas;
        achadas.push_back(achada);
    }

    // --- 2. adding items to open sales, 50 per sale (starting a sale is not timed) ---
    const QString txtAbrirCaixa = TextoChamada(QStringLiteral("SP_AbrirCaixa"));
    const QString txtInserirPedido = TextoChamada(QStringLiteral("SP_InserirPedidoVenda"));
    const QString txtConsultaPedidos = TextoChamada(QStringLiteral("SP_ConsultaPedidos"));
    const QString txtInserirItem = TextoChamada(QStringLiteral("SP_InserirItemPedidoVenda"));
    const QString txtConsultarItens = TextoChamada(QStringLiteral("SP_ConsultarItemPedidoVenda"));
    // register 1 is closed after the generated year: open it (tolerated when it already is open)
    Gateway::TentarExecutar(conn, txtAbrirCaixa, [](TQuery &q) {
        q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(1);
        q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(1);
        q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(200.0);
        Empresa(q);
    });
    // Starts an empty sale and returns its number. The insert's result carries no number used
    // here, so it is read back from the list of open sales; this holds as long as no other session
    // opens a sale in between.
    auto novaVenda = [&]() -> qint64 {
        Gateway::Executar(conn, txtInserirPedido, [](TQuery &q) {
            q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora::Agora());
            q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(1);
            q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(0);
            q.ParamByName(QStringLiteral("TotalPedido")).SetAsCurrency(0);
            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(1);
            Empresa(q);
        });
        TMemTable pedidos; // as the till does: the new sale is the last open one
        Gateway::AbrirEm(conn, pedidos, txtConsultaPedidos, Empresa);
        pedidos.Last();
        return pedidos.FieldByName(QStringLiteral("Codigo")).AsInteger();
    };
    // Timed twice: on the durable setting a store's server runs with (the log flushed and synced at
    // every commit), then on the relaxed one of the throwaway servers, for comparison.
    qint64 venda = 0;
    // Rings up the same 2200 packagings under the given log setting, so the two runs differ in the
    // setting and not in the products. SET GLOBAL acts on the whole server and stays until
    // changed: after the second run it remains at 2 for steps 3 and 4, which only read.
    auto inserirItens = [&](int descarga) {
        DbFixture::Executar(adm,
                            QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = %1").arg(descarga));
        std::vector<double> t;
        for (int i = 0; i < Aquecimento + Rodadas; ++i) {
            // A new sale at i = 0, 50, ... 2150, before the clock starts. venda lives outside the
            // lambda, so the number of the last sale is still known for the check that follows.
            if (i % 50 == 0) venda = novaVenda();
            // In range because step 1 stored one entry for each of the same Aquecimento + Rodadas
            // rounds, warm-up included.
            const TEmbalagem &e = achadas[i];
            const auto a = Relogio::now();
            Gateway::Executar(conn, txtInserirItem, [&](TQuery &q) {
                q.ParamByName(QStringLiteral("CodigoPedido")).SetAsInteger(venda);
                q.ParamByName(QStringLiteral("Produto")).SetAsInteger(e.Produto);
                // Quantidade is in units and QuantTela in packagings: a barcode with factor 12 at
                // 2.50 a unit goes in as Quantidade 12, QuantTela 1 and Total 30.00.
                q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(e.Fator);
                q.ParamByName(QStringLiteral("QuantTela")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("ValorUnitario")).SetAsCurrency(e.Valor);
                q.ParamByName(QStringLiteral("Desconto")).SetAsCurrency(0);
                q.ParamByName(QStringLiteral("Total")).SetAsCurrency(e.Fator * e.Valor);
                Empresa(q);
                q.ParamByName(QStringLiteral("CodBarras")).SetAsString(e.Barras);
            });
            const auto b = Relogio::now();
            if (i >= Aquecimento) t.push_back(Ms(a, b));
        }
        return t;
    };
    const std::vector<double> tInserirDuravel = inserirItens(1);
    const std::vector<double> tInserir = inserirItens(2);
    {
        TMemTable itens; // the last sale rung up holds its 50 items, numbered 1..50
        Gateway::AbrirEm(conn, itens, txtConsultarItens, [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(venda);
            Empresa(q);
        });
        itens.Last();
        // Confirms that the timed inserts really stored their rows: the count shows that none is
        // missing and the last number that they were numbered in sequence.
        if (itens.RecordCount() != 50 || itens.FieldByName(QStringLiteral("CodItem")).AsInteger() != 50)
            Falhar(QStringLiteral("a venda %1 não ficou com os 50 itens inseridos").arg(venda));
    }

    // --- 3. reloading a 50-item sale (the generated ones, picked at random) ---
    TMemTable grandes;
    {
        TQuery q(adm);
        // The closed status keeps out the sales of step 2, which also have 50 items but are never
        // closed here.
        q.SetSQL(QStringLiteral("SELECT Codigo FROM PedidoVenda WHERE CodEmpresa = 1 AND UltimoItem = 50 "
                                "AND Estatus = 'FECHADO'"));
        q.Open();
        q.CopiarPara(grandes);
    }
    // Also protects the distribution below, whose upper bound would be -1 with no sale to pick.
    if (grandes.RecordCount() == 0) Falhar(QStringLiteral("nenhuma venda de 50 itens nos dados gerados"));
    std::uniform_int_distribution<int> qualVenda(0, grandes.RecordCount() - 1);
    std::vector<double> tRecarga;
    TMemTable cdsItemPedido;
    qint64 vendaExemplo = 0;
    for (int i = 0; i < Aquecimento + Rodadas; ++i) {
        const qint64 v = grandes.Campo(qualVenda(aleatorio), QStringLiteral("Codigo")).AsInteger();
        const auto a = Relogio::now();
        Gateway::AbrirEm(conn, cdsItemPedido, txtConsultarItens, [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(v);
            Empresa(q);
        });
        const auto b = Relogio::now();
        // The same memory table is filled again in each round, so this count also shows that a
        // reload replaces the earlier rows instead of adding to them.
        if (cdsItemPedido.RecordCount() != 50) Falhar(QStringLiteral("a venda %1 não tem 50 itens").arg(v));
        if (i >= Aquecimento) tRecarga.push_back(Ms(a, b));
        // Keeps the last sale reloaded, so the EXPLAIN further down is made for a sale known to
        // have 50 items.
        vendaExemplo = v;
    }

    // --- 4. the sales report over the last whole month, every register ---
    const QDate hoje = QDate::currentDate();
    // addMonths carries the year and shortens the day when needed: from 31 March it gives the last
    // day of February, and from January it gives December of the year before. Only its year and
    // month are used, with day 1.
    const QDate mesIni(hoje.addMonths(-1).year(), hoje.addMonths(-1).month(), 1);
    // First day of the following month less one day, which gives 28, 29, 30 or 31 without a table
    // of month lengths.
    const QDate mesFim = mesIni.addMonths(1).addDays(-1);
    const QString txtRelatorio = TextoChamada(QStringLiteral("SP_RelatorioVendas"));
    std::vector<double> tRelatorio;
    TMemTable cdsRelVendas;
    // One warm-up run and nine timed ones, far fewer than in the other steps because each run
    // brings a whole month of items.
    for (int i = 0; i < 1 + 9; ++i) {
        const auto a = Relogio::now();
        Gateway::AbrirEm(conn, cdsRelVendas, txtRelatorio, [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Dtaini")).SetAsDateTime(DataHora::FromQDate(mesIni));
            q.ParamByName(QStringLiteral("Dtafim"))
                .SetAsDateTime(DataHora::FimDoDia(DataHora::FromQDate(mesFim)));
            Empresa(q);
            // Zero asks for every register instead of a single one; the EXPLAIN below passes the
            // same value.
            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(0);
        });
        const auto b = Relogio::now();
        if (i > 0) tRelatorio.push_back(Ms(a, b));
    }
    // Counted straight from the tables, independently of the procedure: one row per item of the
    // sales closed between the first second and the last second of the month.
    const qint64 esperadas =
        DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM PedidoVenda p JOIN ItemPedidoVenda i ON "
                                               "i.CodEmpresa = p.CodEmpresa AND i.CodPedido = p.Codigo "
                                               "WHERE p.CodEmpresa = 1 AND p.Estatus = 'FECHADO' AND "
                                               "p.DataFechamento BETWEEN '%1 00:00:00' AND '%2 23:59:59'")
                                    .arg(mesIni.toString(Qt::ISODate), mesFim.toString(Qt::ISODate)))
            .toLongLong();
    // The zero test matters because an empty month would match an empty report and leave a time
    // that measures nothing.
    if (cdsRelVendas.RecordCount() != esperadas || esperadas == 0)
        Falhar(QStringLiteral("o relatório trouxe %1 linhas, esperadas %2")
                   .arg(cdsRelVendas.RecordCount())
                   .arg(esperadas));

    // --- EXPLAIN of the statements behind 1, 3 and 4 ---
    const QString barrasCaixa =
        DbFixture::Escalar(
            adm, QStringLiteral(
                     "SELECT MAX(CodigoBarras) FROM ProdutoEmbalagem WHERE CodEmpresa = 1 AND Fator > 1"))
            .toString();
    // Quoted here because SelectDoProcedimento puts the value into the SQL as it stands.
    const QString cnpjSql = QStringLiteral("'%1'").arg(Cnpj);
    // The SELECT explained is that of the inner procedure, where the barcode is resolved. Its
    // verdict is only printed; the result row at the end uses the report's alone.
    Explicar(adm,
             QStringLiteral(
                 "código de barras -> embalagem (sp_ResolverCodBarras, chamado por SP_ConsultaProdutoVenda)"),
             SelectDoProcedimento(QStringLiteral("produtos.sql"), QStringLiteral("sp_ResolverCodBarras"),
                                  {{QStringLiteral("pCodEmpresa"), QStringLiteral("1")},
                                   {QStringLiteral("pCodBarras"), QStringLiteral("'%1'").arg(barrasCaixa)}}));
    // Each parameter or variable the SELECT mentions needs a value in this map, since outside the
    // procedure the bare name means nothing to the server. vOk is given as 1 so that the plan is
    // for a call that goes ahead.
    Explicar(adm,
             QStringLiteral("itens de uma venda (SP_ConsultarItemPedidoVenda, venda %1)").arg(vendaExemplo),
             SelectDoProcedimento(QStringLiteral("vendas.sql"), QStringLiteral("SP_ConsultarItemPedidoVenda"),
                                  {{QStringLiteral("vOk"), QStringLiteral("1")},
                                   {QStringLiteral("pCodigo"), QString::number(vendaExemplo)},
                                   {QStringLiteral("pCodEmpresa"), QStringLiteral("1")},
                                   {QStringLiteral("pCodCnpj"), cnpjSql}}));
    const bool relatorioPorIndice = Explicar(
        adm,
        QStringLiteral("relatório de vendas (SP_RelatorioVendas, %1 a %2, todos os caixas)")
            .arg(mesIni.toString(QStringLiteral("dd/MM/yyyy")),
                 mesFim.toString(QStringLiteral("dd/MM/yyyy"))),
        SelectDoProcedimento(
            QStringLiteral("vendas.sql"), QStringLiteral("SP_RelatorioVendas"),
            {{QStringLiteral("vOk"), QStringLiteral("1")},
             {QStringLiteral("pDtaini"), QStringLiteral("'%1 00:00:00'").arg(mesIni.toString(Qt::ISODate))},
             {QStringLiteral("pDtafim"), QStringLiteral("'%1 23:59:59'").arg(mesFim.toString(Qt::ISODate))},
             {QStringLiteral("pCodEmpresa"), QStringLiteral("1")},
             {QStringLiteral("pCodCnpj"), cnpjSql},
             {QStringLiteral("pCaixa"), QStringLiteral("0")}}));

    // --- figures ---
    // columns padded by characters (the labels carry accents)
    auto imprimir = [](const QString &medida, const QString &mediana, const QString &p95, const QString &meta,
                       const QString &resultado) {
        std::printf("%s\n", qPrintable(medida.leftJustified(50) + mediana.rightJustified(12) +
                                       p95.rightJustified(12) + QStringLiteral("   ") +
                                       meta.leftJustified(21) + resultado));
    };
    // Three decimals below 100 ms and one from there on: 1.2344 prints as 1.234 ms, 1234.56 as
    // 1234.6 ms.
    auto ms = [](double v) { return QStringLiteral("%1 ms").arg(v, 0, 'f', v < 100 ? 3 : 1); };
    // One row judged against MetaMs: the median must be strictly below it, while the p95 is shown
    // without being judged.
    auto linha = [&](const QString &medida, const std::vector<double> &t) {
        const double med = Percentil(t, 0.5);
        imprimir(medida, ms(med), ms(Percentil(t, 0.95)), QStringLiteral("mediana < %1 ms").arg(MetaMs),
                 med < MetaMs ? QStringLiteral("OK") : QStringLiteral("ACIMA DA META"));
    };
    std::printf("\n");
    imprimir(QStringLiteral("Medida"), QStringLiteral("mediana"), QStringLiteral("p95"),
             QStringLiteral("meta"), QStringLiteral("resultado"));
    linha(QStringLiteral("SP_ConsultaProdutoVenda (código aleatório)"), tConsulta);
    // The durable run is the one held to the goal; the relaxed run on the next row is shown for
    // comparison, with no goal or verdict.
    linha(QStringLiteral("SP_InserirItemPedidoVenda (venda aberta)"), tInserirDuravel);
    imprimir(QStringLiteral("  o mesmo sem sincronizar cada commit (só testes)"),
             ms(Percentil(tInserir, 0.5)), ms(Percentil(tInserir, 0.95)), QStringLiteral("-"), QString());
    linha(QStringLiteral("SP_ConsultarItemPedidoVenda (venda de 50 itens)"), tRecarga);
    // This row's verdict comes from the EXPLAIN, not from the time. No p95 is given, as the median
    // rests on nine runs only.
    imprimir(QStringLiteral("SP_RelatorioVendas (um mês, %1 linhas)").arg(cdsRelVendas.RecordCount()),
             ms(Percentil(tRelatorio, 0.5)), QStringLiteral("-"), QStringLiteral("EXPLAIN por índice"),
             relatorioPorIndice ? QStringLiteral("OK") : QStringLiteral("ACIMA DA META"));
    std::printf("%d chamadas medidas de cada, após %d de aquecimento (relatório: mediana de 9), ida e volta "
                "pelo gateway "
                "como o programa as faz; códigos consultados: %d de caixa, %d de unidade. Gravações com o "
                "log gravado e "
                "sincronizado a cada commit (innodb_flush_log_at_trx_commit=1, como no servidor da loja).\n",
                Rodadas, Aquecimento, caixas, Aquecimento + Rodadas - caixas);
    // Reached even when a row says ACIMA DA META, so a script must read the table to learn of a
    // missed goal; a failed preparation or check has already left through Falhar with code 1.
    return 0;
}
