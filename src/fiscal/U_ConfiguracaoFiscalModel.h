#pragma once
// The company's fiscal settings for the NFC-e, as the database keeps them (ConfiguracaoFiscal and
// the next number of the series). The CSC token and the certificate live in each till's settings
// file (TConfiguracao, section [Fiscal]), never here.
#include "UWebServiceNfce.h"

#include <QString>

class TDM;
extern TDM *DM;

class TConfiguracaoFiscalModel {
public:
    // The data module the operations run on: the program's, or one a test gives.
    TDM *Dm = DM;

    int CodEmpresa = 0;
    QString CodCnpj;

    bool Ativo = false;
    QString Ie;              // digits, or "ISENTO"
    int Crt = 1;             // 1 Simples Nacional, 2 Simples Nacional (excess), 3 Regime Normal
    QString CodigoMunicipio; // IBGE, 7 digits
    int Serie = 1;
    int Proximo = 1;  // the next number of the series
    int Ambiente = 2; // 1 produção, 2 homologação
    QString IdCsc;
    QString UrlConsulta; // the QR code's consultation address
    QString UrlChave;    // where the consumer looks the key up (urlChave)
    // The state's web services for its environment (https://; empty: not used).
    QString UrlAutorizacao;       // NFeAutorizacao4
    QString UrlRetAutorizacao;    // NFeRetAutorizacao4
    QString UrlConsultaProtocolo; // NFeConsultaProtocolo4
    QString UrlStatusServico;     // NFeStatusServico4
    QString UrlEvento;            // NFeRecepcaoEvento4
    QString UrlInutilizacao;      // NFeInutilizacao4
    int TempoAutorizacao = 6;     // seconds the till waits for the authorisation (1 to 60)
    // The times the state allows: hours to send a note issued in contingency (1 to 168), minutes to
    // cancel an authorised note (1 to 10080).
    int PrazoContingencia = 24;
    int PrazoCancelamento = 30;
    // Read only: the company's state and postal code (empty when nothing was saved).
    QString Uf;
    QString Cep;

    // The database's refusal of the last Gravar, in its own words; empty after success or any
    // other failure.
    QString MensagemErro;

    bool Carregar(); // the defaults (off, homologação, series 1, number 1) when nothing was saved
    bool Gravar();

    // How this till reaches the service at `url` (one of the Url* above): its certificate and
    // password, the authorities it trusts and `segundos` of patience (the authorisation time-out
    // when 0).
    TConexaoSefaz Conexao(const QString &url, int segundos = 0) const;
};
