// The band-report renderer: layout over pages, sums, variables, the prepared-report file and the preview.
#include "AmostraRelatorio.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteModal.h"
#include "UFormatacao.h"
#include "UPreview.h"
#include "UProgresso.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Stops after `passos` calls.
struct TProgressoLimitado : TProgresso {
    int Passos;
    explicit TProgressoLimitado(int passos) : Passos(passos) {}
    // The counter drops before it is tested, so with 2 the first call answers true and the second
    // false, which asks Preparar to stop. The figures passed in are ignored.
    bool Passo(qint64, qint64) override { return --Passos > 0; }
};

// Records, besides the messages, the window that owns each and how many progress dialogs it still had.
struct TMensageiroComDono : TMensageiroTeste {
    // Both lists grow by one with each message, as Vistas in the base does, so an index means the
    // same message in all three.
    QList<QWidget *> Donos;
    QList<qsizetype> Progressos;
    void Mostrar(const QString &texto, const QString &titulo, TIcone icone, QWidget *dono) override {
        // The base records the message first. The progress dialogs are counted now, while the
        // message is being shown, because a later count could not tell whether one was still open
        // under it. A message without an owner gets -1.
        TMensageiroTeste::Mostrar(texto, titulo, icone, dono);
        Donos << dono;
        Progressos << (dono ? dono->findChildren<QProgressDialog *>().size() : -1);
    }
};

// Finds the entry of the export menu by its visible text, so the caption must match exactly; null
// means there is no such entry.
QAction *AcaoExportar(TFrmPreview &preview, const QString &formato) {
    for (QAction *a : preview.findChild<QToolButton *>(QStringLiteral("BtnExportar"))->menu()->actions())
        if (a->text() == formato) return a;
    return nullptr;
}

// Two pixels a millimetre of an A4 sheet, small enough to compare the pages of two reports pixel
// by pixel. White goes in first, since undefined pixels would make equal pages differ.
QImage Pagina(const TRelatorioPreparado &r, int n) {
    QImage img(420, 594, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    r.PintarPagina(n, p, QRectF(0, 0, 420, 594));
    return img;
}
} // namespace

// The samples come from Amostra: Vendas(t, groups, rows) fills the table and Modelo(t) gives a
// template for it. NaColuna picks the items at a given distance from the left edge: 160 for group
// sums, 130 for the grand total, 180 for the rows. Moving a column in the sample template means
// changing these numbers.
class TstRelatorio : public QObject {
    Q_OBJECT
private slots:
    void groupsOverPagesAddUpToTheGrandTotal() {
        TMemTable t;
        Amostra::Vendas(t, 40, 7); // 40 groups of 7 rows: several pages
        const TRelatorioPreparado r = Amostra::Modelo(t).Preparar();
        QVERIFY(r.PageCount() >= 3);

        const auto grupos = Amostra::NaColuna(r, 160);
        QCOMPARE(grupos.size(), std::size_t(40));
        TMoeda somaGrupos, esperado;
        for (const TItem *i : grupos)
            somaGrupos = somaGrupos + TMoeda::FromDouble(i->Valor);
        // The expected total is added up from the table, apart from the report, so a row lost or
        // doubled at a page break shows as a difference.
        for (int k = 0; k < t.RecordCount(); ++k)
            esperado = esperado + t.Campo(k, QStringLiteral("Total")).AsCurrency();
        const auto total = Amostra::NaColuna(r, 130);
        QCOMPARE(total.size(), std::size_t(1));
        QCOMPARE(TMoeda::FromDouble(total[0]->Valor), esperado);
        QCOMPARE(somaGrupos, esperado);
        QCOMPARE(total[0]->Texto, Formatacao::FormatFloat(QStringLiteral("#,##0.00"), esperado));
        // First group: 7 x 13,34 plus 0,01 + ... + 0,07 = 93,66; each group's sum is its own.
        QCOMPARE(grupos[0]->Texto, QStringLiteral("93,66"));
        // Had the sum not started again, the second group would show 93,66 + 100,66 = 194,32.
        QCOMPARE(grupos[1]->Texto, QStringLiteral("100,66"));

        // Kept together: every group's header and footer are on the same page; the grand total is on the
        // last page, the page numbers run 1..N at the foot of each page.
        for (int n = 0; n < r.PageCount(); ++n) {
            const auto &itens = r.Paginas[std::size_t(n)].Itens;
            // A group is recognised by its header, which begins with Venda:, and by its footer sum
            // at 160. A group split over two pages would leave a header too many on one page and a
            // footer too many on the next.
            const auto cabecalhos = std::count_if(
                itens.begin(), itens.end(), [](const TItem &i) { return i.Texto.startsWith(u"Venda: "); });
            const auto rodapes = std::count_if(itens.begin(), itens.end(),
                                               [](const TItem &i) { return std::abs(i.X - 160) < 0.01; });
            QCOMPARE(cabecalhos, rodapes);
            // The page number is the last item put on a page, so back() finds it.
            const TItem &pe = itens.back();
            QCOMPARE(pe.Texto, QString::number(n + 1));
            QVERIFY(pe.Y > 280);
            for (const TItem &i : itens)
                QVERIFY2(i.Y + i.A <= 287.01, qPrintable(i.Texto)); // inside the margins
        }
        QVERIFY(r.TextoPagina(r.PageCount() - 1).contains(u"Total das Vendas"));
        // Title once, page header on every page, variables as plain dates, texts and formats of the rows.
        const QString p1 = r.TextoPagina(0);
        QVERIFY(p1.contains(u"RELATÓRIO DE TESTE"));
        QVERIFY(p1.contains(u"Período: 01/12/2026 à 15/12/2026"));
        QVERIFY(p1.contains(u"Venda: 1\t01/12/2026 10:30:00"));
        QVERIFY(p1.contains(u"Produto 1 ação\t1\t13,35"));
        QVERIFY(!r.TextoPagina(1).contains(u"RELATÓRIO DE TESTE"));
        // The title is not repeated, so the second page starts with the page header.
        QVERIFY(r.TextoPagina(1).startsWith(u"Produto"));
    }

    void emptyTablePrintsTitlesAndZeroSums() {
        TMemTable t;
        Amostra::Vendas(t, 0, 0);
        const TRelatorioPreparado r = Amostra::Modelo(t).Preparar();
        QCOMPARE(r.PageCount(), 1);
        // No rows, no groups: nothing stands at 160, while the grand total is still printed and
        // must show zero.
        QVERIFY(Amostra::NaColuna(r, 160).empty());
        QCOMPARE(Amostra::NaColuna(r, 130).at(0)->Texto, QStringLiteral("0,00"));
        QVERIFY(r.TextoPagina(0).contains(u"RELATÓRIO DE TESTE"));
        // A template without a table behaves the same.
        TRelatorio semTabela = Amostra::Modelo(t);
        // The template holds its table by pointer, and null counts as a table without rows.
        semTabela.Tabela = nullptr;
        QCOMPARE(semTabela.Preparar().PageCount(), 1);
    }

    void groupLargerThanAPageFlows() {
        TMemTable t;
        // A group of 120 rows does not fit on one page, so it cannot be kept together. It has to
        // run on over the following pages without losing or repeating a row.
        Amostra::Vendas(t, 2, 120);
        const TRelatorioPreparado r = Amostra::Modelo(t).Preparar();
        QVERIFY(r.PageCount() >= 5);
        QCOMPARE(Amostra::NaColuna(r, 180).size(), std::size_t(240)); // every row printed once
    }

    void cancelledPreparationLeavesOutputAlone() {
        TMemTable t;
        // 3000 groups, so that the progress object is asked again before the work is done; it
        // refuses the second time.
        Amostra::Vendas(t, 3000, 1);
        TRelatorioPreparado saida;
        // This mark tells an untouched output from one that was cleared or partly filled.
        saida.Titulo = QStringLiteral("antes");
        TProgressoLimitado parar(2);
        QVERIFY(!Amostra::Modelo(t).Preparar(saida, &parar));
        QCOMPARE(saida.Titulo, QStringLiteral("antes"));
        QCOMPARE(saida.PageCount(), 0);
    }

    void savedReportReopensIdentical() {
        TMemTable t;
        Amostra::Vendas(t, 12, 5);
        TRelatorio modelo = Amostra::Modelo(t);
        modelo.Bandas.back().Objetos.push_back({});
        modelo.Bandas.back().Objetos.back().Tipo = TObjeto::Pizza; // a chart survives too
        modelo.Bandas.back().Objetos.back().Ret = QRectF(0, -100, 190, 90);
        modelo.Bandas.back().Objetos.back().CampoRotulo = QStringLiteral("Produto");
        modelo.Bandas.back().Objetos.back().CampoValor = QStringLiteral("Quantidade");
        const TRelatorioPreparado r = modelo.Preparar();
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("rel.vkr"));
        QString erro;
        QVERIFY2(r.Salvar(arq, &erro), qPrintable(erro));
        TRelatorioPreparado lido;
        QVERIFY2(lido.Abrir(arq, &erro), qPrintable(erro));
        QCOMPARE(lido.PageCount(), r.PageCount());
        QCOMPARE(lido.Titulo, r.Titulo);
        QCOMPARE(lido.Graficos.size(), r.Graficos.size());
        for (int n = 0; n < r.PageCount(); ++n) {
            QCOMPARE(lido.TextoPagina(n), r.TextoPagina(n));
            // The text shows that the words survived; the images show that position, font, colour
            // and chart did too.
            QCOMPARE(Pagina(lido, n), Pagina(r, n));
        }

        // Not ours, cut short, or pointing outside its tables: refused, the report kept as it was.
        QFile f(arq);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The good bytes are kept in memory because the same file is overwritten with bad ones
        // below.
        const QByteArray bytes = f.readAll();
        f.close();
        const auto gravar = [&](const QByteArray &b) {
            QFile g(arq);
            QVERIFY(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
            g.write(b);
        };
        // Another format's signature, the good file cut in half and an empty file. `lido` still
        // holds the good report, and its page count must not change when Abrir refuses.
        for (const QByteArray &ruim :
             {QByteArray("PK\x03\x04 not a report"), bytes.left(bytes.size() / 2), QByteArray()}) {
            gravar(ruim);
            QVERIFY(!lido.Abrir(arq, &erro));
            QVERIFY(!erro.isEmpty());
            QCOMPARE(lido.PageCount(), r.PageCount());
        }
    }

    // Prepared pages are kept packed: unpacked (as a change to them unpacks them) they read and save
    // the same, a change to a copy leaves the original as it was.
    void packedPagesReadAndSaveAsUnpacked() {
        TMemTable t;
        Amostra::Vendas(t, 12, 5);
        const TRelatorioPreparado r = Amostra::Modelo(t).Preparar();
        TRelatorioPreparado aberto = r;
        // The non-const begin() counts as access for writing and so unpacks the items; the
        // iterator itself is not needed. It is done on a copy, so `r` stays packed for the
        // comparison.
        for (TPagina &p : aberto.Paginas)
            (void)p.Itens.begin();
        QTemporaryDir dir;
        const auto bytes = [&](const TRelatorioPreparado &rel, const QString &nome) {
            const QString arq = dir.filePath(nome);
            QFile f(arq);
            // Salvar has to come first in the condition, since it creates the file that is then
            // opened. A failure of either gives an empty array.
            return rel.Salvar(arq) && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray empacotado = bytes(r, QStringLiteral("a.vkr"));
        // Without this check two failed saves, both empty, would pass as equal.
        QVERIFY(!empacotado.isEmpty());
        QCOMPARE(bytes(aberto, QStringLiteral("b.vkr")), empacotado);
        for (int n = 0; n < r.PageCount(); ++n)
            QCOMPARE(aberto.TextoPagina(n), r.TextoPagina(n));

        TRelatorioPreparado mudado = r;
        TItem extra;
        extra.X = 10;
        extra.Y = 290;
        extra.L = 50;
        extra.A = 5;
        extra.Texto = QStringLiteral("acrescentado");
        // The item goes to the end of the list, so its text closes the page. The checks on `r`
        // that follow would fail if the two reports still shared this page's items.
        mudado.Paginas[0].Itens.push_back(extra);
        QCOMPARE(mudado.Paginas[0].Itens.size(), r.Paginas[0].Itens.size() + 1);
        QVERIFY(mudado.TextoPagina(0).endsWith(u"acrescentado"));
        QVERIFY(!r.TextoPagina(0).contains(u"acrescentado"));
        QCOMPARE(mudado.Paginas[0].Itens.front().Texto, r.Paginas[0].Itens.front().Texto);
    }

    // The pages draw each text where QPainter::drawText(box, alignment | single line) puts it, cut to
    // the longest start that fits the box; the same text in another style or box width is its own.
    void textsLandWhereDrawTextPutsThem_data() {
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<int>("colunas");
        QTest::addColumn<double>("pxMm"); // sharp enough to show a shift of a hundredth of a millimetre
        // Texts that are easily laid out wrong: spaces at the ends, an empty one, an & that could
        // be taken for a shortcut mark, letters that may join, tab and newline, signs that may
        // need another font, right-to-left and mixed writing, and one too long for its box. 13,37
        // comes twice, and the second time it gets another size.
        QTest::newRow("casos") << QStringList{QStringLiteral("Produto 3 ação"),
                                              QStringLiteral("13,37"),
                                              QStringLiteral("  espaços nas pontas  "),
                                              QString(),
                                              QStringLiteral("A&B fi fl"),
                                              QStringLiteral("coluna\tcom tabulação"),
                                              QStringLiteral("duas\nlinhas"),
                                              QStringLiteral("€ Ωmega 漢字"),
                                              QStringLiteral("שלום עולם"),
                                              QStringLiteral("Loja شارع 12 e שלום"),
                                              QStringLiteral("UM NOME DE PRODUTO LONGO DEMAIS PARA A CAIXA"),
                                              QStringLiteral("13,37")}
                               << 4 << 40.0;
        // More texts than the painter keeps laid out: the first ones come back after being set aside.
        QStringList muitos;
        for (int k = 0; k < 17000; ++k)
            muitos << QString::number(k);
        for (int k = 0; k < 500; ++k)
            muitos << QString::number(k);
        // Tiny boxes, 100 to a line, keep the 17500 texts on one sheet: 175 lines of 1.5 mm take
        // 262.5 mm. At 4 pixels a millimetre the image stays small.
        QTest::newRow("muitos") << muitos << 100 << 4.0;
    }
    void textsLandWhereDrawTextPutsThem() {
        QFETCH(QStringList, textos);
        QFETCH(int, colunas);
        QFETCH(double, pxMm);
        // The first data row has 12 texts and gets large boxes and the full set of styles; the
        // other has 17500 and one alignment.
        const bool poucos = textos.size() < 100;
        TRelatorioPreparado r;
        r.Paginas.emplace_back();
        const std::vector<quint16> alinhamentos = {
            Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter,
            Qt::AlignLeft | Qt::AlignTop, Qt::AlignRight | Qt::AlignBottom};
        const float largura = poucos ? 30 : 1.9f, altura = poucos ? 5 : 1.5f;
        int k = 0;
        const auto item = [&](const TEstilo &e, float l, const QString &t) {
            TItem i;
            // An item stores an index into r.Estilos and not the style itself, so the style has to
            // be registered in `r` first.
            i.Estilo = r.IndiceEstilo(e);
            i.X = 10 + k % colunas * largura;
            i.Y = 10 + k / colunas * altura;
            i.L = l;
            i.A = altura;
            i.Texto = t;
            r.Paginas[0].Itens.push_back(i);
            ++k;
        };
        for (const quint16 a : poucos ? alinhamentos : std::vector<quint16>{alinhamentos[0]}) {
            for (const QString &t : textos) {
                TEstilo e;
                e.Alinhamento = a;
                // The running k varies the styles: 8, 10 or 12 points, bold when k is odd, and
                // another colour when it is a multiple of 5.
                e.Pontos = poucos ? 8 + k % 3 * 2 : 4;
                e.Negrito = k % 2;
                e.Cor = k % 5 ? 0xff000000 : 0xff2040c0;
                item(e, largura, t);
            }
            // One style, one text, boxes of three widths.
            TEstilo e;
            e.Alinhamento = a;
            // How much of the text fits depends on the width, so a layout remembered by text and
            // style alone would show the wrong cut in the next box.
            for (const float l : {largura, largura / 2, largura / 3})
                item(e, l, textos.back() + QStringLiteral(" e mais um pouco"));
        }
        // The sheet's part that holds the texts, at `pxMm` pixels a millimetre.
        const QRectF area(5, 5, colunas * largura + 10, (k / colunas + 1) * altura + 10);
        QImage pagina((area.size() * pxMm).toSize(), QImage::Format_RGB32), esperada = pagina;
        pagina.fill(Qt::white);
        esperada.fill(Qt::white);
        {
            QPainter p(&pagina);
            // The target is the whole sheet at full scale, shifted so that the corner of `area`
            // falls on pixel 0,0; what lies outside the image is not drawn. The braces end this
            // painter before the images are compared.
            r.PintarPagina(0, p,
                           QRectF(-area.topLeft() * pxMm, QSizeF(r.LarguraPagina, r.AlturaPagina) * pxMm));
        }
        QPainter p(&esperada);
        // The comparison is exact to the pixel, so the smoothing hints have to be the ones
        // PintarPagina paints with.
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The shift is in pixels and so comes before the scale; the other way round it would be
        // scaled too.
        p.translate(-area.topLeft() * pxMm);
        p.scale(pxMm / 100, pxMm / 100); // pages paint in hundredths of a millimetre
        for (const TItem &i : r.Paginas[0].Itens) {
            const TEstilo &e = r.Estilos[i.Estilo];
            const QFont f = e.Fonte();
            const QFontMetricsF m(f);
            QString t = i.Texto;
            // Letters are cut from the end until the text fits. A box of 30 mm is 3000 units wide,
            // and one unit, a hundredth of a millimetre, is allowed on top. An empty text also
            // ends the loop.
            while (!t.isEmpty() && m.horizontalAdvance(t) > i.L * 100 + 1)
                t.chop(1);
            p.setFont(f);
            p.setPen(QColor::fromRgba(e.Cor));
            // TextDontClip lets strokes that reach past the box be drawn, and TextSingleLine keeps
            // a newline from starting a second line.
            p.drawText(QRectF(i.X * 100, i.Y * 100, i.L * 100, i.A * 100),
                       e.Alinhamento | Qt::TextSingleLine | Qt::TextDontClip, t);
        }
        p.end();
        if (pagina != esperada) {
            pagina.save(QDir::temp().filePath(QStringLiteral("vareko_textos_pintados.png")));
            esperada.save(QDir::temp().filePath(QStringLiteral("vareko_textos_esperados.png")));
        }
        QVERIFY(pagina == esperada);
    }

    // "Largura da página", the zoom the preview opens with, fits the sheet to the window once it is
    // shown and again when it is resized, with no horizontal scroll bar.
    void previewFitsThePageWidthToTheWindow() {
        TMemTable t;
        Amostra::Vendas(t, 3, 1);
        TFrmPreview preview;
        preview.Carregar(Amostra::Modelo(t).Preparar());
        preview.resize(1000, 760);
        preview.show();
        // The fit depends on the width of the visible area, which is settled once the window is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto *area = preview.findChild<QScrollArea *>(QStringLiteral("ScrPagina"));
        QVERIFY(area && area->widget());
        // The sheet must fit without being needlessly small: in a view 980 pixels wide it may
        // measure 883 to 980.
        const auto ajustada = [area] {
            const int folha = area->widget()->width(), largura = area->viewport()->width();
            return folha <= largura && folha > largura * 9 / 10;
        };
        // QTRY_VERIFY keeps events running while it waits, so a fit made in answer to a resize
        // event has time to happen.
        QTRY_VERIFY(ajustada());
        const int antes = area->widget()->width();
        preview.resize(preview.width() + 300, 760); // the tool bar keeps it from getting narrower
        QTRY_VERIFY(area->widget()->width() > antes);
        QVERIFY(ajustada());
    }

    void previewNavigatesZoomsFindsAndCopies() {
        TMemTable t;
        Amostra::Vendas(t, 40, 7);
        TGravadorMensagens msgs;
        TFrmPreview preview;
        preview.Carregar(Amostra::Modelo(t).Preparar());
        const int paginas = preview.Relatorio().PageCount();
        auto *proxima = preview.findChild<QToolButton *>(QStringLiteral("BtnProxima"));
        auto *ultima = preview.findChild<QToolButton *>(QStringLiteral("BtnUltima"));
        auto *pagina = preview.findChild<QSpinBox *>(QStringLiteral("EdtPagina"));
        QVERIFY(proxima && ultima && pagina);
        proxima->click();
        QCOMPARE(preview.PaginaAtual(), 1);
        // PaginaAtual counts from 0, the page box from 1.
        QCOMPARE(pagina->value(), 2);
        ultima->click();
        QCOMPARE(preview.PaginaAtual(), paginas - 1);
        QVERIFY(!proxima->isEnabled());
        pagina->setValue(1);
        QCOMPARE(preview.PaginaAtual(), 0);
        // A page beyond the end leads to the last one.
        preview.IrPara(999);
        QCOMPARE(preview.PaginaAtual(), paginas - 1);

        preview.DefinirZoom(2.0);
        QCOMPARE(preview.Zoom(), 2.0);
        preview.findChild<QToolButton *>(QStringLiteral("BtnZoomMenos"))->click();
        QCOMPARE(preview.Zoom(), 1.6);

        // Find goes on from the last find, across pages, and wraps round; a miss says so.
        QVERIFY(preview.Localizar(QStringLiteral("venda: 40")));
        // Sale 40 is the last group and so lies on the last page. It was searched with a small v,
        // so case does not count.
        QCOMPARE(preview.PaginaAtual(), paginas - 1);
        QVERIFY(preview.Localizar(QStringLiteral("Venda: 2")));
        // The search had to wrap from the last page to get here. The next hit may be on this same
        // page, hence the >= below.
        const int primeira = preview.PaginaAtual();
        QVERIFY(preview.Localizar(QStringLiteral("Venda: 2"))); // "Venda: 20" next
        QVERIFY(preview.PaginaAtual() >= primeira);
        QVERIFY(msgs->Vistas.isEmpty());
        QVERIFY(!preview.Localizar(QStringLiteral("não existe")));
        QCOMPARE(msgs->Textos(), QStringList{QStringLiteral("Texto não encontrado.")});

        // Selecting a region copies its texts, a line per row.
        preview.IrPara(0);
        // The region is in millimetres of the sheet, 10 to 200 across and 10 to 24 down. It takes
        // in the title and the period but not the column titles.
        preview.Selecionar(QRectF(10, 10, 190, 14));
        QCOMPARE(preview.TextoSelecionado(),
                 QStringLiteral("RELATÓRIO DE TESTE\nPeríodo: 01/12/2026 à 15/12/2026"));
        preview.Copiar();
        QCOMPARE(QApplication::clipboard()->text(), preview.TextoSelecionado());
        preview.resize(900, 800);
        preview.DefinirZoom(1.0);
        Fotos::Salvar(&preview, QStringLiteral("vareko_preview"));
        QImage folha(1240, 1754, QImage::Format_RGB32); // 150 dpi
        folha.fill(Qt::white);
        QPainter p(&folha);
        preview.Relatorio().PintarPagina(0, p, QRectF(0, 0, 1240, 1754));
        Fotos::Salvar(folha, QStringLiteral("vareko_pagina"));
    }

    void previewSavesAndReopens() {
        TMemTable t;
        Amostra::Vendas(t, 5, 3);
        TGravadorMensagens msgs;
        TFrmPreview preview;
        preview.Carregar(Amostra::Modelo(t).Preparar());
        QTemporaryDir dir;
        const QString arq = dir.filePath(QStringLiteral("r.vkr"));
        QVERIFY(preview.Salvar(arq));
        // A second form, so that nothing can come from what the first one still holds.
        TFrmPreview outro;
        QVERIFY(outro.Abrir(arq));
        QCOMPARE(outro.Relatorio().TextoPagina(0), preview.Relatorio().TextoPagina(0));
        QVERIFY(!outro.Salvar(QStringLiteral("/nonexistent/dir/r.vkr")));
        QVERIFY(!outro.Abrir(dir.filePath(QStringLiteral("missing.vkr"))));
        // Two messages for two failures: the save and the opening that worked said nothing.
        QCOMPARE(msgs->Vistas.size(), 2);
        QCOMPARE(msgs->Vistas[0].Icone, TIcone::Erro);
    }

    // On the smallest screen the program is made for (main() below), the preview opens inside it with
    // the page fitted to its width: nothing cut at the right or at the bottom.
    void previewOpensInsideA1024x768Screen() {
        TMemTable t;
        Amostra::Vendas(t, 3, 2);
        TFrmPreview preview;
        preview.Carregar(Amostra::Modelo(t).Preparar());
        const QRect livre = preview.screen()->availableGeometry();
        // On another screen the sizes would prove nothing, so the test is skipped and not failed.
        if (livre.size() != QSize(1024, 768)) QSKIP("not on the 1024x768 test screen");
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // frameGeometry counts the window frame as well, so a title bar or border off the screen
        // is noticed.
        QVERIFY2(livre.contains(preview.frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2+%3+%4")
                                .arg(preview.frameGeometry().width())
                                .arg(preview.frameGeometry().height())
                                .arg(preview.frameGeometry().x())
                                .arg(preview.frameGeometry().y())));
        auto *area = preview.findChild<QScrollArea *>(QStringLiteral("ScrPagina"));
        QTRY_VERIFY(area->widget()->width() <= area->viewport()->width() &&
                    area->widget()->width() > area->viewport()->width() * 9 / 10);
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        preview.grab().save(QDir::temp().filePath(QStringLiteral("vareko_preview_1024x768.png")));
    }

    // Exporting from the preview: the file dialog opens in the folder this report went to last, the
    // operator is told where the file went, and a failure shows with no progress dialog left over it.
    void previewExportFeedbackAndLastFolder() {
        // Test mode moves the standard folders, so the user's own preferences are not touched. The
        // file of an earlier run is removed too, or its remembered folder would break the first
        // check.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                      QStringLiteral("/preferencias.conf"));
        // Mensagem takes ownership. The bare pointer is kept to read the records and is valid
        // until the former messenger is put back at the end.
        auto *msgs = new TMensageiroComDono;
        auto anterior = Mensagem::Instalar(std::unique_ptr<TMensageiro>(msgs));
        TMemTable t;
        Amostra::Vendas(t, 3, 2);
        QTemporaryDir dir;
        const QString arq = QDir(dir.path()).absoluteFilePath(QStringLiteral("vendas.csv"));
        QString inicial;
        // Has to be called before the action is triggered, since the dialog blocks until it is
        // closed. An empty `arquivo` cancels the dialog. The name is copied into the callback,
        // which runs after escolher has returned.
        const auto escolher = [&](const QString &arquivo) {
            QuandoModal([&inicial, arquivo](QDialog &d) {
                auto *fd = qobject_cast<QFileDialog *>(&d);
                // Any other dialog is closed at once, so that the test can fail and not hang.
                if (!fd) return d.reject();
                inicial = fd->directory().absolutePath();
                if (arquivo.isEmpty()) return fd->reject();
                fd->selectFile(arquivo);
                // accept() is protected in QFileDialog and public in QDialog, hence the cast. It
                // is virtual, so the file dialog's own version still runs.
                static_cast<QDialog *>(fd)->accept(); // as the Save button does
            });
        };
        {
            TFrmPreview preview;
            preview.Carregar(Amostra::Modelo(t).Preparar());
            preview.show();
            const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            QCOMPARE(preview.PastaExportacao(), documentos.isEmpty() ? QDir::homePath() : documentos);
            escolher(arq);
            AcaoExportar(preview, QStringLiteral("CSV"))->trigger();
            // size() is 0 for a missing file, so this covers its existence too.
            QVERIFY(QFileInfo(arq).size() > 0);
            QCOMPARE(msgs->Textos(),
                     QStringList{QStringLiteral("Relatório exportado para \"%1\".").arg(arq)});
            QCOMPARE(msgs->Vistas[0].Icone, TIcone::Informacao);
            QCOMPARE(msgs->Donos[0], &preview);
        }
        {
            // Another preview of the same report opens the dialog there; cancelling it does nothing.
            TFrmPreview preview;
            preview.Carregar(Amostra::Modelo(t).Preparar());
            preview.show();
            // The first preview is already destroyed, so the folder must have been stored outside
            // the form.
            QCOMPARE(preview.PastaExportacao(), QDir(dir.path()).absolutePath());
            escolher(QString());
            AcaoExportar(preview, QStringLiteral("Excel (XLSX)"))->trigger();
            QCOMPARE(inicial, QDir(dir.path()).absolutePath());
            QCOMPARE(msgs->Vistas.size(), 1);
            // Another report keeps its own folder.
            TRelatorioPreparado outro = Amostra::Modelo(t).Preparar();
            // Same template, another title: the title is part of what a folder is remembered
            // under.
            outro.Titulo = QStringLiteral("Outro relatório");
            TFrmPreview segundo;
            segundo.Carregar(std::move(outro));
            QVERIFY(segundo.PastaExportacao() != QDir(dir.path()).absolutePath());

            // A failure: the error, owned by the preview, with the progress dialog gone.
            const QString ruim = QStringLiteral("/nonexistent/dir/vendas.xlsx");
            // Called directly, past the file dialog, to give it a folder that does not exist.
            QVERIFY(!preview.Exportar(Exportacao::TFormato::Xlsx, ruim));
            QCOMPARE(msgs->Vistas.size(), 2);
            QVERIFY2(msgs->Vistas[1].Texto.startsWith(
                         QStringLiteral("Não foi possível exportar o relatório para \"%1\": ").arg(ruim)),
                     qPrintable(msgs->Vistas[1].Texto));
            QCOMPARE(msgs->Vistas[1].Icone, TIcone::Erro);
            QCOMPARE(msgs->Donos[1], &preview);
            QCOMPARE(msgs->Progressos[1], 0);
            QVERIFY(preview.findChildren<QProgressDialog *>().isEmpty());
            // One key, from the first export: the failed one must not store its folder, and asking
            // for the other report's folder stores nothing.
            QCOMPARE(QSettings(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                                   QStringLiteral("/preferencias.conf"),
                               QSettings::IniFormat)
                         .allKeys()
                         .size(),
                     1);
        }
        Mensagem::Instalar(std::move(anterior));
    }

    void progressDialogCancelStopsPreparation() {
        TMemTable t;
        Amostra::Vendas(t, 5000, 2);
        QWidget dono;
        bool mostrado = false;
        Relatorios::InstalarVisualizador([&](TFrmPreview &) { mostrado = true; });
        // Set before Visualizar, which does not return until it is done. The delay of 0 fires as
        // soon as events are processed, and by then the progress dialog must exist as a child of
        // `dono`.
        QTimer::singleShot(0, &dono, [&dono] {
            auto *d = dono.findChild<QProgressDialog *>();
            QVERIFY(d);
            d->cancel();
        });
        QVERIFY(!Relatorios::Visualizar(Amostra::Modelo(t), &dono));
        QVERIFY(!mostrado);
        // The same table, closed and filled with six rows, now goes through to the viewer, so the
        // cancelled run left nothing behind that stops the next.
        t.Close();
        Amostra::Vendas(t, 3, 2);
        QVERIFY(Relatorios::Visualizar(Amostra::Modelo(t), &dono));
        QVERIFY(mostrado);
        // The callback refers to the local `mostrado`, so it has to go before the function ends.
        Relatorios::InstalarVisualizador({});
    }
};

// Headless, the tests run on a screen of 1024x768, the smallest the program is made for.
int main(int argc, char **argv) {
    // Declared before the application, so the folder with the screen file outlives it.
    QTemporaryDir pasta;
    // Nothing but the bare value offscreen is changed: a real platform, or offscreen already given
    // with options, is left as it is.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && pasta.isValid()) {
        QFile tela(pasta.filePath(QStringLiteral("tela.json")));
        if (tela.open(QIODevice::WriteOnly)) {
            tela.write(R"({"windowFrameMargins": true, "screens": [{"name": "tela", "x": 0, "y": 0,)"
                       R"( "width": 1024, "height": 768, "logicalDpi": 96}]})");
            // Closed here so that the text is on disk before Qt reads it.
            tela.close();
            // Qt picks its platform while QApplication is constructed, so the variable must be set
            // before that.
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(tela.fileName()));
        }
    }
    QApplication app(argc, argv);
    // A fixed 96 dpi keeps a font's size in pixels from changing with the screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstRelatorio teste;
    // QTEST_MAIN would write these last steps itself; main() is spelled out because the screen has
    // to be set up before the application exists.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_relatorio.moc"
