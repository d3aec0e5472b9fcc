/*
 * Supplies the receipt data set used when no database is queried. The built-in row has the
 * frxDB_yw_S name and one fixed row. The file variant starts from that row, refuses a file that is
 * too large, strips a UTF-8 byte order mark and decodes strictly. It then reads the text line by
 * line, each NAME=VALUE line overriding or extending the row.
 */
#include "sample_row.h"

#include "core/station_error.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

// Largest sample file read; a row of a dozen values is a few hundred bytes.
constexpr qint64 MaxSampleFileBytes = 64 * 1024;

// Only "\n" and "\\" are escapes. Any other backslash, and a trailing one, stays as written, so
// "a\tb" keeps its backslash and t.
QString unescape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == QLatin1Char('n')) {
                out.append(QLatin1Char('\n'));
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out.append(next);
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

} // namespace

LayoutDataSet SampleReceiptRow() {
    LayoutDataSet data;
    data.name = QStringLiteral("frxDB_yw_S");
    data.columns =
        QStringList{"YYMC00", "TXM000", "BRID00", "BRXM00", "XB0000", "NL0000", "ZYHGHH",
                    "BQMC00", "CH0000", "SQKSMC", "THYY00", "BBSDRQ", "BBSDSJ", "THRXM0"};
    // Values follow the columns above in order; the first, YYMC00, is left empty.
    data.rows.append(QStringList{
        QString(), QStringLiteral("100000000105"), QStringLiteral("1000001"),
        QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("45岁"),
        QStringLiteral("MZ20260001"), QStringLiteral("内科门诊"), QStringLiteral("12"),
        QStringLiteral("内科门诊"), QStringLiteral("标本溶血，请重新采集"),
        QStringLiteral("20261213"), QStringLiteral("09:05:00"), QStringLiteral("李检验")});
    return data;
}

LayoutDataSet SampleReceiptRowFromFile(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StationError(QStringLiteral("无法读取样例文件%1：%2").arg(shown, file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > MaxSampleFileBytes)
        throw StationError(QStringLiteral("样例文件%1过大（%2字节，最多%3字节）")
                               .arg(shown)
                               .arg(file.size())
                               .arg(MaxSampleFileBytes));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // With a stateless decoder, an invalid byte sequence sets hasError, so a file in another
    // encoding is refused rather than shown garbled.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        throw StationError(QStringLiteral("样例文件%1不是UTF-8编码").arg(shown));

    // Starting from the built-in row lets a file name only the columns it changes.
    LayoutDataSet data = SampleReceiptRow();
    QStringList& row = data.rows.first();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The line number reported below counts blank and comment lines too, so it matches the
        // file as seen in an editor.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = line.left(equals).trimmed();
        // For a line without "=", left(-1) yields the whole line as the name, so the test on
        // equals is what catches it.
        if (equals < 0 || name.isEmpty())
            throw StationError(QStringLiteral("样例文件%1第%2行不是“列名=值”：%3")
                                   .arg(shown)
                                   .arg(n + 1)
                                   .arg(line.left(60)));
        // Only the name is trimmed: spaces after "=" stay part of the value.
        const QString value = unescape(line.mid(equals + 1));
        const int column = data.columnIndex(name);
        if (column >= 0) {
            row[column] = value;
        } else {
            // An unknown name is appended upper-cased, with its value added at the row's end, so
            // columns and row stay the same length.
            data.columns.append(name.toUpper());
            row.append(value);
        }
    }
    return data;
}
