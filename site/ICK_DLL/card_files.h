#pragma once

// The simulated readers of the stand-in card-reader library, shared by the library and by the
// lis-demo-card tool.
//
// Settings file ICK_DLL.ini beside the library (a missing file or key gives the default):
//
//   [ICK_DLL]
//   CardFolder=cards     folder of the card files; relative paths start at the library's folder
//   Version=1            what ICK_DLL_BBH answers (decimal; 0 when the value is no number)
//   [Messages]
//   5=...                text of ICK_ErrorString for a result code (GBK), overriding built-ins
//
// Card file: one per port, "COM<port>.txt" in the card folder; its absence means no card.
// Lines KEY=VALUE (keys without regard to case, blanks around the key ignored, the value is
// every byte after "=" up to the line end, GBK), "#" or ";" starts a comment line:
//
//   KIND=SLE4442         card kind of the card on the reader
//   NUMBER=...           card number (at most 255 bytes); absent: the pointer is not touched
//   INNER=...            inner number (at most 255 bytes); absent: the pointer is not touched
//   CODE=5               result code 0 to 255 for a read of that kind (default 0); without
//                        KIND it is the answer for every kind (a reader fault)
//   MESSAGE=...          text of ICK_ErrorString for CODE after a read on this port
//
// An empty, oversized or malformed card file (unknown or repeated key, a line without "=",
// control characters, a CODE that is no number from 0 to 255, neither KIND nor CODE) is read
// as result code 9, never as a card.

#include <filesystem>
#include <map>
#include <string>

namespace ickdemo {

// Result codes of the stand-in.
enum ResultCode : int {
    CodeRead = 0,           // a card of the asked kind was read
    CodeCannotOpenPort = 1, // the port number is outside 1 to 255
    CodeBadArguments = 2,   // a null text, or a first argument other than "1"
    CodeBadCardFile = 9,    // the card file cannot be read as a card
    CodeNoCard = 23,        // no card on the reader
    CodeOtherKind = 24,     // the card on the reader is of another kind
};

constexpr int MaxPort = 255;
constexpr std::size_t MaxNumberLength = 255;
constexpr std::uintmax_t MaxCardFileSize = 4096;

struct Settings {
    std::filesystem::path cardFolder;
    int version = 1;
    std::map<int, std::string> messages; // [Messages] code -> text
};

// Reads ICK_DLL.ini in `libraryFolder`; never fails.
Settings readSettings(const std::filesystem::path& libraryFolder);

// Card file of a port.
std::filesystem::path cardFilePath(const Settings& settings, int port);

struct Card {
    bool hasKind = false;
    std::string kind;
    bool hasNumber = false;
    std::string number;
    bool hasInner = false;
    std::string inner;
    bool hasCode = false;
    int code = 0;
    bool hasMessage = false;
    std::string message;
};

struct ParsedCard {
    bool ok = false;
    Card card;
    std::string error; // what is wrong, in ASCII, when !ok
};

ParsedCard parseCard(const std::string& bytes);

// The file text of a card; parseCard gives the card back when every value is representable
// (no line breaks or control characters), which checkCard tells.
std::string formatCard(const Card& card);
std::string checkCard(const Card& card); // empty when the card can be written

// Reads a whole file of at most `limit` bytes. False when it is missing or cannot be read;
// `tooLarge` tells a file over the limit.
bool readFile(const std::filesystem::path& path, std::uintmax_t limit, std::string& bytes,
              bool& tooLarge);

// Replaces a file through a temporary file in the same folder, so that a reader never sees
// half a file. Returns an error text, empty on success.
std::string writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

} // namespace ickdemo
