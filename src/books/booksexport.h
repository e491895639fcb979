#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

// The book import layout, columns A to E.
inline const QStringList kBookImportHeaders{QStringLiteral("코드"), QStringLiteral("장부명"),
                                            QStringLiteral("기초잔액"), QStringLiteral("장부구분"),
                                            QStringLiteral("메모")};

struct BookImportRow {
    QString code;
    QString name;
    double opening = 0; // bo_bgbalance: an import writes it as the opening balance
    QString type;       // the caption
    QString memo;
};

// One row per list row that passes the list's filter, in the list's order; `step` runs after
// each row.
std::vector<BookImportRow> bookImportRows(const grid::Grid &list, const std::function<void()> &step = {});

// Writes the header row and the rows (codes as string cells, balances as numbers) into the first
// sheet. False with *error when the file cannot be written.
bool writeBookImportWorkbook(const QString &path, const std::vector<BookImportRow> &rows, QString *error = nullptr);

} // namespace kovantu::app
