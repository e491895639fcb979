/*
 * Checks the small pure helpers around the deal entry's state and the lookup of the window that
 * opened it. The first tests work on values alone: discount codes and words, one-line summaries
 * and the header comparison. The last one registers real widgets under class names and asks for
 * them back as DealOpener, so it also covers how long a registration lives.
 */
#include "deals/entry/dealopener.h"
#include "deals/entry/dealstate.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace kovantu::app;

namespace {

TEST(DealState, DiscountKindsHaveOneTableOfCodesAndWords)
{
    // The last three codes have no word. They are skipped in the reverse check, since one empty
    // word could not lead back to three codes.
    const struct {
        QString code, word;
    } cases[] = {{"1", "에누리"}, {"2", "장려금"}, {"3", "지원금"}, {"4", ""}, {"", ""}, {"0", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(discountKindWord(c.code), c.word);
        if (!c.word.isEmpty()) {
            EXPECT_EQ(discountKindCode(c.word), c.code);
        }
    }
    EXPECT_EQ(discountKindCode(QStringLiteral("할인")), QString());
}

TEST(DealState, SummariesNameTheFirstRowAndCountTheOthers)
{
    // The third row keeps a blank name because only the first name and the row count matter: 3
    // rows give "볼트 외 2".
    std::vector<GoodsLine> goods(3);
    goods[0].pummyung = QStringLiteral("볼트");
    goods[1].pummyung = QStringLiteral("너트");
    EXPECT_EQ(goodsSummary(goods), QStringLiteral("볼트 외 2"));
    goods.resize(1);
    EXPECT_EQ(goodsSummary(goods), QStringLiteral("볼트"));
    EXPECT_EQ(goodsSummary({}), QString());

    std::vector<DiscountRow> discounts{{"장려금", 10, 0, "2"}, {"에누리", 5, 0, "1"}};
    EXPECT_EQ(discountSummary(discounts), QStringLiteral("장려금 외 1"));
    discounts.resize(1);
    EXPECT_EQ(discountSummary(discounts), QStringLiteral("장려금"));

    std::vector<MoneyRow> money{{"B1", "현금", 1, 1}, {"B2", "통장", 1, 2}, {"B3", "어음", 1, 3}, {"B4", "카드", 1, 4}};
    EXPECT_EQ(moneySummary(money), QStringLiteral("현금 외 3"));
}

TEST(DealState, TheHeaderIsUnchangedOnlyWhenEveryBoxHoldsItsSavedText)
{
    DealEntryState s;
    s.dte_date = s.OldDate = QStringLiteral("2024-10-30");
    s.edt_cucode = s.OldCucode = QStringLiteral("C1");
    s.edt_customer = s.OldCunick = QStringLiteral("거래처");
    s.edt_dacode = s.OldDacode = QStringLiteral("D1");
    s.edt_damdang = s.OldDaname = QStringLiteral("사원");
    EXPECT_TRUE(s.headerUnchanged());
    // One box at a time gets a trailing space and is then restored, so each must be compared on
    // its own and without trimming.
    for (QString *box : {&s.dte_date, &s.edt_cucode, &s.edt_customer, &s.edt_dacode, &s.edt_damdang}) {
        const QString kept = *box;
        *box += QLatin1Char(' ');
        EXPECT_FALSE(s.headerUnchanged()) << kept.toStdString();
        *box = kept;
    }
}

class FakeLedger : public QWidget, public DealOpener {
public:
    int refreshed = 0;
    void WriteContentsToGrid() override { ++refreshed; }
};

TEST(DealOpener, TheOpenLedgerIsFoundByItsClassNameAndAnyOtherWindowIsNone)
{
    auto ledger = std::make_unique<FakeLedger>();
    ledger->su_gerae = QStringLiteral("F");
    QWidget plain;
    setPickWindow(QStringLiteral("TDealManagement_f"), ledger.get());
    setPickWindow(QStringLiteral("TPeriodManagement_f"), &plain);
    DealOpener *found = dealOpener(QStringLiteral("TDealManagement_f"));
    // DealOpener is the second base, so its address can differ from the widget's; the cast gives
    // the adjusted pointer to compare with.
    ASSERT_EQ(found, static_cast<DealOpener *>(ledger.get()));
    EXPECT_EQ(found->su_gerae, QStringLiteral("F"));
    found->WriteContentsToGrid();
    EXPECT_EQ(ledger->refreshed, 1);
    EXPECT_EQ(dealOpener(QStringLiteral("TPeriodManagement_f")), nullptr);
    ledger.reset();
    EXPECT_EQ(dealOpener(QStringLiteral("TDealManagement_f")), nullptr) << "a closed ledger is gone";
    setPickWindow(QStringLiteral("TPeriodManagement_f"), nullptr);
}

} // namespace
