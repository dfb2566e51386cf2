#pragma once
// The least Excel 97-2003 workbook (BIFF8 inside a compound document) that spreadsheet programs open:
// sheets of texts and numbers with bold, number formats and alignment. Texts go through a shared string
// table; a sheet holds at most 65,536 rows, so longer sheets go on in further sheets.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

class QIODevice;

class TPlanilhaXls {
public:
    enum TAlinhamento : quint8 { Geral = 0, Esquerda = 1, Centro = 2, Direita = 3 };
    struct TFormato {
        bool Negrito = false;
        int Casas = -1; // 2 gives "#,##0.00", 0 "#,##0", -1 the general format
        TAlinhamento Alinhamento = Geral;
    };

    static constexpr int MaxLinhas = 65536;

    explicit TPlanilhaXls(const QString &nomePlanilha);
    // Column widths in characters (optional; columns not given keep the default width).
    void LarguraColuna(int coluna, double caracteres);
    void Texto(int linha, int coluna, const QString &texto, const TFormato &formato);
    void Numero(int linha, int coluna, double valor, const TFormato &formato);
    int Linhas() const { return FLinhas; }

    // Writes the compound document; false when the device failed.
    bool Gravar(QIODevice &saida) const;
    // The Workbook stream alone (BIFF8 records).
    QByteArray Fluxo() const;

private:
    struct TCelulaXls {
        int Linha, Coluna;
        quint16 Xf;
        bool EhTexto;
        quint32 Sst;
        double Valor;
    };
    static quint16 IndiceXf(const TFormato &f);
    QString FNome;
    std::vector<TCelulaXls> FCelulas;
    std::vector<QString> FTextos; // shared strings, in first-use order
    std::vector<std::pair<int, double>> FLarguras;
    int FLinhas = 0;
    int FColunas = 0;
    QHash<QString, quint32> FIndice; // text -> shared string
};
