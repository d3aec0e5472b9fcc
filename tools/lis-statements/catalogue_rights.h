#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class StatementCatalogue;

// What one account does to one object of the hospital schema, over every statement of the
// catalogue that runs under it.
struct ObjectUse {
    QStringList readBy;    // statement names
    QStringList writtenBy; // statement names
    bool select = false;   // read, or written with a condition (Oracle then wants SELECT)
    bool insert = false;
    QStringList insertColumns;    // the columns listed by the inserts
    bool insertAnyColumn = false; // an insert without a column list
    QStringList updateColumns;
    bool remove = false;
    bool execute = false;  // a function
    bool sequence = false; // drawn from with NextVal
};

// The objects by plain name (owner prefix dropped, upper case). DUAL and the server's session
// view V$SESSION are kept under their own names; they are the server's, not the schema's.
using ObjectUses = QMap<QString, ObjectUse>;

enum class Account { Main, First };
ObjectUses UsesOf(const StatementCatalogue& catalogue, Account account);

// The name as the grants address it: no owner, upper case.
QString PlainObjectName(const QString& name);
bool IsServerObject(const QString& plainName); // DUAL, V$SESSION
