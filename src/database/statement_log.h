#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// Every statement the station sends, as written (the Oracle text, before the embedded
// engine adapts it), with its bound values and the connection's alias, while recording is
// switched on. It is off by default, so the station keeps no record of card numbers or patient
// ids; tests switch it on to see what was sent. The oldest entries go once the capacity is
// reached. Values bound as
// secret appear as "***"; connection parameters (passwords) are never statements and never
// appear here.
class StatementLog {
public:
    Q_DISABLE_COPY_MOVE(StatementLog)
    struct Entry {
        QString alias;
        QString sql;
        QList<QPair<QString, QVariant>> values; // name (upper case) and value
        bool withResult = false;                // opened (true) or executed (false)
    };

    static StatementLog& instance();

    // Off by default; switching it off keeps what was recorded until clear().
    void setRecording(bool on) { m_recording = on; }
    bool recording() const { return m_recording; }

    void append(Entry entry);
    QList<Entry> entries() const;
    // The statement texts only, oldest first.
    QStringList statements() const;
    // Entries whose text contains the fragment (any case).
    QList<Entry> matching(const QString& fragment) const;
    int size() const;
    void clear();
    void setCapacity(int capacity);
    int capacity() const { return m_capacity; }

private:
    StatementLog() = default;
    QList<Entry> m_entries;
    int m_first = 0; // ring start once full
    int m_capacity = 20000;
    bool m_recording = false;
};
