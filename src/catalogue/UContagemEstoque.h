#pragma once
// The stock count ("Contagem do Estoque"): each barcode read adds its units to the count of its item;
// the list shows book stock, count and difference, and can be written to "Contagem.csv".
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmContagemEstoque;
}

class TFrmContagemEstoque : public QDialog {
    Q_OBJECT
public:
    explicit TFrmContagemEstoque(QWidget *dono = nullptr);
    ~TFrmContagemEstoque() override;

    // Writes the list as the grid shows it to `arquivo` (tab-separated, UTF-8); false with the
    // reason in `erro` when the file cannot be written.
    bool Exportar(const QString &arquivo, QString *erro = nullptr);

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void RegistrarLeitura();
    void LimparContagem();
    void ExportarPlanilha();
    std::unique_ptr<Ui::TFrmContagemEstoque> ui;
};
