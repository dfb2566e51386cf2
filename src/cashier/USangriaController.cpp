#include "USangriaController.h"

#include "U_Dm.h"

TSangriaController::TSangriaController() : SangriaModel(std::make_unique<TSangriaModel>()) {}

bool TSangriaController::inserir() {
    SangriaModel->CodEmpresa =
        static_cast<int>(DM->CdsEmpresa.FieldByName(QStringLiteral("CodigoEmpresa")).AsInteger());
    SangriaModel->CodCnpj = DM->CdsEmpresa.FieldByName(QStringLiteral("Cnpj")).AsString();
    // With several servers, the shift's withdrawals are read first: when the link drops with the
    // withdrawal sent, the next server says whether it was booked, and it is never booked twice.
    TMoeda antes;
    const bool perguntar = DM->Conn.Servidores() > 1 && SangriaModel->TotalSangrias(antes);
    if (SangriaModel->Inserir()) return true;
    if (Gateway::UltimaFalha().Tipo != TTipoFalha::ConexaoPerdida) return false;
    TMoeda depois;
    if (perguntar && SangriaModel->TotalSangrias(depois))
        return depois - antes == TMoeda::FromDouble(SangriaModel->Valor);
    SangriaModel->MensagemErro = QStringLiteral(
        "A conexão com o servidor caiu durante a sangria e não se sabe se ela foi registrada: confira o "
        "resumo do caixa antes de repetir.");
    return false;
}
