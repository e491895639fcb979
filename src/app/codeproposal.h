#pragma once

#include "platform/db/database.h"

#include <QString>

#include <optional>

namespace kovantu::app {

// A register whose records carry a code: its table, code and key columns, the width of the
// first code of an empty table, and whether codes differing only in letter case are one code
// (the prefix match and the test whether a code exists).
struct CodeTable {
    const char *table;
    const char *codeColumn;
    const char *keyColumn;
    int firstWidth;
    bool ignoreCase = false;
};
inline constexpr CodeTable kCustomerCodes{"customer", "cu_code", "cu_no", 6};
inline constexpr CodeTable kProductCodes{"product", "pr_code", "pr_no", 6};
inline constexpr CodeTable kProductGroupCodes{"pr_bunryu", "pb_code", "pb_no", 4};
inline constexpr CodeTable kEmployeeCodes{"damdang", "da_code", "da_no", 6};
inline constexpr CodeTable kBookCodes{"books", "bo_code", "bo_no", 4, true};
inline constexpr CodeTable kAccountTitleCodes{"acount", "ac_code", "ac_no", 6, true};

// The tail plus one, zero-padded to the tail's length when it fits (0099 → 0100, 99 → 100);
// empty when the tail is not a number that a 32-bit integer holds, or its increment is not.
QString incrementTail(const QString &tail);

// The code a register proposes for a new record. focusedCode is the code of the list's focused
// row, or nullopt when the list has no rows. fill ("채움"): the first free code from the focused
// one upward; otherwise one above the last code of the same prefix. The candidates always come
// from the whole table; a prefix is matched literally. Empty when no sound proposal exists (a
// tail too large for a number); the save checks for duplicates in any case.
QString NextFreeCode(db::Database &db, const CodeTable &register_, const std::optional<QString> &focusedCode,
                     bool fill);

} // namespace kovantu::app
