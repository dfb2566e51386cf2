#pragma once
// The fiscal settings screen's controller: the company's settings in the database (through the
// model, with the session's company stamp) and this till's certificate and secrets in its settings
// file (the user's file, enciphered), and the messages of saving them.
#include "U_ConfiguracaoFiscalModel.h"

#include <QString>

class QWidget;

class TConfiguracaoFiscalController {
public:
    TConfiguracaoFiscalController();
    TConfiguracaoFiscalModel Modelo;

    // This till's part (Fiscal/Certificado; the secrets as typed, empty: keep the ones stored).
    QString Certificado;
    QString SenhaCertificado;
    QString Csc;
    // Whether the settings in use already hold a certificate password / a CSC token.
    bool TemSenhaCertificado = false;
    bool TemCsc = false;

    // Reads both; false (told) when the database could not be read.
    bool Carregar(QWidget *dono);
    // Checks and saves both, the database first; false (told why) when anything was refused.
    bool Gravar(QWidget *dono);
    // The municipality's IBGE code of the company's CEP (postal-code service); empty (told) when it
    // cannot be found.
    QString MunicipioDaEmpresa(QWidget *dono);
};
