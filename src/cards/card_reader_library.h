#pragma once

#include "core/site_library.h"

#include <QByteArray>
#include <QString>

// Calling convention of the site's card-reader library: the arguments go on the stack and the
// library cleans them up (__stdcall) on 32-bit Windows; elsewhere the platform's C convention.
#if defined(_WIN32) && !defined(_WIN64)
#define ICK_STDCALL __stdcall
#else
#define ICK_STDCALL
#endif

// The three functions of the card-reader library, resolved by name.
extern "C" {
using ICK_DKH_Function = unsigned char(ICK_STDCALL*)(const char* flag, int port, const char* model,
                                                     const char* kind, char** number,
                                                     char** innerNumber);
using ICK_ErrorString_Function = void(ICK_STDCALL*)(char** message, int code, const char* model,
                                                    const char* kind);
using ICK_DLL_BBH_Function = int(ICK_STDCALL*)();
}

// What card reading needs of a card reader. The station uses CardReaderLibrary; a test may put
// any implementation in its place.
class CardReader {
public:
    CardReader() = default;
    Q_DISABLE_COPY_MOVE(CardReader)
    // The answer of one read.
    struct Reading {
        quint8 code = 0;        // 0 read; 23 and above no card of that kind; else a failure
        QByteArray number;      // the text the first number pointer points at after the call
        QByteArray innerNumber; // the text the second number pointer points at after the call
    };

    virtual ~CardReader() = default;

    // Reads the card on the reader at `port` as a card of `kind`. Both numbers start as the
    // built-in text of 140 "0" characters, so a library that answers without setting them
    // leaves that text. Raises StationError when the reader cannot be called at all.
    virtual Reading readCard(int port, const QString& model, const QString& kind) = 0;

    // The library's message for a result code.
    virtual QString errorString(int code, const QString& model, const QString& kind) = 0;

    // The library's version.
    virtual int version() = 0;
};

// The site's card-reader library, loaded by name from the program folder: "ICK_DLL.dll" on
// Windows, "ICK_DLL.so" elsewhere. Texts cross as zero-terminated GBK text; texts that come
// back are read up to a bounded length, so a library that answers a null pointer or an
// unterminated text cannot make the station read without end.
class CardReaderLibrary final : public CardReader {
public:
    static constexpr int ZeroTextLength = 140;    // the built-in "0" text handed to ICK_DKH
    static constexpr int MaxNumberLength = 512;   // bytes read from a number pointer
    static constexpr int MaxMessageLength = 1024; // bytes read from a message pointer

    CardReaderLibrary();
    ~CardReaderLibrary() override;
    Q_DISABLE_COPY_MOVE(CardReaderLibrary)

    // File name of the library on this platform.
    static QString fileName();

    // Loads the library from `programFolder` and resolves the three functions. Raises
    // StationError naming the file, or the function that is missing; the object then stays
    // unloaded. Once loaded, the library stays loaded for the life of the process.
    void load(const QString& programFolder);

    bool isLoaded() const;
    QString filePath() const { return m_library.filePath(); }

    Reading readCard(int port, const QString& model, const QString& kind) override;
    QString errorString(int code, const QString& model, const QString& kind) override;
    int version() override;

private:
    void requireLoaded() const;

    SiteLibrary m_library;
    ICK_DKH_Function m_readCard = nullptr;
    ICK_ErrorString_Function m_errorString = nullptr;
    ICK_DLL_BBH_Function m_version = nullptr;
};

// Reads a text of at most `limit` bytes from a pointer handed back by a library: empty for a
// null pointer, cut at `limit` when no terminator comes first.
QByteArray ReadLibraryText(const char* text, int limit);
