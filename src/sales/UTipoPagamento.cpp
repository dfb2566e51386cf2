#include "UTipoPagamento.h"
#include "ui_UTipoPagamento.h"

#include "UCnpj.h"
#include "UControles.h"
#include "UCpf.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UMemTable.h"
#include "UMensagem.h"
#include "UMoeda.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRegularExpression>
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

namespace {

struct TCampoValor {
    QLineEdit *Edit;
    const char *Nome; // as the operator reads it on the screen
    TMoeda &Valor;
};

QString Reais(TMoeda valor) {
    return QStringLiteral("R$ ") + Formatacao::FormatarMoeda(valor);
}

enum class TLeitura { Ok, NaoNumerico, Recusado };

// An amount as typed: empty is 0; otherwise a number of whole cents, not negative. The reason in `erro`
// when not.
TLeitura LerValor(const QLineEdit *e, const char *nome, TMoeda &valor, QString &erro) {
    const QString texto = e->text().trimmed();
    valor = TMoeda();
    if (texto.isEmpty()) return TLeitura::Ok;
    if (!Formatacao::StrToMoeda(texto, valor)) {
        erro = QStringLiteral("'%1' não é um valor numérico válido").arg(texto);
        return TLeitura::NaoNumerico;
    }
    if (valor < TMoeda()) {
        erro = QStringLiteral("O valor em %1 não pode ser negativo.").arg(QString::fromUtf8(nome));
        return TLeitura::Recusado;
    }
    // far beyond any sale, and the sum of six of them stays far inside the range of money
    if (valor > TMoeda::FromCentavos(99999999999)) {
        erro = QStringLiteral("O valor em %1 é grande demais.").arg(QString::fromUtf8(nome));
        return TLeitura::Recusado;
    }
    if (!valor.EmCentavos()) {
        erro = QStringLiteral("O valor em %1 deve ter no máximo dois decimais (centavos).")
                   .arg(QString::fromUtf8(nome));
        return TLeitura::Recusado;
    }
    return TLeitura::Ok;
}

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
    for (QLineEdit *e : Campos())
        Controles::AoSair(e, [this] { CalcularTroco(); });
}

TFrmTipoPagamento::~TFrmTipoPagamento() = default;

QList<QLineEdit *> TFrmTipoPagamento::Campos() const {
    return {ui->EdtDinheiro, ui->EdtDebito, ui->EdtCredito, ui->EdtCheque, ui->EdtPix, ui->EdtOutros};
}

void TFrmTipoPagamento::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    FCancelado = false;
    const QString total = ui->EdtTotalPedido->text();
    if (!Formatacao::StrToMoeda(total, TotalVenda)) {
        TotalVenda = TMoeda();
        Mensagem::ErroPadrao(QStringLiteral("'%1' não é um valor numérico válido").arg(total), this);
    }
    setFocus();
}

void TFrmTipoPagamento::Limpar() {
    for (QLineEdit *e : Campos())
        e->clear();
    ui->EdtTroco->setText(QStringLiteral("0"));
}

// The whole total by one means: the other means are 0 whatever was typed before.
void TFrmTipoPagamento::TotalPor(TMoeda &meio) {
    TMoeda total;
    if (!Formatacao::StrToMoeda(ui->EdtTotalPedido->text(), total)) {
        Mensagem::ErroPadrao(
            QStringLiteral("'%1' não é um valor numérico válido").arg(ui->EdtTotalPedido->text()), this);
        return;
    }
    Debito = Credito = Dinheiro = Cheque = Outros = Pix = Troco = TMoeda();
    meio = total;
    Fechar();
}

// Shows the change the amounts typed so far give (what they exceed the total by); an amount that cannot
// be read counts as 0 until the confirmation names it. Troco itself is set only by a confirmation.
void TFrmTipoPagamento::CalcularTroco() {
    ui->EdtTroco->setText(QStringLiteral("0"));
    TMoeda soma;
    for (QLineEdit *e : Campos()) {
        TMoeda valor;
        QString erro;
        if (LerValor(e, "", valor, erro) == TLeitura::Ok) soma = soma + valor;
    }
    if (soma > TotalVenda)
        ui->EdtTroco->setText(Formatacao::FormatFloat(QStringLiteral("0.00"), soma - TotalVenda));
}

void TFrmTipoPagamento::Finalizar() {
    // Each confirmation reads the amounts afresh: an amount typed at an earlier try and cleared since
    // must not be paid. Until a confirmation succeeds, the amounts stay 0.
    auto zerar = [this] { Debito = Credito = Dinheiro = Cheque = Outros = Pix = Troco = TMoeda(); };
    auto recusar = [&](const QString &texto) {
        zerar();
        Mensagem::Mostrar(texto, QStringLiteral("Vareko"), TIcone::Aviso, this);
    };
    zerar();
    const TCampoValor campos[] = {{ui->EdtDinheiro, "Dinheiro", Dinheiro},
                                  {ui->EdtDebito, "Débito", Debito},
                                  {ui->EdtCredito, "Crédito", Credito},
                                  {ui->EdtCheque, "Cheque", Cheque},
                                  {ui->EdtPix, "Pix", Pix},
                                  {ui->EdtOutros, "Outros", Outros}};
    TMoeda soma;
    for (const TCampoValor &c : campos) {
        QString erro;
        const TLeitura leitura = LerValor(c.Edit, c.Nome, c.Valor, erro);
        if (leitura != TLeitura::Ok) {
            if (leitura == TLeitura::Recusado)
                recusar(erro);
            else {
                zerar();
                Mensagem::ErroPadrao(erro, this);
            }
            c.Edit->setFocus();
            c.Edit->selectAll();
            return;
        }
        soma = soma + c.Valor;
    }
    CalcularTroco();
    if (soma < TotalVenda) {
        recusar(QStringLiteral("Faltam lançar: ") + Reais(TotalVenda - soma) + QStringLiteral(" Reais."));
        return;
    }
    const TMoeda troco = soma - TotalVenda;
    if (troco > Dinheiro) {
        // Change comes out of the cash drawer: only cash handed over can be given back.
        recusar(QStringLiteral("O troco de %1 é maior que o dinheiro recebido (%2). Corrija os valores.")
                    .arg(Reais(troco), Reais(Dinheiro)));
        return;
    }
    Troco = troco;
    Fechar();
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

void TFrmTipoPagamento::MostrarDocumento(bool mostrar) {
    ui->PnDocumento->setVisible(mostrar);
    if (!mostrar) ui->EdtCpfCnpj->clear();
    setFixedSize(sizeHint().expandedTo(QSize(780, 0)));
}

// The consumer's document as typed: empty, or a CPF or CNPJ of digits (punctuation ignored) whose
// check digits are right.
bool TFrmTipoPagamento::DocumentoValido() {
    QString digitos = ui->EdtCpfCnpj->text();
    digitos.remove(QRegularExpression(QStringLiteral("[\\s./-]")));
    const bool numeros = !digitos.contains(QRegularExpression(QStringLiteral("\\D")));
    const bool valido = digitos.isEmpty() || (numeros && ((digitos.size() == 11 && Cpf::Valido(digitos)) ||
                                                          (digitos.size() == 14 && Cnpj::Valido(digitos))));
    DocumentoConsumidor = valido ? digitos : QString();
    if (valido) return true;
    Debito = Credito = Dinheiro = Cheque = Outros = Pix = Troco = TMoeda();
    Mensagem::Mostrar(QStringLiteral("CPF/CNPJ do consumidor inválido. Confira os números ou deixe o campo "
                                     "em branco."),
                      QStringLiteral("Vareko"), TIcone::Aviso, this);
    ui->EdtCpfCnpj->setFocus();
    ui->EdtCpfCnpj->selectAll();
    return false;
}

void TFrmTipoPagamento::Fechar() {
    if (!FCancelado && !DocumentoValido()) return;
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
