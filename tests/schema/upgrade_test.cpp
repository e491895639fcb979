// Upgrade steps of our own: a database made at any earlier step reaches the metadata of a new
// one; a failing step leaves the database at the step before it; the sign-in backs up first,
// shows a gauge and refuses a database newer than the program.
#include "access/login.h"
#include "access/signin.h"
#include "app/dbmdl.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "maintenance/backup.h"
#include "maintenance/windows.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/sqlscript.h"
#include "platform/db/transaction.h"
#include "platform/ini/inifile.h"
#include "schema.h"
#include "schemaupgrade.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

using namespace kovantu;

namespace {

// ---- The metadata of a database, read from the system tables ------------------------------

QString value(const QVariant &v)
{
    // NULL gets a mark of its own, so that a missing default and an empty one give different
    // lines.
    if (v.isNull())
        return QStringLiteral("-");
    // Sources come back as text blobs; either form reads the same.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray()).trimmed();
    // Names in the system tables can come back padded with blanks, which would upset the
    // comparisons.
    return v.toString().trimmed();
}

// Names the engine makes up (RDB$PRIMARY12, INTEG_40, CHECK_3, RDB$151) count in creation
// order, so they differ between two databases built by different paths; what they stand for is
// compared instead.
QString stable(const QString &name)
{
    // INTEG_40 becomes INTEG_* and RDB$151 becomes RDB$*, while IX_LOG_LOG_DATE does not match and
    // is returned as it is. The prefix is kept so that a primary key's index still differs from a
    // foreign key's.
    static const QRegularExpression made(QStringLiteral("^(RDB\\$[A-Z]*|INTEG_|CHECK_)\\d+$"));
    const QRegularExpressionMatch m = made.match(name);
    return m.hasMatch() ? m.captured(1) + QLatin1Char('*') : name;
}

// Runs a query and turns each row into one line, the kind followed by the values, joined by bars.
// A column whose label ends in NAME passes through stable(), so a query chooses that treatment for
// other columns by giving them an alias such as ref_name.
QStringList rows(db::Database &db, const QString &sql, const QString &kind)
{
    QStringList out;
    QSqlQuery q = db::exec(db, sql);
    const int columns = q.record().count();
    while (q.next()) {
        QStringList parts{kind};
        for (int c = 0; c < columns; ++c) {
            const QString v = value(q.value(c));
            parts << (q.record().fieldName(c).endsWith(QLatin1String("NAME"), Qt::CaseInsensitive) ? stable(v) : v);
        }
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// Describes a whole database as sorted lines of text, one per object, so that two databases can be
// compared with ==. Whatever is not selected here goes unnoticed by the upgrade tests, so a new
// kind of object in the schema needs a query of its own.
QStringList metadata(db::Database &db)
{
    QStringList out;
    // The flag may be NULL for a user's own object, so coalesce counts NULL as 0; a plain "= 0"
    // would drop such rows.
    out << rows(db, QStringLiteral("select rdb$relation_name, rdb$relation_type, rdb$view_source from rdb$relations "
                                   "where coalesce(rdb$system_flag, 0) = 0"),
                QStringLiteral("relation"));
    // Joins each column to its domain, where type, length and scale are kept. Domains the engine
    // makes are numbered in creation order, so rdb$field_source is labelled domain_name to go
    // through stable(). The position is compared too: the same columns in another order count as a
    // difference.
    out << rows(db,
                QStringLiteral("select rf.rdb$relation_name, rf.rdb$field_name, rf.rdb$field_position, "
                               "rf.rdb$null_flag, rf.rdb$default_source, rf.rdb$collation_id, "
                               "rf.rdb$field_source as domain_name, f.rdb$field_type, f.rdb$field_sub_type, "
                               "f.rdb$field_length, f.rdb$field_scale, f.rdb$field_precision, "
                               "f.rdb$character_length, f.rdb$character_set_id, f.rdb$collation_id, "
                               "f.rdb$segment_length, f.rdb$null_flag, f.rdb$default_source, "
                               "f.rdb$computed_source, f.rdb$validation_source "
                               "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                               "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                               "where coalesce(r.rdb$system_flag, 0) = 0"),
                QStringLiteral("column"));
    // An index with its columns in order and, for a foreign key, the index it refers to.
    out << rows(db,
                QStringLiteral("select i.rdb$index_name, i.rdb$relation_name, i.rdb$unique_flag, i.rdb$index_type, "
                               "i.rdb$index_inactive, i.rdb$expression_source, i.rdb$foreign_key as ref_name, "
                               "(select list(trim(s.rdb$field_name), ',') from (select rdb$field_name from "
                               "rdb$index_segments where rdb$index_name = i.rdb$index_name order by "
                               "rdb$field_position) s), "
                               "(select list(trim(s.rdb$field_name), ',') from (select rdb$field_name from "
                               "rdb$index_segments where rdb$index_name = i.rdb$foreign_key order by "
                               "rdb$field_position) s) "
                               "from rdb$indices i where coalesce(i.rdb$system_flag, 0) = 0"),
                QStringLiteral("index"));
    // Only foreign keys have a row with update and delete rules, hence the left join. For a NOT
    // NULL constraint Firebird keeps the column's name in rdb$trigger_name, which tells apart
    // constraints whose own names all shrink to INTEG_*.
    out << rows(db,
                QStringLiteral("select c.rdb$constraint_name, c.rdb$constraint_type, c.rdb$relation_name, "
                               "c.rdb$index_name, r.rdb$update_rule, r.rdb$delete_rule, "
                               "(select list(trim(k.rdb$trigger_name), ',') from rdb$check_constraints k "
                               "where k.rdb$constraint_name = c.rdb$constraint_name "
                               "and c.rdb$constraint_type = 'NOT NULL') as field_name "
                               "from rdb$relation_constraints c left join rdb$ref_constraints r "
                               "on r.rdb$constraint_name = c.rdb$constraint_name"),
                QStringLiteral("constraint"));
    // Compares how a generator was defined and not the value it has reached, so keys already
    // handed out make no difference.
    out << rows(db,
                QStringLiteral("select rdb$generator_name, rdb$initial_value, rdb$generator_increment "
                               "from rdb$generators where coalesce(rdb$system_flag, 0) = 0"),
                QStringLiteral("generator"));
    // Check constraints are triggers too (system flag 3), with their condition as source.
    out << rows(db,
                QStringLiteral("select rdb$trigger_name, rdb$relation_name, rdb$trigger_sequence, rdb$trigger_type, "
                               "rdb$trigger_inactive, rdb$system_flag, rdb$trigger_source from rdb$triggers "
                               "where coalesce(rdb$system_flag, 0) in (0, 3)"),
                QStringLiteral("trigger"));
    // The source text is part of the line, so a procedure whose body changed under the same name
    // is seen.
    out << rows(db,
                QStringLiteral("select rdb$procedure_name, rdb$procedure_source from rdb$procedures "
                               "where coalesce(rdb$system_flag, 0) = 0"),
                QStringLiteral("procedure"));
    out << rows(db,
                QStringLiteral("select rdb$exception_name, rdb$message from rdb$exceptions "
                               "where coalesce(rdb$system_flag, 0) = 0"),
                QStringLiteral("exception"));
    // The engine promises no order for these queries; without sorting, two equal databases could
    // give different lists.
    out.sort();
    return out;
}

// The lines only one side has, for a readable failure.
std::string difference(const QStringList &got, const QStringList &want)
{
    // Lines marked + are only in the first list, those marked - only in the second. An altered
    // object therefore shows as a pair, once in each form. The verdict itself comes from the
    // callers, which compare the complete lists.
    QStringList lines;
    for (const QString &l : got)
        if (!want.contains(l))
            lines << QStringLiteral("+ ") + l;
    for (const QString &l : want)
        if (!got.contains(l))
            lines << QStringLiteral("- ") + l;
    return lines.join(QLatin1Char('\n')).toStdString();
}

// ---- Databases at earlier steps ----------------------------------------------------------

db::ConnectionSettings at(const QString &path)
{
    // Only the location is set; the other settings keep their defaults.
    db::ConnectionSettings s;
    s.location = path;
    return s;
}

// The base files alone, made once per process: a database of a build before the step record.
QString baseDatabase()
{
    // Static, so the folder and the file in it last until the process ends and each later call
    // returns the same path.
    static QTemporaryDir dir;
    static QString path;
    static std::once_flag once;
    // Creating the file, changing its write mode and running the scripts happen once, however many
    // tests ask; other callers wait until it is complete.
    std::call_once(once, [] {
        path = dir.filePath(QStringLiteral("base.fdb"));
        db::createDatabase(at(path));
        // Hundreds of DDL commits, each waiting for the disk otherwise; the copies inherit it.
        QProcess gfix;
        gfix.start(app::firebirdTool(QStringLiteral("gfix")), {QStringLiteral("-write"), QStringLiteral("async"), path});
        // gfix is a separate process working on the same file, so it is waited for before the
        // connection below is opened.
        gfix.waitForFinished();
        // Local to the lambda, so the connection object is gone before a caller copies the file.
        // Copying a database that is still being written could give a broken copy.
        db::Database d(QStringLiteral("base"));
        d.open(at(path));
        for (const QString &script : schema::baseScripts())
            db::runSqlScript(d, script);
    });
    return path;
}

// How a database an earlier build made came to be.
struct Earlier {
    // Used for the trace in failure messages; makeEarlier() does not branch on it.
    QString what;
    // Takes effect only together with record: without the record no step script is run, whatever
    // number stands here.
    int step;       // the step it records; 0 for none
    bool record;    // whether it has the step record at all
    QString extra;  // DDL that build had in its base files
};

// The build just before the numbered steps made the customer-product index in its deals file.
const QString kOldCustomerProductIndex = QStringLiteral("CREATE INDEX IX_MAECHUL_CU_PR ON maechul(ch_cu_no, ch_pr_no);");

// Lists the starting points an upgrade has to cope with: two kinds of database without a step
// record, then one for each recorded step below the program's. With a program at step 3 that makes
// five: the two without a record and those at 0, 1 and 2. A newly added step extends the list by
// itself.
std::vector<Earlier> earlierDatabases()
{
    std::vector<Earlier> out{{QStringLiteral("a build before the index and the record"), 0, false, {}},
                             {QStringLiteral("the build with the index but no record"), 0, false,
                              kOldCustomerProductIndex}};
    for (int k = 0; k < schema::programStep(); ++k)
        out.push_back({QStringLiteral("a build at step %1").arg(k), k, true, {}});
    return out;
}

// A copy of the base database brought to an earlier build's state, as that build created it.
QString makeEarlier(const QTemporaryDir &dir, const Earlier &e)
{
    // A random name lets several databases stand in one folder; QFile::copy refuses to overwrite,
    // so a repeated name would fail.
    const QString path = dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb"));
    if (!QFile::copy(baseDatabase(), path))
        throw std::runtime_error("cannot copy the base database");
    // The copy takes over the permissions of its source, and the database must be writable to be
    // upgraded.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    db::Database d(QStringLiteral("earlier-") + QUuid::createUuid().toString());
    d.open(at(path));
    if (!e.extra.isEmpty())
        db::runSqlScript(d, e.extra);
    // businessScripts() begins with the base scripts, which the copied file already holds, so
    // mid() skips them. If there were 12 base scripts and 15 in all, only the last three would
    // run; running the first ones again would fail on objects that exist.
    if (e.record)
        for (const QString &script : schema::businessScripts(e.step).mid(schema::baseScripts().size()))
            db::runSqlScript(d, script);
    // The connection object ends with this function, so the caller receives a path that it opens
    // for itself.
    return path;
}

// The measure the upgrade tests compare with. It is read once from a new test database and kept as
// text, so the database itself need not stay open, and the returned reference stays valid for the
// life of the process.
const QStringList &newDatabaseMetadata()
{
    static QStringList meta;
    static std::once_flag once;
    std::call_once(once, [] {
        test::TestDatabase fresh;
        meta = metadata(fresh.db());
    });
    return meta;
}

// Opens a file under a connection name that is new on each call. Two connections to the same
// database can therefore exist side by side, as the tests with two computers need.
std::unique_ptr<db::Database> openAt(const QString &path)
{
    auto d = std::make_unique<db::Database>(QStringLiteral("upgrade-") + QUuid::createUuid().toString());
    d->open(at(path));
    return d;
}

// Looks for the name exactly as the system table stores it, so an index created without quotes
// must be asked for in upper case.
bool hasIndex(db::Database &db, const char *name)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = :n"),
                         {{"n", QString::fromLatin1(name)}})
           == 1;
}

// The shipped steps followed by extra ones numbered on from the last.
std::vector<schema::UpgradeStep> withExtraSteps(const QStringList &scripts)
{
    // The extra scripts are always numbered past the shipped ones, so tests speak of n + 1, n + 2
    // and so on and stay right when a real step is added.
    std::vector<schema::UpgradeStep> steps = schema::upgradeSteps();
    int n = schema::programStep();
    for (const QString &s : scripts) {
        ++n;
        // The number is padded to four digits: after a last step 12 the first extra one is called
        // 0013_extra, in the same form as the shipped names.
        steps.push_back({n, QStringLiteral("%1_extra").arg(n, 4, 10, QLatin1Char('0')), s});
    }
    return steps;
}

// ---- The steps and the runner ------------------------------------------------------------

TEST(UpgradeSteps, AreNumberedOneByOneAndANewDatabaseRecordsTheLast)
{
    const std::vector<schema::UpgradeStep> steps = schema::upgradeSteps();
    ASSERT_FALSE(steps.empty());
    for (size_t i = 0; i < steps.size(); ++i) {
        // Two branches that both took the next number meet here.
        EXPECT_EQ(steps[i].number, int(i) + 1) << steps[i].name.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}_[a-z0-9_]+$")).match(steps[i].name).hasMatch())
            << steps[i].name.toStdString();
        // A script without a statement would raise the recorded step and change nothing.
        EXPECT_FALSE(db::splitSqlScript(steps[i].script).isEmpty()) << steps[i].name.toStdString();
    }
    // Names and scripts are two parallel lists, so they must be of equal length to be matched up.
    EXPECT_EQ(schema::businessScriptNames().size(), schema::businessScripts().size());
    test::TestDatabase fresh;
    // A new database is built from the same scripts and must already record the last step;
    // otherwise the next sign-in would try to apply those steps again.
    EXPECT_EQ(schema::databaseStep(fresh.db()), schema::programStep());
    EXPECT_TRUE(schema::upgradeDatabase(fresh.db(), steps).ok());
    EXPECT_EQ(metadata(fresh.db()), newDatabaseMetadata()); // a new database has nothing to do
}

// Takes each earlier database through the real upgrade and demands the very metadata of a new one,
// so a change made only in the base files or only in a step is caught. It also checks that the
// outcome and the gauge count exactly the steps that were due.
TEST(UpgradeSteps, ADatabaseOfEveryEarlierStepReachesTheMetadataOfANewOne)
{
    QTemporaryDir dir;
    const QStringList &fresh = newDatabaseMetadata();
    for (const Earlier &e : earlierDatabases()) {
        SCOPED_TRACE(e.what.toStdString());
        const auto d = openAt(makeEarlier(dir, e));
        // Checks the preparation first: a database that starts at the wrong step would make the
        // results below meaningless.
        ASSERT_EQ(schema::databaseStep(*d), e.step);
        const QStringList before = metadata(*d);
        // The comparison sees what is missing; a step that only mends rows leaves nothing to see.
        static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE)\\b"),
                                            QRegularExpression::MultilineOption
                                                | QRegularExpression::CaseInsensitiveOption);
        const std::vector<schema::UpgradeStep> all = schema::upgradeSteps();
        // Looks only at steps the database still lacks. For one at step 8, a CREATE in step 9 or
        // later means the metadata must differ beforehand, which proves that the comparison is
        // able to fail. The multiline option lets ^ match at the start of each line of a script.
        if (std::any_of(all.begin(), all.end(),
                        [&](const schema::UpgradeStep &s) { return s.number > e.step && ddl.match(s.script).hasMatch(); })) {
            EXPECT_NE(before, fresh);
        }

        std::vector<int> gauge;
        const schema::UpgradeOutcome outcome =
            schema::upgradeDatabase(*d, schema::upgradeSteps(), [&](int done, int) { gauge.push_back(done); });
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        EXPECT_EQ(outcome.from, e.step);
        EXPECT_EQ(outcome.reached, schema::programStep());
        // The callback comes once per applied step: a database at step 8 of 12 would give four
        // calls.
        EXPECT_EQ(gauge.size(), size_t(schema::programStep() - e.step));
        EXPECT_EQ(schema::databaseStep(*d), schema::programStep());
        const QStringList after = metadata(*d);
        EXPECT_EQ(after, fresh) << difference(after, fresh);
    }
}

// Guards the comparison itself. If metadata() overlooked one of these changes, the upgrade tests
// could pass while an upgraded database differed from a new one in that respect.
TEST(UpgradeSteps, TheMetadataComparisonSeesEveryKindOfChange)
{
    // Each a change an upgrade could miss; the reader must tell it from a new database.
    const char *changes[] = {
        "ALTER TABLE customer ADD cu_extra INTEGER",
        "ALTER TABLE maechul ALTER COLUMN ch_pr_code TYPE VARCHAR(21)",
        "ALTER TABLE maechul ALTER COLUMN ch_vat SET DEFAULT 'I'",
        "DROP INDEX IX_MAECHUL_CU_PR",
        "CREATE INDEX IX_MAECHUL_PR_CU ON maechul(ch_pr_no, ch_cu_no)",
        "CREATE DESCENDING INDEX IX_MAECHUL_CH_DATE_DESC ON maechul(ch_date)",
        "CREATE SEQUENCE GE_EXTRA",
        "ALTER TRIGGER MAECHUL_BI INACTIVE",
        "ALTER TRIGGER MAECHUL_BI AS BEGIN NEW.ch_no = NEXT VALUE FOR GE_MAECHUL; END",
        "ALTER TABLE maechul ADD CONSTRAINT CK_EXTRA CHECK (ch_no > 0)",
    };
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        // Each change gets a database of its own, so that a change the reader sees cannot hide one
        // it misses.
        test::TestDatabase t;
        db::execDirect(t.db(), QString::fromLatin1(change));
        EXPECT_NE(metadata(t.db()), newDatabaseMetadata());
    }
}

// The named tables, indexes, triggers and generators of a database, as "kind|NAME".
QStringList namedObjects(db::Database &db)
{
    QStringList out;
    QSqlQuery q = db::exec(db, QStringLiteral(
        "select 'table', rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
        "union all select 'index', rdb$index_name from rdb$indices where coalesce(rdb$system_flag, 0) = 0 "
        "union all select 'trigger', rdb$trigger_name from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 "
        "union all select 'generator', rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0"));
    while (q.next()) {
        const QString name = q.value(1).toString().trimmed();
        // Names made up by the engine are those that stable() alters, and they are left out
        // because no script spells them. SCHEMA_STEP, the step record, is skipped as well.
        if (stable(name) == name && name != QLatin1String("SCHEMA_STEP"))
            out << q.value(0).toString().trimmed() + QLatin1Char('|') + name;
    }
    out.sort();
    return out;
}

QStringList listed(const std::vector<schema::SchemaObject> &objects)
{
    // Indexed by the numeric value of the object's kind, so the order must be that of the enum; a
    // kind added there needs an entry here, or the lookup runs past the end.
    static const char *kinds[] = {"table", "index", "trigger", "generator"};
    QStringList out;
    for (const schema::SchemaObject &o : objects)
        out << QString::fromLatin1(kinds[int(o.kind)]) + QLatin1Char('|') + o.name;
    out.sort();
    return out;
}

// Compares two independent views of the schema: the objects schemaObjects() finds by reading the
// scripts, and those the engine reports once the scripts have run. The sign-in's refusal of
// incomplete databases depends on the first view, so an object misread from a script could turn
// away a good database.
TEST(UpgradeSteps, TheObjectListReadFromTheScriptsIsWhatTheyMake)
{
    // Every object a new database has, the one step 0001 makes through EXECUTE STATEMENT too.
    const std::vector<schema::UpgradeStep> steps = schema::upgradeSteps();
    test::TestDatabase fresh;
    const QStringList made = namedObjects(fresh.db());
    const QStringList all = listed(schema::schemaObjects(steps, schema::programStep()));
    // Compared inside EXPECT_TRUE so that a failure prints the differing lines instead of both
    // complete lists.
    EXPECT_TRUE(all == made) << difference(all, made);
    EXPECT_TRUE(all.contains(QStringLiteral("index|IX_MAECHUL_CU_PR")));

    // An earlier step's list is that step's database.
    QTemporaryDir dir;
    const auto d = openAt(makeEarlier(dir, {QStringLiteral("step 8"), 8, true, {}}));
    const QStringList at8 = listed(schema::schemaObjects(steps, 8));
    EXPECT_TRUE(at8 == namedObjects(*d)) << difference(at8, namedObjects(*d));
    // The table comes with a step after 8; listing it already would demand an object that such a
    // database cannot have.
    EXPECT_FALSE(at8.contains(QStringLiteral("table|MAECHUL_TEXT")));

    // What a later step drops is no longer expected; a quoted name keeps its case.
    const int n = schema::programStep();
    // These steps are only read here and not run on a database. Step n + 1 makes a quoted index, a
    // generator by the older keyword and a table with a named primary key; step n + 2 drops the
    // index again.
    const auto extra = withExtraSteps({QStringLiteral("CREATE INDEX \"ix_Up\" ON log(log_time);\n"
                                                      "CREATE GENERATOR GE_UP;\n"
                                                      "CREATE TABLE up_t (a INTEGER NOT NULL, CONSTRAINT PK_UP_T PRIMARY KEY (a));"),
                                       QStringLiteral("DROP INDEX \"ix_Up\";")});
    EXPECT_TRUE(listed(schema::schemaObjects(extra, n + 1)).contains(QStringLiteral("index|ix_Up")));
    EXPECT_TRUE(listed(schema::schemaObjects(extra, n + 1)).contains(QStringLiteral("generator|GE_UP")));
    // Firebird gives the index behind a named constraint the constraint's name, so PK_UP_T must be
    // listed although no CREATE INDEX mentions it.
    EXPECT_TRUE(listed(schema::schemaObjects(extra, n + 1)).contains(QStringLiteral("index|PK_UP_T")));
    EXPECT_FALSE(listed(schema::schemaObjects(extra, n + 2)).contains(QStringLiteral("index|ix_Up")));
}

// Runs a good step, a failing one and a later one, numbered n + 1 to n + 3. Each step must be all
// or nothing: the good one stays, the failing one leaves no trace, the later one is not tried, and
// the record says n + 1 so that a second upgrade can continue from there.
TEST(UpgradeSteps, AFailingStepIsRolledBackAndLeavesTheDatabaseAtTheStepBefore)
{
    const int n = schema::programStep();
    // In both cases the first statement, IX_UP_HALF, is valid by itself, so its absence afterwards
    // proves that the whole step was undone.
    struct Case {
        const char *what;
        QString failing;
    };
    const Case cases[] = {
        {"a statement the engine refuses",
         QStringLiteral("CREATE INDEX IX_UP_HALF ON log(log_kind);\nCREATE INDEX IX_UP_BAD ON no_such_table(x);\n")},
        // Firebird builds an index at the commit: the duplicate surfaces only there.
        {"a commit the engine refuses",
         QStringLiteral("CREATE INDEX IX_UP_HALF ON log(log_kind);\nCREATE UNIQUE INDEX IX_UP_BAD ON log(log_date);\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const auto d = openAt(makeEarlier(dir, {QStringLiteral("old"), 0, false, kOldCustomerProductIndex}));
        // Two rows with the same log_date are what makes the unique index of the second case fail.
        for (int i = 0; i < 2; ++i)
            db::exec(*d, QStringLiteral("insert into log (log_date, log_kind) values ('2024-01-02', 'P')"));
        const QString good = QStringLiteral("CREATE INDEX IX_UP_GOOD ON log(log_time);\n");
        const QString later = QStringLiteral("CREATE INDEX IX_UP_LATER ON log(log_gubun);\n");

        const schema::UpgradeOutcome failed = schema::upgradeDatabase(*d, withExtraSteps({good, c.failing, later}));
        EXPECT_FALSE(failed.ok());
        EXPECT_EQ(failed.failedStep, n + 2);
        // The step reached is the last one committed, one below the step that failed.
        EXPECT_EQ(failed.reached, n + 1);
        EXPECT_FALSE(failed.error.isEmpty());
        EXPECT_EQ(schema::databaseStep(*d), n + 1);
        EXPECT_TRUE(hasIndex(*d, "IX_UP_GOOD"));
        EXPECT_FALSE(hasIndex(*d, "IX_UP_HALF")); // the failing step's first statement went with it
        EXPECT_FALSE(hasIndex(*d, "IX_UP_BAD"));
        // The steps after a failure must not run, since they may build on what the failed one
        // should have made.
        EXPECT_FALSE(hasIndex(*d, "IX_UP_LATER"));

        // Mended, the next upgrade carries on from the step it stopped at.
        const schema::UpgradeOutcome resumed = schema::upgradeDatabase(
            *d, withExtraSteps({good, QStringLiteral("CREATE INDEX IX_UP_HALF ON log(log_kind);"), later}));
        EXPECT_TRUE(resumed.ok()) << resumed.error.toStdString();
        // Starting from n + 1 means the good step is not repeated; its CREATE INDEX would fail on
        // the name that already exists.
        EXPECT_EQ(resumed.from, n + 1);
        EXPECT_EQ(resumed.reached, n + 3);
        EXPECT_TRUE(hasIndex(*d, "IX_UP_HALF"));
        EXPECT_TRUE(hasIndex(*d, "IX_UP_LATER"));
    }
}

// Two threads with a connection each upgrade the same file at the same moment. Both must report
// success at the last step, although any given step can be applied by only one of them.
TEST(UpgradeSteps, TwoComputersUpgradingAtOnceApplyEveryStepOnce)
{
    QTemporaryDir dir;
    const QString path = makeEarlier(dir, {QStringLiteral("old"), 0, false, kOldCustomerProductIndex});
    // Each of these fails when it runs a second time.
    QStringList extra;
    // Twenty short steps give the two computers many chances to arrive at the same step together.
    for (int i = 0; i < 20; ++i)
        extra << QStringLiteral("CREATE SEQUENCE GE_UP_%1;").arg(i);
    const auto steps = withExtraSteps(extra);
    {
        // The record exists before they start, as the first of them would make it.
        const auto d = openAt(path);
        ASSERT_TRUE(schema::upgradeDatabase(*d, schema::upgradeSteps()).ok());
    }
    schema::UpgradeOutcome outcomes[2];
    std::thread computers[2];
    // Holds each thread until both are connected. Without it the first could finish its upgrade
    // while the second was still opening the file, and the two would hardly meet.
    std::latch connected(2);
    for (int c = 0; c < 2; ++c)
        computers[c] = std::thread([&, c] {
            const auto d = openAt(path);
            connected.arrive_and_wait();
            // Each thread fills only its own entry, which is read after the joins.
            outcomes[c] = schema::upgradeDatabase(*d, steps);
        });
    for (std::thread &t : computers)
        t.join();
    for (const schema::UpgradeOutcome &o : outcomes) {
        EXPECT_TRUE(o.ok()) << o.error.toStdString();
        EXPECT_EQ(o.reached, schema::lastStep(steps));
    }
    const auto d = openAt(path);
    EXPECT_EQ(schema::databaseStep(*d), schema::lastStep(steps));
    // "starting with" compares the prefix literally, while LIKE would take each underscore as a
    // wildcard.
    EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(*) from rdb$generators where rdb$generator_name "
                                               "starting with 'GE_UP_'")),
              extra.size());
}

// The same rivalry in a fixed order and without threads: the progress callback of one upgrade runs
// a complete second upgrade on another connection. When the first continues, the steps it read as
// outstanding are already done, and creating GE_UP_A once more would fail.
TEST(UpgradeSteps, AStepAnotherComputerAppliedMeanwhileIsNotAppliedAgain)
{
    QTemporaryDir dir;
    const QString path = makeEarlier(dir, {QStringLiteral("old"), 0, false, kOldCustomerProductIndex});
    const auto steps = withExtraSteps({QStringLiteral("CREATE SEQUENCE GE_UP_A;"), QStringLiteral("CREATE SEQUENCE GE_UP_B;")});
    const auto mine = openAt(path);
    const auto other = openAt(path);
    bool overtook = false;
    // After this computer's first step the other one does all the rest.
    const schema::UpgradeOutcome outcome = schema::upgradeDatabase(*mine, steps, [&](int done, int) {
        // The flag lets the overtaking happen once. The inner call is given no callback, so it
        // cannot come back here.
        if (done == 1 && !overtook) {
            overtook = true;
            EXPECT_TRUE(schema::upgradeDatabase(*other, steps).ok());
        }
    });
    // Without this, a callback that was not called with 1 would let the test pass with no
    // overtaking at all.
    EXPECT_TRUE(overtook);
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.reached, schema::lastStep(steps));
}

// A database with lines but no sets of copies: the step that keeps them numbers every line by a
// set holding exactly its copies (NULL apart from empty text), stores each set once, and moves
// no stock, cost mark or kept text on the way.
TEST(UpgradeSteps, TheLinesOfAnOlderDatabaseAreGivenTheSetsOfTheirCopies)
{
    // The step is found by the table it creates and not by its number, so the test keeps working
    // if the steps are renumbered.
    const std::vector<schema::UpgradeStep> all = schema::upgradeSteps();
    const auto made = std::find_if(all.begin(), all.end(), [](const schema::UpgradeStep &s) {
        return s.script.contains(QLatin1String("CREATE TABLE maechul_copy_set"));
    });
    ASSERT_NE(made, all.end());
    QTemporaryDir dir;
    // One step before the table appears: the lines have to be inserted while there are no sets
    // yet, so that the upgrade must number them.
    const auto d = openAt(makeEarlier(dir, {QStringLiteral("before the sets"), made->number - 1, true, {}}));
    db::execWrite(*d, QStringLiteral("insert into product (pr_no, pr_code, pr_pummyung, pr_su, pr_nowsu) "
                                     "values (1, 'P1', 'pen', 0, 0)"));
    // Every mix of five copies over three values each, most of them twice.
    db::execWrite(*d, QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 400) do begin"
        " insert into maechul (ch_date, ch_gbcode_first, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk,"
        " ch_pr_danwi, ch_salesu, ch_salesum)"
        " values ('2024-01-02', 'A', decode(mod(:i, 3), 0, 0, 1, 1), decode(mod(:i / 3, 3), 0, 'P1', 1, ''),"
        " decode(mod(:i / 9, 3), 0, 'pen', 1, ''), decode(mod(:i / 27, 3), 0, '0.5', 1, ''),"
        " decode(mod(:i / 81, 3), 0, 'EA', 1, ''), 1, 10); i = i + 1; end end"));
    // Joins three figures into one text, the stock of product 1, the count of stale cost marks and
    // the count of kept texts. rdb$database has a single row, so the select gives exactly one
    // line.
    const QString others = QStringLiteral(
        "select (select pr_nowsu from product where pr_no = 1) || '/' || (select count(*) from product_cost_stale)"
        " || '/' || (select count(*) from maechul_text) from rdb$database");
    QSqlQuery before = db::exec(*d, others);
    ASSERT_TRUE(before.next());
    const QString untouched = before.value(0).toString();
    // Lets go of the finished select, so that no open statement of the test remains on the
    // connection while the upgrade changes its tables.
    before = QSqlQuery();

    const schema::UpgradeOutcome outcome = schema::upgradeDatabase(*d, all);
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    // Counts the lines whose set is missing or differs in any copy. "is distinct from" treats two
    // NULLs as equal and NULL and '' as different; with <> a NULL would give unknown and the line
    // would slip through.
    EXPECT_EQ(db::scalarInt(*d, QStringLiteral(
                  "select count(*) from maechul m left join maechul_copy_set k on k.mk_no = m.ch_copy_set "
                  "where k.mk_no is null or k.mk_pr_no is distinct from m.ch_pr_no "
                  "or k.mk_pr_code is distinct from m.ch_pr_code or k.mk_pummyung is distinct from m.ch_pr_pummyung "
                  "or k.mk_gukuk is distinct from m.ch_pr_gukuk or k.mk_danwi is distinct from m.ch_pr_danwi")),
              0);
    // Five columns with three values each (a value, its empty or other form, NULL) make 3^5 = 243
    // mixes, taken from i as digits in base 3. For i = 5 the product number is NULL (5 mod 3 = 2)
    // and the code is empty (5 / 3 = 1). From i = 243 the mixes start again, so the 400 lines
    // repeat 157 of them, and these must share sets.
    EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(*) from maechul_copy_set")), 243);
    // The same number again, counted from the lines: no stored set is left without a line.
    EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(distinct ch_copy_set) from maechul")), 243);
    QSqlQuery after = db::exec(*d, others);
    ASSERT_TRUE(after.next());
    EXPECT_EQ(after.value(0).toString(), untouched);
    after = QSqlQuery();

    // The next line of a stored set takes it; a new one gets a set of its own.
    db::execWrite(*d, QStringLiteral("insert into maechul (ch_date, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, "
                                     "ch_pr_danwi) values ('2024-01-03', 1, 'P1', 'pen', '0.5', 'EA')"));
    db::execWrite(*d, QStringLiteral("insert into maechul (ch_date, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, "
                                     "ch_pr_danwi) values ('2024-01-03', 1, 'P1', 'pen', '0.5', 'BOX')"));
    // The first insert repeats the mix of i = 0 and adds nothing; the second has BOX as its unit,
    // a new mix, which brings 243 to 244.
    EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(*) from maechul_copy_set")), 244);
    EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(*) from maechul where ch_copy_set is null")), 0);
}

// ---- At sign-in --------------------------------------------------------------------------

struct FakeUi : app::SignInUi {
    // Everything the sign-in tells the user, in order. Errors, explanations and troubleshooting
    // carry a prefix, so a test can tell how a text was presented as well as what it said.
    QStringList said;
    struct Gauge {
        QString text;
        int done, total;
    };
    // Every progress report in order, so the tests can check the sequence and not just the final
    // state.
    std::vector<Gauge> gauge;

    void information(const QString &text) override { said << text; }
    void error(const QString &text) override { said << QStringLiteral("error:") + text; }
    bool question(const QString &text) override
    {
        said << text;
        // Questions are answered with no, so nothing that needs the user's consent goes ahead.
        return false;
    }
    void troubleshooting(const QString &reason) override { said << QStringLiteral("troubleshooting:") + reason; }
    void explain(const QString &text, const QString &detail) override
    {
        said << QStringLiteral("explain:") + text + detail;
    }
    void approvalNotice() override {}
    void approvalList() override {}
    // Supplies a new password whenever one is asked for, so a successful sign-in can run to its
    // end without a dialog.
    std::optional<QString> newPassword(const QString &) override { return QStringLiteral("secret77"); }
    void startProgram(const QString &) override {}
    void quit() override {}
    void progress(const QString &text, int done, int total) override { gauge.push_back({text, done, total}); }
};

// Gives each test a program folder in a temporary home and the objects a sign-in works with. A
// test calls place() to put an earlier database where the settings point, then signIn() with a
// FakeUi or a real login window, and afterwards opens the file on a second connection to see what
// was left.
class SignInUpgrade : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app::registerMaintenanceWindows(); }

    // ASSERT here keeps the test body from running when the program folder could not be made.
    void SetUp() override { ASSERT_TRUE(folder.ensure()); }

    // A database of an earlier build at the sign-in's location.
    void place(const Earlier &e)
    {
        path = makeEarlier(dir, e);
        ini::IniFile ini(folder.userIniPath());
        // Loaded before the changes so that saving keeps whatever entries the file already has.
        ini.load();
        ini.setValue(QStringLiteral("User"), QStringLiteral("Datalocation"), path);
        // Must be the same text that signIn() and the window tests enter as the password; change
        // them together.
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("InitialPassword"), QStringLiteral("4321"));
        ASSERT_TRUE(ini.save());
    }

    // Runs one sign-in on the fixture's connection. Passing a longer list of steps makes the
    // program look newer than it is, which is how a test brings in a step that fails.
    app::SignInOutcome signIn(FakeUi &ui, std::vector<schema::UpgradeStep> steps = schema::upgradeSteps())
    {
        app::SignIn s(dm, folder, ui, &form);
        // Set before the call below, which is where the steps are used.
        s.upgradeSteps = std::move(steps);
        return s.ConnectAndSignIn(QStringLiteral("kim"), QStringLiteral("4321"));
    }

    QString backupFile() const
    {
        // Works out the name from today's date, as the messages and the backup itself are expected
        // to give it.
        return QDir(folder.mapWindowsPath(QStringLiteral("C:\\Kovantu\\backup")))
            .filePath(app::backupFileName(QDate::currentDate()));
    }

    // The order of these members matters: folder is built from home's path and form refers to dm
    // and folder, so each must come after what it uses. They are destroyed in reverse order.
    QTemporaryDir dir, home;
    app::ProgramFolder folder{home.path()};
    app::Tdbmdl_f dm;
    app::Tmain_f form{dm, folder};
    QString path;
};

// Follows a successful upgrade through the sign-in: the user is signed in, told of the steps
// covered and the backup's name, and the backup shows the state from before.
TEST_F(SignInUpgrade, AnOlderDatabaseIsBackedUpThenUpgradedWithAGauge)
{
    place({QStringLiteral("old"), 0, false, kOldCustomerProductIndex});
    FakeUi ui;
    ASSERT_EQ(signIn(ui), app::SignInOutcome::SignedIn) << ui.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(schema::databaseStep(dm.FDConnection1), schema::programStep());
    ASSERT_TRUE(ui.said.contains(app::upgradeDoneMessage(0, schema::programStep(), backupFile())))
        << ui.said.join(QLatin1Char('\n')).toStdString();

    // The backup holds the database as it was before.
    ASSERT_TRUE(QFileInfo::exists(backupFile()));
    {
        const auto saved = openAt(backupFile());
        // The upgrade creates the step record in this database, so a backup without that table
        // must have been taken first.
        EXPECT_EQ(db::scalarInt(*saved, QStringLiteral("select count(*) from rdb$relations "
                                                       "where rdb$relation_name = 'SCHEMA_STEP'")),
                  0);
    }

    // Backup first, then one part per step, and closed at the end.
    const int parts = schema::programStep() + 1;
    // The backup counts as a part of its own. With three steps there are four parts and at least
    // five reports: 0 while backing up, then 1 to 4 out of 4.
    ASSERT_GE(ui.gauge.size(), size_t(parts + 1));
    EXPECT_EQ(ui.gauge.front().text, app::kUpgradeBackingUp);
    EXPECT_EQ(ui.gauge.front().done, 0);
    for (size_t i = 1; i <= size_t(parts); ++i) {
        EXPECT_EQ(ui.gauge[i].text, app::kUpgrading);
        EXPECT_EQ(ui.gauge[i].done, int(i));
        EXPECT_EQ(ui.gauge[i].total, parts);
    }
    // A last report with done equal to total is what closes the gauge.
    EXPECT_EQ(ui.gauge.back().done, ui.gauge.back().total);
}

// A step fails in the middle of a sign-in. The user must get a single error with the failed step,
// the step reached, the backup and the engine's reason, and the connection must be closed so that
// no work starts on a half-upgraded database.
TEST_F(SignInUpgrade, AFailingStepStopsTheSignInAtItsStepWithTheBackupAndTheMessage)
{
    place({QStringLiteral("old"), 0, false, kOldCustomerProductIndex});
    const int n = schema::programStep();
    FakeUi ui;
    const auto steps = withExtraSteps({QStringLiteral("CREATE INDEX IX_UP_GOOD ON log(log_time);"),
                                       QStringLiteral("CREATE INDEX IX_UP_HALF ON log(log_kind);\n"
                                                      "CREATE INDEX IX_UP_BAD ON no_such_table(x);")});
    EXPECT_EQ(signIn(ui, steps), app::SignInOutcome::Stopped);
    EXPECT_FALSE(dm.FDConnection1.isOpen());
    ASSERT_EQ(ui.said.size(), 1);
    // The engine's text is the last part of the message and is not known here, so it is passed
    // empty and only the beginning is compared.
    EXPECT_TRUE(ui.said.front().startsWith(QStringLiteral("error:")
                                           + app::upgradeFailedMessage(n + 2, n + 1, backupFile(), QString())))
        << ui.said.front().toStdString();
    EXPECT_TRUE(ui.said.front().contains(QLatin1String("IX_UP_BAD"))) << ui.said.front().toStdString(); // the engine's why
    EXPECT_EQ(ui.gauge.back().done, ui.gauge.back().total); // closed before the message

    EXPECT_TRUE(QFileInfo::exists(backupFile()));
    const auto d = openAt(path);
    // The committed step stays in place: the sign-in does not put the backup back, so the next
    // attempt continues from n + 1.
    EXPECT_EQ(schema::databaseStep(*d), n + 1);
    EXPECT_TRUE(hasIndex(*d, "IX_UP_GOOD"));
    EXPECT_FALSE(hasIndex(*d, "IX_UP_HALF"));
}

// Puts a failing backup in place of the real one. The sign-in must stop with its reason before the
// first change to the database.
TEST_F(SignInUpgrade, WithoutABackupNothingIsUpgraded)
{
    place({QStringLiteral("old"), 0, false, {}});
    // The hooks are shared by the whole process, so a copy is kept and put back before the first
    // check; later tests then find the real backup again.
    const app::SignInHooks kept = app::signInHooks();
    app::signInHooks().backupBeforeUpgrade = [](app::Tdbmdl_f &, const app::ProgramFolder &) {
        return app::UpgradeBackup{false, {}, QStringLiteral("gfix failed")};
    };
    FakeUi ui;
    const app::SignInOutcome outcome = signIn(ui);
    app::signInHooks() = kept;
    EXPECT_EQ(outcome, app::SignInOutcome::Stopped);
    EXPECT_EQ(ui.said, QStringList{QStringLiteral("error:") + app::upgradeBackupFailedMessage(QStringLiteral("gfix failed"))});
    const auto d = openAt(path);
    // This database was made without the index, so both the missing index and the missing step
    // record show that no upgrade began.
    EXPECT_FALSE(hasIndex(*d, "IX_MAECHUL_CU_PR"));
    EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'SCHEMA_STEP'")),
              0);
}

// Simulates a newer program by recording a step one above the last known one. An older program
// cannot know what that step changed, so it must leave the database as it is, without a backup or
// an upgrade.
TEST_F(SignInUpgrade, ADatabaseOfANewerProgramIsRefusedUntouched)
{
    const int n = schema::programStep();
    place({QStringLiteral("newer"), n, true, {}});
    QStringList before;
    {
        const auto d = openAt(path);
        // A step this program does not know.
        db::exec(*d, QStringLiteral("update schema_step set ss_step = :s"), {{"s", n + 1}});
        // metadata() does not read rows, so the recorded step is checked separately at the end.
        before = metadata(*d);
    }
    FakeUi ui;
    EXPECT_EQ(signIn(ui), app::SignInOutcome::Stopped);
    EXPECT_EQ(ui.said, QStringList{QStringLiteral("error:") + app::newerDatabaseMessage(n + 1, n)});
    // No gauge at all means the refusal came before the backup, which would have been the first
    // report.
    EXPECT_TRUE(ui.gauge.empty());
    EXPECT_FALSE(dm.FDConnection1.isOpen());
    EXPECT_FALSE(QFileInfo::exists(backupFile()));
    const auto d = openAt(path);
    EXPECT_EQ(schema::databaseStep(*d), n + 1);
    EXPECT_EQ(metadata(*d), before);
    EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(*) from damdang")), 0); // nobody was added
}

// The recorded step is only a number, so the sign-in also checks that the objects of that step
// exist. Each case makes the record claim more than the database holds; the sign-in must name the
// missing object and leave schema, step and rows as they were.
TEST_F(SignInUpgrade, ARecordedStepWhoseObjectsAreMissingIsRefusedUntouched)
{
    const int n = schema::programStep();
    struct Case {
        const char *what;
        int step;
        const char *change;   // run on a database made at `step`; empty: the base files alone
        QString missing;      // the name the message gives
    };
    const Case cases[] = {
        {"the base files only, recording the last step", n, "", QStringLiteral("IX_MAECHUL_CU_PR")},
        {"a step's trigger gone", n, "DROP TRIGGER MAECHUL_TEXT_AIU", QStringLiteral("MAECHUL_TEXT_AIU")},
        {"a base index gone", n, "DROP INDEX IX_LOG_LOG_DATE", QStringLiteral("IX_LOG_LOG_DATE")},
        // Older than the program: refused before the backup and the upgrade.
        {"an older step's table gone", 10, "DROP TABLE BUSINESS_KEY", QStringLiteral("BUSINESS_KEY")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // In this case the database is made at step 0 with an empty change, and its record is then
        // raised to the last step. The others are really built at their step and lose one object.
        const bool baseOnly = !*c.change;
        place({QString::fromLatin1(c.what), baseOnly ? 0 : c.step, true, {}});
        QStringList before;
        {
            const auto d = openAt(path);
            if (baseOnly)
                db::exec(*d, QStringLiteral("update schema_step set ss_step = :s"), {{"s", c.step}});
            else
                db::execDirect(*d, QString::fromLatin1(c.change));
            before = metadata(*d);
        }
        FakeUi ui;
        EXPECT_EQ(signIn(ui), app::SignInOutcome::Stopped);
        ASSERT_EQ(ui.said.size(), 1);
        EXPECT_TRUE(ui.said.front().startsWith(QStringLiteral("error:")));
        EXPECT_TRUE(ui.said.front().contains(QStringLiteral("없는 ")));
        // The colon before and the bracket after pin the whole name, so a longer name that merely
        // contains it does not match.
        EXPECT_TRUE(ui.said.front().contains(QStringLiteral(": ") + c.missing + QLatin1Char(')')))
            << ui.said.front().toStdString();
        EXPECT_TRUE(ui.gauge.empty());
        EXPECT_FALSE(dm.FDConnection1.isOpen());
        EXPECT_FALSE(QFileInfo::exists(backupFile()));
        const auto d = openAt(path);
        EXPECT_EQ(schema::databaseStep(*d), c.step);
        EXPECT_EQ(metadata(*d), before) << difference(metadata(*d), before);
        EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(*) from damdang")), 0);
        // Not even a log entry may be written during a refused sign-in.
        EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(*) from log")), 0);
    }
    // The wording is pinned in full once, for an index; the loop above checks only the parts that
    // do not depend on the kind of object.
    EXPECT_EQ(app::missingObjectMessage(n, {schema::SchemaObject::Kind::Index, QStringLiteral("IX_MAECHUL_CU_PR")}),
              QStringLiteral("이 데이터는 기록된 %1단계의 데이터 구조를 다 갖추지 못하여 로그인을 중단합니다(없는 "
                             "인덱스: IX_MAECHUL_CU_PR).\n데이터는 바꾸지 않았습니다. 백업한 데이터를 복원하거나 "
                             "관리자에게 문의하세요.")
                  .arg(n));
}

// The same refusal through the real login window: one message box with the object's name, no
// greeting, and a closed connection.
TEST_F(SignInUpgrade, TheSignInWindowShowsWhichObjectARecordedStepLacks)
{
    place({QStringLiteral("base files only"), 0, true, {}});
    {
        const auto d = openAt(path);
        db::exec(*d, QStringLiteral("update schema_step set ss_step = :s"), {{"s", schema::programStep()}});
    }
    app::TLogin_f login(dm, folder, &form);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    QStringList boxes;
    // A modal box runs its own event loop inside the click on the button, so the test's code
    // stands still until it is answered. The timer fires within that loop and does the answering.
    QTimer answer;
    answer.setInterval(30);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // QMessageBox is itself a QDialog, so it has to be tried first; the other way round, each
        // box would be taken for an ordinary dialog and its text lost.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->text();
            EXPECT_TRUE(box->grab().save(test::screenshotPath("missing_object_refused.png")));
            box->buttons().front()->click();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            // A dialog that should not appear is recorded and closed, so the count of boxes fails
            // the test instead of the test hanging.
            boxes << dialog->objectName(); // a signed-in user's next question
            dialog->reject();
        }
    });
    answer.start();
    QTest::keyClicks(login.edt_user, QStringLiteral("kim"));
    QTest::keyClicks(login.edt_key, QStringLiteral("4321"));
    // Returns only when the sign-in has ended, with any boxes answered by the timer on the way.
    login.btn_ok->click();
    answer.stop();

    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.front(), app::missingObjectMessage(schema::programStep(), {schema::SchemaObject::Kind::Index,
                                                                               QStringLiteral("IX_MAECHUL_CU_PR")}));
    EXPECT_FALSE(login.lab_hello->isVisible()); // nobody signed in
    EXPECT_FALSE(dm.FDConnection1.isOpen());
    const auto d = openAt(path);
    EXPECT_EQ(db::scalarInt(*d, QStringLiteral("select count(*) from damdang")), 0);
}

// Watches the gauge from inside the backup, the one moment when the test can be sure that the
// window is busy, then lets the real backup and upgrade run to the end.
TEST_F(SignInUpgrade, TheSignInWindowShowsTheGaugeWhileItBacksUpAndUpgrades)
{
    place({QStringLiteral("old"), 0, false, kOldCustomerProductIndex});
    app::TLogin_f login(dm, folder, &form);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));

    const app::SignInHooks kept = app::signInHooks();
    QString shownWhileBackingUp;
    app::signInHooks().backupBeforeUpgrade = [&](app::Tdbmdl_f &d, const app::ProgramFolder &f) {
        // The gauge is looked up by its object name among the login window's children. If it is
        // missing or hidden, the text stays empty and the check after the sign-in fails.
        if (auto *gauge = login.findChild<QProgressDialog *>(QStringLiteral("pgb_gauge")); gauge && gauge->isVisible()) {
            shownWhileBackingUp = gauge->labelText();
            EXPECT_EQ(gauge->value(), 0);
            EXPECT_TRUE(gauge->grab().save(test::screenshotPath("upgrade_gauge.png")));
        }
        // Goes through the saved copy to reach the real backup; calling the current hook would
        // only enter this lambda again.
        return kept.backupBeforeUpgrade(d, f);
    };
    // The message boxes and the new-password dialog that follow, answered as a user would.
    QStringList boxes;
    QTimer answer;
    answer.setInterval(30);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->text();
            box->buttons().front()->click();
        } else if (auto *password = qobject_cast<app::TChangePassword_f *>(modal)) {
            // Both fields get the same text, as the dialog asks for the password and its
            // repetition; the sign-in then finishes by itself.
            password->edt_new->setText(QStringLiteral("secret77"));
            password->edt_repeat->setText(QStringLiteral("secret77"));
            password->btn_save->click();
        }
    });
    answer.start();
    QTest::keyClicks(login.edt_user, QStringLiteral("kim"));
    QTest::keyClicks(login.edt_key, QStringLiteral("4321"));
    login.btn_ok->click();
    answer.stop();
    // The replacement refers to local variables of this test, so it must not stay in the shared
    // hooks after the test returns.
    app::signInHooks() = kept;

    EXPECT_EQ(shownWhileBackingUp, app::kUpgradeBackingUp);
    EXPECT_EQ(login.findChild<QProgressDialog *>(QStringLiteral("pgb_gauge")), nullptr); // closed when done
    ASSERT_FALSE(boxes.isEmpty());
    // The report of the upgrade must come before any other box; what follows it is answered but
    // not checked.
    EXPECT_EQ(boxes.front(), app::upgradeDoneMessage(0, schema::programStep(), backupFile()));
    EXPECT_TRUE(login.pnl_enter->isVisible());
    // Read on the sign-in's own connection, which stays open after a success.
    EXPECT_EQ(schema::databaseStep(dm.FDConnection1), schema::programStep());
}

} // namespace
