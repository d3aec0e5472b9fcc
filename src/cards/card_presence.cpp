/*
 * Each reader is asked once through the station's CardReader, stopping at the first one that
 * reports anything other than the no-card code or throws, and each answer or throw updates the
 * station health.
 */
#include "cards/card_presence.h"

#include "cards/card_reader_library.h"
#include "cards/card_reading.h"
#include "core/station.h"
#include "core/station_error.h"
#include "core/station_health.h"

bool ReadersReportNoCard(Station& station) {
    CardReader* reader = station.cardReader.get();
    const ReaderConfiguration& readers = station.readers;
    if (!reader || readers.ReaderCount < 1)
        return false;
    // Readers without a port are skipped; e.g. ReaderCount 3 with two ports asks only readers 0
    // and 1.
    const int count = qMin(readers.ReaderCount, int(readers.ReaderPorts.size()));
    for (int r = 0; r < count; ++r) {
        // An empty kind list falls back to the reader's first kind.
        const QString kind = readers.ReaderKindLists[r].value(0, readers.ReaderFirstKinds[r]);
        try {
            const CardReader::Reading reading = reader->readCard(
                readers.ReaderPorts.at(std::size_t(r)), readers.ReaderModels[r], kind);
            station.health->setReaderAnswering(true);
            if (reading.code != CardNoKindFrom)
                return false;
        } catch (const StationError&) {
            station.health->setReaderAnswering(false);
            return false;
        }
    }
    return true;
}
