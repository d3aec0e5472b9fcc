#pragma once

#include <QString>
#include <memory>

class QLibrary;

// A library of the site in the program folder (the card-reader library, the report library):
// found by its file name, loaded, and its functions resolved by name. `what` names the library
// in the station's messages ("读卡动态连接库", "报告打印动态连接库"); every failure raises
// StationError in those words, naming the file or the missing function. Once loaded, the
// library stays loaded for the life of the process.
class SiteLibrary final {
public:
    SiteLibrary();
    ~SiteLibrary();
    SiteLibrary(const SiteLibrary&) = delete;
    SiteLibrary& operator=(const SiteLibrary&) = delete;
    SiteLibrary(SiteLibrary&&) noexcept;
    SiteLibrary& operator=(SiteLibrary&&) noexcept;

    // The file name of a library on this platform: "stem.dll" on Windows, "stem.so" elsewhere.
    static QString fileNameFor(const QString& stem);

    // Loads `fileName` from `programFolder`. Raises StationError: "找不到<what><path>" when the
    // file is not there, "无法加载<what><path>：<reason>" when it does not load.
    static SiteLibrary load(const QString& what, const QString& programFolder,
                            const QString& fileName);

    // The function `name`; raises "<what><path>中没有函数<name>" and unloads the library when it
    // has none.
    template <typename Function> Function resolve(const char* name) {
        return reinterpret_cast<Function>(resolveFunction(name));
    }

    bool isLoaded() const { return m_library != nullptr; }
    const QString& filePath() const { return m_filePath; }

private:
    using FunctionPointer = void (*)();
    FunctionPointer resolveFunction(const char* name);

    QString m_what;
    QString m_filePath;
    std::unique_ptr<QLibrary> m_library;
};
