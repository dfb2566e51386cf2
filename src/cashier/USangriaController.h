#pragma once
// Cash withdrawals: stamps the session company onto the model.
#include "U_SangriaModel.h"

#include <memory>

class TSangriaController {
public:
    TSangriaController();
    std::unique_ptr<TSangriaModel> SangriaModel;
    bool inserir();
};
