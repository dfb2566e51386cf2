/*
 * Moves values between line edits and the types the accounts screens save: dates as day numbers,
 * integers and exact amounts. Day 0 stands for no date in display, reading and grid columns alike.
 * Dates and integers that can't be read raise EConversao, whereas LerNumero reports failure by its
 * result and LerValor turns that failure into 0. The check on leaving an amount field and the
 * reading for a save both go through LerNumero, so they accept the same text.
 */
#include "UCamposContas.h"

#include "UCampoData.h"
#include "UControles.h"
#include "UDataHora.h"
#include "UFormatacao.h"
#include "UMemTable.h"
#include "UMensagem.h"

#include <QLineEdit>

namespace CamposContas {

QString DataVazia() {
    return QStringLiteral("  /  /    ");
}

void PrepararData(QLineEdit *edit) {
    // The part after the semicolon makes a space the blank character; DataVazia and the emptiness
    // test in LerData count on it.
    edit->setInputMask(QStringLiteral("99/99/9999; "));
    edit->setText(QString());
    CampoData::PrepararMascara(edit);
}

void MostrarData(QLineEdit *edit, double dias) {
    if (dias > 0)
        edit->setText(DataHora::ToDateText(dias));
    else
        edit->setText(QString());
}

double LerData(const QLineEdit *edit) {
    // With a mask, text() drops the blanks while displayText() keeps them, so a half-typed date
    // keeps its gaps and the error message quotes it as seen on screen.
    const QString texto = edit->displayText();
    QString digitos = texto;
    digitos.remove(u'/').remove(u' ');
    // An untouched mask leaves nothing once slashes and spaces are gone and means no date. "01/  /
    // " leaves "01" and goes on to the real check.
    if (digitos.isEmpty()) return 0;
    double dias = 0;
    if (!DataHora::FromText(texto.trimmed(), dias))
        throw EConversao(QStringLiteral("'%1' não é uma data válida").arg(texto));
    return dias;
}

int LerInteiro(const QLineEdit *edit) {
    const QString texto = edit->text();
    return texto.trimmed().isEmpty() ? 0 : Conversao::StrToInt(texto);
}

bool LerNumero(const QString &texto, TMoeda &valor) {
    // Exact for what an operator types ("1.234,56", "12.50"); exponent notation through a double.
    if (Formatacao::StrToMoeda(texto, valor)) return true;
    double d = 0;
    if (!Formatacao::StrToFloat(texto, d)) return false;
    valor = TMoeda::FromDouble(d);
    return true;
}

TMoeda LerValor(const QString &texto) {
    TMoeda valor;
    return LerNumero(texto, valor) ? valor : TMoeda();
}

void FormatarValorAoSair(QLineEdit *edit) {
    Controles::AoSair(edit, [edit] {
        // Giving the focus back to a refused field makes the field that had it leave too; that field
        // is not judged then. Otherwise two refused amounts would hand the focus to each other, each
        // with its message, without end.
        static bool devolvendo = false;
        if (devolvendo) return;
        TMoeda valor;
        if (LerNumero(edit->text(), valor)) {
            edit->setText(Formatacao::FormatFloat(QStringLiteral("#,##0.00"), valor));
            return;
        }
        Mensagem::Mostrar(QStringLiteral("Por favor, insira um valor numérico válido."),
                          QStringLiteral("Vareko"), TIcone::Nenhum);
        // The flag is a single static shared by every edit wired here, so it is raised just for
        // the focus change and lowered at once; left raised, it would switch the check off for all
        // of them.
        devolvendo = true;
        edit->setFocus(Qt::OtherFocusReason);
        devolvendo = false;
    });
}

TMemTableModel::TColunaGrade ColunaData(const QString &campo, const QString &titulo) {
    TMemTableModel::TColunaGrade c;
    c.Campo = campo;
    c.Titulo = titulo;
    // Unlike the amount column, which needs only a mask, dates use a function so that day 0 can
    // give an empty cell.
    c.Formatador = [](const TCampo &f) {
        const double dias = f.AsDateTime();
        return dias > 0 ? DataHora::ToDateText(dias) : QString();
    };
    c.Alinhamento = Qt::AlignCenter;
    return c;
}

TMemTableModel::TColunaGrade ColunaValor(const QString &campo, const QString &titulo) {
    TMemTableModel::TColunaGrade c;
    c.Campo = campo;
    c.Titulo = titulo;
    c.Mascara = QStringLiteral("#,##0.00");
    c.Alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

QString FaltaParaSalvar(const QString &descricao, double vencimento, TMoeda valor, const QString &nomeValor) {
    QStringList falta;
    if (descricao.trimmed().isEmpty()) falta << QStringLiteral("Descrição");
    if (vencimento <= 0) falta << QStringLiteral("Vencimento");
    // Zero and negative amounts are both refused. A blank description and an amount of 0 named
    // "Valor à Pagar" give "Para salvar, informe: Descrição, Valor à Pagar maior que zero."
    if (!(valor > TMoeda())) falta << nomeValor + QStringLiteral(" maior que zero");
    if (falta.isEmpty()) return {};
    return QStringLiteral("Para salvar, informe: %1.").arg(falta.join(QStringLiteral(", ")));
}

void AvisarGravacao(bool ok) {
    if (ok)
        Mensagem::Mostrar(QStringLiteral("Dados gravados com sucesso."), QStringLiteral("Vareko"),
                          TIcone::Informacao);
    else
        Mensagem::Mostrar(QStringLiteral("Erro ao gravados os dados."), QStringLiteral("Vareko"),
                          TIcone::Erro);
}

} // namespace CamposContas
