#pragma once

class Station;

// Asks each configured reader, with its first card kind, whether a card lies on it. True only
// when every reader answers "no card" (the library's result 23); a card of another kind, a
// reader fault or a reader that cannot be called all count as "something there", so that the
// full reading runs and reports it. The station's health learns whether the readers answer.
bool ReadersReportNoCard(Station& station);
