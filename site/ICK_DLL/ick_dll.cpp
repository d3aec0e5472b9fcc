// Stand-in for the site's card-reader library: simulates the readers on serial ports 1 to 255
// from card files (see card_files.h). Every call reads the settings and the card file afresh,
// so a card put on or taken off a reader is seen at the next read.

#include "ICK_DLL.h"
#include "card_files.h"

#include <array>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Texts handed to the caller stay valid after the call: one pair of buffers per port, one
// message buffer.
struct PortTexts {
    // Each buffer holds one text handed to the caller for this port; copyText cuts longer texts to
    // MaxNumberLength bytes plus the terminator.
    std::array<char, ickdemo::MaxNumberLength + 1> number{};
    std::array<char, ickdemo::MaxNumberLength + 1> inner{};
};
// Indexed directly by port, so slot 0 stays unused; ICK_DKH checks the range 1 to MaxPort before
// indexing. A pointer handed out keeps its text until the next read on the same port.
std::array<PortTexts, ickdemo::MaxPort + 1> portTexts;
// Every ICK_ErrorString call overwrites this one buffer, including text that a pointer returned
// earlier still shows.
std::array<char, 1200> messageText{};

// The answer of the last ICK_DKH call, for ICK_ErrorString.
int lastCode = -1;
std::string lastMessage;

// Folder of this library file; the settings file lies beside it.
std::filesystem::path libraryFolder() {
#if defined(_WIN32)
    HMODULE module = nullptr;
    // Finds the module that contains ICK_DLL_BBH, which is this library; the unchanged-refcount
    // flag means no FreeLibrary is needed. Each failure below falls back to the current folder.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ICK_DLL_BBH), &module))
        return std::filesystem::current_path();
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    // A length equal to the buffer size means the path was cut off.
    if (length == 0 || length >= path.size())
        return std::filesystem::current_path();
    path.resize(length);
    return std::filesystem::path(path).parent_path();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ICK_DLL_BBH), &info) == 0 || info.dli_fname == nullptr)
        return std::filesystem::current_path();
    std::error_code ec;
    // dli_fname may be relative; the error_code overload reports a failure instead of throwing.
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::filesystem::current_path() : path.parent_path();
#endif
}

// With N = 5, "abcdefg" becomes "abcd" followed by a zero byte.
template <std::size_t N> char* copyText(std::array<char, N>& buffer, const std::string& text) {
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
    return buffer.data();
}

// Every return of ICK_DKH passes through here, so ICK_ErrorString always sees the latest answer.
unsigned char answer(int code, std::string message = {}) {
    lastCode = code;
    lastMessage = std::move(message);
    return static_cast<unsigned char>(code);
}

// Built-in texts (GBK).
const char* builtInMessage(int code) {
    switch (code) {
    case ickdemo::CodeRead:
        return "\xb6\xc1\xbf\xa8\xb3\xc9\xb9\xa6"; // 读卡成功
    case ickdemo::CodeCannotOpenPort:
        return "\xb4\xf2\xbf\xaa\xb4\xae\xbf\xda\xca\xa7\xb0\xdc"; // 打开串口失败
    case ickdemo::CodeBadArguments:
        return "\xb5\xf7\xd3\xc3\xb2\xce\xca\xfd\xb4\xed\xce\xf3"; // 调用参数错误
    case ickdemo::CodeBadCardFile:
        return "\xbf\xa8\xce\xc4\xbc\xfe\xb8\xf1\xca\xbd\xb4\xed\xce\xf3"; // 卡文件格式错误
    case ickdemo::CodeNoCard:
        return "\xb6\xc1\xbf\xa8\xc6\xf7\xc9\xcf\xce\xde\xbf\xa8"; // 读卡器上无卡
    case ickdemo::CodeOtherKind:
        return "\xbf\xa8\xc0\xe0\xd0\xcd\xb2\xbb\xb7\xfb"; // 卡类型不符
    default:
        return "\xce\xb4\xd6\xaa\xb4\xed\xce\xf3"; // 未知错误
    }
}

} // namespace

extern "C" {

// Answers in this order: bad arguments, bad port, no card, oversized or malformed file, wrong
// kind, then the card's own code. The output pointers are written only when that code is CodeRead.
ICK_DLL_EXPORT unsigned char ICK_DLL_CALL ICK_DKH(const char* flag, int port, const char* model,
                                                  const char* kind, char** number,
                                                  char** innerNumber) {
    try {
        if (flag == nullptr || std::strcmp(flag, "1") != 0 || model == nullptr || kind == nullptr ||
            number == nullptr || innerNumber == nullptr)
            return answer(ickdemo::CodeBadArguments);
        if (port < 1 || port > ickdemo::MaxPort)
            return answer(ickdemo::CodeCannotOpenPort);

        // Read on every call, so a changed settings file or card folder counts from the next read
        // on.
        const ickdemo::Settings settings = ickdemo::readSettings(libraryFolder());
        const std::filesystem::path file = ickdemo::cardFilePath(settings, port);
        std::string bytes;
        bool tooLarge = false;
        // A failed read answers CodeNoCard; lis-demo-card takes a card off by deleting this file.
        if (!ickdemo::readFile(file, ickdemo::MaxCardFileSize, bytes, tooLarge))
            return answer(ickdemo::CodeNoCard);
        const std::string fileName = file.filename().string();
        if (tooLarge)
            return answer(ickdemo::CodeBadCardFile,
                          std::string(builtInMessage(ickdemo::CodeBadCardFile)) + " (" + fileName +
                              ": file too large)");
        const ickdemo::ParsedCard parsed = ickdemo::parseCard(bytes);
        if (!parsed.ok)
            return answer(ickdemo::CodeBadCardFile,
                          std::string(builtInMessage(ickdemo::CodeBadCardFile)) + " (" + fileName +
                              ", " + parsed.error + ")");

        const ickdemo::Card& card = parsed.card;
        // A card without a kind fits any requested kind; otherwise the bytes must match exactly.
        if (card.hasKind && card.kind != kind)
            return answer(ickdemo::CodeOtherKind);
        // A card can carry another code; the reader then reports it and leaves the caller's
        // pointers untouched.
        const int code = card.hasCode ? card.code : ickdemo::CodeRead;
        if (code == ickdemo::CodeRead) {
            PortTexts& texts = portTexts[static_cast<std::size_t>(port)];
            if (card.hasNumber)
                *number = copyText(texts.number, card.number);
            if (card.hasInner)
                *innerNumber = copyText(texts.inner, card.inner);
        }
        return answer(code, card.hasMessage ? card.message : std::string());
    } catch (...) {
        // Nothing may escape into a caller that knows nothing of C++ exceptions.
        return answer(ickdemo::CodeBadCardFile);
    }
}

ICK_DLL_EXPORT void ICK_DLL_CALL ICK_ErrorString(char** message, int code, const char* model,
                                                 const char* kind) {
    (void)model;
    (void)kind;
    if (message == nullptr)
        return;
    try {
        std::string text;
        // Uses the stored detail only for the code last answered: after CodeBadCardFile with a
        // "file too large" detail, asking for CodeBadCardFile gives that detail, while asking for
        // CodeNoCard gives the settings' or the built-in text.
        if (code == lastCode && !lastMessage.empty()) {
            text = lastMessage;
        } else {
            const ickdemo::Settings settings = ickdemo::readSettings(libraryFolder());
            const auto it = settings.messages.find(code);
            text = it != settings.messages.end() ? it->second : builtInMessage(code);
        }
        *message = copyText(messageText, text);
    } catch (...) {
        *message = copyText(messageText, builtInMessage(-1));
    }
}

// Reads the version from the settings file on each call, or 0 when that throws; its address also
// lets libraryFolder find this library.
ICK_DLL_EXPORT int ICK_DLL_CALL ICK_DLL_BBH(void) {
    try {
        return ickdemo::readSettings(libraryFolder()).version;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
