/*
 * Implements the platform services on Windows with Win32 and Winsock calls: a host name lookup for
 * the IPv4 address, a Toolhelp snapshot for process names, a window class lookup, the local clock
 * setter and ShellExecute for opening files. Each method converts Qt texts to wide strings where
 * needed and keeps no state between calls.
 */
#include "platform/platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// The order matters: winsock2.h before windows.h, and windows.h before the headers that use
// its types. Each stands in a block of its own so that include sorting keeps the order.
#include <winsock2.h>

#include <ws2tcpip.h>

#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <string>

namespace {

// Wide, NUL-terminated copy of a text for the W functions.
std::wstring wide(const QString& text) {
    // The std::wstring's c_str() supplies the terminator the W functions need.
    return text.toStdWString();
}

class WindowsPlatform : public Platform {
public:
    QString localIPv4() override {
        WSADATA data;
        // Winsock must be started before gethostname and getaddrinfo; a successful start is
        // matched by the cleanup at the end, whatever the lookup found.
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return {};
        QString result;
        char name[256] = {};
        // One byte is held back so the zero-filled buffer stays terminated even when the name
        // fills the rest.
        if (gethostname(name, static_cast<int>(sizeof(name) - 1)) == 0) {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            if (getaddrinfo(name, nullptr, &hints, &list) == 0) {
                for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
                    // Entries too short for an IPv4 socket address are skipped before the cast
                    // below reads one.
                    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr ||
                        entry->ai_addrlen < sizeof(sockaddr_in))
                        continue;
                    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
                    char text[INET_ADDRSTRLEN] = {};
                    // The first IPv4 address that converts to text wins, and the loop stops there.
                    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr) {
                        result = QString::fromLatin1(text);
                        break;
                    }
                }
                freeaddrinfo(list);
            }
        }
        WSACleanup();
        return result;
    }

    QStringList runningProcesses() override {
        // The snapshot names each process by its executable's file name (szExeFile).
        QStringList result;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return result;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        if (Process32FirstW(snapshot, &entry)) {
            do {
                // The last character is forced to zero so the conversion stops inside the array.
                entry.szExeFile[MAX_PATH - 1] = L'\0';
                const QString executable = QString::fromWCharArray(entry.szExeFile);
                if (!executable.isEmpty())
                    result.append(executable);
                // dwSize is set again before each next call, which reads it to learn the
                // structure's size.
                entry.dwSize = sizeof(entry);
            } while (Process32NextW(snapshot, &entry));
        }
        // The snapshot is closed whether or not any process was listed.
        CloseHandle(snapshot);
        return result;
    }

    bool topLevelWindowExists(const QString& className) override {
        if (className.isEmpty())
            return false;
        const std::wstring name = wide(className);
        return FindWindowW(name.c_str(), nullptr) != nullptr;
    }

    bool setLocalTime(const QDateTime& localTime) override {
        if (!localTime.isValid())
            return false;
        const QDate date = localTime.date();
        const QTime time = localTime.time();
        // SYSTEMTIME holds only the years 1601 to 30827, so other years are refused before the
        // casts to WORD.
        if (date.year() < 1601 || date.year() > 30827)
            return false;
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(date.year());
        st.wMonth = static_cast<WORD>(date.month());
        st.wDay = static_cast<WORD>(date.day());
        st.wHour = static_cast<WORD>(time.hour());
        st.wMinute = static_cast<WORD>(time.minute());
        st.wSecond = static_cast<WORD>(time.second());
        st.wMilliseconds = static_cast<WORD>(time.msec());
        // Needs the right to change the system time; a refusal is the caller's business.
        return SetLocalTime(&st) != FALSE;
    }

    bool shellOpen(const QString& file, const QString& parameters,
                   const QString& workingFolder) override {
        if (file.isEmpty())
            return false;
        QString target = file;
        // A relative name is made absolute only when it exists under the working folder; otherwise
        // it goes to ShellExecute unchanged.
        if (!workingFolder.isEmpty() && QDir::isRelativePath(file)) {
            const QFileInfo local(QDir(workingFolder), file);
            if (local.exists())
                target = local.absoluteFilePath();
        }
        const std::wstring wideFile = wide(QDir::toNativeSeparators(target));
        const std::wstring wideParameters = wide(parameters);
        // Empty parameters and an empty folder are passed as null below rather than as empty wide
        // strings.
        const std::wstring wideFolder = wide(QDir::toNativeSeparators(workingFolder));
        // Shown without being activated, so the station's window keeps the focus.
        const HINSTANCE started = ShellExecuteW(
            nullptr, L"open", wideFile.c_str(),
            parameters.isEmpty() ? nullptr : wideParameters.c_str(),
            workingFolder.isEmpty() ? nullptr : wideFolder.c_str(), SW_SHOWNOACTIVATE);
        // Values of 32 and below are error codes.
        return reinterpret_cast<INT_PTR>(started) > 32;
    }
};

} // namespace

std::unique_ptr<Platform> CreateSystemPlatform() {
    return std::make_unique<WindowsPlatform>();
}
