#pragma once

// The stand-in card-reader library as a site installs it: ICK_DLL and its ICK_DLL.ini in a
// folder, the card on each reader a text file in the folder's cards/ ("COM1.txt" for port 1)
// that the library reads as a real reader reads the card in it. The program using this defines
// ICK_DLL_PATH, the built stand-in.

#include "cards/card_kind_table.h"
#include "cards/card_reader_library.h"
#include "core/station.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

// Copies the stand-in library into the folder and writes its ICK_DLL.ini; false when a file
// could not be made there.
inline bool installSimulatedCardReader(const QString& folder) {
    const QDir dir(folder);
    const bool copied =
        QFile::copy(QStringLiteral(ICK_DLL_PATH), dir.filePath(CardReaderLibrary::fileName()));
    const bool configured = writeBytes(dir.filePath(QStringLiteral("ICK_DLL.ini")),
                                       "[ICK_DLL]\r\nCardFolder=cards\r\nVersion=1\r\n");
    return copied && configured;
}

// Installs the stand-in library in the folder and loads it (raises StationError as the site's
// library does when it cannot be loaded).
inline std::shared_ptr<CardReaderLibrary> loadSimulatedCardReader(const QString& folder) {
    installSimulatedCardReader(folder);
    auto library = std::make_shared<CardReaderLibrary>();
    library->load(folder);
    return library;
}

// The card file of the reader on the port.
inline QString simulatedCardFile(const QString& folder, int port = 1) {
    return QDir(folder).filePath(QStringLiteral("cards/COM%1.txt").arg(port));
}

// The text of a card file: the card's kind, its number and its inner number.
inline QString simulatedCardText(const QString& number, const QString& inner,
                                 const QString& kind = QStringLiteral("SLE4442")) {
    return QStringLiteral("KIND=%1\r\nNUMBER=%2\r\nINNER=%3\r\n").arg(kind, number, inner);
}

// Puts a card on the reader at the port; false when the file could not be written.
inline bool putSimulatedCard(const QString& folder, const QString& number, const QString& inner,
                             int port = 1) {
    return writeGbk(simulatedCardFile(folder, port), simulatedCardText(number, inner));
}

// Takes the card off the reader at the port.
inline void removeSimulatedCard(const QString& folder, int port = 1) {
    QFile::remove(simulatedCardFile(folder, port));
}

// The station with one reader: port 1, an MW-RD-SD reader for every card kind, and the reader
// configuration built from the database's card kinds.
inline void configureOneSimulatedReader(Station& station, TfrmDB& db) {
    station.site.ICK.COM = QStringLiteral("1;");
    station.site.ICK.ICKJ = QStringLiteral("MW-RD-SD;");
    station.site.ICK.BRKL = QStringLiteral("ALL;");
    BuildReaderConfiguration(station, db);
}
