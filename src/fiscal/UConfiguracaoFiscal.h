#pragma once
// "Configuração Fiscal": the company's NFC-e settings and this till's certificate and CSC token
// (manager only, menu Cadastros).
#include "UConfiguracaoFiscalController.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmConfiguracaoFiscal;
}

class TFrmConfiguracaoFiscal : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConfiguracaoFiscal(QWidget *dono = nullptr);
    ~TFrmConfiguracaoFiscal() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Mostrar();
    void Salvar();
    void EscolherCertificado();
    void BuscarMunicipio();
    std::unique_ptr<Ui::TFrmConfiguracaoFiscal> ui;
    TConfiguracaoFiscalController FControle;
    bool FMostrada = false;
};
