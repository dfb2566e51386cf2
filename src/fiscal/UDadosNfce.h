#pragma once
// What an NFC-e (model 65, layout 4.00) is made of, as the program gathers it from a closed sale,
// its company and the fiscal settings. The XML is written from this alone; nothing here reads the
// database or the settings files.
#include "UMoeda.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The issuer: the company's row and its fiscal data.
struct TEmitenteNfce {
    QString Cnpj; // digits only
    QString RazaoSocial;
    QString NomeFantasia;
    QString Ie;  // state registration, digits only
    int Crt = 1; // 1 Simples Nacional, 2 Simples Nacional (excess), 3 Regime Normal
    QString Logradouro, Numero, Bairro;
    QString CodigoMunicipio; // IBGE, 7 digits
    QString Municipio;
    QString Uf;   // "GO", "SP", ...
    QString Cep;  // digits only
    QString Fone; // digits only, may be empty
};

// One item as sold: the quantity and unit price as rung up (packages), the discount given on it.
struct TItemNfce {
    QString Codigo;          // cProd: the product's code
    QString Ean;             // the barcode read when it is a GTIN (8, 12, 13 or 14 digits), else empty
    QString Descricao;       // xProd
    QString Ncm;             // 8 digits
    QString Cest;            // 7 digits, or empty
    QString Cfop;            // 4 digits, e.g. "5102"
    QString Unidade;         // uCom and uTrib
    double Quantidade = 0;   // qCom and qTrib (up to four decimals)
    TMoeda ValorUnitario;    // vUnCom and vUnTrib
    TMoeda ValorProduto;     // vProd: quantity x unit price, in whole cents
    TMoeda Desconto;         // vDesc: vProd less what the customer pays for the item, whole cents
    int Origem = 0;          // orig: 0 national, 1..8 imported (the product's origin)
    QString Csosn;           // Simples Nacional: "102", "103", "300", "400", "500", "900"
    QString CstIcms;         // Regime Normal: "00", "20", "40", "41", "60", ...
    double AliquotaIcms = 0; // pICMS in percent (Regime Normal, taxed CSTs)
    QString CstPis;          // "01", "49", "99", ...
    double AliquotaPis = 0;  // pPIS in percent
    QString CstCofins;
    double AliquotaCofins = 0;
    TMoeda ValorTributos; // vTotTrib: the approximate taxes (Lei 12.741/2012), whole cents; 0 when unknown
};

// One means of payment (detPag).
struct TPagamentoNfce {
    QString Meio; // tPag: "01" cash, "02" cheque, "03" credit, "04" debit, "17" Pix, "99" other
    TMoeda Valor; // vPag, whole cents
};

struct TDadosNfce {
    int CUf = 0;            // the issuer's state, IBGE code
    int Serie = 1;          // 0 to 999
    int Numero = 0;         // nNF
    int CodigoNumerico = 0; // cNF
    QDateTime Emissao;      // dhEmi, written with the time-zone offset of this value
    int TpEmis = 1;         // 1 normal, 9 offline contingency
    int TpAmb = 2;          // 1 produção, 2 homologação
    QString VerProc;        // the program's name and version
    QDateTime Contingencia; // dhCont (contingency only)
    QString Justificativa;  // xJust (contingency only, 15 to 256 characters)
    TEmitenteNfce Emitente;
    QString DocumentoConsumidor; // the consumer's CPF (11 digits) or CNPJ (14 digits); empty: no dest
    QList<TItemNfce> Itens;
    QList<TPagamentoNfce> Pagamentos;
    TMoeda Troco; // vTroco, whole cents
};
