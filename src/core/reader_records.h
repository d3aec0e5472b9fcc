#pragma once

#include <QString>
#include <QStringList>
#include <array>

// Model codes of the readers, one per reader 1 to 4, exactly as written in [ICK] ICKJ.
struct taICKJ {
    std::array<QString, 4> items;
    QString& operator[](int reader) { return items.at(static_cast<std::size_t>(reader)); }
    const QString& operator[](int reader) const {
        return items.at(static_cast<std::size_t>(reader));
    }
};

// Raw card-kind groups of [ICK] BRKL, one per reader, not expanded (for example
// "SLE4442,YB-FZYB").
struct taICKL {
    std::array<QString, 4> items;
    QString& operator[](int reader) { return items.at(static_cast<std::size_t>(reader)); }
    const QString& operator[](int reader) const {
        return items.at(static_cast<std::size_t>(reader));
    }
};

// Expanded card-kind lists, one per reader; a list read from a group ends with "END".
struct taaICKL {
    std::array<QStringList, 4> items;
    QStringList& operator[](int reader) { return items.at(static_cast<std::size_t>(reader)); }
    const QStringList& operator[](int reader) const {
        return items.at(static_cast<std::size_t>(reader));
    }
};

// The marker that ends every kind list.
inline QString EndOfKinds() {
    return QStringLiteral("END");
}

// The card readers of the station, built once at start from Login.INI [ICK] and the card-kind
// table; card reading overwrites ActiveKinds, CurrentPort and CurrentModel at every read.
//
// Kind lists are not capped: a reader whose groups expand to more than nine kinds keeps every
// kind, and ActiveKinds grows with the list it is given (it always ends with "END").
struct ReaderConfiguration {
    int ReaderCount = 1;
    std::array<int, 4> ReaderPorts{};
    taICKJ ReaderModels;
    taaICKL ReaderKindLists;
    taICKL ReaderFirstKinds;
    QStringList ActiveKinds = QStringList(10, EndOfKinds());
    int CurrentPort = 0;
    QString CurrentModel;
};
