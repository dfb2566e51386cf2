#include "UTipoPagamento.h"
#include "ui_UTipoPagamento.h"

#include "UControles.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UMemTable.h"
#include "UMensagem.h"
#include "UMoeda.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A small calculator for the operator: + - * / and brackets with the decimal comma. It only helps;
// it writes nothing back.
class TCalculadora : public QDialog {
public:
    explicit TCalculadora(QWidget *dono) : QDialog(dono) {
        setObjectName(QStringLiteral("ACBrCalculadora1"));
        setWindowTitle(QStringLiteral("Calculadora"));
        auto *l = new QVBoxLayout(this);
        FConta = new QLineEdit(this);
        FConta->setObjectName(QStringLiteral("EdtConta"));
        FConta->setPlaceholderText(QStringLiteral("ex.: 50 - 12,35"));
        FConta->setFont(QFont(font().family(), 16));
        FResultado = new QLabel(QStringLiteral("0,00"), this);
        FResultado->setObjectName(QStringLiteral("lblResultado"));
        FResultado->setAlignment(Qt::AlignRight);
        FResultado->setStyleSheet(QStringLiteral("font-size: 22pt; font-weight: bold; color: #0a7a2f;"));
        auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
        l->addWidget(FConta);
        l->addWidget(FResultado);
        l->addWidget(botoes);
        connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(FConta, &QLineEdit::textChanged, this, [this](const QString &t) {
            double v = 0;
            FResultado->setText(Calcular(t, v) ? Formatacao::FormatFloat(QStringLiteral("#,##0.00"), v)
                                               : QStringLiteral("?"));
        });
        resize(320, 160);
    }
    static bool Calcular(const QString &texto, double &valor) {
        FTexto = texto;
        FPos = 0;
        try {
            valor = Soma();
            Espacos();
            return FPos == FTexto.size();
        } catch (...) {
            return false;
        }
    }

private:
    static inline QString FTexto;
    static inline qsizetype FPos = 0;
    static void Espacos() {
        while (FPos < FTexto.size() && FTexto[FPos].isSpace())
            ++FPos;
    }
    static double Soma() {
        double v = Produto();
        for (Espacos(); FPos < FTexto.size() && (FTexto[FPos] == u'+' || FTexto[FPos] == u'-'); Espacos())
            v = FTexto[FPos++] == u'+' ? v + Produto() : v - Produto();
        return v;
    }
    static double Produto() {
        double v = Fator();
        for (Espacos(); FPos < FTexto.size() && (FTexto[FPos] == u'*' || FTexto[FPos] == u'/'); Espacos()) {
            const bool vezes = FTexto[FPos++] == u'*';
            const double d = Fator();
            if (!vezes && d == 0) throw 0;
            v = vezes ? v * d : v / d;
        }
        return v;
    }
    static double Fator() {
        Espacos();
        if (FPos < FTexto.size() && FTexto[FPos] == u'-') return ++FPos, -Fator();
        if (FPos < FTexto.size() && FTexto[FPos] == u'(') {
            ++FPos;
            const double v = Soma();
            Espacos();
            if (FPos >= FTexto.size() || FTexto[FPos] != u')') throw 0;
            ++FPos;
            return v;
        }
        const qsizetype ini = FPos;
        while (FPos < FTexto.size() &&
               (FTexto[FPos].isDigit() || FTexto[FPos] == u',' || FTexto[FPos] == u'.'))
            ++FPos;
        double v = 0;
        if (!Formatacao::StrToFloat(FTexto.mid(ini, FPos - ini), v)) throw 0;
        return v;
    }
    QLineEdit *FConta;
    QLabel *FResultado;
};

} // namespace

TFrmTipoPagamento::TFrmTipoPagamento(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmTipoPagamento>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    new TEnterComoTab(this);
    ui->JvImage1->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(780, 0)));

    auto atalho = [this](Qt::Key tecla, auto acao) {
        auto *s = new QShortcut(QKeySequence(tecla), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, acao);
    };
    atalho(Qt::Key_F1, [this] { ui->BtnDinheiro->click(); });
    atalho(Qt::Key_F5, [this] { ui->BtnDebito->click(); });
    atalho(Qt::Key_F6, [this] { ui->BtnCredito->click(); });
    atalho(Qt::Key_F8, [this] { ui->BtnPix->click(); });
    atalho(Qt::Key_F11, [this] { ui->BtnFinalizar->click(); });

    connect(ui->BtnDebito, &QPushButton::clicked, this, [this] { TotalPor(Debito); });
    connect(ui->BtnCredito, &QPushButton::clicked, this, [this] { TotalPor(Credito); });
    connect(ui->BtnPix, &QPushButton::clicked, this, [this] { TotalPor(Pix); });
    connect(ui->BtnDinheiro, &QPushButton::clicked, this, [this] {
        ui->PnValores->setVisible(true);
        setFixedSize(sizeHint().expandedTo(QSize(780, 0)));
        ui->EdtDinheiro->setFocus();
    });
    connect(ui->BtnFinalizar, &QPushButton::clicked, this, &TFrmTipoPagamento::Finalizar);
    connect(ui->JvImage1, &QToolButton::clicked, this, [this] {
        TCalculadora calculadora(this);
        calculadora.exec();
    });
    Controles::AoSair(ui->EdtDinheiro, [this] { CalcularTroco(); });
}

TFrmTipoPagamento::~TFrmTipoPagamento() = default;

void TFrmTipoPagamento::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    FCancelado = false;
    const QString total = ui->EdtTotalPedido->text();
    if (!Formatacao::StrToFloat(total, TotalVenda)) {
        TotalVenda = 0;
        Mensagem::ErroPadrao(QStringLiteral("'%1' não é um valor numérico válido").arg(total), this);
    }
    setFocus();
}

void TFrmTipoPagamento::Limpar() {
    for (QLineEdit *e : {ui->EdtDinheiro, ui->EdtDebito, ui->EdtCredito, ui->EdtCheque, ui->EdtOutros})
        e->clear();
    ui->EdtTroco->setText(QStringLiteral("0"));
}

// The whole total by one means: the other means are 0 whatever was typed before.
void TFrmTipoPagamento::TotalPor(double &meio) {
    double total = 0;
    if (!Formatacao::StrToFloat(ui->EdtTotalPedido->text(), total)) {
        Mensagem::ErroPadrao(
            QStringLiteral("'%1' não é um valor numérico válido").arg(ui->EdtTotalPedido->text()), this);
        return;
    }
    Debito = Credito = Dinheiro = Cheque = Outros = Pix = Troco = 0;
    meio = total;
    Fechar();
}

void TFrmTipoPagamento::CalcularTroco() {
    Troco = 0;
    ui->EdtTroco->setText(QStringLiteral("0"));
    const TMoeda dinheiro = TMoeda::FromDouble(Formatacao::StrToFloatDef(ui->EdtDinheiro->text(), 0));
    const TMoeda total = TMoeda::FromDouble(TotalVenda);
    if (dinheiro > total) {
        const TMoeda troco = dinheiro - total;
        ui->EdtTroco->setText(Formatacao::FormatFloat(QStringLiteral("0.00"), troco));
        Troco = troco.ToDouble();
    }
}

void TFrmTipoPagamento::Finalizar() {
    // The change always follows the cash shown, also when F11 comes before leaving the cash field.
    CalcularTroco();
    // Each confirmation reads the amounts afresh: an amount typed at an earlier try and cleared since
    // must not be paid.
    Debito = Credito = Dinheiro = Cheque = Outros = Pix = 0;
    try {
        auto ler = [](QLineEdit *e, double &valor) {
            if (!e->text().trimmed().isEmpty()) valor = Conversao::StrToFloat(e->text());
        };
        ler(ui->EdtDinheiro, Dinheiro);
        if (Troco == 0) {
            ler(ui->EdtDebito, Debito);
            ler(ui->EdtCredito, Credito);
            ler(ui->EdtCheque, Cheque);
            ler(ui->EdtOutros, Outros);
            ler(ui->EdtPix, Pix);
        }
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    const double soma = Debito + Credito + Dinheiro + Pix + Cheque + Outros;
    if (TMoeda::FromDouble(soma) == TMoeda::FromDouble(TotalVenda) ||
        ui->EdtTroco->text() != QLatin1String("0")) {
        Fechar();
        return;
    }
    Mensagem::Mostrar(QStringLiteral("Faltam lançar: R$") + Formatacao::FloatToStr(TotalVenda - soma) +
                          QStringLiteral(" Reais."),
                      QStringLiteral("Vareko"), TIcone::Aviso, this);
}

void TFrmTipoPagamento::Cancelar() {
    if (!Mensagem::Perguntar(QStringLiteral("Deseja Cancelar o Pagamento?"), QStringLiteral("Vareko"),
                             TIcone::Pergunta, this))
        return;
    FCancelado = true;
    TipoPagamento = QStringLiteral("Cancelado");
    if (ui->PnValores->isVisible()) Limpar();
    Fechar();
}

void TFrmTipoPagamento::reject() {
    Cancelar();
}

void TFrmTipoPagamento::Fechar() {
    if (!FCancelado)
        ImprimirCumpo = Mensagem::Perguntar(QStringLiteral("Deseja Imprimir o Cupom ?"),
                                            QStringLiteral("Vareko"), TIcone::Pergunta, this);
    FFechando = true;
    done(FCancelado ? QDialog::Rejected : QDialog::Accepted);
}

void TFrmTipoPagamento::closeEvent(QCloseEvent *evento) {
    // No close box: the screen closes only through its keys.
    if (FFechando)
        QDialog::closeEvent(evento);
    else
        evento->ignore();
}
