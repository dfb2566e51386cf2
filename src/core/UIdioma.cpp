#include "UIdioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Idioma {

bool AplicarPortugues(QCoreApplication &app, const QString &pasta) {
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(ptBr);
    // Installed once per application, however many times the start runs (tests start it again).
    if (app.findChild<QTranslator *>(QStringLiteral("TraducaoQt"), Qt::FindDirectChildrenOnly)) return true;
    auto *traducao = new QTranslator(&app);
    traducao->setObjectName(QStringLiteral("TraducaoQt"));
    if (!traducao->load(ptBr, QStringLiteral("qtbase"), QStringLiteral("_"),
                        pasta.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : pasta)) {
        delete traducao;
        return false;
    }
    QCoreApplication::installTranslator(traducao);
    return true;
}

} // namespace Idioma
