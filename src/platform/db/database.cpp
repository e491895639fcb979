#include "platform/db/database.h"

#include "platform/db/preparedsession.h"
#include "platform/db/query.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>

#include <unistd.h>

#include <atomic>

namespace kovantu::db {
namespace {

bool looksLikeConflict(const QSqlError &e)
{
    const QString t = e.databaseText() + QLatin1Char(' ') + e.driverText();
    // -913 deadlock / update conflict, -901 with lock conflict on no-wait transactions.
    return e.nativeErrorCode() == QLatin1String("-913")
           || t.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive)
           || t.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
           || t.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

} // namespace

DbError::DbError(const QString &context, const QSqlError &error)
    : std::runtime_error((context + QLatin1String(": ") + error.text()).toStdString()),
      text_(error.databaseText().isEmpty() ? error.text() : error.databaseText()),
      nativeCode_(error.nativeErrorCode()), conflict_(looksLikeConflict(error))
{
}

DbError::DbError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}

const QString &BusyError::message() const
{
    return kBusyElsewhere;
}

const QString &failureMessage(const std::exception &e, const QString &otherwise)
{
    return dynamic_cast<const BusyError *>(&e) ? kBusyElsewhere : otherwise;
}

void prepareEmbeddedEngine()
{
    // The engine keeps lock files in /tmp/firebird; when a server running as another user
    // owns that folder the embedded engine cannot open anything, so use a folder of our own.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    if (!shared.exists() || (shared.isDir() && shared.isWritable()))
        return;
    const QString own = QDir::temp().filePath(QStringLiteral("kovantu-firebird-%1").arg(getuid()));
    QDir().mkpath(own);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}

Database::Database(QString connectionName) : name_(std::move(connectionName)) {}

Database::~Database()
{
    close();
}

void Database::open(const ConnectionSettings &settings)
{
    close();
    settings_ = settings;
    const Location loc = Location::parse(settings.location);
    if (!loc.isRemote())
        prepareEmbeddedEngine();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
        if (!d.isValid())
            throw DbError(QStringLiteral("Firebird driver (QIBASE) is not available"));
        d.setDatabaseName(loc.connectString());
        d.setUserName(settings.user);
        d.setPassword(settings.password);
        d.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!d.open()) {
            const QSqlError err = d.lastError();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw DbError(QStringLiteral("open ") + loc.connectString(), err);
        }
    }
    depth_ = 0;
    failed_ = false;
}

void Database::close()
{
    statements_.clear();
    memory_.clear();
    prepared_.reset(); // rolls back its transaction; before Qt detaches
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(name_, false);
        if (depth_ > 0)
            d.rollback();
        d.close();
    }
    QSqlDatabase::removeDatabase(name_);
    depth_ = 0;
    failed_ = false;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Database::sql() const
{
    if (prepared_ && prepared_->active())
        throw DbError(QStringLiteral("a statement of Qt's driver inside a prepared-statement transaction"));
    return QSqlDatabase::database(name_, false);
}

PreparedSession *Database::preparedTransaction() const
{
    return prepared_ && prepared_->active() ? prepared_.get() : nullptr;
}

PreparedSession &Database::clientSession()
{
    if (!prepared_) {
        const QVariant attachment = isOpen() ? sql().driver()->handle() : QVariant();
        if (!attachment.isValid())
            throw DbError(QStringLiteral("start transaction: the connection is not open"));
        prepared_ = std::make_unique<PreparedSession>(attachment.value<PreparedSession::Handle>());
    }
    return *prepared_;
}

namespace {
std::atomic<quint64> forgottenStatements{0};
}

quint64 Database::tableChanges()
{
    return forgottenStatements.load(std::memory_order_acquire);
}

void Database::forgetPreparedStatements()
{
    forgottenStatements.fetch_add(1, std::memory_order_acq_rel);
    if (prepared_)
        prepared_->forgetStatements();
}

QSqlQuery *Database::cachedStatement(const QString &text, QSqlError *error)
{
    auto it = statements_.find(text);
    if (it != statements_.end())
        return it->second.get();
    if (statements_.size() >= 256)
        statements_.clear();
    auto q = std::make_unique<QSqlQuery>(sql());
    if (!q->prepare(text)) {
        if (error)
            *error = q->lastError();
        return nullptr;
    }
    return statements_.emplace(text, std::move(q)).first->second.get();
}

void Database::begin(TransactionKind kind)
{
    if (depth_ == 0) {
        if (kind == TransactionKind::Prepared) {
            clientSession().begin();
        } else {
            QSqlDatabase d = sql();
            if (!d.transaction())
                throw DbError(QStringLiteral("start transaction"), d.lastError());
        }
        failed_ = false;
    }
    ++depth_;
}

void Database::commit()
{
    if (depth_ == 0)
        return; // nothing active: a statement outside a transaction already committed itself
    if (failed_)
        throw DbError(QStringLiteral("the transaction was rolled back by an inner step"));
    if (--depth_ > 0)
        return;
    if (PreparedSession *p = preparedTransaction()) {
        p->commit(); // rolls back itself when the commit fails
        return;
    }
    statements_.clear();
    QSqlError err;
    {
        QSqlDatabase d = sql();
        if (d.commit())
            return;
        err = d.lastError();
    }
    endForgottenTransaction();
    throw DbError(QStringLiteral("commit"), err);
}

void Database::endForgottenTransaction()
{
    // Qt's driver forgets a transaction whose commit failed without ending it, and has no call
    // that could end it later. The engine keeps it open, every row it changed locked, for as
    // long as the attachment lives, and refuses to detach an attachment with an open
    // transaction, so closing the connection is not enough: another attachment ends this one
    // (the engine then rolls its transaction back), and the connection is opened again.
    try {
        const int own = scalarInt(*this, QStringLiteral("select current_connection from rdb$database"));
        Database other(name_ + QStringLiteral("-ending"));
        other.open(settings_);
        execWrite(other, QStringLiteral("delete from mon$attachments where mon$attachment_id = :id"), {{"id", own}});
    } catch (const DbError &) {
        // The connection itself is gone, and its transaction with it.
    }
    try {
        open(settings_);
    } catch (const DbError &) {
        close(); // the next statement says that the connection is not open
    }
}

void Database::rollback()
{
    if (depth_ == 0)
        return;
    statements_.clear();
    if (PreparedSession *p = preparedTransaction())
        p->rollback();
    else if (!failed_)
        sql().rollback();
    failed_ = true;
    if (--depth_ == 0)
        failed_ = false;
}

} // namespace kovantu::db
