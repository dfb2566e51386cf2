/*
 * Counts stock by barcode against the shared list DM->CdsContagemEstoque, which the grid shows and
 * the export writes. Each reading is resolved by TProdutoController, matched to its row in the
 * list, booked as an addition to the count, and followed by a reload so that the grid shows what
 * was stored. Clearing the count reloads the list in the same way.
 */
#include "UContagemEstoque.h"

#include "ui_UContagemEstoque.h"

#include "UControles.h"
#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "UPastas.h"
#include "UProdutoController.h"
#include "U_Dm.h"

#include <QDir>
#include <QProgressDialog>
#include <QSaveFile>
#include <QShowEvent>

namespace {
// The grid's columns, which the export writes too.
const char *const Colunas[][2] = {{"Descricao", "Descrição"},
                                  {"EstoqueAtual", "Estoque Atual"},
                                  {"Contagem", "Contagem"},
                                  {"Diferenca", "Diferença"}};

// Loads the list again through the controller. The current row may change with it, so code that
// needs a certain item has to call Localizar afterwards.
void CarregarLista() {
    TProdutoController c;
    c.EstoqueAtual();
}

// Moves the stock list to the row whose "Codigo" is `codigo`; false when the list has none.
bool Localizar(int codigo) {
    TMemTable &t = DM->CdsContagemEstoque;
    // A list that was never loaded has no "Codigo" column; this answers false before the column is
    // asked for.
    if (!t.TemCampo(QStringLiteral("Codigo"))) return false;
    const int coluna = t.IndiceCampo(QStringLiteral("Codigo"));
    for (int linha = 0; linha < t.RecordCount(); ++linha) {
        if (TCampo(&t, coluna, linha).AsInteger() == codigo) {
            // Making the row current is what lets RegistrarLeitura read the item's fields by name
            // afterwards.
            t.SetRecNo(linha);
            return true;
        }
    }
    return false;
}

// Quotes a value for the export and doubles the quotes inside it, so that a tab or line break in a
// description stays within its cell: TUBO 1/2" becomes "TUBO 1/2""".
QString Aspas(const QString &valor) {
    QString v = valor;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}
} // namespace

TFrmContagemEstoque::TFrmContagemEstoque(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmContagemEstoque>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);
    Controles::SoDigitos(ui->EdtCodBarras);

    std::vector<TMemTableModel::TColunaGrade> colunas;
    for (const auto &c : Colunas) {
        TMemTableModel::TColunaGrade g = Grade::Coluna(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));
        // The first column, the description, keeps its own alignment; the number columns after it
        // are centred.
        if (colunas.size() > 0) g.Alinhamento = Qt::AlignCenter;
        colunas.push_back(g);
    }
    Grade::Ligar(ui->GridContagem, DM->CdsContagemEstoque, colunas);
    ui->GridContagem->verticalHeader()->setDefaultSectionSize(26);
    ui->GridContagem->setColumnWidth(0, 380);
    ui->GridContagem->setStyleSheet(QStringLiteral("QTableView { background-color: #c8f0c8; }"));

    Controles::AoSair(ui->EdtCodBarras, [this] { RegistrarLeitura(); });
    // The grid is only for reading: focus that lands on it goes back to the barcode field, ready
    // for the next code.
    Controles::AoEntrar(ui->GridContagem, [this] { ui->EdtCodBarras->setFocus(); });
    connect(ui->btnDeletar, &QPushButton::clicked, this, &TFrmContagemEstoque::LimparContagem);
    connect(ui->BtnExportar, &QPushButton::clicked, this, &TFrmContagemEstoque::ExportarPlanilha);

    CarregarLista();
}

TFrmContagemEstoque::~TFrmContagemEstoque() {}

void TFrmContagemEstoque::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (!evento->spontaneous()) ui->EdtCodBarras->setFocus();
}

void TFrmContagemEstoque::RegistrarLeitura() {
    const QString barras = ui->EdtCodBarras->text();
    // Leaving the field empty is not a reading, so tabbing through it or clearing it after a
    // booking does nothing.
    if (barras.isEmpty()) return;

    TProdutoController c;
    TProdutoModel &m = c.ProdutoModel();
    m.CodigoBarras = barras;
    // An item registered after the list was loaded is found after one reload; a barcode whose
    // item is still missing is not counted against whatever row happens to be current.
    const bool encontrado = c.PesquisaProdutoContagem() &&
                            (Localizar(m.RetornoContagem) || (CarregarLista(), Localizar(m.RetornoContagem)));
    if (!encontrado) {
        Mensagem::Mostrar(QStringLiteral("Produto não encontrado !"), QStringLiteral("VAREKO"),
                          TIcone::Informacao, this);
        return;
    }

    // Localizar has made the item's row current, so book stock and count below belong to the
    // barcode just read.
    const TMemTable &t = DM->CdsContagemEstoque;
    const int estoque = static_cast<int>(t.FieldByName(QStringLiteral("EstoqueAtual")).AsInteger());
    const int contado = static_cast<int>(t.FieldByName(QStringLiteral("Contagem")).AsInteger());
    // With a book stock of 50, a count of 10 and a barcode worth 12 units, novaContagem is 22 and
    // Diferenca is -28. Contagem carries only the 12 units of this reading, while the difference
    // is worked out from the new total; mixing the two up would falsify one of them.
    const int novaContagem = contado + m.QuantContagem;
    m.Contagem = m.QuantContagem;
    m.Diferenca = novaContagem - estoque;
    m.CodEmbalagem = static_cast<int>(t.FieldByName(QStringLiteral("Codigo")).AsInteger());
    c.ContagemEstoque();

    CarregarLista();
    ui->EdtCodBarras->clear();
    ui->EdtCodBarras->setFocus();
}

void TFrmContagemEstoque::LimparContagem() {
    // every reading of the count is lost: only on the operator's word
    if (!Mensagem::Perguntar(QStringLiteral("Deseja limpar a contagem? Todas as leituras serão apagadas."),
                             QStringLiteral("VAREKO"), TIcone::Pergunta, this)) {
        ui->EdtCodBarras->setFocus();
        return;
    }
    TProdutoController c;
    c.LimparContagem();
    CarregarLista();
    ui->EdtCodBarras->setFocus();
}

bool TFrmContagemEstoque::Exportar(const QString &arquivo, QString *erro) {
    const TMemTable &t = DM->CdsContagemEstoque;
    // The upper limit is at least 1 because a range of 0 to 0 makes Qt show an endless busy bar.
    // The empty button text leaves out the cancel button, as the loop below has no way to stop
    // early.
    QProgressDialog progresso(QStringLiteral("Contagem de Estoque"), QString(), 0,
                              std::max(1, t.RecordCount()), this);
    progresso.setWindowTitle(QStringLiteral("Contagem de Estoque"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(500);

    QStringList titulos;
    std::vector<int> indices;
    for (const auto &c : Colunas) {
        titulos << QString::fromUtf8(c[1]);
        // The positions are looked up once, not for each row. A negative one marks a column the
        // list does not have, and its cells are written as empty text.
        indices.push_back(t.IndiceCampo(QString::fromUtf8(c[0])));
    }
    // UTF-8 with its byte-order mark, so spreadsheets take the accents as they are; Windows line ends.
    QByteArray dados("\xEF\xBB\xBF");
    dados += titulos.join(QLatin1Char('\t')).toUtf8() + "\r\n";
    for (int linha = 0; linha < t.RecordCount(); ++linha) {
        // Each value is followed by a tab, the last one included, so data lines end in a tab and
        // the title line does not.
        QString texto;
        for (const int coluna : indices)
            texto += Aspas(coluna < 0 ? QString() : TCampo(&t, coluna, linha).AsString()) + QLatin1Char('\t');
        dados += texto.toUtf8() + "\r\n";
        // The bar moves only at rows 0, 1000, 2000 and so on, because setValue on a modal progress
        // dialog also processes events and would slow down a long list.
        if (linha % 1000 == 0) progresso.setValue(linha);
    }

    QSaveFile f(arquivo);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an earlier file as it was. The order matters: a short write stops the chain
    // before commit.
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit()) {
        if (erro) *erro = f.errorString();
        return false;
    }
    return true;
}

void TFrmContagemEstoque::ExportarPlanilha() {
    // In the user's documents folder, said in the message: the working folder of an installed
    // program is the package's, which nobody may write.
    const QString arquivo = QDir(Pastas::Documentos()).filePath(QStringLiteral("Contagem.csv"));
    QString erro;
    if (Exportar(arquivo, &erro))
        Mensagem::Mostrar(QStringLiteral("Planilha importada com sucesso!\nArquivo: ") +
                              QDir::toNativeSeparators(arquivo),
                          QStringLiteral("Vareko"), TIcone::Informacao, this);
    else
        Mensagem::Mostrar(QStringLiteral("Não foi possível gravar a planilha %1: %2").arg(arquivo, erro),
                          QStringLiteral("Vareko"), TIcone::Aviso, this);
}
