#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kovantu::test {

// The database built from schema/ once per test run (by the build_template_database test);
// when a test binary runs on its own it builds one for its process.
QString templateDatabasePath();

// A private copy of the template database for one test, opened as `db`.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    db::Database &db() { return *db_; }
    const QString &path() const { return path_; }
    db::ConnectionSettings settings() const;
    // A second connection to the same file, for what another window or computer sees.
    std::unique_ptr<db::Database> openAnother() const;

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<db::Database> db_;
};

} // namespace kovantu::test
