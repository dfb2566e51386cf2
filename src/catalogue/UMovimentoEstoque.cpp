/*
 * Books stock movements one item at a time. Leaving the barcode field runs ResolverCodigo, which
 * fills the screen and remembers the packaging in CodEmb, its box size in QtdCaixa and the barcode
 * itself in FCodBarrasResolvido. ConverterCaixas turns boxes into units, and Confirmar checks the
 * input, asks the operator and passes a TProdutoModel to the controller's Kardex. After a booking,
 * Limpar prepares the next item.
 */
#include "UMovimentoEstoque.h"

#include "ui_UMovimentoEstoque.h"

#include "UChamaImagem.h"
#include "UCodigoBarras.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UMensagem.h"
#include "UProduto.h"
#include "UProdutoController.h"
#include "UTelas.h"
#include "U_Dm.h"

int TFrmMovimentoEstoque::QtdCaixa = 0;
int TFrmMovimentoEstoque::CodEmb = 0;

namespace {
const QString Titulo = QStringLiteral("Vareko");
const QString TxtInformeCodigo = QStringLiteral("Informe o Código do Produto.");
// The movement kinds by their position in the kind box.
const char *const Tipos[] = {"E", "DC", "DV"};
} // namespace

TFrmMovimentoEstoque::TFrmMovimentoEstoque(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmMovimentoEstoque>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);
    ui->DBImage1->clear();

    Controles::AoSair(ui->EdtCodBarras, [this] { ResolverCodigo(); });
    Controles::AoSair(ui->EdtCaixas, [this] { ConverterCaixas(); });
    Controles::AoSair(ui->EdtQuantidade, [this] { ui->BtnConfirmar->setFocus(); });
    connect(ui->CmbTipo, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // Position 0, the plain entry, asks for no reason. This also keeps the field closed when
        // Limpar sets the box back to 0.
        if (indice == 0) return;
        ui->EdtMotivo->setEnabled(true);
        ui->EdtMotivo->setFocus();
    });
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmMovimentoEstoque::Confirmar);
}

TFrmMovimentoEstoque::~TFrmMovimentoEstoque() {}

void TFrmMovimentoEstoque::ResolverCodigo() {
    // The box size is dropped before anything can fail, so a lookup that ends early cannot leave
    // the previous item's size to ConverterCaixas.
    QtdCaixa = 0;
    if (ui->EdtCodBarras->text().isEmpty()) {
        const QVariantMap escolha =
            Telas::Escolher(QStringLiteral("TFrmConsultaProduto"), this, [](QDialog &tela) {
                tela.setProperty("Entrada", true);
                tela.setProperty("ConsultaPreco", false);
            });
        if (!escolha.isEmpty())
            ui->EdtCodBarras->setText(escolha.value(QStringLiteral("CodigoBarras")).toString());
    }
    const QString barras = ui->EdtCodBarras->text();
    if (barras.isEmpty()) {
        ui->LblProduto->clear();
        ui->DBImage1->clear();
        Mensagem::Mostrar(TxtInformeCodigo, Titulo, TIcone::Aviso, this);
        return;
    }

    std::optional<TProdutoVenda> achado;
    try {
        achado = CodigoBarras::Resolver(barras);
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        // The earlier resolution is kept here. Confirmar still compares the barcode on the screen
        // with it, so a different code is refused.
        return;
    }
    if (achado) {
        const TProdutoVenda &m = *achado;
        ui->LblProduto->setText(m.Descripro);
        TImagemChamada::CarregarImagem(ui->DBImage1, m.CaminhoImg);
        // CodEmb and FCodBarrasResolvido must change together: Confirmar compares the barcode and
        // then books the movement under CodEmb.
        CodEmb = m.CodPro;
        FCodBarrasResolvido = barras;
        // A packaging of 12 units starts as 1 box and quantity 12. For a factor of 1 or less the
        // boxes become 0 and the quantity is left for the operator to type.
        if (m.Fator > 1) {
            ui->EdtCaixas->setText(QStringLiteral("1"));
            QtdCaixa = m.Fator;
            ui->EdtQuantidade->setText(QString::number(m.Fator));
        } else {
            ui->EdtCaixas->setText(QStringLiteral("0"));
        }
        ui->EdtNumNF->setFocus();
        return;
    }

    // nothing of the item resolved before may stay on the screen
    FCodBarrasResolvido.clear();
    ui->LblProduto->clear();
    ui->DBImage1->clear();
    Mensagem::Mostrar(QStringLiteral("Produto não Cadastrado."), Titulo, TIcone::Aviso, this);
    if (Mensagem::Perguntar(QStringLiteral("Deseja Cadastrar Agora?"), Titulo, TIcone::Pergunta, this)) {
        TFrmProduto produto(this);
        // The product form is shown only if its list could be loaded. The barcode is not resolved
        // again afterwards, so it has to be entered once more before it can be booked.
        if (produto.tela) produto.exec();
    }
}

void TFrmMovimentoEstoque::ConverterCaixas() {
    try {
        const int caixas = Conversao::StrToInt(ui->EdtCaixas->text());
        // 3 boxes of 12 give a quantity of 36, and 0 boxes leave a typed quantity alone. For an
        // item without boxes QtdCaixa is 0, so a box count makes the quantity 0, which Confirmar
        // refuses.
        if (caixas > 0) ui->EdtQuantidade->setText(QString::number(caixas * QtdCaixa));
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
    }
}

void TFrmMovimentoEstoque::Confirmar() {
    // Whatever happens, the reason is closed again (its text stays for the next movement).
    struct TFecharMotivo {
        QWidget *Motivo;
        ~TFecharMotivo() { Motivo->setEnabled(false); }
    } fecharMotivo{ui->EdtMotivo};

    // Both numbers are read before any other check, so text that is not a number ends the booking
    // with the converter's own message.
    int nf = 0;
    int quantidade = 0;
    try {
        nf = Conversao::StrToInt(ui->EdtNumNF->text());
        quantidade = Conversao::StrToInt(ui->EdtQuantidade->text());
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    const QString barras = ui->EdtCodBarras->text();
    // A barcode that was not resolved (unknown, or typed after the last resolution) is never booked
    // with the packaging key of another item.
    if (barras.isEmpty() || barras != FCodBarrasResolvido) {
        Mensagem::Mostrar(TxtInformeCodigo, Titulo, TIcone::Aviso, this);
        return;
    }
    if (nf <= 0 || quantidade <= 0) {
        Mensagem::Mostrar(QStringLiteral("Informe o Nº da Nota Fisca/Pedido, e Quantidade."), Titulo,
                          TIcone::Aviso, this);
        return;
    }
    if (!Mensagem::Perguntar(QStringLiteral("A quantidade esta correta?"), Titulo, TIcone::Pergunta, this))
        return;

    TProdutoController c;
    TProdutoModel &m = c.ProdutoModel();
    m.CodigoBarras = barras;
    m.NF = nf;
    const int tipo = ui->CmbTipo->currentIndex();
    // Position 0 gives "E", 1 "DC" and 2 "DV". The range check keeps -1, Qt's value for no
    // selection, from reading outside the array; the kind is then empty.
    m.TipoMovimento = tipo >= 0 && tipo < 3 ? QString::fromLatin1(Tipos[tipo]) : QString();
    m.Quantidade = quantidade;
    m.Motivo = ui->EdtMotivo->text();
    m.Usuario = DM->Sessao.Nome();
    m.CodEmbalagem = CodEmb;
    // When the booking fails the fields keep their content, so the operator can try again without
    // typing everything anew.
    if (!c.Kardex()) return;

    Mensagem::Mostrar(QStringLiteral("Movimento Registrado com sucesso."), Titulo, TIcone::Informacao, this);
    Limpar();
    ui->EdtCodBarras->setFocus();
}

void TFrmMovimentoEstoque::Limpar() {
    ui->EdtCodBarras->clear();
    // With the box ticked the document number stays, so several items can be booked one after
    // another under the same number.
    if (!ui->ChkEntrada->isChecked()) ui->EdtNumNF->setText(QStringLiteral("0"));
    ui->CmbTipo->setCurrentIndex(0);
    ui->EdtQuantidade->setText(QStringLiteral("0"));
    ui->EdtCaixas->setText(QStringLiteral("0"));
}
