#pragma once
// The program speaks Brazilian Portuguese whatever the machine's settings: numbers and dates in the
// pt-BR locale, and Qt's own dialogs and standard buttons translated.
#include <QString>

class QCoreApplication;

namespace Idioma {
// Sets pt-BR as the default locale and installs Qt's Portuguese translations (qtbase_pt_BR from
// `pasta`, by default Qt's translations folder) in `app`, once. Returns false when the translations
// could not be loaded: the program goes on, with Qt's own texts in English.
bool AplicarPortugues(QCoreApplication &app, const QString &pasta = QString());
} // namespace Idioma
