// The cell rules, the import-layout gathering and its workbook: no widgets.
#include "reports/frame/reportframe.h"

#include "app/codewords.h"
#include "platform/xlsx/workbook.h"
#include "reports/frame/datesplit.h"

#include <unordered_map>

namespace kovantu::reports {

namespace {

// Keeps the column's own type, so whole and real numbers stay numbers and other types become text.
// A negative column stands for one the statement does not have and gives an invalid value.
QVariant asRead(const db::RowSet &rows, int row, int column)
{
    if (column < 0)
        return QVariant();
    switch (rows.type(column)) {
    case db::ValueType::Integer:
        return rows.integer(row, column);
    case db::ValueType::Double:
        return rows.real(row, column);
    default:
        return rows.string(row, column);
    }
}

// The result is only a view, so the rules copy it into a QString before they return.
QStringView textOf(const db::RowSet &rows, int row, int column)
{
    return column < 0 ? QStringView() : rows.text(row, column);
}

// The part is a plain function pointer, so a lambda passed here must not capture anything. c holds
// one index for each source, so c[0] is there even when the column is missing; the part then gets
// an empty text.
CellRule datePart(const QString &field, const QString &source, QString (*part)(QStringView))
{
    return {field, {source}, [part](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                return part(textOf(rows, row, c[0]));
            }};
}

} // namespace

namespace cells {

CellRule copy(const QString &field, const QString &source)
{
    return {field, {source}, [](const db::RowSet &rows, int row, const std::vector<int> &c) {
                return asRead(rows, row, c[0]);
            }};
}

// Unlike copy, this gives a double whatever the column's type, and 0.0 for a missing column.
CellRule number(const QString &field, const QString &source)
{
    return {field, {source}, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                return c[0] < 0 ? 0.0 : rows.real(row, c[0]);
            }};
}

CellRule key(const QString &field, const QString &source)
{
    return {field, {source}, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                // The cast gives the missing column's zero a 64-bit type like that of a real key.
                return c[0] < 0 ? qint64(0) : rows.integer(row, c[0]);
            }};
}

// A blank goes before each part but the first, even if a part is empty or missing: "A", "" and "B"
// become "A", two blanks and "B".
CellRule joined(const QString &field, const QStringList &sources)
{
    return {field, sources, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                QString out;
                for (size_t i = 0; i < c.size(); ++i) {
                    if (i)
                        out += QLatin1Char(' ');
                    out += textOf(rows, row, c[i]);
                }
                return out;
            }};
}

CellRule taxWord(const QString &field, const QString &source)
{
    return {field, {source}, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                return app::taxTypeListWord(textOf(rows, row, c[0]).toString());
            }};
}

// There are no sources, so the index list is empty and the rule must not touch it.
CellRule fixed(const QString &field, const QString &text)
{
    return {field, {}, [text](const db::RowSet &, int, const std::vector<int> &) -> QVariant { return text; }};
}

// Makes the same cuts as splitDate, one rule per column, and the field names must match those of
// dateSplitColumns. A text such as "2024-01" fills the year, month and year-month but leaves the
// day, week and weekday empty.
std::vector<CellRule> dateSplit(const QString &source)
{
    return {
        datePart(QStringLiteral("cxGrid1TV1year"), source, [](QStringView d) { return d.mid(0, 4).toString(); }),
        datePart(QStringLiteral("cxGrid1TV1month"), source,
                 [](QStringView d) { return d.size() >= 7 ? d.mid(5, 2).toString() : QString(); }),
        datePart(QStringLiteral("cxGrid1TV1day"), source,
                 [](QStringView d) { return d.size() >= 10 ? d.mid(8, 2).toString() : QString(); }),
        datePart(QStringLiteral("cxGrid1TV1weeknum"), source, isoWeekText),
        datePart(QStringLiteral("cxGrid1TV1week"), source, weekdayText),
        datePart(QStringLiteral("cxGrid1TV1DATE"), source, [](QStringView d) { return d.toString(); }),
        datePart(QStringLiteral("cxGrid1TV1yearmonth"), source, [](QStringView d) { return d.mid(0, 7).toString(); }),
    };
}

} // namespace cells

std::vector<grid::GridColumn> dateSplitColumns(int extendedBand, int dateBand, int dateWidth, const QString &monthCaption)
{
    const auto col = [](const char *field, const QString &caption, int band, int width) {
        grid::GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.band = band;
        c.width = width;
        c.kind = grid::ColumnKind::Date;
        c.alignment = Qt::AlignCenter;
        return c;
    };
    // The year-month column is part of the set but hidden, in band -1, and closed to customizing.
    grid::GridColumn month = col("cxGrid1TV1yearmonth", monthCaption, -1, 60);
    month.visible = false;
    month.customizable = false;
    return {col("cxGrid1TV1year", QStringLiteral("년"), extendedBand, 35),
            col("cxGrid1TV1month", QStringLiteral("월"), extendedBand, 22),
            col("cxGrid1TV1day", QStringLiteral("일"), extendedBand, 22),
            col("cxGrid1TV1weeknum", QStringLiteral("주일"), extendedBand, 80),
            col("cxGrid1TV1week", QStringLiteral("요일"), extendedBand, 70),
            col("cxGrid1TV1DATE", QStringLiteral("일자"), dateBand, dateWidth),
            month};
}

// Knows only the exact texts "0" to "3"; "2", for instance, gives format_2 and "#,##0.00". For any
// other text both outputs stay untouched, so the caller's earlier values remain in force.
bool decimalsFormat(const QString &setting, text::NumberFormat *format, QString *sumFormat)
{
    static const std::pair<const char *, std::pair<text::NumberFormat, const char *>> table[] = {
        {"0", {text::NumberFormat::format_0, "#,##0"}},
        {"1", {text::NumberFormat::format_1, "#,##0.0"}},
        {"2", {text::NumberFormat::format_2, "#,##0.00"}},
        {"3", {text::NumberFormat::format_3, "#,##0.000"}},
    };
    for (const auto &[value, f] : table)
        if (setting == QLatin1String(value)) {
            *format = f.first;
            *sumFormat = QString::fromLatin1(f.second);
            return true;
        }
    return false;
}

// ---- the import layout ----

namespace {

// Bound 500 at a time: far below the engine's limit on a statement's parameters.
constexpr int kBatch = 500;

// A count of 3 gives ":k0, :k1, :k2". keyParams uses the same names without the colon, and both
// start again at 0 for each batch.
QString placeholders(int count)
{
    QStringList p;
    for (int i = 0; i < count; ++i)
        p << QStringLiteral(":k%1").arg(i);
    return p.join(QStringLiteral(", "));
}

db::Params keyParams(const std::vector<QVariant> &keys, size_t from, size_t count)
{
    db::Params params;
    for (size_t i = 0; i < count; ++i)
        params.emplace_back(QStringLiteral("k%1").arg(i), keys[from + i]);
    return params;
}

// Looks the names up once per batch instead of once per row. The order is kept, so c[i] in a rule
// belongs to its i-th source.
std::vector<int> resolved(const db::RowSet &rows, const QStringList &sources)
{
    std::vector<int> c;
    for (const QString &s : sources)
        c.push_back(rows.columnIndex(s));
    return c;
}

} // namespace

// First reads the rows in batches into a map by key, since the statement's row order need not be
// the grid's. Then walks the keys in grid order to form the groups, fetches the groups' memos and
// finally writes the rows group by group. The layout's select needs a %1 for the key list and the
// row key as its first column.
ImportSheet gatherImportSheet(db::Database &db, const ImportLayout &layout, const std::vector<qint64> &keys,
                              const std::function<void()> &step)
{
    ImportSheet sheet;
    for (const ImportColumn &c : layout.columns)
        sheet.headers << c.header;

    // group is the text form used for matching; groupValue keeps the value as read, to be bound in
    // the memo statement.
    struct Found {
        std::vector<QVariant> cells;
        QString group;
        QVariant groupValue;
    };
    std::unordered_map<qint64, Found> found;
    std::vector<QVariant> keyValues(keys.begin(), keys.end());
    // 1200 keys, for example, run as batches of 500, 500 and 200; no keys, no statement.
    for (size_t from = 0; from < keyValues.size(); from += kBatch) {
        const size_t n = std::min<size_t>(kBatch, keyValues.size() - from);
        const db::RowSet rows =
            db::readRows(db, layout.select.arg(placeholders(int(n))), keyParams(keyValues, from, n));
        std::vector<std::vector<int>> sources;
        for (const ImportColumn &c : layout.columns)
            sources.push_back(resolved(rows, c.value.sources));
        const int group = layout.groupSource.isEmpty() ? -1 : rows.columnIndex(layout.groupSource);
        for (int r = 0; r < rows.rowCount(); ++r) {
            Found f;
            for (size_t c = 0; c < layout.columns.size(); ++c) {
                const CellRule &rule = layout.columns[c].value;
                // A column without a rule function copies its first source.
                QVariant v = rule.make ? rule.make(rows, r, sources[c]) : asRead(rows, r, sources[c].empty() ? -1 : sources[c][0]);
                // The cell's type is settled here, because writeImportSheet decides between number
                // and text by it. A value that does not convert becomes 0.
                if (layout.columns[c].kind == ImportColumn::Number)
                    v = v.toDouble();
                else
                    v = v.toString();
                f.cells.push_back(std::move(v));
            }
            if (group >= 0) {
                f.groupValue = rows.value(r, group);
                f.group = rows.string(r, group);
                // An empty text falls back to the integer form, so 17 becomes "17". The memo rows
                // below build their key the same way, or the two would not meet.
                if (f.group.isEmpty())
                    f.group = QString::number(rows.integer(r, group));
            }
            // emplace keeps the first row of a key; further rows with the same key are dropped.
            found.emplace(rows.integer(r, 0), std::move(f));
        }
    }

    // The groups in the order of their first rows, each with its rows in grid order.
    std::vector<std::vector<const Found *>> groups;
    std::unordered_map<QString, size_t> groupAt;
    std::vector<QVariant> groupValues;
    for (qint64 key : keys) {
        if (step)
            step();
        const auto it = found.find(key);
        // The key was in the grid, but the statement no longer returns it; it is counted for
        // skippedRowsNotice.
        if (it == found.end()) {
            ++sheet.skipped;
            continue;
        }
        // The groups hold pointers into the map, so found must not change from here on.
        const Found &f = it->second;
        if (layout.groupSource.isEmpty()) {
            // Without a group source each row is its own group. groupValues then stays empty and
            // no memo statement runs.
            groups.push_back({&f});
            continue;
        }
        // The index offered is that of the group to be added next. Rows of groups A, B, A give A
        // index 0 and B index 1, and the sheet lists both A rows before the B row.
        const auto [at, added] = groupAt.emplace(f.group, groups.size());
        if (added) {
            groups.emplace_back();
            groupValues.push_back(f.groupValue);
        }
        groups[at->second].push_back(&f);
    }

    std::unordered_map<QString, QString> memos;
    if (layout.memoColumn >= 0 && !layout.memoSelect.isEmpty()) {
        for (size_t from = 0; from < groupValues.size(); from += kBatch) {
            const size_t n = std::min<size_t>(kBatch, groupValues.size() - from);
            const db::RowSet rows =
                db::readRows(db, layout.memoSelect.arg(placeholders(int(n))), keyParams(groupValues, from, n));
            for (int r = 0; r < rows.rowCount(); ++r) {
                QString k = rows.string(r, 0);
                if (k.isEmpty())
                    k = QString::number(rows.integer(r, 0));
                memos[k] = rows.string(r, 1);
            }
        }
    }

    for (const auto &group : groups)
        for (size_t i = 0; i < group.size(); ++i) {
            std::vector<QVariant> cells = group[i]->cells;
            if (layout.memoColumn >= 0 && size_t(layout.memoColumn) < cells.size()) {
                const auto m = memos.find(group[i]->group);
                // Only the group's first row carries the memo. The other rows get an empty text
                // here, whatever the column's own rule made.
                cells[size_t(layout.memoColumn)] = i == 0 && m != memos.end() ? m->second : QString();
            }
            sheet.rows.push_back(std::move(cells));
        }
    return sheet;
}

bool writeImportSheet(const ImportSheet &sheet, const QString &path, QString *error)
{
    xlsx::WorkbookWriter book(path);
    xlsx::CellFormat text;
    text.text = true;
    for (int c = 0; c < sheet.headers.size(); ++c)
        book.writeText(0, c, sheet.headers[c], text);
    for (size_t r = 0; r < sheet.rows.size(); ++r)
        for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const QVariant &v = sheet.rows[r][c];
            // Doubles become number cells and the rest text cells. Row 0 holds the headers, so
            // sheet row r goes to r + 1.
            if (v.typeId() == QMetaType::Double)
                book.writeNumber(int(r + 1), int(c), v.toDouble());
            else
                book.writeText(int(r + 1), int(c), v.toString(), text);
        }
    // The outcome is known only here: close gives the result and receives the error text.
    return book.close(error);
}

QString skippedRowsNotice(int skipped)
{
    return QStringLiteral("조회한 뒤에 삭제된 %1개 행은 엑셀 파일에 넣지 않았습니다.").arg(skipped);
}

} // namespace kovantu::reports
