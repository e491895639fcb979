// What the engine does with damaged, foreign and held database files, and the checks that tell
// them apart from sound ones.
#include "app/startup.h"
#include "platform/db/integrity.h"
#include "platform/db/pooledquery.h"
#include "platform/db/query.h"
#include "support/brokenfiles.h"
#include "support/testdb.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

// Only the location is set; the other settings keep their defaults.
db::ConnectionSettings at(const QString &path)
{
    db::ConnectionSettings s;
    s.location = path;
    return s;
}

// The UUID gives each connection a name of its own, so one opened in a loop pass cannot be
// mistaken for that of another pass or test.
std::unique_ptr<db::Database> connection()
{
    return std::make_unique<db::Database>(QStringLiteral("integrity-") + QUuid::createUuid().toString());
}

// Opening without an error says little about a file's health: at 50, 90 and 99 percent it opens,
// yet pages are missing. Hence the separate page check, which must call only the uncut copy sound.
TEST(PageCheck, ACutFileIsToldFromASoundOneAtEveryCut)
{
    QTemporaryDir dir;
    struct Case {
        int percent;
        bool opens;
    };
    // What the engine does: the earliest cut does not open at all (its first pages are gone);
    // the others open and answer.
    for (const Case c : {Case{5, false}, Case{50, true}, Case{90, true}, Case{99, true}, Case{100, true}}) {
        const QString path = test::cutCopy(dir.filePath(QStringLiteral("cut%1.fdb").arg(c.percent)), c.percent);
        ASSERT_FALSE(path.isEmpty());
        auto db = connection();
        if (!c.opens) {
            EXPECT_THROW(db->open(at(path)), db::DbError) << c.percent;
            // The diagnosis takes settings and not the connection that failed, so it can be asked
            // after the failed open.
            const db::OpenDiagnosis why = db::diagnoseOpen(at(path));
            EXPECT_EQ(why.kind, db::OpenFailure::Damaged) << c.percent << why.text.toStdString();
            EXPECT_FALSE(why.text.isEmpty());
            continue;
        }
        ASSERT_NO_THROW(db->open(at(path))) << c.percent;
        const std::optional<db::PageCheck> pages = db::checkPages(*db);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(pages->pageSize, 8192);
        EXPECT_EQ(pages->fileBytes, QFileInfo(path).size());
        EXPECT_GT(pages->pagesInUse, 0);
        // The percentage decides the expected answer, so this checks both directions: a cut file
        // called sound fails, and so does a whole file called damaged.
        EXPECT_EQ(pages->sound(), c.percent == 100) << c.percent << ": " << pages->fileBytes << " bytes, "
                                                    << pages->pagesInUse << " pages in use";
    }
}

// The harder cut: the file length stays a multiple of the page size, so length alone looks right.
// The test grows a whole copy, shrinks it to its old length, and then shows that both the page
// check and ordinary reads notice.
TEST(PageCheck, ACutOnAPageBoundaryIsFoundAndReadsBeyondItFailInsteadOfAnsweringEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grown.fdb"));
    ASSERT_FALSE(test::cutCopy(path, 100).isEmpty());
    const qint64 before = QFileInfo(path).size();
    {
        // Rows written after the copy was made lie in pages at the file's end.
        auto db = connection();
        // This connection lives in its own block so that it is gone before the file is measured
        // and resized.
        db->open(at(path));
        db->begin();
        for (int i = 0; i < 4000; ++i)
            db::execWrite(*db, QStringLiteral("insert into log (log_date, log_gubun, log_kind, log_notice) values "
                                              "('2024-01-01', 'Delete', 'P', :n)"),
                          {{"n", QString(60, QLatin1Char('x')) + QString::number(i)}});
        db->commit();
    }
    // Guards the setup: the rows must have added more than 8 pages, 65,536 bytes, or the cut below
    // would remove too little to be noticed.
    ASSERT_GT(QFileInfo(path).size(), before + 8 * 8192);
    QFile(path).resize(before); // a whole number of pages: only the count of pages in use tells

    auto db = connection();
    ASSERT_NO_THROW(db->open(at(path)));
    const std::optional<db::PageCheck> pages = db::checkPages(*db);
    ASSERT_TRUE(pages.has_value());
    // The two answers differ on purpose: no page is cut in half, and still the file is not sound,
    // because fewer whole pages exist than are in use.
    EXPECT_FALSE(pages->endsMidPage());
    EXPECT_FALSE(pages->sound()) << pages->wholePages() << " pages, " << pages->pagesInUse << " in use";

    try {
        // FAIL() leaves the test if the count comes back at all; only an error that isUnreadable()
        // recognises is accepted.
        db::scalarInt(*db, QStringLiteral("select count(*) from log where log_notice <> ''"));
        FAIL() << "a count over missing pages answered";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(db::isUnreadable(e)) << e.what();
    }
    db::PooledQuery q(*db, QStringLiteral("q"));
    q.add(QStringLiteral("select log_no, log_notice from log"));
    EXPECT_THROW(q.open(), db::DbError) << "a list cut short must not pass for the whole";
    // Rows that may have been fetched before the error are not kept, so a caller that swallows the
    // exception sees no partial list.
    EXPECT_EQ(q.recordCount(), 0);
}

TEST(PageCheck, TheSchemaGenerationIsNeverReadAsOldFromACutFile)
{
    // At some cuts the catalogue's pages are gone and its reads fail; a failed read must not
    // pass for a missing table, which would send the user to an upgrade.
    QTemporaryDir dir;
    // Counts the cuts at which the generation could be read. Without it the test would pass even
    // if every one of the 18 cuts, 10 to 95 percent, failed to open or to answer.
    int answered = 0;
    for (int percent = 10; percent < 100; percent += 5) {
        const QString path = test::cutCopy(dir.filePath(QStringLiteral("cut%1.fdb").arg(percent)), percent);
        ASSERT_FALSE(path.isEmpty());
        auto db = connection();
        try {
            db->open(at(path));
        } catch (const db::DbError &) {
            // Cuts that do not open are outside this test, since no generation can be read from
            // them.
            continue;
        }
        try {
            EXPECT_EQ(app::schemaGeneration(*db).toStdString(), app::kCurrentSchemaGeneration.toStdString()) << percent << " %";
            ++answered;
        } catch (const db::DbError &e) {
            EXPECT_TRUE(db::isUnreadable(e)) << percent << " %: " << e.what();
        }
    }
    EXPECT_GT(answered, 0);
}

TEST(OpenDiagnosis, SaysWhyAFileDoesNotOpen)
{
    QTemporaryDir dir;
    // 64 KiB of random bytes: large enough to hold several pages, but with no database in it.
    const QString random = test::randomFile(dir.filePath(QStringLiteral("random.fdb")), 64 * 1024);
    ASSERT_FALSE(random.isEmpty());
    const db::OpenDiagnosis foreign = db::diagnoseOpen(at(random));
    EXPECT_EQ(foreign.kind, db::OpenFailure::NotADatabase) << foreign.text.toStdString();
    EXPECT_TRUE(foreign.text.contains(random)) << "the engine names the file";

    const db::OpenDiagnosis missing = db::diagnoseOpen(at(dir.filePath(QStringLiteral("none.fdb"))));
    // Other covers two situations, a missing file here and a sound file below. The text tells them
    // apart: it is filled when opening failed and empty when the file opens.
    EXPECT_EQ(missing.kind, db::OpenFailure::Other);
    EXPECT_FALSE(missing.text.isEmpty());

    test::TestDatabase t;
    // The fixture's own connection is closed first, so that the diagnosis, and later the holder,
    // meet a file this test does not keep open.
    t.db().close();
    EXPECT_EQ(db::diagnoseOpen(t.settings()).kind, db::OpenFailure::Other) << "a sound file opens";
    EXPECT_TRUE(db::diagnoseOpen(t.settings()).text.isEmpty());
    {
        test::HeldByAnotherProcess holder;
        // hold() returns an error text, empty on success; going on after a failure would test a
        // file nobody holds.
        ASSERT_EQ(holder.hold(t.settings()), QString());
        EXPECT_THROW(t.db().open(t.settings()), db::DbError);
        const db::OpenDiagnosis held = db::diagnoseOpen(t.settings());
        EXPECT_EQ(held.kind, db::OpenFailure::InUse) << held.text.toStdString();
    }
    // The holder went out of scope with the block above, and this open depends on that.
    EXPECT_NO_THROW(t.db().open(t.settings())) << "the file opens again once the other program ends";
}

} // namespace
