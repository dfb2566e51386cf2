// Eight tills on one server: each till is a thread with its own connection through the gateway and
// rings sales up exactly as the till does (start the sale and learn its own code; per item the barcode
// look-up, the item insert and the reload of the item grid; then the close in the one transaction,
// the stock write-off and the emptying of the grid), with no pause between scans: a queue that never
// ends. The server holds 100,000 products sold by the unit and by the box (200,000 barcodes).
// Afterwards every sale is checked in the database: closed, written off, each item exactly once, the
// items adding up to the sale's total; and the stock fell by exactly what was sold.
//   bench_carga [TILLS [SALES [ITEMS]]]       (or VAREKO_CARGA_CAIXAS / _VENDAS / _ITENS; 8, 500, 20)
// Goal: no error, no lost or doubled item, median ring-up under 10 ms.
#include "DbFixture.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using Relogio = std::chrono::steady_clock;

namespace {

const QString Banco = QStringLiteral("vareko_b_carga");
constexpr int Produtos = 100000;

[[noreturn]] void Falhar(const QString &m) {
    std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    std::exit(1);
}

double Ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Percentil(const std::vector<double> &ordenado, double p) {
    if (ordenado.empty()) return 0;
    const size_t i = static_cast<size_t>(p * static_cast<double>(ordenado.size() - 1) + 0.5);
    return ordenado[std::min(i, ordenado.size() - 1)];
}

int Parametro(int argc, char **argv, int indice, const char *variavel, int padrao) {
    bool ok = false;
    int v = 0;
    if (argc > indice)
        v = QString::fromLocal8Bit(argv[indice]).toInt(&ok);
    else if (qEnvironmentVariableIsSet(variavel))
        v = qEnvironmentVariableIntValue(variavel, &ok);
    if (argc <= indice && !qEnvironmentVariableIsSet(variavel)) return padrao;
    if (!ok || v <= 0) Falhar(QStringLiteral("valor inválido para %1").arg(QLatin1String(variavel)));
    return v;
}

void Empresa(TQuery &q) {
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(DbFixture::Empresa1);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(DbFixture::Cnpj1));
}

struct TVendaEsperada {
    int Itens = 0;
    TMoeda Total;
    qint64 Unidades = 0;
};

// One till: its connection, its register, what it measured and what it sold.
struct TCaixa {
    int Numero = 0;
    int Registro = 0; // the register (CaixaID) it sells on
    TConexao Conn;
    std::vector<double> RingUp, Inicio, Fechamento;
    QHash<int, TVendaEsperada> Vendas;
    int Erros = 0;
    QString PrimeiroErro;
};

struct TTextos {
    QString Inserir, Pedidos, Produto, Item, Itens, Alterar, Baixa, Limpar;
};

// The barcode of item `k` of sale `v` at till `c`: a product spread over the catalogue, by the unit
// ("20...") or by the box of 12 ("21...", one scan in five).
QString Codigo(int c, int v, int k) {
    const quint64 h = (static_cast<quint64>(c) * 1000003ULL + static_cast<quint64>(v) * 7919ULL +
                       static_cast<quint64>(k) * 104729ULL) *
                      2654435761ULL;
    const int produto = 1 + static_cast<int>((h >> 7) % Produtos);
    return QStringLiteral("%1%2").arg((h >> 3) % 5 == 0 ? 21 : 20).arg(produto, 11, 10, QLatin1Char('0'));
}

void Vender(TCaixa &caixa, const TTextos &t, int vendas, int itens, std::atomic<bool> &largada) {
    while (!largada.load())
        std::this_thread::yield();
    TMemTable pedidos, grade;
    for (int v = 0; v < vendas; ++v) {
        int venda = 0;
        try {
            // F2: the sale is started and the till takes the row marked as its own
            auto a = Relogio::now();
            Gateway::Executar(caixa.Conn, t.Inserir, [&](TQuery &q) {
                q.ParamByName(QStringLiteral("Data")).SetAsDateTime(0);
                q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
                q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(0);
                q.ParamByName(QStringLiteral("TotalPedido")).SetAsCurrency(0);
                q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(caixa.Registro);
                Empresa(q);
            });
            Gateway::AbrirEm(caixa.Conn, pedidos, t.Pedidos, Empresa);
            pedidos.Last();
            if (pedidos.IsEmpty() || pedidos.FieldByName(QStringLiteral("VendaPropria")).AsInteger() != 1)
                throw EBancoDados(QStringLiteral("a venda iniciada não veio como a última linha"));
            venda = static_cast<int>(pedidos.FieldByName(QStringLiteral("codigo")).AsInteger());
            caixa.Inicio.push_back(Ms(a, Relogio::now()));

            TVendaEsperada esperada;
            TMoeda total;
            for (int k = 0; k < itens; ++k) {
                const QString barras = Codigo(caixa.Numero, v, k);
                a = Relogio::now();
                TQuery consulta(caixa.Conn);
                consulta.SetSQL(t.Produto);
                consulta.ParamByName(QStringLiteral("Codbarras")).SetAsString(barras);
                Empresa(consulta);
                consulta.Open();
                if (consulta.IsEmpty())
                    throw EBancoDados(QStringLiteral("produto %1 não encontrado").arg(barras));
                const int produto =
                    static_cast<int>(consulta.FieldByName(QStringLiteral("Codigo")).AsInteger());
                const TMoeda preco = consulta.FieldByName(QStringLiteral("Valor")).AsCurrency();
                const int fator =
                    static_cast<int>(consulta.FieldByName(QStringLiteral("fator_conversao")).AsInteger());
                const TMoeda totalItem = TMoeda::FromDouble(fator * preco.ToDouble());
                Gateway::Executar(caixa.Conn, t.Item, [&](TQuery &q) {
                    q.ParamByName(QStringLiteral("CodigoPedido")).SetAsInteger(venda);
                    q.ParamByName(QStringLiteral("Produto")).SetAsInteger(produto);
                    q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(fator);
                    q.ParamByName(QStringLiteral("QuantTela")).SetAsInteger(1);
                    q.ParamByName(QStringLiteral("ValorUnitario")).SetAsMoeda(preco);
                    q.ParamByName(QStringLiteral("Desconto")).SetAsMoeda(TMoeda());
                    q.ParamByName(QStringLiteral("Total")).SetAsMoeda(totalItem);
                    Empresa(q);
                    q.ParamByName(QStringLiteral("CodBarras")).SetAsString(barras);
                });
                Gateway::AbrirEm(caixa.Conn, grade, t.Itens, [&](TQuery &q) {
                    q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(venda);
                    Empresa(q);
                });
                // the running total over the grid, as the till shows it
                total = TMoeda();
                for (int i = 0; i < grade.RecordCount(); ++i)
                    total = total + grade.Campo(i, QStringLiteral("Total")).AsCurrency();
                caixa.RingUp.push_back(Ms(a, Relogio::now()));
                if (grade.RecordCount() != k + 1)
                    throw EBancoDados(QStringLiteral("a grade tem %1 itens, deveria ter %2")
                                          .arg(grade.RecordCount())
                                          .arg(k + 1));
                esperada.Unidades += fator;
            }
            esperada.Itens = itens;
            esperada.Total = total;

            // F7: closed in the one transaction, written off, the grid emptied
            a = Relogio::now();
            caixa.Conn.StartTransaction();
            try {
                Gateway::Executar(caixa.Conn, t.Alterar, [&](TQuery &q) {
                    q.ParamByName(QStringLiteral("Data")).SetAsDateTime(0);
                    q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(1);
                    q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
                    q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(0);
                    q.ParamByName(QStringLiteral("TotalPedido")).SetAsMoeda(total);
                    for (const char *p : {"Debito", "Credito", "Cheque", "Outros", "Pix", "Troco"})
                        q.ParamByName(QString::fromLatin1(p)).SetAsCurrency(0);
                    q.ParamByName(QStringLiteral("Dinheiro")).SetAsMoeda(total);
                    q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(venda);
                    Empresa(q);
                });
                caixa.Conn.Commit();
            } catch (...) {
                caixa.Conn.Rollback();
                throw;
            }
            Gateway::Executar(caixa.Conn, t.Baixa, [&](TQuery &q) {
                q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(venda);
                Empresa(q);
            });
            Gateway::AbrirEm(caixa.Conn, grade, t.Limpar, Empresa);
            caixa.Fechamento.push_back(Ms(a, Relogio::now()));
            caixa.Vendas.insert(venda, esperada);
        } catch (const std::exception &e) {
            if (caixa.Erros++ == 0)
                caixa.PrimeiroErro =
                    QStringLiteral("venda %1: %2").arg(venda).arg(QString::fromUtf8(e.what()));
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int nCaixas = Parametro(argc, argv, 1, "VAREKO_CARGA_CAIXAS", 8);
    const int nVendas = Parametro(argc, argv, 2, "VAREKO_CARGA_VENDAS", 500);
    const int nItens = Parametro(argc, argv, 3, "VAREKO_CARGA_ITENS", 20);

    QString erro = DbFixture::Ambiente();
    if (!erro.isEmpty() || !DbFixture::CriarBanco(Banco, &erro)) Falhar(erro);
    TConexao adm;
    adm.Configurar(DbFixture::Admin(Banco));
    adm.Conectar();
    auto sql = [&](const QString &s) { DbFixture::Executar(adm, s); };
    auto escalar = [&](const QString &s) { return DbFixture::Escalar(adm, s); };

    // 100,000 products, each sold by the unit ("20" + 11 digits) and by the box of 12 ("21" + the same)
    sql(QStringLiteral(
            "INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, unidade, Situacao, Quantidade, "
            "Custo, Margem, Maximo, Minimo, Categoria, DataCadastro, DataAtualizacao, ncm, csosn, "
            "cfop, CST) "
            "SELECT 1, CONCAT('PRODUTO ', LPAD(seq, 6, '0')), CONCAT('20', LPAD(seq, 11, '0')), 'UN', "
            "'A', 1000000, 0.50 + (seq % 5000) / 100, 30, 1000, 10, 'MERCEARIA', CURDATE(), NOW(), "
            "'19059090', '102', 5102, '00' FROM seq_1_to_%1")
            .arg(Produtos));
    sql(QStringLiteral(
        "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
        "SELECT 1, Codigo, 'UN', 1, CodigoBarras, 0 FROM Produto WHERE CodigoBarras LIKE '20%'"));
    sql(QStringLiteral(
        "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
        "SELECT 1, Codigo, 'CX', 12, CONCAT('21', SUBSTRING(CodigoBarras, 3)), 5 FROM Produto "
        "WHERE CodigoBarras LIKE '20%'"));
    sql(QStringLiteral("ANALYZE TABLE Produto, ProdutoEmbalagem"));
    const qlonglong produtos =
        escalar(QStringLiteral("SELECT COUNT(*) FROM Produto WHERE CodigoBarras LIKE '20%'")).toLongLong();
    const qlonglong estoqueAntes =
        escalar(QStringLiteral("SELECT SUM(Quantidade) FROM Produto")).toLongLong();
    const qlonglong kardexAntes = escalar(QStringLiteral("SELECT COUNT(*) FROM Kardex")).toLongLong();
    const qlonglong ultimaVenda =
        escalar(QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) FROM PedidoVenda")).toLongLong();

    const TTextos t{DbFixture::TextoChamada(QStringLiteral("SP_InserirPedidoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("SP_ConsultaPedidos")),
                    DbFixture::TextoChamada(QStringLiteral("SP_ConsultaProdutoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("SP_InserirItemPedidoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("SP_ConsultarItemPedidoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("SP_AlterarPedidoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("sp_BaixaEstoque")),
                    DbFixture::TextoChamada(QStringLiteral("SP_LimparItem"))};
    for (const QString *s :
         {&t.Inserir, &t.Pedidos, &t.Produto, &t.Item, &t.Itens, &t.Alterar, &t.Baixa, &t.Limpar})
        if (s->isEmpty()) Falhar(QStringLiteral("texto de chamada ausente do contrato"));

    // One register per till, each with its shift open; connections made before the threads start.
    std::vector<std::unique_ptr<TCaixa>> caixas;
    for (int c = 0; c < nCaixas; ++c) {
        auto caixa = std::make_unique<TCaixa>();
        caixa->Numero = c + 1;
        sql(QStringLiteral(
                "INSERT INTO Caixa (CodEmpresa, NomeCaixa, Localizacao) VALUES (1, 'CARGA %1', 'BENCH')")
                .arg(c + 1));
        caixa->Registro = escalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
        caixa->Conn.Configurar(DbFixture::Lumetra(Banco));
        caixa->Conn.Conectar();
        Gateway::Executar(
            caixa->Conn,
            QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
            [&](TQuery &q) {
                q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(caixa->Registro);
                q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(0);
                q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(100);
                Empresa(q);
            });
        caixas.push_back(std::move(caixa));
    }

    std::printf("Carga: %d caixas, cada um com %d vendas de %d itens, contra %lld produtos (%lld códigos de "
                "barras)\n",
                nCaixas, nVendas, nItens, produtos, produtos * 2);
    std::fflush(stdout);
    std::atomic<bool> largada{false};
    std::vector<std::thread> threads;
    for (auto &c : caixas)
        threads.emplace_back(Vender, std::ref(*c), std::cref(t), nVendas, nItens, std::ref(largada));
    const auto inicio = Relogio::now();
    largada = true;
    for (auto &th : threads)
        th.join();
    const double segundos = Ms(inicio, Relogio::now()) / 1000.0;

    // What the tills measured and what they sold.
    std::vector<double> ringUp, inicioVenda, fechamento;
    QHash<int, TVendaEsperada> esperadas;
    int erros = 0;
    qint64 unidades = 0, itensEsperados = 0;
    for (auto &c : caixas) {
        ringUp.insert(ringUp.end(), c->RingUp.begin(), c->RingUp.end());
        inicioVenda.insert(inicioVenda.end(), c->Inicio.begin(), c->Inicio.end());
        fechamento.insert(fechamento.end(), c->Fechamento.begin(), c->Fechamento.end());
        for (auto it = c->Vendas.cbegin(); it != c->Vendas.cend(); ++it) {
            esperadas.insert(it.key(), it.value());
            unidades += it.value().Unidades;
            itensEsperados += it.value().Itens;
        }
        erros += c->Erros;
        if (c->Erros)
            std::printf("  caixa %d: %d erros; o primeiro: %s\n", c->Numero, c->Erros,
                        qPrintable(c->PrimeiroErro));
        c->Conn.Desconectar();
    }
    for (auto *v : {&ringUp, &inicioVenda, &fechamento})
        std::sort(v->begin(), v->end());

    // Every sale as the database holds it.
    TQuery q(adm);
    q.SetSQL(QStringLiteral(
                 "SELECT p.Codigo, p.Estatus, p.EstoqueBaixado, p.TotalPedido, COUNT(i.CodItem) AS Itens, "
                 "COUNT(DISTINCT i.CodItem) AS Distintos, COALESCE(SUM(i.Total), 0) AS SomaItens, "
                 "COALESCE(MAX(i.CodItem), 0) AS Maior, "
                 "(SELECT COUNT(*) FROM Kardex k WHERE k.Pedido = p.Codigo AND k.Tipo = 'V') AS Kardex "
                 "FROM PedidoVenda p LEFT JOIN ItemPedidoVenda i ON i.CodEmpresa = p.CodEmpresa AND "
                 "i.CodPedido = p.Codigo WHERE p.CodEmpresa = 1 AND p.Codigo > %1 GROUP BY p.Codigo")
                 .arg(ultimaVenda));
    q.Open();
    TMemTable &r = q.Resultado();
    int perdidas = 0, erradas = 0, estranhas = 0;
    QStringList exemplos;
    for (int i = 0; i < r.RecordCount(); ++i) {
        const int venda = static_cast<int>(r.Campo(i, QStringLiteral("Codigo")).AsInteger());
        const auto it = esperadas.constFind(venda);
        if (it == esperadas.cend()) {
            ++estranhas; // a sale no till finished (an error half-way) or knew of
            continue;
        }
        const qint64 n = r.Campo(i, QStringLiteral("Itens")).AsInteger();
        const bool ok = r.Campo(i, QStringLiteral("Estatus")).AsString() == u"FECHADO" &&
                        r.Campo(i, QStringLiteral("EstoqueBaixado")).AsInteger() == 1 && n == it->Itens &&
                        r.Campo(i, QStringLiteral("Distintos")).AsInteger() == n &&
                        r.Campo(i, QStringLiteral("Maior")).AsInteger() == n &&
                        r.Campo(i, QStringLiteral("Kardex")).AsInteger() == n &&
                        r.Campo(i, QStringLiteral("SomaItens")).AsCurrency() == it->Total &&
                        r.Campo(i, QStringLiteral("TotalPedido")).AsCurrency() == it->Total;
        if (!ok) {
            ++erradas;
            if (exemplos.size() < 5) exemplos << QString::number(venda);
        }
    }
    QSet<int> noBanco;
    for (int i = 0; i < r.RecordCount(); ++i)
        noBanco.insert(static_cast<int>(r.Campo(i, QStringLiteral("Codigo")).AsInteger()));
    for (auto it = esperadas.cbegin(); it != esperadas.cend(); ++it)
        if (!noBanco.contains(it.key())) ++perdidas;
    const qlonglong baixado =
        estoqueAntes - escalar(QStringLiteral("SELECT SUM(Quantidade) FROM Produto")).toLongLong();
    const qlonglong kardex =
        escalar(QStringLiteral("SELECT COUNT(*) FROM Kardex")).toLongLong() - kardexAntes;

    const double mediana = Percentil(ringUp, 0.5);
    std::printf("  %zu registros de item, %zu vendas em %.1f s: %.0f itens/s, %.1f vendas/s\n", ringUp.size(),
                fechamento.size(), segundos, static_cast<double>(ringUp.size()) / segundos,
                static_cast<double>(fechamento.size()) / segundos);
    auto linha = [](const char *nome, const std::vector<double> &v) {
        std::printf("  %-44s p50 %7.2f  p90 %7.2f  p99 %7.2f  máx %8.2f ms\n", nome, Percentil(v, 0.5),
                    Percentil(v, 0.9), Percentil(v, 0.99), v.empty() ? 0 : v.back());
    };
    linha("registro de um item (consulta, inclusão, grade)", ringUp);
    linha("início da venda (inclusão, consulta dos pedidos)", inicioVenda);
    linha("fechamento (transação, baixa, limpeza da grade)", fechamento);
    std::printf("  erros: %d; vendas conferidas no banco: %lld, perdidas %d, com itens ou totais errados %d, "
                "a mais %d%s%s\n",
                erros, static_cast<long long>(r.RecordCount()), perdidas, erradas, estranhas,
                exemplos.isEmpty() ? "" : " (por exemplo ",
                exemplos.isEmpty() ? "" : qPrintable(exemplos.join(u',') + u')'));
    std::printf("  itens: %lld esperados, %lld no livro de estoque; unidades baixadas: %lld esperadas, %lld "
                "no estoque\n",
                static_cast<long long>(itensEsperados), kardex, static_cast<long long>(unidades), baixado);
    const bool integro = erros == 0 && perdidas == 0 && erradas == 0 && estranhas == 0 &&
                         kardex == itensEsperados && baixado == unidades &&
                         esperadas.size() == nCaixas * nVendas;
    std::printf("  sem erro, sem item perdido ou dobrado: %s\n", integro ? "ok" : "FALHOU");
    std::printf("  mediana do registro de um item %.2f ms  [meta < 10 ms] %s\n", mediana,
                mediana < 10 ? "ok" : "ACIMA");
    return integro ? 0 : 1;
}
