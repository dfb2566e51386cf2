/*
 * Builds the withdrawal voucher and the register summary as lists of text lines, and sends such a
 * list to the receipt printer. Both slips start with the same company header and end with blank
 * lines. Building and printing are separate, so the lines can be produced without a printer; the
 * company data in DM must be loaded before either slip is built.
 */
#include "UComprovanteCaixa.h"

#include "UDataHora.h"
#include "UFormatacao.h"
#include "UImpressora.h"
#include "U_Dm.h"

namespace ComprovanteCaixa {

namespace {

QString Empresa(const char *coluna) {
    return DM->CdsEmpresa.FieldByName(QLatin1String(coluna)).AsString();
}

// Tag lines stand alone and are not centred, so they reach the printer without padding. The time
// comes from the caller, which makes the lines depend on the arguments and the company row alone.
QStringList Cabecalho(const QString &titulo, double agora) {
    return {QString(),
            QString(),
            QStringLiteral("</zera>"),
            Centralizar(Empresa("RazaoSocial")),
            Centralizar(Empresa("Endereco") + QStringLiteral(", ") + Empresa("Numero")),
            Centralizar(QStringLiteral("CNPJ:") + Empresa("CNPJ")),
            QStringLiteral("</linha_simples>"),
            Centralizar(titulo),
            QStringLiteral("</linha_simples>"),
            Centralizar(QStringLiteral(" Data/Hora: ") + DataHora::ToDateTimeText(agora)),
            QStringLiteral("</linha_simples>")};
}

} // namespace

QString Centralizar(const QString &texto) {
    // "SANGRIA" has 7 characters, so 41 columns are free: 20 spaces go to the left and 21 to the
    // right.
    return TextoImpressao::Centralizar(texto, Colunas);
}

QStringList Sangria(const TSangria &s, double agora) {
    QStringList l = Cabecalho(QStringLiteral("SANGRIA"), agora);
    l << QStringLiteral("Operador:") + s.Operador << QStringLiteral("Motivo:") + s.Motivo
      << QStringLiteral("Valor:") + s.Valor << QStringLiteral("Caixa Nº:") + s.Caixa
      << QStringLiteral("Responsável.:__________________") << QStringLiteral("</linha_simples>");
    // Imprimir cuts right after the last line, so these blank lines separate the printed text from
    // the cut.
    for (int i = 0; i < 5; ++i)
        l << QString();
    return l;
}

QStringList Resumo(const std::array<TMoeda, 7> &totais, const QString &caixa, double agora) {
    // Labels and totals are paired by index alone: changing the order here requires the same
    // change in the array each caller passes.
    static const char *const Rotulos[7] = {"TotalDinheiro:R$", "TotalDebito:R$", "TotalCredito:R$",
                                           "TotalPix:R$",      "TotalOutros:R$", "TotalSangria:R$",
                                           "TotalTroco:R$"};
    QStringList l = Cabecalho(QStringLiteral("RESUMO DO CAIXA"), agora);
    for (int i = 0; i < 7; ++i)
        l << QString::fromLatin1(Rotulos[i]).leftJustified(38, QLatin1Char(' ')) +
                 Formatacao::FormatFloat(QStringLiteral("#,###,##0.00"), totais[static_cast<size_t>(i)]);
    l << QStringLiteral("Caixa: ") + caixa << QStringLiteral("</linha_simples>");
    for (int i = 0; i < 5; ++i)
        l << QString();
    return l;
}

void Imprimir(const QStringList &linhas) {
    TImpressora impressora;
    // Empty settings leave the printer object's own defaults in place. The settings are assigned
    // before Ativar, ahead of any output.
    if (!DM->Configuracao.DispositivoImpressora.isEmpty())
        impressora.Porta = DM->Configuracao.DispositivoImpressora;
    if (!DM->Configuracao.PaginaCodigo.isEmpty()) impressora.PaginaCodigo = DM->Configuracao.PaginaCodigo;
    impressora.Colunas = Colunas;
    impressora.LinhasBuffer = 1000; // the whole slip at once
    impressora.Ativar();
    impressora.Imprimir(linhas);
    impressora.CortarPapel();
    impressora.Desativar();
}

} // namespace ComprovanteCaixa
