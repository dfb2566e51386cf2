#pragma once
// A prepared report: every page laid out as positioned items (texts, filled boxes, lines, charts) in
// millimetres on an A4 sheet. Preview, printing and every export read these pages; one function paints
// page N onto any paint device, so what the preview shows is what the printer and the PDF get.
#include <QColor>
#include <QRectF>
#include <QString>
#include <cmath>
#include <limits>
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

struct TPagina {
    std::vector<TItem> Itens;
};

class TRelatorioPreparado {
public:
    QString Titulo;
    double LarguraPagina = 210; // A4 portrait, millimetres
    double AlturaPagina = 297;
    std::vector<TEstilo> Estilos;
    std::vector<TPagina> Paginas;
    std::vector<TGrafico> Graficos;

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
};

// Painting helpers shared by the pages and the preview.
namespace PinturaRelatorio {
// Paints a 3D-looking pie with its title, slice marks (percentages) and legend into `ret` (in the
// painter's current units: hundredths of a millimetre).
void PintarPizza(QPainter &pintor, const TGrafico &grafico, const QRectF &ret);
} // namespace PinturaRelatorio
