// The save of estimates and purchase orders on the database: what each state of the window
// writes, the header state, the key of a new document and documents changed by another computer.

#include "quotes/quotesave.h"

#include "platform/db/query.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::quotes;

namespace {

// Quantity 1 makes price, amount and sum the same number, so expected totals are plain additions.
// State "N" is a line not yet done, "Y" a done one.
QuoteLineRow line(double sum, const char *state = "N")
{
    QuoteLineRow l;
    l.pummyung = QStringLiteral("볼트");
    l.su = 1;
    l.dan = sum;
    l.gum = sum;
    l.sum = sum;
    l.state = QLatin1String(state);
    return l;
}

TEST(HeaderState, NoDoneLineIsOpenAllDoneIsDoneElsePartly)
{
    // An empty document counts as open, so the rule "done when no line is open" must not apply to
    // it.
    EXPECT_EQ(headerState({}), QStringLiteral("N"));
    EXPECT_EQ(headerState({line(1), line(2)}), QStringLiteral("N"));
    EXPECT_EQ(headerState({line(1, "Y"), line(2, "Y")}), QStringLiteral("Y"));
    EXPECT_EQ(headerState({line(1, "Y"), line(2)}), QStringLiteral("M"));
}

TEST(SaveEffectTable, FollowsStateLinesEditCheckAndHeader)
{
    struct Case {
        const char *input;
        bool lines;
        const char *check;
        bool header;
        SaveEffect effect;
    };
    // Whether there are lines decides first: a new document without any writes nothing even with
    // both flags set, and an existing one is deleted. With lines, a content edit rewrites the
    // document, and a header change alone updates just the header.
    for (const Case &c : {Case{"ins", false, "yes", true, SaveEffect::Nothing}, Case{"ins", true, "no", false, SaveEffect::Insert},
                          Case{"edt", false, "no", false, SaveEffect::Delete}, Case{"edt", true, "yes", false, SaveEffect::Rewrite},
                          Case{"edt", true, "no", true, SaveEffect::UpdateHeader},
                          Case{"edt", true, "no", false, SaveEffect::Nothing}})
        EXPECT_EQ(saveEffect(QLatin1String(c.input), c.lines, QLatin1String(c.check), c.header), c.effect)
            << c.input << c.lines << c.check << c.header;
}

class QuoteSave : public ::testing::Test {
protected:
    // Builds a new document for either side. Column names come from side.hc, so the same values
    // fit both tables, and the total is summed from the lines: 100 and 200 give 300.
    QuoteSaveInput input(const QuoteSide &side, std::vector<QuoteLineRow> lines)
    {
        QuoteSaveInput in;
        in.InputState = QStringLiteral("ins");
        in.ContentEditCheck = QStringLiteral("no");
        // The order matters: the stale record test replaces msg3 as header[2].
        in.header = {{side.hc("date"), QStringLiteral("2025-03-01")},
                     {side.hc("susin"), QStringLiteral("한빛상사")},
                     {side.hc("msg3"), QStringLiteral("m3")}};
        in.lines = std::move(lines);
        for (const QuoteLineRow &l : in.lines)
            in.total += l.sum;
        return in;
    }
    int count(const QString &sql) { return db::scalarInt(t.db(), sql); }
    // A member of the fixture, so each test gets its own database object. Queries without a where
    // clause rely on finding just the rows their own test saved.
    test::TestDatabase t;
};

TEST_F(QuoteSave, TheLinesGoUnderTheKeyTheInsertGotNotUnderTheLargestKey)
{
    // Another computer's document holds a larger key than the generator hands out next.
    auto other = t.openAnother();
    db::exec(*other, QStringLiteral("insert into balju (ba_no, ba_date, ba_susin) values (1000, '2025-03-01', 'x')"));
    const QuoteSaveResult r = SaveDocument(t.db(), orderSide(), input(orderSide(), {line(100), line(200)}));
    EXPECT_EQ(r.effect, SaveEffect::Insert);
    EXPECT_NE(r.SelectNO, 1000);
    // Taking the largest key after the insert would give 1000 and put both lines under the other
    // computer's order.
    EXPECT_EQ(db::scalarInt(t.db(), QStringLiteral("select count(*) from ba_detail where bad_dno = :k"), {{"k", r.SelectNO}}), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ba_detail where bad_dno = 1000")), 0);
    EXPECT_EQ(db::scalarDouble(t.db(), QStringLiteral("select ba_gum from balju where ba_no = :k"), {{"k", r.SelectNO}}), 300);
}

TEST_F(QuoteSave, AHeaderChangedElsewhereInTheSameColumnIsNotOverwritten)
{
    const QuoteSaveResult stored = SaveDocument(t.db(), estimateSide(), input(estimateSide(), {line(100)}));
    auto other = t.openAnother();
    db::exec(*other, QStringLiteral("update estimate set es_msg3 = 'theirs' where es_no = :k"), {{"k", stored.SelectNO}});
    QuoteSaveInput in = input(estimateSide(), {line(100)});
    in.InputState = QStringLiteral("edt");
    in.SelectNO = stored.SelectNO;
    in.header[2].second = QStringLiteral("mine");
    // A change names the column, the value it was loaded with and the new one. The database now
    // holds 'theirs' instead of 'm3', so the save must throw and leave that text alone.
    in.changes = {{QStringLiteral("es_msg3"), QStringLiteral("m3"), QStringLiteral("mine")}};
    EXPECT_THROW(SaveDocument(t.db(), estimateSide(), in), db::StaleRecord);
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select es_msg3 from estimate")), QStringLiteral("theirs"));

    // Deleted elsewhere: neither an update nor a rewrite writes anything.
    db::exec(*other, QStringLiteral("delete from estimate"));
    EXPECT_THROW(SaveDocument(t.db(), estimateSide(), in), db::StaleRecord);
    // Switches the same input from a header update to a rewrite, which must notice the missing
    // document too and not create it again.
    in.ContentEditCheck = QStringLiteral("yes");
    EXPECT_THROW(SaveDocument(t.db(), estimateSide(), in), db::StaleRecord);
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate")), 0);
    // The first save stored one line, so 0 also requires that deleting the estimate removed its
    // lines.
    EXPECT_EQ(count(QStringLiteral("select count(*) from es_detail")), 0);
}

TEST_F(QuoteSave, LineTextsAreCutToTheirBytes)
{
    QuoteLineRow l = line(100);
    l.code = QString(25, u'A');
    // The Hangul syllable takes more than one byte, so the cut must fall between characters: 25 go
    // in and exactly 20 whole ones come back.
    l.pummyung = QString(25, QChar(0xAC00));
    SaveDocument(t.db(), estimateSide(), input(estimateSide(), {l}));
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select ed_prcode from es_detail")), QString(20, u'A'));
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select ed_pummyung from es_detail")), QString(20, QChar(0xAC00)));
}

} // namespace
