#pragma once
// "Painel Fiscal" (manager only, menu Cadastros): today's notes by status, the contingency queue with
// the time the state still allows (rows near or past the limit highlighted, and a warning), the
// rejections and failures with their reasons, and the state's service status, asked on a worker thread
// when the panel opens and at "Consultar SEFAZ" (the window never waits for it).
#include "UPainelFiscalController.h"

#include <QDialog>
#include <QPointer>
#include <QThread>
#include <memory>

namespace Ui {
class TFrmPainelFiscal;
}

class TFrmPainelFiscal : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPainelFiscal(QWidget *dono = nullptr);
    ~TFrmPainelFiscal() override;

    // Whether the status question is still out.
    bool Consultando() const { return FConsulta != nullptr; }

signals:
    void SefazConsultada();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Atualizar();
    void ConsultarSefaz();
    void MostrarSefaz(const TStatusSefaz &status);
    std::unique_ptr<Ui::TFrmPainelFiscal> ui;
    TPainelFiscalController FControle;
    QPointer<QThread> FConsulta;
    bool FMostrada = false;
};
