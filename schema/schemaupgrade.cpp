#include "schemaupgrade.h"

#include "platform/db/enginestatus.h"
#include "platform/db/query.h"
#include "platform/db/sqlscript.h"
#include "platform/db/transaction.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>
#include <cstdlib>

namespace kovantu::schema {
namespace {

bool hasRecord(db::Database &db)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'SCHEMA_STEP'"))
           > 0;
}

int recordedStep(db::Database &db)
{
    return db::scalarInt(db, QStringLiteral("select max(ss_step) from schema_step"));
}

// The record no longer holds the step before: another computer applied the step meanwhile.
struct Overtaken {};

// Retries when another computer held the record; its upgrade normally finishes long before.
constexpr int kOvertakenLimit = 20;

[[noreturn]] void fail(const ISC_STATUS *status, const QString &context)
{
    // Built as Qt's driver builds its errors, so the text and the conflict test read alike.
    throw db::DbError(context, QSqlError(context, db::engineStatusText(status, QStringLiteral(" - ")),
                                         QSqlError::StatementError, QString::number(isc_sqlcode(status))));
}

// Integers handed to or read from a statement.
class Integers {
public:
    explicit Integers(std::vector<ISC_LONG> values) : values_(std::move(values)), nulls_(values_.size())
    {
        const short n = short(values_.size());
        area_ = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(std::max<short>(n, 1))));
        area_->version = SQLDA_VERSION1;
        area_->sqln = area_->sqld = n;
        for (short i = 0; i < n; ++i) {
            XSQLVAR &v = area_->sqlvar[i];
            v.sqltype = SQL_LONG + 1;
            v.sqllen = sizeof(ISC_LONG);
            v.sqldata = reinterpret_cast<char *>(&values_[size_t(i)]);
            v.sqlind = &nulls_[size_t(i)];
        }
    }
    ~Integers() { std::free(area_); }
    Integers(const Integers &) = delete;
    Integers &operator=(const Integers &) = delete;

    XSQLDA *area() { return area_; }
    bool isNull(size_t i) const { return nulls_[i] != 0; }

private:
    std::vector<ISC_LONG> values_;
    std::vector<short> nulls_;
    XSQLDA *area_ = nullptr;
};

// One step's transaction on the engine's own client. Firebird does most of a DDL statement's
// work at the commit, so a step usually fails there; Qt's driver forgets a transaction whose
// commit failed without rolling it back, which would keep its locks for the rest of the run.
class StepTransaction {
public:
    explicit StepTransaction(db::Database &db)
    {
        const QVariant handle = db.sql().driver()->handle();
        if (!handle.isValid())
            throw db::DbError(QStringLiteral("upgrade: the connection is not open"));
        db_ = handle.value<isc_db_handle>();
        ISC_STATUS_ARRAY status{};
        // No parameter block: the engine's defaults, a concurrency transaction that waits.
        if (isc_start_transaction(status, &tr_, 1, &db_, 0, nullptr))
            fail(status, QStringLiteral("start transaction"));
    }
    ~StepTransaction()
    {
        if (tr_) {
            ISC_STATUS_ARRAY status{};
            isc_rollback_transaction(status, &tr_);
        }
    }
    StepTransaction(const StepTransaction &) = delete;
    StepTransaction &operator=(const StepTransaction &) = delete;

    // Runs a statement as written: DDL and PSQL bodies keep their own ":name" variables.
    void run(const QString &sql, Integers *in = nullptr, Integers *out = nullptr)
    {
        const QByteArray text = sql.toUtf8();
        ISC_STATUS_ARRAY status{};
        if (isc_dsql_exec_immed2(status, &db_, &tr_, 0, text.constData(), SQL_DIALECT_V6, in ? in->area() : nullptr,
                                 out ? out->area() : nullptr))
            fail(status, QStringLiteral("execute: ") + sql.simplified().left(200));
    }

    void commit()
    {
        ISC_STATUS_ARRAY status{};
        if (isc_commit_transaction(status, &tr_)) {
            ISC_STATUS_ARRAY ignored{};
            isc_rollback_transaction(ignored, &tr_);
            tr_ = 0;
            fail(status, QStringLiteral("commit"));
        }
        tr_ = 0;
    }

private:
    isc_db_handle db_ = 0;
    isc_tr_handle tr_ = 0;
};

// Applies one step and moves the record on in the same transaction.
void applyStep(db::Database &db, const UpgradeStep &step, int before)
{
    StepTransaction tx(db);
    // The record first: a second computer upgrading at the same moment waits on this row and
    // then finds the step done instead of applying it twice.
    Integers values({step.number, before});
    Integers moved({0});
    tx.run(QStringLiteral("update schema_step set ss_step = ? where ss_step = ? returning ss_step"), &values, &moved);
    if (moved.isNull(0))
        throw Overtaken{};
    for (const QString &statement : db::splitSqlScript(step.script))
        tx.run(statement);
    tx.commit();
}

} // namespace

int databaseStep(db::Database &db)
{
    return hasRecord(db) ? recordedStep(db) : 0;
}

std::optional<SchemaObject> firstMissingObject(db::Database &db, const std::vector<UpgradeStep> &steps, int step)
{
    // The first column is the object's kind as the enum numbers it.
    using Kind = SchemaObject::Kind;
    static_assert(int(Kind::Table) == 0 && int(Kind::Index) == 1 && int(Kind::Trigger) == 2 && int(Kind::Generator) == 3);
    QSqlQuery q = db::exec(db, QStringLiteral(
        "select 0, rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
        "union all select 1, rdb$index_name from rdb$indices where coalesce(rdb$system_flag, 0) = 0 "
        "union all select 2, rdb$trigger_name from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 "
        "union all select 3, rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0"));
    QSet<std::pair<int, QString>> present;
    while (q.next())
        present.insert({q.value(0).toInt(), q.value(1).toString().trimmed()});
    for (const SchemaObject &o : schemaObjects(steps, step))
        if (!present.contains({int(o.kind), o.name}))
            return o;
    return std::nullopt;
}

UpgradeOutcome upgradeDatabase(db::Database &db, const std::vector<UpgradeStep> &steps,
                               const std::function<void(int, int)> &progress)
{
    UpgradeOutcome out;
    out.from = out.reached = databaseStep(db);
    const int last = lastStep(steps);
    if (out.reached >= last)
        return out;
    const auto fail = [&](int step, const QString &why) {
        out.failedStep = step;
        out.error = why;
        return out;
    };
    try {
        if (!hasRecord(db))
            db::runSqlScript(db, stepRecordScript());
        // A record table without its row (its creation cut short) is at step 0.
        db::withTransaction(db, [&] {
            db::execWrite(db, QStringLiteral("insert into schema_step (ss_step) select 0 from rdb$database "
                                             "where not exists (select 1 from schema_step)"));
        });
    } catch (const db::DbError &e) {
        return fail(out.reached + 1, e.text());
    }

    const auto appliedSince = [&](int from, int to) {
        return int(std::count_if(steps.begin(), steps.end(),
                                 [&](const UpgradeStep &s) { return s.number > from && s.number <= to; }));
    };
    const int total = appliedSince(out.from, last);
    int overtaken = 0;
    while (out.reached < last) {
        const UpgradeStep *next = nullptr;
        for (const UpgradeStep &s : steps)
            if (s.number > out.reached && (!next || s.number < next->number))
                next = &s;
        try {
            applyStep(db, *next, out.reached);
            out.reached = next->number;
        } catch (const Overtaken &) {
            ++overtaken;
        } catch (const db::DbError &e) {
            if (!e.isConflict())
                return fail(next->number, e.text());
            ++overtaken;
        }
        if (out.reached != next->number) {
            if (overtaken > kOvertakenLimit)
                return fail(next->number, QStringLiteral("the step record stays locked by another connection"));
            try {
                out.reached = recordedStep(db);
            } catch (const db::DbError &e) {
                return fail(next->number, e.text());
            }
        }
        if (progress)
            progress(appliedSince(out.from, out.reached), total);
    }
    // Statements prepared before name tables as they were.
    db.forgetPreparedStatements();
    return out;
}

} // namespace kovantu::schema
