/*
 * Checks the product picker: which products it lists, which price it finds for an invoice line,
 * and what it writes into the window that asked for it. A text tag in the process-wide callerTags
 * names the caller, and the receiving window is looked up in a registry of open windows. The tests
 * register fakes there, record their visible state, pick a row and compare the states, so a write
 * to a wrong box or window shows up just like a missing one. Settings are stored in myinfo and
 * loaded again before the picker that should follow them is opened.
 */
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include "masters/products/productfind.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using namespace kovantu;
using app::InvoiceSide;
using app::ProductFindList;
using app::TProductFind_f;

namespace {

using Changes = std::map<QString, QString>;

// Every box a product pick may read or write, in any target.
QStringList boxNames()
{
    // These names become the object names of the fake's line edits, through which the picker's
    // writes are found. The loops give edt_date11 to edt_date42 for the four paper lines and
    // edt_dcode to edt_rdanwi for the two sides of a merge.
    QStringList names{"edt_jaepum", "ced_hap", "edt_month", "edt_day", "startproduct", "endproduct"};
    for (int line = 1; line <= 4; ++line) {
        names << QStringLiteral("edt_date%1%2").arg(line).arg(1) << QStringLiteral("edt_date%1%2").arg(line).arg(2);
        for (const char *box : {"edt_jaepum%1", "edt_gukuk%1", "edt_su%1", "ced_dan%1", "ced_won%1"})
            names << QString::fromLatin1(box).arg(line);
    }
    for (const char *side : {"d", "r"})
        for (const char *box : {"edt_%1code", "edt_%1pummyung", "edt_%1gukuk", "edt_%1danwi"})
            names << QString::fromLatin1(box).arg(QLatin1String(side));
    return names;
}

// The order matters: the columns are built from this list, and a later test reaches 비고 by its
// index 8.
const QStringList itemFields{"hwGrid1TV1월",  "hwGrid1TV1일",  "hwGrid1TV1품명",     "hwGrid1TV1규격", "hwGrid1TV1과세구분",
                             "hwGrid1TV1수량", "hwGrid1TV1단가", "hwGrid1TV1공급가액", "hwGrid1TV1비고"};

// A stand-in for a window the picker serves: every box it may write (the line dates empty, the
// invoice date 12-05), the side box, the document kind, an item grid hwGrid1 (view hwGrid1TV1)
// of two rows with the second focused, and a result list cxGrid1TV1 with one row. Form
// variables and method calls are recorded; the customer key is the property cu_no.
class FakeTarget : public QWidget, public app::PickTarget {
public:
    FakeTarget()
    {
        auto *layout = new QVBoxLayout(this);
        for (const QString &name : boxNames()) {
            auto *e = new QLineEdit(this);
            e->setObjectName(name);
            // Month and day are the invoice date that a line with empty date boxes takes over. The
            // other boxes start with "?" and not empty, so that even writing an empty text counts
            // as a change.
            if (name == QLatin1String("edt_month"))
                e->setText(QStringLiteral("12"));
            else if (name == QLatin1String("edt_day"))
                e->setText(QStringLiteral("05"));
            else if (!name.startsWith(QLatin1String("edt_date")))
                e->setText(QStringLiteral("?"));
            layout->addWidget(e);
        }
        // Index 0 stands for a sale and index 1 for a purchase; the picker takes the side of a
        // paper invoice from here.
        cmb_gubun = new QComboBox(this);
        cmb_gubun->setObjectName(QStringLiteral("cmb_gubun"));
        cmb_gubun->addItems({QStringLiteral("매출"), QStringLiteral("매입")});
        layout->addWidget(cmb_gubun);
        rdo_kind_a = new QRadioButton(QStringLiteral("일반"), this);
        rdo_kind_a->setObjectName(QStringLiteral("rdo_kind_a"));
        rdo_kind_a->setChecked(true);
        rdo_kind_b = new QRadioButton(QStringLiteral("영세율"), this);
        rdo_kind_b->setObjectName(QStringLiteral("rdo_kind_b"));
        layout->addWidget(rdo_kind_a);
        layout->addWidget(rdo_kind_b);

        // The columns must be editable, since the picker opens an editor on the quantity cell and
        // a test opens one on 비고.
        std::vector<grid::GridColumn> cols;
        for (const QString &f : itemFields) {
            grid::GridColumn c;
            c.field = f;
            c.editable = true;
            cols.push_back(c);
        }
        items = new grid::Grid(cols, {}, this);
        items->setObjectName(QStringLiteral("hwGrid1"));
        items->view()->setObjectName(QStringLiteral("hwGrid1TV1"));
        grid::Record row;
        for (int i = 0; i < int(itemFields.size()); ++i)
            row.push_back(QStringLiteral("?"));
        // Two equal rows, with the focus on the second: a picker that wrote to the first row by
        // mistake would change row 0 and be caught.
        items->setRows({row, row});
        items->focusRecord(1);
        layout->addWidget(items);

        grid::GridColumn c;
        c.field = QStringLiteral("x");
        result = new grid::Grid({c}, {}, this);
        result->setObjectName(QStringLiteral("cxGrid1TV1"));
        // The single row makes clearing visible, as the row count then goes from 1 to 0.
        result->setRows({{1}});
        layout->addWidget(result);
    }

    // Values are kept as text, so a product key is later compared with its decimal digits.
    void setFormValue(const QString &name, const QVariant &value) override { vars[name] = value.toString(); }
    void callMethod(const QString &name) override { calls << name; }

    // Every observable value by name.
    Changes snapshot() const
    {
        // The result is a flat map from name to text, which lets two states be compared without
        // knowing about widgets. Open editor, focus and method calls are entries like the box
        // texts.
        Changes s;
        // Line edits without an object name are passed over, as they would have no key of their
        // own in the map.
        for (auto *e : findChildren<QLineEdit *>())
            if (!e->objectName().isEmpty())
                s[e->objectName()] = e->text();
        // The prefix keeps a form variable apart from a box that has the same name.
        for (const auto &[name, value] : vars)
            s[QStringLiteral("var:") + name] = value;
        for (int r = 0; r < items->recordCount(); ++r)
            for (const QString &f : itemFields)
                s[QStringLiteral("row%1:").arg(r) + f] = items->value(r, f).toString();
        // The view has an index widget at the current cell only while an editor is open there, so
        // an empty text means that nothing is being edited.
        const QModelIndex current = items->view()->currentIndex();
        s[QStringLiteral("editing")] = items->view()->indexWidget(current) ? items->currentField() : QString();
        s[QStringLiteral("calls")] = calls.join(QLatin1Char(','));
        QWidget *f = focusWidget();
        // While a cell is edited the focus lies on the editor inside the grid. Asking for the
        // ancestor reports this as hwGrid1, whichever inner widget has it.
        s[QStringLiteral("focus")] = !f ? QString() : items->isAncestorOf(f) ? QStringLiteral("hwGrid1") : f->objectName();
        s[QStringLiteral("cxGrid1TV1 rows")] = QString::number(result->recordCount());
        return s;
    }

    std::map<QString, QString> vars;
    // Calls are kept in the order they came in, so the expected texts also fix which calculation
    // runs first.
    QStringList calls;
    QComboBox *cmb_gubun;
    QRadioButton *rdo_kind_a, *rdo_kind_b;
    grid::Grid *items, *result;
};

// Goes through the later state and keeps entries that are new or have another value. For example
// {a=1, b=2} against {a=1, b=3, c=4} gives {b=3, c=4}. An entry found only in the earlier state is
// not reported.
Changes diff(const Changes &before, const Changes &after)
{
    Changes d;
    for (const auto &[k, v] : after)
        if (auto it = before.find(k); it == before.end() || it->second != v)
            d[k] = v;
    return d;
}

// One line per change, so that a failed comparison shows the differing box at a glance and not two
// whole maps.
QString print(const Changes &c)
{
    QStringList lines;
    for (const auto &[k, v] : c)
        lines << k + QStringLiteral(" = ") + v;
    return lines.join(QLatin1Char('\n'));
}

// The registry keys under which the picker looks for its receiving windows; a tag that leads to a
// further class needs its class added here.
const QStringList productClasses{"TTax_f",          "TTaxE_f",             "THiworks_f",       "THiworksE_f",
                                 "TProductMerge_f", "TPresentInventory_f", "TReportProduct6_f"};

// Fakes of every window the picker serves, registered as their open instances; the invoice
// windows' customer key is `customer`.
class Targets {
public:
    // The customer key has to be set before a pick, because the picker reads it from the window
    // when it looks for the price. Key 0 means an invoice without a customer.
    explicit Targets(int customer = 0)
    {
        for (const QString &cls : productClasses) {
            auto w = std::make_unique<FakeTarget>();
            w->setProperty("cu_no", customer);
            w->show();
            // The registry gets a plain pointer; the windows map remains the owner.
            app::setPickWindow(cls, w.get());
            windows[cls] = std::move(w);
        }
        // Pending show and focus events are handled before the first snapshot, so that they are
        // not taken for changes made by the picker.
        QApplication::processEvents();
        snap();
    }
    // The members are destroyed after this body, so each class is unregistered while its window
    // still exists and the registry is never left with a dead pointer.
    ~Targets()
    {
        for (const auto &[cls, w] : windows)
            app::setPickWindow(cls, nullptr);
    }
    // Takes the present state as the one changes are measured from.
    void snap()
    {
        for (const auto &[cls, w] : windows)
            before[cls] = w->snapshot();
    }
    // An unknown class name throws here instead of adding an empty entry to the map.
    FakeTarget &operator[](const char *cls) { return *windows.at(QLatin1String(cls)); }
    Changes changes(const QString &cls) const { return diff(before.at(cls), windows.at(cls)->snapshot()); }
    // Lists the classes whose state differs from the last snapshot. An empty list therefore means
    // that no fake was written to at all.
    QStringList touched() const
    {
        QStringList t;
        for (const auto &[cls, w] : windows)
            if (!changes(cls).empty())
                t << cls;
        return t;
    }

    std::map<QString, std::unique_ptr<FakeTarget>> windows;
    std::map<QString, Changes> before;
};

// Returns the values in the order of the records the grid shows, so comparing the lists checks the
// sorting as well as the selection.
QStringList listed(grid::Grid *g, const QString &field)
{
    QStringList v;
    for (int r : g->filteredRecords())
        v << g->value(r, field).toString();
    return v;
}

// Sends a real mouse click to the middle of a cell, so the picker's own click handling runs. The
// grid has to be shown already, because the position comes from the view's layout.
void clickRecord(grid::Grid *g, int record)
{
    const QModelIndex i = g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(1));
    ASSERT_TRUE(i.isValid());
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->view()->visualRect(i).center());
}

const QString CODE = QStringLiteral("pfGrid1TV1CODE");

class ProductFindFixture : public ::testing::Test {
protected:
    // Sets up settings that the tests then vary one by one: search by name, code order, registered
    // prices on both sides and no decimals. The tag is cleared because it outlives a single test.
    ProductFindFixture()
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        // The program folder is a temporary directory, so saved grid layouts neither touch a real
        // installation nor carry over to the next test.
        folder = std::make_unique<app::ProgramFolder>(home.path());
        setSettings({{"ki_cu_where", "이름"}, {"ki_orderby", "코드순"}, {"ki_maechul_dan", "등록단가"},
                     {"ki_maeip_dan", "등록단가"}, {"ki_sosu_su", "0"}, {"ki_sosu_dan", "0"}});
        app::callerTags = {};
    }
    ~ProductFindFixture() override { app::callerTags = {}; }

    db::Database &db() { return dm.FDConnection1; }

    // A column name cannot be a bound parameter, so it is put into the statement text, while the
    // value is bound. InfoSetting has to follow, or dm would go on using the values it loaded
    // before.
    void setSettings(const std::map<QString, QString> &values)
    {
        for (const auto &[column, value] : values)
            db::execWrite(db(), QStringLiteral("update myinfo set %1 = :v").arg(column), {{"v", value}});
        dm.InfoSetting();
    }

    // The map is walked once, which keeps columns, placeholders and parameters in step. For
    // cu_code and cu_nick the statement becomes "insert into customer (cu_code,cu_nick) values
    // (:cu_code,:cu_nick)". Returns the new row's key.
    int insert(const QString &table, const QString &key, std::map<QString, QVariant> values)
    {
        QStringList cols, marks;
        db::Params p;
        for (const auto &[k, v] : values) {
            cols << k;
            marks << QLatin1Char(':') + k;
            p.emplace_back(k, v);
        }
        return db::insertReturningKey(
            db(), QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(','), marks.join(',')), key, p);
    }

    // A product on sale priced A 1000 to F 1500, 입고가 700; `more` overrides or adds columns.
    int addProduct(const QString &code, const QString &name, std::map<QString, QVariant> more = {})
    {
        // The six sale prices differ by 100, so the price found tells which level was used: 1200
        // can only be level C.
        std::map<QString, QVariant> v{{"pr_code", code},        {"pr_pummyung", name},    {"pr_gukuk", "0.5mm"},
                                      {"pr_danwi", "자루"},     {"pr_inprice", 700.0},    {"pr_outprice", 1000.0},
                                      {"pr_outprice_b", 1100.0}, {"pr_outprice_c", 1200.0}, {"pr_outprice_d", 1300.0},
                                      {"pr_outprice_e", 1400.0}, {"pr_outprice_f", 1500.0}, {"pr_tex", "O"},
                                      {"pr_inout", "I"}};
        for (auto &[k, val] : more)
            v[k] = val;
        return insert(QStringLiteral("product"), QStringLiteral("pr_no"), v);
    }

    // The level is the letter in cu_class that chooses among the product's six sale prices.
    int addCustomer(const QString &code, const QString &level)
    {
        return insert(QStringLiteral("customer"), QStringLiteral("cu_no"),
                      {{"cu_code", code}, {"cu_nick", code}, {"cu_class", level}, {"cu_inout", "I"}});
    }

    // A goods line; a price of NaN stores none.
    void addLine(int customer, int product, const char *kind, const char *date, double price, double quantity,
                 const char *vat)
    {
        // Kind A is a sale, B a purchase and C a purchase return. NaN is turned into a typed null,
        // as a stored 0 would not test the case of a missing price.
        insert(QStringLiteral("maechul"), QStringLiteral("ch_no"),
               {{"ch_cu_no", customer}, {"ch_pr_no", product}, {"ch_gbcode_first", kind}, {"ch_date", date},
                {"ch_saledan", std::isnan(price) ? QVariant(QMetaType(QMetaType::Double)) : QVariant(price)},
                {"ch_salesu", quantity}, {"ch_vat", vat}});
    }

    // The tag is set before the picker is built and the search text before it is shown, so the
    // list is already searched by that text when this returns.
    std::unique_ptr<TProductFind_f> open(const QString &tag, const QString &typed = {})
    {
        app::callerTags.ProductFindCaller = tag;
        auto f = std::make_unique<TProductFind_f>(dm, *folder);
        f->edt_find->setText(typed);
        f->show();
        QApplication::processEvents();
        return f;
    }

    // Opens the picker for the tag with the product's code as search text and clicks its row.
    std::unique_ptr<TProductFind_f> pick(const QString &tag, const QString &code)
    {
        // Switches the search to product codes, and the setting stays that way for the rest of the
        // test. The code is matched anywhere within a product's code, so it must occur in exactly
        // one product.
        setSettings({{"ki_cu_where", "코드"}});
        auto f = open(tag, code);
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        // The click is skipped when the count is wrong, and the picker is still returned.
        EXPECT_EQ(f->pfGrid1->recordCount(), 1) << code.toStdString();
        if (f->pfGrid1->recordCount() == 1)
            clickRecord(f->pfGrid1, 0);
        return f;
    }

    // The order counts on the way out: the folder object goes before its directory, and the
    // connection in dm before the test database.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

// ---------------------------------------------------------------- write-back per caller

struct TagCase {
    // One caller tag, the window class it must write to, and the complete set of changes expected
    // there. The text "$pr" in a value stands for the key of the picked product, which is unknown
    // while the cases are being built.
    QString tag, cls;
    Changes changes;
};

// Makes GoogleTest show the tag when a case fails, in place of the raw bytes of the struct.
void PrintTo(const TagCase &c, std::ostream *os)
{
    *os << c.tag.toStdString();
}

// A paper line of the sample product for a level-C customer under 등록단가.
Changes paperLine(int line, bool bill)
{
    const auto n = [line](const char *box) { return QString::fromLatin1(box).arg(line); };
    Changes c{{QStringLiteral("edt_date%1%2").arg(line).arg(1), "12"},
              {QStringLiteral("edt_date%1%2").arg(line).arg(2), "05"}, {n("edt_jaepum%1"), "볼펜"},
              {n("edt_gukuk%1"), "0.5mm"}, {n("edt_su%1"), "1"},    {n("ced_dan%1"), "1200"},
              {"focus", n("edt_su%1")}};
    // On a bill the picker fills in the amount itself, 1 x 1200, and then only asks for the
    // totals. On a tax invoice it leaves the amount to the window's CalcForTax method for that
    // line, which must run before ApplyAmount.
    if (bill) {
        c[n("ced_won%1")] = QStringLiteral("1200");
        c["calls"] = QStringLiteral("ApplyAmount");
    } else {
        c["calls"] = n("CalcForTax%1") + QStringLiteral(",ApplyAmount");
    }
    return c;
}

// Only row 1 appears because it is the focused one. The pick ends with an editor open on the
// quantity, ready to be typed over, and with both calculations run in this order.
Changes itemRow(const char *taxWord)
{
    return {{"row1:hwGrid1TV1품명", "볼펜"}, {"row1:hwGrid1TV1규격", "0.5mm"}, {"row1:hwGrid1TV1수량", "1"},
            {"row1:hwGrid1TV1단가", "1200"}, {"row1:hwGrid1TV1과세구분", taxWord}, {"calls", "CalcInGrid,CalcTaxAll"},
            {"editing", "hwGrid1TV1수량"},   {"focus", "hwGrid1"}};
}

std::vector<TagCase> tagCases()
{
    // Builds 18 cases: eight for the paper lines, two for the summary item, two for electronic
    // invoices, two for the merge and four for the range reports.
    std::vector<TagCase> cases;
    for (int line = 1; line <= 4; ++line) {
        cases.push_back({QStringLiteral("Tax_%1").arg(line), "TTax_f", paperLine(line, false)});
        cases.push_back({QStringLiteral("TaxE_%1").arg(line), "TTaxE_f", paperLine(line, true)});
    }
    // The fifth tag of each paper form puts only the product name into the summary item and goes
    // on to ced_hap. No price is looked up for it to show, and no method is called.
    const Changes summary{{"edt_jaepum", "볼펜"}, {"focus", "ced_hap"}};
    cases.push_back({"Tax_5", "TTax_f", summary});
    cases.push_back({"TaxE_5", "TTaxE_f", summary});
    // The sample product has the tax letter O, which gives 별도 on the tax invoice. The exempt form
    // writes 면세 whatever the letter is.
    cases.push_back({"Hiworks", "THiworks_f", itemRow("별도")});
    cases.push_back({"HiworksE", "THiworksE_f", itemRow("면세")});
    cases.push_back({"ProductMergeD", "TProductMerge_f",
                     {{"var:NoDelete", "$pr"}, {"edt_dcode", "P001"}, {"edt_dpummyung", "볼펜"},
                      {"edt_dgukuk", "0.5mm"}, {"edt_ddanwi", "자루"}}});
    cases.push_back({"ProductMergeR", "TProductMerge_f",
                     {{"var:NoRemain", "$pr"}, {"edt_rcode", "P001"}, {"edt_rpummyung", "볼펜"},
                      {"edt_rgukuk", "0.5mm"}, {"edt_rdanwi", "자루"}}});
    // The start tag sets the end of the range too, while the end tag leaves the start alone. Both
    // empty the result list, since its rows belong to the previous range.
    const Changes start{{"var:StartCode", "P001"}, {"var:EndCode", "P001"}, {"startproduct", "볼펜"},
                        {"endproduct", "볼펜"},     {"cxGrid1TV1 rows", "0"}};
    const Changes end{{"var:EndCode", "P001"}, {"endproduct", "볼펜"}, {"cxGrid1TV1 rows", "0"}};
    cases.push_back({"PresentInventoryStart", "TPresentInventory_f", start});
    cases.push_back({"PresentInventoryEnd", "TPresentInventory_f", end});
    cases.push_back({"ReportProduct6Start", "TReportProduct6_f", start});
    cases.push_back({"ReportProduct6End", "TReportProduct6_f", end});
    return cases;
}

// Joins the database fixture with the tag cases, so each tag runs with its own database and its
// own set of fakes.
class ProductPickTags : public ProductFindFixture, public ::testing::WithParamInterface<TagCase> {};

TEST_P(ProductPickTags, AClickWritesExactlyTheFieldsOfTheTagIntoItsWindowOnly)
{
    const int pr = addProduct(QStringLiteral("P001"), QStringLiteral("볼펜"));
    addProduct(QStringLiteral("P002"), QStringLiteral("연필"));
    const int cu = addCustomer(QStringLiteral("C1"), QStringLiteral("C"));
    // The customer has level C, so the expected price of 1200 also proves that the key was read
    // from the window.
    Targets targets(cu);

    auto f = open(GetParam().tag);
    // Confirms that record 0 is P001 before it is clicked. The second product makes it matter
    // which row is taken.
    ASSERT_EQ(listed(f->pfGrid1, CODE), (QStringList{"P001", "P002"}));
    clickRecord(f->pfGrid1, 0);

    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->pr_SelLine, 0);
    Changes expected;
    // Now that the product exists, its real key takes the place of the "$pr" mark.
    for (const auto &[k, v] : GetParam().changes)
        expected[k] = v == QLatin1String("$pr") ? QString::number(pr) : v;
    // The two sets must be equal, so an additional write fails the test as surely as a missing
    // one.
    EXPECT_EQ(print(targets.changes(GetParam().cls)), print(expected));
    EXPECT_EQ(targets.touched(), QStringList{GetParam().cls});
}

// The tag serves as the name of the test case. GoogleTest accepts only letters, digits and
// underscores there, which a new tag must respect.
INSTANTIATE_TEST_SUITE_P(EveryTag, ProductPickTags, ::testing::ValuesIn(tagCases()),
                         [](const auto &info) { return info.param.tag.toStdString(); });

TEST_F(ProductFindFixture, AnUnknownTagOrAWindowNotOpenWritesNothingAndThePickerCloses)
{
    addProduct(QStringLiteral("P001"), QStringLiteral("볼펜"));
    Targets targets;
    // Near misses on purpose: line numbers just outside 1 to 5, a missing number, a different
    // letter case and tags of other kinds. A tag has to match exactly to have an effect.
    for (const char *tag : {"", "Tax_0", "Tax_6", "TaxE_", "hiworks", "Deal", "PresentBalanceStart"}) {
        auto f = open(QLatin1String(tag));
        f->btn_choice->click();
        EXPECT_EQ(f->result(), QDialog::Accepted) << tag;
    }
    EXPECT_EQ(targets.touched(), QStringList());
    // The fake still exists and is visible, but it is no longer registered, which is the same to
    // the picker as a window that is not open.
    app::setPickWindow(QStringLiteral("TTax_f"), nullptr);
    auto f = open(QStringLiteral("Tax_1"));
    f->btn_choice->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(targets.touched(), QStringList());
}

TEST_F(ProductFindFixture, RangeStartSetsBothBoundsAndRangeEndOnlyTheLast)
{
    addProduct(QStringLiteral("P001"), QStringLiteral("볼펜"));
    addProduct(QStringLiteral("P009"), QStringLiteral("지우개"));
    Targets targets;
    FakeTarget &report = targets["TPresentInventory_f"];
    pick(QStringLiteral("PresentInventoryStart"), QStringLiteral("P009"));
    // Leaves a range from P009 to P001. The picker neither swaps nor corrects the bounds, and the
    // start name stays as it was.
    pick(QStringLiteral("PresentInventoryEnd"), QStringLiteral("P001"));
    EXPECT_EQ(report.vars.at("StartCode"), QStringLiteral("P009"));
    EXPECT_EQ(report.vars.at("EndCode"), QStringLiteral("P001"));
    EXPECT_EQ(report.findChild<QLineEdit *>("startproduct")->text(), QStringLiteral("지우개"));
    EXPECT_EQ(report.findChild<QLineEdit *>("endproduct")->text(), QStringLiteral("볼펜"));
    // Picking the start again overwrites the end as well, which brings both bounds to P001.
    pick(QStringLiteral("PresentInventoryStart"), QStringLiteral("P001"));
    EXPECT_EQ(report.vars.at("StartCode"), QStringLiteral("P001"));
    EXPECT_EQ(report.vars.at("EndCode"), QStringLiteral("P001"));
}

TEST_F(ProductFindFixture, ALineThatHasADateKeepsItAndOnlyTheEmptyBoxIsFilled)
{
    addProduct(QStringLiteral("P001"), QStringLiteral("볼펜"));
    Targets targets;
    FakeTarget &tax = targets["TTax_f"];
    tax.findChild<QLineEdit *>("edt_date21")->setText(QStringLiteral("11"));
    tax.findChild<QLineEdit *>("edt_date32")->setText(QStringLiteral("30"));
    pick(QStringLiteral("Tax_2"), QStringLiteral("P001"));
    pick(QStringLiteral("Tax_3"), QStringLiteral("P001"));
    const auto box = [&](const char *name) { return tax.findChild<QLineEdit *>(name)->text(); };
    EXPECT_EQ(box("edt_date21") + "-" + box("edt_date22"), QStringLiteral("11-05"));
    EXPECT_EQ(box("edt_date31") + "-" + box("edt_date32"), QStringLiteral("12-30"));
}

TEST_F(ProductFindFixture, PaperBillAmountsRoundHalvesToTheEvenNeighbour)
{
    // The targets have no customer, so the first sale price applies. With quantity 1 the amounts
    // are exact halves: 2.5 goes down to 2 and 3.5 goes up to 4.
    addProduct(QStringLiteral("H25"), QStringLiteral("반값"), {{"pr_outprice", 2.5}});
    addProduct(QStringLiteral("H35"), QStringLiteral("반값2"), {{"pr_outprice", 3.5}});
    Targets targets;
    pick(QStringLiteral("TaxE_1"), QStringLiteral("H25"));
    pick(QStringLiteral("TaxE_2"), QStringLiteral("H35"));
    FakeTarget &bill = targets["TTaxE_f"];
    EXPECT_EQ(bill.findChild<QLineEdit *>("ced_dan1")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(bill.findChild<QLineEdit *>("ced_won1")->text(), QStringLiteral("2"));
    EXPECT_EQ(bill.findChild<QLineEdit *>("ced_won2")->text(), QStringLiteral("4"));

    struct Case {
        double price, quantity, amount;
    };
    // The halves used here can be held exactly in binary, so the rounding rule alone decides. The
    // product is rounded and not the price: 1.25 x 2 is 2.5 and gives 2, 1.75 x 2 is 3.5 and gives
    // 4.
    for (const Case c : {Case{0.5, 1, 0}, Case{1.5, 1, 2}, Case{1200.5, 1, 1200}, Case{-2.5, 1, -2}, Case{2.49, 1, 2},
                         Case{1.25, 2, 2}, Case{1.75, 2, 4}})
        EXPECT_EQ(app::paperBillLineAmount(c.price, c.quantity), c.amount) << c.price << " x " << c.quantity;
}

// ---------------------------------------------------------------- the invoice price

TEST_F(ProductFindFixture, InvoicePriceFollowsTheSaleSettingTheCustomersLevelAndTheLastLineOfTheSide)
{
    const int pr = addProduct(QStringLiteral("P001"), QStringLiteral("볼펜"));
    const int other = addProduct(QStringLiteral("P002"), QStringLiteral("연필"));
    const int c = addCustomer(QStringLiteral("C"), QStringLiteral("C"));
    const int b = addCustomer(QStringLiteral("B"), QStringLiteral("B"));
    const int f = addCustomer(QStringLiteral("F"), QStringLiteral("F"));
    // Neither the level Z nor the missing level below names one of the six prices, so both must
    // fall back to the first one.
    const int odd = addCustomer(QStringLiteral("Z"), QStringLiteral("Z"));
    const int none = addCustomer(QStringLiteral("N"), QString());
    // The later date first, so that line keys alone would choose the earlier sale.
    addLine(c, pr, "A", "2024-05-02", 1150, 3, "I");
    addLine(c, pr, "A", "2024-03-01", 1200, 2, "O");
    addLine(c, pr, "B", "2024-04-01", 650, 5, "Z");
    addLine(c, pr, "B", "2024-04-01", 640, 6, "N"); // same date, larger key: the last
    addLine(c, pr, "C", "2024-09-01", 10, 1, "I");  // a purchase return is no purchase line
    // These lines have the latest date of all but belong to the other product. They would win if
    // the lookup went by customer and date alone.
    addLine(c, other, "A", "2024-12-01", 999, 9, "E");
    addLine(b, other, "A", "2024-12-01", 999, 9, "E");
    // A line under customer key 0 without a stored price. It is the last sale for invoices that
    // name no customer, and its price is read as 0.
    addLine(0, pr, "A", "2024-01-01", std::nan(""), 4, "E");

    // The picker is needed only to turn the listed row into a ProductPick, so it is closed again
    // before the prices are tested.
    const app::ProductPick product = [&] {
        setSettings({{"ki_cu_where", "코드"}});
        auto picker = open(QString(), QStringLiteral("P001"));
        return picker->pickOf(0);
    }();
    ASSERT_EQ(product.pr_no, pr);

    struct Case {
        const char *sale, *purchase;
        int customer;
        InvoiceSide side;
        double price, qty;
        const char *tax;
    };
    const auto S = InvoiceSide::Sale, P = InvoiceSide::Purchase;
    // With 등록단가 the customer's level chooses the price, with quantity 1 and the product's own tax
    // letter. With 이전단가 the newest line of that side supplies all three, by date first and then by
    // key: 1150 from May wins over 1200 from March, and 640 over 650 of the same day. Without such
    // a line the registered price is used. A setting that is neither of the two words acts like
    // 등록단가.
    const Case cases[] = {
        {"등록단가", "등록단가", c, S, 1200, 1, "O"},
        {"등록단가", "등록단가", b, S, 1100, 1, "O"},
        {"등록단가", "등록단가", f, S, 1500, 1, "O"},
        {"등록단가", "등록단가", odd, S, 1000, 1, "O"},
        {"등록단가", "등록단가", none, S, 1000, 1, "O"},
        {"등록단가", "등록단가", 0, S, 1000, 1, "O"},
        {"등록단가", "등록단가", c, P, 700, 1, "O"},
        {"이전단가", "등록단가", c, S, 1150, 3, "I"},
        {"이전단가", "등록단가", c, P, 640, 6, "N"},
        {"이전단가", "등록단가", b, S, 1100, 1, "O"}, // no sale of this product yet
        {"이전단가", "등록단가", b, P, 700, 1, "O"},
        {"이전단가", "등록단가", 0, S, 0, 4, "E"}, // the lines without customer; no price stored
        {"등록단가", "이전단가", c, P, 700, 1, "O"}, // the purchase setting is not read
        {"전용단가", "이전단가", c, S, 1200, 1, "O"},
        {"", "", c, S, 1200, 1, "O"},
    };
    for (const Case &k : cases) {
        setSettings({{"ki_maechul_dan", k.sale}, {"ki_maeip_dan", k.purchase}});
        const app::InvoiceLinePrice p =
            app::invoiceLinePrice(db(), app::Settings(dm.InfoData1), product, k.customer, k.side);
        // Names the setting, customer and side in the failure message, as the rows of the table
        // are otherwise hard to tell apart.
        const std::string what = std::string(k.sale) + " customer " + std::to_string(k.customer) +
                                 (k.side == S ? " sale" : " purchase");
        EXPECT_EQ(p.Price, k.price) << what;
        EXPECT_EQ(p.qty, k.qty) << what;
        EXPECT_EQ(p.TaxKind, QLatin1String(k.tax)) << what;
    }
}

TEST_F(ProductFindFixture, PaperInvoicesTakeTheirSideAndCustomerFromTheWindow)
{
    const int pr = addProduct(QStringLiteral("P001"), QStringLiteral("볼펜"));
    const int c = addCustomer(QStringLiteral("C"), QStringLiteral("C"));
    addLine(c, pr, "A", "2024-03-01", 1200, 1, "O");
    addLine(c, pr, "A", "2024-05-02", 1150, 1, "O");
    addLine(c, pr, "B", "2024-04-01", 650, 1, "O");
    setSettings({{"ki_maechul_dan", "이전단가"}});
    Targets targets(c);
    // Turns the bill into a purchase while the tax invoice stays a sale, so the same product and
    // customer must give two different prices.
    targets["TTaxE_f"].cmb_gubun->setCurrentIndex(1);

    auto f = pick(QStringLiteral("Tax_1"), QStringLiteral("P001"));
    EXPECT_EQ(targets["TTax_f"].findChild<QLineEdit *>("ced_dan1")->text(), QStringLiteral("1150"));
    EXPECT_EQ(f->Price, 1150);
    pick(QStringLiteral("TaxE_1"), QStringLiteral("P001"));
    // The purchase setting is still 등록단가 from the fixture, which would give 700. The result of 650
    // shows that the sale setting decides for both sides.
    EXPECT_EQ(targets["TTaxE_f"].findChild<QLineEdit *>("ced_dan1")->text(), QStringLiteral("650"));
    EXPECT_EQ(targets["TTaxE_f"].findChild<QLineEdit *>("edt_su1")->text(), QStringLiteral("1"))
        << "paper lines take quantity 1 whatever the last line's";
}

TEST_F(ProductFindFixture, ElectronicRowsTakeQuantityAndTaxKindByDocumentKind)
{
    // The products' tax letters differ from those on their last lines, so the tax word shows which
    // of the two was used.
    const int pr = addProduct(QStringLiteral("P001"), QStringLiteral("볼펜"), {{"pr_tex", "I"}});
    const int zero = addProduct(QStringLiteral("P002"), QStringLiteral("연필"), {{"pr_tex", "N"}});
    const int c = addCustomer(QStringLiteral("C"), QStringLiteral("A"));
    addLine(c, pr, "A", "2024-05-02", 1150, 3, "O");
    addLine(c, zero, "A", "2024-05-02", 500, 7, "I");
    struct Case {
        const char *tag, *source, *code;
        bool zeroRated;
        const char *qty, *price, *tax;
    };
    // The last price brings its quantity and tax letter with it, unlike on the paper forms. On the
    // tax invoice the zero rate chosen in the window overrides the letter; the exempt form gives
    // 면세 in both of its rows.
    const Case cases[] = {
        {"Hiworks", "등록단가", "P001", false, "1", "1000", "포함"},
        {"Hiworks", "등록단가", "P002", false, "1", "1000", "별도"}, // an exempt product's row adds VAT
        {"Hiworks", "이전단가", "P001", false, "3", "1150", "별도"},  // the last line's tax letter
        {"Hiworks", "이전단가", "P002", false, "7", "500", "포함"},
        {"Hiworks", "이전단가", "P001", true, "3", "1150", "영세"},
        {"HiworksE", "이전단가", "P002", false, "7", "500", "면세"},
        {"HiworksE", "등록단가", "P001", true, "1", "1000", "면세"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.tag) + " " + k.source + " " + k.code + (k.zeroRated ? " 영세율" : " 일반"));
        setSettings({{"ki_maechul_dan", k.source}});
        // New fakes for each row of the table, so that no text or open editor is left from the one
        // before.
        Targets targets(c);
        FakeTarget &w = targets[QLatin1String(k.tag) == QLatin1String("Hiworks") ? "THiworks_f" : "THiworksE_f"];
        (k.zeroRated ? w.rdo_kind_b : w.rdo_kind_a)->setChecked(true);
        // A cell left in editing is posted before the product goes in.
        const QModelIndex note = w.items->viewModel().indexOfRecord(1, grid::GridViewModel::viewColumn(8));
        // Column 8 is 비고, which the picker does not fill. The text typed into its editor can
        // therefore only arrive in the grid if the open edit is posted first.
        w.items->view()->setCurrentIndex(note);
        w.items->view()->edit(note);
        auto *editor = qobject_cast<QLineEdit *>(w.items->view()->indexWidget(note));
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("메모"));

        pick(QLatin1String(k.tag), QLatin1String(k.code));
        EXPECT_EQ(w.items->value(1, "hwGrid1TV1비고").toString(), QStringLiteral("메모"));
        EXPECT_EQ(w.items->value(1, "hwGrid1TV1수량").toString(), QLatin1String(k.qty));
        EXPECT_EQ(w.items->value(1, "hwGrid1TV1단가").toString(), QLatin1String(k.price));
        EXPECT_EQ(w.items->value(1, "hwGrid1TV1과세구분").toString(), QString::fromUtf8(k.tax));
        EXPECT_EQ(w.items->value(0, "hwGrid1TV1품명").toString(), QStringLiteral("?")) << "only the focused row";
        EXPECT_EQ(w.items->currentField(), QStringLiteral("hwGrid1TV1수량"));
        // A new editor must be open after the pick, this time on the quantity cell.
        EXPECT_NE(w.items->view()->indexWidget(w.items->view()->currentIndex()), nullptr);
    }
}

// ---------------------------------------------------------------- the list

TEST_F(ProductFindFixture, OnlyProductsOnSaleAreListedAndTheTextIsMatchedLiterallyIgnoringCase)
{
    addProduct(QStringLiteral("A10"), QStringLiteral("Pen"), {{"pr_gukuk", "x"}, {"pr_danwi", "ea"}});
    addProduct(QStringLiteral("B20"), QStringLiteral("연필"), {{"pr_gukuk", "HB"}, {"pr_danwi", "자루"}});
    // Code and name contain % and _, which are wildcards in a LIKE pattern, and the name has a
    // quote. Searching for % must find this product alone and not the whole list.
    addProduct(QStringLiteral("C%_"), QStringLiteral("O'Neil 50%"), {{"pr_gukuk", "a_b"}, {"pr_danwi", ""}});
    // It matches "hb" by its specification, so its absence from that result proves that products
    // not on sale are left out.
    addProduct(QStringLiteral("D40"), QStringLiteral("펜 중단"), {{"pr_inout", "O"}, {"pr_gukuk", "HB"}});
    insert(QStringLiteral("product"), QStringLiteral("pr_no"), {{"pr_code", "E50"}, {"pr_inout", "I"}}); // all nulls

    auto f = open(QStringLiteral("Tax_1"));
    EXPECT_EQ(listed(f->pfGrid1, CODE), (QStringList{"A10", "B20", "C%_", "E50"})) << "empty text: every product on sale";
    struct Case {
        int mode;
        const char *text;
        QStringList codes;
    };
    // Mode 0 looks in the name, the specification and the unit: "pen", "hb" and "자루" each hit a
    // different one of them. Mode 1 looks in the code only, so "a10" finds nothing in mode 0 and
    // "pen" finds nothing in mode 1.
    const Case cases[] = {{0, "pen", {"A10"}},           {0, "hb", {"B20"}},       {0, "자루", {"B20"}},
                          {0, "o'n", {"C%_"}},           {0, "%", {"C%_"}},        {0, "_", {"C%_"}},
                          {0, "a10", {}},                {1, "a1", {"A10"}},       {1, "%", {"C%_"}},
                          {1, "_", {"C%_"}},             {1, "pen", {}},           {1, "", {"A10", "B20", "C%_", "E50"}},
                          {0, "", {"A10", "B20", "C%_", "E50"}}};
    for (const Case &c : cases) {
        f->cmb_find->setCurrentIndex(c.mode);
        f->edt_find->setText(QString::fromUtf8(c.text));
        // Enter is sent to the search box itself. The same key in the list picks a row, so the
        // picker must still be open after this.
        QTest::keyClick(f->edt_find, Qt::Key_Return);
        EXPECT_EQ(listed(f->pfGrid1, CODE), c.codes) << c.mode << " " << c.text;
        EXPECT_TRUE(f->isVisible()) << "Enter in the search box only searches";
    }
    f->btn_all->click();
    EXPECT_EQ(listed(f->pfGrid1, CODE), (QStringList{"A10", "B20", "C%_", "E50"}));
    EXPECT_EQ(f->pfGrid1->currentRecord(), 0);
}

TEST_F(ProductFindFixture, TheModeAndInputLanguageComeFromTheCustomerSearchSettings)
{
    addProduct(QStringLiteral("X12"), QStringLiteral("가위"));
    // Its name contains the other product's code, so the search text X12 finds a different product
    // in each mode.
    addProduct(QStringLiteral("Y34"), QStringLiteral("풀 X12"));
    struct Case {
        const char *cuWhere, *prWhere, *cuLanguage, *prLanguage;
        int mode;
        QStringList listed;
        bool latin;
    };
    // The product settings are always given the opposite value of the customer settings. A picker
    // that read them would fail in mode, list and input language alike.
    const Case cases[] = {{"코드", "제품", "영어", "한국어", 1, {"X12"}, true},
                          {"거래처", "코드", "한국어", "영어", 0, {"Y34"}, false},
                          {"", "코드", "", "영어", 0, {"Y34"}, false}};
    for (const Case &c : cases) {
        setSettings({{"ki_cu_where", c.cuWhere}, {"ki_pr_where", c.prWhere}, {"ki_cu_language", c.cuLanguage},
                     {"ki_pr_language", c.prLanguage}});
        auto f = open(QStringLiteral("ProductMergeD"), QStringLiteral("X12"));
        EXPECT_EQ(f->cmb_find->currentIndex(), c.mode) << c.cuWhere;
        EXPECT_EQ(f->cmb_find->currentText(), TProductFind_f::searchModes().at(c.mode));
        EXPECT_EQ(listed(f->pfGrid1, CODE), c.listed) << c.cuWhere;
        EXPECT_EQ(f->edt_find->inputMethodHints().testFlag(Qt::ImhPreferLatin), c.latin) << c.cuLanguage;
    }
}

TEST_F(ProductFindFixture, NameOrderGivesWayToCodeOrderForTheRangeCallers)
{
    // Two products share a name and differ in specification, so name order is 002, 003, 001: first
    // by name, then by specification. Code order gives a different sequence, which keeps the two
    // apart.
    addProduct(QStringLiteral("003"), QStringLiteral("가"), {{"pr_gukuk", "2"}});
    addProduct(QStringLiteral("001"), QStringLiteral("나"));
    addProduct(QStringLiteral("002"), QStringLiteral("가"), {{"pr_gukuk", "1"}});
    const QStringList byName{"002", "003", "001"}, byCode{"001", "002", "003"};
    // The search and the button that lists everything can sort differently for the same tag, so
    // each has its own expected list.
    struct Case {
        const char *order, *tag;
        QStringList search, all;
    };
    // The inventory range tags use code order in both lists. The ReportProduct6 tags use it for
    // the search only and keep the name order for the full list.
    const Case cases[] = {{"제품순", "PresentInventoryStart", byCode, byCode},
                          {"제품순", "PresentInventoryEnd", byCode, byCode},
                          {"제품순", "ReportProduct6Start", byCode, byName},
                          {"제품순", "ReportProduct6End", byCode, byName},
                          {"제품순", "Tax_1", byName, byName},
                          {"제품순", "ProductMergeR", byName, byName},
                          {"코드순", "Tax_1", byCode, byCode},
                          {"코드순", "ReportProduct6Start", byCode, byCode}};
    for (const Case &c : cases) {
        setSettings({{"ki_orderby", c.order}});
        auto f = open(QLatin1String(c.tag));
        EXPECT_EQ(listed(f->pfGrid1, CODE), c.search) << c.order << " " << c.tag << " 찾기";
        f->btn_all->click();
        EXPECT_EQ(listed(f->pfGrid1, CODE), c.all) << c.order << " " << c.tag << " 모두";
    }
    // Any other value adds no order: the statement says so, whatever the rows happen to show.
    EXPECT_FALSE(app::productFindQuery(ProductFindList::ByItem, QStringLiteral("x"), app::ListOrder::Other,
                                       QStringLiteral("PresentInventoryStart"))
                     .sql.contains(QStringLiteral("order by")));
}

TEST_F(ProductFindFixture, ColumnsShowGroupNameTaxWordLevelNamesAndTheDecimalsOfTheSettings)
{
    const int group = insert(QStringLiteral("pr_bunryu"), QStringLiteral("pb_no"), {{"pb_code", "G1"}, {"pb_name", "문구"}});
    addProduct(QStringLiteral("P1"), QStringLiteral("일"), {{"pr_pb_no", group}, {"pr_tex", "I"}, {"pr_su", 12.3456},
                                                            {"pr_nowsu", 12.3456}, {"pr_safesu", 4.6}, {"pr_inprice", 1234.5}});
    addProduct(QStringLiteral("P2"), QStringLiteral("이"), {{"pr_tex", "Z"}});
    // The group key 999 has no group record and X is no known tax letter. The product must still
    // be listed, with both of these columns blank.
    addProduct(QStringLiteral("P3"), QStringLiteral("삼"), {{"pr_pb_no", 999}, {"pr_tex", "X"}});
    // A small i is not taken for I, so the tax word remains blank.
    addProduct(QStringLiteral("P4"), QStringLiteral("사"), {{"pr_tex", "i"}});
    setSettings({{"ki_price_a", "소매"}, {"ki_price_b", "도매"}, {"ki_price_f", "특별"}, {"ki_sosu_su", "2"},
                 {"ki_sosu_dan", "1"}});
    auto f = open(QStringLiteral("Tax_1"));
    grid::GridModel &m = f->pfGrid1->model();
    // The column numbers come from the first picker and are used for the second one below as well,
    // which works because both have the same columns.
    const auto col = [&](const char *field) { return f->pfGrid1->columnIndex(QString::fromUtf8(field)); };
    EXPECT_EQ(listed(f->pfGrid1, QStringLiteral("pfGrid1TV1PBNAME")), (QStringList{"문구", "", "", ""}));
    EXPECT_EQ(listed(f->pfGrid1, QStringLiteral("pfGrid1TV1TAX")), (QStringList{"포함", "영세", "", ""}));
    EXPECT_EQ(listed(f->pfGrid1, QStringLiteral("pfGrid1TV1과세구분")), (QStringList{"I", "Z", "X", "i"}));
    EXPECT_EQ(m.column(col("pfGrid1TV1OUTPRICEA")).caption, QStringLiteral("소매"));
    EXPECT_EQ(m.column(col("pfGrid1TV1OUTPRICEB")).caption, QStringLiteral("도매"));
    EXPECT_EQ(m.column(col("pfGrid1TV1OUTPRICEF")).caption, QStringLiteral("특별"));
    // Two decimals are set for quantities, so 12.3456 shows as 12.35. The safety stock ignores
    // that setting and 4.6 shows as 5.
    EXPECT_EQ(m.displayText(0, col("pfGrid1TV1NOWSU")), QStringLiteral("12.35"));
    EXPECT_EQ(m.displayText(0, col("pfGrid1TV1SAFEQTY")), QStringLiteral("5"));
    EXPECT_EQ(m.displayText(0, col("pfGrid1TV1INPRICE")), QStringLiteral("1,234.5"));
    EXPECT_EQ(m.displayText(0, col("pfGrid1TV1OUTPRICEC")), QStringLiteral("1,200.0"));
    EXPECT_FALSE(f->pfGrid1->isColumnShown(QStringLiteral("pfGrid1TV1NO")));
    EXPECT_FALSE(f->pfGrid1->isColumnShown(QStringLiteral("pfGrid1TV1과세구분")));
    // The raw tax letter is there for the program only, so the user must not be able to bring the
    // column into view.
    EXPECT_FALSE(m.column(col("pfGrid1TV1과세구분")).customizable);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("품목 찾기"));

    // A decimals setting outside "0" to "3" leaves the plain number; 적정재고 keeps no decimals.
    setSettings({{"ki_sosu_su", "x"}, {"ki_sosu_dan", "9"}});
    auto g = open(QStringLiteral("Tax_1"));
    grid::GridModel &n = g->pfGrid1->model();
    EXPECT_EQ(n.displayText(0, col("pfGrid1TV1NOWSU")), QStringLiteral("12.3456"));
    EXPECT_EQ(n.displayText(0, col("pfGrid1TV1INPRICE")), QStringLiteral("1234.5"));
    EXPECT_EQ(n.displayText(0, col("pfGrid1TV1SAFEQTY")), QStringLiteral("5"));
}

TEST_F(ProductFindFixture, ChoosingFromAnEmptyListOrClosingWritesNothing)
{
    Targets targets;
    auto f = open(QStringLiteral("Tax_1"), QStringLiteral("없는품목"));
    ASSERT_EQ(f->pfGrid1->recordCount(), 0);
    // Neither the button nor Enter in the empty list may close the picker. The selected line stays
    // at -1, the value for no choice.
    f->btn_choice->click();
    QTest::keyClick(f->pfGrid1->view(), Qt::Key_Return);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->pr_SelLine, -1);

    addProduct(QStringLiteral("P1"), QStringLiteral("볼펜"));
    // The product was added after the list had been filled, so this also shows that the button
    // reads the table again.
    f->btn_all->click();
    ASSERT_EQ(f->pfGrid1->recordCount(), 1);
    // Alt+X and Escape both end in Rejected, which the calling window can tell apart from a pick
    // that wrote something.
    QTest::keyClick(f.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Rejected);
    auto g = open(QStringLiteral("Tax_1"));
    QTest::keyClick(g.get(), Qt::Key_Escape);
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(g->result(), QDialog::Rejected);
    EXPECT_EQ(targets.touched(), QStringList());

    auto h = open(QStringLiteral("Tax_1"));
    // The counterpart to the empty list: with a row present, Enter in the grid picks it and writes
    // to the target.
    QTest::keyClick(h->pfGrid1->view(), Qt::Key_Return);
    EXPECT_EQ(h->result(), QDialog::Accepted);
    EXPECT_EQ(targets.touched(), QStringList{"TTax_f"});
}

TEST_F(ProductFindFixture, TheLayoutIsKeptInProductFindIni)
{
    addProduct(QStringLiteral("P1"), QStringLiteral("볼펜"));
    {
        // The block destroys this picker before the next one is opened, so the hidden column can
        // only come back from the saved file.
        auto f = open(QStringLiteral("Tax_1"));
        f->pfGrid1->setColumnVisible(QStringLiteral("pfGrid1TV1GUKUK"), false);
        f->acSettingSave->trigger();
    }
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("TableConf/ProductFind.ini"))));
    auto f = open(QStringLiteral("Tax_1"));
    EXPECT_FALSE(f->pfGrid1->isColumnVisible(QStringLiteral("pfGrid1TV1GUKUK")));
    test::BoxAnswerer boxes;
    // Restoring deletes the file and does not rearrange the open grid, which is why the message
    // tells the user to open the window again.
    f->acSettingOriginal->trigger();
    EXPECT_FALSE(QFile::exists(f->layoutPath()));
    EXPECT_EQ(boxes.texts(),
              QStringList{"셋팅을 완료 하였습니다. 열려있는 창을 닫았다 다시 열면 원래 화면이 적용됩니다."});
}

TEST_F(ProductFindFixture, AFailedPriceLookupIsReportedWritesNothingAndThePickerStaysOpen)
{
    addProduct(QStringLiteral("P1"), QStringLiteral("볼펜"));
    Targets targets;
    auto f = open(QStringLiteral("Tax_1"));
    // The column is renamed only after the picker has loaded its list. The list itself therefore
    // works, and the first statement to fail is the reading of the customer's level during the
    // pick.
    db::execDirect(db(), QStringLiteral("ALTER TABLE customer ALTER COLUMN cu_class TO cu_class_gone"));
    test::BoxAnswerer boxes;
    clickRecord(f->pfGrid1, 0);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(boxes.shown.size(), 1u);
    // The price is looked up before the first box is written, so a failure cannot leave a
    // half-filled line behind.
    EXPECT_EQ(targets.touched(), QStringList());
}

// ---------------------------------------------------------------- the statement for the benchmark

TEST_F(ProductFindFixture, TheSearchEntryGivesTheRowsThePickerShows)
{
    addProduct(QStringLiteral("B2"), QStringLiteral("연필"));
    addProduct(QStringLiteral("A1"), QStringLiteral("볼펜"));
    // Runs the picker's search without a window. The whole record is compared with the grid's
    // below, so the two must agree in the number and order of their fields too.
    const std::vector<grid::Record> rows =
        app::searchProducts(db(), ProductFindList::ByItem, QStringLiteral("펜"), app::ListOrder::ByCode);
    ASSERT_EQ(rows.size(), 1u);
    auto f = open(QString(), QStringLiteral("펜"));
    ASSERT_EQ(f->pfGrid1->recordCount(), 1);
    EXPECT_EQ(rows.front(), f->pfGrid1->model().record(0));
    // The typed text must travel as a parameter. If it were part of the statement, the quote could
    // end the literal and change the condition.
    const app::ProductFindQuery q =
        app::productFindQuery(ProductFindList::ByCode, QStringLiteral("' or 1=1 --"), app::ListOrder::ByName, {});
    EXPECT_FALSE(q.sql.contains(QStringLiteral("1=1")));
}

// ---------------------------------------------------------------- screenshot

QStringList clippedButtons(QWidget *window)
{
    // A button narrower than its size hint cannot show its whole caption. Hidden buttons and those
    // without text are passed over.
    QStringList clipped;
    for (auto *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            clipped << b->text();
    return clipped;
}

TEST_F(ProductFindFixture, Screenshot)
{
    const int group = insert(QStringLiteral("pr_bunryu"), QStringLiteral("pb_no"), {{"pb_code", "G1"}, {"pb_name", "필기구"}});
    // The three products are chosen to vary the picture: long names, a negative stock, a large
    // price, and one row without a group.
    addProduct(QStringLiteral("000001"), QStringLiteral("볼펜 0.5 흑색"), {{"pr_pb_no", group}, {"pr_tex", "I"}, {"pr_su", 120.0}, {"pr_nowsu", 120.0}, {"pr_safesu", 50.0}});
    addProduct(QStringLiteral("000002"), QStringLiteral("연필 HB"), {{"pr_pb_no", group}, {"pr_gukuk", "HB"}, {"pr_danwi", "다스"}, {"pr_su", -3.0}, {"pr_nowsu", -3.0}});
    addProduct(QStringLiteral("000003"), QStringLiteral("A4 복사용지"), {{"pr_gukuk", "80g 500매"}, {"pr_danwi", "박스"}, {"pr_tex", "N"}, {"pr_outprice", 25000.0}});
    setSettings({{"ki_price_a", "소매가"}, {"ki_price_b", "도매가"}, {"ki_price_c", "특가"}, {"ki_price_d", "D가"},
                 {"ki_price_e", "E가"}, {"ki_price_f", "F가"}});
    auto f = open(QStringLiteral("Tax_1"));
    QApplication::processEvents();
    EXPECT_EQ(clippedButtons(f.get()), QStringList());
    EXPECT_TRUE(f->grab().save(test::screenshotPath("productfind.png")));
}

} // namespace
