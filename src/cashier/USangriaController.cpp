#include "USangriaController.h"

#include "U_Dm.h"

TSangriaController::TSangriaController() : SangriaModel(std::make_unique<TSangriaModel>()) {}

bool TSangriaController::inserir() {
    SangriaModel->CodEmpresa =
        static_cast<int>(DM->CdsEmpresa.FieldByName(QStringLiteral("CodigoEmpresa")).AsInteger());
    SangriaModel->CodCnpj = DM->CdsEmpresa.FieldByName(QStringLiteral("Cnpj")).AsString();
    return SangriaModel->Inserir();
}
