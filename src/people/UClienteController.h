#pragma once
// The postal-code lookup shared by the address screens: street, city and state of a CEP, asked of
// the postal-code service (setting Servicos/BaseCep).
#include <QString>
#include <QUrl>
#include <stdexcept>

class ECep : public std::runtime_error {
public:
    ECep() : std::runtime_error("Cep inválido.") {}
};

class TClienteController {
public:
    TClienteController(); // takes the service address and time-out from the installation settings

    QString Endereco; // "logradouro"
    QString Cidade;   // "localidade"
    QString UF;       // "uf"

    // Asks the service for `CEP` (sent as typed, hyphen included) and fills the three fields. An answer
    // other than 200 changes nothing; any failure (no answer, not a JSON object, a member missing)
    // raises ECep ("Cep inválido."), the fields read up to then keeping their new values.
    void PegarCEP(const QString &CEP);

    // The address asked for `CEP`: the base address, "/ws/", the CEP as one path segment, "/json/".
    QUrl EnderecoConsulta(const QString &CEP) const;

    QString BaseCep;
    int TimeoutSegundos = 10;
};
