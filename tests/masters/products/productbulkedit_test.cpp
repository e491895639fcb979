/*
 * Exercises the window that edits many products in one grid and saves the ticked rows together.
 * The fixture prepares settings, a customer and two groups; a test then adds products whose names
 * are copied into goods lines and an adjustment, calls open(), and edits cells through the grid
 * model, which ticks the row. Saving is triggered by the window's action, and its outcome is read
 * from message boxes, from the stored rows and from clicks on btnAll, the button the window
 * presses to have the register reloaded. Between them the tests cover validation, copied names,
 * rollback and changes made over a second connection.
 */
#include "masters/products/productbulkedit.h"

#include "app/dbmdl.h"
#include "masters/products/producthooks.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace kovantu;

namespace {

// Builds a text of exactly n syllables, for testing limits counted in characters; each one takes
// three bytes in UTF-8, so a limit counted in bytes would cut elsewhere.
QString hangul(int n)
{
    return QStringLiteral("가").repeated(n);
}

class ProductBulkEdit : public ::testing::Test {
protected:
    ProductBulkEdit()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // These captions, the decimals and the sort order take effect only through the
        // InfoSetting() call below, so the update has to come first.
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순', ki_sosu_dan = '2', "
                                           "ki_price_a = '도매가', ki_price_b = '소매가', ki_price_c = 'C가', "
                                           "ki_price_d = 'D가', ki_price_e = 'E가', ki_price_f = 'F가'"));
        dm.InfoSetting();
        customer = test::addCustomer(db(), QStringLiteral("C1"), 0);
        foods = addGroup(QStringLiteral("0001"), QStringLiteral("식품"));
        drinks = addGroup(QStringLiteral("0002"), QStringLiteral("음료"));
    }
    db::Database &db() { return dm.FDConnection1; }

    // Returns the generated pb_no, which products store as their link; the code and name are only
    // looked up through it.
    int addGroup(const QString &code, const QString &name)
    {
        return db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values (:c, :n)"),
                                      QStringLiteral("pb_no"), {{"c", code}, {"n", name}});
    }
    // A product on sale with its group and tax letter, two goods lines of different dates and a
    // stock adjustment, all recording its names as the deal entry does.
    int addProduct(const QString &code, int group = 0, const QString &tax = QStringLiteral("I"))
    {
        const int p = test::addProduct(db(), code, 10);
        db::execWrite(db(), QStringLiteral("update product set pr_gukuk = 'S', pr_danwi = 'EA', pr_pb_no = :g, "
                                           "pr_tex = :t where pr_no = :p"),
                      {{"g", group}, {"t", tax}, {"p", p}});
        // One date is years before the other, so a rename that rewrote only recent lines would
        // leave an old copy behind and be noticed.
        for (const char *date : {"2020-01-05", "2026-12-01"}) {
            const int h = test::addDealHeader(db(), QStringLiteral("A"), customer, 1000, QLatin1String(date));
            const int line = test::addGoodsLine(db(), h, QStringLiteral("A"), customer, p, 1, 1000, QLatin1String(date));
            // The recorded code OLD differs from the product's real code on purpose: if a save
            // rewrote codes along with names, the copies would no longer begin with OLD.
            db::execWrite(db(), QStringLiteral("update maechul set ch_pr_code = 'OLD', ch_pr_pummyung = :n, "
                                               "ch_pr_gukuk = 'S', ch_pr_danwi = 'EA' where ch_no = :l"),
                          {{"n", QStringLiteral("제품 ") + code}, {"l", line}});
        }
        db::execWrite(db(), QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_pr_code, pe_pr_pummyung, "
                                           "pe_pr_gukuk, pe_pr_danwi, pe_su) values ('2026-01-01', :p, 'OLD', :n, 'S', "
                                           "'EA', 1)"),
                      {{"p", p}, {"n", QStringLiteral("제품 ") + code}});
        return p;
    }
    // A column name cannot be bound as a parameter, so it is put into the SQL text; pass only
    // literal column names here.
    QString product(int p, const char *column)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from product where pr_no = :p").arg(QLatin1String(column)),
                              {{"p", p}});
    }
    // The copies of name, spec, unit and code in the product's goods lines and adjustments.
    QStringList copies(int p)
    {
        // Goods lines come first, in ch_no order, then the adjustments. A product from
        // addProduct() yields three entries, for P1 each reading OLD|제품 P1|S|EA. A null in one
        // column would make its whole entry empty, because || passes null on.
        QStringList out;
        QSqlQuery q = db::exec(db(), QStringLiteral("select ch_pr_code || '|' || ch_pr_pummyung || '|' || ch_pr_gukuk "
                                                    "|| '|' || ch_pr_danwi from maechul where ch_pr_no = :p "
                                                    "order by ch_no"),
                               {{"p", p}});
        while (q.next())
            out << q.value(0).toString();
        q = db::exec(db(), QStringLiteral("select pe_pr_code || '|' || pe_pr_pummyung || '|' || pe_pr_gukuk || '|' || "
                                          "pe_pr_danwi from product_edit where pe_pr_no = :p"),
                     {{"p", p}});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Call this after the products are stored and before record(), edit(), cell() or ticked(),
    // which all go through g and find it null until then. Events are processed once so that work
    // queued by showing the window is done before a test looks at it.
    void open()
    {
        window = std::make_unique<app::TProductNameEdit_f>(dm, &btnAll, nullptr, *folder);
        window->show();
        QApplication::processEvents();
        g = window->preGrid1TV1;
    }
    // Finds the row by product number on each call, so tests do not depend on row positions; -1
    // means the product is not listed.
    int record(int p) const { return g->model().findRecord(QStringLiteral("NO"), p); }
    // Writes through setData() with the edit role, the path a cell editor takes, so ticking and
    // group lookups react as they do to typing. A failed ASSERT leaves only this helper, and the
    // calling test runs on.
    void edit(int p, const char *field, const QVariant &value)
    {
        grid::GridModel &m = g->model();
        ASSERT_TRUE(m.setData(m.index(record(p), m.columnIndex(QLatin1String(field))), value, Qt::EditRole));
    }
    QString cell(int p, const char *field) const { return g->value(record(p), QLatin1String(field)).toString(); }
    bool ticked(int p) const { return g->model().isTicked(record(p), QStringLiteral("CHOICE")); }

    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    int customer = 0, foods = 0, drinks = 0;
    QPushButton btnAll;
    // Declared after dm, folder and btnAll so that it is destroyed before them; the window was
    // built with references to all three.
    std::unique_ptr<app::TProductNameEdit_f> window;
    // Points into the window and is owned by it; open() sets it again.
    grid::Grid *g = nullptr;
};

TEST_F(ProductBulkEdit, ListsProductsOnSaleWithTheirWordsAndGroupsAndChecksTickedRows)
{
    // P2 is stored before P1, so finding P1 in the first row proves sorting by code and not by
    // order of entry.
    const int b = addProduct(QStringLiteral("P2"), drinks, QStringLiteral("E"));
    const int a = addProduct(QStringLiteral("P1"), foods, QStringLiteral("O"));
    // X is not a known tax letter. The cell stays blank, and the row cannot be saved until a tax
    // word is chosen.
    const int odd = addProduct(QStringLiteral("P3"), 0, QStringLiteral("X"));
    const int stopped = addProduct(QStringLiteral("P4"));
    db::execWrite(db(), QStringLiteral("update product set pr_inout = 'O' where pr_no = :p"), {{"p", stopped}});
    const int gone = addProduct(QStringLiteral("P5"), 999); // a link to a group that is not there
    open();

    // P1, P2, P3 and P5 are listed; P4 is stopped and left out, unlike in the bulk delete window.
    ASSERT_EQ(g->recordCount(), 4);
    EXPECT_EQ(record(stopped), -1);
    EXPECT_EQ(g->value(0, QStringLiteral("CODE")).toString(), QStringLiteral("P1")); // 코드순
    EXPECT_EQ(QStringList({cell(a, "PBCODE"), cell(a, "PBNAME"), cell(a, "TAX")}), QStringList({"0001", "식품", "별도"}));
    EXPECT_EQ(QStringList({cell(b, "PBCODE"), cell(b, "PBNAME"), cell(b, "TAX")}), QStringList({"0002", "음료", "없음"}));
    EXPECT_EQ(cell(odd, "TAX"), QString());
    // A link to a missing group is shown as no group: number 0 and an empty code.
    EXPECT_EQ(QStringList({cell(gone, "PBNO"), cell(gone, "PBCODE")}), QStringList({"0", ""}));
    const grid::GridModel &m = g->model();
    EXPECT_EQ(m.column(m.columnIndex(QStringLiteral("OUTPRICEB"))).caption, QStringLiteral("소매가"));
    EXPECT_EQ(m.column(m.columnIndex(QStringLiteral("INPRICE"))).numberFormat, text::NumberFormat::format_2);
    // The empty first entry is what lets a user take a product out of its group.
    EXPECT_EQ(m.column(m.columnIndex(QStringLiteral("PBCODE"))).items, (QStringList{"", "0001", "0002"}));
    EXPECT_TRUE(window->cb_product->isChecked());
    EXPECT_EQ(window->ac_sav->text(), QStringLiteral("저장"));

    // The first ticked row that fails stops the save and is focused; nothing is written.
    test::BoxAnswerer boxes;
    QSignalSpy refreshed(&btnAll, &QPushButton::clicked);
    edit(a, "MEMO", QStringLiteral("먼저"));
    // Nothing was edited in this row, so it has to be ticked by hand to take part in the save.
    g->model().setTicked(record(odd), QStringLiteral("CHOICE"), true);
    window->ac_sav->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{app::kProductBulkNoTax});
    EXPECT_EQ(g->currentRecord(), record(odd));
    // P2 stands above P3 in the grid, so its missing name is now reported first, although P3 still
    // has no valid tax.
    edit(b, "PUMMYUNG", QString());
    window->ac_sav->trigger();
    EXPECT_EQ(boxes.texts().last(), app::kProductBulkNoName);
    EXPECT_EQ(g->currentRecord(), record(b));
    // The row of P1 was valid and ticked, but its memo is not stored either: one bad row holds
    // back the whole save.
    EXPECT_EQ(product(a, "pr_memo"), QString());
    EXPECT_EQ(refreshed.count(), 0);

    window->resize(1180, 360);
    EXPECT_TRUE(window->grab().save(test::screenshotPath("productbulkedit.png")));
}

// Each product plays one part: a price change, a rename, a move to another group, leaving a group,
// an emptied number, and an edit that is unticked again.
TEST_F(ProductBulkEdit, EditsTickRowsLookupsFollowAndOnlyRenamesRewriteTheCopies)
{
    const int price = addProduct(QStringLiteral("P1"), foods);
    const int renamed = addProduct(QStringLiteral("P2"), foods);
    const int regrouped = addProduct(QStringLiteral("P3"), foods);
    const int ungrouped = addProduct(QStringLiteral("P4"), drinks);
    const int quiet = addProduct(QStringLiteral("P5"));
    const int untouched = addProduct(QStringLiteral("P6"));
    // Taken before the window opens, to compare with the copies after the save.
    const QStringList priceCopies = copies(price), quietCopies = copies(quiet);
    // Starts from 7 so that reading 0 after the save shows the emptied cell was really written.
    db::execWrite(db(), QStringLiteral("update product set pr_safesu = 7 where pr_no = :p"), {{"p", quiet}});
    open();

    edit(price, "INPRICE", 1234.5);
    edit(renamed, "PUMMYUNG", hangul(25));
    edit(renamed, "DANWI", QStringLiteral("BOX"));
    // Only the group code is edited; the name and the number that gets stored follow from it.
    edit(regrouped, "PBCODE", QStringLiteral("0002"));
    EXPECT_EQ(QStringList({cell(regrouped, "PBNAME"), cell(regrouped, "PBNO")}),
              QStringList({"음료", QString::number(drinks)}));
    edit(ungrouped, "PBCODE", QString());
    EXPECT_EQ(QStringList({cell(ungrouped, "PBNAME"), cell(ungrouped, "PBNO")}), QStringList({"", "0"}));
    edit(ungrouped, "TAX", QStringLiteral("없음"));
    edit(quiet, "SAFESU", QVariant()); // an emptied number cell
    edit(untouched, "MEMO", QStringLiteral("안 씀"));
    // The edit above ticked this row. Removing the tick keeps the new memo out of the save,
    // although the cell was changed.
    g->model().setTicked(record(untouched), QStringLiteral("CHOICE"), false); // unticked by hand
    for (int p : {price, renamed, regrouped, ungrouped, quiet})
        EXPECT_TRUE(ticked(p));
    EXPECT_FALSE(ticked(untouched));

    test::BoxAnswerer boxes;
    QSignalSpy refreshed(&btnAll, &QPushButton::clicked);
    window->ac_sav->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    // Five rows were saved, but the register is asked to reload only once.
    EXPECT_EQ(refreshed.count(), 1);

    EXPECT_EQ(product(price, "pr_inprice").toDouble(), 1234.5);
    EXPECT_EQ(copies(price), priceCopies);
    // 25 syllables were entered and 20 are stored; the copies below carry the same shortened name.
    EXPECT_EQ(product(renamed, "pr_pummyung"), hangul(20));
    // Both goods lines and the adjustment take the new name and unit, while their recorded code
    // stays OLD.
    EXPECT_EQ(copies(renamed), QStringList(3, QStringLiteral("OLD|%1|S|BOX").arg(hangul(20)))); // codes stay
    EXPECT_EQ(product(regrouped, "pr_pb_no").toInt(), drinks);
    EXPECT_EQ(product(ungrouped, "pr_pb_no").toInt(), 0);
    // The grid takes the word 없음 and the save turns it back into the letter E.
    EXPECT_EQ(product(ungrouped, "pr_tex"), QStringLiteral("E"));
    EXPECT_EQ(product(quiet, "pr_safesu").toDouble(), 0);
    EXPECT_EQ(copies(quiet), quietCopies);
    EXPECT_EQ(product(untouched, "pr_memo"), QString());
    EXPECT_TRUE(ticked(renamed)); // the window keeps its rows and ticks

    // Without the box only the product row changes.
    window->cb_product->setChecked(false);
    // This row is still ticked from the first save, and the same window is used again without
    // reopening.
    edit(price, "PUMMYUNG", QStringLiteral("새 이름"));
    window->ac_sav->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(product(price, "pr_pummyung"), QStringLiteral("새 이름"));
    // The copies still hold the name from before the rename, because the box was off during this
    // save.
    EXPECT_EQ(copies(price), priceCopies);
    EXPECT_EQ(refreshed.count(), 2);
}

TEST_F(ProductBulkEdit, TheHookOpensTheWindowWithTheRegistersReload)
{
    addProduct(QStringLiteral("P1"));
    app::installProductBulkEditHook(dm, *folder);
    // Stays -1 if the timer finds no window, so the check at the end also proves that the hook
    // opened one.
    int rows = -1;
    // The timer is set before the hook is called because bulkEdit() returns only after the window
    // closes; the lambda runs inside that call, inspects the window and closes it.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<app::TProductNameEdit_f *>(w); e && e->isVisible()) {
                rows = e->preGrid1TV1->recordCount();
                QSignalSpy refreshed(&btnAll, &QPushButton::clicked);
                e->ac_sav->trigger();
                // No row is ticked here, yet saving still clicks the button that was handed to the
                // hook.
                EXPECT_EQ(refreshed.count(), 1);
                // Closes the window; without this the bulkEdit() call below would keep waiting.
                e->ac_ext->trigger();
            }
    });
    app::productWindowHooks().bulkEdit(nullptr, &btnAll);
    // The hooks are shared by the whole program and this one was installed with the fixture's dm
    // and folder, so it is cleared before those are destroyed.
    app::productWindowHooks() = {};
    EXPECT_EQ(rows, 1);
}

TEST_F(ProductBulkEdit, AFailedSaveRollsEverythingBackSaysSoAndKeepsTheRows)
{
    const int a = addProduct(QStringLiteral("P1"));
    const int b = addProduct(QStringLiteral("P2"));
    // These are the copies of b, the product whose rename is going to fail.
    const QStringList aCopies = copies(b);
    // The exception has to exist before the trigger that names it can be created.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_TEST_BOOM 'boom'"));
    // Fires only when an adjustment is given the name 폭발, so the failure comes while copies are
    // being rewritten and not from the product row itself.
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_TEST_BOOM FOR product_edit BEFORE UPDATE AS BEGIN "
                                        "IF (NEW.pe_pr_pummyung = '폭발') THEN EXCEPTION E_TEST_BOOM; END"));
    open();
    // This edit is valid by itself; finding its memo empty afterwards shows that the rollback
    // covers the other product as well.
    edit(a, "MEMO", QStringLiteral("먼저 쓴 것"));
    edit(b, "PUMMYUNG", QStringLiteral("폭발"));
    test::BoxAnswerer boxes;
    QSignalSpy refreshed(&btnAll, &QPushButton::clicked);
    window->ac_sav->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{app::kProductBulkEditFailed});
    EXPECT_EQ(product(a, "pr_memo"), QString());
    EXPECT_EQ(product(b, "pr_pummyung"), QStringLiteral("제품 P2"));
    EXPECT_EQ(copies(b), aCopies);
    EXPECT_EQ(refreshed.count(), 0); // the register is not reloaded as if saved
    // Edits and ticks both survive the failure, so the user can try again without typing anything
    // twice.
    EXPECT_TRUE(ticked(a));
    EXPECT_TRUE(ticked(b));
    EXPECT_EQ(cell(b, "PUMMYUNG"), QStringLiteral("폭발"));
}

TEST_F(ProductBulkEdit, AnotherComputersChangeOfAnEditedColumnStopsTheSave)
{
    const int a = addProduct(QStringLiteral("P1"));
    const int b = addProduct(QStringLiteral("P2"));
    open();
    edit(a, "MEMO", QStringLiteral("내 메모"));
    edit(b, "INPRICE", 500);
    // A second connection to the same database plays the other computer, and its changes are made
    // after the window has loaded its rows.
    auto other = t.openAnother();
    // a column nobody edited here survives; the edited memo of a was changed there
    db::execWrite(*other, QStringLiteral("update product set pr_gukuk = 'XL' where pr_no = :p"), {{"p", b}});
    db::execWrite(*other, QStringLiteral("update product set pr_memo = '남의 메모' where pr_no = :p"), {{"p", a}});
    test::BoxAnswerer boxes;
    QSignalSpy refreshed(&btnAll, &QPushButton::clicked);
    window->ac_sav->trigger();
    // The message names the product in conflict, here 제품 P1.
    EXPECT_EQ(boxes.texts(), QStringList{app::kProductBulkChangedElsewhere.arg(QStringLiteral("제품 P1"))});
    EXPECT_EQ(product(a, "pr_memo"), QStringLiteral("남의 메모"));
    EXPECT_EQ(product(b, "pr_inprice").toDouble(), 0); // nothing of that save was written
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_EQ(cell(a, "MEMO"), QStringLiteral("남의 메모")); // that row shows what is stored
    // The conflicting row loses its tick with its edit, so the next save covers b alone.
    EXPECT_FALSE(ticked(a));
    EXPECT_TRUE(ticked(b));

    window->ac_sav->trigger();
    // The list of boxes keeps growing across saves; a size of 1 means the second save showed none.
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(product(b, "pr_inprice").toDouble(), 500);
    // The window had loaded S for this column. XL surviving shows that a save leaves unedited
    // columns alone and does not write back the values it loaded.
    EXPECT_EQ(product(b, "pr_gukuk"), QStringLiteral("XL"));
    EXPECT_EQ(refreshed.count(), 1);
}

} // namespace
