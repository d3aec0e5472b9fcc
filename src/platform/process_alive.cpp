#include "platform/process_alive.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#endif

bool ProcessIsRunning(qint64 processId) {
    if (processId <= 0)
        return false;
#if defined(Q_OS_WIN)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processId));
    if (process == nullptr)
        return false;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Signal 0 checks for the process without sending anything; EPERM means it exists but
    // belongs to someone else.
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
#endif
}
