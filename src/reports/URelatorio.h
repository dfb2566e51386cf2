#pragma once
// A band report over one memory table. A template is a list of bands (report title, page header,
// group header, master data, group footer, report summary, page footer), each holding objects placed in
// millimetres: memos, filled bars, lines and a pie chart. Preparing it walks the table once and lays
// out every page (URelatorioPreparado.h).
//
// A memo's text mixes fixed text with expressions in brackets:
//   [Coluna]       the value of that column in the current row
//   [Variavel]     a report variable (a value in single quotes is a quoted string: the quotes go)
//   [DATE] [TIME]  the date and time the report was prepared
//   [PAGE] [PAGE#] the page number
//   [SUM(Coluna)]  a sum: of the group in a group footer, of every row in the summary, the running
//                  sum elsewhere (groups do not reset it outside their footer)
// A memo's format "%2.2n" prints every number of its text with two decimals and thousands separators.
#include "UMemTable.h"
#include "URelatorioPreparado.h"

#include <QColor>
#include <QMap>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class TProgresso;

enum class TTipoBanda {
    TituloRelatorio,
    CabecalhoPagina,
    CabecalhoGrupo,
    Dados,
    RodapeGrupo,
    Sumario,
    RodapePagina
};

// What a memo computed by code sees: the table and the current row.
struct TContextoRelatorio {
    const TMemTable &Tabela;
    int Linha; // -1 when the table is empty
};

struct TObjeto {
    enum TTipo { Memo, Barra, Linha, Pizza } Tipo = Memo;
    QRectF Ret; // millimetres from the band's top left corner
    QString Texto;
    QString Formato; // "%2.2n" or empty
    QString Fonte = QStringLiteral("Arial");
    double Pontos = 10;
    bool Negrito = false;
    Qt::Alignment Alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    QColor Cor = Qt::black; // text, bar or line colour
    // A memo whose value code computes (it then ignores Texto); `valor` receives the number shown.
    std::function<QString(const TContextoRelatorio &, double &valor)> Calculo;
    // Pie: one slice a row, labelled by CampoRotulo and sized by CampoValor.
    QString CampoRotulo, CampoValor;
};

struct TBanda {
    TTipoBanda Tipo = TTipoBanda::Dados;
    QString Nome;
    double Altura = 5;        // millimetres
    QString CampoGrupo;       // group header: a new group starts when this column's value changes
    bool ManterJunto = false; // group header: the group starts a new page unless it fits on this one
    std::vector<TObjeto> Objetos;
};

class TRelatorio {
public:
    QString Nome;        // the report's title (preview caption, default export file name)
    QString NomeDataset; // the data set name the template was designed against
    TMemTable *Tabela = nullptr;
    QMap<QString, QString> Variaveis;
    std::vector<TBanda> Bandas;
    double LarguraPagina = 210, AlturaPagina = 297; // A4 portrait
    double MargemEsquerda = 10, MargemDireita = 10, MargemTopo = 10, MargemBase = 10;

    // Sets a variable to a date as a quoted string expression ('dd/mm/yyyy').
    void DefinirData(const QString &variavel, double dias);

    TBanda &Banda(TTipoBanda tipo, double altura, const QString &nome = QString());
    // Adds a memo to the last band added.
    TObjeto &Memo(double x, double y, double l, double a, const QString &texto, double pontos = 10,
                  bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter,
                  const QString &formato = QString());
    TObjeto &Barra(double x, double y, double l, double a, const QColor &cor);
    TObjeto &Linha(double x, double y, double l, const QColor &cor = Qt::black);    // horizontal
    TObjeto &Vertical(double x, double y, double a, const QColor &cor = Qt::black); // vertical

    // Lays out every page. False (and `saida` untouched) when cancelled through `progresso`.
    bool Preparar(TRelatorioPreparado &saida, TProgresso *progresso = nullptr) const;
    // The prepared report, or an empty one when cancelled.
    TRelatorioPreparado Preparar() const;
};
