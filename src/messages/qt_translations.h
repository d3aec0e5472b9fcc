#pragma once

#include <QString>

class QCoreApplication;

// Loads Qt's own Chinese texts (qtbase_zh_CN.qm) into the application, so that the standard
// buttons of the boxes read "确定" and "取消": from Qt's translations folder
// (QLibraryInfo::TranslationsPath; on Debian the package qt6-translations-l10n), else from a
// "translations" folder beside the program, where a Windows installation puts it. False when
// neither has the file; the boxes then show Qt's English texts.
bool LoadQtTranslations(QCoreApplication& application, const QString& programFolder);
