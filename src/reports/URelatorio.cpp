/*
 * Lays out a banded report over a table into pages of positioned items. The TRelatorio builders
 * collect bands and their objects; Preparar hands them to a TPreparador, whose constructor
 * compiles memo texts into parts and registers the columns they sum. Executar then walks the rows
 * once, adding to the sums, detecting group changes, breaking pages and printing bands at a
 * running height Y. Compilation has to finish before the first row, or a sum used only in a later
 * band would miss rows. Neighbouring rows with equal group values form a group, so the table must
 * arrive ordered by that column.
 */
#include "URelatorio.h"

#include "UDataHora.h"
#include "UFormatacao.h"
#include "UProgresso.h"

#include <QDateTime>
#include <cmath>

namespace {

// "%w.dn": the decimals d; -1 when the memo has no number format.
int CasasDoFormato(const QString &formato) {
    // For "%2.2n" the dot is at 2 and the text between it and the n is "2", so the result is 2.
    // Without a dot it is 0, "%2.n" gives -1 because nothing parses, and larger counts are capped
    // at 10.
    if (!formato.startsWith(u'%') || !formato.endsWith(u'n')) return -1;
    const qsizetype ponto = formato.indexOf(u'.');
    if (ponto < 0) return 0;
    bool ok = false;
    const int casas = formato.mid(ponto + 1, formato.size() - ponto - 2).toInt(&ok);
    return ok ? std::clamp(casas, 0, 10) : -1;
}

QString MascaraDe(int casas) {
    return casas > 0 ? QStringLiteral("#,##0.") + QString(casas, u'0') : QStringLiteral("#,##0");
}

// A sum over a column: exact (ten-thousandths) for money and integers, a double otherwise.
struct TSoma {
    int Coluna = -1;
    bool Exata = false;
    qint64 GrupoExato = 0, TotalExato = 0;
    double GrupoReal = 0, TotalReal = 0;

    void Somar(const QVariant &v, TTipoCampo tipo) {
        if (!v.isValid()) return;
        if (Exata) {
            // Money cells already hold ten-thousandths, so an integer is scaled to match: 3 adds
            // 30000, the same as 3.0000 in money.
            const qint64 raw = tipo == TTipoCampo::Moeda ? v.toLongLong() : v.toLongLong() * 10000;
            GrupoExato += raw;
            TotalExato += raw;
        } else {
            const double d = v.toDouble();
            GrupoReal += d;
            TotalReal += d;
        }
    }
    void Zerar() {
        GrupoExato = 0;
        GrupoReal = 0;
    }
};

// One piece of a memo's text. Texto holds the literal for Fixo and the variable's name for
// Variavel; Indice points into the columns for Campo and into Somas for Soma.
struct TParte {
    enum TTipo { Fixo, Campo, Variavel, Data, Hora, Pagina, Soma } Tipo = Fixo;
    QString Texto;
    int Indice = -1; // column, or sum
};

// An object ready to print. Objeto points into the template, so the bands must not change while a
// report is being prepared.
struct TMemoCompilado {
    const TObjeto *Objeto = nullptr;
    std::vector<TParte> Partes;
    quint16 Estilo = 0;
    int Casas = -1;
    quint32 Forma = 0; // in the prepared report's dictionary (not for a chart)
};

struct TBandaCompilada {
    const TBanda *Banda = nullptr;
    std::vector<TMemoCompilado> Memos;
};

// Which figure a SUM prints: Grupo the current group's, Total everything added so far. Only group
// footers are printed with Grupo.
enum class TEscopo { Grupo, Total };

class TPreparador {
public:
    TPreparador(const TRelatorio &r, TRelatorioPreparado &saida, TProgresso *progresso)
        : R(r), S(saida), Progresso(progresso), Tabela(*r.Tabela) {
        // The clock is read once, so every page shows the same date and time even in a long run.
        const QDateTime agora = QDateTime::currentDateTime();
        Hoje = agora.date().toString(QStringLiteral("dd/MM/yyyy"));
        Agora = agora.time().toString(QStringLiteral("hh:mm:ss"));
        for (const TBanda &b : R.Bandas) {
            TBandaCompilada c = Compilar(b);
            switch (b.Tipo) {
            case TTipoBanda::TituloRelatorio:
                Titulo = std::move(c);
                break;
            case TTipoBanda::CabecalhoPagina:
                CabPagina = std::move(c);
                break;
            case TTipoBanda::CabecalhoGrupo:
                CabGrupo = std::move(c);
                break;
            case TTipoBanda::Dados:
                Dados = std::move(c);
                break;
            case TTipoBanda::RodapeGrupo:
                RodGrupo = std::move(c);
                break;
            case TTipoBanda::Sumario:
                Sumario = std::move(c);
                break;
            case TTipoBanda::RodapePagina:
                RodPagina = std::move(c);
                break;
            }
        }
        if (CabGrupo.Banda) ColunaGrupo = Tabela.IndiceCampo(CabGrupo.Banda->CampoGrupo);
    }

    // Prints everything in one pass and returns false when the operator stops it, with S then left
    // half filled. With an empty table the loop is skipped and the page footer and summary get row
    // -1, for which column values come out blank.
    bool Executar() {
        const int n = Tabela.RecordCount();
        NovaPagina(-1, true);
        for (int r = 0; r < n; ++r) {
            if (CabGrupo.Banda && (r == 0 || MudouGrupo(r))) {
                // The old group's footer takes its last row, r - 1, and must come before Zerar and
                // before row r is added, while the sums still hold that group.
                if (r > 0 && RodGrupo.Banda) Imprimir(RodGrupo, r - 1, TEscopo::Grupo);
                for (TSoma &s : Somas)
                    s.Zerar();
                const double hCab = CabGrupo.Banda->Altura;
                const double hDados = Dados.Banda ? Dados.Banda->Altura : 0;
                // Asks for the whole group at once: a header of 8, five rows of 5 and a footer of
                // 6 need 39. A group taller than a page just starts on a fresh one and breaks at
                // its rows.
                if (CabGrupo.Banda->ManterJunto) {
                    const double hRod = RodGrupo.Banda ? RodGrupo.Banda->Altura : 0;
                    Garantir(hCab + hDados * ContarGrupo(r) + hRod, r);
                }
                // Keeps a header from standing alone at the foot of a page without its first row.
                Garantir(hCab + hDados, r);
                Imprimir(CabGrupo, r, TEscopo::Total);
            }
            // The row is added before its band prints, so a SUM in the data band is a running
            // total that includes the row itself.
            for (TSoma &s : Somas)
                s.Somar(Tabela.Celula(r, s.Coluna), Tabela.Colunas()[s.Coluna].Tipo);
            if (Dados.Banda) {
                Garantir(Dados.Banda->Altura, r);
                Imprimir(Dados, r, TEscopo::Total);
            }
            if (Progresso && (r & 1023) == 0 && !Progresso->Passo(r, n)) return false;
        }
        const int ultima = n - 1;
        if (n > 0 && CabGrupo.Banda && RodGrupo.Banda) Imprimir(RodGrupo, ultima, TEscopo::Grupo);
        if (Sumario.Banda) {
            Garantir(Sumario.Banda->Altura, ultima);
            Imprimir(Sumario, ultima, TEscopo::Total);
        }
        FecharPagina(ultima);
        S.Paginas.back().Itens.Ajustar();
        S.Dicionario()->Fechar();
        if (Progresso && !Progresso->Passo(n, n)) return false;
        return true;
    }

private:
    const TRelatorio &R;
    TRelatorioPreparado &S;
    TProgresso *Progresso;
    const TMemTable &Tabela;
    QString Hoje, Agora;
    TBandaCompilada Titulo, CabPagina, CabGrupo, Dados, RodGrupo, Sumario, RodPagina;
    std::vector<TSoma> Somas;
    int ColunaGrupo = -1;
    double Y = 0;
    double InicioCorpo = 0;

    // The lowest point Garantir accepts for a band: a page of 297 with a bottom margin of 10 and a
    // footer of 8 gives 279, which is also where FecharPagina puts the footer.
    double Limite() const {
        return R.AlturaPagina - R.MargemBase - (RodPagina.Banda ? RodPagina.Banda->Altura : 0);
    }

    // Memos summing the same column share one entry. An index is handed out rather than a pointer
    // because Somas can reallocate as it grows.
    int IndiceSoma(int coluna) {
        for (std::size_t i = 0; i < Somas.size(); ++i)
            if (Somas[i].Coluna == coluna) return static_cast<int>(i);
        TSoma s;
        s.Coluna = coluna;
        const TTipoCampo t = Tabela.Colunas()[static_cast<std::size_t>(coluna)].Tipo;
        s.Exata = t == TTipoCampo::Moeda || t == TTipoCampo::Inteiro;
        Somas.push_back(s);
        return static_cast<int>(Somas.size() - 1);
    }

    // Splits a memo's text at its brackets: "Total: [SUM(Valor)]" becomes the fixed "Total: " and
    // a sum over Valor, if the table has that column. A bracket left open makes the rest fixed
    // text. Finding a sum also registers its column in Somas, so this must run before any row is
    // read.
    std::vector<TParte> Partes(const QString &texto) {
        std::vector<TParte> partes;
        qsizetype i = 0;
        while (i < texto.size()) {
            const qsizetype abre = texto.indexOf(u'[', i);
            const qsizetype fecha = abre < 0 ? -1 : texto.indexOf(u']', abre);
            if (abre < 0 || fecha < 0) {
                partes.push_back({TParte::Fixo, texto.mid(i), -1});
                break;
            }
            if (abre > i) partes.push_back({TParte::Fixo, texto.mid(i, abre - i), -1});
            const QString expr = texto.mid(abre + 1, fecha - abre - 1).trimmed();
            const QString maiusc = expr.toUpper();
            TParte p;
            // The order of the tests settles name clashes: the keywords win over variables, and
            // variables over columns.
            if (maiusc == u"DATE")
                p.Tipo = TParte::Data;
            else if (maiusc == u"TIME")
                p.Tipo = TParte::Hora;
            else if (maiusc == u"PAGE" || maiusc == u"PAGE#")
                p.Tipo = TParte::Pagina;
            else if (maiusc.startsWith(u"SUM(") && maiusc.endsWith(u')') &&
                     Tabela.TemCampo(expr.mid(4, expr.size() - 5).trimmed())) {
                p.Tipo = TParte::Soma;
                p.Indice = IndiceSoma(Tabela.IndiceCampo(expr.mid(4, expr.size() - 5).trimmed()));
            } else if (R.Variaveis.contains(expr)) {
                p.Tipo = TParte::Variavel;
                p.Texto = expr;
            } else if (Tabela.TemCampo(expr)) {
                p.Tipo = TParte::Campo;
                p.Indice = Tabela.IndiceCampo(expr);
            } else {
                p.Texto = texto.mid(abre, fecha - abre + 1); // unknown: shown as written
            }
            partes.push_back(p);
            i = fecha + 1;
        }
        return partes;
    }

    TBandaCompilada Compilar(const TBanda &b) {
        TBandaCompilada c;
        c.Banda = &b;
        for (const TObjeto &o : b.Objetos) {
            TMemoCompilado m;
            m.Objeto = &o;
            if (o.Tipo == TObjeto::Memo) {
                m.Casas = CasasDoFormato(o.Formato);
                if (!o.Calculo) m.Partes = Partes(o.Texto);
                TEstilo e;
                e.Familia = o.Fonte;
                e.Pontos = static_cast<float>(o.Pontos);
                e.Negrito = o.Negrito;
                e.Alinhamento = static_cast<quint16>(o.Alinhamento.toInt());
                e.Cor = o.Cor.rgba();
                e.Casas = static_cast<qint8>(m.Casas);
                m.Estilo = S.IndiceEstilo(e);
            }
            // The form is made without a height on the page, so Y is zeroed and supplied at each
            // print. A chart gets no form here, since its Valor is the chart's index, known only
            // when it prints.
            TItem molde = Molde(o, m.Estilo);
            molde.Y = 0;
            if (o.Tipo != TObjeto::Pizza) m.Forma = S.Dicionario()->Forma(molde);
            c.Memos.push_back(std::move(m));
        }
        return c;
    }

    // Compares with the row before, so r must be at least 1; Executar tests r == 0 first. With no
    // group column the whole table is one group.
    bool MudouGrupo(int r) const {
        if (ColunaGrupo < 0) return false;
        return Tabela.Celula(r, ColunaGrupo) != Tabela.Celula(r - 1, ColunaGrupo);
    }
    int ContarGrupo(int r) const {
        int fim = r + 1;
        while (fim < Tabela.RecordCount() && !MudouGrupo(fim))
            ++fim;
        return fim - r;
    }

    QString Numero(double v, int casas) const {
        return casas >= 0 ? Formatacao::FormatN(v, casas) : Formatacao::FloatToStr(v);
    }

    // The text of one expression; `valor` gets its number (NaN when it is no number).
    QString Valor(const TParte &p, int linha, int casas, TEscopo escopo, double &valor) const {
        valor = std::nan("");
        switch (p.Tipo) {
        case TParte::Fixo:
            return p.Texto;
        case TParte::Data:
            return Hoje;
        case TParte::Hora:
            return Agora;
        case TParte::Pagina:
            return QString::number(S.PageCount());
        case TParte::Variavel: {
            const QString v = R.Variaveis.value(p.Texto);
            // Strips the quotes of a text literal and undoubles those inside: 'a''b' gives a'b.
            // DefinirData stores its dates in this quoted form.
            if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\''))
                return v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            return v;
        }
        case TParte::Soma: {
            const TSoma &s = Somas[static_cast<std::size_t>(p.Indice)];
            // With a number format, exact sums reach the formatter as TMoeda, so the printed
            // figure is not taken from a double.
            if (s.Exata) {
                const TMoeda m = TMoeda::FromRaw(escopo == TEscopo::Grupo ? s.GrupoExato : s.TotalExato);
                valor = m.ToDouble();
                return casas >= 0 ? Formatacao::FormatFloat(MascaraDe(casas), m)
                                  : Formatacao::FloatToStr(valor);
            }
            valor = escopo == TEscopo::Grupo ? s.GrupoReal : s.TotalReal;
            return Numero(valor, casas);
        }
        case TParte::Campo: {
            if (linha < 0) return {};
            const QVariant &v = Tabela.Celula(linha, p.Indice);
            if (!v.isValid()) return {};
            switch (Tabela.Colunas()[static_cast<std::size_t>(p.Indice)].Tipo) {
            case TTipoCampo::Texto:
                return v.toString();
            case TTipoCampo::Inteiro:
                valor = static_cast<double>(v.toLongLong());
                return casas >= 0 ? Numero(valor, casas) : QString::number(v.toLongLong());
            case TTipoCampo::Real:
                valor = v.toDouble();
                return Numero(valor, casas);
            case TTipoCampo::Moeda: {
                const TMoeda m = TMoeda::FromRaw(v.toLongLong());
                valor = m.ToDouble();
                return casas >= 0 ? Formatacao::FormatFloat(MascaraDe(casas), m)
                                  : Formatacao::FloatToStr(valor);
            }
            case TTipoCampo::DataHora:
                return DataHora::ToText(v.toDouble());
            case TTipoCampo::Bytes:
                return {};
            }
            return {};
        }
        }
        return {};
    }

    // An item of object `o` at the band's top, as every band prints it (a chart's number apart).
    TItem Molde(const TObjeto &o, quint16 estilo) const {
        TItem item;
        item.X = static_cast<float>(R.MargemEsquerda + o.Ret.x());
        item.Y = static_cast<float>(o.Ret.y());
        item.L = static_cast<float>(o.Ret.width());
        item.A = static_cast<float>(o.Ret.height());
        switch (o.Tipo) {
        case TObjeto::Memo:
            item.Tipo = TTipoItem::Texto;
            item.Estilo = estilo;
            break;
        case TObjeto::Barra:
            item.Tipo = TTipoItem::Retangulo;
            item.Valor = o.Cor.rgba();
            break;
        case TObjeto::Linha:
            item.Tipo = TTipoItem::Linha;
            item.Valor = o.Cor.rgba();
            break;
        case TObjeto::Pizza:
            item.Tipo = TTipoItem::Pizza;
            break;
        }
        return item;
    }

    void Imprimir(const TBandaCompilada &b, int linha, TEscopo escopo) {
        TItens &itens = S.Paginas.back().Itens;
        for (const TMemoCompilado &m : b.Memos) {
            const TObjeto &o = *m.Objeto;
            const auto y = static_cast<float>(Y + o.Ret.y());
            switch (o.Tipo) {
            case TObjeto::Memo: {
                double valor = std::nan("");
                QString texto;
                if (o.Calculo) {
                    texto = o.Calculo(TContextoRelatorio{Tabela, linha}, valor);
                } else if (m.Partes.size() == 1) {
                    // Only a memo made of a single part keeps its number; with mixed text, such as
                    // a label and a sum, valor stays NaN.
                    texto = Valor(m.Partes[0], linha, m.Casas, escopo, valor);
                } else {
                    double v = 0;
                    for (const TParte &p : m.Partes)
                        texto += Valor(p, linha, m.Casas, escopo, v);
                }
                itens.Acrescentar(m.Forma, y, texto, valor);
                break;
            }
            case TObjeto::Barra:
            case TObjeto::Linha:
                itens.Acrescentar(m.Forma, y, QStringView(), std::nan(""));
                break;
            case TObjeto::Pizza: {
                TItem item = Molde(o, 0);
                item.Valor = static_cast<double>(S.Graficos.size());
                S.Graficos.push_back(Grafico(o));
                itens.Acrescentar(S.Dicionario()->Forma(item), y, QStringView(), std::nan(""));
                break;
            }
            }
        }
        Y += b.Banda->Altura;
    }

    // Reads the whole table, whatever row the band is printed for. If either column is missing the
    // chart keeps its title and has no slices.
    TGrafico Grafico(const TObjeto &o) const {
        TGrafico g;
        g.Titulo = o.Texto;
        const int rotulo = Tabela.IndiceCampo(o.CampoRotulo);
        const int valor = Tabela.IndiceCampo(o.CampoValor);
        if (rotulo < 0 || valor < 0) return g;
        for (int r = 0; r < Tabela.RecordCount(); ++r)
            g.Fatias.push_back(
                {Tabela.Campo(r, o.CampoRotulo).AsString(), Tabela.Campo(r, o.CampoValor).AsFloat()});
        // Largest slice first; the stable sort leaves equal values in table order.
        std::stable_sort(g.Fatias.begin(), g.Fatias.end(),
                         [](const TFatia &a, const TFatia &b) { return a.Valor > b.Valor; });
        return g;
    }

    // Starts a new page when a band of height `h` does not fit on this one (unless the page holds
    // nothing but its headers yet, where no break would help).
    void Garantir(double h, int linha) {
        // The 1e-6 absorbs rounding in the added heights, so a band that ends exactly on the limit
        // stays on this page.
        if (Y + h > Limite() + 1e-6 && Y > InicioCorpo + 1e-6) NovaPagina(linha, false);
    }

    void FecharPagina(int linha) {
        if (!RodPagina.Banda) return;
        // Y jumps to the footer's fixed place and is not restored; either NovaPagina resets it or
        // the report is finished.
        Y = R.AlturaPagina - R.MargemBase - RodPagina.Banda->Altura;
        Imprimir(RodPagina, linha, TEscopo::Total);
    }

    void NovaPagina(int linha, bool primeira) {
        if (!primeira) {
            // The old page's footer must print before the new page is added, because Imprimir
            // writes to the last page.
            FecharPagina(linha);
            // The answer is not used here; TProgressoJanela remembers a cancel, so the next check
            // in Executar stops the run.
            if (Progresso) Progresso->Passo(linha, Tabela.RecordCount());
        }
        if (!S.Paginas.empty()) S.Paginas.back().Itens.Ajustar();
        S.Paginas.push_back(TPagina{TItens(S.Dicionario())});
        Y = R.MargemTopo;
        // The title comes above the page header and only on the first page; both take row 0 there
        // when the table has rows.
        if (primeira && Titulo.Banda) Imprimir(Titulo, Tabela.IsEmpty() ? -1 : 0, TEscopo::Total);
        if (CabPagina.Banda) Imprimir(CabPagina, linha < 0 && !Tabela.IsEmpty() ? 0 : linha, TEscopo::Total);
        InicioCorpo = Y;
    }
};

} // namespace

void TRelatorio::DefinirData(const QString &variavel, double dias) {
    Variaveis[variavel] = u'\'' + DataHora::ToDateText(dias) + u'\'';
}

// Starts a band; the objects added after it go into this one, until the next call.
TBanda &TRelatorio::Banda(TTipoBanda tipo, double altura, const QString &nome) {
    TBanda b;
    b.Tipo = tipo;
    b.Altura = altura;
    b.Nome = nome;
    Bandas.push_back(std::move(b));
    return Bandas.back();
}

// Needs a band to have been started, as the object goes to the last one. The reference lets the
// caller set the remaining fields.
TObjeto &TRelatorio::Memo(double x, double y, double l, double a, const QString &texto, double pontos,
                          bool negrito, Qt::Alignment alinhamento, const QString &formato) {
    TObjeto o;
    o.Tipo = TObjeto::Memo;
    o.Ret = QRectF(x, y, l, a);
    o.Texto = texto;
    o.Pontos = pontos;
    o.Negrito = negrito;
    o.Alinhamento = alinhamento;
    o.Formato = formato;
    Bandas.back().Objetos.push_back(std::move(o));
    return Bandas.back().Objetos.back();
}

TObjeto &TRelatorio::Barra(double x, double y, double l, double a, const QColor &cor) {
    TObjeto o;
    o.Tipo = TObjeto::Barra;
    o.Ret = QRectF(x, y, l, a);
    o.Cor = cor;
    Bandas.back().Objetos.push_back(std::move(o));
    return Bandas.back().Objetos.back();
}

TObjeto &TRelatorio::Linha(double x, double y, double l, const QColor &cor) {
    TObjeto o;
    o.Tipo = TObjeto::Linha;
    o.Ret = QRectF(x, y, l, 0);
    o.Cor = cor;
    Bandas.back().Objetos.push_back(std::move(o));
    return Bandas.back().Objetos.back();
}

TObjeto &TRelatorio::Vertical(double x, double y, double a, const QColor &cor) {
    TObjeto &o = Linha(x, y, 0, cor);
    o.Ret = QRectF(x, y, 0, a);
    return o;
}

// Builds into a local report and moves it to saida only at the end, so a cancelled run leaves
// saida as it was.
bool TRelatorio::Preparar(TRelatorioPreparado &saida, TProgresso *progresso) const {
    TMemTable vazia;
    TRelatorio copia;
    const TRelatorio *r = this;
    if (!Tabela) {
        // A template with no table prints its titles and no lines.
        copia = *this;
        copia.Tabela = &vazia;
        r = &copia;
    }
    TRelatorioPreparado p;
    p.Titulo = Nome;
    p.LarguraPagina = LarguraPagina;
    p.AlturaPagina = AlturaPagina;
    TPreparador preparador(*r, p, progresso);
    if (!preparador.Executar()) return false;
    saida = std::move(p);
    return true;
}

TRelatorioPreparado TRelatorio::Preparar() const {
    TRelatorioPreparado p;
    // Without a progress object nothing can cancel, so the result needs no check.
    Preparar(p, nullptr);
    return p;
}
