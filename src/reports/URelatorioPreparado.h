#pragma once
// A prepared report: every page laid out as positioned items (texts, filled boxes, lines, charts) in
// millimetres on an A4 sheet. Preview, printing and every export read these pages; one function paints
// page N onto any paint device, so what the preview shows is what the printer and the PDF get.
#include <QColor>
#include <QHash>
#include <QRectF>
#include <QString>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QFont;
class TProgresso;

enum class TTipoItem : quint8 { Texto, Retangulo, Linha, Pizza };

// The look of a text item; items share styles by index.
struct TEstilo {
    QString Familia = QStringLiteral("Arial");
    float Pontos = 10;
    bool Negrito = false;
    quint16 Alinhamento = 0x0001 | 0x0080; // Qt::AlignLeft | Qt::AlignVCenter
    QRgb Cor = 0xff000000;
    qint8 Casas = -1; // decimals of a formatted number ("%2.2n" gives 2); -1 for none

    bool operator==(const TEstilo &o) const = default;
    QFont Fonte() const; // sized in hundredths of a millimetre (the painting unit)
};

struct TItem {
    TTipoItem Tipo = TTipoItem::Texto;
    quint16 Estilo = 0;               // text: index into Estilos
    float X = 0, Y = 0, L = 0, A = 0; // millimetres from the sheet's top left corner
    QString Texto;
    // Text: the number it shows (exports write it as a number), NaN when it shows no number.
    // Box and line: the colour (as QRgb); chart: the index into Graficos.
    double Valor = std::numeric_limits<double>::quiet_NaN();

    bool Numerico() const { return Tipo == TTipoItem::Texto && !std::isnan(Valor); }
    QRectF Ret() const { return QRectF(X, Y, L, A); }
};

struct TFatia {
    QString Rotulo;
    double Valor = 0;
};

// A pie chart: slices by value, largest first.
struct TGrafico {
    QString Titulo;
    std::vector<TFatia> Fatias;
};

// What the packed pages of one report share: the shapes of their items (kind, style, box, and the
// colour of boxes and lines), each stored once, and their texts, each distinct text stored once.
// Shapes and texts are only ever added, so what a page refers to stays valid while any page of the
// report lives.
class TDicionario {
public:
    struct TForma {
        TTipoItem Tipo = TTipoItem::Texto;
        quint16 Estilo = 0;
        float X = 0, L = 0, A = 0;
        double Valor = std::numeric_limits<double>::quiet_NaN(); // boxes, lines and charts only
    };
    TDicionario();
    // The number of the shape of `item` (all but its top, its text and, for a text, its number).
    quint32 Forma(const TItem &item);
    const TForma &FormaDe(quint32 forma) const { return FFormas[forma]; }
    // The number of a text; texts of one report that are equal get one number.
    quint32 Texto(QStringView texto);
    QStringView TextoDe(quint32 texto) const {
        const TLugar &l = FLugares[texto];
        return QStringView(FBlocos[l.Bloco].get() + l.Inicio, l.Tamanho);
    }
    // Drops the index that finds equal texts (it comes back when a text is added).
    void Fechar();

private:
    struct TLugar {
        quint32 Bloco, Inicio, Tamanho;
    };
    std::vector<TForma> FFormas;
    QHash<QByteArray, quint32> FIndiceFormas;
    std::vector<std::unique_ptr<char16_t[]>> FBlocos;
    std::vector<quint32> FTamanhosBlocos;
    quint32 FLivre = 0; // room left in the last block
    std::vector<TLugar> FLugares;
    std::vector<quint32> FIndice; // open addressing: text number + 1, 0 for a free slot
    void Indexar();
};

// The items of a page. A prepared page keeps them packed (a shape number, a top and a text number an
// item, plus the numbers that texts show): Ler() and ParaCada() read them so. Reading them as TItem
// objects (begin(), operator[], front(), back()) unpacks the page once and keeps that copy (so, unlike
// Ler(), not from two threads at once); changing them works on an unpacked page.
class TItens {
public:
    using value_type = TItem;
    using iterator = std::vector<TItem>::iterator;
    using const_iterator = std::vector<TItem>::const_iterator;

    TItens() = default;
    explicit TItens(std::shared_ptr<TDicionario> dicionario) : FDicionario(std::move(dicionario)) {}

    std::size_t size() const { return FDicionario ? FPacotes.size() : FAbertos.size(); }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return Abertos().begin(); }
    const_iterator end() const { return Abertos().end(); }
    iterator begin() { return Editaveis().begin(); }
    iterator end() { return Editaveis().end(); }
    const TItem &operator[](std::size_t k) const { return Abertos()[k]; }
    TItem &operator[](std::size_t k) { return Editaveis()[k]; }
    const TItem &front() const { return Abertos().front(); }
    const TItem &back() const { return Abertos().back(); }
    TItem &front() { return Editaveis().front(); }
    TItem &back() { return Editaveis().back(); }
    void push_back(const TItem &item);
    void push_back(TItem &&item);
    void reserve(std::size_t n);
    void clear();

    // Adds an item to a packed page: its shape (of the page's dictionary), top, text and number.
    void Acrescentar(quint32 forma, float y, QStringView texto, double valor);
    // Packs the unused room away (a page that is complete).
    void Ajustar();
    // Every item, in order, as TItem values whose texts refer to the report's own: valid while the
    // page lives unchanged. `itens` is reused (cleared first).
    void Ler(std::vector<TItem> &itens) const;

private:
    struct TPacote {
        quint32 Forma; // the top bit: the item has a number (the next of FValores)
        float Y;
        quint32 Texto;
    };
    static constexpr quint32 ComValor = 0x80000000u;
    std::shared_ptr<TDicionario> FDicionario; // set while the page is packed
    std::vector<TPacote> FPacotes;
    std::vector<double> FValores;
    std::vector<TItem> FAbertos;
    mutable std::vector<TItem> FCopia; // the unpacked copy of a packed page
    mutable bool FTemCopia = false;
    const std::vector<TItem> &Abertos() const;
    std::vector<TItem> &Editaveis();
};

struct TPagina {
    TItens Itens;
};

class TRelatorioPreparado {
public:
    QString Titulo;
    double LarguraPagina = 210; // A4 portrait, millimetres
    double AlturaPagina = 297;
    std::vector<TEstilo> Estilos;
    std::vector<TPagina> Paginas;
    std::vector<TGrafico> Graficos;
    // Shapes and texts of the packed pages (made when first asked for).
    const std::shared_ptr<TDicionario> &Dicionario();

    int PageCount() const { return static_cast<int>(Paginas.size()); }
    // The index of `estilo` in Estilos, added when new.
    quint16 IndiceEstilo(const TEstilo &estilo);

    // Paints page `n` (0-based) scaled into `alvo` (device coordinates) of the painter's device.
    void PintarPagina(int n, QPainter &pintor, const QRectF &alvo) const;
    // Paints every page onto a paged device (a printer or a PDF writer), one sheet a page, each page
    // fitted into the device's page rectangle. False when cancelled through `progresso`.
    bool Imprimir(QPagedPaintDevice &dispositivo, TProgresso *progresso = nullptr) const;

    // All texts of a page, top to bottom and left to right, one line per row of items.
    QString TextoPagina(int n) const;
    // Texts of the items of page `n` that meet `area` (millimetres), in reading order.
    QString TextoNaArea(int n, const QRectF &area) const;

    // Our own file format for a prepared report (magic, version, styles, pages, charts).
    bool Salvar(const QString &arquivo, QString *erro = nullptr) const;
    bool Abrir(const QString &arquivo, QString *erro = nullptr);

private:
    std::shared_ptr<TDicionario> FDicionario;
};

// Painting helpers shared by the pages and the preview.
namespace PinturaRelatorio {
// Paints a 3D-looking pie with its title, slice marks (percentages) and legend into `ret` (in the
// painter's current units: hundredths of a millimetre).
void PintarPizza(QPainter &pintor, const TGrafico &grafico, const QRectF &ret);
} // namespace PinturaRelatorio
