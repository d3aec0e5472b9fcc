#pragma once

#include <QString>
#include <QStringList>

class Station;
class TfrmDB;

// Inserts an error row into XT_ERROR0 on the main connection (staff number, operator, system
// code, message) and commits. On failure it rolls back and raises StationError with the
// database's message.
void SaveErrorRow(TfrmDB& db, const Station& station, const QString& message);

// The error row's insert: the key from the sequence, :E_YGBH, :E_NAME, :E_JSJ0, :E_XTDM and
// :E_MSG0 bound.
inline const QStringList kErrorRowInsert = {
    QStringLiteral(" Insert into XT_ERROR0(E_ID00,E_YGBH,E_NAME,E_JSJ0,E_XTDM,E_MSG0) "),
    QStringLiteral(" Values(SQ_XT_ERROR0_E_ID00.NextVal,:E_YGBH,:E_NAME,:E_JSJ0,:E_XTDM,:E_MSG0)")};
