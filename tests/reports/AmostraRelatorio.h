/*
 * Builds in-memory tables and report templates with figures known in advance, so that tests can
 * compare exported output with exact texts. The flow runs from a filled table, through a template
 * that keeps a pointer or reference to it, to a prepared report made of pages of positioned items.
 * One path makes a table as large as the caller asks for, with a hand-laid template; the other
 * fills five fixed tables for the templates of ModelosRelatorio. Tables must be loaded before a
 * report is prepared from them.
 */
#pragma once
// A small sales-like table and a template over it, for the renderer and export tests.
#include "UDataHora.h"
#include "UMemTable.h"
#include "UModelosRelatorio.h"
#include "URelatorio.h"

#include <cmath>

namespace Amostra {

// `pedidos` orders of `itens` items each; item totals in money (ten-thousandths), 12,34 + order + item.
inline void Vendas(TMemTable &t, int pedidos, int itens) {
    // A flat list of cells, five per row, in the order of the columns declared below; a value
    // added here needs its column there, or every later cell shifts.
    std::vector<QVariant> c;
    // Rows come out grouped by order number, which the group band on Pedido in Modelo relies on to
    // open one group per order.
    for (int p = 1; p <= pedidos; ++p)
        for (int i = 1; i <= itens; ++i) {
            c.push_back(qlonglong(p));
            c.push_back(QStringLiteral("Produto %1 ação").arg(i));
            c.push_back(double(i));
            // Order 1, item 3 gives 123400 + 10000 + 300 = 133700, shown as 13,37. With seven
            // items, order 1 adds up to 7 × 13,34 + 0,28 = 93,66.
            c.push_back(qlonglong(123400 + p * 10000 + i * 100)); // 12,34 + p + i/100
            c.push_back(DataHora::Encode(2026, 12, 1, 10, 30, 0));
        }
    t.Carregar({{QStringLiteral("Pedido"), TTipoCampo::Inteiro},
                {QStringLiteral("Produto"), TTipoCampo::Texto, 150},
                {QStringLiteral("Quantidade"), TTipoCampo::Real},
                {QStringLiteral("Total"), TTipoCampo::Moeda},
                {QStringLiteral("Data"), TTipoCampo::DataHora}},
               std::move(c));
}

// Group footer sums at x 150 (page x 160), the grand total at x 120 (page x 130).
inline TRelatorio Modelo(TMemTable &t) {
    // The report holds the address of the caller's table, not the rows, so the table has to stay
    // alive and in place until the report has been prepared.
    TRelatorio r;
    r.Nome = QStringLiteral("Relatório de Teste");
    r.Tabela = &t;
    // Banda opens a band of the given height, and the Memo and Barra calls that follow fill it,
    // with x and y counted from the band's own corner. Moving a line past another Banda call moves
    // it to another band.
    r.Banda(TTipoBanda::TituloRelatorio, 20);
    r.Memo(0, 0, 190, 8, QStringLiteral("RELATÓRIO DE TESTE"), 12, true, Qt::AlignCenter);
    r.Memo(0, 10, 190, 5, QStringLiteral("Período: [Dtaini] à [Dtafim]"));
    r.Banda(TTipoBanda::CabecalhoPagina, 6);
    r.Memo(0, 0, 60, 5, QStringLiteral("Produto"), 10, true);
    r.Banda(TTipoBanda::CabecalhoGrupo, 12).CampoGrupo = QStringLiteral("Pedido");
    // Bandas.back() is still the group header just opened, so this must come before the next Banda
    // call.
    r.Bandas.back().ManterJunto = true;
    r.Memo(0, 0, 60, 5, QStringLiteral("Venda: [Pedido]"), 10, true);
    r.Memo(60, 0, 60, 5, QStringLiteral("[Data]"));
    r.Banda(TTipoBanda::Dados, 5);
    r.Memo(0, 0, 100, 5, QStringLiteral("[Produto]"), 9);
    r.Memo(100, 0, 20, 5, QStringLiteral("[Quantidade]"), 9, false, Qt::AlignCenter);
    r.Memo(170, 0, 20, 5, QStringLiteral("[Total]"), 9, false, Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("%2.2n"));
    r.Banda(TTipoBanda::RodapeGrupo, 8);
    // The same expression as in the summary band below, but placed in a group footer it sums one
    // order.
    r.Memo(150, 0, 40, 5, QStringLiteral("[SUM(Total)]"), 10, true, Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("%2.2n"));
    r.Barra(0, 6, 190, 1, Qt::darkGray);
    r.Banda(TTipoBanda::Sumario, 8);
    r.Memo(90, 0, 30, 5, QStringLiteral("Total das Vendas"), 10, true);
    // In the summary band the sum covers the whole table: 30 orders of 7 items give 30 × 86,66 + 7
    // × 465 = 5.854,80.
    r.Memo(120, 0, 70, 5, QStringLiteral("[SUM(Total)]"), 10, true, Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("%2.2n"));
    r.Banda(TTipoBanda::RodapePagina, 6);
    r.Memo(0, 0, 190, 5, QStringLiteral("[PAGE#]"), 10, false, Qt::AlignCenter);
    // Values for the [Dtaini] and [Dtafim] marks of the title band. They only label the period and
    // filter no rows here.
    r.DefinirData(QStringLiteral("Dtaini"), DataHora::Encode(2026, 12, 1));
    r.DefinirData(QStringLiteral("Dtafim"), DataHora::Encode(2026, 12, 15));
    return r;
}

// Texts of the items of a prepared report at page x (millimetres), in page order.
inline std::vector<const TItem *> NaColuna(const TRelatorioPreparado &r, double x) {
    // The pointers refer to items inside r, so they are valid only while that report lives and its
    // pages are unchanged. The x compared is the page's, which includes the margin: a memo at 120
    // is found at 130.
    std::vector<const TItem *> v;
    for (const TPagina &p : r.Paginas)
        for (const TItem &i : p.Itens)
            if (i.Tipo == TTipoItem::Texto && std::abs(i.X - x) < 0.01) v.push_back(&i);
    return v;
}

// The five report templates over a few rows each, shaped as their procedures return them: amounts with
// decimals and thousands, a negative balance, texts with accents and the CSV separator.
struct TCincoRelatorios {
    // The templates are built over these members, so this object must outlive any template not yet
    // prepared. Inside the struct, Vendas names the table and hides the function of the same name
    // above.
    TMemTable Vendas, Fechamento, CurvaABC, Cancelados, Estoque;

    // Rounds instead of truncating, because a decimal such as 25.87 has no exact double and its
    // product could fall just under 258700. Negative amounts work too: -26.97 becomes -269700.
    static QVariant M(double v) { return qlonglong(std::llround(v * 10000)); } // money cell

    TCincoRelatorios() {
        using C = TColuna;
        // Thirteen cells per row, in the order of the columns passed to Carregar after the loop.
        std::vector<QVariant> v;
        const double precos[] = {25.87, 1234.56};
        for (int p = 1; p <= 2; ++p)
            for (int i = 0; i < 2; ++i) {
                // Item 0 is 1 × 25,87 without discount; item 1 is 2,5 × 1.234,56 - 0,50 =
                // 3.085,90. Each order is therefore 3.111,77 and the two together 6.223,54,
                // figures the export tests look for.
                const double qtd = i ? 2.5 : 1;
                v.insert(v.end(), {qlonglong(p), QStringLiteral("789100010001%1").arg(i),
                                   QStringLiteral("José Operador"), QStringLiteral("Dinheiro"), qlonglong(1),
                                   QStringLiteral("Produto %1 ação").arg(i), qtd, M(i * 0.5), M(precos[i]),
                                   M(qtd * precos[i] - i * 0.5), M(0),
                                   DataHora::Encode(2026, 12, 1, 9, 30, p), QStringLiteral("CAIXA 01")});
            }
        Vendas.Carregar({C{"Pedido", TTipoCampo::Inteiro}, C{"CodBarras"}, C{"Operador"}, C{"Pagamento"},
                         C{"Caixa", TTipoCampo::Inteiro}, C{"Produto"}, C{"Quantidade", TTipoCampo::Real},
                         C{"Desconto", TTipoCampo::Moeda}, C{"ValorUnitario", TTipoCampo::Moeda},
                         C{"Total", TTipoCampo::Moeda}, C{"TotalPedido", TTipoCampo::Moeda},
                         C{"Data", TTipoCampo::DataHora}, C{"NomeCaixa"}},
                        std::move(v));
        // One row whose amounts agree: the opening value and the payments add up to Entradas,
        // 1475.75; Sangria and Troco to Saidas, 23; and the difference is Fechamento, 1452.75.
        Fechamento.Carregar(
            {C{"NomeCaixa"}, C{"ValorInicial", TTipoCampo::Moeda}, C{"Dinheiro", TTipoCampo::Moeda},
             C{"Pix", TTipoCampo::Moeda}, C{"Debito", TTipoCampo::Moeda}, C{"Credito", TTipoCampo::Moeda},
             C{"Cheque", TTipoCampo::Moeda}, C{"Outros", TTipoCampo::Moeda}, C{"Sangria", TTipoCampo::Moeda},
             C{"Troco", TTipoCampo::Moeda}, C{"Entradas", TTipoCampo::Moeda}, C{"Saidas", TTipoCampo::Moeda},
             C{"Fechamento", TTipoCampo::Moeda}, C{"DataHoraMovimento", TTipoCampo::DataHora},
             C{"DataFechamento", TTipoCampo::DataHora}},
            {QStringLiteral("CAIXA 01"), M(100), M(1250.5), M(30.25), M(40), M(50), M(0), M(5), M(20), M(3),
             M(1475.75), M(23), M(1452.75), DataHora::Encode(2026, 12, 1, 8),
             DataHora::Encode(2026, 12, 1, 18)});
        // Rows run by falling quantity, not by code, so a reordering would show. The bar codes are
        // text columns, and the quantities mix whole and fractional numbers.
        CurvaABC.Carregar(
            {C{"CodigoBarras"}, C{"Descricao"}, C{"TotalQuantidade", TTipoCampo::Real}, C{"Classe"}},
            {QStringLiteral("7891000100035"), QStringLiteral("AÇÚCAR REFINADO 1KG"), 180.0,
             QStringLiteral("A"), QStringLiteral("7891000100011"), QStringLiteral("ARROZ 5KG"), 62.5,
             QStringLiteral("B"), QStringLiteral("7891000100028"), QStringLiteral("FEIJÃO 1KG"), 3.0,
             QStringLiteral("C")});
        // The first reason holds both a semicolon and double quotes, so a CSV writer has to quote
        // the field and double the quotes inside it.
        Cancelados.Carregar(
            {C{"Controle", TTipoCampo::Inteiro}, C{"Data", TTipoCampo::DataHora}, C{"Operador"},
             C{"Caixa", TTipoCampo::Inteiro}, C{"MotivoCancelamento"}, C{"NomeCaixa"}},
            {qlonglong(3001), DataHora::Encode(2026, 12, 3, 14, 5), QStringLiteral("Maria"), qlonglong(1),
             QStringLiteral("Cliente desistiu; \"sem troco\""), QStringLiteral("CAIXA 01"), qlonglong(3002),
             DataHora::Encode(2026, 12, 4, 9), QStringLiteral("João"), qlonglong(1),
             QStringLiteral("Preço errado"), QStringLiteral("CAIXA 01")});
        // Each balance is quantity times unit price, with -3 × 8,99 = -26,97 as the negative one.
        // The three add up to 25.954,12.
        Estoque.Carregar({C{"Codigo", TTipoCampo::Inteiro}, C{"Descricao"},
                          C{"EstoqueAtual", TTipoCampo::Inteiro}, C{"ValorUnit", TTipoCampo::Moeda},
                          C{"SaldoEstoque", TTipoCampo::Moeda}},
                         {qlonglong(1), QStringLiteral("Arroz 5kg"), qlonglong(1200), M(21.5), M(25800),
                          qlonglong(2), QStringLiteral("Feijão"), qlonglong(-3), M(8.99), M(-26.97),
                          qlonglong(3), QStringLiteral("Óleo"), qlonglong(7), M(25.87), M(181.09)});
    }

    // Every report prepared, by name.
    std::vector<std::pair<QString, TRelatorioPreparado>> Preparados() {
        // Takes the template by value, so it can set the dates on the temporary a model function
        // returns, and prepares it in the same step.
        const auto periodo = [](TRelatorio r) {
            r.DefinirData(QStringLiteral("Dtaini"), DataHora::Encode(2026, 12, 1));
            r.DefinirData(QStringLiteral("Dtafim"), DataHora::Encode(2026, 12, 31));
            return r.Preparar();
        };
        // The order is part of the contract: the export tests pick a report by its index here,
        // from 0 for vendas to 4 for estoque.
        return {{QStringLiteral("vendas"), periodo(ModelosRelatorio::Vendas(Vendas))},
                {QStringLiteral("fechamento"), ModelosRelatorio::Fechamento(Fechamento).Preparar()},
                {QStringLiteral("abc"), periodo(ModelosRelatorio::CurvaABC(CurvaABC))},
                {QStringLiteral("cancelados"), periodo(ModelosRelatorio::Cancelados(Cancelados))},
                {QStringLiteral("estoque"), ModelosRelatorio::Estoque(Estoque).Preparar()}};
    }
};

} // namespace Amostra
