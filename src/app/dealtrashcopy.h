#pragma once

// The one copy of deals into the trash tables (delmcsum, delmc, delsg), shared by the customer
// delete and the ledgers' delete to the trash.

#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace kovantu::app {

// Who deleted and when, written into every trash header a copy makes.
struct TrashStamp {
    QString deldate; // "yyyy-mm-dd"
    QString delid;   // at most 20 characters
    // Today and the first 20 characters of the signed-in login ID.
    static TrashStamp now();
    static TrashStamp of(const QDate &day, const QString &loginId);
};

enum class TrashCopyScope {
    // Every deal header of the customer `key`. The copies get customer key 0: the customer is
    // being deleted, only its code and name copies stay.
    Customer,
    // The one header `key` (cs_no), its customer key kept.
    Header,
};

// Copies the headers of the scope into delmcsum with the stamp, and their details as the
// database holds them: goods lines of kinds A-D into delmc, money and discount rows of kinds
// E-H into delsg, in key order; a header of another kind gets no details. Trash rows keep the
// keys of the rows they copy. Numbers and texts are copied by the database itself, exactly.
// Runs inside the caller's transaction (it starts none) and deletes nothing; the caller then
// deletes the headers. Returns the number of headers copied; throws DbError on failure.
int copyDealsToTrash(db::Database &db, TrashCopyScope scope, int key, const TrashStamp &stamp);

} // namespace kovantu::app
