#pragma once

// Public interface of the card-reader library: three functions with C linkage, arguments on
// the stack and cleaned up by the library (__stdcall) on 32-bit Windows, texts as pointers to
// zero-terminated 8-bit (GBK) text.

#if defined(_WIN32) && !defined(_WIN64)
#define ICK_DLL_CALL __stdcall
#else
#define ICK_DLL_CALL
#endif

#if defined(_WIN32)
#define ICK_DLL_EXPORT __declspec(dllexport)
#else
#define ICK_DLL_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Reads the card on the reader at serial port `port` as a card of kind `kind`. `flag` is
// always "1". On 0 both number pointers point at texts owned by the library, valid until the
// next call for the same port. 23 and above: no card of that kind. Other codes: reader failure.
ICK_DLL_EXPORT unsigned char ICK_DLL_CALL ICK_DKH(const char* flag, int port, const char* model,
                                                  const char* kind, char** number,
                                                  char** innerNumber);

// Points *message at the library's text for a result code (valid until the next call).
ICK_DLL_EXPORT void ICK_DLL_CALL ICK_ErrorString(char** message, int code, const char* model,
                                                 const char* kind);

// The library's version.
ICK_DLL_EXPORT int ICK_DLL_CALL ICK_DLL_BBH(void);

#ifdef __cplusplus
}
#endif
