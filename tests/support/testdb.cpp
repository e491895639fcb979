/*
 * Gives each test a database file of its own by copying a template, which is far less work than
 * running the schema scripts again. The template path is settled once per process; each
 * TestDatabase then copies, unlocks and opens its file.
 */
#include "support/testdb.h"

#include "platform/db/creator.h"
#include "schema.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <mutex>

namespace kovantu::test {

QString templateDatabasePath()
{
    static QString path;
    static std::once_flag once;
    std::call_once(once, [] {
        const QString shared = QStringLiteral(KOVANTU_TEST_TEMPLATE);
        if (QFileInfo::exists(shared)) {
            path = shared;
            return;
        }
        // Static, because QTemporaryDir deletes its folder when destroyed and later copies still
        // need the template.
        static QTemporaryDir own;
        path = own.filePath(QStringLiteral("template.fdb"));
        db::ConnectionSettings s;
        s.location = path;
        db::createDatabaseWithSchema(s, schema::businessScripts());
    });
    return path;
}

TestDatabase::TestDatabase()
{
    path_ = dir_.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(templateDatabasePath(), path_))
        throw std::runtime_error("cannot copy the template database");
    // QFile::copy carries over the template's permissions, so a read-only template would give a
    // copy that cannot be written.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    db_ = std::make_unique<db::Database>(QStringLiteral("test-") + QUuid::createUuid().toString());
    db_->open(settings());
}

TestDatabase::~TestDatabase()
{
    // The connection must go before dir_ removes the folder holding its file.
    db_.reset();
}

db::ConnectionSettings TestDatabase::settings() const
{
    db::ConnectionSettings s;
    s.location = path_;
    return s;
}

std::unique_ptr<db::Database> TestDatabase::openAnother() const
{
    auto other = std::make_unique<db::Database>(QStringLiteral("test-") + QUuid::createUuid().toString());
    other->open(settings());
    return other;
}

} // namespace kovantu::test
