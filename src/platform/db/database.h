#pragma once

#include "platform/db/location.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>

namespace kovantu::db {

// A failure reported by the database or its client. text() is the engine's own message.
class DbError : public std::runtime_error {
public:
    DbError(const QString &context, const QSqlError &error);
    explicit DbError(const QString &text);
    const QString &text() const { return text_; }
    const QString &nativeCode() const { return nativeCode_; }
    // Another transaction changed or locked the same row first; the work may be tried again.
    bool isConflict() const { return conflict_; }

private:
    QString text_;
    QString nativeCode_;
    bool conflict_ = false;
};

// The conflict that ended the last attempt of a transaction db::withTransaction repeated as
// often as it may: other computers kept the same rows busy, nothing was written. Its message()
// is kovantu::kBusyElsewhere.
class BusyError : public DbError {
public:
    explicit BusyError(const DbError &last) : DbError(last) {}
    const QString &message() const;
};

// kBusyElsewhere for a BusyError, `otherwise` for any other failure: the sentence an action's
// error edge shows.
const QString &failureMessage(const std::exception &e, const QString &otherwise);

class PreparedSession;

// Who runs a transaction. Qt's driver ties every statement it prepared to the transaction it ran
// in; the engine's client keeps its statements prepared across commits, so a save of many small
// transactions saves the prepare. Only execWrite, insertReturningKey and the scalar reads may
// run inside a Prepared transaction: anything reaching sql() meanwhile would run in a transaction
// of its own and is refused.
enum class TransactionKind { Driver, Prepared };

struct ConnectionSettings {
    QString location;
    QString user = QStringLiteral("sysdba");
    QString password = QStringLiteral("masterkey");
};

// One connection to a Firebird database through Qt's InterBase driver, with the program's
// transaction rule: a save starts a transaction when none is active and joins it otherwise.
class Database {
public:
    explicit Database(QString connectionName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void open(const ConnectionSettings &settings); // throws DbError
    void close();
    bool isOpen() const;
    const QString &connectionName() const { return name_; }
    const ConnectionSettings &settings() const { return settings_; }

    // Qt's connection; throws DbError inside a Prepared transaction.
    QSqlDatabase sql() const;

    bool inTransaction() const { return depth_ > 0; }
    // Starts a transaction of that kind or joins the active one, whatever its kind.
    void begin(TransactionKind kind = TransactionKind::Driver);
    // Commits when the outermost level ends; refuses if an inner level failed. When the commit
    // of a Driver transaction fails, its locks are released and the connection is opened
    // again (statements prepared on it are gone) before the failure is thrown.
    void commit();
    // Rolls back at once, whatever the depth; outer levels then only unwind.
    void rollback();

    // A prepared statement kept for reuse: preparing costs more than running a small insert,
    // and saves repeat the same few statements many times. Only for statements whose result
    // is used at once (not for selects a caller iterates). Null when it does not prepare.
    QSqlQuery *cachedStatement(const QString &text, QSqlError *error);

    // The active Prepared transaction's statements; null when none is active.
    PreparedSession *preparedTransaction() const;
    // The engine's client on this connection's attachment, made on first use; its selects stay
    // prepared for the row reader. Throws DbError when the connection is not open.
    PreparedSession &clientSession();
    // After a change of tables: prepared statements naming them are prepared again.
    void forgetPreparedStatements();
    // How often a connection of the process forgot its statements: a connection of another
    // thread that sees the count change forgets its own, the tables being the same for all.
    static quint64 tableChanges();

    // What a read keeps from one call to the next, one value per type, forgotten when the
    // connection closes or opens again. Only for what steers a read, never for what it returns:
    // other computers change the data meanwhile.
    template <class T> T &memory()
    {
        std::shared_ptr<void> &slot = memory_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

private:
    void endForgottenTransaction();

    std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
    std::unique_ptr<PreparedSession> prepared_;
    std::map<std::type_index, std::shared_ptr<void>> memory_;
    QString name_;
    ConnectionSettings settings_;
    int depth_ = 0;
    bool failed_ = false;
};

// Engine set-up that has to happen before the first embedded connection of a process.
void prepareEmbeddedEngine();

} // namespace kovantu::db
