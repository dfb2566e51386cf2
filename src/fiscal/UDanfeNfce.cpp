#include "UDanfeNfce.h"

#include "UChaveAcesso.h"
#include "UFormatacao.h"
#include "UImpressora.h"

#include <QHash>
#include <QLocale>

using TextoImpressao::Esquerda;

namespace {

constexpr int Colunas = 48;
constexpr int ColunasCondensadas = 64;
const QString Linha = QStringLiteral("</linha_simples>");

// A text centred on the paper, broken at blanks into as many lines as it needs.
QStringList Centrado(const QString &texto, int largura = Colunas) {
    QStringList linhas;
    QString atual;
    for (const QString &palavra : texto.simplified().split(u' ', Qt::SkipEmptyParts)) {
        QString resto = palavra;
        while (resto.size() > largura) { // a word longer than the paper (a URL) is cut
            if (!atual.isEmpty()) linhas << atual, atual.clear();
            linhas << resto.left(largura);
            resto = resto.mid(largura);
        }
        if (atual.isEmpty())
            atual = resto;
        else if (atual.size() + 1 + resto.size() <= largura)
            atual += u' ' + resto;
        else
            linhas << atual, atual = resto;
    }
    if (!atual.isEmpty()) linhas << atual;
    for (QString &l : linhas)
        l.prepend(QString((largura - l.size()) / 2, u' '));
    return linhas;
}

// A label on the left and an amount on the right of the line.
QString Valor(const QString &rotulo, TMoeda valor, int largura = Colunas) {
    const QString v = Formatacao::FormatarMoeda(valor);
    return Esquerda(rotulo, largura - v.size() - 1) + u' ' + v;
}

// Up to three decimals, without trailing zeros: "12", "1,5", "0,375".
QString Quantidade(double q) {
    QString t = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(q, 'f', 3);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u',')) t.chop(1);
    return t;
}

QString Cnpj(const QString &d) {
    return d.size() == 14 ? QStringLiteral("%1.%2.%3/%4-%5")
                                .arg(d.left(2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12))
                          : d;
}

void Emitente(QStringList &l, const TEmitenteNfce &e) {
    l << QStringLiteral("</zera>");
    for (const QString &t : Centrado(e.RazaoSocial))
        l << QStringLiteral("<n>") + t + QStringLiteral("</n>");
    l << Centrado(QStringLiteral("CNPJ: %1 IE: %2").arg(Cnpj(e.Cnpj), e.Ie));
    QString endereco = e.Logradouro;
    if (!e.Numero.isEmpty()) endereco += QStringLiteral(", ") + e.Numero;
    if (!e.Bairro.isEmpty()) endereco += QStringLiteral(" - ") + e.Bairro;
    l << Centrado(endereco);
    l << Centrado(e.Municipio + QStringLiteral(" - ") + e.Uf);
    l << Linha;
    l << Centrado(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"));
}

// Each item in the condensed font: number, code and description on one line (the description goes on
// below when long), then quantity, unit, unit price and the item's amount.
void Itens(QStringList &l, const QList<TItemNfce> &itens, TMoeda &produtos, TMoeda &descontos) {
    l << QStringLiteral("<c>") + Esquerda(QStringLiteral("# CÓDIGO DESCRIÇÃO"), 34) +
             QStringLiteral("QTD UN x VL UNIT").rightJustified(18) +
             QStringLiteral("VL TOTAL").rightJustified(12) + QStringLiteral("</c>");
    l << Linha;
    int n = 0;
    for (const TItemNfce &i : itens) {
        const QString cabeca = QStringLiteral("%1 %2 ").arg(++n, 3, 10, QLatin1Char('0')).arg(i.Codigo);
        QString descricao = cabeca + i.Descricao;
        while (!descricao.isEmpty()) {
            l << QStringLiteral("<c>") + descricao.left(ColunasCondensadas) + QStringLiteral("</c>");
            descricao = descricao.mid(ColunasCondensadas);
            if (!descricao.isEmpty()) descricao.prepend(QString(cabeca.size(), u' '));
        }
        const QString valores =
            QStringLiteral("%1 %2 x %3")
                .arg(Quantidade(i.Quantidade), i.Unidade, Formatacao::FormatarMoeda(i.ValorUnitario));
        const QString total = Formatacao::FormatarMoeda(i.ValorProduto);
        l << QStringLiteral("<c>") + valores.rightJustified(ColunasCondensadas - 12) +
                 total.rightJustified(12) + QStringLiteral("</c>");
        if (i.Desconto > TMoeda())
            l << QStringLiteral("<c>") +
                     QStringLiteral("desconto -%1")
                         .arg(Formatacao::FormatarMoeda(i.Desconto))
                         .rightJustified(ColunasCondensadas) +
                     QStringLiteral("</c>");
        produtos = produtos + i.ValorProduto;
        descontos = descontos + i.Desconto;
    }
}

void Totais(QStringList &l, const TDadosNfce &d, TMoeda produtos, TMoeda descontos) {
    l << Linha;
    l << Esquerda(QStringLiteral("Qtde. total de itens"), 40) +
             QString::number(d.Itens.size()).rightJustified(Colunas - 40);
    l << Valor(QStringLiteral("Valor total R$"), produtos);
    if (descontos > TMoeda()) l << Valor(QStringLiteral("Desconto R$"), descontos);
    l << QStringLiteral("<n>") + Valor(QStringLiteral("Valor a Pagar R$"), produtos - descontos) +
             QStringLiteral("</n>");
    l << Esquerda(QStringLiteral("FORMA PAGAMENTO"), 32) + QStringLiteral("VALOR PAGO R$").rightJustified(16);
    for (const TPagamentoNfce &p : d.Pagamentos)
        l << Valor(DanfeNfce::NomeMeio(p.Meio), p.Valor);
    if (d.Troco > TMoeda()) l << Valor(QStringLiteral("Troco R$"), d.Troco);
}

void Consulta(QStringList &l, const TDanfeNfce &danfe) {
    l << Linha;
    l << Centrado(QStringLiteral("Consulte pela Chave de Acesso em"));
    l << Centrado(danfe.UrlChave);
    l << QStringLiteral("<c>") + Centrado(ChaveAcesso::EmGrupos(danfe.Chave), ColunasCondensadas).join(u' ') +
             QStringLiteral("</c>");
}

void Consumidor(QStringList &l, const QString &documento) {
    l << Linha;
    if (documento.isEmpty())
        l << Centrado(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"));
    else
        l << Centrado(QStringLiteral("CONSUMIDOR - %1 %2")
                          .arg(documento.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"),
                               DanfeNfce::DocumentoFormatado(documento)));
}

void Identificacao(QStringList &l, const TDanfeNfce &danfe) {
    const TDadosNfce &d = danfe.Dados;
    l << Linha;
    l << Centrado(QStringLiteral("NFC-e nº %1 Série %2 %3")
                      .arg(d.Numero, 9, 10, QLatin1Char('0'))
                      .arg(d.Serie, 3, 10, QLatin1Char('0'))
                      .arg(d.Emissao.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
    if (d.TpEmis == 9) {
        l << QStringLiteral("<n>") + Centrado(QStringLiteral("EMITIDA EM CONTINGÊNCIA")).constFirst() +
                 QStringLiteral("</n>");
        l << Centrado(QStringLiteral("Pendente de autorização"));
    } else if (!danfe.Protocolo.isEmpty()) {
        l << Centrado(QStringLiteral("Protocolo de autorização: ") + danfe.Protocolo);
        l << Centrado(QStringLiteral("Data de autorização: ") +
                      danfe.DataAutorizacao.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    }
}

void Homologacao(QStringList &l, const TDadosNfce &d) {
    if (d.TpAmb == 1) return;
    l << Linha;
    for (const QString &t : Centrado(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL")))
        l << QStringLiteral("<n>") + t + QStringLiteral("</n>");
}

} // namespace

QString DanfeNfce::NomeMeio(const QString &tPag) {
    static const QHash<QString, QString> Nomes = {
        {QStringLiteral("01"), QStringLiteral("Dinheiro")},
        {QStringLiteral("02"), QStringLiteral("Cheque")},
        {QStringLiteral("03"), QStringLiteral("Cartão de Crédito")},
        {QStringLiteral("04"), QStringLiteral("Cartão de Débito")},
        {QStringLiteral("17"), QStringLiteral("Pagamento Instantâneo (PIX)")},
        {QStringLiteral("99"), QStringLiteral("Outros")}};
    return Nomes.value(tPag, QStringLiteral("Outros"));
}

QString DanfeNfce::DocumentoFormatado(const QString &d) {
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.left(3), d.mid(3, 3), d.mid(6, 3), d.mid(9));
    return Cnpj(d);
}

QStringList DanfeNfce::Linhas(const TDanfeNfce &danfe) {
    const TDadosNfce &d = danfe.Dados;
    QStringList l;
    Emitente(l, d.Emitente);
    Homologacao(l, d);
    l << Linha;
    TMoeda produtos, descontos;
    Itens(l, d.Itens, produtos, descontos);
    Totais(l, d, produtos, descontos);
    Consulta(l, danfe);
    Consumidor(l, d.DocumentoConsumidor);
    Identificacao(l, danfe);
    l << QString() << QStringLiteral("<qrcode>") + danfe.QrCode + QStringLiteral("</qrcode>");
    TMoeda tributos;
    for (const TItemNfce &i : d.Itens)
        tributos = tributos + i.ValorTributos;
    if (tributos > TMoeda()) {
        l << Linha;
        l << Centrado(QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ ") +
                      Formatacao::FormatarMoeda(tributos));
    }
    for (int i = 0; i < 5; ++i)
        l << QString();
    return l;
}
