/*
 * Checks how stored deal lines become invoice content, working on the functions and without a real
 * window. A query turns database rows into lines, the ticks decide which lines count, and a
 * transfer then lists them or folds them into one summary, for a paper or an electronic invoice.
 * The paper result is examined as returned; the electronic one is also applied to a recording
 * target, because the order of the calls matters there. The listing mode that chooses between
 * lines and summary is checked last, as a stored setting.
 */
#include "dealloadfixture.h"

#include "app/picking.h"
#include "app/settings.h"
#include "platform/db/rowreader.h"

#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of QString. The Qt macros provide that namespace when Qt is built inside one, and
// expand to nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::test;
using invoices::DealLine;
using invoices::ListingMode;

namespace {

// Lines of kinds A–D and tax letters I, O, N, Z, E, in and out of December 2025, of the
// fixture's customer, another customer and none.
class LoaderQuery : public ::testing::Test {
protected:
    LoaderQuery() : lines(t.db())
    {
        const auto add = [&](const char *key, const char *date, const char *kind, const char *vat, int customer = 0) {
            // The key doubles as the product name, so a query result reads as the list of keys it
            // found. The numbers give quantity 1, price 100, supply 100 and tax 10.
            keys[key] = lines.add({date, kind, vat, QString::fromLatin1(key), 1, 100, 100, 10, customer});
        };
        // Stored ahead of the earlier A_O_early on purpose: a result in insertion order would then
        // differ from one in date order.
        add("A_I_late", "2025-12-20", "A", "I");
        add("A_O_early", "2025-12-01", "A", "O");
        add("D_I", "2025-12-20", "D", "I");
        add("A_N", "2025-12-05", "A", "N");
        add("A_Z", "2025-12-06", "A", "Z");
        add("A_E", "2025-12-07", "A", "E");
        add("B_O", "2025-12-08", "B", "O");
        add("C_N", "2025-12-09", "C", "N");
        add("A_I_before", "2025-11-30", "A", "I");
        add("A_O_after", "2026-01-01", "A", "O");
        add("other_A_I", "2025-12-10", "A", "I", lines.other);
        add("typed_A_I", "2025-12-11", "A", "I", -1);
        add("typed_A_E", "2025-12-11", "A", "E", -1);
    }
    QStringList read(int customer, const QString &kind, int side)
    {
        // The period covers the whole of December with both ends included: A_O_early lies on its
        // first day, while the lines of 30 November and 1 January fall just outside.
        const auto rows = invoices::QueryDealLines(t.db(), {QStringLiteral("2025-12-01"), QStringLiteral("2025-12-31"),
                                                            customer, kind, side});
        QStringList out;
        for (const DealLine &l : invoices::dealLinesOf(*rows))
            out << l.product;
        return out;
    }

    // Declared before the lines, which are built on its database; members are constructed in this
    // order and destroyed in reverse.
    TestDatabase t;
    DealLines lines;
    std::map<std::string, int> keys;
};

TEST_F(LoaderQuery, ListsTheCallersClassAndSideInThePeriodByDateThenLine)
{
    // The class is a set of letters, so "IO" takes lines of either one. Side 0 brings kinds A and
    // D, side 1 kinds B and C: the N line of kind A shows up under side 0, the one of kind C under
    // side 1.
    const int cu = lines.customer;
    // The two lines of 2025-12-20 keep their insertion order (ch_no).
    EXPECT_EQ(read(cu, "IO", 0), (QStringList{"A_O_early", "A_I_late", "D_I"}));
    EXPECT_EQ(read(cu, "Z", 0), QStringList{"A_Z"});
    EXPECT_EQ(read(cu, "N", 0), QStringList{"A_N"});
    EXPECT_EQ(read(cu, "N", 1), QStringList{"C_N"});
    EXPECT_EQ(read(cu, "IO", 1), QStringList{"B_O"});
    // A receiver typed by hand: the lines stored without a customer, never a 없음 line.
    EXPECT_EQ(read(0, "IO", 0), QStringList{"typed_A_I"});
    // No class and no side: everything of the customer's period, E included.
    EXPECT_EQ(read(cu, "", -1).size(), 8);
}

TEST_F(LoaderQuery, ReadsTheStoredAmountsAndShowsTheTaxLetterAsText)
{
    // A period of a single day, with the same date at both ends, still finds the two lines of that
    // day.
    const auto rows = invoices::QueryDealLines(t.db(), {"2025-12-20", "2025-12-20", lines.customer, "IO", 0});
    const std::vector<DealLine> read = invoices::dealLinesOf(*rows);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].date, "2025-12-20");
    EXPECT_EQ(read[0].taxType, "포함");
    EXPECT_EQ(read[0].gukuk, "10mm");
    EXPECT_EQ(read[0].code, "P1");
    // Supply 100 plus tax 10.
    EXPECT_DOUBLE_EQ(read[0].sum, 110);
    EXPECT_TRUE(read[0].ticked);
    // The two lines were added without naming a deal, so each has a deal of its own.
    EXPECT_NE(read[0].dno, read[1].dno);
    EXPECT_EQ(invoices::taxTypeText(u"E"), "없음");
    // A letter outside the known ones gives an empty text, not an error.
    EXPECT_EQ(invoices::taxTypeText(u"X"), "");
}

TEST(LoaderTotals, CountTheTickedLinesAndReturnsReduceThem)
{
    std::vector<DealLine> l = gridLines(5);
    l[1].ticked = false;
    l[3].ticked = false;
    l[4].gum = -1000.5; // a return with a zero-rated fraction
    l[4].vat = 0;
    l[4].sum = -1000.5;
    const invoices::TickedTotals t = invoices::SumTickedLines(l);
    EXPECT_EQ(t.countText(), "3/5");
    EXPECT_DOUBLE_EQ(t.gum, 999.5);
    EXPECT_DOUBLE_EQ(t.vat, 200);
    EXPECT_DOUBLE_EQ(t.sum, 1199.5);

    // Both halves of the count text group their thousands.
    std::vector<DealLine> many = gridLines(1234);
    EXPECT_EQ(invoices::SumTickedLines(many).countText(), "1,234/1,234");
}

TEST(LoaderTotals, EveryTickedDealIsKeyedOnceAndAnUntickedOneNot)
{
    std::vector<DealLine> l = gridLines(4);
    l[0].dno = 25;
    l[1].dno = 9;
    l[2].dno = 25;
    l[3].dno = 7;
    l[3].ticked = false;
    // The order is that of first appearance, not of value: 25 comes before 9, its second line adds
    // nothing, and 7 is left out because its line is unticked.
    EXPECT_EQ(invoices::CollectDealNumbers(l), (QStringList{"25", "9"}));
}

// ---- paper

struct PaperCase {
    // Serves as the name of the generated test too, so it has to be unique and made of letters,
    // digits and underscores.
    const char *name;
    bool bill;
    ListingMode mode;
    // How many of the six lines keep their tick, counted from the first.
    int ticked;
    std::vector<const char *> items; // the slots written
    const char *firstDate;           // "MMdd" of slot 1
    double firstWon, firstVat;
    // Follows the listing mode asked for, not the folding: five lines folded in list mode still
    // give true, a summary gives false.
    bool applyAmount;
};

// Prints the case name in failure messages, where GoogleTest would otherwise dump the bytes of the
// struct.
void PrintTo(const PaperCase &c, std::ostream *os) { *os << c.name; }

class PaperTransfer : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PaperTransfer, WritesSlotsOrOneSummaryByListingMode)
{
    const PaperCase &c = GetParam();
    std::vector<DealLine> l = gridLines(6, "2025-11-03");
    // Unticks the tail, so that the ticked lines are the leading ones and the first of them names
    // the slot.
    for (int i = c.ticked; i < 6; ++i)
        l[size_t(i)].ticked = false;
    const invoices::PaperTransfer t = invoices::paperTransfer(l, c.mode, QDate(2025, 12, 24), c.bill);
    ASSERT_TRUE(t.refusal.isEmpty());
    QStringList items;
    for (const invoices::PaperSlot &s : t.filled)
        items << s.item;
    QStringList want;
    for (const char *i : c.items)
        want << QString::fromUtf8(i);
    EXPECT_EQ(items, want);
    EXPECT_EQ(t.filled[0].month + t.filled[0].day, c.firstDate);
    EXPECT_DOUBLE_EQ(t.filled[0].won, c.firstWon);
    EXPECT_DOUBLE_EQ(t.filled[0].vat, c.firstVat);
    EXPECT_EQ(t.applyAmount, c.applyAmount);
    EXPECT_DOUBLE_EQ(t.handsum, 1100.0 * c.ticked);
    // On a bill the supply total stays 0 and the whole amount goes into handsum: two ticked lines
    // give 2,200 there and 0 here.
    EXPECT_DOUBLE_EQ(t.handgum, c.bill ? 0 : 1000.0 * c.ticked);
    EXPECT_EQ(t.taxList.size(), c.ticked);
    // A folded slot stands for several lines, so it has no quantity or unit price, but it keeps
    // the specification of the first line.
    if (t.filled.size() == 1 && c.ticked > 1) {
        EXPECT_EQ(t.filled[0].su, 0);
        EXPECT_EQ(t.filled[0].dan, 0);
        EXPECT_EQ(t.filled[0].gukuk, "규격1");
    }
}

// Lines of 1,000 + 100, dated 3 November, on an invoice written on 24 December. Up to four listed
// lines get a slot each with their own date, 1103. Five fold into "품목1 외4" with 5 × 1,000 = 5,000
// and 5 × 100 = 500 under the writing date, 1224. Summary mode uses the writing date even for one
// line. A bill slot takes supply and tax together: 2 × 1,100 = 2,200 with tax 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, PaperTransfer,
    ::testing::Values(
        PaperCase{"list_lines_keep_their_dates", false, ListingMode::List, 2, {"품목1", "품목2"}, "1103", 1000, 100, true},
        PaperCase{"list_four", false, ListingMode::List, 4, {"품목1", "품목2", "품목3", "품목4"}, "1103", 1000, 100, true},
        PaperCase{"list_five_fold", false, ListingMode::List, 5, {"품목1 외4"}, "1224", 5000, 500, true},
        PaperCase{"summary_one_takes_the_writing_date", false, ListingMode::Summary, 1, {"품목1"}, "1224", 1000, 100, false},
        PaperCase{"summary_three", false, ListingMode::Summary, 3, {"품목1 외2"}, "1224", 3000, 300, false},
        PaperCase{"bill_line_amount_is_the_total", true, ListingMode::List, 1, {"품목1"}, "1103", 1100, 0, true},
        PaperCase{"bill_summary_total", true, ListingMode::Summary, 2, {"품목1 외1"}, "1224", 2200, 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PaperTransferRefusal, NothingTickedWritesNothingNotEvenTheDealKeys)
{
    std::vector<DealLine> l = gridLines(3);
    for (DealLine &d : l)
        d.ticked = false;
    const invoices::PaperTransfer t = invoices::paperTransfer(l, ListingMode::List, QDate(2025, 12, 24), false);
    // The refusal comes with empty results, so a caller has no slots or deal keys to write by
    // mistake.
    EXPECT_EQ(t.refusal, invoices::kNothingToTransfer);
    EXPECT_TRUE(t.filled.empty());
    EXPECT_TRUE(t.taxList.isEmpty());
}

// ---- electronic

class FakeElectronicWindow : public app::PickTarget {
public:
    void setFormValue(const QString &name, const QVariant &value) override { values.emplace_back(name, value); }
    // Method calls go into the same list as the values, under the name "call", which keeps the
    // order between the two visible.
    void callMethod(const QString &name) override { values.emplace_back(QStringLiteral("call"), name); }
    std::vector<std::pair<QString, QVariant>> values;
    // Gives the rows of the first write to the grid. An empty list can mean an empty write or none
    // at all, so a test that cares has to look at the recorded calls as well.
    QVariantList rows() const
    {
        for (const auto &[name, value] : values)
            if (name == u"hwGrid1TV1")
                return value.toList();
        return {};
    }
};

TEST(ElectronicTransfer, TheMonthQuestionCountsOtherMonthsAndYesRedatesMonthAndDay)
{
    std::vector<DealLine> l = gridLines(3, "2025-11-28");
    l[2].date = "2025-12-03";
    const QDate writing(2025, 12, 24);
    EXPECT_EQ(invoices::monthMismatchCount(l, writing), 2);
    l[0].ticked = false;
    EXPECT_EQ(invoices::monthMismatchCount(l, writing), 1);
    EXPECT_EQ(invoices::monthQuestionText(1),
              "[세금]계산서에 반영할 데이터 중 작성일자의 월과 거래일자의 월이 다른 데이터가 1건 있습니다.\r"
              "거래일자의 월을 작성일자의 월로 변경하여 반영하겠습니까?\r\r작성일자에 맞춤 = [Yes], List 그대로 = [No]");

    const auto yes = invoices::electronicTransfer(l, ListingMode::List, writing, true, false);
    ASSERT_EQ(yes.rows.size(), 2u);
    EXPECT_EQ(yes.rows[0].wol + yes.rows[0].il, "1224");
    // Yes sets month and day on each row, not just on the mismatched one: this line was already of
    // December, yet its 3rd becomes the 24th.
    EXPECT_EQ(yes.rows[1].wol + yes.rows[1].il, "1224");
    const auto no = invoices::electronicTransfer(l, ListingMode::List, writing, false, false);
    EXPECT_EQ(no.rows[0].wol + no.rows[0].il, "1128");
    EXPECT_EQ(no.rows[1].wol + no.rows[1].il, "1203");
    EXPECT_EQ(no.rows[1].taxType, "포함");
    EXPECT_DOUBLE_EQ(no.rows[1].sum, 1100);
}

TEST(ElectronicTransfer, SeventeenListedLinesAreRefusedAndTheWindowGetsNothing)
{
    const std::vector<DealLine> l = gridLines(17);
    for (bool bill : {false, true}) {
        const auto t = invoices::electronicTransfer(l, ListingMode::List, QDate(2025, 12, 24), false, bill);
        EXPECT_EQ(t.refusal, invoices::tooManyRowsText(bill));
        FakeElectronicWindow w;
        // Applying a refused transfer has to leave the target alone, without even the deal keys or
        // the recalculation.
        invoices::applyElectronicTransfer(w, t, bill);
        EXPECT_TRUE(w.values.empty());
    }
    EXPECT_EQ(invoices::tooManyRowsText(true),
              "한 번에 전자계산서를 발급할 수 있는 품목의 개수는 최대 16개까지입니다.\r\r"
              "하단 거래 목록 항목을 [...외]로 변경하거나 발급할 품목의 개수를 16개 이내로 지정하세요.");
    // Sixteen go through.
    const auto sixteen =
        invoices::electronicTransfer(gridLines(16), ListingMode::List, QDate(2025, 12, 24), false, false);
    // The limit is inclusive: 16 rows pass, 17 do not.
    EXPECT_TRUE(sixteen.refusal.isEmpty());
    EXPECT_EQ(sixteen.rows.size(), 16u);
}

struct SummaryCase {
    const char *name;
    bool bill;
    // Amounts of a single line; the three expected values below are for the one folded row.
    double gum, vat; // of each of the 40 lines
    double rowGum, rowVat, rowSum;
};

void PrintTo(const SummaryCase &c, std::ostream *os) { *os << c.name; }

class ElectronicSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(ElectronicSummary, FortyLinesFoldIntoOneRowRoundedHalfToEven)
{
    const SummaryCase &c = GetParam();
    // Forty lines are well over the limit of 16, but the limit applies to listed rows and the
    // summary makes one.
    const std::vector<DealLine> l = gridLines(40, "2025-12-10", c.gum, c.vat);
    const auto t = invoices::electronicTransfer(l, ListingMode::Summary, QDate(2025, 12, 24), false, c.bill);
    FakeElectronicWindow w;
    invoices::applyElectronicTransfer(w, t, c.bill);
    const QVariantList rows = w.rows();
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap r = rows[0].toMap();
    EXPECT_EQ(r["pummyung"].toString(), "품목1 외39");
    EXPECT_EQ(r["gukuk"].toString(), "규격1");
    // The electronic summary keeps the date of the deals when no redating is asked for, whereas
    // the paper summary takes the writing date.
    EXPECT_EQ(r["wol"].toString() + r["il"].toString(), "1210");
    EXPECT_EQ(r["su"].toDouble(), 0);
    EXPECT_EQ(r["taxType"].toString(), c.bill ? "면세" : "별도");
    EXPECT_DOUBLE_EQ(r["gum"].toDouble(), c.rowGum);
    // A bill row has no "vat" key at all, instead of one holding zero.
    EXPECT_EQ(r.contains("vat"), !c.bill);
    if (!c.bill) {
        EXPECT_DOUBLE_EQ(r["vat"].toDouble(), c.rowVat);
        EXPECT_DOUBLE_EQ(r["sum"].toDouble(), c.rowSum);
    }
    EXPECT_EQ(w.values.back().second.toString(), "CalcTaxAll");
    // The deal keys are written first and the recalculation comes last, once the rows are in
    // place. All 40 deals are keyed although the window receives a single row.
    EXPECT_EQ(w.values.front().second.toStringList().size(), 40);
}

// The amounts are added up first and rounded once. 402.5 and 100.5 tell the rounding rules apart,
// since rounding halves up would give 403 and 101; 41.5 becomes 42 either way.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ElectronicSummary,
    ::testing::Values(
        // 40 × 10.0625 = 402.5 → 402; 40 × 1.0375 = 41.5 → 42; 40 × 11.1 = 444 exactly.
        SummaryCase{"tax_invoice_halves_to_even", false, 10.0625, 1.0375, 402, 42, 444},
        // 40 × 2.5125 = 100.5 → 100 on the bill, only its supply.
        SummaryCase{"bill_supply_only", true, 2.5125, 0, 100, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ElectronicTransfer, OneTickedLineInSummaryModeIsALineAndNoneEmptiesTheGrid)
{
    std::vector<DealLine> l = gridLines(3);
    // Leaves the second line alone, so the row keeps its plain name and its quantity of 2 instead
    // of turning into a summary with quantity 0.
    l[0].ticked = l[2].ticked = false;
    const auto one = invoices::electronicTransfer(l, ListingMode::Summary, QDate(2025, 12, 24), false, false);
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0].pummyung, "품목2");
    EXPECT_DOUBLE_EQ(one.rows[0].su, 2);
    EXPECT_EQ(one.taxList, QStringList{"101"});

    // Nothing ticked: an empty grid, no deal keyed, the totals recomputed.
    l[1].ticked = false;
    const auto none = invoices::electronicTransfer(l, ListingMode::Summary, QDate(2025, 12, 24), false, false);
    FakeElectronicWindow w;
    invoices::applyElectronicTransfer(w, none, false);
    // Unlike the paper transfer, an empty selection is not refused here: the three calls go out as
    // usual, with empty lists, and the window's grid is cleared.
    ASSERT_EQ(w.values.size(), 3u);
    EXPECT_TRUE(w.values[0].second.toStringList().isEmpty());
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_EQ(w.values[2].second.toString(), "CalcTaxAll");
}

// ---- the listing mode

TEST(ListingMode, StoredAsItsSettingWordAndAFailureIsReported)
{
    TestDatabase t;
    // An empty setting falls back to listing the lines.
    EXPECT_EQ(invoices::listingModeOf(""), ListingMode::List);
    EXPECT_EQ(invoices::listingModeOf("..외"), ListingMode::Summary);
    ASSERT_TRUE(invoices::saveListingMode(t.db(), ListingMode::Summary));
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select se_bring from myinfo")), "..외");
    ASSERT_TRUE(invoices::saveListingMode(t.db(), ListingMode::List));
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select se_bring from myinfo")), "LIST");

    // A settings row the engine refuses to change: nothing stored, and said.
    db::execDirect(t.db(), QStringLiteral("create exception no_settings 'no'"));
    // The trigger raises on an update of the settings row, so the save has to come back with false
    // and leave the earlier word, "LIST", in place.
    db::execDirect(t.db(), QStringLiteral("create trigger myinfo_refuse for myinfo before update as begin "
                                          "exception no_settings; end"));
    EXPECT_FALSE(invoices::saveListingMode(t.db(), ListingMode::Summary));
    EXPECT_EQ(db::scalarText(t.db(), QStringLiteral("select se_bring from myinfo")), "LIST");
}

} // namespace
