// Sales report of N item rows (sales of 5 items) from a memory table: time and peak memory to prepare
// every page, then time to export it to PDF and to XLSX, with the process's processor time. N is the
// argument (several give the figures side by side, each measured in a process of its own so that each
// peak is its own; default 100,000): bench_relatorios 100000 300000 1000000.
// Goals, up to 1,000,000 rows: prepared in under 3 s, each export in under 20 s, peak under 1 GB.
#include "UDataHora.h"
#include "UExportacao.h"
#include "UMemoria.h"
#include "UModelosRelatorio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <iterator>
#include <sys/resource.h>
#include <vector>

namespace {
// Linux reports ru_maxrss in KB, so 2048 gives 2.0 MB. The mark never goes down within a process,
// so a reading includes whatever was reached before it.
double PicoMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// User and system time of the whole process, threads included: 1 s and 250000 us of user time plus
// 500000 us of system time give 1.75.
double CpuS() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Preencher(TMemTable &tabela, int linhas) {
    constexpr int Itens = 5;
    // Rounded up to whole sales: 12 rows asked for give 3 sales and 15 rows, so the table can hold
    // up to 4 rows more than requested.
    const int pedidos = (linhas + Itens - 1) / Itens;
    std::vector<QVariant> c;
    // Each row takes 13 cells, one per column given to Carregar. The cast comes first so that the
    // product is computed in size_t and not in int.
    c.reserve(std::size_t(pedidos) * Itens * 13);
    for (int p = 1; p <= pedidos; ++p)
        for (int i = 1; i <= Itens; ++i) {
            // Prices vary from row to row but repeat from run to run, between 10000 and 909999:
            // sale 1, item 1 gives 10000 + 7 + 13 = 10020.
            const qlonglong preco = 10000 + (p * 7 + i * 13) % 900000;
            // Cells are laid end to end, row after row, so their order must match the column list
            // below. Sale 1, item 1 gets the bar code 78910001 followed by 01001. Days run from 1
            // to 28 of December 2026, inside the period Medir sets on the report.
            c.insert(c.end(),
                     {qlonglong(p), QStringLiteral("78910001%1").arg(i * 1000 + p % 1000, 5, 10, QChar(u'0')),
                      QStringLiteral("OPERADOR %1").arg(p % 7), QStringLiteral("Dinheiro"), qlonglong(1),
                      QStringLiteral("PRODUTO DE DEMONSTRACAO NUMERO %1").arg((p * 31 + i) % 5000), double(i),
                      qlonglong(0), preco, preco * i, qlonglong(0),
                      DataHora::Encode(2026, 12, 1 + p % 28, 8 + p % 12, p % 60, i),
                      QStringLiteral("CAIXA 0%1").arg(1 + p % 3)});
        }
    using C = TColuna;
    tabela.Carregar(
        {C{QStringLiteral("Pedido"), TTipoCampo::Inteiro}, C{QStringLiteral("CodBarras")},
         C{QStringLiteral("Operador")}, C{QStringLiteral("Pagamento")},
         C{QStringLiteral("Caixa"), TTipoCampo::Inteiro}, C{QStringLiteral("Produto")},
         C{QStringLiteral("Quantidade"), TTipoCampo::Real}, C{QStringLiteral("Desconto"), TTipoCampo::Moeda},
         C{QStringLiteral("ValorUnitario"), TTipoCampo::Moeda}, C{QStringLiteral("Total"), TTipoCampo::Moeda},
         C{QStringLiteral("TotalPedido"), TTipoCampo::Moeda}, C{QStringLiteral("Data"), TTipoCampo::DataHora},
         C{QStringLiteral("NomeCaixa")}},
        std::move(c));
}

// One size, in this process: prints "figuras: linhas páginas preparar pdf xlsx tabela pico cpu".
int Medir(int linhas) {
    TMemTable tabela;
    Preencher(tabela, linhas);
    // Read before the report exists, so this peak belongs to the filled table and the later one to
    // the whole run.
    const double picoTabela = PicoMb();
    TRelatorio modelo = ModelosRelatorio::Vendas(tabela);
    modelo.DefinirData(QStringLiteral("Dtaini"), DataHora::Encode(2026, 12, 1));
    modelo.DefinirData(QStringLiteral("Dtafim"), DataHora::Encode(2026, 12, 31));
    // Taken after the table is filled, so the processor figure covers the preparation and both
    // exports but not the filling.
    const double cpu0 = CpuS();
    QElapsedTimer relogio;
    relogio.start();
    TRelatorioPreparado preparado;
    modelo.Preparar(preparado);
    const double sPreparar = relogio.elapsed() / 1000.0;
    QTemporaryDir dir;
    // The directory and the exported files vanish when Medir returns, unless the variable asks to
    // keep them for inspection.
    if (qEnvironmentVariableIsSet("VAREKO_MANTER_ARQUIVOS")) dir.setAutoRemove(false);
    double s[2] = {-1, -1};
    int i = 0;
    // PDF first, then XLSX: s[0] and s[1] are printed in that order. A failed export leaves -1,
    // which main counts as a missed goal.
    for (const auto formato : {Exportacao::TFormato::Pdf, Exportacao::TFormato::Xlsx}) {
        const QString arq = dir.filePath(QStringLiteral("vendas.") + Exportacao::Extensao(formato));
        QString erro;
        relogio.restart();
        const bool exportou = Exportacao::Exportar(preparado, formato, arq, &erro);
        s[i++] = exportou ? relogio.elapsed() / 1000.0 : -1;
        if (!exportou) std::fprintf(stderr, "exportação falhou: %s\n", qPrintable(erro));
    }
    // The parent process splits this line at single spaces and expects eight figures, so a new one
    // also needs a name, a goal and the counts in main.
    std::printf("figuras: %d %d %.3f %.3f %.3f %.1f %.1f %.2f\n", tabela.RecordCount(), preparado.PageCount(),
                sPreparar, s[0], s[1], picoTabela, PicoMb(), CpuS() - cpu0);
    return 0;
}
} // namespace

// The same program plays two parts: called with "--um" and a size it measures and prints one line;
// otherwise it starts itself once per size and builds the table from those lines.
int main(int argc, char **argv) {
    // Qt picks its platform when QApplication is built, so this has to come before it. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // as the program does at start; VAREKO_SEM_POLITICA=1 measures with glibc's own thresholds
    if (qEnvironmentVariableIsEmpty("VAREKO_SEM_POLITICA")) Memoria::AplicarPolitica();
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--um") return Medir(QByteArray(argv[2]).toInt());
    std::vector<int> tamanhos;
    // toInt gives 0 for text that is not a number, so such arguments are dropped together with
    // zero and negative sizes.
    for (int i = 1; i < argc; ++i)
        if (const int n = QByteArray(argv[i]).toInt(); n > 0) tamanhos.push_back(n);
    if (tamanhos.empty()) tamanhos.push_back(100000);
    const char *nomes[] = {"linhas",
                           "páginas",
                           "preparar (s)",
                           "exportar PDF (s)",
                           "exportar XLSX (s)",
                           "memória da tabela (MB)",
                           "pico do processo (MB)",
                           "processador, tudo (s)"};
    // Goals in the order of the names above; 0 means the figure is shown without being judged.
    const double metas[] = {0, 0, 3, 20, 20, 0, 1024, 0};
    static_assert(std::size(nomes) == 8 && std::size(metas) == 8);
    std::vector<QList<QByteArray>> figuras;
    for (const int n : tamanhos) {
        QProcess p;
        // Standard error goes straight to the terminal, while standard output stays captured for
        // the parsing below.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--um"), QString::number(n)});
        // -1 lifts the default limit of 30 seconds, which a large size could exceed.
        p.waitForFinished(-1);
        QList<QByteArray> f;
        for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
            if (l.startsWith("figuras: ")) f = l.mid(9).split(' ');
        // A child that crashed or printed no complete line gets eight dashes, so its column still
        // lines up and its goals count as missed.
        figuras.push_back(f.size() == 8 ? f : QList<QByteArray>(8, "-"));
    }
    bool ok = true;
    std::printf("relatório de vendas\n");
    for (int i = 0; i < 8; ++i) {
        std::printf("%-24s", nomes[i]);
        for (const auto &f : figuras) {
            std::printf(" %12s", f[i].constData());
            const double v = QByteArray(f[i]).replace(',', '.').toDouble(); // printed in the locale's form
            // The goals are strict: exactly 3.000 s against a goal of 3 is already a miss.
            if (metas[i] > 0 && (f[i] == "-" || v < 0 || v >= metas[i])) ok = false;
        }
        if (metas[i] > 0) std::printf("   meta < %.0f", metas[i]);
        std::printf("\n");
    }
    std::printf("%s\n", ok ? "dentro das metas" : "FORA DAS METAS");
    return ok ? 0 : 1;
}
