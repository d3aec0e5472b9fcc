#pragma once

// Makes this thread meet file permissions as an ordinary account does, for tests of read-only
// files and folders that run as root (CI does): root's effective capabilities to override file
// permissions are set aside while the object lives and put back when it goes. Nothing changes
// for an account that is not root, nor anywhere outside this thread.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ObeyFilePermissions {
public:
    ObeyFilePermissions() {
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        m_reduced = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~ObeyFilePermissions() {
        if (m_reduced)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    ObeyFilePermissions(const ObeyFilePermissions&) = delete;
    ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;

    // False when running as root and the capabilities could not be set aside (the test cannot
    // make a file read-only for itself then, and should say so).
    bool effective() const { return m_reduced || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_reduced = false;
};
