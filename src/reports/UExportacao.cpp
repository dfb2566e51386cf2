/*
 * Saves a prepared report as PDF, XLS, XLSX or CSV. Exportar sets the number locale and passes the
 * work to one function per format. The PDF one outputs the pages; the others go through TGrade,
 * whose constructor finds the columns and whose Percorrer delivers the rows, and through Celulas,
 * which gathers texts sharing a column. All of them write to a QSaveFile, so the target is
 * replaced only by commit and a cancel or failure leaves the former file in place. The result is
 * false then, with the reason in *erro if one was given.
 */
#include "UExportacao.h"

#include "UPdfDireto.h"
#include "UProgresso.h"
#include "URelatorioPreparado.h"
#include "UXls.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <functional>
#include <iconv.h>
#include <locale.h>
#include <map>
#include <set>
#include <tuple>
#include <xlsxwriter.h>

namespace Exportacao {

namespace {

QString Cancelada() {
    return QStringLiteral("Exportação cancelada.");
}

// While alive, the C library formats numbers of this thread with a decimal point, whatever the
// process's locale says (Qt's application object takes the environment's, where a Brazilian desktop
// writes "25,87"). Libraries that write numbers with printf (the XLSX one) need it to produce valid
// files; the other categories of the current locale stay as they are.
class TNumerosC {
public:
    TNumerosC() {
        // With a null argument uselocale only returns the current locale. It is duplicated because
        // that may be the global locale handle, which newlocale does not accept as a base, and
        // because newlocale may modify the base it gets.
        const locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
        if (base == static_cast<locale_t>(nullptr)) return;
        FLocale = newlocale(LC_NUMERIC_MASK, "C", base);
        // On success newlocale takes over base, so base is freed here only when the call failed.
        if (FLocale == static_cast<locale_t>(nullptr)) {
            freelocale(base);
            return;
        }
        FAnterior = uselocale(FLocale);
    }
    ~TNumerosC() {
        if (FLocale == static_cast<locale_t>(nullptr)) return;
        // The former locale goes back first: a locale object must not be freed while the thread
        // still uses it.
        uselocale(FAnterior);
        freelocale(FLocale);
    }
    TNumerosC(const TNumerosC &) = delete;
    TNumerosC &operator=(const TNumerosC &) = delete;

private:
    // Stays null when the constructor could not switch locales; the destructor then has nothing to
    // undo.
    locale_t FLocale = static_cast<locale_t>(nullptr);
    locale_t FAnterior = static_cast<locale_t>(nullptr);
};

// The spreadsheet grid of a prepared report: the columns are the left edges (to half a millimetre) of
// every text; each line of each page is a row.
class TGrade {
public:
    // Reads the whole report once, collecting each distinct left edge and the widest text that
    // starts there. The set keeps the edges sorted, so the position of an edge in Bordas is its
    // column number.
    explicit TGrade(const TRelatorioPreparado &r) : R(r) {
        std::set<int> bordas;
        std::vector<TItem> itens;
        for (const TPagina &p : r.Paginas) {
            p.Itens.Ler(itens);
            for (const TItem &i : itens)
                if (i.Tipo == TTipoItem::Texto && !i.Texto.isEmpty()) {
                    const int x = Chave(i.X);
                    if (bordas.insert(x).second) Larguras[x] = 0;
                    Larguras[x] = std::max(Larguras[x], i.L);
                }
        }
        Bordas.assign(bordas.begin(), bordas.end());
    }
    int Colunas() const { return static_cast<int>(Bordas.size()); }
    // The width of a column in characters of the default spreadsheet font.
    double LarguraEmCaracteres(int c) const {
        const std::size_t k = static_cast<std::size_t>(c);
        // Edges are kept in half millimetres, so their difference is halved: edges 20 and 70 are
        // 25 mm apart, about 13.2 characters after the division by 1.9. The last column has no
        // right neighbour and takes the width of its widest text, already in millimetres.
        const double mm = k + 1 < Bordas.size() ? (Bordas[k + 1] - Bordas[k]) / 2.0 : Larguras.at(Bordas[k]);
        return std::clamp(mm / 1.9, 2.0, 80.0);
    }

    using TLinha = std::vector<std::pair<int, const TItem *>>;
    // Calls `linha` for every row in order; false when `progresso` cancelled.
    bool Percorrer(const std::function<void(const TLinha &)> &linha, TProgresso *progresso) const {
        std::vector<TItem> pagina;
        std::vector<const TItem *> itens;
        TLinha atual;
        for (int n = 0; n < R.PageCount(); ++n) {
            // Progress is asked once per page, before the page is read. Rows of earlier pages have
            // already been delivered by then, so on false the caller has to discard its output.
            if (progresso && !progresso->Passo(n, R.PageCount())) return false;
            itens.clear();
            // The rows hold pointers into this vector, which is refilled for each page, so the
            // callback must not keep them after it returns.
            R.Paginas[static_cast<std::size_t>(n)].Itens.Ler(pagina);
            for (const TItem &i : pagina)
                if (i.Tipo == TTipoItem::Texto && !i.Texto.isEmpty()) itens.push_back(&i);
            // Both sorts are stable. After this one by height and the later one by column, texts
            // falling in the same column are still ordered from top to bottom, and that is the
            // order in which they are joined.
            std::stable_sort(itens.begin(), itens.end(),
                             [](const TItem *a, const TItem *b) { return a->Y < b->Y; });
            std::size_t k = 0;
            while (k < itens.size()) {
                // A row takes the texts at most 0.5 below its first one, measured from that first
                // text and not from the previous one: heights 10.0, 10.4 and 10.8 give one row
                // with the first two and another with the third. The first text always fits its
                // own row, so k advances on every turn.
                const float topo = itens[k]->Y;
                atual.clear();
                for (; k < itens.size() && itens[k]->Y - topo <= 0.5f; ++k)
                    atual.emplace_back(Coluna(itens[k]->X), itens[k]);
                std::stable_sort(atual.begin(), atual.end(),
                                 [](const auto &a, const auto &b) { return a.first < b.first; });
                linha(atual);
            }
        }
        return true;
    }

private:
    // Rounds to half millimetres so that nearly equal edges share a column: 12.3 gives 24.6 and
    // 12.6 gives 25.2, and both become 25.
    static int Chave(float x) { return static_cast<int>(std::lround(x * 2)); }
    int Coluna(float x) const {
        // The constructor passed the same texts through the same rounding, so the search finds the
        // exact edge and the result is a valid column.
        return static_cast<int>(std::lower_bound(Bordas.begin(), Bordas.end(), Chave(x)) - Bordas.begin());
    }
    const TRelatorioPreparado &R;
    std::vector<int> Bordas;
    std::map<int, float> Larguras;
};

// Texts of one row's cells, items falling in one column joined by a space.
std::vector<std::pair<int, std::vector<const TItem *>>> Celulas(const TGrade::TLinha &linha) {
    std::vector<std::pair<int, std::vector<const TItem *>>> celulas;
    // The row arrives sorted by column, so texts of one column are adjacent and comparing with the
    // last cell is enough.
    for (const auto &[coluna, item] : linha) {
        if (celulas.empty() || celulas.back().first != coluna) celulas.push_back({coluna, {}});
        celulas.back().second.push_back(item);
    }
    return celulas;
}

QString TextoCelula(const std::vector<const TItem *> &itens) {
    QStringList t;
    for (const TItem *i : itens)
        t << i->Texto;
    return t.join(u' ');
}

// Returns false in every case, so a caller can set the message and leave in one statement; erro
// may be null.
bool Falha(QString *erro, const QString &texto) {
    if (erro) *erro = texto;
    return false;
}

bool Pdf(const TRelatorioPreparado &r, const QString &arquivo, QString *erro, TProgresso *progresso) {
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) return Falha(erro, f.errorString());
    // Reports of texts, boxes and lines go through our own writer; charts and other fonts or scripts
    // through Qt's engine.
    if (PdfDireto::Serve(r)) {
        // Gravar returns false both for a cancel and for a failure; this flag tells which message
        // to give.
        bool cancelado = false;
        if (!PdfDireto::Gravar(r, f, progresso, cancelado)) {
            f.cancelWriting();
            return Falha(erro, cancelado ? Cancelada() : QStringLiteral("Falha ao gerar o PDF."));
        }
        if (!f.commit()) return Falha(erro, f.errorString());
        return true;
    }
    {
        // The enclosing block ends the life of the PDF writer before f is committed, so it cannot
        // touch the file afterwards.
        QPdfWriter pdf(&f);
        pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        pdf.setCreator(QStringLiteral("Vareko"));
        pdf.setTitle(r.Titulo);
        pdf.setResolution(600);
        // A sheet of 210 x 297 is passed as the named A4 size; any other, A4 on its side included,
        // goes as explicit millimetres.
        pdf.setPageSize(qFuzzyCompare(r.LarguraPagina, 210) && qFuzzyCompare(r.AlturaPagina, 297)
                            ? QPageSize(QPageSize::A4)
                            : QPageSize(QSizeF(r.LarguraPagina, r.AlturaPagina), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (!r.Imprimir(pdf, progresso)) {
            f.cancelWriting();
            // Imprimir does not say why it stopped: with a progress object, false is taken as a
            // cancel, without one as a failure.
            return Falha(erro, progresso ? Cancelada() : QStringLiteral("Falha ao gerar o PDF."));
        }
    }
    if (!f.commit()) return Falha(erro, f.errorString());
    return true;
}

bool Csv(const TRelatorioPreparado &r, const QString &arquivo, QString *erro, TProgresso *progresso) {
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) return Falha(erro, f.errorString());
    const TGrade grade(r);
    QString bloco;
    bool ok = grade.Percorrer(
        [&](const TGrade::TLinha &linha) {
            // One field per column of the grid, so every line has the same number of separators
            // and columns without text come out empty.
            QStringList campos(grade.Colunas());
            for (const auto &[coluna, itens] : Celulas(linha)) {
                QString t = TextoCelula(itens);
                // A field holding the separator, a quote or a line feed is wrapped in quotes with
                // its inner quotes doubled: Tubo 1/2" fino becomes "Tubo 1/2"" fino". As the
                // separator is a semicolon, a number such as 25,87 needs no quoting.
                if (t.contains(u';') || t.contains(u'"') || t.contains(u'\n'))
                    t = u'"' + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
                campos[coluna] = t;
            }
            bloco += campos.join(u';');
            bloco += QStringLiteral("\r\n");
            // Written out after 1,048,576 characters so that a long report does not build up in
            // memory. The cut falls at the end of a line, so the conversion never receives half a
            // character.
            if (bloco.size() > (1 << 20)) {
                f.write(ParaWindows1252(bloco));
                bloco.clear();
            }
        },
        progresso);
    if (!ok) {
        f.cancelWriting();
        return Falha(erro, Cancelada());
    }
    // Writes the lines left below the limit. A failed write needs no check here: QSaveFile
    // remembers the error and commit then returns false.
    f.write(ParaWindows1252(bloco));
    if (!f.commit()) return Falha(erro, f.errorString());
    return true;
}

TPlanilhaXls::TAlinhamento AlinhamentoXls(quint16 a) {
    // Qt alignments are bit flags that may be combined with vertical ones, hence the masks instead
    // of equality. A value with neither bit, such as justified, counts as left.
    if (a & Qt::AlignRight) return TPlanilhaXls::Direita;
    if (a & Qt::AlignHCenter) return TPlanilhaXls::Centro;
    return TPlanilhaXls::Esquerda;
}

QString NomePlanilha(const TRelatorioPreparado &r) {
    return r.Titulo.isEmpty() ? QStringLiteral("Relatório") : r.Titulo;
}

bool Xls(const TRelatorioPreparado &r, const QString &arquivo, QString *erro, TProgresso *progresso) {
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) return Falha(erro, f.errorString());
    const TGrade grade(r);
    TPlanilhaXls xls(NomePlanilha(r));
    for (int c = 0; c < grade.Colunas(); ++c)
        xls.LarguraColuna(c, grade.LarguraEmCaracteres(c));
    int linhaXls = 0;
    const bool ok = grade.Percorrer(
        [&](const TGrade::TLinha &linha) {
            for (const auto &[coluna, itens] : Celulas(linha)) {
                // A cell made of several texts takes the style of the first one.
                const TEstilo &e = r.Estilos[itens.front()->Estilo];
                TPlanilhaXls::TFormato fmt{e.Negrito, e.Casas, AlinhamentoXls(e.Alinhamento)};
                // Only a cell with a single numeric item is stored as a number. Two items joined
                // in one column, say 10 and 20, become the text "10 20".
                if (itens.size() == 1 && itens.front()->Numerico())
                    xls.Numero(linhaXls, coluna, itens.front()->Valor, fmt);
                else
                    xls.Texto(linhaXls, coluna, TextoCelula(itens), fmt);
            }
            // The count is not reset between pages, so the pages follow one another on a single
            // sheet.
            ++linhaXls;
        },
        progresso);
    if (!ok) {
        f.cancelWriting();
        return Falha(erro, Cancelada());
    }
    if (!xls.Gravar(f) || !f.commit()) return Falha(erro, f.errorString());
    return true;
}

// A worksheet of the report's columns; a report longer than a worksheet's 1,048,576 rows goes on in
// "Nome (2)", "Nome (3)", ...
lxw_worksheet *NovaFolha(lxw_workbook *livro, QString nome, int numero, const TGrade &grade) {
    for (QChar &c : nome)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u'_';
    const QString sufixo = numero > 1 ? QStringLiteral(" (%1)").arg(numero) : QString();
    // Excel allows 31 characters in the name, suffix included: on the second sheet " (2)" takes 4
    // and leaves 27 for the title. The number also keeps the names distinct within the workbook.
    nome = nome.left(31 - sufixo.size()) + sufixo;
    lxw_worksheet *folha = workbook_add_worksheet(livro, nome.toUtf8().constData());
    for (int c = 0; folha && c < grade.Colunas(); ++c)
        worksheet_set_column(folha, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             grade.LarguraEmCaracteres(c), nullptr);
    return folha;
}

// The cell format of each style. One format for each look a cell can take (styles that differ only
// in what a cell does not show share it): the library looks the number of a format that equals
// another up afresh at every cell.
class TFormatosXlsx {
public:
    TFormatosXlsx(lxw_workbook *livro, const TRelatorioPreparado &r)
        : Livro(livro), R(r), Formatos(r.Estilos.size(), nullptr) {}
    // Looks first by style number, then by look, and creates a format only when both miss. The
    // formats belong to the workbook, so the pointers are valid only until workbook_close.
    lxw_format *De(quint16 estilo) {
        if (Formatos[estilo]) return Formatos[estilo];
        const TEstilo &e = R.Estilos[estilo];
        const auto a = AlinhamentoXls(e.Alinhamento);
        const auto aspecto = std::make_tuple(e.Negrito, int(e.Casas), int(a));
        if (const auto achado = PorAspecto.find(aspecto); achado != PorAspecto.end())
            return Formatos[estilo] = achado->second;
        lxw_format *f = workbook_add_format(Livro);
        if (e.Negrito) format_set_bold(f);
        // Index 3 is the built-in format #,##0. Other counts of decimals build their own text, 3
        // giving #,##0.000, and a negative Casas leaves the general format.
        if (e.Casas == 2)
            format_set_num_format_index(f, 4); // #,##0.00
        else if (e.Casas == 0)
            format_set_num_format_index(f, 3);
        else if (e.Casas > 0)
            format_set_num_format(f,
                                  ("#,##0." + std::string(static_cast<std::size_t>(e.Casas), '0')).c_str());
        format_set_align(f, a == TPlanilhaXls::Direita  ? LXW_ALIGN_RIGHT
                            : a == TPlanilhaXls::Centro ? LXW_ALIGN_CENTER
                                                        : LXW_ALIGN_LEFT);
        return Formatos[estilo] = PorAspecto[aspecto] = f;
    }

private:
    lxw_workbook *Livro;
    const TRelatorioPreparado &R;
    std::vector<lxw_format *> Formatos;
    std::map<std::tuple<bool, int, int>, lxw_format *> PorAspecto;
};

bool Xlsx(const TRelatorioPreparado &r, const QString &arquivo, QString *erro, TProgresso *progresso) {
    // libxlsxwriter writes to a name of its own: a file in a private temporary folder, copied into the
    // target through QSaveFile when complete, so the target gets the permissions of any other file the
    // user creates (the umask's) and is replaced only by a whole workbook.
    QSaveFile destino(arquivo);
    if (!destino.open(QIODevice::WriteOnly)) return Falha(erro, destino.errorString());
    const QTemporaryDir pasta;
    if (!pasta.isValid()) return Falha(erro, pasta.errorString());
    const QString temporario = pasta.filePath(QStringLiteral("relatorio.xlsx"));
    const QByteArray nome = QFile::encodeName(temporario);
    lxw_workbook_options opcoes{};
    // In this mode the library writes a row out as soon as a later one begins, so rows must come
    // in ascending order, as Percorrer delivers them.
    opcoes.constant_memory = LXW_TRUE;
    // A named variable, because the option holds only a pointer and the bytes must still exist
    // when workbook_new_opt reads it.
    const QByteArray pastaTemporaria = QFile::encodeName(pasta.path());
    opcoes.tmpdir = const_cast<char *>(pastaTemporaria.constData());
    lxw_workbook *livro = workbook_new_opt(nome.constData(), &opcoes);
    if (!livro) return Falha(erro, QStringLiteral("Não foi possível criar a planilha."));
    const TGrade grade(r);
    int folhas = 1;
    lxw_worksheet *folha = NovaFolha(livro, NomePlanilha(r), folhas, grade);
    TFormatosXlsx formatos(livro, r);
    const auto formato = [&](quint16 estilo) { return formatos.De(estilo); };
    lxw_row_t linhaXlsx = 0;
    lxw_error falha = LXW_NO_ERROR;
    QByteArray utf8;
    const bool ok = grade.Percorrer(
        [&](const TGrade::TLinha &linha) {
            // Rows count from 0, so 1,048,575 is the last one a sheet takes; the next row opens a
            // new sheet and starts again at 0.
            if (linhaXlsx == LXW_ROW_MAX) {
                folha = NovaFolha(livro, NomePlanilha(r), ++folhas, grade);
                linhaXlsx = 0;
            }
            for (const auto &[coluna, itens] : Celulas(linha)) {
                lxw_format *f = formato(itens.front()->Estilo);
                const auto c = static_cast<lxw_col_t>(coluna);
                lxw_error e = LXW_NO_ERROR;
                if (itens.size() == 1 && itens.front()->Numerico()) {
                    e = worksheet_write_number(folha, linhaXlsx, c, itens.front()->Valor, f);
                } else {
                    // Gives the same text as TextoCelula, but straight in UTF-8 and in a buffer
                    // reused from cell to cell.
                    utf8.clear();
                    for (const TItem *i : itens) {
                        if (i != itens.front()) utf8 += ' ';
                        utf8 += QStringView(i->Texto).toUtf8();
                    }
                    e = worksheet_write_string(folha, linhaXlsx, c, utf8.constData(), f);
                }
                // Keeps the first error only. The traversal goes on, and the error is reported
                // once the workbook is closed.
                if (e != LXW_NO_ERROR && falha == LXW_NO_ERROR) falha = e;
            }
            ++linhaXlsx;
        },
        progresso);
    // Closed before any outcome is examined, since this both writes the file and frees the
    // workbook on every path. After it, livro, folha and the formats must not be used.
    const lxw_error fechado = workbook_close(livro);
    if (!ok) {
        destino.cancelWriting();
        return Falha(erro, Cancelada());
    }
    const auto desistir = [&](const QString &motivo) {
        destino.cancelWriting();
        return Falha(erro, motivo);
    };
    if (falha != LXW_NO_ERROR) return desistir(QString::fromUtf8(lxw_strerror(falha)));
    if (fechado != LXW_NO_ERROR) return desistir(QString::fromUtf8(lxw_strerror(fechado)));
    QFile pronto(temporario);
    if (!pronto.open(QIODevice::ReadOnly)) return desistir(pronto.errorString());
    char bloco[1 << 16];
    // read gives 0 at the end and -1 on an error, and both end the loop, so the error state is
    // checked right after it.
    for (qint64 lidos; (lidos = pronto.read(bloco, sizeof bloco)) > 0;)
        if (destino.write(bloco, lidos) != lidos) return desistir(destino.errorString());
    if (pronto.error() != QFileDevice::NoError) return desistir(pronto.errorString());
    if (!destino.commit()) return Falha(erro, destino.errorString());
    return true;
}

} // namespace

QString Filtro(TFormato formato) {
    switch (formato) {
    case TFormato::Pdf:
        return QStringLiteral("Arquivo PDF (*.pdf)");
    case TFormato::Xls:
        return QStringLiteral("Planilha Excel 97-2003 (*.xls)");
    case TFormato::Xlsx:
        return QStringLiteral("Planilha Excel (*.xlsx)");
    case TFormato::Csv:
        return QStringLiteral("Arquivo CSV (*.csv)");
    }
    return {};
}

// The extension comes without its dot.
QString Extensao(TFormato formato) {
    switch (formato) {
    case TFormato::Pdf:
        return QStringLiteral("pdf");
    case TFormato::Xls:
        return QStringLiteral("xls");
    case TFormato::Xlsx:
        return QStringLiteral("xlsx");
    case TFormato::Csv:
        return QStringLiteral("csv");
    }
    return {};
}

QString NomeFormato(TFormato formato) {
    switch (formato) {
    case TFormato::Pdf:
        return QStringLiteral("PDF");
    case TFormato::Xls:
        return QStringLiteral("Excel 97-2003 (XLS)");
    case TFormato::Xlsx:
        return QStringLiteral("Excel (XLSX)");
    case TFormato::Csv:
        return QStringLiteral("CSV");
    }
    return {};
}

bool Exportar(const TRelatorioPreparado &relatorio, TFormato formato, const QString &arquivo, QString *erro,
              TProgresso *progresso) {
    // Every format comes out the same whatever the locale: machine numbers where the format wants
    // them, the report's own (Brazilian) texts where a person reads them.
    const TNumerosC numeros;
    switch (formato) {
    case TFormato::Pdf:
        return Pdf(relatorio, arquivo, erro, progresso);
    case TFormato::Xls:
        return Xls(relatorio, arquivo, erro, progresso);
    case TFormato::Xlsx:
        return Xlsx(relatorio, arquivo, erro, progresso);
    case TFormato::Csv:
        return Csv(relatorio, arquivo, erro, progresso);
    }
    // Reached only by a value outside the four formats; erro is left untouched.
    return false;
}

QByteArray ParaWindows1252(const QString &texto) {
    const QByteArray utf8 = texto.toUtf8();
    QByteArray saida;
    saida.reserve(utf8.size());
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    // Without the converter Latin-1 stands in: it has the accented letters of Portuguese but not,
    // for instance, the euro sign.
    if (cd == reinterpret_cast<iconv_t>(-1)) return texto.toLatin1();
    char *ent = const_cast<char *>(utf8.constData());
    size_t resta = static_cast<size_t>(utf8.size());
    char buf[4096];
    while (resta > 0) {
        char *sai = buf;
        size_t livre = sizeof buf;
        // iconv moves ent and resta past what it converted even when it stops early, so the next
        // turn resumes there. E2BIG only means that the 4096-byte buffer is full; its content has
        // just been saved, and the loop goes on with an empty one.
        const size_t r = iconv(cd, &ent, &resta, &sai, &livre);
        saida.append(buf, static_cast<qsizetype>(sai - buf));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // A character the code page lacks (or a broken sequence): '?' and on to the next character.
            saida.append('?');
            // Skips the lead byte and the continuation bytes (10xxxxxx) after it, so a missing
            // character gives a single '?': the sign ≤, bytes E2 89 A4, is passed over whole. At
            // least one byte is consumed, which guarantees that the outer loop ends.
            do {
                ++ent;
                --resta;
            } while (resta > 0 && (static_cast<unsigned char>(*ent) & 0xC0) == 0x80);
        }
    }
    iconv_close(cd);
    return saida;
}

} // namespace Exportacao
