#pragma once
// The data module: the one database connection, the memory tables every screen works on, and the
// session (company in CdsEmpresa, acting user in CdsUsuario, the logged-in name and password).
#include "UConfiguracao.h"
#include "UMemTable.h"
#include "U_Gateway.h"

#include <QString>

class TDM {
public:
    // Opens the connection with the installation settings; EBancoDados when the server cannot be reached.
    explicit TDM(const TConfiguracao &configuracao);
    // Opens the connection with explicit parameters (tools and tests).
    TDM(const TConfiguracao &configuracao, TParametrosConexao parametros);
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    static TParametrosConexao ParametrosDe(const TConfiguracao &configuracao);

    TConfiguracao Configuracao;
    TConexao Conn;

    TMemTable CdsEmpresa{QStringLiteral("CdsEmpresa")};
    TMemTable CdsUsuario{QStringLiteral("CdsUsuario")};
    TMemTable CdsPedidoVenda{QStringLiteral("CdsPedidoVenda")};
    TMemTable CdsItemPedido{QStringLiteral("CdsItemPedido")};
    TMemTable CdsRelVendas{QStringLiteral("CdsRelVendas")};
    TMemTable CdsRelCancelados{QStringLiteral("CdsRelCancelados")};
    TMemTable CdsCaixa{QStringLiteral("CdsCaixa")};
    TMemTable CdsEstatusCaixa{QStringLiteral("CdsEstatusCaixa")};
    TMemTable CdsMovimentoCaixa{QStringLiteral("CdsMovimentoCaixa")};
    TMemTable CdsProduto{QStringLiteral("CdsProduto")};
    TMemTable CdsEmbalagem{QStringLiteral("CdsEmbalagem")};
    TMemTable CdsConsultaEmbPdv{QStringLiteral("CdsConsultaEmbPdv")};
    TMemTable CdsContagemEstoque{QStringLiteral("CdsContagemEstoque")};
    TMemTable CdsRelCurvaABC{QStringLiteral("CdsRelCurvaABC")};
    TMemTable CdsFornecedores{QStringLiteral("CdsFornecedores")};
    TMemTable CdsVendedor{QStringLiteral("CdsVendedor")};
    TMemTable CdsContasPagar{QStringLiteral("CdsContasPagar")};
    TMemTable CdsContasReceber{QStringLiteral("CdsContasReceber")};

    // The company stamp every controller copies into its model before a call.
    int CodEmpresa() const;
    QString CodCnpj() const;
};

// The one data module, from start-up until the program ends.
extern TDM *DM;
// The user name and password typed at the successful login (in memory only).
extern QString usuariologado;
extern QString senhalogada;
