#include "URegistroTelas.h"

// Each subsystem with screens offers a header UTelas<Subsystem>.h declaring RegistrarTelas<Subsystem>();
// a subsystem that is not part of this build is simply left out.
#if __has_include("UTelasPessoas.h")
#include "UTelasPessoas.h"
#define VAREKO_TELAS_PESSOAS
#endif
#if __has_include("UTelasCaixa.h")
#include "UTelasCaixa.h"
#define VAREKO_TELAS_CAIXA
#endif
#if __has_include("UTelasVendas.h")
#include "UTelasVendas.h"
#define VAREKO_TELAS_VENDAS
#endif
#if __has_include("UTelasFornecedores.h")
#include "UTelasFornecedores.h"
#define VAREKO_TELAS_FORNECEDORES
#endif
#if __has_include("UTelasCatalogo.h")
#include "UTelasCatalogo.h"
#define VAREKO_TELAS_CATALOGO
#endif
#if __has_include("UTelasContas.h")
#include "UTelasContas.h"
#define VAREKO_TELAS_CONTAS
#endif
#if __has_include("UTelasRelatorios.h")
#include "UTelasRelatorios.h"
#define VAREKO_TELAS_RELATORIOS
#endif

void RegistrarTelas() {
#ifdef VAREKO_TELAS_PESSOAS
    RegistrarTelasPessoas();
#endif
#ifdef VAREKO_TELAS_CAIXA
    RegistrarTelasCaixa();
#endif
#ifdef VAREKO_TELAS_VENDAS
    RegistrarTelasVendas();
#endif
#ifdef VAREKO_TELAS_FORNECEDORES
    RegistrarTelasFornecedores();
#endif
#ifdef VAREKO_TELAS_CATALOGO
    RegistrarTelasCatalogo();
#endif
#ifdef VAREKO_TELAS_CONTAS
    RegistrarTelasContas();
#endif
#ifdef VAREKO_TELAS_RELATORIOS
    RegistrarTelasRelatorios();
#endif
}
