#pragma once

#include "app/sessioncolumns.h"
#include "platform/db/database.h"
#include "platform/db/pooledquery.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace kovantu::app {

// One row held in memory: the settings row or the signed-in employee. Readers take a value
// by column name, in any case; texts are cut to their CP949 width when the row is loaded.
class SessionRecord {
public:
    explicit SessionRecord(const std::vector<SessionColumn> &columns) : columns_(columns) {}

    // Empties the row and fills it from the current row of a query; missing columns stay empty.
    void load(const db::PooledQuery &query);
    void clear();

    QString text(const QString &column) const;
    int integer(const QString &column) const;
    QByteArray binary(const QString &column) const;
    bool isEmpty(const QString &column) const;
    bool has(const QString &column) const;

private:
    const std::vector<SessionColumn> &columns_;
    QHash<QString, QVariant> values_; // upper-case column name
};

struct PersonRow {
    int m_dano = 0;
    QString m_dacode;
    QString m_daname;
};
struct BookRow {
    int m_bono = 0;
    QString m_bocode;
    QString m_boname;
};
struct GroupRow {
    int m_pbno = 0;
    QString m_pbcode;
    QString m_pbname;
};

// The data module every window shares for the whole run: the business connection, the update
// connection, the query pool and the in-memory copies. It connects to nothing by itself.
class Tdbmdl_f : public QObject {
    Q_OBJECT
public:
    // `instance` tells apart the connections of several data modules in one process (a second
    // computer under test); the program has one and leaves it empty.
    explicit Tdbmdl_f(QObject *parent = nullptr, const QString &instance = {});
    ~Tdbmdl_f() override;

    db::Database FDConnection1; // the business database
    db::Database UDConnection1; // the update database

    // The query pool on FDConnection1: general reads, nested reads, inserts, updates, deletes,
    // inserts whose new key is needed, the settings row and the signed-in employee.
    db::PooledQuery Calc_Query1, Calc_Query2, Calc_Query3, Calc_Query4, Calc_Query5, Calc_Query6,
        Calc_Query7;
    db::PooledQuery Ins_Query1, Edt_Query1, Del_Query1;
    // The one place new keys come from: runs an insert and returns the key of that very row.
    db::PooledQuery Max_Query1;
    db::PooledQuery Info_Query1, EmployeeQuery1;
    // On UDConnection1.
    db::PooledQuery UD_Query1, LOG_Query1;

    SessionRecord InfoData1;
    SessionRecord EmployeeData1;
    std::vector<PersonRow> PersonData1;
    std::vector<BookRow> BooksData1;
    std::vector<GroupRow> PrGroupData1;

    // Reloads the settings copy from the single myinfo row; no row leaves every value empty.
    void InfoSetting();
    // Loads the employee whose login ID is code exactly as stored; EmployeeQuery1 stays open
    // and its record count tells the caller whether the ID exists.
    void EmployeeSetting(const QString &code);

    // The lookup lists, each from scratch in code order.
    void loadPersonData1();
    void loadBooksData1();
    void loadPrGroupData1();

    // A setting as text, as every window reads it.
    QString setting(const QString &column) const { return InfoData1.text(column); }
    // The signed-in employee's value of a column (a right flag, the login ID, ...).
    QString employee(const QString &column) const { return EmployeeData1.text(column); }
};

} // namespace kovantu::app
