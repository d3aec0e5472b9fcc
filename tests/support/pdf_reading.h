#pragma once

// Readers of the PDF files the station prints, through poppler's pdftotext and pdfinfo, as a
// person checking the paper would read them.

#include <QDir>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// The text of a PDF as pdftotext reads it; with layout the words keep their places on the
// page (a table row stays on one line), without it the text comes in reading order.
inline QString pdfText(const QString& path, bool layout) {
    QStringList arguments{path, QStringLiteral("-")};
    if (layout)
        arguments.prepend(QStringLiteral("-layout"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Number of pages of a PDF (0 when it cannot be read).
inline int pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// One word of a PDF page with its box in millimetres from the page's top left corner.
struct PdfWord {
    int page;
    QString text;
    double left, top, right, bottom;
};

inline QList<PdfWord> pdfWords(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    QList<PdfWord> words;
    QXmlStreamReader xml(p.readAllStandardOutput());
    int page = 0;
    constexpr double mmPerPoint = 25.4 / 72;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            PdfWord w{page,
                      QString(),
                      a.value(QLatin1String("xMin")).toDouble() * mmPerPoint,
                      a.value(QLatin1String("yMin")).toDouble() * mmPerPoint,
                      a.value(QLatin1String("xMax")).toDouble() * mmPerPoint,
                      a.value(QLatin1String("yMax")).toDouble() * mmPerPoint};
            w.text = xml.readElementText();
            words.append(w);
        }
    }
    return words;
}

// The first word that is `text`, else the first that contains it, else a word with page 0.
inline PdfWord findWord(const QList<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words) {
        if (w.text == text)
            return w;
    }
    for (const PdfWord& w : words) {
        if (w.text.contains(text))
            return w;
    }
    return PdfWord{0, QString(), 0, 0, 0, 0};
}

// The names of the PDF files in a folder, oldest name first.
inline QStringList pdfFileNames(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// The paths of the PDF files in a folder, oldest name first.
inline QStringList pdfFiles(const QString& folder) {
    QStringList files;
    for (const QString& name : pdfFileNames(folder))
        files.append(QDir(folder).filePath(name));
    return files;
}
