// Sales report of 100,000 item rows (20,000 sales of 5 items) from a memory table: time and peak memory
// to prepare every page, then time to export it to PDF and to XLSX.
// Targets: prepared in under 5 s and 400 MB; each export in under 10 s.
#include "UDataHora.h"
#include "UExportacao.h"
#include "UMemoria.h"
#include "UModelosRelatorio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {
double PicoMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}
} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // as the program does at start; VAREKO_SEM_POLITICA=1 measures with glibc's own thresholds
    if (qEnvironmentVariableIsEmpty("VAREKO_SEM_POLITICA")) Memoria::AplicarPolitica();
    QApplication app(argc, argv);
    constexpr int Pedidos = 20000, Itens = 5;

    TMemTable tabela;
    {
        std::vector<QVariant> c;
        c.reserve(std::size_t(Pedidos) * Itens * 13);
        for (int p = 1; p <= Pedidos; ++p)
            for (int i = 1; i <= Itens; ++i) {
                const qlonglong preco = 10000 + (p * 7 + i * 13) % 900000;
                c.insert(c.end(),
                         {qlonglong(p),
                          QStringLiteral("78910001%1").arg(i * 1000 + p % 1000, 5, 10, QChar(u'0')),
                          QStringLiteral("OPERADOR %1").arg(p % 7), QStringLiteral("Dinheiro"), qlonglong(1),
                          QStringLiteral("PRODUTO DE DEMONSTRACAO NUMERO %1").arg((p * 31 + i) % 5000),
                          double(i), qlonglong(0), preco, preco * i, qlonglong(0),
                          DataHora::Encode(2026, 12, 1 + p % 28, 8 + p % 12, p % 60, i),
                          QStringLiteral("CAIXA 0%1").arg(1 + p % 3)});
            }
        using C = TColuna;
        tabela.Carregar({C{QStringLiteral("Pedido"), TTipoCampo::Inteiro}, C{QStringLiteral("CodBarras")},
                         C{QStringLiteral("Operador")}, C{QStringLiteral("Pagamento")},
                         C{QStringLiteral("Caixa"), TTipoCampo::Inteiro}, C{QStringLiteral("Produto")},
                         C{QStringLiteral("Quantidade"), TTipoCampo::Real},
                         C{QStringLiteral("Desconto"), TTipoCampo::Moeda},
                         C{QStringLiteral("ValorUnitario"), TTipoCampo::Moeda},
                         C{QStringLiteral("Total"), TTipoCampo::Moeda},
                         C{QStringLiteral("TotalPedido"), TTipoCampo::Moeda},
                         C{QStringLiteral("Data"), TTipoCampo::DataHora}, C{QStringLiteral("NomeCaixa")}},
                        std::move(c));
    }
    const double antes = PicoMb();
    TRelatorio modelo = ModelosRelatorio::Vendas(tabela);
    modelo.DefinirData(QStringLiteral("Dtaini"), DataHora::Encode(2026, 12, 1));
    modelo.DefinirData(QStringLiteral("Dtafim"), DataHora::Encode(2026, 12, 31));

    QElapsedTimer relogio;
    relogio.start();
    TRelatorioPreparado preparado;
    modelo.Preparar(preparado);
    const double sPreparar = relogio.elapsed() / 1000.0;
    const double pico = PicoMb();
    std::printf("relatório de vendas: %d linhas, %d páginas\n", tabela.RecordCount(), preparado.PageCount());
    std::printf("  preparar: %.2f s (alvo < 5 s); memória de pico do processo %.0f MB, tabela %.0f MB (alvo "
                "< 400 MB)\n",
                sPreparar, pico, antes);

    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("VAREKO_MANTER_ARQUIVOS")) { // to look at the files
        dir.setAutoRemove(false);
        std::printf("  arquivos em %s\n", qPrintable(dir.path()));
    }
    bool ok = sPreparar < 5 && pico < 400;
    for (auto [formato, nome] :
         {std::pair{Exportacao::TFormato::Pdf, "PDF"}, std::pair{Exportacao::TFormato::Xlsx, "XLSX"}}) {
        const QString arq = dir.filePath(QStringLiteral("vendas.") + Exportacao::Extensao(formato));
        QString erro;
        relogio.restart();
        const bool exportou = Exportacao::Exportar(preparado, formato, arq, &erro);
        const double s = relogio.elapsed() / 1000.0;
        std::printf("  exportar %s: %.2f s (alvo < 10 s), %.1f MB%s\n", nome, s,
                    QFileInfo(arq).size() / 1048576.0,
                    exportou ? "" : qPrintable(QStringLiteral(" FALHOU: ") + erro));
        ok = ok && exportou && s < 10;
    }
    std::printf("  pico final do processo: %.0f MB\n%s\n", PicoMb(),
                ok ? "dentro dos alvos" : "FORA DOS ALVOS");
    return ok ? 0 : 1;
}
