#pragma once
// The access key of an NFC-e (model 65, layout 4.00): 44 digits that name the document everywhere
// (its XML's Id "NFe<key>", the QR code, the DANFE, the state's service):
//   cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1)
// cDV is modulo 11 over the first 43 digits, weights 2 to 9 from the right, remainder 0 or 1 giving 0.
#include <QDate>
#include <QString>

struct TDadosChave {
    int CUf = 0;            // the state's IBGE code (35 São Paulo, 52 Goiás, ...)
    QDate Emissao;          // its year and month (AAMM)
    QString Cnpj;           // the issuer's CNPJ, digits with or without its punctuation
    int Modelo = 65;        // 65 NFC-e, 55 NF-e
    int Serie = 0;          // 0 to 999
    int Numero = 0;         // nNF, 1 to 999,999,999
    int TpEmis = 1;         // 1 normal, 9 offline contingency
    int CodigoNumerico = 0; // cNF, 0 to 99,999,999
};

namespace ChaveAcesso {
// The check digit of the 43 digits `base`; -1 when `base` is not 43 digits.
int DigitoVerificador(const QString &base);
// The whole key; throws std::invalid_argument, in Portuguese, naming the field that is out of range.
QString Montar(const TDadosChave &dados);
// 44 digits whose last is the check digit of the others.
bool Valida(const QString &chave);
// A random cNF for document number `numero`: 8 digits, never the document's own number (the state's
// service refuses a cNF equal to nNF).
int NovoCodigoNumerico(int numero);
// The key in groups of four digits separated by a space, as the DANFE prints it.
QString EmGrupos(const QString &chave);
} // namespace ChaveAcesso
