#pragma once
// The process's memory policy, set and explained here and nowhere else.
//
// - glibc's malloc thresholds are fixed once, at the start of the program (and of the benchmarks that
//   measure it): mmap above 32 MB, trim above 64 MB, where glibc's self-tuning would take them at most.
//   Qt's PDF engine (behind QPdfWriter and the printer) compresses every page through two 16 MB
//   buffers; with the self-tuning thresholds those buffers ended at the top of the heap, just past the
//   trim threshold, and were handed back to the kernel and faulted in again for every page (a third
//   of the time of a long PDF). The cost: up to 64 MB of freed memory may stay with the process.
// - Big result sets (a whole catalogue: millions of cells, hundreds of megabytes) ask for large pages:
//   touching them then costs a few hundred page faults instead of tens of thousands, which on a virtual
//   machine took longer than reading the rows.
#include <cstddef>

namespace Memoria {
// Once per process, before the first window; calling it again changes nothing.
void AplicarPolitica();
// Advises large pages for the whole 2 MB pages inside [inicio, inicio + bytes); blocks under 4 MB are
// left alone.
void PedirPaginasGrandes(void *inicio, std::size_t bytes);
} // namespace Memoria
