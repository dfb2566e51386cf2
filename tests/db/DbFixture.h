#pragma once
// Tests against the real MariaDB server that scripts/test.sh starts for the run.
// Each test program creates its own database on that server (migrations, procedures, demo data and
// the test data of db/test), so test programs can run side by side without seeing each other's rows.
// The run applies the scripts once, to a template database; a test program's database is a copy of
// it, or, on a server without the template, made by the scripts themselves.
//
// Environment (set by scripts/test.sh): VAREKO_TESTE_SOCKET (the server's socket), VAREKO_TESTE_SENHA
// (password of the program's user "lumetra"), VAREKO_TESTE_PREFIXO (the password-hash prefix),
// VAREKO_TESTE_SENHA_GERENTE / VAREKO_TESTE_SENHA_CAIXA (the demo users' passwords),
// VAREKO_TESTE_MODELO (the template database, when there is one).
#include "UConfiguracao.h"
#include "U_Dm.h"
#include "U_Gateway.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace DbFixture {
// The demo company, and a second one for isolation checks.
inline constexpr int Empresa1 = 1;
inline const char *const Cnpj1 = "11.222.333/0001-81";
inline constexpr int Empresa2 = 2;
inline const char *const Cnpj2 = "22.333.444/0001-90";

// Empty when the environment is complete, else what is missing (use with QVERIFY2).
QString Ambiente();
// Drops and creates database `banco` as a copy of the template (tests/db/copiar-modelo.sh), or, when
// the server has none, by applying everything; the scripts' output on failure.
// `socket`: another server than the run's (its administrator is the calling user too).
bool CriarBanco(const QString &banco, QString *erro = nullptr, const QString &socket = {});
// Runs scripts/db-apply.sh (--demo --test) on `banco` as it stands, as a repeated set-up does.
bool AplicarBanco(const QString &banco, QString *erro = nullptr, const QString &socket = {});
// The contract's call text of a procedure (tests/db/contract/call_texts.txt); empty when none.
QString TextoChamada(const QString &procedimento);

// Checks the environment, creates `banco` and connects `programa` as the program's user and
// `administrador` as the server's administrator; empty on success, else what went wrong (QVERIFY2).
QString Abrir(const QString &banco, TConexao &programa, TConexao &administrador);

TParametrosConexao Lumetra(const QString &banco); // the program's user (EXECUTE only)
TParametrosConexao Admin(const QString &banco);   // the server's administrator
// The installation settings a data module needs on the test server (company 1).
TConfiguracao Configuracao();
// A data module on `banco` as the program's user, with the demo company loaded into CdsEmpresa.
// Sets the global DM; the returned pointer owns it and clears DM when destroyed.
struct TDmTeste {
    std::unique_ptr<TDM> Dm;
    ~TDmTeste();
};
std::unique_ptr<TDmTeste> CriarDM(const QString &banco, bool carregarEmpresa = true);

// Runs plain SQL and returns the first column of the first row (invalid when none); a DECIMAL comes
// back as a double.
QVariant Escalar(TConexao &conexao, const QString &sql);
void Executar(TConexao &conexao, const QString &sql);
} // namespace DbFixture
