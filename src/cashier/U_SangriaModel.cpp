#include "U_SangriaModel.h"

#include "U_Dm.h"
#include "U_Gateway.h"

namespace {
constexpr unsigned RecusaDoBanco = 1644; // ER_SIGNAL_EXCEPTION: a procedure's own refusal
}

bool TSangriaModel::Inserir() {
    MensagemErro.clear();
    try {
        Gateway::Executar(
            DM->Conn,
            QStringLiteral(
                "Call Sp_InserirSangria (:Data,:Valor,:Motivo,:Operador,:Caixa,:CodEmpresa,:CodCnpj) "),
            [this](TQuery &q) {
                q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora);
                q.ParamByName(QStringLiteral("Valor")).SetAsFloat(Valor);
                q.ParamByName(QStringLiteral("Motivo")).SetAsString(Motivo);
                q.ParamByName(QStringLiteral("Operador")).SetAsInteger(Operador);
                q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(Caixa);
                q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
                q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(CodCnpj);
            });
        return true;
    } catch (const EBancoDados &e) {
        if (e.Codigo == RecusaDoBanco) MensagemErro = e.Mensagem();
        Gateway::RegistrarFalha(&e);
    } catch (const std::exception &e) {
        Gateway::RegistrarFalha(&e);
    } catch (...) {
        Gateway::RegistrarFalha(nullptr);
    }
    return false;
}
