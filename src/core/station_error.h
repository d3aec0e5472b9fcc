#pragma once

#include <QString>
#include <exception>

// The error every operation of the station raises. Its message is the text shown to the user
// (and, for start-up failures, appended to "初始化失败！").
class StationError : public std::exception {
public:
    explicit StationError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
