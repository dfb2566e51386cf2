#include "UChaveAcesso.h"

#include <QRandomGenerator>
#include <stdexcept>

namespace ChaveAcesso {

namespace {
bool SoDigitos(const QString &s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString Campo(long long valor, long long maximo, int largura, const char *nome) {
    if (valor < 0 || valor > maximo)
        throw std::invalid_argument(std::string("Chave de acesso: ") + nome + " fora do intervalo.");
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
}
} // namespace

int DigitoVerificador(const QString &base) {
    if (base.size() != 43 || !SoDigitos(base)) return -1;
    int soma = 0, peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += base[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString Montar(const TDadosChave &d) {
    QString cnpj = d.Cnpj;
    cnpj.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    if (cnpj.size() != 14 || !SoDigitos(cnpj))
        throw std::invalid_argument("Chave de acesso: CNPJ do emitente inválido.");
    if (!d.Emissao.isValid()) throw std::invalid_argument("Chave de acesso: data de emissão inválida.");
    if (d.CUf < 11 || d.CUf > 53) throw std::invalid_argument("Chave de acesso: código da UF inválido.");
    if (d.Numero < 1) throw std::invalid_argument("Chave de acesso: número fora do intervalo.");
    const QString base = Campo(d.CUf, 99, 2, "UF") + Campo(d.Emissao.year() % 100, 99, 2, "ano") +
                         Campo(d.Emissao.month(), 12, 2, "mês") + cnpj + Campo(d.Modelo, 99, 2, "modelo") +
                         Campo(d.Serie, 999, 3, "série") + Campo(d.Numero, 999999999, 9, "número") +
                         Campo(d.TpEmis, 9, 1, "tipo de emissão") +
                         Campo(d.CodigoNumerico, 99999999, 8, "código numérico");
    return base + QString::number(DigitoVerificador(base));
}

bool Valida(const QString &chave) {
    return chave.size() == 44 && SoDigitos(chave) &&
           DigitoVerificador(chave.left(43)) == chave.back().digitValue();
}

int NovoCodigoNumerico(int numero) {
    for (;;) {
        const int cnf = static_cast<int>(QRandomGenerator::system()->bounded(100000000));
        if (cnf != numero) return cnf;
    }
}

QString EmGrupos(const QString &chave) {
    QStringList grupos;
    for (qsizetype i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

} // namespace ChaveAcesso
