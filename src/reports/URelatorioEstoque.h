#pragma once
// The stock report straight from the menu ("RelatorioEstoque" in the screen registry): opening it
// loads the stock list (TProdutoController::EstoqueAtual) and, when that worked, previews frxEstoque;
// nothing is shown when it failed.
#include <QDialog>

class TRelatorioEstoque : public QDialog {
    Q_OBJECT
public:
    explicit TRelatorioEstoque(QWidget *dono = nullptr) : QDialog(dono) {}
    // Runs the report instead of showing a window of its own; Accepted when the preview was shown.
    int exec() override;
};
