// The catalogue screens with 100,000 products (each with a unit and a box packaging), as the
// program's user, headless:
//  1. the product screen opens with its whole list (created, list loaded, first product shown):
//     goal under 1 s;
//  2. the incremental search of the product screen: each keystroke (locate by the beginning of the
//     description and show the product) under 5 ms, also for a text that matches nothing;
//  3. the product lookup at the till opens (list of every sellable packaging loaded and shown):
//     goal under 500 ms.
// Run with scripts/bench.sh catalogo.
#include "DbFixture.h"
#include "UConsultaProduto.h"
#include "UMemoria.h"
#include "UProduto.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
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

bool Relatar(const char *nome, const std::vector<double> &ms, double meta,
             const std::vector<double> &cpu = {}) {
    const double med = Mediana(ms), max = Maximo(ms);
    const bool ok = med < meta;
    std::printf("%-55s mediana %8.2f ms  máximo %8.2f ms  meta < %.0f ms  %s\n", nome, med, max, meta,
                ok ? "OK" : "ACIMA DA META");
    if (!cpu.empty()) std::printf("%-55s mediana %8.2f ms de processador do programa\n", "", Mediana(cpu));
    return ok;
}

// 100,000 products of the company, with descriptions that share their first words as a shop's do.
void GerarProdutos(TConexao &adm) {
    adm.ExecutarDireto(QStringLiteral(
        "INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, unidade, Situacao, Quantidade, Custo, "
        "Margem, "
        "CodFornec, Prateleira, Maximo, Minimo, Categoria, DataUltCompra, DataCadastro, DataAtualizacao, "
        "ncm, csosn, "
        "cfop, CST) "
        "SELECT 1, CONCAT(ELT(1 + s.seq % 12, 'ARROZ', 'FEIJAO', 'MACARRAO', 'BISCOITO', 'SUCO', 'SABONETE', "
        "'DETERGENTE', 'CHOCOLATE', 'CAFE', 'LEITE', 'AGUA', 'REFRIGERANTE'), ' ', "
        "ELT(1 + s.seq DIV 12 % 7, 'TIPO 1', 'INTEGRAL', 'LIGHT', 'TRADICIONAL', 'ESPECIAL', 'ZERO', "
        "'PREMIUM'), "
        "' ', LPAD(s.seq, 6, '0')), CONCAT('20', LPAD(s.seq, 11, '0')), 'UN', 'A', 100, 0.50 + (s.seq % "
        "5000) / 100, "
        "20 + s.seq % 40, (SELECT MIN(Codigo) FROM Fornecedor WHERE CodEmpresa = 1), 1 + s.seq % 30, 2000, "
        "50, "
        "'MERCEARIA', CURDATE(), CURDATE(), NOW(), '19059090', '102', 5102, '00' FROM seq_1_to_100000 s"));
    adm.ExecutarDireto(QStringLiteral(
        "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
        "SELECT 1, Codigo, 'UN', 1, CodigoBarras, 0 FROM Produto WHERE CodEmpresa = 1 AND CodigoBarras LIKE "
        "'20%'"));
    adm.ExecutarDireto(QStringLiteral(
        "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
        "SELECT 1, Codigo, 'CX', 12, CONCAT('21', SUBSTRING(CodigoBarras, 3)), 5 FROM Produto "
        "WHERE CodEmpresa = 1 AND CodigoBarras LIKE '20%'"));
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // as the program does at start; VAREKO_SEM_POLITICA=1 measures with glibc's own thresholds
    if (qEnvironmentVariableIsEmpty("VAREKO_SEM_POLITICA")) Memoria::AplicarPolitica();
    QApplication app(argc, argv);
    if (!DbFixture::Ambiente().isEmpty()) Falhar(DbFixture::Ambiente());
    const QString banco = QStringLiteral("vareko_b_catalogo");
    QString erro;
    if (!DbFixture::CriarBanco(banco, &erro)) Falhar(erro);
    TConexao adm;
    adm.Configurar(DbFixture::Admin(banco));
    adm.Conectar();
    {
        QElapsedTimer t;
        t.start();
        GerarProdutos(adm);
        std::printf(
            "Produtos gerados em %.1f s: %lld produtos, %lld embalagens\n", t.elapsed() / 1000.0,
            DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM Produto")).toLongLong(),
            DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM ProdutoEmbalagem")).toLongLong());
    }
    auto dm = DbFixture::CriarDM(banco);
    bool ok = true;

    // --- 1. the product screen opens with its whole list ---
    std::vector<double> abrir, abrirCpu;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer t;
        const double cpu0 = CpuMs();
        t.start();
        auto tela = std::make_unique<TFrmProduto>();
        tela->show();
        QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        if (DM->CdsProduto.RecordCount() < 100000) Falhar(QStringLiteral("lista incompleta"));
        if (i > 0) { // the first opening warms the server's caches
            abrir.push_back(ms);
            abrirCpu.push_back(CpuMs() - cpu0);
        }
    }
    ok &= Relatar("1. tela de produtos abre com a lista inteira", abrir, 1000, abrirCpu);

    // --- 2. incremental search, keystroke by keystroke ---
    {
        TFrmProduto tela;
        tela.show();
        QCoreApplication::processEvents();
        QTest::mouseClick(tela.findChild<QWidget *>(QStringLiteral("btnAlterar")), Qt::LeftButton);
        auto *pesquisa = tela.findChild<QLineEdit *>(QStringLiteral("EdtPesquisar"));
        std::vector<double> teclas;
        const char *textos[] = {"refrigerante zero 000123", "arroz tipo 1",    "suco premium 0999",
                                "xyz sem produto",          "chocolate light", "agua"};
        for (const char *texto : textos) {
            pesquisa->clear();
            for (const char c : QByteArray(texto)) {
                QElapsedTimer t;
                t.start();
                QTest::keyClick(pesquisa, c);
                teclas.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        ok &= Relatar("2. pesquisa incremental, por tecla", teclas, 5);
    }

    // --- 3. the product lookup at the till opens ---
    {
        std::vector<double> abrirConsulta, abrirConsultaCpu;
        for (int i = 0; i < 6; ++i) {
            QWidget dono;
            QElapsedTimer t;
            const double cpu0 = CpuMs();
            t.start();
            auto tela = std::make_unique<TFrmConsultaProduto>(&dono);
            tela->show();
            QCoreApplication::processEvents();
            const double ms = t.nsecsElapsed() / 1e6;
            if (DM->CdsConsultaEmbPdv.RecordCount() < 200000)
                Falhar(QStringLiteral("lista de embalagens incompleta"));
            if (i > 0) {
                abrirConsulta.push_back(ms);
                abrirConsultaCpu.push_back(CpuMs() - cpu0);
            }
        }
        ok &= Relatar("3. pesquisa de produto do caixa abre", abrirConsulta, 500, abrirConsultaCpu);
    }
    return ok ? 0 : 1;
}
