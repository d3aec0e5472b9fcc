#include "messages/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtTranslations(QCoreApplication& application, const QString& programFolder) {
    const QString name = QStringLiteral("qtbase_zh_CN");
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QDir(programFolder).filePath(QStringLiteral("translations"))};
    for (const QString& folder : folders) {
        // Owned by the application: a translator must live as long as texts are looked up.
        auto* translator = new QTranslator(&application);
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}
