/*
 * Writes a prepared report straight into a PDF file, using the standard base fonts by name so that
 * no font has to be embedded. Serve goes through all pages first and accepts only what this writer
 * can draw: Windows-1252 text in known families, opaque colours, boxes and lines. Gravar relies on
 * that answer and does not check again. It writes the shared objects, then each page as a
 * compressed stream, and at the end the page tree and the table of object offsets, which is why
 * every byte written is counted.
 */
#include "UPdfDireto.h"

#include "UProgresso.h"
#include "URelatorioPreparado.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <array>
#include <cmath>
#include <vector>
#include <zlib.h>

namespace PdfDireto {

namespace {

// Pages are painted in hundredths of a millimetre (URelatorioPreparado.cpp); the PDF engine's device
// has 600 dots an inch, and a point is 1/72 inch.
constexpr double Unidade = 100.0;
constexpr int Resolucao = 600;
// The zlib level, on its scale from 1 (fastest) to 9 (smallest).
constexpr int Compressao = 6;

// The characters of Windows-1252 from 0x80 to 0x9F (0 where the code page has none).
constexpr std::array<char16_t, 32> Especiais = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a printable character; 0 when the code page lacks it (control characters
// included: a text with tabs or line breaks is left to Qt's engine).
unsigned char Byte(char16_t c) {
    // ASCII and the range from 0xA0 up have the same number in Unicode and in the code page, so
    // they pass unchanged.
    if ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff)) return static_cast<unsigned char>(c);
    // Leaves out the control characters before the search below; a null character would otherwise
    // match one of the empty places of the table, which are also 0.
    if (c < 0x100) return 0;
    // The position in the table gives the byte: 0x2019 is at index 18, so it becomes 0x80 + 18 =
    // 0x92.
    for (std::size_t i = 0; i < Especiais.size(); ++i)
        if (Especiais[i] == c) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// The reverse of Byte, used to measure each byte's character; it gives 0 for the places the code
// page leaves empty.
char16_t Caractere(unsigned char b) {
    return b >= 0x80 && b < 0xa0 ? Especiais[b - 0x80] : char16_t(b);
}

// Regular and bold alternate, an order Base counts on. The index is also the number in the
// resource name and, plus 4, the object number.
const char *const Bases[] = {"Helvetica",  "Helvetica-Bold", "Times-Roman",
                             "Times-Bold", "Courier",        "Courier-Bold"};

// The base font of a family (0, 2 or 4; plus one for bold), -1 when there is none.
int Base(const TEstilo &e) {
    // The comparison ignores case and outer spaces. Bold Times New Roman, for example, gives 2 + 1
    // = 3, Times-Bold.
    const QString f = e.Familia.trimmed().toLower();
    int base = -1;
    if (f == u"arial" || f == u"helvetica" || f == u"liberation sans" || f == u"arimo")
        base = 0;
    else if (f == u"times new roman" || f == u"times" || f == u"liberation serif" || f == u"tinos")
        base = 2;
    else if (f == u"courier new" || f == u"courier" || f == u"liberation mono" || f == u"cousine")
        base = 4;
    return base < 0 ? -1 : base + (e.Negrito ? 1 : 0);
}

// The writer puts no transparency into the file, so a colour with any alpha below 255 cannot be
// drawn here.
bool Opaca(QRgb cor) {
    return qAlpha(cor) == 255;
}

// A character beyond the basic plane arrives as two surrogates, neither of which has a byte, so
// such a text is refused too. An empty text passes.
bool TextoServe(const QString &t) {
    for (const QChar c : t)
        if (!Byte(c.unicode())) return false;
    return true;
}

// A text style as this writer draws it: base font, size, the advance of each byte, the line's ascent
// and height (as Qt lays a single line out), in painting units.
struct TFonte {
    int Base = 0;
    double Pontos = 0; // PDF text size
    double Subida = 0, Altura = 0;
    // Indexed by the Windows-1252 byte, so a text is measured with one lookup a character; bytes
    // without a character stay at 0.
    std::array<double, 256> Avancos{};
    QRgb Cor = 0;
    quint16 Alinhamento = 0;
};

// Appends `v` with at most two decimals ("12.5", "-3", "0.07").
void Numero(QByteArray &b, double v) {
    // Works on whole hundredths: 12.5 becomes 1250, written as 12, a point and 5, while 0.07
    // becomes 7 and keeps its leading zero. A value that rounds to nothing, such as -0.004, is
    // written as 0 without a sign.
    long long n = std::llround(v * 100);
    if (n < 0) {
        b += '-';
        n = -n;
    }
    b += QByteArray::number(n / 100);
    if (const long long f = n % 100; f != 0) {
        b += '.';
        b += static_cast<char>('0' + f / 10);
        if (f % 10) b += static_cast<char>('0' + f % 10);
    }
}

// PDF takes colour components from 0 to 1, so 0x40 is written as 0.25. The operator passed in,
// with its own spacing, decides whether the colour is for filling (rg) or for strokes (RG).
void Cor(QByteArray &b, QRgb cor, const char *operador) {
    Numero(b, qRed(cor) / 255.0);
    b += ' ';
    Numero(b, qGreen(cor) / 255.0);
    b += ' ';
    Numero(b, qBlue(cor) / 255.0);
    b += operador;
}

// One document being written: objects numbered 1 catalogue, 2 page tree, 3 information, 4 to 9 the
// base fonts, 10 the shared resources, then per page its contents and the page itself.
class TEscritor {
public:
    // Keeps references to the report and the device, so both must outlive the writer.
    TEscritor(const TRelatorioPreparado &r, QIODevice &saida) : R(r), Saida(saida) {
        const QPageSize tamanho =
            qFuzzyCompare(r.LarguraPagina, 210) && qFuzzyCompare(r.AlturaPagina, 297)
                ? QPageSize(QPageSize::A4)
                : QPageSize(QSizeF(r.LarguraPagina, r.AlturaPagina), QPageSize::Millimeter);
        const QPageLayout layout(tamanho, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        // The sheet in whole points, 595 by 842 for A4; the page's MediaBox and the flipping of y
        // both use it.
        Folha = layout.fullRectPoints();
        // The sheet fitted into the printable area, keeping its proportions, as the printing does.
        const QRectF area = layout.paintRectPixels(Resolucao);
        const double escala = std::min(area.width() / r.LarguraPagina, area.height() / r.AlturaPagina);
        // Turns dots a millimetre into points a painting unit. On A4 that is about 23.6 / 100 * 72
        // / 600 = 0.0283, so 10 mm, or 1000 units, come to some 28.3 points. It has to be set
        // before the fonts are built below, as Fonte uses it for the text size.
        Escala = escala / Unidade * 72.0 / Resolucao;
        for (const TEstilo &e : r.Estilos)
            Fontes.push_back(Fonte(e));
    }

    // False with `cancelado` set means the user stopped the work; false without it means that
    // compressing or writing failed. In both cases the device may hold part of a document, which
    // the caller must discard.
    bool Gravar(TProgresso *progresso, bool &cancelado) {
        // The second line is a PDF comment with four bytes above 127, the customary sign that the
        // file is binary and must not be transferred as text.
        Escrever("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
        // Places 0 to 10: number 0 heads the list of free objects and the others are the shared
        // objects. Inicio adds places for the pages.
        Objetos.assign(11, 0);
        Cabecalho();
        for (int n = 0; n < R.PageCount(); ++n) {
            if (progresso && !progresso->Passo(n, R.PageCount())) {
                cancelado = true;
                return false;
            }
            if (!Pagina(n)) return false;
        }
        // The answer is ignored here, because all pages are already written and only the closing
        // tables remain.
        if (progresso) progresso->Passo(R.PageCount(), R.PageCount());
        return Fechar();
    }

private:
    const TRelatorioPreparado &R;
    QIODevice &Saida;
    QRect Folha;
    double Escala = 0; // points a painting unit
    std::vector<TFonte> Fontes;
    std::vector<qint64> Objetos; // the offset of each object, by number
    // Bytes already handed over; together with what waits in Bloco they give the current position
    // in the file.
    qint64 Escritos = 0;
    QByteArray Bloco, Conteudo, Comprimido;
    std::vector<TItem> Itens; // the page being written
    // Goes false at the first failed write and stays so; later blocks are then dropped and the
    // page loop stops.
    bool Ok = true;

    TFonte Fonte(const TEstilo &e) const {
        TFonte f;
        // A style that no text uses may have a family without a base font, and Serve lets it pass;
        // it still needs a valid index here.
        f.Base = std::max(0, Base(e));
        const QFont fonte = e.Fonte();
        // The widths come from the same font the painter would use, measured in painting units, so
        // texts are cut and aligned as on the painted page. The font's size must be set in pixels
        // for pixelSize to be usable.
        const QFontMetricsF medida(fonte);
        f.Pontos = fonte.pixelSize() * Escala;
        f.Subida = medida.ascent();
        f.Altura = medida.ascent() + medida.descent();
        for (int b = 0x20; b < 0x100; ++b)
            if (const char16_t c = Caractere(static_cast<unsigned char>(b)); c && b != 0x7f)
                f.Avancos[static_cast<std::size_t>(b)] = medida.horizontalAdvance(QChar(c));
        f.Cor = e.Cor;
        f.Alinhamento = e.Alinhamento;
        return f;
    }

    void Escrever(const QByteArray &b) {
        Bloco += b;
        // Output is gathered into blocks of at least 1 MiB, which saves a device call for each
        // small piece.
        if (Bloco.size() >= (1 << 20)) Esvaziar();
    }
    void Esvaziar() {
        // A partial write counts as a failure.
        if (Ok && Saida.write(Bloco) != Bloco.size()) Ok = false;
        Escritos += Bloco.size();
        Bloco.clear();
    }
    qint64 Posicao() const { return Escritos + Bloco.size(); }
    // Notes the offset at which an object begins, so it must be called immediately before that
    // object's bytes are written. Offsets count from the first byte of this writer, which means
    // the device has to be at its start.
    void Inicio(int objeto) {
        if (static_cast<std::size_t>(objeto) >= Objetos.size()) Objetos.resize(std::size_t(objeto) + 1, 0);
        Objetos[static_cast<std::size_t>(objeto)] = Posicao();
        Escrever(QByteArray::number(objeto) + " 0 obj\n");
    }

    // Writes what all pages share. The catalogue already refers to the page tree, object 2, which
    // Fechar writes last; PDF allows this because objects are found through the offset table.
    void Cabecalho() {
        Inicio(1);
        Escrever("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        Inicio(3);
        // The title is written as hexadecimal UTF-16 after the byte order mark FEFF, so accents
        // and brackets need no escaping: R becomes 0052.
        QByteArray titulo = "FEFF";
        for (const QChar c : R.Titulo)
            titulo += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        Escrever("<< /Title <" + titulo + "> /Creator (Vareko) /Producer (Vareko) /CreationDate (D:" +
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() +
                 ") >>\nendobj\n");
        // the base fonts the styles use (the numbers of the others stay free)
        bool usadas[6] = {};
        for (const TFonte &f : Fontes)
            usadas[f.Base] = true;
        QByteArray recursos = "<< /Font <<";
        for (int k = 0; k < 6; ++k) {
            if (!usadas[k]) continue;
            Inicio(4 + k);
            // With this encoding the codes in the page texts are the very bytes that Byte returns.
            Escrever(QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + Bases[k] +
                     " /Encoding /WinAnsiEncoding >>\nendobj\n");
            recursos += " /F" + QByteArray::number(k) + ' ' + QByteArray::number(4 + k) + " 0 R";
        }
        // Comes after the loop, since the list of fonts is only complete then.
        Inicio(10);
        Escrever(recursos + " >> /ProcSet [/PDF /Text] >>\nendobj\n");
    }

    bool Pagina(int n) {
        Conteudo.clear();
        R.Paginas[static_cast<std::size_t>(n)].Itens.Ler(Itens);
        Desenhar(Itens);
        // The largest size the compressed data can reach, so the buffer cannot prove too small.
        // compress2 takes the capacity in `tamanho` and leaves the real length there.
        uLongf tamanho = compressBound(static_cast<uLong>(Conteudo.size()));
        Comprimido.resize(static_cast<qsizetype>(tamanho));
        if (compress2(reinterpret_cast<Bytef *>(Comprimido.data()), &tamanho,
                      reinterpret_cast<const Bytef *>(Conteudo.constData()),
                      static_cast<uLong>(Conteudo.size()), Compressao) != Z_OK)
            return false;
        // Two objects a page: page 0 has 11 and 12, page 3 has 17 and 18. Fechar computes the same
        // numbers for the page tree, so both must change together.
        const int conteudo = 11 + 2 * n;
        Inicio(conteudo);
        Escrever("<< /Length " + QByteArray::number(qulonglong(tamanho)) +
                 " /Filter /FlateDecode >>\nstream\n");
        // Wraps the compressed bytes without copying them; Escrever appends them to its block
        // before the buffer is used again.
        Escrever(QByteArray::fromRawData(Comprimido.constData(), static_cast<qsizetype>(tamanho)));
        Escrever("\nendstream\nendobj\n");
        Inicio(conteudo + 1);
        Escrever("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(Folha.width()) + ' ' +
                 QByteArray::number(Folha.height()) + "] /Resources 10 0 R /Contents " +
                 QByteArray::number(conteudo) + " 0 R >>\nendobj\n");
        return Ok;
    }

    // What a page draws, in the painter's order: texts in text objects, boxes and lines between them.
    void Desenhar(const std::vector<TItem> &itens) {
        // A fresh state for each page, because a page's content starts from the default font and
        // colours.
        TEstado e;
        // Square line ends, as Qt's default pen has them.
        Conteudo += "2 J\n";
        for (const TItem &i : itens) {
            switch (i.Tipo) {
            case TTipoItem::Texto:
                if (i.Estilo < Fontes.size() && !i.Texto.isEmpty()) Texto(i, e);
                break;
            case TTipoItem::Retangulo:
            case TTipoItem::Linha:
                // PDF does not allow paths inside a text object, so it is closed before a box or
                // line. Texts that follow each other share one object.
                if (e.EmTexto) Conteudo += "ET\n";
                e.EmTexto = false;
                if (i.Tipo == TTipoItem::Retangulo)
                    Caixa(i, e);
                else
                    Traco(i);
                break;
            case TTipoItem::Pizza:
                break;
            }
        }
        if (e.EmTexto) Conteudo += "ET\n";
    }

    // Mirrors what the PDF reader has in force at this point of the page, so that font and colour
    // are written only when they change. The initial -1 matches no real value, which makes the
    // first use write them.
    struct TEstado {
        bool EmTexto = false;
        int Fonte = -1;      // base font in use
        double Pontos = -1;  // its size
        qint64 Cor = -1;     // fill colour
        double X = 0, Y = 0; // the text line's start
    };

    void Preencher(QRgb cor, TEstado &e) {
        // Boxes and texts share the fill colour, so a change made by either counts for both.
        if (e.Cor == qint64(cor & 0xffffff)) return;
        e.Cor = cor & 0xffffff;
        Cor(Conteudo, cor, " rg\n");
    }

    double X(double unidades) const { return unidades * Escala; }
    // PDF measures y from the bottom of the sheet, the report from the top: on A4, 10 mm down is
    // about 842 - 28.3 = 813.7.
    double Y(double unidades) const { return Folha.height() - unidades * Escala; }

    void Texto(const TItem &i, TEstado &e) {
        const TFonte &f = Fontes[i.Estilo];
        // The text cut to its memo's width, as the painter cuts it.
        const double largura = i.L * Unidade + 1;
        QByteArray bytes;
        bytes.reserve(i.Texto.size());
        double avanco = 0;
        for (const QChar c : i.Texto) {
            const unsigned char b = Byte(c.unicode());
            const double a = f.Avancos[b];
            // Stops at the first character that does not fit; `avanco` then holds the width of the
            // part kept, which the alignment below needs.
            if (avanco + a > largura) break;
            avanco += a;
            bytes += static_cast<char>(b);
        }
        double x = i.X * Unidade, y = i.Y * Unidade;
        const double w = i.L * Unidade, h = i.A * Unidade;
        if (f.Alinhamento & Qt::AlignBottom)
            y += h - f.Altura;
        else if (f.Alinhamento & Qt::AlignVCenter)
            y += (h - f.Altura) / 2;
        if (f.Alinhamento & Qt::AlignRight)
            x += w - avanco;
        else if (f.Alinhamento & Qt::AlignHCenter)
            x += (w - avanco) / 2;
        Preencher(f.Cor, e);
        if (!e.EmTexto) {
            Conteudo += "BT\n";
            e.EmTexto = true;
            // A new text object starts again at the origin, while font and colour remain in force.
            e.X = e.Y = 0;
        }
        if (e.Fonte != f.Base || e.Pontos != f.Pontos) {
            Conteudo += "/F" + QByteArray::number(f.Base) + ' ';
            Numero(Conteudo, f.Pontos);
            Conteudo += " Tf\n";
            e.Fonte = f.Base;
            e.Pontos = f.Pontos;
        }
        // Text is placed by its baseline, which lies the ascent below the top of the line.
        const double px = X(x), py = Y(y + f.Subida);
        Numero(Conteudo, px - e.X);
        Conteudo += ' ';
        Numero(Conteudo, py - e.Y);
        // Td moves relative to the last start, so what is added is the rounded step really
        // written, not the exact one. For targets 10.004, 20.008 and 30.012 the steps are 10,
        // 10.01 and 10, ending at 30.01; rounding errors do not add up along the page.
        e.X += std::llround((px - e.X) * 100) / 100.0;
        e.Y += std::llround((py - e.Y) * 100) / 100.0;
        Conteudo += " Td(";
        for (const char b : bytes) {
            // Brackets and the backslash have a meaning inside a PDF string and must be escaped.
            if (b == '(' || b == ')' || b == '\\') Conteudo += '\\';
            Conteudo += b;
        }
        Conteudo += ")Tj\n";
    }

    void Caixa(const TItem &i, TEstado &e) {
        Preencher(static_cast<QRgb>(i.Valor), e);
        Numero(Conteudo, X(i.X * Unidade));
        Conteudo += ' ';
        // A PDF rectangle starts at its lower left corner, hence the bottom edge of the box.
        Numero(Conteudo, Y((i.Y + i.A) * Unidade));
        Conteudo += ' ';
        Numero(Conteudo, i.L * Unidade * Escala);
        Conteudo += ' ';
        Numero(Conteudo, i.A * Unidade * Escala);
        Conteudo += " re f\n";
    }

    void Traco(const TItem &i) {
        // The stroke colour is separate from the fill colour kept in TEstado, so it is written for
        // each line.
        Cor(Conteudo, static_cast<QRgb>(i.Valor), " RG ");
        // Lines are 0.2 mm thick, some 0.57 point.
        Numero(Conteudo, 0.2 * Unidade * Escala);
        Conteudo += " w ";
        Numero(Conteudo, X(i.X * Unidade));
        Conteudo += ' ';
        Numero(Conteudo, Y(i.Y * Unidade));
        Conteudo += " m ";
        Numero(Conteudo, X((i.X + i.L) * Unidade));
        Conteudo += ' ';
        Numero(Conteudo, Y((i.Y + i.A) * Unidade));
        Conteudo += " l S\n";
    }

    bool Fechar() {
        // The page tree can be written now that all page objects exist.
        Inicio(2);
        QByteArray paginas = "<< /Type /Pages /Count " + QByteArray::number(R.PageCount()) + " /Kids [";
        for (int n = 0; n < R.PageCount(); ++n) {
            paginas += QByteArray::number(12 + 2 * n) + " 0 R";
            // A line break after every 16 pages keeps the lines of a long list short.
            paginas += (n % 16 == 15) ? '\n' : ' ';
        }
        Escrever(paginas + "] >>\nendobj\n");
        const qint64 xref = Posicao();
        // Each entry of the offset table must be exactly 20 bytes, which is why there is a space
        // before the line break.
        Escrever("xref\n0 " + QByteArray::number(qsizetype(Objetos.size())) + "\n0000000000 65535 f \n");
        // A place still at 0 belongs to a base font that no style uses and is listed as free; no
        // real object can begin at 0, where the file header is.
        for (std::size_t k = 1; k < Objetos.size(); ++k)
            Escrever(Objetos[k] ? QByteArray::number(Objetos[k]).rightJustified(10, '0') + " 00000 n \n"
                                : QByteArray("0000000000 65535 f \n"));
        Escrever("trailer\n<< /Size " + QByteArray::number(qsizetype(Objetos.size())) +
                 " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
        // Sends the last, partly filled block; only after this does Ok speak for the whole file.
        Esvaziar();
        return Ok;
    }
};

} // namespace

// Tells whether Gravar can draw the whole report; one unsuitable item is enough to refuse it.
// Styles are judged once, in advance, but an unsuitable style counts only when a text uses it.
bool Serve(const TRelatorioPreparado &r) {
    std::vector<bool> estilos;
    for (const TEstilo &e : r.Estilos)
        estilos.push_back(Base(e) >= 0 && Opaca(e.Cor));
    std::vector<TItem> itens;
    for (const TPagina &p : r.Paginas) {
        p.Itens.Ler(itens);
        for (const TItem &i : itens) {
            switch (i.Tipo) {
            case TTipoItem::Texto:
                if (i.Estilo >= estilos.size() || !estilos[i.Estilo] || !TextoServe(i.Texto)) return false;
                break;
            case TTipoItem::Retangulo:
            case TTipoItem::Linha:
                if (!Opaca(static_cast<QRgb>(i.Valor))) return false;
                break;
            case TTipoItem::Pizza:
                return false;
            }
        }
    }
    return true;
}

// To be called only for a report that Serve has accepted: a pie would simply be left out, and a
// character outside the code page would become a zero byte.
bool Gravar(const TRelatorioPreparado &r, QIODevice &saida, TProgresso *progresso, bool &cancelado) {
    cancelado = false;
    TEscritor escritor(r, saida);
    return escritor.Gravar(progresso, cancelado);
}

} // namespace PdfDireto
