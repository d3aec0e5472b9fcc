// Kiosks left running as a hospital runs them, as real lis-station processes on demo sites.
//
//   bench_unattended soak [--cycles N] [--pause-percent P]
//       One kiosk, N card visits (default 300) by the demo patient, his counts reset between
//       visits so that each visit prints his five reports and a receipt. Prints the kiosk's
//       resident memory (VmRSS) and open descriptors at the start, every 50 visits and at the
//       end, and the time a visit takes.
//   bench_unattended fleet [--rounds N] [--kiosks K] [--hold-ms MS] [--pause-percent P]
//       K kiosks (default 4) on one database, N rounds (default 50) of the same card put on
//       every reader at once while another connection holds the write lock for MS ms (default
//       2500); before each round every report and the receipt may be printed once more. Prints
//       the double prints (a job printed more than once in a round), counts above the limit,
//       counts without their PDF and PDFs without their count; all must be 0.
//
// Pauses run at P percent (default 2) through Login.INI [TEST] PAUSEPERCENT.

#include "unattended/kiosk_fleet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace fleet;

namespace {

constexpr int kStartMs = 60000;
constexpr int kVisitMs = 60000;

int option(const QStringList& args, const char* name, int fallback) {
    const int at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

qint64 residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

int openDescriptors(qint64 pid) {
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

void clearFolder(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

int fail(const QString& why) {
    std::fprintf(stderr, "bench_unattended: %s\n", qPrintable(why));
    return 1;
}

int soak(const QStringList& args, const QString& root) {
    const int cycles = option(args, "--cycles", 300);
    const int percent = option(args, "--pause-percent", 2);
    SharedDatabase db(root + QStringLiteral("/hospital.db"));
    Kiosk kiosk(root + QStringLiteral("/kiosk"), db.path(), percent);
    if (!kiosk.start())
        return fail(QStringLiteral("the station did not start"));
    QString why;
    if (!kiosk.waitUntilIdle(kStartMs, &why))
        return fail(why);
    const qint64 pid = kiosk.pid();
    // One visit first, so that the start figures include what the first print loads once.
    db.setCounts(0);
    if (kiosk.visit(kVisitMs, &why) != QLatin1String("printed"))
        return fail(QStringLiteral("first visit: ") + why);
    // Every later visit must print as much as the first.
    const int perVisit = readPrintedFolder(kiosk.printedFolder()).total();
    clearFolder(kiosk.printedFolder());
    const qint64 rssStart = residentKb(pid);
    const int fdStart = openDescriptors(pid);
    std::printf("soak: %d visits, pauses at %d%%\n", cycles, percent);
    std::printf("  start   VmRSS %6lld kB  descriptors %3d\n", rssStart, fdStart);
    int printed = 0;
    int otherOutcomes = 0;
    int pdfs = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= cycles; ++i) {
        db.setCounts(0);
        const QString outcome = kiosk.visit(kVisitMs, &why);
        if (outcome.isEmpty())
            return fail(QStringLiteral("visit %1: %2").arg(i).arg(why));
        if (outcome == QLatin1String("printed"))
            ++printed;
        else
            ++otherOutcomes;
        pdfs += readPrintedFolder(kiosk.printedFolder()).total();
        clearFolder(kiosk.printedFolder());
        if (i % 50 == 0)
            std::printf("  %4d    VmRSS %6lld kB  descriptors %3d\n", i, residentKb(pid),
                        openDescriptors(pid));
        std::fflush(stdout);
    }
    const qint64 elapsed = clock.elapsed();
    const qint64 rssEnd = residentKb(pid);
    const int fdEnd = openDescriptors(pid);
    std::printf("  end     VmRSS %6lld kB  descriptors %3d\n", rssEnd, fdEnd);
    std::printf("  VmRSS change %+lld kB, descriptors change %+d\n", rssEnd - rssStart,
                fdEnd - fdStart);
    std::printf("  visits printed %d, other outcomes %d, PDFs %d (%d a visit expected: %d)\n",
                printed, otherOutcomes, pdfs, perVisit, perVisit * cycles);
    std::printf("  %.2f s a visit (polling every 2 s included)\n",
                double(elapsed) / 1000.0 / cycles);
    kiosk.stopNow();
    return otherOutcomes == 0 && pdfs == perVisit * cycles ? 0 : 2;
}

int fleetRun(const QStringList& args, const QString& root) {
    const int rounds = option(args, "--rounds", 50);
    const int count = option(args, "--kiosks", 4);
    const int holdMs = option(args, "--hold-ms", 2500);
    const int percent = option(args, "--pause-percent", 2);
    SharedDatabase db(root + QStringLiteral("/hospital.db"));
    const int limit = db.limit();
    std::vector<std::unique_ptr<Kiosk>> kiosks;
    for (int i = 0; i < count; ++i) {
        kiosks.push_back(std::make_unique<Kiosk>(root + QStringLiteral("/kiosk%1").arg(i + 1),
                                                 db.path(), percent));
        if (!kiosks.back()->start())
            return fail(QStringLiteral("kiosk %1 did not start").arg(i + 1));
    }
    QString why;
    for (auto& k : kiosks) {
        if (!k->waitUntilIdle(kStartMs, &why))
            return fail(why);
    }
    std::printf("fleet: %d kiosks, %d rounds, write lock held %d ms a round, limit %d\n", count,
                rounds, holdMs, limit);
    int doublePrints = 0;
    int aboveLimit = 0;
    int countedWithoutPdf = 0;
    int pdfWithoutCount = 0;
    int broken = 0;
    int printedJobs = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= rounds; ++round) {
        db.setCounts(limit - 1);
        const QHash<QString, int> before = db.counts();
        const QDateTime since = nextVisitTime(kiosks);
        for (auto& k : kiosks)
            k->putCard();
        if (holdMs > 0) {
            SqliteDb holder(db.path());
            holder.exec("BEGIN IMMEDIATE");
            QThread::msleep(static_cast<unsigned long>(holdMs));
            holder.exec("ROLLBACK");
        }
        for (auto& k : kiosks) {
            if (k->waitForPickup(since, kVisitMs, &why).isEmpty())
                return fail(QStringLiteral("round %1: %2").arg(round).arg(why));
            k->removeCard();
        }
        PrintedFiles printed;
        for (auto& k : kiosks) {
            printed.add(readPrintedFolder(k->printedFolder()));
            clearFolder(k->printedFolder());
        }
        const QHash<QString, int> after = db.counts();
        broken += printed.broken.size();
        // Every job one print below the limit: each may come out once this round.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const int made = printed.pdfs.value(it.key());
            const int raised = after.value(it.key()) - it.value();
            if (it.value() != limit - 1)
                continue;
            printedJobs += made;
            if (made > 1)
                doublePrints += made - 1;
            if (after.value(it.key()) > limit)
                ++aboveLimit;
            if (raised > made)
                countedWithoutPdf += raised - made;
            if (made > raised)
                pdfWithoutCount += made - raised;
        }
        if (round % 10 == 0)
            std::printf("  round %d: double prints %d, counts above the limit %d\n", round,
                        doublePrints, aboveLimit);
        std::fflush(stdout);
    }
    std::printf("  %.1f s a round\n", double(clock.elapsed()) / 1000.0 / rounds);
    std::printf("  jobs printed %d (%.1f a round)\n", printedJobs, double(printedJobs) / rounds);
    std::printf("  double prints %d\n  counts above the limit %d\n", doublePrints, aboveLimit);
    std::printf("  counted without PDF %d\n  PDF without count %d\n  broken files %d\n",
                countedWithoutPdf, pdfWithoutCount, broken);
    for (auto& k : kiosks)
        k->stopNow();
    return doublePrints + aboveLimit + countedWithoutPdf + pdfWithoutCount + broken == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode != QLatin1String("soak") && mode != QLatin1String("fleet"))
        return fail(QStringLiteral("usage: bench_unattended soak|fleet [options]"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    return mode == QLatin1String("soak") ? soak(args, dir.path()) : fleetRun(args, dir.path());
}
