// The item list of the one-item reports: every kind's row condition, search modes and order on a
// small set of masters, the customer narrowing of an employee who sees only their own, and the
// pane's search, Enter and refill behaviour through its real widgets.
#include "reports/frame/itemlist.h"
#include "reports/reportfixture.h"

#include "support/screenshots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kovantu;
using namespace kovantu::test;
using reports::ItemKind;

namespace {

// GoogleTest builds a new fixture object for each test, so the constructor's rows are set up again
// every time and one test cannot rely on what another left behind.
class ItemList : public ReportFixture {
protected:
    // Rows are added on top of what ReportFixture has already put in the database. The expected
    // lists below depend on these exact rows, so a new product, customer or employee here can
    // change several cases at once.
    ItemList()
    {
        const auto exec = [&](const char *sql) { db::execWrite(db(), u(sql)); };
        exec("insert into pr_bunryu (pb_no, pb_code, pb_name) values (7, 'G10', '문구류')");
        // P03 goes in before P01, so a list returned in insertion order would fail the by-code
        // cases. P03 belongs to group 7 while P01 carries group 0, which has no row inserted here;
        // P01 must still be listed, so looking up the group may not drop products without one.
        exec("insert into product (pr_code, pr_pummyung, pr_gukuk, pr_danwi, pr_inout, pr_pb_no) "
             "values ('P03', 'Pen', '0.7', 'EA', 'I', 7)");
        exec("insert into product (pr_code, pr_pummyung, pr_gukuk, pr_danwi, pr_inout, pr_pb_no) "
             "values ('P01', 'Pen', '0.5', 'EA', 'I', 0)");
        exec("insert into product (pr_code, pr_pummyung, pr_gukuk, pr_danwi, pr_inout) "
             "values ('P02', 'xABy 공책', 'A4', '권', 'I')");
        // P09 is off sale but its name contains "ab". A search for "ab" would therefore return it
        // if the sale condition were lost.
        exec("insert into product (pr_code, pr_pummyung, pr_gukuk, pr_danwi, pr_inout) "
             "values ('P09', '단종품 ab', '', 'EA', 'O')");
        // The doubled quote is SQL escaping, so the stored name holds a single one. Together with
        // the percent sign and the underscore it gives the literal-character searches something to
        // find.
        exec("insert into product (pr_code, pr_pummyung, pr_gukuk, pr_danwi, pr_inout) "
             "values ('P05', '100% 면_장갑''s', '', '켤레', 'I')");
        // The generated key is kept because it links customer C01 to this employee and later
        // serves as the narrowing value.
        kim = db::insertReturningKey(
            db(), u("insert into damdang (da_code, da_name, da_inout) values ('01', 'Kim', 'I')"), QStringLiteral("da_no"));
        exec("insert into damdang (da_code, da_name, da_inout) values ('02', '퇴사자', 'O')");
        db::execWrite(db(),
                      u("insert into customer (cu_code, cu_nick, cu_name, cu_inout, cu_da_no, cu_tel1) "
                        "values ('C01', '가나상사', '가나', 'I', :k, '02-123-4567')"),
                      {{QStringLiteral("k"), kim}});
        // C02 has no employee in charge, but its cu_daepyo value KIMURA contains "kim". That is
        // why the mode 1 search for "kim" expects C02 beside C01, which matches through the
        // employee's name.
        exec("insert into customer (cu_code, cu_nick, cu_name, cu_inout, cu_daepyo, cu_hadd1) "
             "values ('C02', '다라유통', '다라', 'I', 'KIMURA', '서울 종로')");
        exec("insert into customer (cu_code, cu_nick, cu_name, cu_inout) values ('C03', '거래중지', 'x', 'O')");
        exec("insert into acount (ac_no, ac_code, ac_gwamok) values (5, '0005', '잡수입')");
    }
    // Reduces each card to its first value, the code, and keeps the order of the list, so
    // comparing the result checks both which rows came back and their sequence.
    QStringList codes(const reports::ItemListRequest &r)
    {
        QStringList out;
        for (const reports::ItemCard &c : reports::readItemList(db(), r))
            out << c.values.value(0);
        return out;
    }
    int kim = 0;
};

} // namespace

TEST_F(ItemList, EveryKindListsItsRowsBySearchModeAndOrder)
{
    using app::ListOrder;
    struct Case {
        const char *what;
        ItemKind kind;
        bool find;
        int mode;
        const char *text;
        ListOrder order;
        QStringList want;
    };
    // The constructor above does not insert this employee; the row comes from the base fixture, so
    // its code is read rather than written into the expected list.
    const QString boss = db::scalarText(db(), QStringLiteral("select da_code from damdang where da_name = '김사장'"));
    // By name, P05 leads because its name starts with a digit, the two Pens follow by size, 0.5
    // (P01) before 0.7 (P03), and xABy comes last. With mode -1 the text "zzz" matches nothing yet
    // all four products are expected, so the text must be ignored when no mode is chosen.
    const std::vector<Case> cases = {
        {"products on sale by code", ItemKind::Product, false, 0, "", ListOrder::ByCode, {"P01", "P02", "P03", "P05"}},
        {"same name ordered by size", ItemKind::Product, false, 0, "", ListOrder::ByName, {"P05", "P01", "P03", "P02"}},
        {"part of a word in either case", ItemKind::Product, true, 0, "ab", ListOrder::ByCode, {"P02"}},
        {"the unit is searched too", ItemKind::Product, true, 0, "켤레", ListOrder::ByCode, {"P05"}},
        {"by code", ItemKind::Product, true, 1, "p0", ListOrder::ByCode, {"P01", "P02", "P03", "P05"}},
        {"by the group's name", ItemKind::Product, true, 2, "문구", ListOrder::ByCode, {"P03"}},
        {"by the group's code", ItemKind::Product, true, 2, "g1", ListOrder::ByCode, {"P03"}},
        {"no mode chosen lists all", ItemKind::Product, true, -1, "zzz", ListOrder::ByCode, {"P01", "P02", "P03", "P05"}},
        {"a quote is literal", ItemKind::Product, true, 0, "'s", ListOrder::ByCode, {"P05"}},
        {"a percent is literal", ItemKind::Product, true, 0, "0%", ListOrder::ByCode, {"P05"}},
        {"an underscore is literal", ItemKind::Product, true, 0, "면_", ListOrder::ByCode, {"P05"}},
        {"customers in trade", ItemKind::Customer, false, 0, "", ListOrder::ByCode, {"C01", "C02"}},
        {"customers by name", ItemKind::Customer, false, 0, "", ListOrder::ByName, {"C01", "C02"}},
        {"the employee in charge's name", ItemKind::Customer, true, 1, "kim", ListOrder::ByCode, {"C01", "C02"}},
        {"telephone", ItemKind::Customer, true, 2, "123-45", ListOrder::ByCode, {"C01"}},
        {"address", ItemKind::Customer, true, 3, "종로", ListOrder::ByCode, {"C02"}},
        {"a search without hits", ItemKind::Customer, true, 0, "없음", ListOrder::ByCode, {}},
        {"employed only", ItemKind::Employee, false, 0, "", ListOrder::ByCode, {"01", boss}},
        {"employee by name", ItemKind::Employee, true, 0, "ki", ListOrder::ByCode, {"01"}},
        {"titles, the built-in ones too", ItemKind::Title, true, 0, "잡수", ListOrder::ByCode, {"0005"}},
    };
    // The case's description is added to the failure message, since all cases share this one
    // assertion.
    for (const Case &c : cases) {
        reports::ItemListRequest r;
        r.kind = c.kind;
        r.find = c.find;
        r.mode = c.mode;
        r.text = u(c.text);
        r.order = c.order;
        EXPECT_EQ(codes(r), c.want) << c.what;
    }

    // Any other order setting imposes none: the same items, in whatever order they come.
    reports::ItemListRequest other;
    other.order = ListOrder::Other;
    EXPECT_FALSE(reports::itemListQuery(other).sql.contains(QStringLiteral("order by")));
    QStringList unordered = codes(other);
    // Sorting first makes the comparison independent of the order in which the database returns
    // the rows.
    unordered.sort();
    EXPECT_EQ(unordered, QStringList({"P01", "P02", "P03", "P05"}));

    // The every-product window's "모두" lists the product off sale; its "찾기" does not.
    reports::ItemListRequest every;
    every.everyProduct = true;
    EXPECT_EQ(codes(every), QStringList({"P01", "P02", "P03", "P05", "P09"}));
    every.find = true;
    // Both P02 and P09 contain "ab", so the missing P09 shows that the sale condition is back in
    // force once find is set.
    every.text = QStringLiteral("ab");
    EXPECT_EQ(codes(every), QStringList({"P02"}));

    // An employee who sees only their own customers lists only those.
    reports::ItemListRequest own;
    own.kind = ItemKind::Customer;
    own.onlyEmployee = kim;
    EXPECT_EQ(codes(own), QStringList({"C01"}));
    own.find = true;
    own.mode = 3;
    // This text finds C02 in the table above, but C02 is not Kim's customer. The narrowing has to
    // hold together with the search condition, which leaves an empty list.
    own.text = u("종로");
    EXPECT_EQ(codes(own), QStringList());
}

// The cards are built by hand, so this checks the formatting alone: a label chosen by the kind,
// the first value in brackets, then any further values joined by spaces.
TEST_F(ItemList, TheTitleLineNamesTheFocusedCard)
{
    reports::ItemCard pen{1, {QStringLiteral("P01"), QStringLiteral("Pen"), QStringLiteral("0.5"), QStringLiteral("EA")}};
    EXPECT_EQ(reports::itemTitleLine(ItemKind::Product, pen), u("품목 : [P01]Pen 0.5 EA"));
    reports::ItemCard customer{2, {QStringLiteral("000123"), u("가나상사")}};
    EXPECT_EQ(reports::itemTitleLine(ItemKind::Customer, customer), u("거래처 : [000123]가나상사"));
    EXPECT_EQ(reports::itemTitleLine(ItemKind::Employee, {3, {QStringLiteral("01"), u("김")}}), u("담당사원 : [01]김"));
}

TEST_F(ItemList, ThePaneSearchesOnEnterFocusesTheFirstCardAndTellsOfEveryChange)
{
    QWidget window;
    window.resize(900, 200);
    // The window is the parent and deletes the pane, so the pane needs no delete of its own.
    auto *pane = new reports::ItemListPane(ItemKind::Product, db(), &window);
    pane->resize(900, 200);
    // Both spies are attached before the first fill, so the change it causes is counted. Their
    // counts add up over the whole test.
    QSignalSpy changed(pane, &reports::ItemListPane::itemChanged);
    QSignalSpy entered(pane, &reports::ItemListPane::cardsEntered);
    window.show();
    // A widget reports keyboard focus only while its window is active, so the hasFocus checks
    // below depend on this.
    QApplication::setActiveWindow(&window);

    pane->btn_allClick();
    ASSERT_EQ(pane->cxGrid2TV1->cardCount(), 4);
    // A fatal assertion, because the next line dereferences the pointer.
    ASSERT_NE(pane->focusedCard(), nullptr);
    EXPECT_EQ(pane->focusedCard()->values.value(0), QStringLiteral("P01"));
    EXPECT_EQ(changed.count(), 1);

    // Another card: the report grid is to be emptied, nothing else runs.
    pane->cxGrid2TV1->focusCard(2);
    EXPECT_EQ(pane->focusedCard()->values.value(0), QStringLiteral("P03"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(window.grab().save(screenshotPath("itemlist_products.png")));

    // Enter with hits moves to the cards; Enter there hands on to the period.
    pane->edt_find->setFocus();
    pane->edt_find->setText(QStringLiteral("ab"));
    // The key goes through the real edit box, so the pane's own Enter handling runs the search;
    // "ab" leaves just P02.
    QTest::keyClick(pane->edt_find, Qt::Key_Return);
    EXPECT_EQ(pane->cxGrid2TV1->cardCount(), 1);
    EXPECT_TRUE(pane->cxGrid2TV1->hasFocus());
    QTest::keyClick(pane->cxGrid2TV1, Qt::Key_Return);
    // A total of one also shows that the earlier Enter in the search box did not emit this signal.
    EXPECT_EQ(entered.count(), 1);

    // Without hits the list and the picked item are empty and the focus stays in the box.
    pane->edt_find->setFocus();
    pane->edt_find->setText(u("없는품목"));
    QTest::keyClick(pane->edt_find, Qt::Key_Return);
    EXPECT_EQ(pane->cxGrid2TV1->cardCount(), 0);
    // With an empty list there is no focused card, so callers of focusedCard must be ready for
    // null.
    EXPECT_EQ(pane->focusedCard(), nullptr);
    EXPECT_TRUE(pane->edt_find->hasFocus());
}
