#pragma once

// A demo site in a temporary folder (support/demo_folder.h) set up as the start-up finds it:
// a signed-in system and operator, a morning clock and a Login.INI pointing at the demo
// database. Tests of the start-up, the connection, the error dialog and the windows run on it.

#include "core/station_error.h"
#include "platform/gbk.h"
#include "signin/password_forms.h"
#include "support/demo_folder.h"
#include "test_support.h"

#include <QtTest>

struct DemoSite : DemoFolder {
    DemoSite() {
        station.SystemCode = QStringLiteral("A");
        station.OperatorName = QStringLiteral("GUEST");
        // In the busy morning hours the start-up leaves old session rows alone.
        station.clock = std::make_unique<FixedClock>(QDateTime(testToday(), QTime(8, 0, 0)));
        writeLogin(QStringLiteral("[MAIN]\nSERVERNAME=sqlite:demo.db\nUSERNAME=kx_Hospital\n"));
        // Like the demo site, the station's own jobs go to PDF files, not to a print spooler
        // (tests of the spooler start one of their own and clear this).
        station.site.PRINT.PDFDIR = QStringLiteral("printed");
    }

    void writeLogin(const QString& text) {
        QVERIFY(writeGbk(station.programFile(QStringLiteral("Login.INI")), text));
    }

    PasswordKeys keys() const { return PasswordKeys::fromStationKeys(station.keys); }

    void writeFirstLogin(const QString& user, const QString& pass) {
        const QByteArray name = ScramblePair(ToGbk(station.keys.NameFirst), ToGbk(user), keys());
        const QByteArray password =
            ScramblePair(ToGbk(station.keys.PassFirst), ToGbk(pass), keys());
        QVERIFY(writeBytes(station.programFile(QStringLiteral("FirstLogin.INI")),
                           "[MAIN]\r\nFirstName=" + name + "\r\nFirstPass=" + password + "\r\n"));
    }

    // Runs statements on the database directly; a failure fails the test with SQLite's message.
    void sql(const QString& statements) const {
        try {
            DemoFolder::sql(statements);
        } catch (const StationError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }
};
