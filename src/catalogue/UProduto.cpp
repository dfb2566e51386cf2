/*
 * Edits the product register: a grid over the shared list DM->CdsProduto, the fields of its
 * current row, and saving through TProdutoController. The constructor loads the list and leaves
 * the outcome in tela, which an opener can test before showing the form. Data flows from the row
 * into the fields (Limpar, then CarregaDadosTela) and back into a TProdutoModel (LerNumeros, then
 * LerTextos) when Salvar runs. FCodigoEditado remembers whose fields are shown, and FMostrando
 * silences the cost calculation while code fills them. After a successful save Recarregar reads
 * the list again, and EncerrarEdicao returns to browsing.
 */
#include "UProduto.h"

#include "ui_UProduto.h"

#include "UCadastro.h"
#include "UCampoData.h"
#include "UChamaImagem.h"
#include "UControles.h"
#include "UDataHora.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "UProdutoController.h"
#include "UTelas.h"
#include "U_Dm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QScopedValueRollback>

// A replaceable function, so the file dialog can be exchanged without touching EscolherImagem. An
// empty string is its answer for a cancelled dialog.
std::function<QString(QWidget *)> TFrmProduto::EscolherArquivo = [](QWidget *dono) {
    return QFileDialog::getOpenFileName(dono, QString(), QString(),
                                        QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp)"));
};

namespace {
// Reads a column of the current row as text. A column the list does not have gives an empty
// string, so one absent column does not stop the form from being filled.
QString Texto(const char *coluna) {
    const TMemTable &t = DM->CdsProduto;
    const QString c = QString::fromLatin1(coluna);
    return t.TemCampo(c) ? t.FieldByName(c).AsString() : QString();
}

void MostrarData(QDateEdit *e, const char *coluna) {
    const TMemTable &t = DM->CdsProduto;
    const QString c = QString::fromLatin1(coluna);
    // A missing column and a null date are both passed on as 0.
    CampoData::Mostrar(e, !t.TemCampo(c) || t.FieldByName(c).IsNull() ? 0 : t.FieldByName(c).AsDateTime());
}

// The field's caption as the operator reads it ("Estoque Máximo"), for the messages that name it.
QString NomeCampo(const QLineEdit *e) {
    const QString nome = e->objectName();
    // The label is found by name: the first three letters of the field's name are dropped, so
    // edtMaximo leads to LblEdtMaximo and EdtCusto to LblEdtCusto. A field without a label named
    // this way appears in messages under its object name.
    const auto *rotulo = e->window()->findChild<QLabel *>(QStringLiteral("LblEdt") + nome.mid(3));
    if (!rotulo) return nome;
    QString t = rotulo->text();
    t.remove(u'&');
    // Takes off the colon and the blanks before it: "Custo :" becomes "Custo".
    return t.trimmed().remove(QRegularExpression(QStringLiteral("\\s*:$")));
}

// The number in a field; an empty field is 0. Anything else that is not a number (or a negative
// number where `naoNegativo`) throws EConversao naming the field.
double Numero(const QLineEdit *e, bool naoNegativo = false) {
    const double v = e->text().trimmed().isEmpty() ? 0 : Conversao::StrToFloat(e->text(), NomeCampo(e));
    if (naoNegativo && v < 0)
        throw EConversao(NomeCampo(e) + QStringLiteral(": o valor não pode ser negativo"));
    return v;
}

// Whole-number twin of Numero, with the same rules for empty and negative input.
int Inteiro(const QLineEdit *e, bool naoNegativo = false) {
    const int v = e->text().trimmed().isEmpty() ? 0 : Conversao::StrToInt(e->text(), NomeCampo(e));
    if (naoNegativo && v < 0)
        throw EConversao(NomeCampo(e) + QStringLiteral(": o valor não pode ser negativo"));
    return v;
}

// Goes through Numero without its second argument, so an empty field is 0 and a negative amount is
// accepted.
TMoeda Moeda(const QLineEdit *e) {
    return TMoeda::FromDouble(Numero(e));
}
} // namespace

TFrmProduto::TFrmProduto(QWidget *dono) : QDialog(dono), ui(std::make_unique<Ui::TFrmProduto>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);
    Controles::Maiusculas(ui->EdtNome);
    CampoData::Preparar(ui->edtDataUltCompra);
    CampoData::Preparar(ui->edtDataCadastro);
    ui->PageControl1->setCurrentIndex(0);
    FCadastro = std::make_unique<TCadastro>(
        Modo, TCadastro::TControles{ui->btnNovo, ui->btnAlterar, ui->BtnSalvar, {ui->PnCadastro}, false});

    Grade::Ligar(ui->GridProduto, DM->CdsProduto,
                 {Grade::Coluna(QStringLiteral("Descricao"), QStringLiteral("Descrição")),
                  Grade::Coluna(QStringLiteral("PrecoVenda"), QStringLiteral("Preço de Venda"),
                                QStringLiteral("#,##0.00"))},
                 Grade::TOpcoes{[this] {
                                    // Clearing comes first because CarregaDadosTela returns
                                    // without touching the fields when there is no current row;
                                    // the previous product would otherwise stay on the screen.
                                    Limpar();
                                    CarregaDadosTela();
                                },
                                {},
                                true});
    ui->GridProduto->setColumnWidth(0, 560);

    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this,
            [this](const QString &texto) { DM->CdsProduto.Locate(QStringLiteral("Descricao"), texto); });
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmProduto::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmProduto::Alterar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmProduto::Salvar);
    connect(ui->btnImagem, &QPushButton::clicked, this, &TFrmProduto::EscolherImagem);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFrmProduto::PesquisarFornecedor);
    // Entering the final cost recalculates it with a message for a bad component, while the
    // connections below recalculate silently as the operator types.
    Controles::AoEntrar(ui->edtCustoFinal, [this] { CalcularCustoFinal(); });
    // The final cost (and so the sale price the database derives from it) follows its components.
    for (QLineEdit *e : ComponentesCusto())
        connect(e, &QLineEdit::textChanged, this, &TFrmProduto::AtualizarCustoFinal);

    TProdutoController c;
    // The result is kept for the opener: TFrmMovimentoEstoque shows this form only when tela is
    // true. The fields are filled only after a successful load.
    tela = c.Consulta();
    if (tela) {
        CarregaDadosTela();
        Modo.clear();
    }
}

TFrmProduto::~TFrmProduto() {}

double TFrmProduto::CustoTotal(double Icm, double Frete, double Seguro, double ODespesas, double Ipi,
                               double Dextra, double Custo) {
    // The sum is kept in long double and rounded to double once, at the end, so that where long
    // double is wider fewer rounding errors pile up. A cost of 10.00 with freight 1.50 and Ipi
    // 0.50 gives 12.00.
    long double soma = Icm;
    soma += Frete;
    soma += Seguro;
    soma += ODespesas;
    soma += Ipi;
    soma += Dextra;
    soma += Custo;
    return static_cast<double>(soma);
}

// These are the seven fields that CustoTotal adds up. The constructor watches them and
// CalcularCustoFinal checks them, so a new component has to be added here, in CustoTotal and in
// the call in AtualizarCustoFinal.
QList<QLineEdit *> TFrmProduto::ComponentesCusto() const {
    return {ui->edtICMSCST, ui->EdtFrete,     ui->edtSeguro, ui->edtOutraDespesa,
            ui->edtipi,     ui->edtDespExtra, ui->EdtCusto};
}

void TFrmProduto::CarregaDadosTela() {
    const TMemTable &t = DM->CdsProduto;
    // Without a current row the fields and FCodigoEditado stay as they are.
    if (t.IsEmpty() || t.RecNo() < 0) return;
    // Salvar writes to this code and not to the list's current row, so the key stays with the
    // fields it was loaded with.
    FCodigoEditado = static_cast<int>(Texto("Codigo").toLongLong());
    // Setting a component fires textChanged, which would calculate totals from a mix of old and
    // new values. The guard suppresses that and restores the flag on each way out; the stored
    // CustoFinal is shown as it is.
    const QScopedValueRollback mostrando(FMostrando, true);
    const std::pair<QLineEdit *, const char *> campos[] = {
        {ui->EdtNome, "Descricao"},
        {ui->edtMaximo, "Maximo"},
        {ui->edtMinimo, "Minimo"},
        {ui->edtCodFornec, "CodFornec"},
        {ui->EdtPrateleira, "Prateleira"},
        {ui->edtCategoria, "Categoria"},
        {ui->edtPISCST, "PISCST"},
        {ui->Edticm, "icm"},
        {ui->edtncm, "ncm"},
        {ui->edtpeso, "peso"},
        {ui->edtcsosn, "csosn"},
        {ui->edtcfop, "cfop"},
        {ui->edtICMSPICMS, "ICMSPICMS"},
        {ui->edtICMSVICMS, "ICMSVICMS"},
        {ui->edtIPICST, "IPICST"},
        {ui->edtPISVBC, "PISVBC"},
        {ui->edtPISPPIS, "PISPPIS"},
        {ui->edtPISVPIS, "PISVPIS"},
        {ui->edtCOFINSCST, "COFINSCST"},
        {ui->edtCOFINSVBC, "COFINSVBC"},
        {ui->edtCOFINSPCOFINS, "COFINSPCOFINS"},
        {ui->edtCOFINSVCOFINS, "COFINSVCOFINS"},
        {ui->edtCEST, "CEST"},
        {ui->edtIPIVBC, "IPIVBC"},
        {ui->edtIPIVIPI, "IPIVIPI"},
        {ui->edtCST, "CST"},
        {ui->edtAliquotaIcms, "AliquotaIcms"},
        {ui->edtAliquotaIPI, "AliquotaIPI"},
        {ui->edtAliquotaPIS, "AliquotaPIS"},
        {ui->edtAliquotaCOFINS, "AliquotaCOFINS"},
        {ui->edtRedBcIcms, "RedBcIcms"},
        {ui->edtImpFederal, "ImpFederal"},
        {ui->edtICMSCST, "ICMSCST"},
        {ui->EdtFrete, "Frete"},
        {ui->edtSeguro, "Seguro"},
        {ui->edtOutraDespesa, "OutraDesp"},
        {ui->edtDespExtra, "DespExtra"},
        {ui->EdtCusto, "Custo"},
        {ui->EdtMargem, "Margem"},
        {ui->edtipi, "ipi"},
        {ui->edtCustoFinal, "CustoFinal"},
    };
    for (const auto &[edit, coluna] : campos)
        edit->setText(Texto(coluna));
    MostrarData(ui->edtDataUltCompra, "DataUltCompra");
    MostrarData(ui->edtDataCadastro, "DataCadastro");

    CaminhoImagem = Texto("caminhoImagem");
    TImagemChamada::CarregarImagem(ui->DBImage1, CaminhoImagem);
    // Everything but "A", an empty value too, selects position 1, which LerTextos saves as "I".
    ui->cmbSituacao->setCurrentIndex(Texto("Situacao") == QStringLiteral("A") ? 0 : 1);
}

void TFrmProduto::Limpar() {
    // Same guard as when loading: resetting the components one by one must not trigger the
    // calculation.
    const QScopedValueRollback mostrando(FMostrando, true);
    ui->EdtNome->clear();
    for (QLineEdit *e : {ui->EdtCusto, ui->EdtMargem, ui->edtMaximo, ui->edtMinimo})
        e->setText(QStringLiteral("0"));
    ui->DBImage1->clear();
    CaminhoImagem.clear();
    CampoData::Limpar(ui->edtDataUltCompra);
    CampoData::Limpar(ui->edtDataCadastro);
    // These can be left empty because the numbers among them are read as 0 when saving. The
    // supplier code is the exception: Salvar refuses to go on while it is empty.
    for (QLineEdit *e : {ui->edtCodFornec,     ui->EdtPrateleira,  ui->edtCategoria,     ui->Edticm,
                         ui->edtncm,           ui->edtpeso,        ui->edtcsosn,         ui->edtcfop,
                         ui->edtICMSPICMS,     ui->edtICMSVICMS,   ui->edtIPICST,        ui->edtIPIVBC,
                         ui->edtIPIVIPI,       ui->edtPISCST,      ui->edtPISVBC,        ui->edtPISPPIS,
                         ui->edtPISVPIS,       ui->edtCOFINSCST,   ui->edtCOFINSVBC,     ui->edtCOFINSPCOFINS,
                         ui->edtCOFINSVCOFINS, ui->edtCEST,        ui->edtCST,           ui->edtAliquotaIcms,
                         ui->edtAliquotaIPI,   ui->edtAliquotaPIS, ui->edtAliquotaCOFINS})
        e->clear();
    // The cost fields get a visible 0 because CalcularCustoFinal passes their text straight to the
    // converter, without the rule that empty means 0.
    for (QLineEdit *e : {ui->edtICMSCST, ui->EdtFrete, ui->edtSeguro, ui->edtOutraDespesa, ui->edtipi,
                         ui->edtDespExtra, ui->edtCustoFinal})
        e->setText(QStringLiteral("0"));
}

// FCodigoEditado keeps the code of the product shown before; Salvar does not use it while
// inserting and sends 0 instead.
void TFrmProduto::Novo() {
    FCadastro->Novo();
    Limpar();
    // a new product starts active, whatever the product shown before was
    ui->cmbSituacao->setCurrentIndex(0);
    ui->cmbSituacao->setEnabled(true);
    ui->EdtNome->setFocus();
}

// The fields keep the product on the screen, and the save goes to the code in FCodigoEditado.
void TFrmProduto::Alterar() {
    FCadastro->Alterar();
    ui->cmbSituacao->setEnabled(true);
    ui->EdtNome->setFocus();
}

void TFrmProduto::CalcularCustoFinal() {
    try {
        // This pass only looks for a component that is not a number, so that it can be named.
        // AtualizarCustoFinal swallows the same error and could not report it.
        for (const QLineEdit *e : ComponentesCusto())
            Conversao::StrToFloat(e->text(), NomeCampo(e));
        AtualizarCustoFinal();
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
    }
}

// Quietly, while the operator types: an empty component counts as 0 (as it is saved); while a
// component is not a number the final cost keeps its text, and saving refuses that component.
void TFrmProduto::AtualizarCustoFinal() {
    // While the form itself fills the fields nothing is calculated; see CarregaDadosTela and
    // Limpar.
    if (FMostrando) return;
    try {
        // Cost 10, freight 1,5 and an empty insurance give 11,5. The arguments must follow the
        // parameter order of CustoTotal, although the sum hides a swap.
        const double total = CustoTotal(Numero(ui->edtICMSCST), Numero(ui->EdtFrete), Numero(ui->edtSeguro),
                                        Numero(ui->edtOutraDespesa), Numero(ui->edtipi),
                                        Numero(ui->edtDespExtra), Numero(ui->EdtCusto));
        ui->edtCustoFinal->setText(Formatacao::FloatToStr(total));
    } catch (const EConversao &) {
    }
}

void TFrmProduto::EscolherImagem() {
    const QString arquivo = EscolherArquivo ? EscolherArquivo(this) : QString();
    // A cancelled dialog keeps the picture and the path the product had.
    if (arquivo.isEmpty()) return;
    // The absolute path is kept so that the picture does not depend on the working folder. It
    // reaches the product only with the next save, through LerTextos.
    CaminhoImagem = QFileInfo(arquivo).absoluteFilePath();
    TImagemChamada::CarregarImagem(ui->DBImage1, CaminhoImagem);
}

void TFrmProduto::PesquisarFornecedor() {
    const QVariantMap escolha =
        Telas::Escolher(QStringLiteral("TFrmConsultaFornecedores"), this,
                        [](QDialog &tela) { tela.setProperty("Tela", QStringLiteral("produtos")); });
    // A cancelled lookup returns an empty map and leaves the supplier code as it was.
    if (!escolha.isEmpty()) ui->edtCodFornec->setText(escolha.value(QStringLiteral("Codigo")).toString());
}

// Every number is read before anything is sent: a field that is not a number is named and the
// operator goes on editing.
bool TFrmProduto::LerNumeros(TProdutoModel &m) {
    try {
        // The supplier code does not go through Inteiro, so an empty one never silently becomes 0.
        m.CodFornec = Conversao::StrToInt(ui->edtCodFornec->text(), NomeCampo(ui->edtCodFornec));
        // Stock limits, shelf and cfop refuse negative numbers; the amounts further down accept
        // them.
        m.Maximo = Inteiro(ui->edtMaximo, true);
        m.Minimo = Inteiro(ui->edtMinimo, true);
        m.Prateleira = Inteiro(ui->EdtPrateleira, true);
        m.cfop = Inteiro(ui->edtcfop, true);
        // Pairs each money member of the model with its field, so that one loop reads them all. A
        // new amount needs a line here and one in CarregaDadosTela, or it is saved without ever
        // being shown.
        const std::pair<TMoeda TProdutoModel::*, QLineEdit *> valores[] = {
            {&TProdutoModel::PISCST, ui->edtPISCST},
            {&TProdutoModel::icm, ui->Edticm},
            {&TProdutoModel::peso, ui->edtpeso},
            {&TProdutoModel::ICMSPICMS, ui->edtICMSPICMS},
            {&TProdutoModel::ICMSVICMS, ui->edtICMSVICMS},
            {&TProdutoModel::IPICST, ui->edtIPICST},
            {&TProdutoModel::PISVBC, ui->edtPISVBC},
            {&TProdutoModel::PISPPIS, ui->edtPISPPIS},
            {&TProdutoModel::PISVPIS, ui->edtPISVPIS},
            {&TProdutoModel::COFINSCST, ui->edtCOFINSCST},
            {&TProdutoModel::COFINSVBC, ui->edtCOFINSVBC},
            {&TProdutoModel::COFINSPCOFINS, ui->edtCOFINSPCOFINS},
            {&TProdutoModel::COFINSVCOFINS, ui->edtCOFINSVCOFINS},
            {&TProdutoModel::IPIVBC, ui->edtIPIVBC},
            {&TProdutoModel::IPIVIPI, ui->edtIPIVIPI},
            {&TProdutoModel::AliquotaIcms, ui->edtAliquotaIcms},
            {&TProdutoModel::AliquotaIPI, ui->edtAliquotaIPI},
            {&TProdutoModel::AliquotaPIS, ui->edtAliquotaPIS},
            {&TProdutoModel::AliquotaCOFINS, ui->edtAliquotaCOFINS},
            {&TProdutoModel::RedBcIcms, ui->edtRedBcIcms},
            {&TProdutoModel::ImpFederal, ui->edtImpFederal},
            {&TProdutoModel::ICMSCST, ui->edtICMSCST},
            {&TProdutoModel::Frete, ui->EdtFrete},
            {&TProdutoModel::Seguro, ui->edtSeguro},
            {&TProdutoModel::OutraDesp, ui->edtOutraDespesa},
            {&TProdutoModel::DespExtra, ui->edtDespExtra},
        };
        for (const auto &[membro, edit] : valores)
            m.*membro = Moeda(edit);
        // Cost and margin are taken as plain doubles, without the conversion to TMoeda that the
        // values of the table go through.
        m.Custo = Numero(ui->EdtCusto);
        m.Margem = Numero(ui->EdtMargem);
        m.ipi = Moeda(ui->edtipi);
        m.CustoFinal = Moeda(ui->edtCustoFinal);
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        // The model may be half filled at this point; Salvar gives up on false, so it is never
        // sent.
        return false;
    }
    return true;
}

void TFrmProduto::LerTextos(TProdutoModel &m) const {
    m.Descricao = ui->EdtNome->text();
    // A box with nothing selected (-1) gives an empty status.
    m.Situacao = ui->cmbSituacao->currentIndex() == 0   ? QStringLiteral("A")
                 : ui->cmbSituacao->currentIndex() == 1 ? QStringLiteral("I")
                                                        : QString();
    m.caminhoImagem = CaminhoImagem;
    m.DataUltCompra = CampoData::Ler(ui->edtDataUltCompra);
    m.DataCadastro = CampoData::Ler(ui->edtDataCadastro);
    m.Categoria = ui->edtCategoria->text();
    m.ncm = ui->edtncm->text();
    m.csosn = ui->edtcsosn->text();
    m.CEST = ui->edtCEST->text();
    m.CST = ui->edtCST->text();
    // The update date is today's date at each save, whereas the registration date comes from its
    // field.
    m.DataAtualizacao = DataHora::FromQDate(QDate::currentDate());
}

// After a save: the list reloaded and the product saved shown; a new one goes on to its packagings.
// Returns the product saved as the grid holds it.
int TFrmProduto::Recarregar(bool inserir, int codigo) {
    int salvo = codigo;
    TCadastro::Gravado(this);
    Modo.clear();
    // A separate controller reads the list back, so the grid and the fields show the stored values
    // and not the typed ones.
    TProdutoController lista;
    lista.Consulta();
    // If the product is not found in the reloaded list, the code passed in is returned unchanged.
    if (Grade::IrParaRegistro(DM->CdsProduto, QStringLiteral("Codigo"), codigo))
        salvo = static_cast<int>(Texto("Codigo").toLongLong());
    // Filling the fields again also sets FCodigoEditado to the row that is now current.
    Limpar();
    CarregaDadosTela();
    if (inserir) Telas::Abrir(QStringLiteral("TFrmCadEmbalagem"), this);
    return salvo;
}

// Back to browsing, saved or not; a product without packagings is pointed out.
void TFrmProduto::EncerrarEdicao(int salvo) {
    {
        // The packagings of the product just edited are queried first; the test at the end would
        // otherwise judge what an earlier query left in CdsEmbalagem.
        TProdutoController embalagens;
        embalagens.ProdutoModel().Codigo = salvo;
        embalagens.ConsultarEmbalagem();
    }
    ui->PageControl1->setCurrentIndex(0);
    FCadastro->Encerrar();
    if (DM->CdsEmbalagem.IsEmpty())
        Mensagem::Mostrar(QStringLiteral("Cadastre a Embalagem !"), QStringLiteral("VAREKO"),
                          TIcone::Informacao, this);
}

void TFrmProduto::Salvar() {
    if (ui->edtCodFornec->text().isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Fornecedor esta vazio! Escolha o fornecedor."),
                          QStringLiteral("VAREKO"), TIcone::Aviso, this);
        // A missing supplier or a bad number returns early and leaves the operator editing. Past
        // those checks, editing ends whether or not the database accepts the product.
        return;
    }
    // Read before the save, because Recarregar clears Modo and still has to know whether the
    // product is new.
    const bool inserir = FCadastro->Inserindo();
    const int codigo = inserir ? 0 : FCodigoEditado;

    int salvo = codigo;
    // Held by pointer so that it can be released before Recarregar creates its own controller. The
    // reference m points into it and must not be used after the reset.
    auto controller = std::make_unique<TProdutoController>();
    TProdutoModel &m = controller->ProdutoModel();
    if (!LerNumeros(m)) return;
    m.Codigo = codigo;
    LerTextos(m);
    // If the database call fails, the reload is skipped and salvo keeps the code the save started
    // with.
    if (inserir ? controller->Inserir() : controller->Alterar()) {
        controller.reset();
        salvo = Recarregar(inserir, codigo);
    }
    // Releases the controller after a failed save; after a successful one the pointer is already
    // empty and this does nothing.
    controller.reset();
    EncerrarEdicao(salvo);
}
