// lis-demo-db: builds the demo hospital database, optionally with a year of volume data.
//
//   lis-demo-db [--keys Keys.INI] [--today YYYYMMDD] [--volume ROWS] [--seed N] FILE
#include "core/station_error.h"
#include "demo_database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

// The exit status is 2 for a usage or argument problem, 1 when the build raises StationError, and
// 0 on success. Every argument check returns before BuildDemoDatabase runs, so a bad argument
// never touches the database file.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lis-demo-db"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds the demo hospital database of the report pickup station."));
    parser.addHelpOption();
    // Because this option has a default, parser.value always gives a path. Without --keys, the
    // existence check below looks for Keys.INI in the current working directory.
    const QCommandLineOption keysOption(
        QStringLiteral("keys"), QStringLiteral("Keys.INI of the site (default: ./Keys.INI)."),
        QStringLiteral("file"), QStringLiteral("Keys.INI"));
    const QCommandLineOption todayOption(
        QStringLiteral("today"), QStringLiteral("Day the demo dates count from (YYYYMMDD)."),
        QStringLiteral("date"));
    const QCommandLineOption volumeOption(
        QStringLiteral("volume"),
        QStringLiteral("Add volume data: this many laboratory request rows (e.g. 2000000)."),
        QStringLiteral("rows"), QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the volume data."),
                                        QStringLiteral("n"), QStringLiteral("20240601"));
    parser.addOptions({keysOption, todayOption, volumeOption, seedOption});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Database file to build."));
    parser.process(app);

    // Exactly one file must be given; none, or two or more, print the usage line and exit with 2.
    if (parser.positionalArguments().size() != 1) {
        err << "usage: lis-demo-db [--keys Keys.INI] [--today YYYYMMDD] [--volume ROWS] "
               "[--seed N] FILE\n";
        return 2;
    }
    const QString file = parser.positionalArguments().constFirst();

    DemoDatabaseOptions options;
    const QString keysPath = parser.value(keysOption);
    if (!QFileInfo::exists(keysPath)) {
        err << "lis-demo-db: " << keysPath << " not found (give the site's Keys.INI with --keys)\n";
        return 2;
    }
    options.keys = StationKeys::load(keysPath);
    // --today has no default, so options.today is set only when the option is given. "20240601" is
    // valid, while "2024-06-01" or "20241301" give an invalid date and exit with 2.
    if (parser.isSet(todayOption)) {
        options.today = QDate::fromString(parser.value(todayOption), u"yyyyMMdd");
        if (!options.today.isValid()) {
            err << "lis-demo-db: --today wants a date YYYYMMDD\n";
            return 2;
        }
    }
    bool ok = false;
    // The default "0" means no volume data. toLongLong rejects text that is not a number but
    // accepts a sign, which is why negative counts need their own test.
    options.volume.requestRows = parser.value(volumeOption).toLongLong(&ok);
    if (!ok || options.volume.requestRows < 0) {
        err << "lis-demo-db: --volume wants a number of rows\n";
        return 2;
    }
    // toUInt fails on text such as "-1" or "5000000000", so the seed always fits in an unsigned
    // int.
    options.volume.seed = parser.value(seedOption).toUInt(&ok);
    if (!ok) {
        err << "lis-demo-db: --seed wants a whole number\n";
        return 2;
    }

    // The timer spans the whole build and is printed in seconds with one decimal, so 12345 ms
    // prints as "12.3".
    QElapsedTimer timer;
    timer.start();
    try {
        const DemoDatabaseSummary summary = BuildDemoDatabase(file, options);
        out << "built " << file << " in " << QString::number(timer.elapsed() / 1000.0, 'f', 1)
            << " s: " << summary.patients << " patients, " << summary.requestRows
            << " request rows, " << summary.staff << " staff\n"
            << "schema account " << summary.schemaUser << " (hospital " << summary.hospitalId
            << "), first account " << summary.firstUser << "\n";
        const VolumeReport& v = summary.volume;
        // The volume lines appear only when the summary reports volume request rows. rate is rows
        // written per second of insertion: 3000000 rows in 60.0 s print as 50000 rows/s.
        if (v.requestRows > 0) {
            const double rate = v.rowsWritten() / v.insertSeconds;
            out << "volume: " << v.requestRows << " request rows in " << v.specimens
                << " specimens, " << v.patients << " patients, " << v.cards << " cards, "
                << v.results << " results, " << v.organisms << " organisms, " << v.sensitivities
                << " sensitivities\n"
                << "volume: " << v.rowsWritten() << " rows written in "
                << QString::number(v.insertSeconds, 'f', 1) << " s ("
                << QString::number(rate, 'f', 0) << " rows/s; "
                << QString::number(v.requestRows / v.insertSeconds, 'f', 0)
                << " request rows/s), indexes rebuilt in "
                << QString::number(v.indexSeconds, 'f', 1) << " s, statistics in "
                << QString::number(summary.analyzeSeconds, 'f', 1) << " s\n";
        }
    } catch (const StationError& e) {
        // StationError is the only exception caught. Its message goes to stderr, and status 1
        // separates build failures from argument errors.
        err << "lis-demo-db: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
