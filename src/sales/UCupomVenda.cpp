#include "UCupomVenda.h"

#include "UDataHora.h"
#include "UFormatacao.h"
#include "UImpressora.h"
#include "UMemTable.h"

using TextoImpressao::Centralizar;
using TextoImpressao::Esquerda;

namespace {

const QString LinhaSimples = QStringLiteral("</linha_simples>");

QString Dinheiro(double valor) {
    return Formatacao::FormatarMoeda(valor);
}

QString Valor(const QString &rotulo, double valor) {
    return Esquerda(rotulo, 40) + Dinheiro(valor);
}

// The payment lines: the first pair of means that were both used, else one line per means used.
void Pagamentos(QStringList &l, const TValoresCupom &v) {
    struct TMeio {
        const double &Valor;
        QString Rotulo;
        QString Pagamento;
    };
    const TMeio dinheiro{v.Dinheiro, QStringLiteral("Dinheiro:R$"), QStringLiteral("Pagamento:Dinheiro")};
    const TMeio debito{v.Debito, QStringLiteral("Debito:R$"), QStringLiteral("Pagamento:Debito")};
    const TMeio credito{v.Credito, QStringLiteral("Credito:R$"), QStringLiteral("Pagamento:Credito")};
    const TMeio outros{v.Outros, QStringLiteral("Outros:R$"), QStringLiteral("Pagamento:Outros")};
    const TMeio pix{v.Pix, QStringLiteral("Pix:R$"), QStringLiteral("Pagamento:Pix")};
    const TMeio cheque{v.Cheque, QString(), QStringLiteral("Pagamento:Cheque")};
    struct TRegra {
        const TMeio &A;
        const TMeio &B;
        int LarguraB; // the width of B's "Pagamento:" line (A's is always 30)
    };
    const TRegra regras[] = {{dinheiro, debito, 30}, {dinheiro, outros, 40}, {dinheiro, credito, 40},
                             {debito, outros, 40},   {debito, credito, 40},  {credito, outros, 40},
                             {pix, debito, 30},      {pix, credito, 30},     {dinheiro, pix, 30},
                             {pix, outros, 30}};
    for (const TRegra &r : regras) {
        if (r.A.Valor > 0 && r.B.Valor > 0) {
            l << Valor(r.A.Rotulo, r.A.Valor) << Valor(r.B.Rotulo, r.B.Valor) << Esquerda(r.A.Pagamento, 30)
              << Esquerda(r.B.Pagamento, r.LarguraB);
            return;
        }
    }
    const std::pair<const TMeio &, int> sozinhos[] = {{dinheiro, 30}, {pix, 30},    {debito, 30},
                                                      {credito, 40},  {cheque, 40}, {outros, 40}};
    for (const auto &[meio, largura] : sozinhos)
        if (meio.Valor > 0) l << Esquerda(meio.Pagamento, largura);
}

} // namespace

QStringList CupomVenda::Linhas(const TMemTable &empresa, const TMemTable &itens, const TValoresCupom &v) {
    auto campo = [&empresa](const char *nome) {
        return empresa.FieldByName(QString::fromLatin1(nome)).AsString();
    };
    QStringList l;
    l << QString() << QString() << QStringLiteral("</zera>");
    l << Centralizar(campo("RazaoSocial"));
    l << Centralizar(campo("Endereco") + QStringLiteral(", ") + campo("Numero"));
    l << Centralizar(QStringLiteral("CNPJ:") + campo("CNPJ"));
    l << LinhaSimples << Centralizar(QStringLiteral("CUPOM SEM VALOR FISCAL")) << LinhaSimples;
    l << Centralizar(QStringLiteral("Controle Nº: ") + QString::number(v.CodPedido)) << LinhaSimples;
    l << Centralizar(QStringLiteral(" Data/Hora: ") + DataHora::ToDateTimeText(v.DataHora)) << LinhaSimples;
    l << QStringLiteral(" <n>") + Esquerda(QStringLiteral("CODIGO"), 10) +
             Esquerda(QStringLiteral("DESCRICAO"), 14) + Esquerda(QStringLiteral("QTD"), 4) +
             Esquerda(QStringLiteral("UN"), 4) + Esquerda(QStringLiteral("VL.UN"), 8) +
             QStringLiteral("VL ITEM") + QStringLiteral("</n>");
    l << LinhaSimples;
    int quantos = 0;
    for (int i = 0; i < itens.RecordCount(); ++i) {
        auto item = [&](const char *nome) { return itens.Campo(i, QString::fromLatin1(nome)); };
        l << QStringLiteral("<c>") + Esquerda(item("Codigo").AsString(), 15) +
                 Esquerda(item("Produto").AsString(), 21) + Esquerda(item("QuantTela").AsString(), 4) +
                 Esquerda(item("Unidade").AsString(), 4) +
                 Esquerda(Formatacao::FormatarMoeda(item("ValorUnitario").AsCurrency()), 10) +
                 Esquerda(Formatacao::FormatarMoeda(item("Total").AsCurrency()), 9) + QStringLiteral("</c>");
        ++quantos;
    }
    l << LinhaSimples;
    l << Esquerda(QStringLiteral("Total Itens"), 40) + Esquerda(QString::number(quantos), 10);
    l << Esquerda(QStringLiteral("Valor Total:R$"), 40) + Esquerda(v.TotalPedido, 10);
    if (v.Troco > 0) {
        l << Valor(QStringLiteral("Dinheiro:R$"), v.Dinheiro);
        l << Esquerda(QStringLiteral("Troco:R$"), 40) + QStringLiteral("-") + Dinheiro(v.Troco);
        l << Esquerda(QStringLiteral("TotalPago:R$"), 40) +
                 Formatacao::FormatarMoeda(TMoeda::FromDouble(v.Dinheiro) - TMoeda::FromDouble(v.Troco));
    }
    Pagamentos(l, v);
    l << QStringLiteral("Operador:") + v.Operador;
    l << QStringLiteral("Caixa: ") + v.NomeCaixa;
    l << LinhaSimples << Centralizar(QStringLiteral("Obrigado volte sempre")) << LinhaSimples;
    for (int i = 0; i < 5; ++i)
        l << QString();
    return l;
}
