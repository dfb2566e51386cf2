#pragma once
// Where the files a user saves go by default: a folder of theirs, never the program's working folder
// (the menu entry starts the program in a folder of the package, which nobody may write).
#include <QString>

namespace Pastas {
// The user's documents folder as the desktop names it ("Documentos" on a Brazilian desktop),
// created when missing; the home folder when there is none.
QString Documentos();
} // namespace Pastas
