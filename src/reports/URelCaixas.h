#pragma once
// The register drop-down of the sales and closing report screens: the rows of DM->CdsCaixa, showing
// "NomeCaixa" and yielding "CaixaID"; none chosen at first.
class QComboBox;

namespace RelCaixas {
// Loads the registers (TCaixaController::ConsultarCaixa) into the list; a failed load leaves it empty.
void Carregar(QComboBox &lista);
} // namespace RelCaixas
