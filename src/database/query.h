#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstring>
#include <memory>

class Connection;

// A value bound to a named parameter ":NAME" of a statement. Names compare without regard to
// case and without the colon. A secret value (a password or password form) is written to the
// statement log as "***".
struct BoundValue {
    QString name; // upper case, no colon
    QVariant value;
    bool secret = false;
};
using BoundValues = QList<BoundValue>;

// The value bound to a parameter name (upper case, no colon), or nullptr when none is.
inline const BoundValue* FindBoundValue(const BoundValues& values, const QString& name) {
    for (const BoundValue& v : values) {
        if (v.name == name)
            return &v;
    }
    return nullptr;
}

// The columns of a result: names as the database gives them, looked up without regard to case.
struct ResultColumns {
    QStringList names;
    QHash<QString, int> index; // upper-cased name -> position (first of equal names)
    int indexOf(const QString& name) const;
};

// One value of a result. Texts and blobs live in the result's arena; values of other kinds
// (the Oracle driver's dates) in its list of others.
struct ResultCell {
    enum Type : quint8 { Null, Integer, Real, Text, Blob, Other };
    Type type = Null;
    int length = 0; // bytes of a text or blob
    union {
        qint64 integer = 0;
        double real;
        qint64 offset; // into the arena (Text, Blob) or the others (Other)
    };
};

// A whole result held in memory, row after row. The values are kept compactly (texts as
// UTF-8 in one buffer) and become QVariants only when read.
struct ResultData {
    std::shared_ptr<const ResultColumns> columns;
    QVector<ResultCell> cells; // row-major
    QByteArray arena;
    QVector<QVariant> others;
    int rowCount = 0;

    int columnCount() const { return columns ? int(columns->names.size()) : 0; }
    // The value at a row and column as a QVariant: null, qlonglong, double, QString,
    // QByteArray or the driver's own kind.
    QVariant value(int row, int column) const;
    // Empties the result, keeping its buffers for the next one.
    void clear();

    void appendNull() { cells.append(ResultCell()); }
    void appendInteger(qint64 v) {
        ResultCell c;
        c.type = ResultCell::Integer;
        c.integer = v;
        cells.append(c);
    }
    void appendReal(double v) {
        ResultCell c;
        c.type = ResultCell::Real;
        c.real = v;
        cells.append(c);
    }
    void appendBytes(ResultCell::Type type, const char* data, int length) {
        ResultCell c;
        c.type = type;
        c.length = length;
        c.offset = arena.size();
        if (length > 0) {
            arena.resize(c.offset + length);
            std::memcpy(arena.data() + c.offset, data, size_t(length));
        }
        cells.append(c);
    }
    void appendVariant(const QVariant& v);
};

// One field of the current row. A field read where there is no current row (an empty result)
// is null: its text is empty, as the access layer gives it.
class Field {
public:
    Field(QString name, QVariant value) : m_name(std::move(name)), m_value(std::move(value)) {}
    const QString& name() const { return m_name; }
    const QVariant& value() const { return m_value; }
    bool isNull() const;
    // Text of the value: "" for null; whole numbers in decimal; dates and times as
    // "yyyy-MM-dd hh:mm:ss" (the embedded engine's date texts are returned as they are).
    QString asText() const;
    // Raises StationError for a text that is no whole number; null gives 0.
    qlonglong asInteger() const;
    double asFloat() const;
    // Dates and times, or texts "YYYY-MM-DD[ HH:MM:SS]" / "YYYYMMDD"; null gives an invalid
    // QDateTime; any other text raises StationError.
    QDateTime asDateTime() const;

private:
    QString m_name;
    QVariant m_value;
};

// A query object on a connection: statement lines run as one statement, named parameters,
// and either a result held fully in memory (open) or none (exec).
//
//   q.close(); q.clear(); q.add("select ... where BRID00=:id"); q.bindValue("id", id); q.open();
//
// Opening or executing on a closed connection opens the connection first, with the
// parameters it holds. Every statement is written to the StatementLog first when it records. Errors
// raise StationError with the database's message; the query is then closed.
class Query {
public:
    explicit Query(Connection& connection);
    ~Query();
    Q_DISABLE_COPY_MOVE(Query)

    Connection& connection() const { return *m_connection; }

    // Statement lines. clear() also forgets the bound values.
    void clear();
    void add(const QString& line);
    void add(const QStringList& lines);
    // The statement text: the lines joined with line feeds.
    const QString& sql() const { return m_sql; }
    const QStringList& lines() const { return m_lines; }

    // Binds a value to ":name" (name given with or without the colon, any case). An empty
    // text is bound as null, as the server treats it.
    void bindValue(const QString& name, const QVariant& value);
    // The same, for a password or password form: the statement log shows "***".
    void bindSecret(const QString& name, const QVariant& value);
    const BoundValues& boundValues() const { return m_values; }

    // Runs the statement and holds its whole result; the first row is current.
    void open();
    // Runs the statement without a result.
    void exec();
    // Rows the last exec changed (an update's matches), -1 when the engine cannot tell.
    int rowsAffected() const { return m_rowsAffected; }
    void close();
    bool isOpen() const { return m_open; }

    int recordCount() const { return m_result.rowCount; }
    bool isEmpty() const { return m_result.rowCount == 0; }
    void first();
    void next();
    void prior();
    bool eof() const { return m_row >= m_result.rowCount; }
    bool bof() const { return m_row <= 0; }
    // Current row, from 0; recordCount() when past the end.
    int recNo() const { return m_row; }
    void moveTo(int row);

    int fieldCount() const { return m_result.columnCount(); }
    QString fieldName(int index) const;
    // Position of a field by name (any case), -1 when there is none.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // Raises StationError for a field that is not in the result.
    Field fieldByName(const QString& name) const;
    Field field(int index) const;

    // Shortcuts for fieldByName(name).asText() and so on.
    QString asText(const QString& name) const { return fieldByName(name).asText(); }
    qlonglong asInteger(const QString& name) const { return fieldByName(name).asInteger(); }
    QDateTime asDateTime(const QString& name) const { return fieldByName(name).asDateTime(); }
    bool isNull(const QString& name) const { return fieldByName(name).isNull(); }
    // The raw value of a field of the current row (null QVariant when there is no row).
    QVariant value(int index) const;
    QVariant value(const QString& name) const;

private:
    friend class Connection;
    void run(bool withResult);
    void detachFromConnection() { m_connection = nullptr; }

    Connection* m_connection;
    QStringList m_lines;
    QString m_sql;
    BoundValues m_values;
    ResultData m_result;
    int m_row = 0;
    bool m_open = false;
    int m_rowsAffected = -1;
};
