/*
 * Recognises the Commit and RollBack statements that the engines handle themselves, and hands out
 * unique Qt connection names.
 */
#include "database/engine.h"

#include <atomic>

TransactionCommand TransactionCommandOf(const QString& sql) {
    // " Commit ; " and "ROLLBACK" match; "commit work" does not.
    QStringView text = QStringView(sql).trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    if (text.compare(QLatin1String("commit"), Qt::CaseInsensitive) == 0)
        return TransactionCommand::Commit;
    if (text.compare(QLatin1String("rollback"), Qt::CaseInsensitive) == 0)
        return TransactionCommand::Rollback;
    return TransactionCommand::None;
}

QString NextQtConnectionName() {
    // The counter is atomic, so no two engines get the same name; the first name is station-db-1.
    static std::atomic<int> counter{0};
    return QStringLiteral("station-db-%1").arg(++counter);
}
