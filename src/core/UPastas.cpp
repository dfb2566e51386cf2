/*
 * Picks the default folder for saved files, using the home folder if the documents folder cannot
 * be created.
 */
#include "UPastas.h"

#include <QDir>
#include <QStandardPaths>

namespace Pastas {

QString Documentos() {
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documentos.isEmpty() && QDir().mkpath(documentos)) return documentos;
    return QDir::homePath();
}

} // namespace Pastas
