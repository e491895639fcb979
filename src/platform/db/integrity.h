#pragma once

#include "platform/db/database.h"

#include <optional>

namespace kovantu::db {

// A local database file measured against the pages the engine keeps in use. A copy broken
// off or a full disk leaves the file short, and the engine then answers some reads beyond its
// end with no rows instead of an error.
struct PageCheck {
    qint64 fileBytes = 0;
    qint64 pageSize = 0;
    qint64 pagesInUse = 0;

    qint64 wholePages() const { return pageSize > 0 ? fileBytes / pageSize : 0; }
    // The engine writes whole pages only, so a partial last page is a cut file too.
    bool endsMidPage() const { return pageSize <= 0 || fileBytes % pageSize != 0; }
    bool sound() const { return !endsMidPage() && wholePages() >= pagesInUse; }
};

// Measures the open connection's file; none for a database on a server, whose file this
// computer cannot see. Throws DbError when the engine cannot say (itself a damaged file).
std::optional<PageCheck> checkPages(Database &db);

// Why a database did not open, as far as the user can act on it.
enum class OpenFailure {
    Other,        // missing, no rights, no server, ...
    NotADatabase, // the file holds something else
    InUse,        // another program on this computer holds the file with its own engine
    Damaged,      // a database whose pages cannot be read
};
struct OpenDiagnosis {
    OpenFailure kind = OpenFailure::Other;
    QString text; // the engine's own message, one line per entry
};

// Attaches once more with the engine's client to learn why settings do not open: the Qt
// driver passes on only the text, not the engine's codes. An attach that now succeeds is
// Other with no text.
OpenDiagnosis diagnoseOpen(const ConnectionSettings &settings);

// True for the engine's own failures to read the database (I/O, a corrupt or unavailable
// file), as opposed to a statement it refused.
bool isUnreadable(const DbError &error);

} // namespace kovantu::db
