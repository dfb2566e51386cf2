/*
 * Shows description, price and picture for a barcode as soon as its field is left. Consultar does
 * the work: an empty field opens the product lookup first, then CodigoBarras::Resolver finds the
 * packaging and the widgets are filled from it.
 */
#include "UConsultaPreco.h"

#include "ui_UConsultaPreco.h"

#include "UChamaImagem.h"
#include "UCodigoBarras.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UMensagem.h"
#include "UTelas.h"

#include <QShowEvent>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

TFrmConsultaPreco::TFrmConsultaPreco(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmConsultaPreco>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);
    ui->DBImage1->clear();
    ui->Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter)); // centred lines
    Controles::AoSair(ui->EdtCodBarras, [this] { Consultar(); });
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmConsultaPreco::~TFrmConsultaPreco() {}

void TFrmConsultaPreco::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not pull the focus back.
    if (!evento->spontaneous()) ui->EdtCodBarras->setFocus();
}

void TFrmConsultaPreco::Consultar() {
    ui->Memo1->clear();
    if (ui->EdtCodBarras->text().isEmpty()) {
        const QVariantMap escolha =
            Telas::Escolher(QStringLiteral("TFrmConsultaProduto"), this, [](QDialog &tela) {
                tela.setProperty("Entrada", false);
                tela.setProperty("ConsultaPreco", true);
            });
        if (!escolha.isEmpty())
            ui->EdtCodBarras->setText(escolha.value(QStringLiteral("CodigoBarras")).toString());
    }
    std::optional<TProdutoVenda> achado;
    try {
        achado = CodigoBarras::Resolver(ui->EdtCodBarras->text());
    } catch (const std::exception &e) {
        // The error is reported here and ends the check, so that no exception travels on into Qt's
        // event handling.
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    if (achado) {
        const TProdutoVenda &m = *achado;
        ui->Memo1->appendPlainText(m.Descripro);
        // The price of what the barcode sells: a box of 12 costs twelve units at the box's price.
        const TMoeda preco = TMoeda::FromRaw(m.PrecoVenda.Raw() * std::max(1, m.Fator));
        // A unit price of 2.50 with factor 12 shows 30.00. A factor of 0 or less counts as 1,
        // because multiplying by it would turn the price into zero or a negative amount.
        ui->EdtValor->setText(Formatacao::FormatFloat(QStringLiteral("#,##0.00"), preco));
        TImagemChamada::CarregarImagem(ui->DBImage1, m.CaminhoImg);
        ui->BtnConfirmar->setFocus();
        return;
    }
    ui->EdtDescricao->clear();
    ui->EdtValor->clear();
    Mensagem::Mostrar(QStringLiteral("Produto não encontrado."), QStringLiteral("Vareko"), TIcone::Aviso,
                      this);
}
