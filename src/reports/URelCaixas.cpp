/*
 * Fills a register combo box from the table a query leaves in DM, afresh on each call.
 */
#include "URelCaixas.h"

#include "UCaixaController.h"
#include "U_Dm.h"

#include <QComboBox>

namespace RelCaixas {

void Carregar(QComboBox &lista) {
    lista.clear();
    TCaixaController controller;
    if (controller.ConsultarCaixa()) {
        const TMemTable &t = DM->CdsCaixa;
        for (int r = 0; r < t.RecordCount(); ++r)
            lista.addItem(t.Campo(r, QStringLiteral("NomeCaixa")).AsString(),
                          static_cast<int>(t.Campo(r, QStringLiteral("CaixaID")).AsInteger()));
    }
    // Qt selects the first item added to an empty combo box; -1 undoes that, so the screens can
    // demand a choice.
    lista.setCurrentIndex(-1);
}

} // namespace RelCaixas
