#include "UProduto.h"

#include "ui_UProduto.h"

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

std::function<QString(QWidget *)> TFrmProduto::EscolherArquivo = [](QWidget *dono) {
    return QFileDialog::getOpenFileName(dono, QString(), QString(),
                                        QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp)"));
};

namespace {
QString Texto(const char *coluna) {
    const TMemTable &t = DM->CdsProduto;
    const QString c = QString::fromLatin1(coluna);
    return t.TemCampo(c) ? t.FieldByName(c).AsString() : QString();
}

void MostrarData(QDateEdit *e, const char *coluna) {
    const TMemTable &t = DM->CdsProduto;
    const QString c = QString::fromLatin1(coluna);
    CampoData::Mostrar(e, !t.TemCampo(c) || t.FieldByName(c).IsNull() ? 0 : t.FieldByName(c).AsDateTime());
}

TMoeda MoedaDef(const QLineEdit *e) {
    return TMoeda::FromDouble(Formatacao::StrToFloatDef(e->text(), 0));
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

    Grade::Ligar(ui->GridProduto, DM->CdsProduto,
                 {Grade::Coluna(QStringLiteral("Descricao"), QStringLiteral("Descrição")),
                  Grade::Coluna(QStringLiteral("PrecoVenda"), QStringLiteral("Preço de Venda"),
                                QStringLiteral("#,##0.00"))},
                 [this] {
                     Limpar();
                     CarregaDadosTela();
                 });
    ui->GridProduto->setColumnWidth(0, 560);

    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this, [this](const QString &texto) {
        if (DM->CdsProduto.Locate(QStringLiteral("Descricao"), texto)) CarregaDadosTela();
    });
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmProduto::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmProduto::Alterar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmProduto::Salvar);
    connect(ui->btnImagem, &QPushButton::clicked, this, &TFrmProduto::EscolherImagem);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFrmProduto::PesquisarFornecedor);
    Controles::AoEntrar(ui->edtCustoFinal, [this] {
        if (!FFechando) CalcularCustoFinal();
    });

    TProdutoController c;
    tela = c.Consulta();
    if (tela) {
        CarregaDadosTela();
        Modo.clear();
    }
}

TFrmProduto::~TFrmProduto() {
    // The focused field loses the focus when its window is destroyed: that is not the operator leaving it.
    FFechando = true;
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

double TFrmProduto::CustoTotal(double Icm, double Frete, double Seguro, double ODespesas, double Ipi,
                               double Dextra, double Custo) {
    long double soma = Icm;
    soma += Frete;
    soma += Seguro;
    soma += ODespesas;
    soma += Ipi;
    soma += Dextra;
    soma += Custo;
    return static_cast<double>(soma);
}

void TFrmProduto::CarregaDadosTela() {
    const TMemTable &t = DM->CdsProduto;
    if (t.IsEmpty() || t.RecNo() < 0) return;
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
    ui->cmbSituacao->setCurrentIndex(Texto("Situacao") == QStringLiteral("A") ? 0 : 1);
}

void TFrmProduto::Limpar() {
    ui->EdtNome->clear();
    for (QLineEdit *e : {ui->EdtCusto, ui->EdtMargem, ui->edtMaximo, ui->edtMinimo})
        e->setText(QStringLiteral("0"));
    ui->DBImage1->clear();
    CaminhoImagem.clear();
    CampoData::Limpar(ui->edtDataUltCompra);
    CampoData::Limpar(ui->edtDataCadastro);
    for (QLineEdit *e : {ui->edtCodFornec,     ui->EdtPrateleira,  ui->edtCategoria,     ui->Edticm,
                         ui->edtncm,           ui->edtpeso,        ui->edtcsosn,         ui->edtcfop,
                         ui->edtICMSPICMS,     ui->edtICMSVICMS,   ui->edtIPICST,        ui->edtIPIVBC,
                         ui->edtIPIVIPI,       ui->edtPISCST,      ui->edtPISVBC,        ui->edtPISPPIS,
                         ui->edtPISVPIS,       ui->edtCOFINSCST,   ui->edtCOFINSVBC,     ui->edtCOFINSPCOFINS,
                         ui->edtCOFINSVCOFINS, ui->edtCEST,        ui->edtCST,           ui->edtAliquotaIcms,
                         ui->edtAliquotaIPI,   ui->edtAliquotaPIS, ui->edtAliquotaCOFINS})
        e->clear();
    for (QLineEdit *e : {ui->edtICMSCST, ui->EdtFrete, ui->edtSeguro, ui->edtOutraDespesa, ui->edtipi,
                         ui->edtDespExtra, ui->edtCustoFinal})
        e->setText(QStringLiteral("0"));
}

void TFrmProduto::Novo() {
    ui->PnCadastro->setEnabled(true);
    ui->BtnSalvar->setEnabled(true);
    ui->btnNovo->setEnabled(false);
    ui->btnAlterar->setEnabled(false);
    Limpar();
    ui->cmbSituacao->setEnabled(false);
    Modo = QStringLiteral("Inserir");
    ui->EdtNome->setFocus();
}

void TFrmProduto::Alterar() {
    ui->PnCadastro->setEnabled(true);
    ui->BtnSalvar->setEnabled(true);
    ui->cmbSituacao->setEnabled(true);
    ui->btnAlterar->setEnabled(false);
    Modo = QStringLiteral("Alterar");
    ui->EdtNome->setFocus();
}

void TFrmProduto::CalcularCustoFinal() {
    try {
        const double total = CustoTotal(
            Conversao::StrToFloat(ui->edtICMSCST->text()), Conversao::StrToFloat(ui->EdtFrete->text()),
            Conversao::StrToFloat(ui->edtSeguro->text()), Conversao::StrToFloat(ui->edtOutraDespesa->text()),
            Conversao::StrToFloat(ui->edtipi->text()), Conversao::StrToFloat(ui->edtDespExtra->text()),
            Conversao::StrToFloat(ui->EdtCusto->text()));
        ui->edtCustoFinal->setText(Formatacao::FloatToStr(total));
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
    }
}

void TFrmProduto::EscolherImagem() {
    const QString arquivo = EscolherArquivo ? EscolherArquivo(this) : QString();
    // A cancelled dialog keeps the picture and the path the product had.
    if (arquivo.isEmpty()) return;
    CaminhoImagem = QFileInfo(arquivo).absoluteFilePath();
    TImagemChamada::CarregarImagem(ui->DBImage1, CaminhoImagem);
}

void TFrmProduto::PesquisarFornecedor() {
    Telas::Abrir(QStringLiteral("TFrmConsultaFornecedores"), this,
                 [](QDialog &tela) { tela.setProperty("Tela", QStringLiteral("produtos")); });
}

void TFrmProduto::Salvar() {
    if (ui->edtCodFornec->text().isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Fornecedor esta vazio! Escolha o fornecedor."),
                          QStringLiteral("VAREKO"), TIcone::Aviso, this);
        return;
    }
    const int codigo = static_cast<int>(Texto("Codigo").toLongLong());

    auto controller = std::make_unique<TProdutoController>();
    TProdutoModel &m = controller->ProdutoModel();
    try {
        m.CodFornec = Conversao::StrToInt(ui->edtCodFornec->text());
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    m.Codigo = codigo;
    m.Descricao = ui->EdtNome->text();
    m.Maximo = Conversao::StrToIntDef(ui->edtMaximo->text(), 0);
    m.Minimo = Conversao::StrToIntDef(ui->edtMinimo->text(), 0);
    m.Situacao = ui->cmbSituacao->currentIndex() == 0   ? QStringLiteral("A")
                 : ui->cmbSituacao->currentIndex() == 1 ? QStringLiteral("I")
                                                        : QString();
    m.caminhoImagem = CaminhoImagem;
    m.DataUltCompra = CampoData::Ler(ui->edtDataUltCompra);
    m.Prateleira = Conversao::StrToIntDef(ui->EdtPrateleira->text(), 0);
    m.DataCadastro = CampoData::Ler(ui->edtDataCadastro);
    m.Categoria = ui->edtCategoria->text();
    m.PISCST = MoedaDef(ui->edtPISCST);
    m.icm = MoedaDef(ui->Edticm);
    m.ncm = ui->edtncm->text();
    m.peso = MoedaDef(ui->edtpeso);
    m.csosn = ui->edtcsosn->text();
    m.cfop = Conversao::StrToIntDef(ui->edtcfop->text(), 0);
    m.ICMSPICMS = MoedaDef(ui->edtICMSPICMS);
    m.ICMSVICMS = MoedaDef(ui->edtICMSVICMS);
    m.IPICST = MoedaDef(ui->edtIPICST);
    m.PISVBC = MoedaDef(ui->edtPISVBC);
    m.PISPPIS = MoedaDef(ui->edtPISPPIS);
    m.PISVPIS = MoedaDef(ui->edtPISVPIS);
    m.COFINSCST = MoedaDef(ui->edtCOFINSCST);
    m.COFINSVBC = MoedaDef(ui->edtCOFINSVBC);
    m.COFINSPCOFINS = MoedaDef(ui->edtCOFINSPCOFINS);
    m.COFINSVCOFINS = MoedaDef(ui->edtCOFINSVCOFINS);
    m.CEST = ui->edtCEST->text();
    m.IPIVBC = MoedaDef(ui->edtIPIVBC);
    m.IPIVIPI = MoedaDef(ui->edtIPIVIPI);
    m.CST = ui->edtCST->text();
    m.AliquotaIcms = MoedaDef(ui->edtAliquotaIcms);
    m.AliquotaIPI = MoedaDef(ui->edtAliquotaIPI);
    m.AliquotaPIS = MoedaDef(ui->edtAliquotaPIS);
    m.AliquotaCOFINS = MoedaDef(ui->edtAliquotaCOFINS);
    m.RedBcIcms = MoedaDef(ui->edtRedBcIcms);
    m.ImpFederal = MoedaDef(ui->edtImpFederal);
    m.ICMSCST = MoedaDef(ui->edtICMSCST);
    m.Frete = MoedaDef(ui->EdtFrete);
    m.Seguro = MoedaDef(ui->edtSeguro);
    m.OutraDesp = MoedaDef(ui->edtOutraDespesa);
    m.DespExtra = MoedaDef(ui->edtDespExtra);
    m.Custo = Formatacao::StrToFloatDef(ui->EdtCusto->text(), 0);
    m.Margem = Formatacao::StrToFloatDef(ui->EdtMargem->text(), 0);
    m.ipi = MoedaDef(ui->edtipi);
    m.CustoFinal = MoedaDef(ui->edtCustoFinal);
    m.DataAtualizacao = DataHora::FromQDate(QDate::currentDate());

    const bool inserir = Modo == QStringLiteral("Inserir");
    if (inserir ? controller->Inserir() : controller->Alterar()) {
        controller.reset();
        Mensagem::Mostrar(QStringLiteral("Dados gravados com sucesso."), QStringLiteral("Vareko"),
                          TIcone::Informacao, this);
        TProdutoController lista;
        lista.Consulta();
        CarregaDadosTela();
        if (inserir) Telas::Abrir(QStringLiteral("TFrmCadEmbalagem"), this);
    }
    controller.reset();

    {
        TProdutoController embalagens;
        embalagens.ProdutoModel().Codigo = codigo;
        embalagens.ConsultarEmbalagem();
    }
    Modo.clear();
    ui->PnCadastro->setEnabled(false);
    ui->PageControl1->setCurrentIndex(0);
    ui->btnAlterar->setEnabled(true);
    ui->btnNovo->setEnabled(true);
    if (DM->CdsEmbalagem.IsEmpty())
        Mensagem::Mostrar(QStringLiteral("Cadastre a Embalagem !"), QStringLiteral("VAREKO"),
                          TIcone::Informacao, this);
    ui->BtnSalvar->setEnabled(false);
}
