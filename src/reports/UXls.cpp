#include "UXls.h"

#include <QHash>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr quint32 FimCadeia = 0xFFFFFFFE; // ENDOFCHAIN
constexpr quint32 Livre = 0xFFFFFFFF;     // FREESECT / NOSTREAM
constexpr quint32 SetorFat = 0xFFFFFFFD;
constexpr quint32 SetorDifat = 0xFFFFFFFC;
constexpr int TamSetor = 512;
constexpr int MaxRegistro = 8224; // the most data one BIFF8 record may carry

class TBuffer {
public:
    QByteArray D;
    void U8(quint8 v) { D.append(static_cast<char>(v)); }
    void U16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        D.append(b, 2);
    }
    void U32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        D.append(b, 4);
    }
    void F64(double v) {
        quint64 u;
        std::memcpy(&u, &v, 8);
        char b[8];
        qToLittleEndian(u, b);
        D.append(b, 8);
    }
    void Utf16(const QString &s) {
        for (QChar c : s)
            U16(c.unicode());
    }
    // One record: type, length, data.
    void Registro(quint16 tipo, const QByteArray &dados) {
        U16(tipo);
        U16(static_cast<quint16>(dados.size()));
        D.append(dados);
    }
    void Remendar32(qsizetype pos, quint32 v) { qToLittleEndian(v, D.data() + pos); }
};

QByteArray Bof(quint16 tipo) {
    TBuffer b;
    b.U16(0x0600);
    b.U16(tipo);
    b.U16(0x0DBB);
    b.U16(0x07CC);
    b.U32(0);
    b.U32(0x00000006);
    return b.D;
}

QByteArray Fonte(bool negrito) {
    TBuffer b;
    b.U16(200); // 10 pt in twips
    b.U16(0);
    b.U16(0x7FFF);
    b.U16(negrito ? 700 : 400);
    b.U16(0);
    b.U8(0);
    b.U8(0);
    b.U8(0);
    b.U8(0);
    b.U8(5);
    b.U8(0);
    b.D.append("Arial");
    return b.D;
}

QByteArray Xf(quint16 fonte, quint16 formato, bool estilo, quint8 alinhamento) {
    TBuffer b;
    b.U16(fonte);
    b.U16(formato);
    b.U16(estilo ? 0xFFF5 : 0x0001);
    b.U8(static_cast<quint8>(0x20 | (alinhamento & 7))); // vertically at the bottom
    b.U8(0);
    b.U8(0);
    b.U8(estilo ? 0 : 0xF8);
    b.U32(0);
    b.U32(0);
    b.U16(0x20C0);
    return b.D;
}

// A short sheet name without the characters Excel refuses.
QString NomeValido(QString nome, int indice) {
    for (QChar &c : nome)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u'_';
    nome = nome.left(indice > 0 ? 26 : 31).trimmed();
    if (nome.isEmpty()) nome = QStringLiteral("Planilha");
    if (indice > 0) nome += QStringLiteral(" (%1)").arg(indice + 1);
    return nome;
}

// The shared string table with its CONTINUE records, and the EXTSST index over it.
void EscreverSst(TBuffer &saida, const std::vector<QString> &textos, quint32 total) {
    const int porBalde = std::max<int>(8, static_cast<int>((textos.size() + 127) / 128));
    struct TBalde {
        quint32 Posicao;
        quint16 Deslocamento;
    };
    std::vector<TBalde> baldes;
    TBuffer reg;
    reg.U32(total);
    reg.U32(static_cast<quint32>(textos.size()));
    quint16 tipo = 0x00FC;
    const auto fechar = [&] {
        saida.Registro(tipo, reg.D);
        reg.D.clear();
        tipo = 0x003C; // CONTINUE
    };
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const QString &t = textos[i];
        // The header of a string (count and flags, 3 bytes) and its first character never part.
        if (reg.D.size() + 5 > MaxRegistro) fechar();
        if (i % static_cast<std::size_t>(porBalde) == 0)
            baldes.push_back({static_cast<quint32>(saida.D.size() + 4 + reg.D.size()),
                              static_cast<quint16>(reg.D.size() + 4)});
        reg.U16(static_cast<quint16>(t.size()));
        reg.U8(0x01); // UTF-16
        qsizetype k = 0;
        while (k < t.size()) {
            if (reg.D.size() + 2 > MaxRegistro) {
                fechar();
                reg.U8(0x01); // a continued string restates its encoding
            }
            reg.U16(t[k].unicode());
            ++k;
        }
    }
    fechar();
    TBuffer ext;
    ext.U16(static_cast<quint16>(porBalde));
    for (const TBalde &b : baldes) {
        ext.U32(b.Posicao);
        ext.U16(b.Deslocamento);
        ext.U16(0);
    }
    saida.Registro(0x00FF, ext.D);
}

} // namespace

TPlanilhaXls::TPlanilhaXls(const QString &nomePlanilha) : FNome(nomePlanilha) {}

void TPlanilhaXls::LarguraColuna(int coluna, double caracteres) {
    FLarguras.emplace_back(coluna, caracteres);
}

// Cell formats 16 on: every mix of bold (2), number format (3) and alignment (4).
quint16 TPlanilhaXls::IndiceXf(const TFormato &f) {
    const int formato = f.Casas == 2 ? 1 : f.Casas == 0 ? 2 : 0;
    return static_cast<quint16>(16 + ((f.Negrito ? 1 : 0) * 3 + formato) * 4 + f.Alinhamento);
}

void TPlanilhaXls::Texto(int linha, int coluna, const QString &texto, const TFormato &formato) {
    if (texto.isEmpty() || coluna < 0 || coluna > 255) return;
    auto it = FIndice.constFind(texto);
    quint32 sst;
    if (it == FIndice.constEnd()) {
        sst = static_cast<quint32>(FTextos.size());
        FTextos.push_back(texto.left(32767));
        FIndice.insert(texto, sst);
    } else {
        sst = *it;
    }
    FCelulas.push_back({linha, coluna, IndiceXf(formato), true, sst, 0});
    FLinhas = std::max(FLinhas, linha + 1);
    FColunas = std::max(FColunas, coluna + 1);
}

void TPlanilhaXls::Numero(int linha, int coluna, double valor, const TFormato &formato) {
    if (coluna < 0 || coluna > 255) return;
    FCelulas.push_back({linha, coluna, IndiceXf(formato), false, 0, valor});
    FLinhas = std::max(FLinhas, linha + 1);
    FColunas = std::max(FColunas, coluna + 1);
}

namespace {

// The workbook's formats: code page, window, fonts, cell formats (XF) and the "Normal" style.
void Formatos(TBuffer &s) {
    {
        TBuffer b;
        b.U16(1200); // CODEPAGE: UTF-16
        s.Registro(0x0042, b.D);
    }
    {
        TBuffer b; // WINDOW1
        for (quint16 v : {quint16(0), quint16(0), quint16(0x4000), quint16(0x2000), quint16(0x0038),
                          quint16(0), quint16(0), quint16(1), quint16(0x0258)})
            b.U16(v);
        s.Registro(0x003D, b.D);
    }
    // Fonts 0-3 plain; index 4 does not exist in BIFF, so the bold font is index 5.
    for (int i = 0; i < 4; ++i)
        s.Registro(0x0031, Fonte(false));
    s.Registro(0x0031, Fonte(true));
    for (int i = 0; i < 15; ++i)
        s.Registro(0x00E0, Xf(0, 0, true, 0));
    s.Registro(0x00E0, Xf(0, 0, false, 0)); // 15: the default cell format
    for (int negrito = 0; negrito < 2; ++negrito)
        for (quint16 formato : {quint16(0), quint16(4), quint16(3)}) // general, "#,##0.00", "#,##0"
            for (quint8 alinhamento = 0; alinhamento < 4; ++alinhamento)
                s.Registro(0x00E0, Xf(negrito ? 5 : 0, formato, false, alinhamento));
    TBuffer b; // STYLE "Normal"
    b.U16(0x8000);
    b.U8(0);
    b.U8(0xFF);
    s.Registro(0x0293, b.D);
}

// One BOUNDSHEET per sheet; returns where each one's stream position is to be filled in.
std::vector<qsizetype> Folhas(TBuffer &s, const QString &nomeBase, int planilhas) {
    std::vector<qsizetype> posicoes;
    for (int p = 0; p < planilhas; ++p) {
        const QString nome = NomeValido(nomeBase, p);
        TBuffer b;
        b.U32(0); // stream position of the sheet, filled in later
        b.U8(0);
        b.U8(0);
        b.U8(static_cast<quint8>(nome.size()));
        b.U8(1);
        b.Utf16(nome);
        posicoes.push_back(s.D.size() + 4);
        s.Registro(0x0085, b.D);
    }
    return posicoes;
}

// A sheet's DIMENSIONS (`linhas` rows of `colunas` columns) and its columns' widths (COLINFO).
void Dimensoes(TBuffer &s, int linhas, int colunas, const std::vector<std::pair<int, double>> &larguras) {
    {
        TBuffer b; // DIMENSIONS
        b.U32(0);
        b.U32(static_cast<quint32>(linhas));
        b.U16(0);
        b.U16(static_cast<quint16>(colunas));
        b.U16(0);
        s.Registro(0x0200, b.D);
    }
    for (const auto &[coluna, caracteres] : larguras) {
        TBuffer b; // COLINFO
        b.U16(static_cast<quint16>(coluna));
        b.U16(static_cast<quint16>(coluna));
        b.U16(static_cast<quint16>(std::clamp(caracteres * 256, 256.0, 65535.0)));
        b.U16(15);
        b.U16(0);
        b.U16(0);
        s.Registro(0x007D, b.D);
    }
}

// The cells of rows [primeira, ultima) from `c` on (sorted by row); returns where the next sheet
// starts.
template <class TCelula>
std::size_t Celulas(TBuffer &s, const std::vector<TCelula> &celulas, std::size_t c, int primeira,
                    int ultima) {
    for (; c < celulas.size() && celulas[c].Linha < ultima; ++c) {
        const TCelula &cel = celulas[c];
        TBuffer b;
        b.U16(static_cast<quint16>(cel.Linha - primeira));
        b.U16(static_cast<quint16>(cel.Coluna));
        b.U16(cel.Xf);
        if (cel.EhTexto) {
            b.U32(cel.Sst);
            s.Registro(0x00FD, b.D); // LABELSST
        } else {
            b.F64(cel.Valor);
            s.Registro(0x0203, b.D); // NUMBER
        }
    }
    return c;
}

// A sheet's WINDOW2 (the first sheet is the selected one) and its end.
void FimPlanilha(TBuffer &s, bool primeira) {
    TBuffer b; // WINDOW2
    b.U16(primeira ? 0x06B6 : 0x04B6);
    b.U16(0);
    b.U16(0);
    b.U32(0x40);
    b.U16(0);
    b.U16(0);
    b.U32(0);
    s.Registro(0x023E, b.D);
    s.Registro(0x000A, {});
}

// The compound document's sector layout for a stream of `setoresFluxo` sectors: the stream, one
// directory sector, the FAT, and DIFAT sectors when the FAT needs more than the header's 109 places.
struct TSetores {
    quint32 Fluxo = 0, Fat = 1, Difat = 0;
    explicit TSetores(quint32 setoresFluxo) : Fluxo(setoresFluxo) {
        for (;;) {
            Difat = Fat > 109 ? (Fat - 109 + 126) / 127 : 0;
            const quint32 necessario = (Fluxo + 1 + Fat + Difat + 127) / 128;
            if (necessario <= Fat) break;
            Fat = necessario;
        }
    }
    quint32 Diretorio() const { return Fluxo; }
    quint32 PrimeiroFat() const { return Fluxo + 1; }
    quint32 PrimeiroDifat() const { return PrimeiroFat() + Fat; }
};

TBuffer Cabecalho(const TSetores &st) {
    TBuffer cab;
    cab.D.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    cab.D.append(16, '\0');
    cab.U16(0x003E);
    cab.U16(0x0003);
    cab.U16(0xFFFE);
    cab.U16(9);
    cab.U16(6);
    cab.D.append(6, '\0');
    cab.U32(0);
    cab.U32(st.Fat);
    cab.U32(st.Diretorio());
    cab.U32(0);
    cab.U32(4096);
    cab.U32(FimCadeia);
    cab.U32(0);
    cab.U32(st.Difat ? st.PrimeiroDifat() : FimCadeia);
    cab.U32(st.Difat);
    for (quint32 i = 0; i < 109; ++i)
        cab.U32(i < st.Fat ? st.PrimeiroFat() + i : Livre);
    return cab;
}

// The directory: the root and the "Workbook" stream of `tamanho` bytes from sector 0.
TBuffer Diretorio(quint32 tamanho) {
    TBuffer dir;
    const auto entrada = [&dir](const QString &nome, quint8 tipo, quint32 filho, quint32 inicio,
                                quint32 tam) {
        QByteArray n(64, '\0');
        for (qsizetype i = 0; i < nome.size() && i < 31; ++i)
            qToLittleEndian<quint16>(nome[i].unicode(), n.data() + i * 2);
        dir.D.append(n);
        dir.U16(nome.isEmpty() ? 0 : static_cast<quint16>((nome.size() + 1) * 2));
        dir.U8(tipo);
        dir.U8(1);
        dir.U32(Livre);
        dir.U32(Livre);
        dir.U32(filho);
        dir.D.append(16 + 4 + 16, '\0');
        dir.U32(inicio);
        dir.U32(tam);
        dir.U32(0);
    };
    entrada(QStringLiteral("Root Entry"), 5, 1, FimCadeia, 0);
    entrada(QStringLiteral("Workbook"), 2, Livre, 0, tamanho);
    entrada(QString(), 0, Livre, 0, 0);
    entrada(QString(), 0, Livre, 0, 0);
    return dir;
}

// The FAT sectors, then the DIFAT sectors when there are any.
TBuffer Tabelas(const TSetores &st) {
    TBuffer tabela;
    for (quint32 i = 0; i < st.Fluxo; ++i)
        tabela.U32(i + 1 < st.Fluxo ? i + 1 : FimCadeia);
    tabela.U32(FimCadeia); // the directory
    for (quint32 i = 0; i < st.Fat; ++i)
        tabela.U32(SetorFat);
    for (quint32 i = 0; i < st.Difat; ++i)
        tabela.U32(SetorDifat);
    tabela.D.append(static_cast<qsizetype>(st.Fat) * TamSetor - tabela.D.size(), '\xFF');
    for (quint32 d = 0; d < st.Difat; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 i = 109 + d * 127 + k;
            tabela.U32(i < st.Fat ? st.PrimeiroFat() + i : Livre);
        }
        tabela.U32(d + 1 < st.Difat ? st.PrimeiroDifat() + d + 1 : FimCadeia);
    }
    return tabela;
}

} // namespace

QByteArray TPlanilhaXls::Fluxo() const {
    TBuffer s;
    const int planilhas = std::max(1, (FLinhas + MaxLinhas - 1) / MaxLinhas);
    // Workbook globals.
    s.Registro(0x0809, Bof(0x0005));
    Formatos(s);
    const std::vector<qsizetype> posicoesBoundSheet = Folhas(s, FNome, planilhas);
    EscreverSst(s, FTextos,
                static_cast<quint32>(std::count_if(FCelulas.begin(), FCelulas.end(),
                                                   [](const TCelulaXls &c) { return c.EhTexto; })));
    s.Registro(0x000A, {});

    // Sheets, rows 0..65535 on the first, the next 65,536 on the second, and so on.
    std::vector<TCelulaXls> ordenadas;
    const bool emOrdem =
        std::is_sorted(FCelulas.begin(), FCelulas.end(),
                       [](const TCelulaXls &a, const TCelulaXls &b) { return a.Linha < b.Linha; });
    if (!emOrdem) {
        ordenadas = FCelulas;
        std::stable_sort(ordenadas.begin(), ordenadas.end(),
                         [](const TCelulaXls &a, const TCelulaXls &b) { return a.Linha < b.Linha; });
    }
    const std::vector<TCelulaXls> &celulas = emOrdem ? FCelulas : ordenadas;
    std::size_t c = 0;
    for (int p = 0; p < planilhas; ++p) {
        s.Remendar32(posicoesBoundSheet[static_cast<std::size_t>(p)], static_cast<quint32>(s.D.size()));
        const int primeira = p * MaxLinhas;
        const int ultima = std::min(FLinhas, primeira + MaxLinhas);
        s.Registro(0x0809, Bof(0x0010));
        Dimensoes(s, ultima - primeira, FColunas, FLarguras);
        c = Celulas(s, celulas, c, primeira, ultima);
        FimPlanilha(s, p == 0);
    }
    return s.D;
}

bool TPlanilhaXls::Gravar(QIODevice &saida) const {
    QByteArray fluxo = Fluxo();
    const auto tamanho =
        static_cast<quint32>(std::max<qsizetype>(fluxo.size(), 4096)); // never in the mini stream
    fluxo.resize(((tamanho + TamSetor - 1) / TamSetor) * TamSetor, '\0');
    const TSetores setores(static_cast<quint32>(fluxo.size() / TamSetor));
    const TBuffer cab = Cabecalho(setores), dir = Diretorio(tamanho), tabelas = Tabelas(setores);
    for (const QByteArray *parte :
         std::initializer_list<const QByteArray *>{&cab.D, &fluxo, &dir.D, &tabelas.D})
        if (saida.write(*parte) != parte->size()) return false;
    return true;
}
