/*
 * Wraps the site's card-reader library. load resolves the three entry points and keeps them beside
 * the loaded library. Every call first checks that the library is loaded, converts model and kind
 * to GBK, and reads the text that comes back through ReadLibraryText with a bounded length.
 */
#include "cards/card_reader_library.h"

#include "core/station_error.h"
#include "platform/gbk.h"

#include <algorithm>
#include <array>

QByteArray ReadLibraryText(const char* text, int limit) {
    if (text == nullptr)
        return {};
    int length = 0;
    // Stops at the terminator or at limit; e.g. an unterminated text of 600 bytes with limit 512
    // yields 512 bytes.
    while (length < limit && text[length] != '\0')
        ++length;
    return QByteArray(text, length);
}

CardReaderLibrary::CardReaderLibrary() = default;

CardReaderLibrary::~CardReaderLibrary() = default;

QString CardReaderLibrary::fileName() {
    return SiteLibrary::fileNameFor(QStringLiteral("ICK_DLL"));
}

void CardReaderLibrary::load(const QString& programFolder) {
    SiteLibrary library =
        SiteLibrary::load(QStringLiteral("读卡动态连接库"), programFolder, fileName());
    const auto readCard = library.resolve<ICK_DKH_Function>("ICK_DKH");
    const auto errorText = library.resolve<ICK_ErrorString_Function>("ICK_ErrorString");
    const auto version = library.resolve<ICK_DLL_BBH_Function>("ICK_DLL_BBH");

    // The members are assigned only after every resolve has returned, so a throwing resolve
    // changes nothing.
    m_library = std::move(library);
    m_readCard = readCard;
    m_errorString = errorText;
    m_version = version;
}

bool CardReaderLibrary::isLoaded() const {
    return m_library.isLoaded();
}

void CardReaderLibrary::requireLoaded() const {
    if (!isLoaded())
        throw StationError(QStringLiteral("读卡动态连接库%1未加载").arg(fileName()));
}

CardReader::Reading CardReaderLibrary::readCard(int port, const QString& model,
                                                const QString& kind) {
    requireLoaded();
    // The built-in text both pointers start at: 140 "0" characters. The buffer is writable and
    // has room beyond the terminator, so a library that copies its number into the text it was
    // given instead of moving the pointer neither faults nor overruns it.
    std::array<char, MaxNumberLength + 1> numberText{};
    std::fill_n(numberText.begin(), ZeroTextLength, '0');
    // This is a separate copy, so the library writing into one buffer leaves the other unchanged.
    std::array<char, MaxNumberLength + 1> innerText = numberText;
    char* number = numberText.data();
    char* innerNumber = innerText.data();

    // Kept alive until the call returns, so the pointers handed to the library stay valid.
    const QByteArray modelText = ToGbk(model);
    const QByteArray kindText = ToGbk(kind);
    Reading reading;
    reading.code =
        m_readCard("1", port, modelText.constData(), kindText.constData(), &number, &innerNumber);
    // The pointers may now point at the library's own text or still at the local buffers; both
    // cases are read up to MaxNumberLength.
    reading.number = ReadLibraryText(number, MaxNumberLength);
    reading.innerNumber = ReadLibraryText(innerNumber, MaxNumberLength);
    return reading;
}

QString CardReaderLibrary::errorString(int code, const QString& model, const QString& kind) {
    requireLoaded();
    const QByteArray modelText = ToGbk(model);
    const QByteArray kindText = ToGbk(kind);
    // Starts null, so a library that sets nothing yields an empty message.
    char* message = nullptr;
    m_errorString(&message, code, modelText.constData(), kindText.constData());
    return FromGbk(ReadLibraryText(message, MaxMessageLength));
}

int CardReaderLibrary::version() {
    requireLoaded();
    return m_version();
}
