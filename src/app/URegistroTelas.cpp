#include "URegistroTelas.h"

// Each subsystem with screens offers a header UTelas<Subsystem>.h declaring RegistrarTelas<Subsystem>().
// Plain includes on purpose: a build that silently left a subsystem's screens out would only show
// "not available" at the counter.
#include "UTelasCaixa.h"
#include "UTelasCatalogo.h"
#include "UTelasContas.h"
#include "UTelasFiscal.h"
#include "UTelasFornecedores.h"
#include "UTelasPessoas.h"
#include "UTelasRelatorios.h"
#include "UTelasVendas.h"

void RegistrarTelas() {
    RegistrarTelasPessoas();
    RegistrarTelasCaixa();
    RegistrarTelasVendas();
    RegistrarTelasFornecedores();
    RegistrarTelasCatalogo();
    RegistrarTelasContas();
    RegistrarTelasRelatorios();
    RegistrarTelasFiscal();
}
