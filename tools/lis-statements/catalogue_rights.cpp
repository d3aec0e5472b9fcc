/*
 * Works out, for one of the two accounts, the rights its statements need on each object. It walks
 * every catalogue entry that runs on that account and folds the entry's analysed reads, inserts,
 * updates, deletes, schema functions and sequences into one ObjectUse per plain object name.
 * Owner-prefixed and bare names fold to the same key, and each statement name is recorded at most
 * once per list.
 */
#include "catalogue_rights.h"

#include "database/statement_catalogue.h"

namespace {

void addUnique(QStringList& list, const QString& value) {
    if (!list.contains(value))
        list.append(value);
}

} // namespace

// Keeps what follows the last dot, upper-cased: "kx_Hospital.xt_dbms00" gives "XT_DBMS00"; a name
// with no dot is only upper-cased.
QString PlainObjectName(const QString& name) {
    return name.section(QLatin1Char('.'), -1).toUpper();
}

bool IsServerObject(const QString& plainName) {
    return plainName == QLatin1String("DUAL") || plainName == QLatin1String("V$SESSION");
}

ObjectUses UsesOf(const StatementCatalogue& catalogue, Account account) {
    ObjectUses uses;
    for (const CatalogueEntry& e : catalogue.entries()) {
        if (account == Account::Main ? !e.onMain : !e.onFirst)
            continue;
        const StatementAnalysis a = e.analysis();
        for (const QString& o : a.reads) {
            ObjectUse& u = uses[PlainObjectName(o)];
            u.select = true;
            addUnique(u.readBy, e.name);
        }
        for (auto it = a.inserts.begin(); it != a.inserts.end(); ++it) {
            ObjectUse& u = uses[PlainObjectName(it.key())];
            u.insert = true;
            // Once any insert lacks a column list the flag stays set: INSERT (A) and then a bare
            // INSERT leave insertColumns {A} and insertAnyColumn true.
            u.insertAnyColumn = u.insertAnyColumn || it.value().isEmpty();
            for (const QString& c : it.value())
                addUnique(u.insertColumns, c);
            addUnique(u.writtenBy, e.name);
        }
        // An update or delete with a condition reads the rows it picks.
        for (auto it = a.updates.begin(); it != a.updates.end(); ++it) {
            ObjectUse& u = uses[PlainObjectName(it.key())];
            u.select = true;
            for (const QString& c : it.value())
                addUnique(u.updateColumns, c);
            addUnique(u.writtenBy, e.name);
        }
        for (const QString& o : a.deletes) {
            ObjectUse& u = uses[PlainObjectName(o)];
            u.select = true;
            u.remove = true;
            addUnique(u.writtenBy, e.name);
        }
        for (const QString& f : a.functions) {
            if (!catalogue.isSchemaFunction(f))
                continue;
            ObjectUse& u = uses[PlainObjectName(f)];
            u.execute = true;
            addUnique(u.readBy, e.name);
        }
        for (const QString& s : a.sequences) {
            ObjectUse& u = uses[PlainObjectName(s)];
            u.sequence = true;
            addUnique(u.readBy, e.name);
        }
    }
    return uses;
}
