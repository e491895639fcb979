/*
 * Turns the preview rows of a deal sheet into stored deals. runDealImport cuts the rows into
 * groups, looks up the codes, then hands runImport callbacks that write a header at each group's
 * first row and every row's own part after it. What differs between imports comes in through
 * DealImportSteps, while the header and its key pass from one callback call to the next in local
 * variables. The other functions clean cell text, test dates, word refusals and colour the
 * preview.
 */
#include "deals/entry/dealimportrules.h"

#include "app/styles.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"

#include <QDate>
#include <QSqlQuery>

namespace kovantu::app {

// Only the front is trimmed: a tab, a blank and "A01 " become "A01 ". A cell of nothing but blanks
// gives an empty text.
QString dealImportCellText(const xlsx::WorkbookReader &sheet, int row, int column)
{
    const QString t = sheet.cell(row, column).text;
    qsizetype i = 0;
    while (i < t.size() && (t.at(i).isSpace() || t.at(i).category() == QChar::Other_Control))
        ++i;
    return t.mid(i);
}

std::vector<DealImportGroup> dealImportGroups(const std::vector<ImportRow> &rows, size_t groupColumn)
{
    std::vector<DealImportGroup> groups;
    for (int i = 0; i < int(rows.size()); ++i) {
        const QString g = rows[size_t(i)].at(groupColumn).toString();
        // Only the group before is compared, so a text that comes back later opens a new group: A,
        // A, B, A gives groups starting at 0, 2 and 3 with counts 2, 1 and 1.
        if (groups.empty() || groups.back().text != g)
            groups.push_back({i, 0, g});
        ++groups.back().count;
    }
    return groups;
}

const DealImportGroup &dealImportGroupOf(const std::vector<DealImportGroup> &groups, int row)
{
    // Finds the first group starting after the row and steps back one. With starts 0, 2 and 3, row
    // 2 finds the group at 3 and returns the one at 2. The groups must not be empty and the row
    // not negative, else there is nothing to step back to.
    const auto it = std::upper_bound(groups.begin(), groups.end(), row,
                                     [](int r, const DealImportGroup &g) { return r < g.first; });
    return *std::prev(it);
}

bool isDealImportDate(const QString &text)
{
    // The length test admits only ten characters; the parse then refuses days that do not exist,
    // such as 2023-02-30.
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QHash<QString, int> dealImportKeys(db::Database &db, const QString &table, const QString &keyColumn,
                                   const QString &codeColumn, const QStringList &codes)
{
    return importKeysOfCodes(db, table, keyColumn, codeColumn, codes);
}

int dealImportSheetRow(const ImportRow &row, size_t column, int index)
{
    bool ok = false;
    const int r = column < row.size() ? row[column].toInt(&ok) : 0;
    // A missing column, a text that is no number, and 0 or less all fall back to the place: index
    // 4 gives row 5.
    return ok && r > 0 ? r : index + 1;
}

QString dealImportRefusal(const QString &what, int column, int sheetRow, const QString &condition)
{
    // The condition is joined on after the placeholders are filled, so a percent sign in it is not
    // taken for one.
    return QStringLiteral("%1 가져오기 중 오류가 발생했습니다.\n오류 위치 : %2열 %3행.\n")
               .arg(what, importColumnLetter(column))
               .arg(sheetRow) +
           condition;
}

void styleDealImportPreview(ImportWindow &window)
{
    const GridStyles styles;
    auto look = [](const GridStyle &s) { return grid::CellStyle{s.background, s.text, s.bold}; };
    grid::GridModel &m = window.grid->model();
    m.setRowStyle([even = look(styles.GridStyle_I), odd = look(styles.GridStyle_O)](const grid::GridModel &m,
                                                                                      int row) {
        bool ok = false;
        const long long n = m.value(row, QStringLiteral("ctv1_group")).toString().trimmed().toLongLong(&ok);
        // A group text that is no number gets the odd look.
        return ok && n % 2 == 0 ? even : odd;
    });
    const int kind = m.columnIndex(QStringLiteral("ctv1_gbcodefirst"));
    const QHash<QString, grid::CellStyle> colours{
        {QStringLiteral("매출"), look(styles.BlueText)},   {QStringLiteral("지불"), look(styles.BlueText)},
        {QStringLiteral("반출"), look(styles.BlueGrid)},   {QStringLiteral("지불할인"), look(styles.BlueGrid)},
        {QStringLiteral("매입"), look(styles.RedText)},    {QStringLiteral("수금"), look(styles.RedText)},
        {QStringLiteral("반입"), look(styles.RedGrid)},    {QStringLiteral("수금할인"), look(styles.RedGrid)},
    };
    m.setCellStyle([kind, colours](const grid::GridModel &m, int row, int column) {
        if (column != kind)
            return grid::CellStyle{};
        return colours.value(m.value(row, column).toString());
    });
}

DealImportCodeKeys dealImportCodeKeys(db::Database &db, const std::vector<ImportRow> &rows,
                                      const std::vector<DealImportGroup> &groups,
                                      const DealImportHeaderColumns &columns, const DealImportRowCodes &rowCodes)
{
    QStringList customers, employees, codes;
    // Only a group's first row counts for customer and employee; differing codes in its later rows
    // are not looked up.
    for (const DealImportGroup &g : groups) {
        customers << rows[size_t(g.first)].at(columns.customerCode).toString();
        employees << rows[size_t(g.first)].at(columns.employeeCode).toString();
    }
    for (const ImportRow &row : rows)
        codes << row.at(rowCodes.column).toString();
    DealImportCodeKeys keys;
    keys.customers = dealImportKeys(db, QStringLiteral("customer"), QStringLiteral("cu_no"),
                                    QStringLiteral("cu_code"), customers);
    keys.employees = dealImportKeys(db, QStringLiteral("damdang"), QStringLiteral("da_no"),
                                    QStringLiteral("da_code"), employees);
    keys.rowCodes = dealImportKeys(db, rowCodes.table, rowCodes.keyColumn, rowCodes.codeColumn, codes);
    return keys;
}

DealHeader dealImportHeader(const ImportRow &first, const DealImportHeaderColumns &columns,
                            const DealImportCodeKeys &keys, const DealStamp &stamp)
{
    auto text = [&first](size_t column) { return first.at(column).toString(); };
    DealHeader header;
    header.date = text(columns.date);
    header.cucode = importCode(text(columns.customerCode));
    header.cunick = text(columns.customerName);
    // An unknown code gives key 0 here without an error, so a code that must exist has to be
    // refused by how.check.
    header.cu_no = keys.customers.value(header.cucode);
    header.dacode = importCode(text(columns.employeeCode));
    header.daname = text(columns.employeeName);
    header.da_no = keys.employees.value(header.dacode, 0);
    header.memo = text(columns.memo);
    header.maech = QStringLiteral(""); // a one-part deal: an empty group key, not none
    header.insdate = stamp.date;
    header.insid = stamp.id;
    return header;
}

ImportWriteResult runDealImport(db::Database &db, const std::vector<ImportRow> &rows, const DealImportSteps &how,
                                const std::function<void()> &step, const DealStamp &stamp)
{
    ImportWriteResult result;
    if (rows.empty()) {
        result.failure = kImportNothingToWrite;
        return result;
    }
    const std::vector<DealImportGroup> groups = dealImportGroups(rows, how.groupColumn);
    DealImportCodeKeys keys;
    try {
        keys = dealImportCodeKeys(db, rows, groups, how.columns, how.rowCodes);
    } catch (const db::DbError &e) {
        result.failure = how.unexpected + QStringLiteral("\n\n") + e.text();
        return result;
    }
    DealMasterKeys masters;
    for (auto it = keys.customers.cbegin(); it != keys.customers.cend(); ++it)
        masters.customers.push_back(it.value());
    // rowMasters picks the list the row codes' keys join; it must be set, since its default is
    // null. Employees are not added to the masters.
    for (auto it = keys.rowCodes.cbegin(); it != keys.rowCodes.cend(); ++it)
        (masters.*how.rowMasters).push_back(it.value());

    // These live outside the callbacks because a group's later rows need the header and key made
    // at its first row.
    DealHeader header;
    int dno = 0;
    int failedGroup = -1;
    ImportSteps steps;
    // Plain writes and the masters' locks, as a deal's save: prepared once through the engine's client.
    steps.prepared = true;
    steps.check = [&](const ImportRow &, int index) { return how.check(groups, keys, index); };
    // The row must be an element of `rows` itself, not a copy, since its address gives its index.
    steps.writeRow = [&](db::Database &db, const ImportRow &row) {
        // runImport passes the rows of `rows` in order, so the place tells the group.
        const int index = int(&row - rows.data());
        if (index == 0)
            lockDealMasters(db, masters);
        const DealImportGroup &g = dealImportGroupOf(groups, index);
        if (g.first == index) {
            header = dealImportHeader(row, how.columns, keys, stamp);
            dno = how.writeHeader(db, g, header);
        }
        how.writeRow(db, row, header, dno, keys);
        return QString();
    };
    steps.writeFailure = [&](const ImportRow &row) {
        const DealImportGroup &g = dealImportGroupOf(groups, int(&row - rows.data()));
        failedGroup = g.first;
        return how.writeFailure(g);
    };
    steps.commitFailure = how.commitFailure;
    result = runImport(db, rows, steps, step);
    // Moves the reported row to its group's start: a failure at row 5 of a group starting at 3
    // gives 3. If writeFailure was not called, the row runImport reported stands.
    if (!result.written && failedGroup >= 0)
        result.failedRow = failedGroup;
    return result;
}

} // namespace kovantu::app
