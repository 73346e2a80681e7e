#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace teilomat {

bool installGermanQtTexts()
{
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Owned by the application, so it lives as long as the texts are asked for.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"), directory) || !QCoreApplication::installTranslator(translator)) {
        qWarning("Qt's German translations (qtbase_de) are missing in %s", qPrintable(directory));
        delete translator;
        return false;
    }
    return true;
}

} // namespace teilomat
