/*
 * Paints, prints, saves and reloads laid-out report pages. Page items are kept packed: a
 * dictionary shared by the pages holds the repeated shapes and texts, and a page holds small
 * records that Ler expands when needed. A painting expands one page at a time into TPintura, which
 * also keeps fonts and laid-out texts, and Pintar draws the items in list order. Items are
 * measured in millimetres and become hundredths of a millimetre only while painting. A list can be
 * opened into plain items for editing, after which it no longer uses the dictionary.
 */
#include "URelatorioPreparado.h"

#include "UFormatacao.h"
#include "UProgresso.h"

#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>
#include <map>
#include <numbers>

namespace {

// Painting happens in hundredths of a millimetre, so that font sizes (whole pixels of that unit) stay
// within 0.2 % of their points on every device.
constexpr double Unidade = 100.0;
constexpr quint32 Magica = 0x564B5250; // "VKRP"
constexpr quint16 Versao = 1;

// The pixel size is the point size in painting units: 10 points give 10 * 25.4 / 72 * 100 = 352.8,
// rounded to 353. It is kept at 1 or more because Qt refuses a pixel size of zero. Hinting is off
// so that glyph widths do not depend on the device's resolution.
QFont FonteEmUnidades(const QString &familia, double pontos, bool negrito) {
    QFont f(familia);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pontos * 25.4 / 72.0 * Unidade))));
    f.setBold(negrito);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QRectF EmUnidades(const TItem &i) {
    return QRectF(i.X * Unidade, i.Y * Unidade, i.L * Unidade, i.A * Unidade);
}

// Items sorted into lines: items whose tops lie within half a millimetre share a line.
std::vector<std::vector<const TItem *>> Linhas(const std::vector<const TItem *> &itens) {
    std::vector<const TItem *> ordem = itens;
    std::stable_sort(ordem.begin(), ordem.end(), [](const TItem *a, const TItem *b) { return a->Y < b->Y; });
    std::vector<std::vector<const TItem *>> linhas;
    float topo = -1e9f;
    for (const TItem *i : ordem) {
        // The distance is taken from the first item of the line, not from the previous one, so
        // small steps cannot chain. Tops at 10.0, 10.4 and 10.8 give two lines: 10.8 is 0.8 below
        // the line's top, although only 0.4 below its neighbour.
        if (linhas.empty() || i->Y - topo > 0.5f) {
            linhas.emplace_back();
            topo = i->Y;
        }
        linhas.back().push_back(i);
    }
    for (auto &l : linhas)
        std::stable_sort(l.begin(), l.end(), [](const TItem *a, const TItem *b) { return a->X < b->X; });
    return linhas;
}

// Items of a line are joined by tabs and lines by line breaks. Empty texts are skipped, so a line
// holding nothing else leaves no blank line behind.
QString Juntar(const std::vector<const TItem *> &itens) {
    QStringList linhas;
    for (const auto &l : Linhas(itens)) {
        QStringList partes;
        for (const TItem *i : l)
            if (!i->Texto.isEmpty()) partes << i->Texto;
        if (!partes.isEmpty()) linhas << partes.join(u'\t');
    }
    return linhas.join(u'\n');
}

// The text cut to the width of its memo (a memo prints inside its frame); only texts that might be
// too long are measured. `avanco` is the text's width when already known (negative when not).
QString Caber(const QString &texto, const QFontMetricsF &medida, int tamanho, double largura,
              double avanco = -1) {
    // The cheap test comes first, allowing 1.05 times the font's pixel size for each character: 10
    // characters at size 353 need at most 3707 units by that estimate, so a 40 mm memo (4000
    // units) takes them unmeasured. The extra unit tolerates rounding of a hundredth of a
    // millimetre.
    if (texto.size() * tamanho * 1.05 <= largura + 1 ||
        (avanco >= 0 ? avanco : medida.horizontalAdvance(texto)) <= largura + 1)
        return texto;
    // Binary search for the longest prefix that fits: `cabe` characters fit and `nao` do not, and
    // the two close in until they are neighbours. When not even one character fits, the result is
    // empty.
    qsizetype cabe = 0, nao = texto.size();
    while (nao - cabe > 1) {
        const qsizetype meio = (cabe + nao) / 2;
        if (medida.horizontalAdvance(texto.left(meio)) <= largura + 1)
            cabe = meio;
        else
            nao = meio;
    }
    return texto.left(cabe);
}

// What one painting (a page on screen, or every page of a print or a PDF) keeps: the fonts of the
// styles and the texts already laid out. A text item is drawn as QPainter::drawText(rect, alignment |
// Qt::TextSingleLine | Qt::TextDontClip, text) draws it, but laid out once for each style, width and
// text and then drawn as its positioned glyphs: laying texts out is most of the cost of painting a
// page onto a PDF, and a report repeats many of its texts (headings, dates, names, totals).
class TPintura {
public:
    // Both lists run parallel to the report's styles, so a style number indexes either one. Styles
    // added to the report afterwards are unknown to this object.
    explicit TPintura(const std::vector<TEstilo> &estilos) {
        Fontes.reserve(estilos.size());
        Medidas.reserve(estilos.size());
        for (const TEstilo &e : estilos) {
            Fontes.push_back(e.Fonte());
            Medidas.emplace_back(Fontes.back());
        }
    }

    // Draws text item `i` (whose style is valid) with the painter's font and pen already set to its
    // style's.
    void Texto(QPainter &pintor, const TItem &i, int alinhamento) {
        const QRectF r = EmUnidades(i);
        // The reference points into the Novos table and holds only until the next call of Molde,
        // which may insert there and move its entries. It must not be kept across items.
        const TMolde &m = Molde(i, r.width());
        if (!m.EmGlifos || pintor.layoutDirection() == Qt::RightToLeft) {
            pintor.drawText(r, alinhamento | Qt::TextSingleLine | Qt::TextDontClip, m.Texto);
            return;
        }
        // Placed in its box as drawText places a single line.
        QPointF origem = r.topLeft();
        if (alinhamento & Qt::AlignBottom)
            origem.ry() += r.height() - m.Altura;
        else if (alinhamento & Qt::AlignVCenter)
            origem.ry() += (r.height() - m.Altura) / 2;
        if (alinhamento & Qt::AlignRight)
            origem.rx() += r.width() - m.Avanco;
        else if (alinhamento & Qt::AlignHCenter)
            origem.rx() += (r.width() - m.Avanco) / 2;
        for (const QGlyphRun &g : m.Glifos)
            pintor.drawGlyphRun(origem, g);
    }

    std::vector<QFont> Fontes;
    std::vector<QFontMetricsF> Medidas;
    std::vector<TItem> Itens; // the page being painted

private:
    // What decides the glyphs of a text: its style, its width (which may cut it) and its
    // characters. Position, height and alignment are left out because Texto applies them when
    // drawing, so the same heading on many pages shares one entry.
    struct TChave {
        quint16 Estilo;
        float Largura;
        QString Texto;
        bool operator==(const TChave &) const = default;
        friend size_t qHash(const TChave &c, size_t semente) {
            return qHashMulti(semente, c.Estilo, c.Largura, c.Texto);
        }
    };
    struct TMolde {
        QString Texto;           // as drawn: cut to the width
        bool EmGlifos = false;   // false: left to drawText (tabs, line breaks, right-to-left scripts)
        QList<QGlyphRun> Glifos; // from the top left corner of the line
        qreal Avanco = 0;        // the line's width
        qreal Altura = 0;        // the line's height (ascent and descent)
    };
    // The texts laid out lately, in two generations: when the newer fills up it becomes the older and
    // the older is dropped, so a long report keeps what it repeats (headings, names) within a bound
    // of some 20 MB.
    static constexpr qsizetype MaximoMoldes = 16384;
    // A key is in at most one of the two tables, since Molde moves an entry out of Antigos when it
    // is used again. Together they hold at most twice MaximoMoldes entries.
    QHash<TChave, TMolde> Novos, Antigos;

    // The text's line laid out as drawText lays out a single line (its top at 0, no wrapping).
    static void Dispor(const QString &texto, const QFont &fonte, TMolde &m) {
        QTextLayout layout(texto, fonte);
        QTextOption opcao;
        opcao.setWrapMode(QTextOption::ManualWrap);
        opcao.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(opcao);
        layout.setCacheEnabled(true); // keeps the glyphs for glyphRuns()
        layout.beginLayout();
        QTextLine linha = layout.createLine();
        if (linha.isValid()) {
            linha.setLineWidth(0x01000000);
            linha.setPosition(QPointF(0, 0));
            m.Avanco = linha.horizontalAdvance();
            m.Altura = linha.ascent() + linha.descent();
        }
        layout.endLayout();
        m.Glifos = layout.glyphRuns();
        m.Texto = texto;
        m.EmGlifos = true;
    }

    // Tells whether Dispor may lay the text out. Control characters (tabs and line breaks among
    // them), Unicode line and paragraph separators and right-to-left texts need the handling of
    // drawText.
    static bool Simples(const QString &texto) {
        for (const QChar c : texto)
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                c.unicode() == 0x7f)
                return false;
        return !texto.isRightToLeft();
    }

    // Finds or builds the layout of an item's text. The item's style number must be valid, as it
    // indexes Fontes and Medidas unchecked; Pintar tests it beforehand. `largura` is the item's
    // width in painting units, while the key holds the same width in millimetres.
    const TMolde &Molde(const TItem &i, double largura) {
        TChave chave{i.Estilo, i.L, i.Texto};
        if (const auto achado = Novos.constFind(chave); achado != Novos.cend()) return *achado;
        // The tables change over before Antigos is searched, because the change replaces its
        // contents and an entry found earlier would be gone. An entry held only by the dropped
        // generation is laid out again.
        if (Novos.size() >= MaximoMoldes) {
            Antigos = std::move(Novos);
            Novos = {};
        }
        // Moving the entry back into Novos is what keeps a text in use: it survives the next
        // changeover, while one not asked for again goes with its generation.
        if (const auto achado = Antigos.find(chave); achado != Antigos.end()) {
            TMolde m = std::move(*achado);
            Antigos.erase(achado);
            return *Novos.insert(std::move(chave), std::move(m));
        }
        const QFont &fonte = Fontes[i.Estilo];
        const QFontMetricsF &medida = Medidas[i.Estilo];
        TMolde m;
        if (!Simples(i.Texto)) {
            m.Texto = Caber(i.Texto, medida, fonte.pixelSize(), largura);
        } else {
            // The whole text is laid out first because its width then comes for free and spares
            // Caber a measurement. Only a text that was cut is laid out a second time. Caber
            // returns a prefix, so comparing lengths is enough to notice a cut.
            Dispor(i.Texto, fonte, m);
            const QString cortado = Caber(i.Texto, medida, fonte.pixelSize(), largura, m.Avanco);
            if (cortado.size() != i.Texto.size()) Dispor(cortado, fonte, m);
        }
        return *Novos.insert(std::move(chave), std::move(m));
    }
};

// There are 12 colours and they repeat: slice 12 gets the colour of slice 0. PintarPizza stores
// the result with each arc so that pie and legend agree.
const QColor &CorFatia(std::size_t i) {
    static const QColor cores[] = {
        QColor(0xff, 0x33, 0x33), QColor(0x33, 0x66, 0xff), QColor(0xff, 0xcc, 0x00),
        QColor(0x33, 0xcc, 0x66), QColor(0x99, 0x33, 0xcc), QColor(0xff, 0x80, 0x00),
        QColor(0x00, 0xcc, 0xcc), QColor(0xcc, 0x33, 0x99), QColor(0x99, 0x99, 0x33),
        QColor(0x66, 0x99, 0xcc), QColor(0xcc, 0x99, 0x66), QColor(0x80, 0x80, 0x80)};
    return cores[i % std::size(cores)];
}

// The point of the ellipse inscribed in `r` at an angle counted anticlockwise from three o'clock,
// as arcTo and drawPie count it. The sine is subtracted because y grows downwards: 90 degrees
// gives the top centre.
QPointF NaElipse(const QRectF &r, double graus) {
    const double rad = graus * std::numbers::pi / 180.0;
    return {r.center().x() + r.width() / 2 * std::cos(rad), r.center().y() - r.height() / 2 * std::sin(rad)};
}

} // namespace

QFont TEstilo::Fonte() const {
    return FonteEmUnidades(Familia, Pontos, Negrito);
}

// --- TDicionario ---------------------------------------------------------------------------------

namespace {
constexpr quint32 TamanhoBloco = 1u << 20; // characters a block of texts holds
}

TDicionario::TDicionario() {
    Texto(QStringView()); // text 0: the empty one
}

// Returns the number of the item's shape, adding it when new. Its height on the page (Y) and its
// text are left out, so a column repeated over fifty rows needs one shape. The style counts only
// for text items; for others it is set to 0, so that a leftover number does not split equal
// shapes.
quint32 TDicionario::Forma(const TItem &item) {
    TForma f;
    f.Tipo = item.Tipo;
    f.Estilo = item.Tipo == TTipoItem::Texto ? item.Estilo : 0;
    f.X = item.X;
    f.L = item.L;
    f.A = item.A;
    if (item.Tipo != TTipoItem::Texto) f.Valor = item.Valor;
    QByteArray chave;
    chave.reserve(32);
    chave.append(static_cast<char>(f.Tipo));
    chave.append(reinterpret_cast<const char *>(&f.Estilo), sizeof f.Estilo);
    chave.append(reinterpret_cast<const char *>(&f.X), sizeof f.X);
    chave.append(reinterpret_cast<const char *>(&f.L), sizeof f.L);
    chave.append(reinterpret_cast<const char *>(&f.A), sizeof f.A);
    // The value joins the key only when there is one. Keys with and without it differ in length,
    // so they cannot be mistaken for each other.
    if (!std::isnan(f.Valor)) chave.append(reinterpret_cast<const char *>(&f.Valor), sizeof f.Valor);
    const auto achada = FIndiceFormas.constFind(chave);
    if (achada != FIndiceFormas.cend()) return *achada;
    FFormas.push_back(f);
    const auto n = static_cast<quint32>(FFormas.size() - 1);
    FIndiceFormas.insert(chave, n);
    return n;
}

// Returns the number of the text, storing it when new. FIndice is a hash table with linear probing
// whose slots hold the text's number plus 1, 0 marking a free slot. Its size must be a power of
// two, because the mask stands in for a modulo. It is built again here if Fechar has emptied it.
quint32 TDicionario::Texto(QStringView texto) {
    if (FIndice.empty()) Indexar();
    const std::size_t mascara = FIndice.size() - 1;
    std::size_t k = qHash(texto) & mascara;
    for (; FIndice[k] != 0; k = (k + 1) & mascara)
        if (TextoDe(FIndice[k] - 1) == texto) return FIndice[k] - 1;
    const auto tamanho = static_cast<quint32>(texto.size());
    // A text never spans two blocks: when it does not fit, a new block starts and the rest of the
    // old one stays unused. A text longer than TamanhoBloco gets a block of its own size. Blocks
    // are not resized, so the views that TItens::Ler hands out stay valid while more texts are
    // added.
    if (FBlocos.empty() || tamanho > FLivre) {
        const quint32 bloco = std::max(TamanhoBloco, tamanho);
        FBlocos.push_back(std::make_unique_for_overwrite<char16_t[]>(bloco));
        FTamanhosBlocos.push_back(bloco);
        FLivre = bloco;
    }
    const auto b = static_cast<quint32>(FBlocos.size() - 1);
    // Free room is counted from the block's end: with 1048576 characters in the block and 1048570
    // free, the text starts at position 6.
    const quint32 inicio = FTamanhosBlocos[b] - FLivre;
    std::copy(texto.utf16(), texto.utf16() + tamanho, FBlocos[b].get() + inicio);
    FLivre -= tamanho;
    FLugares.push_back({b, inicio, tamanho});
    const auto n = static_cast<quint32>(FLugares.size() - 1);
    // `k` is still the free slot where the search ended, so the index must not be rebuilt between
    // the loop and this line.
    FIndice[k] = n + 1;
    // Growing at three quarters full keeps free slots, without which the probing loop would not
    // end. With 1024 slots the 769th text triggers it (3076 > 3072), and Indexar then chooses
    // 2048.
    if (FLugares.size() * 4 > FIndice.size() * 3) Indexar();
    return n;
}

// Builds the index from the stored texts with at least two slots for each. They are already
// distinct, so it looks only for a free slot and compares nothing.
void TDicionario::Indexar() {
    std::size_t tamanho = 1024;
    while (tamanho < FLugares.size() * 2)
        tamanho *= 2;
    FIndice.assign(tamanho, 0);
    for (quint32 n = 0; n < FLugares.size(); ++n) {
        std::size_t k = qHash(TextoDe(n)) & (tamanho - 1);
        while (FIndice[k] != 0)
            k = (k + 1) & (tamanho - 1);
        FIndice[k] = n + 1;
    }
}

// Frees the search tables once the report is complete; shapes and texts stay, so reading still
// works. If items were added later, Texto would rebuild its index, but Forma would not find the
// earlier shapes and would number them anew.
void TDicionario::Fechar() {
    FIndice = {};
    FIndiceFormas = {};
}

// --- TItens --------------------------------------------------------------------------------------

void TItens::Acrescentar(quint32 forma, float y, QStringView texto, double valor) {
    // Needs a dictionary, and `forma` must come from that same one. A value is stored only when it
    // is not NaN. The ComValor bit in the shape number marks such records, so shape numbers must
    // stay below that bit. FValores then has one entry for each marked record, in the same order.
    const bool comValor = !std::isnan(valor);
    FPacotes.push_back({forma | (comValor ? ComValor : 0), y, FDicionario->Texto(texto)});
    if (comValor) FValores.push_back(valor);
    FTemCopia = false;
}

void TItens::Ajustar() {
    FPacotes.shrink_to_fit();
    FValores.shrink_to_fit();
    FAbertos.shrink_to_fit();
}

// Replaces the contents of `itens` with the list's items. From a packed list the texts are not
// copied: they point into the dictionary's blocks, so the items must not outlive it. Passing the
// same vector again reuses its memory, as Pintar and Salvar do.
void TItens::Ler(std::vector<TItem> &itens) const {
    itens.clear();
    if (!FDicionario) {
        itens = FAbertos;
        return;
    }
    itens.resize(FPacotes.size());
    std::size_t v = 0;
    for (std::size_t k = 0; k < FPacotes.size(); ++k) {
        const TPacote &p = FPacotes[k];
        const TDicionario::TForma &f = FDicionario->FormaDe(p.Forma & ~ComValor);
        TItem &i = itens[k];
        i.Tipo = f.Tipo;
        i.Estilo = f.Estilo;
        i.X = f.X;
        i.Y = p.Y;
        i.L = f.L;
        i.A = f.A;
        const QStringView t = FDicionario->TextoDe(p.Texto);
        i.Texto = t.isEmpty() ? QString()
                              : QString::fromRawData(reinterpret_cast<const QChar *>(t.utf16()), t.size());
        // Values are taken in sequence, as the records do not say where theirs lies. If the first
        // and third of three records are marked, they take FValores[0] and FValores[1], and the
        // second takes its shape's value. Skipping a record would shift the values after it.
        i.Valor = (p.Forma & ComValor) ? FValores[v++] : f.Valor;
    }
}

const std::vector<TItem> &TItens::Abertos() const {
    if (!FDicionario) return FAbertos;
    // The expanded copy is kept until Acrescentar, clear or Editaveis drops it. Its texts are
    // duplicated, unlike those of Ler, so they remain valid when Editaveis lets go of the
    // dictionary.
    if (!FTemCopia) {
        Ler(FCopia);
        for (TItem &i : FCopia)
            if (!i.Texto.isEmpty()) i.Texto = QString(i.Texto.constData(), i.Texto.size()); // its own copy
        FTemCopia = true;
    }
    return FCopia;
}

// Turns a packed list into a plain one for good: the copy is made while the dictionary is still
// there, then the packed data is released. Other pages keep their share of the dictionary.
// Acrescentar can no longer be used on this list afterwards.
std::vector<TItem> &TItens::Editaveis() {
    if (FDicionario) {
        Abertos();
        FAbertos = std::move(FCopia);
        FDicionario.reset();
        FPacotes = {};
        FValores = {};
        FCopia = {};
        FTemCopia = false;
    }
    return FAbertos;
}

// Adding a whole item opens a packed list, losing its compactness; Acrescentar is the way to add
// to it packed.
void TItens::push_back(const TItem &item) {
    Editaveis().push_back(item);
}

void TItens::push_back(TItem &&item) {
    Editaveis().push_back(std::move(item));
}

void TItens::reserve(std::size_t n) {
    if (FDicionario)
        FPacotes.reserve(n);
    else
        FAbertos.reserve(n);
}

// The dictionary is kept, so a packed list stays packed and can be filled again with Acrescentar.
void TItens::clear() {
    FPacotes.clear();
    FValores.clear();
    FAbertos.clear();
    FCopia.clear();
    FTemCopia = false;
}

// --- TRelatorioPreparado -------------------------------------------------------------------------

const std::shared_ptr<TDicionario> &TRelatorioPreparado::Dicionario() {
    // Created on first request and then shared by the pages built with it, which is how their
    // repeated texts are stored once.
    if (!FDicionario) FDicionario = std::make_shared<TDicionario>();
    return FDicionario;
}

// New styles go to the end, so the numbers already written into items stay right. Equal styles
// share a number, which lets Pintar skip needless font changes.
quint16 TRelatorioPreparado::IndiceEstilo(const TEstilo &estilo) {
    for (std::size_t i = 0; i < Estilos.size(); ++i)
        if (Estilos[i] == estilo) return static_cast<quint16>(i);
    Estilos.push_back(estilo);
    return static_cast<quint16>(Estilos.size() - 1);
}

namespace {

void Pintar(const TRelatorioPreparado &r, int n, QPainter &pintor, const QRectF &alvo, TPintura &pintura) {
    pintor.save();
    pintor.translate(alvo.topLeft());
    // Maps the page onto `alvo`: a page 210 mm wide is 21000 units, so a target of 2100 pixels
    // gives a scale of 0.1. Width and height scale separately, so the caller must keep the
    // proportions.
    pintor.scale(alvo.width() / (r.LarguraPagina * Unidade), alvo.height() / (r.AlturaPagina * Unidade));
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    int estiloAtual = -1;
    r.Paginas[static_cast<std::size_t>(n)].Itens.Ler(pintura.Itens);
    for (const TItem &i : pintura.Itens) {
        switch (i.Tipo) {
        case TTipoItem::Texto: {
            if (i.Estilo >= r.Estilos.size()) break;
            const TEstilo &e = r.Estilos[i.Estilo];
            // Font and pen are set only when the style changes. The starting value -1 matches no
            // style, so the first text sets them.
            if (estiloAtual != i.Estilo) {
                pintor.setFont(pintura.Fontes[i.Estilo]);
                pintor.setPen(QColor::fromRgba(e.Cor));
                estiloAtual = i.Estilo;
            }
            pintura.Texto(pintor, i, e.Alinhamento);
            break;
        }
        case TTipoItem::Retangulo:
            // For bars and lines Valor carries the ARGB colour; a double holds its 32 bits
            // exactly.
            pintor.fillRect(EmUnidades(i), QColor::fromRgba(static_cast<QRgb>(i.Valor)));
            break;
        case TTipoItem::Linha: {
            // The saved state brings back the text pen, so `estiloAtual` stays true after a line.
            // The item's L and A are the distances to the end point, and the pen is 0.2 mm wide.
            pintor.save();
            pintor.setPen(QPen(QColor::fromRgba(static_cast<QRgb>(i.Valor)), 0.2 * Unidade));
            pintor.drawLine(QPointF(i.X, i.Y) * Unidade, QPointF(i.X + i.L, i.Y + i.A) * Unidade);
            pintor.restore();
            break;
        }
        case TTipoItem::Pizza: {
            const auto g = static_cast<std::size_t>(i.Valor);
            if (i.Valor >= 0 && g < r.Graficos.size())
                PinturaRelatorio::PintarPizza(pintor, r.Graficos[g], EmUnidades(i));
            estiloAtual = -1;
            break;
        }
        }
    }
    pintor.restore();
}

} // namespace

// A page number out of range paints nothing. The text cache lives for this one call.
void TRelatorioPreparado::PintarPagina(int n, QPainter &pintor, const QRectF &alvo) const {
    if (n < 0 || n >= PageCount()) return;
    TPintura pintura(Estilos);
    Pintar(*this, n, pintor, alvo, pintura);
}

bool TRelatorioPreparado::Imprimir(QPagedPaintDevice &dispositivo, TProgresso *progresso) const {
    QPainter pintor;
    if (!pintor.begin(&dispositivo)) return false;
    const QRectF area = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
    TPintura pintura(Estilos); // shared by the pages: their repeated texts are laid out once
    for (int n = 0; n < PageCount(); ++n) {
        // Cancelling ends the painter and returns false, as a failure to start does; pages already
        // sent to the device are not taken back.
        if (progresso && !progresso->Passo(n, PageCount())) {
            pintor.end();
            return false;
        }
        // The painter's start has already opened the first sheet, so a new one is asked for only
        // from the second page on.
        if (n > 0) dispositivo.newPage();
        // The sheet fitted into the printable area, keeping its proportions.
        const double escala = std::min(area.width() / LarguraPagina, area.height() / AlturaPagina);
        // With an area of 1900 by 2770 pixels an A4 page gets min(9.05, 9.33) = 9.05 pixels a
        // millimetre and takes 1900 by 2687, leaving the rest free at the bottom.
        Pintar(*this, n, pintor, QRectF(0, 0, LarguraPagina * escala, AlturaPagina * escala), pintura);
    }
    if (progresso) progresso->Passo(PageCount(), PageCount());
    return pintor.end();
}

QString TRelatorioPreparado::TextoPagina(int n) const {
    if (n < 0 || n >= PageCount()) return {};
    // `itens` points into this vector, so it must be filled completely before the pointers are
    // taken and must not change until Juntar is done.
    std::vector<TItem> pagina;
    Paginas[static_cast<std::size_t>(n)].Itens.Ler(pagina);
    std::vector<const TItem *> itens;
    for (const TItem &i : pagina)
        if (i.Tipo == TTipoItem::Texto) itens.push_back(&i);
    return Juntar(itens);
}

// The area uses the same units as the items' rectangles. An item only partly inside contributes
// its entire text, including what painting would cut off.
QString TRelatorioPreparado::TextoNaArea(int n, const QRectF &area) const {
    if (n < 0 || n >= PageCount()) return {};
    std::vector<TItem> pagina;
    Paginas[static_cast<std::size_t>(n)].Itens.Ler(pagina);
    std::vector<const TItem *> itens;
    for (const TItem &i : pagina)
        if (i.Tipo == TTipoItem::Texto && area.intersects(i.Ret())) itens.push_back(&i);
    return Juntar(itens);
}

bool TRelatorioPreparado::Salvar(const QString &arquivo, QString *erro) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        if (erro) *erro = f.errorString();
        return false;
    }
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    // The order and types of the fields are the file format and must match Abrir step by step; a
    // change to them needs another Versao. The stream version is fixed so that newer Qt releases
    // write the same bytes.
    s << Magica << Versao << Titulo << LarguraPagina << AlturaPagina;
    s << static_cast<quint32>(Estilos.size());
    for (const TEstilo &e : Estilos)
        s << e.Familia << e.Pontos << e.Negrito << e.Alinhamento << static_cast<quint32>(e.Cor) << e.Casas;
    s << static_cast<quint32>(Graficos.size());
    for (const TGrafico &g : Graficos) {
        s << g.Titulo << static_cast<quint32>(g.Fatias.size());
        for (const TFatia &f2 : g.Fatias)
            s << f2.Rotulo << f2.Valor;
    }
    s << static_cast<quint32>(Paginas.size());
    std::vector<TItem> itens;
    for (const TPagina &p : Paginas) {
        // Items are written in full, so the file does not depend on how the dictionary numbers
        // shapes and texts.
        p.Itens.Ler(itens);
        s << static_cast<quint32>(itens.size());
        for (const TItem &i : itens)
            s << static_cast<quint8>(i.Tipo) << i.Estilo << i.X << i.Y << i.L << i.A << i.Texto << i.Valor;
    }
    if (s.status() != QDataStream::Ok || !f.commit()) {
        if (erro) *erro = f.errorString();
        return false;
    }
    return true;
}

bool TRelatorioPreparado::Abrir(const QString &arquivo, QString *erro) {
    const auto falha = [erro](const QString &texto) {
        if (erro) *erro = texto;
        return false;
    };
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return falha(f.errorString());
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magica = 0;
    quint16 versao = 0;
    s >> magica >> versao;
    if (magica != Magica || versao != Versao)
        return falha(QStringLiteral("O arquivo não é um relatório preparado."));
    // Everything is read into a separate report that replaces this one only after the last check,
    // so a file that fails leaves the current report unchanged.
    TRelatorioPreparado r;
    s >> r.Titulo >> r.LarguraPagina >> r.AlturaPagina;
    const auto valido = [&s] { return s.status() == QDataStream::Ok; };
    quint32 n = 0;
    s >> n;
    // Checking the stream in each loop stops at the end of a truncated file, however large the
    // count read from it.
    for (quint32 k = 0; k < n && valido(); ++k) {
        TEstilo e;
        quint32 cor = 0;
        s >> e.Familia >> e.Pontos >> e.Negrito >> e.Alinhamento >> cor >> e.Casas;
        e.Cor = cor;
        r.Estilos.push_back(e);
    }
    s >> n;
    for (quint32 k = 0; k < n && valido(); ++k) {
        TGrafico g;
        quint32 m = 0;
        s >> g.Titulo >> m;
        for (quint32 j = 0; j < m && valido(); ++j) {
            TFatia fatia;
            s >> fatia.Rotulo >> fatia.Valor;
            g.Fatias.push_back(fatia);
        }
        r.Graficos.push_back(std::move(g));
    }
    s >> n;
    TDicionario &dicionario = *r.Dicionario();
    for (quint32 k = 0; k < n && valido(); ++k) {
        TPagina p{TItens(r.Dicionario())};
        quint32 m = 0;
        s >> m;
        for (quint32 j = 0; j < m && valido(); ++j) {
            TItem i;
            quint8 tipo = 0;
            s >> tipo >> i.Estilo >> i.X >> i.Y >> i.L >> i.A >> i.Texto >> i.Valor;
            if (tipo > static_cast<quint8>(TTipoItem::Pizza))
                return falha(QStringLiteral("O arquivo está danificado."));
            i.Tipo = static_cast<TTipoItem>(tipo);
            if (i.Tipo == TTipoItem::Texto && i.Estilo >= r.Estilos.size())
                return falha(QStringLiteral("O arquivo está danificado."));
            // Written as a negated range so that NaN is refused too: every comparison with NaN is
            // false.
            if (i.Tipo == TTipoItem::Pizza &&
                !(i.Valor >= 0 && i.Valor < static_cast<double>(r.Graficos.size())))
                return falha(QStringLiteral("O arquivo está danificado."));
            // A text's value differs from row to row and goes with the record. For the other types
            // Forma has already put it in the shape, so NaN is passed to avoid storing it twice.
            p.Itens.Acrescentar(dicionario.Forma(i), i.Y, i.Texto,
                                i.Tipo == TTipoItem::Texto ? i.Valor : std::nan(""));
        }
        p.Itens.Ajustar();
        r.Paginas.push_back(std::move(p));
    }
    dicionario.Fechar();
    // Pintar divides by the page size, so zero, negative and NaN sizes are refused here, as are
    // sizes of 10000 mm or more.
    if (!valido() ||
        !(r.LarguraPagina > 0 && r.AlturaPagina > 0 && r.LarguraPagina < 10000 && r.AlturaPagina < 10000))
        return falha(QStringLiteral("O arquivo está danificado."));
    *this = std::move(r);
    return true;
}

namespace PinturaRelatorio {

// Draws the title, the pie with its side walls, the percentage marks and the legend, in that
// order, inside `ret`, given in painting units. The clip keeps marks and labels from spilling over
// neighbouring items, and the painter's state is restored on both ways out.
void PintarPizza(QPainter &pintor, const TGrafico &grafico, const QRectF &ret) {
    pintor.save();
    pintor.setClipRect(ret);
    const QFont titulo = FonteEmUnidades(QStringLiteral("Arial"), 12, true);
    const QFont texto = FonteEmUnidades(QStringLiteral("Arial"), 8, false);
    const double alturaTitulo = 800;
    pintor.setFont(titulo);
    pintor.setPen(Qt::black);
    pintor.drawText(QRectF(ret.left(), ret.top(), ret.width(), alturaTitulo), Qt::AlignCenter,
                    grafico.Titulo);

    double total = 0;
    for (const TFatia &f : grafico.Fatias)
        total += std::max(0.0, f.Valor);
    const QRectF area(ret.left(), ret.top() + alturaTitulo, ret.width(), ret.height() - alturaTitulo);
    // Negative values count as zero. With nothing to share out only the title is drawn, which also
    // avoids dividing by a zero total below.
    if (total <= 0 || area.height() <= 0) {
        pintor.restore();
        return;
    }
    // The pie on the left two thirds, the legend on the right third.
    const QRectF areaPizza(area.left(), area.top(), area.width() * 0.64, area.height());
    const QRectF areaLegenda(area.left() + area.width() * 0.66, area.top(), area.width() * 0.34,
                             area.height());
    // The tilted pie is half as high as wide, plus a rim of 8 %, so it takes 0.58 of its width in
    // height. In an area of 6400 by 3000 the height decides: min(3840, 2769) = 2769 wide and about
    // 1606 high with the rim.
    const double largura = std::min(areaPizza.width() * 0.6, areaPizza.height() * 0.6 / 0.65);
    const double altura = largura * 0.5;
    const double profundidade = largura * 0.08;
    const QRectF topo(areaPizza.center().x() - largura / 2,
                      areaPizza.center().y() - (altura + profundidade) / 2, largura, altura);
    const QRectF base = topo.translated(0, profundidade);

    struct TArco {
        double Inicio, Vao;
        QColor Cor;
    };
    std::vector<TArco> arcos;
    // Slices start at twelve o'clock and run anticlockwise: values 1 and 3 give 90 to 180 and 180
    // to 450 degrees. Slices of zero also get an arc, so that arc k always belongs to slice k in
    // the legend.
    double angulo = 90;
    for (std::size_t k = 0; k < grafico.Fatias.size(); ++k) {
        const double vao = std::max(0.0, grafico.Fatias[k].Valor) / total * 360.0;
        arcos.push_back({angulo, vao, CorFatia(k)});
        angulo += vao;
    }
    pintor.setPen(QPen(QColor(40, 40, 40), 8));
    // The visible side walls: the part of each slice's rim facing the reader (180 to 360 degrees).
    for (const TArco &a : arcos) {
        for (double volta : {0.0, 360.0}) {
            // The slice is clipped to the front half: one from 90 to 300 degrees shows a wall from
            // 180 to 300. The outline follows the upper rim, drops to the lower one and returns
            // along it, hence the negative sweep.
            const double ini = std::max(a.Inicio, 180.0 + volta);
            const double fim = std::min(a.Inicio + a.Vao, 360.0 + volta);
            if (fim <= ini) continue;
            QPainterPath lado;
            lado.moveTo(NaElipse(topo, ini));
            lado.arcTo(topo, ini, fim - ini);
            lado.lineTo(NaElipse(base, fim));
            lado.arcTo(base, fim, -(fim - ini));
            lado.closeSubpath();
            pintor.setBrush(a.Cor.darker(150));
            pintor.drawPath(lado);
        }
    }
    for (const TArco &a : arcos) {
        if (a.Vao <= 0) continue;
        pintor.setBrush(a.Cor);
        // A slice filling the circle is drawn as an ellipse, without the radius line a pie slice
        // would show. drawPie takes sixteenths of a degree, so 90 becomes 1440.
        if (a.Vao >= 359.999)
            pintor.drawEllipse(topo);
        else
            pintor.drawPie(topo, static_cast<int>(std::lround(a.Inicio * 16)),
                           static_cast<int>(std::lround(a.Vao * 16)));
    }
    // Slice marks with the percentage, outside the rim, for slices large enough to carry one.
    pintor.setFont(texto);
    const QFontMetricsF medida(texto);
    for (const TArco &a : arcos) {
        // The limit is 1.5 % of the total, or 5.4 degrees.
        if (a.Vao < 360.0 * 0.015) continue;
        const double meio = a.Inicio + a.Vao / 2;
        const QPointF borda = NaElipse(topo, meio);
        const QRectF fora = topo.adjusted(-largura * 0.12, -altura * 0.18, largura * 0.12, altura * 0.18);
        QPointF ponto = NaElipse(fora, meio);
        const double s = std::sin(meio * std::numbers::pi / 180.0);
        // The lower half of the pie has the side wall beneath it, so the mark moves down by its
        // depth to clear it.
        if (s < 0) ponto.ry() += profundidade; // below the rim
        const QString rotulo = Formatacao::FormatN(a.Vao / 3.6, 1) + QStringLiteral("%");
        const QSizeF tam(medida.horizontalAdvance(rotulo) + 120, medida.height() + 60);
        const bool direita = std::cos(meio * std::numbers::pi / 180.0) >= 0;
        // The box extends away from the pie: it starts at the line's end on the right half and
        // finishes there on the left.
        const QRectF caixa(direita ? ponto.x() : ponto.x() - tam.width(), ponto.y() - tam.height() / 2,
                           tam.width(), tam.height());
        pintor.setPen(QPen(Qt::black, 6));
        pintor.drawLine(borda, ponto);
        pintor.setBrush(QColor(255, 255, 200));
        pintor.drawRect(caixa);
        pintor.drawText(caixa, Qt::AlignCenter, rotulo);
    }
    // Legend: a coloured square and the label of each slice, as many as fit.
    const double linha = medida.height() * 1.3;
    const int cabem = std::max(1, static_cast<int>(areaLegenda.height() / linha));
    const int n = static_cast<int>(grafico.Fatias.size());
    const double inicio = areaLegenda.center().y() - std::min(n, cabem) * linha / 2;
    for (int k = 0; k < std::min(n, cabem); ++k) {
        const double y = inicio + k * linha;
        // When not all slices fit, the last line shows dots instead of a slice: with 12 slices and
        // room for 8 lines, 7 are named. The block of lines shown is centred on the legend's
        // height.
        const bool reticencias = k == cabem - 1 && n > cabem;
        if (!reticencias) {
            pintor.setPen(QPen(Qt::black, 6));
            pintor.setBrush(arcos[static_cast<std::size_t>(k)].Cor);
            pintor.drawRect(QRectF(areaLegenda.left(), y + linha * 0.2, linha * 0.6, linha * 0.6));
        }
        const QRectF r(areaLegenda.left() + linha, y, areaLegenda.width() - linha, linha);
        const QString t =
            reticencias ? QStringLiteral("...") : grafico.Fatias[static_cast<std::size_t>(k)].Rotulo;
        pintor.setPen(Qt::black);
        pintor.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, medida.elidedText(t, Qt::ElideRight, r.width()));
    }
    pintor.restore();
}

} // namespace PinturaRelatorio
