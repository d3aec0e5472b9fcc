#pragma once

class Connection;
class Station;

// Settles the print journal when the station starts: every claim of a process that no longer
// runs, with neither a printed nor a given-back mark, is given back on `db` (count lowered,
// status restored, committed) and noted as given back. A printed one stays counted. A claim
// that cannot be given back now (the database refuses) stays for the next start. A journal
// grown past a megabyte with nothing left open is moved aside to print-journal.old.txt.
// Returns the number of claims given back. Never raises.
int ReconcilePrintJournal(Station& station, Connection& db);
