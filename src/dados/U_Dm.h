#pragma once
// The data module: the one database connection, the memory tables every screen works on, and the
// session (TSessao: the company, the logged-in user with their manager flag and register).
#include "UConfiguracao.h"
#include "UMemTable.h"
#include "U_Gateway.h"

#include <QString>

// Who works at this program and where: the company and the logged-in user's row as the login
// brought it (Codigo, Nome, Gerente, TCaixa, Caixa, NomeCaixa, ...), in a one-row table of its own
// that no screen's data set shares. Screens read it and never change it; only a login starts it.
// A supervisor's consent is checked apart from it and leaves it as it was.
class TSessao {
public:
    explicit TSessao(const TMemTable &empresa) : FEmpresa(empresa) {}
    // The logged-in user: the current row of `login` (the login query's table), copied.
    void Iniciar(const TMemTable &login);
    void Encerrar();
    bool Ativa() const { return Usuario.RecNo() >= 0; }

    // The user's columns, read by name as screens read a data set ("Caixa", "NomeCaixa", ...).
    TCampo FieldByName(const QString &nome) const { return Usuario.FieldByName(nome); }
    int Codigo() const;
    QString Nome() const;
    bool Gerente() const;
    int Caixa() const;
    QString NomeCaixa() const;
    const TMemTable &Empresa() const { return FEmpresa; }

    // The user's row; read only (a refill happens only through Iniciar).
    const TMemTable &Linha() const { return Usuario; }

private:
    TMemTable Usuario{QStringLiteral("Sessao")};
    const TMemTable &FEmpresa;
};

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
    // Answer time-outs (seconds): the calls a cashier makes, and a report's.
    static constexpr unsigned TempoLeituraCaixa = 8;
    static constexpr unsigned TempoLeituraRelatorio = 300;

    TConfiguracao Configuracao;
    TConexao Conn;

    TMemTable CdsEmpresa{QStringLiteral("CdsEmpresa")}; // the session's company
    TMemTable CdsUsuario{QStringLiteral("CdsUsuario")}; // the company's users (user screen, login look-up)
    TMemTable CdsLogin{QStringLiteral("CdsLogin")};     // the row a login or a supervisor's consent asked for
    TSessao Sessao{CdsEmpresa};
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
// The user name typed at the successful login. The password is never kept once checked.
extern QString usuariologado;
