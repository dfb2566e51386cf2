// The catalogue screens on a catalogue of N products (each with a unit and a box packaging), as the
// program's user, headless. N is the argument (several give the figures side by side; default
// 100,000): bench_catalogo 100000 300000 1000000.
//  1. the product screen opens and shows its first rows: goal under 300 ms, flat in N;
//  2. its incremental search, each keystroke (locate by the beginning of the description and show the
//     product, from the rows loaded or from the server): goal under 100 ms, also for a text that
//     matches nothing;
//  3. scrolling: the next page as the grid reaches the last row loaded; End to the list's last row;
//  4. the product look-up at the till opens and shows its first rows: goal under 300 ms;
//  5. its incremental search, each keystroke: goal under 100 ms;
//  6. memory of the process with a screen open (resident now, and the peak since the start): goal
//     under 300 MB.
// Processor time is the program's own (all its threads). Run with scripts/bench.sh catalogo [N...].
#include "DbFixture.h"
#include "UConsultaProduto.h"
#include "UMemoria.h"
#include "UProduto.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Falhar(const QString &msg) {
    std::fprintf(stderr, "%s\n", qPrintable(msg));
    std::exit(1);
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double Maximo(const std::vector<double> &v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The program's own processor time (all its threads), which the machine's other work does not stretch.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double PicoMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Resident memory of the process now.
double ResidenteMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> campos = f.readAll().split(' ');
    return campos.size() > 1 ? campos[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// One figure per catalogue size: a line of the table printed at the end.
struct TLinha {
    const char *Nome;
    double Meta; // 0: no goal
    const char *Unidade;
    std::map<int, double> Valores;
};
std::vector<TLinha> Linhas;
bool DentroDasMetas = true;

void Anotar(int linha, int n, double valor) {
    Linhas[static_cast<size_t>(linha)].Valores[n] = valor;
    if (Linhas[static_cast<size_t>(linha)].Meta > 0 && valor >= Linhas[static_cast<size_t>(linha)].Meta)
        DentroDasMetas = false;
}

enum {
    Gerar,
    AbrirProduto,
    AbrirProdutoCpu,
    TeclaMediana,
    TeclaMaxima,
    Pagina,
    PaginaCpu,
    Fim,
    Anterior,
    AbrirConsulta,
    AbrirConsultaCpu,
    TeclaConsultaMediana,
    TeclaConsultaMaxima,
    MemoriaProduto,
    MemoriaConsulta,
    MemoriaPico,
};

void PrepararLinhas() {
    Linhas = {{"dados gerados (servidor)", 0, "s", {}},
              {"1. tela de produtos abre, mediana", 300, "ms", {}},
              {"   processador do programa", 0, "ms", {}},
              {"2. pesquisa por tecla, mediana", 0, "ms", {}},
              {"   pesquisa por tecla, máximo", 100, "ms", {}},
              {"3. rolar: próxima página, máximo", 100, "ms", {}},
              {"   processador do programa, máximo", 0, "ms", {}},
              {"   End: última linha da lista", 300, "ms", {}},
              {"   subir: página anterior, máximo", 100, "ms", {}},
              {"4. pesquisa do caixa abre, mediana", 300, "ms", {}},
              {"   processador do programa", 0, "ms", {}},
              {"5. pesquisa do caixa por tecla, mediana", 0, "ms", {}},
              {"   pesquisa do caixa por tecla, máximo", 100, "ms", {}},
              {"6. memória com a tela de produtos", 300, "MB", {}},
              {"   memória com a pesquisa do caixa", 300, "MB", {}},
              {"   pico do processo até aqui", 300, "MB", {}}};
}

// N products of the company, with descriptions that share their first words as a shop's do: set-based,
// the till's list made once at the end rather than row by row.
void GerarProdutos(TConexao &adm, int n) {
    adm.ExecutarDireto(QStringLiteral("SET @CargaEmLote = 1"));
    adm.ExecutarDireto(
        QStringLiteral(
            "INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, unidade, Situacao, Quantidade, Custo, "
            "Margem, CodFornec, Prateleira, Maximo, Minimo, Categoria, DataUltCompra, DataCadastro, "
            "DataAtualizacao, ncm, csosn, cfop, CST) "
            "SELECT 1, CONCAT(ELT(1 + s.seq % 12, 'ARROZ', 'FEIJAO', 'MACARRAO', 'BISCOITO', 'SUCO', "
            "'SABONETE', "
            "'DETERGENTE', 'CHOCOLATE', 'CAFE', 'LEITE', 'AGUA', 'REFRIGERANTE'), ' ', "
            "ELT(1 + s.seq DIV 12 % 7, 'TIPO 1', 'INTEGRAL', 'LIGHT', 'TRADICIONAL', 'ESPECIAL', 'ZERO', "
            "'PREMIUM'), ' ', LPAD(s.seq, 7, '0')), CONCAT('20', LPAD(s.seq, 11, '0')), 'UN', 'A', 100, "
            "0.50 + (s.seq % 5000) / 100, 20 + s.seq % 40, (SELECT MIN(Codigo) FROM Fornecedor WHERE "
            "CodEmpresa = 1), 1 + s.seq % 30, 2000, 50, 'MERCEARIA', CURDATE(), CURDATE(), NOW(), "
            "'19059090', "
            "'102', 5102, '00' FROM seq_1_to_%1 s")
            .arg(n));
    adm.ExecutarDireto(QStringLiteral(
        "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
        "SELECT 1, Codigo, 'UN', 1, CodigoBarras, 0 FROM Produto WHERE CodEmpresa = 1 AND CodigoBarras LIKE "
        "'20%'"));
    adm.ExecutarDireto(QStringLiteral(
        "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
        "SELECT 1, Codigo, 'CX', 12, CONCAT('21', SUBSTRING(CodigoBarras, 3)), 5 FROM Produto "
        "WHERE CodEmpresa = 1 AND CodigoBarras LIKE '20%'"));
    adm.ExecutarDireto(QStringLiteral("CALL sp_RefazerEmbalagemPdv()"));
    adm.ExecutarDireto(QStringLiteral("SET @CargaEmLote = NULL"));
}

// Opens a screen six times (the first warms the server's caches): wall and processor time to its
// first rows shown.
template <typename TCriar> void MedirAbertura(int n, int linha, TCriar criar) {
    std::vector<double> ms, cpu;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer t;
        const double cpu0 = CpuMs();
        t.start();
        auto tela = criar();
        tela->show();
        QCoreApplication::processEvents();
        if (i > 0) {
            ms.push_back(t.nsecsElapsed() / 1e6);
            cpu.push_back(CpuMs() - cpu0);
        }
    }
    Anotar(linha, n, Mediana(ms));
    Anotar(linha + 1, n, Mediana(cpu));
}

// Types each text key by key into `campo`; every keystroke timed.
void MedirTeclas(int n, int linha, QLineEdit *campo, std::initializer_list<const char *> textos) {
    std::vector<double> teclas;
    for (const char *texto : textos) {
        campo->clear();
        for (const char c : QByteArray(texto)) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(campo, c);
            teclas.push_back(t.nsecsElapsed() / 1e6);
            // where the time goes: the slow keystrokes named
            if (teclas.back() >= 50)
                std::fprintf(stderr, "  tecla lenta: \"%s\" %.1f ms\n", qPrintable(campo->text()),
                             teclas.back());
        }
    }
    Anotar(linha, n, Mediana(teclas));
    Anotar(linha + 1, n, Maximo(teclas));
}

// The grid scrolled page by page, twenty times, then End.
void MedirRolagem(int n, QTableView *grade) {
    std::vector<double> paginas, cpu;
    grade->setFocus();
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        const double cpu0 = CpuMs();
        t.start();
        const int linhas = grade->model()->rowCount();
        grade->setCurrentIndex(grade->model()->index(linhas - 1, 0));
        QCoreApplication::processEvents();
        paginas.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(CpuMs() - cpu0);
        if (paginas.back() >= 50)
            std::fprintf(stderr, "  página lenta: %d linhas antes, %.1f ms\n", linhas, paginas.back());
    }
    Anotar(Pagina, n, Maximo(paginas));
    Anotar(PaginaCpu, n, Maximo(cpu));
    QElapsedTimer t;
    t.start();
    QTest::keyClick(grade, Qt::Key_End);
    QCoreApplication::processEvents();
    Anotar(Fim, n, t.nsecsElapsed() / 1e6);
    // from the list's end, Up at the first row loaded, twenty times: each brings the page before
    std::vector<double> anteriores;
    for (int i = 0; i < 20; ++i) {
        grade->setCurrentIndex(grade->model()->index(0, 0));
        QCoreApplication::processEvents();
        QElapsedTimer u;
        u.start();
        QTest::keyClick(grade, Qt::Key_Up);
        QCoreApplication::processEvents();
        anteriores.push_back(u.nsecsElapsed() / 1e6);
    }
    Anotar(Anterior, n, Maximo(anteriores));
}

void MedirProdutos(int n) {
    MedirAbertura(n, AbrirProduto, [] { return std::make_unique<TFrmProduto>(); });
    TFrmProduto tela;
    tela.show();
    QCoreApplication::processEvents();
    Anotar(MemoriaProduto, n, ResidenteMb());
    QTest::mouseClick(tela.findChild<QWidget *>(QStringLiteral("btnAlterar")), Qt::LeftButton);
    MedirTeclas(n, TeclaMediana, tela.findChild<QLineEdit *>(QStringLiteral("EdtPesquisar")),
                {"refrigerante zero 0000123", "arroz tipo 1", "suco premium 0999", "xyz sem produto",
                 "chocolate light", "agua"});
    MedirRolagem(n, tela.findChild<QTableView *>(QStringLiteral("GridProduto")));
}

void MedirConsulta(int n) {
    QWidget dono;
    MedirAbertura(n, AbrirConsulta, [&dono] { return std::make_unique<TFrmConsultaProduto>(&dono); });
    TFrmConsultaProduto tela(&dono);
    tela.show();
    QCoreApplication::processEvents();
    Anotar(MemoriaConsulta, n, ResidenteMb());
    MedirTeclas(n, TeclaConsultaMediana, tela.findChild<QLineEdit *>(QStringLiteral("EdtNome")),
                {"refrigerante zero 0000123", "arroz tipo 1", "suco premium 0999", "xyz sem produto",
                 "chocolate light", "agua"});
}

void Imprimir(const std::vector<int> &tamanhos) {
    std::printf("\n%-42s", "produtos (2 embalagens cada)");
    for (const int n : tamanhos)
        std::printf(" %12d", n);
    std::printf("   meta\n");
    for (const TLinha &l : Linhas) {
        std::printf("%-42s", l.Nome);
        for (const int n : tamanhos) {
            const auto v = l.Valores.find(n);
            if (v == l.Valores.end())
                std::printf(" %12s", "-");
            else
                std::printf(" %9.1f %-2s", v->second, l.Unidade);
        }
        if (l.Meta > 0) std::printf("   < %.0f %s", l.Meta, l.Unidade);
        std::printf("\n");
    }
    std::printf("%s\n", DentroDasMetas ? "dentro das metas" : "FORA DAS METAS");
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // as the program does at start; VAREKO_SEM_POLITICA=1 measures with glibc's own thresholds
    if (qEnvironmentVariableIsEmpty("VAREKO_SEM_POLITICA")) Memoria::AplicarPolitica();
    QApplication app(argc, argv);
    if (!DbFixture::Ambiente().isEmpty()) Falhar(DbFixture::Ambiente());
    std::vector<int> tamanhos;
    for (int i = 1; i < argc; ++i)
        if (const int n = QByteArray(argv[i]).toInt(); n > 0) tamanhos.push_back(n);
    if (tamanhos.empty()) tamanhos.push_back(100000);
    PrepararLinhas();
    const QString banco = QStringLiteral("vareko_b_catalogo");
    for (const int n : tamanhos) {
        QString erro;
        if (!DbFixture::CriarBanco(banco, &erro)) Falhar(erro);
        {
            TConexao adm;
            adm.Configurar(DbFixture::Admin(banco));
            adm.Conectar();
            QElapsedTimer t;
            t.start();
            GerarProdutos(adm, n);
            Anotar(Gerar, n, t.elapsed() / 1000.0);
        }
        std::printf("%d produtos gerados em %.1f s\n", n, Linhas[Gerar].Valores[n]);
        std::fflush(stdout);
        auto dm = DbFixture::CriarDM(banco);
        MedirProdutos(n);
        MedirConsulta(n);
        Anotar(MemoriaPico, n, PicoMb());
    }
    Imprimir(tamanhos);
    return DentroDasMetas ? 0 : 1;
}
