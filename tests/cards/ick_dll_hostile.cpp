// A card-reader library that misbehaves at its interface, to show that the station's binding
// survives it. The kind asked for picks the misbehaviour:
//   "NULL"  answers 0 and sets both number pointers to null
//   "LONG"  answers 0 and points both at 4096 "A" characters with no terminator
//   "COPY"  answers 0 and copies its numbers into the texts it was handed
// ICK_ErrorString hands back a null pointer; ICK_DLL_BBH answers 7.
// Built with ICK_WITHOUT_ERROR_STRING it lacks ICK_ErrorString altogether.

#include <cstring>

#if defined(_WIN32) && !defined(_WIN64)
#define CALL __stdcall
#else
#define CALL
#endif
#if defined(_WIN32)
#define EXPORT __declspec(dllexport)
#else
#define EXPORT __attribute__((visibility("default")))
#endif

namespace {
struct Unterminated {
    char text[4096];
    char guard; // never read: the binding stops well before it
};
Unterminated unterminated;
} // namespace

extern "C" {

EXPORT unsigned char CALL ICK_DKH(const char*, int, const char*, const char* kind, char** number,
                                  char** innerNumber) {
    if (std::strcmp(kind, "NULL") == 0) {
        *number = nullptr;
        *innerNumber = nullptr;
        return 0;
    }
    if (std::strcmp(kind, "LONG") == 0) {
        std::memset(unterminated.text, 'A', sizeof unterminated.text);
        unterminated.guard = 'Z';
        *number = unterminated.text;
        *innerNumber = unterminated.text;
        return 0;
    }
    if (std::strcmp(kind, "COPY") == 0) {
        std::strcpy(*number, "COPIED1");
        std::strcpy(*innerNumber, "COPIED2");
        return 0;
    }
    return 23;
}

#ifndef ICK_WITHOUT_ERROR_STRING
EXPORT void CALL ICK_ErrorString(char** message, int, const char*, const char*) {
    *message = nullptr;
}
#endif

EXPORT int CALL ICK_DLL_BBH() {
    return 7;
}
}
