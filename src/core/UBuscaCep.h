#pragma once
// The CEP field of an address screen (staff, suppliers): leaving it with a CEP other than the one
// shown asks the postal-code service (TClienteController, with the installation settings as they are
// at that moment) and fills street, district, city and state with what the answer gives.
#include <QString>

class QLineEdit;
class QWidget;
struct TConfiguracao;

class TBuscaCep {
public:
    struct TCampos {
        QLineEdit *Cep;
        QLineEdit *Endereco;
        QLineEdit *Bairro;
        QLineEdit *Cidade;
        QLineEdit *Estado;
    };
    // Watches the leaving of `campos.Cep`; the messages belong to `janela`.
    TBuscaCep(TCampos campos, QWidget *janela, const TConfiguracao &configuracao);

    // The CEP field now shows the record's own CEP (a record shown, or Novo): leaving it unchanged
    // asks nothing and keeps the address as it is.
    void Carregado();

    // Leaving the CEP field. Asked only for a CEP of eight digits ("13015-002" or "13015002") that
    // differs from the one loaded or last answered; a wait cursor shows meanwhile, and the screen
    // keeps painting. A failed look-up says "Cep inválido." and changes no field; a field the answer
    // does not give keeps what it shows.
    void AoSair();

private:
    TCampos F;
    QWidget *FJanela;
    const TConfiguracao &FConfiguracao;
    QString FConsultado; // the digits of the CEP loaded or last answered
};
