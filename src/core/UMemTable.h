#pragma once
// The in-memory table: a read-only working copy of one result set (columns, rows, a current row).
// Each refill replaces structure and rows as a whole; the table is never edited row by row.
// Field names are matched without regard to case ("Cnpj" and "CNPJ" are one column).
#include "UMoeda.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

enum class TTipoCampo { Texto, Inteiro, Real, Moeda, DataHora, Bytes };

struct TColuna {
    QString Nome;
    TTipoCampo Tipo = TTipoCampo::Texto;
    int Tamanho = 0; // declared size of a text column, 0 when unknown
};

// A value that cannot be read as asked (text "abc" as an integer, an unknown field).
class EConversao : public std::runtime_error {
public:
    explicit EConversao(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

class TMemTable;

// One field of the current row (or of a given row). Database nulls read as 0, "" and false.
// Cells hold: Texto QString, Inteiro qlonglong, Real double, Moeda qlonglong (ten-thousandths),
// DataHora double (days since 30/12/1899), Bytes QByteArray; a null cell is an invalid QVariant.
class TCampo {
public:
    TCampo(const TMemTable *tabela, int coluna, int linha)
        : FTabela(tabela), FColuna(coluna), FLinha(linha) {}
    bool IsNull() const;
    qint64 AsInteger() const;
    QString AsString() const; // a date-time as "dd/mm/yyyy" plus " hh:nn:ss" when the time is not 0
    double AsFloat() const;
    TMoeda AsCurrency() const;
    double AsDateTime() const;
    bool AsBoolean() const;
    QVariant AsVariant() const; // the cell as a variant; money as a double, a date-time as its days

    const QString &Nome() const;
    TTipoCampo Tipo() const;

private:
    const QVariant &Valor() const;
    const TMemTable *FTabela;
    int FColuna;
    int FLinha;
};

// Where the rest of a long list comes from when a table holds only part of it. The table then holds
// a window of the list, in the list's order: the first page when it is loaded, more pages as the
// operator scrolls, the part that a search or End reaches. Each call fills `pagina` with rows of the
// table's own columns, in the list's order, and returns false when the rows could not be read. A page
// shorter than TamanhoPagina() ends the list.
class TFonteLinhas {
public:
    virtual ~TFonteLinhas() = default;
    virtual int TamanhoPagina() const = 0;
    // The rows after `ultima`, the window's last row (read from `tabela`).
    virtual bool Seguintes(const TMemTable &tabela, int ultima, TMemTable &pagina) = 0;
    // The rows before `primeira`, the window's first row (read from `tabela`): the page that ends
    // just above it, in the list's order. A short page reaches the list's first row.
    virtual bool Anteriores(const TMemTable &tabela, int primeira, TMemTable &pagina) = 0;
    // The list from its first row.
    virtual bool Inicio(TMemTable &pagina) = 0;
    // From the first row whose `campo` begins with `texto` (no row when none or when the list is not
    // searched by that column), letter case ignored, accents kept. A source may match more widely
    // (a collation's rare cases), never past the first row that begins with `texto` ignoring case.
    virtual bool DesdePrefixo(const QString &campo, const QString &texto, TMemTable &pagina) = 0;
    // From the row whose `campo` equals `valor` (no row when none or not searched by that column).
    virtual bool DesdeValor(const QString &campo, const QVariant &valor, TMemTable &pagina) = 0;
    // The list's last rows.
    virtual bool Final(TMemTable &pagina) = 0;
};

class TMemTable : public QObject {
    Q_OBJECT
public:
    explicit TMemTable(const QString &nome = QString(), QObject *pai = nullptr);

    // Replaces structure and rows; `celulas` holds the rows one after another (row-major) and its size
    // must be a multiple of the column count. The table is then open and on its first row.
    void Carregar(std::vector<TColuna> colunas, std::vector<QVariant> celulas);
    // Takes structure and rows of `origem` (which is left closed), as a copy-mode load does.
    void CarregarDe(TMemTable &origem);
    // A copy of one row of `origem` (its structure and that row; empty when the row does not exist).
    // `origem` is left as it was.
    void CarregarLinhaDe(const TMemTable &origem, int linha);
    void Close(); // empty and unstructured, closed

    // Replaces structure and rows with the first page of a longer list (`primeira`, left closed);
    // `fonte` brings the rest when asked. A page that holds the whole list makes an ordinary table.
    void CarregarParcial(TMemTable &primeira, std::unique_ptr<TFonteLinhas> fonte);
    // Part of a longer list: rows may follow the last one loaded, or precede the first.
    bool Parcial() const { return FFonte != nullptr; }
    bool HaMais() const { return FFonte && FHaMais; } // rows follow the last one loaded
    bool CarregarMais();                              // the next page appended; false when none came
    bool HaAnteriores() const { return FFonte && !FDesdeInicio; } // rows precede the first one loaded
    // The page before the window put in front of it; the current record stays current (its row
    // number grows by the rows put in front). False when none came.
    bool CarregarAnteriores();
    bool CarregarTudo(); // the whole list read; false when it could not be
    bool Active() const { return FAtiva; }

    const std::vector<TColuna> &Colunas() const { return FColunas; }
    int FieldCount() const { return static_cast<int>(FColunas.size()); }
    int RecordCount() const { return FLinhas; }
    bool IsEmpty() const { return FLinhas == 0; }

    // Navigation. Eof is true on an empty table and after Next from the last row (which stays current).
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    int RecNo() const { return FAtual; } // 0-based current row, -1 when empty
    void SetRecNo(int linha);

    // -1 when the table has no such column.
    int IndiceCampo(const QString &nome) const;
    bool TemCampo(const QString &nome) const { return IndiceCampo(nome) >= 0; }
    // The field of the current row; EConversao when there is no such column. With no current row
    // every reader gives its null value.
    TCampo FieldByName(const QString &nome) const;
    TCampo Campo(int linha, const QString &nome) const;
    const QVariant &Celula(int linha, int coluna) const;

    // Moves to the first row whose column begins with `texto`, ignoring case; false (and the current row
    // unchanged) when there is none. On part of a list, a row that is not loaded is found by the source,
    // and the window then starts where the search led.
    bool Locate(const QString &campo, const QString &texto);
    // Moves to the first row whose column equals `valor` (numbers by value, texts exactly); false (and
    // the current row unchanged) when there is none.
    bool Localizar(const QString &campo, const QVariant &valor);

    // Navigation on part of a list: First reads the list's start again when the window does not hold
    // it, Last reads the list's end, Next at the last row loaded appends the next page, Prior at the
    // first row loaded puts the page before in front.

    // Puts the rows in the order of a column (numbers by value, texts ignoring case and accents as
    // pt-BR orders them, nulls first; rows that tie keep their order). The current record stays current.
    void Ordenar(const QString &campo, bool crescente = true);

    const QString &Nome() const { return FNome; }

    // When set, empty texts are kept as nulls at every load (the till's product lookup table).
    bool TrimEmptyString = false;

signals:
    void Recarregada(); // structure and rows replaced, or the table closed
    void Reordenada();  // the same rows in another order
    void LinhaAtualMudou(int linha);
    void AntesDeAcrescentar(int primeira, int ultima); // rows about to be appended (a page)
    void LinhasAcrescentadas();
    void AntesDeAntepor(int quantas); // rows about to be put in front of the first one (a page)
    void LinhasAntepostas();

private:
    void MudarLinha(int linha);
    void Substituir(std::vector<TColuna> colunas, std::vector<QVariant> celulas);
    void AparaVazios(size_t desde, size_t ate);
    // The window replaced by `pagina`: whether it starts at the list's start, the search that led to it
    // (`campo` and `texto`; a null text when none did).
    void TrocarJanela(TMemTable &pagina, bool desdeInicio, const QString &campo, const QString &texto);
    bool Cobre(const QString &campo, const QString &texto) const;
    bool AcharPrefixo(int coluna, const QString &texto);
    std::unique_ptr<TFonteLinhas> FFonte; // set while the table holds part of a longer list
    bool FHaMais = false;
    bool FDesdeInicio = true;
    QString FCampoJanela, FTextoJanela;
    QString FNome;
    bool FAtiva = false;
    std::vector<TColuna> FColunas;
    std::vector<QVariant> FCelulas;
    QHash<QString, int> FIndice; // lower-case name -> column
    int FLinhas = 0;
    int FAtual = -1;
    bool FEof = true;
    bool FBof = true;
};
