#pragma once
// The postal-code lookup shared by the address screens: street, district, city and state of a CEP,
// asked of the postal-code service (setting Servicos/BaseCep).
#include "UConfiguracao.h"

#include <QString>
#include <QUrl>
#include <stdexcept>

class ECep : public std::runtime_error {
public:
    ECep() : std::runtime_error("Cep inválido.") {}
};

class TClienteController {
public:
    TClienteController() = default; // no service address until one is given
    // Takes the service address and time-out from the installation settings.
    explicit TClienteController(const TConfiguracao &configuracao);

    QString Endereco; // "logradouro"
    QString Bairro;   // "bairro"
    QString Cidade;   // "localidade"
    QString UF;       // "uf"
    QString Ibge;     // "ibge": the municipality's IBGE code (7 digits), empty when not given

    // The eight digits of a CEP typed as "13015-002" or "13015002" (spaces around allowed); empty
    // for anything else, which is never asked.
    static QString DigitosCep(const QString &CEP);

    // Asks the service for `CEP` (sent as its eight digits) and fills the fields the answer gives; a
    // member missing, empty or not text leaves its field empty. An answer other than 200 fills
    // nothing. ECep ("Cep inválido.") when the CEP is not one, the service cannot be reached or does
    // not answer in time, the answer is not a JSON object, the service says the CEP does not exist
    // ("erro"), or the answer gives none of the four; the fields stay empty then.
    void PegarCEP(const QString &CEP);

    // The address asked for the digits `CEP`: the base address (with or without its "/ws/"), "/ws/",
    // the CEP, "/json/".
    QUrl EnderecoConsulta(const QString &CEP) const;

    QString BaseCep;
    int TimeoutSegundos = 5;
    static constexpr int TimeoutMaximo = 5; // a look-up never holds the screen longer
};
