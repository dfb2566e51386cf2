// Gateway overhead and memory-table loading.
//  1. An Open of a ten-row procedure through the gateway (query object, named parameters, load into a
//     memory table) against the same prepared statement driven through the bare C API, on the same
//     connection, interleaved. Goal: ratio of medians <= 1.15.
//  2. Loading 100,000 rows into a memory table. Goal: under 250 ms and 150 MB.
#include "DbFixture.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mysql.h>
#include <string>
#include <sys/resource.h>
#include <vector>

using Relogio = std::chrono::steady_clock;

namespace {

// The vector comes in by value, so sorting leaves the caller's samples in their order. An even
// count gives the upper of the two middle values, without averaging: 3000 samples give index 1500,
// 5 give index 2. It must not be empty, since index 0 would then be read out of range.
double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The second number of statm is the resident size in pages, so it is scaled by the page size in
// KB: with 4096-byte pages, 1000 pages give 4000 KB. A file that can't be opened or parsed gives
// 0.
long RssKb() {
    FILE *f = std::fopen("/proc/self/statm", "r");
    long paginas = 0, rss = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &paginas, &rss) != 2) rss = 0;
        std::fclose(f);
    }
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// The bare C API: one prepared statement, executed and read row by row into plain buffers.
struct TBruto {
    MYSQL_STMT *Stmt = nullptr;
    // The bound parameter points at this member, and the library reads it when the statement
    // executes, so it has to stay in place from the bind to the execute.
    long long Quantidade = 0;
    explicit TBruto(MYSQL *m, const char *sql) {
        Stmt = mysql_stmt_init(m);
        if (mysql_stmt_prepare(Stmt, sql, std::strlen(sql)) != 0) {
            std::fprintf(stderr, "prepare: %s\n", mysql_stmt_error(Stmt));
            std::exit(1);
        }
    }
    ~TBruto() { mysql_stmt_close(Stmt); }
    // Runs the statement once and returns the rows counted over its result sets. An execute error
    // ends the process, so a failed run can't enter the timings.
    size_t Rodar(long long quantidade) {
        Quantidade = quantidade;
        MYSQL_BIND p{};
        p.buffer_type = MYSQL_TYPE_LONGLONG;
        p.buffer = &Quantidade;
        mysql_stmt_bind_param(Stmt, &p);
        if (mysql_stmt_execute(Stmt) != 0) {
            std::fprintf(stderr, "execute: %s\n", mysql_stmt_error(Stmt));
            std::exit(1);
        }
        size_t linhas = 0;
        // A CALL answers with its result sets and then a closing status without columns. Each has
        // to be consumed, or the connection would refuse the next command as out of sync.
        do {
            const unsigned n = mysql_stmt_field_count(Stmt);
            // In a do-while, continue jumps to the condition, so mysql_stmt_next_result still runs
            // for an answer without columns.
            if (n == 0) continue;
            mysql_stmt_store_result(Stmt);
            std::vector<MYSQL_BIND> b(n);
            // The vectors get their final size here and don't grow afterwards, because the binds
            // below keep raw pointers into them.
            std::vector<std::string> buf(n, std::string(256, '\0'));
            std::vector<unsigned long> len(n);
            std::vector<my_bool> nulo(n);
            for (unsigned i = 0; i < n; ++i) {
                b[i].buffer_type = MYSQL_TYPE_STRING;
                b[i].buffer = buf[i].data();
                b[i].buffer_length = 256;
                b[i].length = &len[i];
                b[i].is_null = &nulo[i];
            }
            mysql_stmt_bind_result(Stmt, b.data());
            while (mysql_stmt_fetch(Stmt) == 0)
                ++linhas;
            mysql_stmt_free_result(Stmt);
        } while (mysql_stmt_next_result(Stmt) == 0);
        return linhas;
    }
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (!DbFixture::Ambiente().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(DbFixture::Ambiente()));
        return 1;
    }
    const QString banco = QStringLiteral("vareko_b_gateway");
    QString erro;
    if (!DbFixture::CriarBanco(banco, &erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    TConexao conn;
    conn.Configurar(DbFixture::Lumetra(banco));
    conn.Conectar();
    const QString texto = QStringLiteral("Call SP_TesteLinhas (:Quantidade)");

    // 1. Ten rows, interleaved.
    MYSQL *m = nullptr;
    {
        // The guard covers just the fetching of the handle and is released at the closing brace,
        // before the rounds start.
        auto trava = conn.Travar();
        m = conn.Nativa();
    }
    // Declared after conn, so it is destroyed first and its statement is closed while the
    // connection object still exists.
    TBruto bruto(m, "Call SP_TesteLinhas (?)");
    TMemTable destino;
    std::vector<double> tGateway, tBruto;
    const int rodadas = 3000;
    // The gateway runs from a to b and the C API from b to c within each round, so a change in
    // server load falls on both medians alike. Taking the lock counts in the C API's time.
    for (int i = 0; i < rodadas + 200; ++i) {
        const auto a = Relogio::now();
        Gateway::AbrirEm(conn, destino, texto,
                         [](TQuery &q) { q.ParamByName(QStringLiteral("quantidade")).SetAsInteger(10); });
        const auto b = Relogio::now();
        size_t linhas = 0;
        {
            auto trava = conn.Travar();
            linhas = bruto.Rodar(10);
        }
        const auto c = Relogio::now();
        // Both sides must deliver the ten rows, or a quick but incomplete read would pass for a
        // good time.
        if (destino.RecordCount() != 10 || linhas != 10) {
            std::fprintf(stderr, "esperadas 10 linhas\n");
            return 1;
        }
        if (i >= 200) { // the first ones warm up the server and the caches
            tGateway.push_back(std::chrono::duration<double, std::micro>(b - a).count());
            tBruto.push_back(std::chrono::duration<double, std::micro>(c - b).count());
        }
    }
    const double mg = Mediana(tGateway), mb = Mediana(tBruto);
    std::printf("Open de 10 linhas (%d rodadas intercaladas)\n", rodadas);
    std::printf("  gateway:   mediana %8.1f us\n", mg);
    std::printf("  C puro:    mediana %8.1f us\n", mb);
    // With medians of 220 and 200 us the ratio is 1.100 and passes; 240 against 200 gives 1.200
    // and misses the goal.
    std::printf("  razão:     %.3f (meta <= 1,15) %s\n", mg / mb, mg / mb <= 1.15 ? "OK" : "ACIMA DA META");

    // 2. 100,000 rows into a memory table.
    std::vector<double> tCarga, tSoServidor;
    long memoria = 0;
    for (int i = 0; i < 5; ++i) {
        // Built anew in each round, so every load starts from an empty table and the previous one
        // is already destroyed.
        TMemTable grande;
        const long antes = RssKb();
        const auto a = Relogio::now();
        Gateway::AbrirEm(conn, grande, texto,
                         [](TQuery &q) { q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(100000); });
        const auto b = Relogio::now();
        // The largest growth is kept, since later rounds may reuse pages the process still holds
        // from earlier ones and so show less.
        memoria = std::max(memoria, RssKb() - antes);
        if (grande.RecordCount() != 100000) {
            std::fprintf(stderr, "esperadas 100000 linhas\n");
            return 1;
        }
        tCarga.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        const auto c = Relogio::now();
        {
            auto trava = conn.Travar();
            bruto.Rodar(100000);
        }
        tSoServidor.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - c).count());
    }
    const double carga = Mediana(tCarga);
    std::printf("Carga de 100.000 linhas (8 colunas) numa tabela em memória\n");
    std::printf("  tempo:     mediana %8.1f ms (meta < 250 ms) %s\n", carga,
                carga < 250 ? "OK" : "ACIMA DA META");
    std::printf("  (o mesmo resultado lido pelo C puro, sem tabela: %.1f ms)\n", Mediana(tSoServidor));
    std::printf("  memória:   %8.1f MB a mais (meta < 150 MB) %s\n", memoria / 1024.0,
                memoria < 150 * 1024 ? "OK" : "ACIMA DA META");
    // A missed goal shows in the printed text alone; exit code 1 is left to setup, statement and
    // row count failures.
    return 0;
}
