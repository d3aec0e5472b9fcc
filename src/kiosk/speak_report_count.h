#pragma once

#include <QByteArray>
#include <QString>

class Station;

// The spoken report count. The station writes one sentence into the request file
// "InPutFile.txt" in the program folder and starts the site's speech program "Speak.exe" with
// the shell's open verb, without waiting for the speech.

// The sentence for a count text: "两" for "2", the count's digits otherwise.
QString ReportCountSentence(const QString& count);

// The command-line parameters handed to the speech program.
QString SpeechParameters();

// Writes the request and starts the speech program. True when it was started; false when the
// request could not be written, a leftover file could not be removed, or the program could not
// be started. Nothing is shown either way.
bool SpeakReportCount(Station& station, const QString& count);

// The same for any sentence of the kiosk (the request file holds it as one GBK line).
bool SpeakSentence(Station& station, const QString& sentence);
