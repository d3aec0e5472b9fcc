#pragma once

#include "cards/reader_configuration.h"

class Query;
class Station;
class TfrmDB;

// The card-kind questions of the reader configuration asked of IC_KLDM00 in the hospital
// database, on the given query (the data module's qryGeneral). Database errors raise
// StationError and reach the caller.
class DatabaseCardKinds final : public CardKindSource {
public:
    explicit DatabaseCardKinds(Query& query) : m_query(query) {}
    QStringList groupKinds(const QString& group) override;
    QStringList kindsNamed(const QString& code) override;

private:
    QStringList codes();
    Query& m_query;
};

// Builds station.readers from the site settings and IC_KLDM00, queried on db.qryGeneral. Called
// once at start, after the connection and session registration, before the main window.
void BuildReaderConfiguration(Station& station, TfrmDB& db);
