/*
 * Keeps in-memory copies of database rows and refills them through the module's query pool. A
 * record copies the current query row once, as its column table says, and answers later reads from
 * that copy without going back to the database. The settings, employee and lookup loaders all
 * empty their copy before the select opens and fill it afterwards. A failed select therefore
 * leaves the copy empty instead of showing the previous row or list.
 */
#include "app/dbmdl.h"

#include "platform/text/cp949.h"

namespace kovantu::app {

void SessionRecord::clear()
{
    values_.clear();
}

void SessionRecord::load(const db::PooledQuery &query)
{
    values_.clear();
    if (query.eof())
        return;
    for (const SessionColumn &c : columns_) {
        const QString name = QString::fromLatin1(c.name);
        const QVariant v = query.value(name);
        // A null value gets no entry, so isEmpty() is true for it. A text that is empty but not
        // null does get one and counts as present.
        if (v.isNull())
            continue;
        switch (c.kind) {
        case SessionColumn::Text:
            values_.insert(name, text::cutCp949(v.toString(), c.width));
            break;
        case SessionColumn::Integer: {
            bool ok = false;
            // Parsing goes through text, so " 12 " gives 12. "1.5" or "abc" fails, gets no entry
            // and later reads as 0 from integer().
            const int i = v.toString().trimmed().toInt(&ok);
            if (ok)
                values_.insert(name, i);
            break;
        }
        case SessionColumn::Binary: {
            const QByteArray bytes = v.toByteArray();
            // Zero bytes count as no value, so isEmpty() is true here, unlike for an empty text.
            if (!bytes.isEmpty())
                values_.insert(name, bytes);
            break;
        }
        }
    }
}

QString SessionRecord::text(const QString &column) const
{
    const QVariant v = values_.value(column.toUpper());
    return v.isNull() ? QString() : v.toString();
}

int SessionRecord::integer(const QString &column) const
{
    // An absent value and a stored 0 both give 0; only isEmpty() tells them apart.
    return values_.value(column.toUpper()).toInt();
}

QByteArray SessionRecord::binary(const QString &column) const
{
    return values_.value(column.toUpper()).toByteArray();
}

bool SessionRecord::isEmpty(const QString &column) const
{
    // Also true for a name outside the column table; has() separates an unknown column from an
    // empty one.
    return !values_.contains(column.toUpper());
}

bool SessionRecord::has(const QString &column) const
{
    // The comparison is exact after upper-casing, so names in the column table must be upper case.
    // The readers above depend on this too, as load() stores values under the table's own
    // spelling.
    const QString upper = column.toUpper();
    for (const SessionColumn &c : columns_)
        if (upper == QLatin1String(c.name))
            return true;
    return false;
}

// Members are built in declaration order, so both connections exist before the queries that
// receive them, and the queries are destroyed first. Keep the connections declared above the
// queries.
Tdbmdl_f::Tdbmdl_f(QObject *parent, const QString &instance)
    : QObject(parent), FDConnection1(QStringLiteral("FDConnection1") + instance),
      UDConnection1(QStringLiteral("UDConnection1") + instance),
      Calc_Query1(FDConnection1, QStringLiteral("Calc_Query1")),
      Calc_Query2(FDConnection1, QStringLiteral("Calc_Query2")),
      Calc_Query3(FDConnection1, QStringLiteral("Calc_Query3")),
      Calc_Query4(FDConnection1, QStringLiteral("Calc_Query4")),
      Calc_Query5(FDConnection1, QStringLiteral("Calc_Query5")),
      Calc_Query6(FDConnection1, QStringLiteral("Calc_Query6")),
      Calc_Query7(FDConnection1, QStringLiteral("Calc_Query7")),
      Ins_Query1(FDConnection1, QStringLiteral("Ins_Query1")),
      Edt_Query1(FDConnection1, QStringLiteral("Edt_Query1")),
      Del_Query1(FDConnection1, QStringLiteral("Del_Query1")),
      Max_Query1(FDConnection1, QStringLiteral("Max_Query1")),
      Info_Query1(FDConnection1, QStringLiteral("Info_Query1")),
      EmployeeQuery1(FDConnection1, QStringLiteral("EmployeeQuery1")),
      UD_Query1(UDConnection1, QStringLiteral("UD_Query1")),
      LOG_Query1(UDConnection1, QStringLiteral("LOG_Query1")), InfoData1(infoColumns()),
      EmployeeData1(employeeColumns())
{
    setObjectName(QStringLiteral("dbmdl_f"));
}

Tdbmdl_f::~Tdbmdl_f() = default;

void Tdbmdl_f::InfoSetting()
{
    Info_Query1.close();
    Info_Query1.clear();
    Info_Query1.add(QStringLiteral("Select * from myinfo"));
    InfoData1.clear();
    Info_Query1.open(); // an error propagates; the copy then stays empty
    Info_Query1.first();
    InfoData1.load(Info_Query1);
}

void Tdbmdl_f::EmployeeSetting(const QString &code)
{
    EmployeeQuery1.close();
    EmployeeQuery1.clear();
    EmployeeQuery1.add(QStringLiteral("select * from damdang"));
    EmployeeQuery1.add(QStringLiteral("where da_code = :dacode"));
    EmployeeQuery1.bind(QStringLiteral("dacode"), code);
    // Emptied before the open, so an unknown ID or a failed select cannot leave the previous
    // employee's rights in memory.
    EmployeeData1.clear();
    EmployeeQuery1.open();
    EmployeeQuery1.first();
    EmployeeData1.load(EmployeeQuery1);
}

namespace {

// Fills a lookup list from scratch: one row per database row of (key, code, name).
template <typename Row>
void loadLookup(db::PooledQuery &q, const QString &sql, int codeWidth, int nameWidth,
                std::vector<Row> &rows)
{
    rows.clear();
    q.close();
    q.clear();
    q.add(sql);
    q.open();
    // Columns are taken by position, so each select must list key, code and name in that order;
    // the names themselves differ per table.
    const QStringList columns = q.columnNames();
    for (q.first(); !q.eof(); q.next())
        rows.push_back({q.intValue(columns.at(0)), text::cutCp949(q.textValue(columns.at(1)), codeWidth),
                        text::cutCp949(q.textValue(columns.at(2)), nameWidth)});
    q.close();
}

} // namespace

void Tdbmdl_f::loadPersonData1()
{
    // The three lookup loaders share Calc_Query1 and leave it closed, so a caller must not be
    // reading from it meanwhile.
    loadLookup(Calc_Query1, QStringLiteral("select da_no, da_code, da_name from damdang order by da_code"),
               20, 30, PersonData1);
}

void Tdbmdl_f::loadBooksData1()
{
    loadLookup(Calc_Query1, QStringLiteral("select bo_no, bo_code, bo_name from books order by bo_code"),
               20, 30, BooksData1);
}

void Tdbmdl_f::loadPrGroupData1()
{
    loadLookup(Calc_Query1, QStringLiteral("select pb_no, pb_code, pb_name from pr_bunryu order by pb_code"),
               20, 20, PrGroupData1);
}

} // namespace kovantu::app
