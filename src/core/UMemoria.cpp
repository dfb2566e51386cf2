/*
 * Sets the process's malloc thresholds and advises the kernel to use huge pages for big blocks.
 */
#include "UMemoria.h"

#include <cstdint>
#include <sys/mman.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Memoria {

void AplicarPolitica() {
#ifdef __GLIBC__
    static const bool aplicada = [] {
        return mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) && mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    }();
    (void)aplicada;
#endif
}

void PedirPaginasGrandes(void *inicio, std::size_t bytes) {
    constexpr std::size_t Grande = 2u << 20;
    if (bytes < 2 * Grande) return;
    const auto comeco = reinterpret_cast<std::uintptr_t>(inicio);
    // The start rounds up and the end down: a block from 3 MB to 9 MB is advised from 4 MB to 8
    // MB.
    const std::uintptr_t alinhado = (comeco + Grande - 1) & ~(std::uintptr_t(Grande) - 1);
    const std::uintptr_t fim = (comeco + bytes) & ~(std::uintptr_t(Grande) - 1);
    if (fim > alinhado) madvise(reinterpret_cast<void *>(alinhado), fim - alinhado, MADV_HUGEPAGE);
}

} // namespace Memoria
