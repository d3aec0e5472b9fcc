#pragma once

#include <QString>

// True when a database error says the session itself is gone (the server or the embedded
// database's file went away, the network dropped), so that closing the connection and opening
// it again may help; false for an error of the statement.
inline bool IsConnectionLost(const QString& message) {
    static const char* const codes[] = {"ORA-03113", "ORA-03114", "ORA-03135", "ORA-12541",
                                        "ORA-12170", "ORA-01012", "ORA-02396"};
    for (const char* code : codes) {
        if (message.contains(QLatin1String(code)))
            return true;
    }
    return false;
}
