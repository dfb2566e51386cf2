#pragma once
// A small sales-like table and a template over it, for the renderer and export tests.
#include "UDataHora.h"
#include "UMemTable.h"
#include "URelatorio.h"

namespace Amostra {

// `pedidos` orders of `itens` items each; item totals in money (ten-thousandths), 12,34 + order + item.
inline void Vendas(TMemTable &t, int pedidos, int itens) {
    std::vector<QVariant> c;
    for (int p = 1; p <= pedidos; ++p)
        for (int i = 1; i <= itens; ++i) {
            c.push_back(qlonglong(p));
            c.push_back(QStringLiteral("Produto %1 ação").arg(i));
            c.push_back(double(i));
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
    TRelatorio r;
    r.Nome = QStringLiteral("Relatório de Teste");
    r.Tabela = &t;
    r.Banda(TTipoBanda::TituloRelatorio, 20);
    r.Memo(0, 0, 190, 8, QStringLiteral("RELATÓRIO DE TESTE"), 12, true, Qt::AlignCenter);
    r.Memo(0, 10, 190, 5, QStringLiteral("Período: [Dtaini] à [Dtafim]"));
    r.Banda(TTipoBanda::CabecalhoPagina, 6);
    r.Memo(0, 0, 60, 5, QStringLiteral("Produto"), 10, true);
    r.Banda(TTipoBanda::CabecalhoGrupo, 12).CampoGrupo = QStringLiteral("Pedido");
    r.Bandas.back().ManterJunto = true;
    r.Memo(0, 0, 60, 5, QStringLiteral("Venda: [Pedido]"), 10, true);
    r.Memo(60, 0, 60, 5, QStringLiteral("[Data]"));
    r.Banda(TTipoBanda::Dados, 5);
    r.Memo(0, 0, 100, 5, QStringLiteral("[Produto]"), 9);
    r.Memo(100, 0, 20, 5, QStringLiteral("[Quantidade]"), 9, false, Qt::AlignCenter);
    r.Memo(170, 0, 20, 5, QStringLiteral("[Total]"), 9, false, Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("%2.2n"));
    r.Banda(TTipoBanda::RodapeGrupo, 8);
    r.Memo(150, 0, 40, 5, QStringLiteral("[SUM(Total)]"), 10, true, Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("%2.2n"));
    r.Barra(0, 6, 190, 1, Qt::darkGray);
    r.Banda(TTipoBanda::Sumario, 8);
    r.Memo(90, 0, 30, 5, QStringLiteral("Total das Vendas"), 10, true);
    r.Memo(120, 0, 70, 5, QStringLiteral("[SUM(Total)]"), 10, true, Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("%2.2n"));
    r.Banda(TTipoBanda::RodapePagina, 6);
    r.Memo(0, 0, 190, 5, QStringLiteral("[PAGE#]"), 10, false, Qt::AlignCenter);
    r.DefinirData(QStringLiteral("Dtaini"), DataHora::Encode(2026, 12, 1));
    r.DefinirData(QStringLiteral("Dtafim"), DataHora::Encode(2026, 12, 15));
    return r;
}

// Texts of the items of a prepared report at page x (millimetres), in page order.
inline std::vector<const TItem *> NaColuna(const TRelatorioPreparado &r, double x) {
    std::vector<const TItem *> v;
    for (const TPagina &p : r.Paginas)
        for (const TItem &i : p.Itens)
            if (i.Tipo == TTipoItem::Texto && std::abs(i.X - x) < 0.01) v.push_back(&i);
    return v;
}

} // namespace Amostra
