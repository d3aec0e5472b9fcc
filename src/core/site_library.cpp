/*
 * Finds, loads and resolves functions from a site library, raising StationError naming the library
 * at each failure. load checks that the file exists before loading, so a missing file and a failed
 * load give different messages; resolveFunction then looks names up in the loaded QLibrary.
 */
#include "core/site_library.h"

#include "core/station_error.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

// The special members are defined here, where QLibrary is complete, because unique_ptr needs the
// full type to delete it.
SiteLibrary::SiteLibrary() = default;
SiteLibrary::~SiteLibrary() = default;
SiteLibrary::SiteLibrary(SiteLibrary&&) noexcept = default;
SiteLibrary& SiteLibrary::operator=(SiteLibrary&&) noexcept = default;

QString SiteLibrary::fileNameFor(const QString& stem) {
#if defined(_WIN32)
    return stem + QStringLiteral(".dll");
#else
    return stem + QStringLiteral(".so");
#endif
}

SiteLibrary SiteLibrary::load(const QString& what, const QString& programFolder,
                              const QString& fileName) {
    const QString path = QDir::toNativeSeparators(QDir(programFolder).absoluteFilePath(fileName));
    if (!QFileInfo(path).isFile())
        throw StationError(QStringLiteral("找不到%1%2").arg(what, path));
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        throw StationError(
            QStringLiteral("无法加载%1%2：%3").arg(what, path, library->errorString()));
    SiteLibrary loaded;
    loaded.m_what = what;
    loaded.m_filePath = path;
    loaded.m_library = std::move(library);
    return loaded;
}

SiteLibrary::FunctionPointer SiteLibrary::resolveFunction(const char* name) {
    if (!m_library)
        throw StationError(QStringLiteral("%1未加载").arg(m_what));
    const QFunctionPointer function = m_library->resolve(name);
    // A missing function unloads and drops the library, so afterwards isLoaded is false and every
    // further resolve raises the not-loaded error.
    if (function == nullptr) {
        m_library->unload();
        m_library.reset();
        throw StationError(
            QStringLiteral("%1%2中没有函数%3").arg(m_what, m_filePath, QString::fromLatin1(name)));
    }
    return function;
}
