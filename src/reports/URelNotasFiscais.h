#pragma once
// "Relatório de Notas Fiscais (NFC-e)": a period (the current month at first), then its notes with
// their numbers, keys, statuses, issue times and their sales' totals, grouped by status.
#include "UMemTable.h"
#include "URelatorio.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmRelNotasFiscais;
}

class TFrmRelNotasFiscais : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelNotasFiscais(QWidget *dono = nullptr);
    ~TFrmRelNotasFiscais() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmRelNotasFiscais> ui;
    TMemTable FNotas;
    TRelatorio FRelatorio;
};
