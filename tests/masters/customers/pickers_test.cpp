/*
 * Drives the customer picker and the employee picker through clicks, key presses and buttons
 * against a test database, and checks which rows they list and what a choice writes into the
 * calling window. A typical test fills the tables, builds Targets, which registers fake windows
 * and keeps snapshots of them, then opens a picker whose caller tag says where the choice goes.
 * After the choice the fakes are compared with their snapshots, so a value missing, extra or in
 * the wrong window fails the test. The caller tags are global, so the fixture clears them before
 * and after a test.
 */
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include "masters/customers/customerfind.h"
#include "app/dbmdl.h"
#include "access/employeefind.h"
#include "app/libmain.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>

using namespace kovantu;
using app::CustomerPick;
using app::TCustomerFind_f;
using app::TEmployeeFind_f;

namespace {

using Changes = std::map<QString, QString>;

// Every widget name a picker writes into, in any target.
const char *const lineEdits[] = {
    "edt_customer", "edt_cucode", "edt_cudamdang", "edt_tel1", "edt_handphon", "edt_safewon", "edt_lastjan",
    "med_saupcode", "edt_name", "edt_daepyo", "edt_add1", "edt_add2", "edt_uptae", "edt_jongmok", "edt_dacode",
    "edt_damdang", "edt_da_hand", "edt_susin", "edt_fax", "edt_mail", "ced_cu", "edt_saup1", "edt_saup2",
    "edt_saup3", "edt_saup4", "edt_saup5", "edt_saup6", "edt_saup7", "edt_saup8", "edt_saup9", "edt_saup10",
    "edt_captain", "edt_Rconumber", "edt_Rsconumber", "ced_Rconame", "edt_Rceo", "edt_Raddress",
    "edt_Rcondition", "edt_Ritem", "edt_Remail1", "edt_Rpename1", "edt_Rtel1", "edt_Remail2", "edt_Rpename2",
    "edt_Rtel2", "edt_cu", "edt_employee", "edt_email", "edt_email2", "ced_sum", "ced_sumgum", "ced_sumvat",
    "ced_susum", "edt_balance", "edt_lbalance", "startcustomer", "endcustomer", "edt_dcode", "edt_dname",
    "edt_rcode", "edt_rname", "startemployee", "endemployee", "edt_cuno",
    // focus targets
    "edt_reference", "edt_jaepum", "edt_books", "edt_code", "edt_pummyung", "cmb_hal_jong", "cmb_tax"};
// Check boxes with their state before a pick: the opposite of what a pick may set.
const std::pair<const char *, bool> checkBoxes[] = {
    {"cb_susin", true}, {"cb_damdang", true}, {"cb_RTperson1", false}, {"cb_RTperson2", true}};

// A stand-in for a window a picker serves: every widget a picker may write, a page control
// `pcl_list` and a result list `cxGrid1TV1` with one row; form variables and method calls are
// recorded.
class FakeTarget : public QWidget, public app::PickTarget {
public:
    // `page` must be one of the three tab object names below, because it is looked up by name to
    // make that tab the active one.
    explicit FakeTarget(const QString &page = QStringLiteral("Tab_Mae"))
    {
        auto *layout = new QVBoxLayout(this);
        for (const char *name : lineEdits) {
            // The "?" makes a written empty string visible: a box that began empty and was cleared
            // by a pick would show no difference in diff().
            auto *e = new QLineEdit(QStringLiteral("?"), this);
            e->setObjectName(QLatin1String(name));
            layout->addWidget(e);
        }
        for (const auto &[name, ticked] : checkBoxes) {
            auto *c = new QCheckBox(this);
            c->setObjectName(QLatin1String(name));
            c->setChecked(ticked);
            layout->addWidget(c);
        }
        pcl_list = new QTabWidget(this);
        pcl_list->setObjectName(QStringLiteral("pcl_list"));
        for (const char *name : {"Tab_Mae", "Tab_Su", "Tab_Hal"}) {
            auto *p = new QWidget;
            p->setObjectName(QLatin1String(name));
            pcl_list->addTab(p, QLatin1String(name));
        }
        pcl_list->setCurrentWidget(pcl_list->findChild<QWidget *>(page));
        layout->addWidget(pcl_list);
        grid::GridColumn c;
        c.field = QStringLiteral("x");
        list = new grid::Grid({c}, {}, this);
        list->setObjectName(QStringLiteral("cxGrid1TV1"));
        // One row to begin with, so a pick that empties the result list turns the row count from 1
        // into 0.
        list->setRows({{1}});
        layout->addWidget(list);
    }

    void setFormValue(const QString &name, const QVariant &value) override
    {
        // Kept as text whatever type the picker passes, so a numeric key such as 0 compares equal
        // to "0" in the expected tables.
        vars[name] = value.toString();
    }
    // Names are kept in call order and repeats are kept too, so a method called twice shows up as
    // "ApplyTaxType,ApplyTaxType" and not as a single call.
    void callMethod(const QString &name) override { calls << name; }

    // Every observable value by name: widgets, form variables, calls, focus, list rows.
    Changes snapshot() const
    {
        Changes s;
        for (auto *e : findChildren<QLineEdit *>())
            s[e->objectName()] = e->text();
        for (auto *c : findChildren<QCheckBox *>())
            s[c->objectName()] = c->isChecked() ? QStringLiteral("ticked") : QStringLiteral("unticked");
        // The prefix keeps a form variable apart from a widget, a call list or the focus entry
        // that might have the same name.
        for (const auto &[name, value] : vars)
            s[QStringLiteral("var:") + name] = value;
        s[QStringLiteral("calls")] = calls.join(QLatin1Char(','));
        // QWidget::focusWidget() gives the child that last took focus inside this window, even
        // while the picker is the active window. The application-wide focus would name a widget of
        // the picker instead.
        s[QStringLiteral("focus")] = focusWidget() ? focusWidget()->objectName() : QString();
        s[QStringLiteral("cxGrid1TV1 rows")] = QString::number(list->recordCount());
        return s;
    }

    std::map<QString, QString> vars;
    QStringList calls;
    QTabWidget *pcl_list;
    grid::Grid *list;
};

// Gives the entries of `after` that are new or hold another value. Writing the value that was
// already there leaves no trace, which is why the fakes start from values a pick does not write.
Changes diff(const Changes &before, const Changes &after)
{
    Changes d;
    for (const auto &[k, v] : after) {
        auto it = before.find(k);
        if (it == before.end() || it->second != v)
            d[k] = v;
    }
    // An entry that disappeared has no new value to report, so a marker takes its place and the
    // loss still counts as a change.
    for (const auto &[k, v] : before)
        if (!after.count(k))
            d[k] = QStringLiteral("<gone>");
    return d;
}

// One "name = value" line per entry in key order. Equal maps therefore give equal texts, and a
// failed comparison of two such texts shows the differing lines.
QString print(const Changes &c)
{
    QStringList lines;
    for (const auto &[k, v] : c)
        lines << k + QStringLiteral(" = ") + v;
    return lines.join(QLatin1Char('\n'));
}

// Fake windows for every class a picker serves, registered as their open instances.
class Targets {
public:
    // Registers and shows the fakes first and takes the snapshots last. A snapshot taken before
    // the events are processed could miss the initial focus, which would then look like something
    // the picker did.
    explicit Targets(const QStringList &classes, const QString &page = QStringLiteral("Tab_Mae"))
    {
        for (const QString &cls : classes) {
            auto w = std::make_unique<FakeTarget>(page);
            w->show();
            // The registry gets a plain pointer while `windows` keeps the ownership, so the entry
            // has to be withdrawn before the fake is destroyed.
            app::setPickWindow(cls, w.get());
            windows[cls] = std::move(w);
        }
        QApplication::processEvents(); // the first focus a shown window gives itself
        for (const auto &[cls, w] : windows)
            before[cls] = w->snapshot();
    }
    // The body runs before the members are destroyed, so the registrations are withdrawn while the
    // fakes still exist. Without this the next test's picker could write through a dangling
    // pointer.
    ~Targets()
    {
        for (const auto &[cls, w] : windows)
            app::setPickWindow(cls, nullptr);
    }
    // Compares with the snapshot from construction, so changes of several picks add up. A class
    // that was not passed to the constructor makes at() throw.
    Changes changes(const QString &cls) const { return diff(before.at(cls), windows.at(cls)->snapshot()); }
    // Classes whose fake changed at all.
    QStringList touched() const
    {
        // The names come out in the map's sorted order, not in the order the classes were passed
        // or written to.
        QStringList t;
        for (const auto &[cls, w] : windows)
            if (!changes(cls).empty())
                t << cls;
        return t;
    }
    // The same with what changed, for failure messages.
    std::string report() const
    {
        std::string r;
        for (const auto &[cls, w] : windows)
            if (!changes(cls).empty())
                r += cls.toStdString() + ":\n" + print(changes(cls)).toStdString() + "\n";
        return r;
    }

    std::map<QString, std::unique_ptr<FakeTarget>> windows;
    // Filled once by the constructor and not refreshed after a pick. A test that needs a clean
    // baseline for each round builds a new Targets inside its loop.
    std::map<QString, Changes> before;
};

// The tag tests register this whole list although a tag serves one window, so that a write into
// one of the others is noticed.
const QStringList customerClasses{"TDeal_f", "TEstimate_f", "TOrder_f", "TTax_f", "TTaxE_f", "THiworks_f",
                                  "THiworksE_f", "TInvoiceSelect_f", "TPresentBalance_f"};
// Shares TEstimate_f, TOrder_f and TDeal_f with the customer list: both pickers write into these
// windows, but with different sets of fields.
const QStringList employeeClasses{"Tcustomer_f", "TEstimate_f", "TOrder_f", "TDealManagement_f", "TDeal_f",
                                  "TEmployeeMerge_f", "TReportEmployee8_f"};

// Takes a record number of the model, not a screen row, and clicks the middle of that record's
// cell in a visible column; the hidden key column has no area to hit. A failed ASSERT leaves this
// helper only, and the calling test goes on.
void clickRecord(grid::Grid *g, int record)
{
    // Column 0 of both pickers is the hidden key.
    const QModelIndex i = g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(1));
    ASSERT_TRUE(i.isValid());
    // visualRect() answers in viewport coordinates, so the click must go to the viewport and not
    // to the view itself, whose frame and header would shift the point.
    const QRect r = g->view()->visualRect(i);
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, r.center());
}

// Reads one column of the records that pass the filter row, in the order the grid gives them.
// Comparisons with this list therefore check the sort order as well as the contents.
QStringList listed(grid::Grid *g, const QString &field)
{
    QStringList v;
    for (int r : g->filteredRecords())
        v << g->value(r, field).toString();
    return v;
}

class PickerFixture : public ::testing::Test {
protected:
    // The connection has to be open before setSettings(), which writes to the database and then
    // reloads the settings into `dm`. The tags are cleared last, so a test starts without a
    // caller.
    PickerFixture()
    {
        // A fixed font keeps text widths the same from run to run, and clippedButtons() depends on
        // those widths.
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // The common starting point: customers searched by name, lists in code order, products
        // searched by code. Tests that need something else call setSettings() again before they
        // open a picker.
        setSettings({{"ki_cu_where", "이름"}, {"ki_orderby", "코드순"}, {"ki_pr_where", "코드"}});
        app::callerTags = {};
    }
    ~PickerFixture() override { app::callerTags = {}; }

    db::Database &db() { return dm.FDConnection1; }

    // The column name is spliced into the statement because an identifier cannot be a bound
    // parameter; the value is bound. There is no where clause, so the value goes into every row of
    // myinfo.
    void setSettings(const std::map<QString, QString> &values)
    {
        for (const auto &[column, value] : values)
            db::execWrite(db(), QStringLiteral("update myinfo set %1 = :v").arg(column), {{"v", value}});
        // Without this reload `dm` would go on holding the settings it read earlier, and a picker
        // would not see the new values.
        dm.InfoSetting();
    }

    // Returns the generated da_no. Phone and mail are built from the code, so "e01" gets
    // "e01-hand" and "e01@mail", and the expected tables rely on that. The defaults describe an
    // employee in service who may see other employees' customers; `view` "N" limits the customer
    // list to the employee's own.
    int addEmployee(const QString &code, const QString &name, const QString &inout = QStringLiteral("I"),
                    const QString &belong = QStringLiteral("H"), const QString &type = QStringLiteral("U"),
                    const QString &view = QStringLiteral("Y"))
    {
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_hand, da_email, da_inout, da_belong, da_type, "
                           "da_permission, da_view) values (:c, :n, :h, :e, :io, :b, :t, 'Y', :v)"),
            QStringLiteral("da_no"),
            {{"c", code}, {"n", name}, {"h", code + QStringLiteral("-hand")}, {"e", code + QStringLiteral("@mail")},
             {"io", inout}, {"b", belong}, {"t", type}, {"v", view}});
    }

    // A customer with every column the picker shows; `more` overrides or adds columns.
    int addCustomer(const QString &code, const QString &nick, const db::Params &more = {})
    {
        std::map<QString, QVariant> v{
            {"cu_code", code}, {"cu_nick", nick}, {"cu_name", nick + QStringLiteral("(주)")},
            {"cu_daepyo", "홍길동"}, {"cu_saupcode", "123-45-67890"}, {"cu_subcode", "0001"},
            {"cu_uptae", "도소매"}, {"cu_jongmok", "전자"}, {"cu_cpost", "04520"}, {"cu_cadd1", "서울시 중구"},
            {"cu_cadd2", "1층"}, {"cu_tel1", "02-111-2222"}, {"cu_tel2", "02-333-4444"}, {"cu_fax", "02-999-8888"},
            {"cu_cudamdang", "김담당"}, {"cu_handphon", "010-1111-1111"}, {"cu_email", "a@x.kr"},
            {"cu_cudamdang2", "이담당"}, {"cu_handphon2", "010-2222-2222"}, {"cu_email2", ""},
            {"cu_class", "A"}, {"cu_tax", "I"}, {"cu_gubun", "O"}, {"cu_won", 0.0}, {"cu_nowwon", 0.0},
            {"cu_safewon", 0.0}, {"cu_inout", "I"}, {"cu_da_no", 0}};
        // Overrides go into the same map as the defaults, so a column given in `more` replaces its
        // default. Appending it instead would name the column twice in the insert.
        for (const auto &[k, val] : more)
            v[k] = val;
        QStringList cols, marks;
        db::Params p;
        // Column names, parameter marks and values are collected in one pass and so stay matched:
        // cu_code adds "cu_code", ":cu_code" and its value.
        for (const auto &[k, val] : v) {
            cols << k;
            marks << QLatin1Char(':') + k;
            p.emplace_back(k, val);
        }
        return db::insertReturningKey(
            db(), QStringLiteral("insert into customer (%1) values (%2)").arg(cols.join(','), marks.join(',')),
            QStringLiteral("cu_no"), p);
    }

    // Sets the tag before the dialog is built and the text before it is shown. On return the list
    // already reflects the typed text, and tests check rows straight away; an empty text lists
    // every customer the user may see.
    std::unique_ptr<TCustomerFind_f> openCustomerFind(const QString &tag, const QString &typed = {})
    {
        app::callerTags.CustomerPickCaller = tag;
        auto f = std::make_unique<TCustomerFind_f>(dm, *folder);
        f->edt_find->setText(typed);
        f->show();
        // Lets pending show, layout and focus events finish, because a mouse click needs the final
        // position of the rows.
        QApplication::processEvents();
        return f;
    }

    // Members are destroyed in reverse order. `dm`, whose connection was opened with the settings
    // of `t`, goes before `t`, and `folder` goes before the temporary directory it points into.
    // Keep this order when adding members.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

// ---------------------------------------------------------------- customer picker: write-back

struct CustomerTagCase {
    // Goes unchanged into callerTags.CustomerPickCaller and also names the test case.
    const char *tag;
    // Class name under which the one fake that may change is registered.
    const char *cls;
    // The complete set of expected changes, not a selection. "$cu" and "$da" hold the place of the
    // customer and employee keys, which are known only after the inserts.
    Changes changes;
};

// gtest finds this function through the type's namespace and prints the tag in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CustomerTagCase &c, std::ostream *os)
{
    *os << c.tag;
}

// Joins the database fixture with the tag parameter; gtest builds a new fixture for each tag, so
// tags cannot influence one another through `dm` or the caller tags.
class CustomerPickTags : public PickerFixture, public ::testing::WithParamInterface<CustomerTagCase> {};

// The sample customer below, with price level "C" whose name equals level "A"'s, tax type "Z",
// a negative balance, no second e-mail and employee e01 in charge.
const Changes deal{
    {"edt_customer", "가나상사"}, {"edt_cucode", "A100"}, {"edt_cudamdang", "김담당"}, {"edt_tel1", "02-111-2222"},
    {"edt_handphon", "010-1111-1111"}, {"edt_safewon", "5000"}, {"edt_lastjan", "-1235"},
    {"med_saupcode", "123-45-67890"}, {"edt_name", "가나상사(주)"}, {"edt_daepyo", "홍길동"},
    {"edt_add1", "서울시 중구"}, {"edt_add2", "1층"}, {"edt_uptae", "도소매"}, {"edt_jongmok", "전자"},
    {"var:cu_no", "$cu"}, {"var:safewon", "5000"}, {"var:LastJan", "-1235"}, {"var:clas", "C"}, {"var:cutax", "Z"},
    {"calls", "ApplyTaxType"}, {"var:da_no", "$da"}, {"edt_dacode", "e01"}, {"edt_damdang", "박사원"},
    {"edt_da_hand", "e01-hand"}, {"focus", "edt_code"}};
// Serves both Estimate and Order. Here edt_handphon takes the employee's number "e01-hand", while
// in `deal` the box of the same name takes the customer's "010-1111-1111".
const Changes quote{
    {"cb_susin", "unticked"}, {"edt_susin", "가나상사"}, {"var:cu_no", "$cu"}, {"var:cucode", "A100"},
    {"edt_tel1", "02-111-2222"}, {"edt_fax", "02-999-8888"}, {"var:clas", "C"}, {"var:cutax", "Z"},
    {"calls", "ApplyTaxType"}, {"cb_damdang", "unticked"}, {"edt_damdang", "박사원"}, {"edt_handphon", "e01-hand"},
    {"edt_mail", "e01@mail"}, {"var:da_no", "$da"}, {"var:dacode", "e01"}, {"focus", "edt_reference"}};
// Serves both paper tax invoice tags. The number 123-45-67890 loses its hyphens and fills ten
// boxes, so edt_saup1 gets "1" and edt_saup10 gets "0". InvoiceEntryMode is no widget; the test
// adds that entry from the global tags.
const Changes paper{
    {"var:cu_no", "$cu"}, {"ced_cu", "가나상사(주)"}, {"edt_saup1", "1"}, {"edt_saup2", "2"}, {"edt_saup3", "3"},
    {"edt_saup4", "4"}, {"edt_saup5", "5"}, {"edt_saup6", "6"}, {"edt_saup7", "7"}, {"edt_saup8", "8"},
    {"edt_saup9", "9"}, {"edt_saup10", "0"}, {"edt_name", "가나상사(주)"}, {"edt_captain", "홍길동"},
    {"edt_add1", "서울시 중구"}, {"edt_add2", "1층"}, {"edt_uptae", "도소매"}, {"edt_jongmok", "전자"},
    {"focus", "edt_jaepum"}, {"InvoiceEntryMode", "button"}};
// Serves both Hiworks tags. The address parts are joined by a space into one box. The sample has a
// first e-mail and an empty second one, and the two person boxes end up ticked and unticked
// accordingly. No focus entry: the focus must stay where it was.
const Changes electronic{
    {"var:cu_no", "$cu"}, {"edt_Rconumber", "123-45-67890"}, {"edt_Rsconumber", "0001"},
    {"ced_Rconame", "가나상사(주)"}, {"edt_Rceo", "홍길동"}, {"edt_Raddress", "서울시 중구 1층"},
    {"edt_Rcondition", "도소매"}, {"edt_Ritem", "전자"}, {"cb_RTperson1", "ticked"}, {"edt_Remail1", "a@x.kr"},
    {"edt_Rpename1", "김담당"}, {"edt_Rtel1", "010-1111-1111"}, {"cb_RTperson2", "unticked"}, {"edt_Remail2", ""},
    {"edt_Rpename2", "이담당"}, {"edt_Rtel2", "010-2222-2222"}};
// Besides the customer's data this window gets its amounts set to "0" and its result list emptied,
// so figures of the previous customer do not stay beside the new one. The key goes both into a
// form variable and into edt_cuno.
const Changes invoiceSelect{
    {"var:cu_no", "$cu"}, {"edt_cuno", "$cu"}, {"edt_cu", "가나상사"}, {"med_saupcode", "123-45-67890"},
    {"edt_name", "가나상사(주)"}, {"edt_daepyo", "홍길동"}, {"edt_add1", "서울시 중구"}, {"edt_add2", "1층"},
    {"edt_uptae", "도소매"}, {"edt_jongmok", "전자"}, {"edt_tel1", "02-111-2222"}, {"edt_fax", "02-999-8888"},
    {"edt_employee", "박사원"}, {"edt_email", "a@x.kr"}, {"edt_email2", ""},
    {"edt_code", "A100"}, {"ced_sum", "0"}, {"ced_sumgum", "0"}, {"ced_sumvat", "0"}, {"ced_susum", "0"},
    {"edt_balance", "-1235"}, {"edt_lbalance", "0"}, {"cxGrid1TV1 rows", "0"}};
// Picking the start of the range sets the end to the same customer, which gives a range of one;
// the old result rows go.
const Changes balanceStart{{"var:StartCode", "A100"}, {"var:EndCode", "A100"}, {"startcustomer", "가나상사"},
                           {"endcustomer", "가나상사"}, {"cxGrid1TV1 rows", "0"}};
// Picking the end leaves the start alone, so StartCode and startcustomer must be missing from the
// changes.
const Changes balanceEnd{{"var:EndCode", "A100"}, {"endcustomer", "가나상사"}, {"cxGrid1TV1 rows", "0"}};

TEST_P(CustomerPickTags, AClickOnARowWritesExactlyTheFieldsOfTheTagIntoItsWindowOnly)
{
    // Levels A and C have the same name, so the word in the list cannot tell them apart; the
    // expected "C" can come only from the stored letter.
    setSettings({{"ki_price_a", "도매"}, {"ki_price_b", ""}, {"ki_price_c", "도매"}});
    const int da = addEmployee(QStringLiteral("e01"), QStringLiteral("박사원"));
    // The fractions check the rounding: -1234.6 must arrive as "-1235" and 5000.4 as "5000".
    const int cu = addCustomer(QStringLiteral("A100"), QStringLiteral("가나상사"),
                               {{"cu_class", "C"}, {"cu_tax", "Z"}, {"cu_gubun", "M"}, {"cu_won", -1234.6},
                                {"cu_nowwon", -1234.6}, {"cu_safewon", 5000.4}, {"cu_da_no", da}});
    // A known starting value, so that the "button" set by the paper invoice tags can be told from
    // a mode nobody touched.
    app::callerTags.InvoiceEntryMode = QStringLiteral("edt");
    Targets targets(customerClasses);

    auto f = openCustomerFind(QLatin1String(GetParam().tag), QStringLiteral("가나"));
    ASSERT_EQ(f->cfGrid1->recordCount(), 1);
    EXPECT_EQ(f->cfGrid1->value(0, QStringLiteral("cfGrid1TV1CLASS")).toString(), QStringLiteral("도매"));
    clickRecord(f->cfGrid1, 0);

    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->cu_SelLine, 0);
    Changes expected;
    // Replaces the placeholders by the real keys; other values are taken over as they stand.
    for (auto [k, v] : GetParam().changes)
        expected[k] = v == QLatin1String("$cu") ? QString::number(cu) : v == QLatin1String("$da") ? QString::number(da) : v;
    const QString cls = QLatin1String(GetParam().cls);
    Changes got = targets.changes(cls);
    // Added only when the mode moved away from "edt". A tag that changes it without listing it in
    // its table therefore fails, and so does a paper tag that leaves it.
    if (app::callerTags.InvoiceEntryMode != QLatin1String("edt"))
        got[QStringLiteral("InvoiceEntryMode")] = app::callerTags.InvoiceEntryMode;
    EXPECT_EQ(print(got), print(expected));
    // The comparison above covers the tag's own window; this one catches writes into the eight
    // others.
    EXPECT_EQ(targets.touched(), QStringList{cls});
}

// The last argument names each case after its tag. gtest requires such names to be unique and made
// of letters, digits and underscores, which a new tag has to respect.
INSTANTIATE_TEST_SUITE_P(
    EveryTag, CustomerPickTags,
    ::testing::Values(CustomerTagCase{"Deal", "TDeal_f", deal}, CustomerTagCase{"Estimate", "TEstimate_f", quote},
                      CustomerTagCase{"Order", "TOrder_f", quote}, CustomerTagCase{"Tax_0", "TTax_f", paper},
                      CustomerTagCase{"TaxE_0", "TTaxE_f", paper},
                      CustomerTagCase{"Hiworks0", "THiworks_f", electronic},
                      CustomerTagCase{"HiworksE0", "THiworksE_f", electronic},
                      CustomerTagCase{"InvoiceSelect", "TInvoiceSelect_f", invoiceSelect},
                      CustomerTagCase{"PresentBalanceStart", "TPresentBalance_f", balanceStart},
                      CustomerTagCase{"PresentBalanceEnd", "TPresentBalance_f", balanceEnd}),
    [](const auto &info) { return std::string(info.param.tag); });

TEST_F(PickerFixture, AnUnknownOrEmptyTagOrAClosedWindowWritesNothingAndThePickerCloses)
{
    addCustomer(QStringLiteral("A100"), QStringLiteral("가나상사"));
    // Tags must match exactly: "deal" differs from "Deal" in case, "Tax_1" from "Tax_0" in its
    // last character, and "customer" is a tag of the employee picker.
    for (const char *tag : {"", "deal", "Tax_1", "customer"}) {
        Targets targets(customerClasses);
        auto f = openCustomerFind(QLatin1String(tag));
        ASSERT_EQ(f->cfGrid1->recordCount(), 1);
        // Nothing was clicked before, so the button takes the row that is current after opening.
        f->btn_choice->click();
        EXPECT_EQ(f->result(), QDialog::Accepted) << tag;
        EXPECT_EQ(targets.touched(), QStringList()) << tag << targets.report();
    }
    // The tag names a window that is not open.
    Targets others(QStringList{"TEstimate_f"});
    auto f = openCustomerFind(QStringLiteral("Deal"));
    f->btn_choice->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(others.touched(), QStringList());
}

TEST_F(PickerFixture, PriceLevelAndTaxTypeGoBackAsTheStoredLettersWhateverTheWords)
{
    // Equal and empty level names: turning words back into letters would give A for C and
    // the previous customer's level for B.
    setSettings({{"ki_price_a", "소매"}, {"ki_price_b", ""}, {"ki_price_c", "소매"}, {"ki_price_d", ""}});
    // A stored letter outside its set keeps the caller's previous value.
    struct Case {
        const char *cls, *tax, *clas, *cutax;
    };
    // Each row gives the stored class and tax letter, then what the window must hold afterwards.
    // "G" and "W", empty values and the lower case "a" and "z" are outside the accepted letters,
    // so "previous" has to survive.
    const Case cases[] = {{"C", "Z", "C", "Z"}, {"B", "N", "B", "N"}, {"D", "E", "D", "E"},
                          {"A", "O", "A", "O"}, {"F", "I", "F", "I"}, {"G", "W", "previous", "previous"},
                          {"", "", "previous", "previous"},      {"a", "z", "previous", "previous"}};
    for (const Case &c : cases) {
        // Leaves one customer per round, so record 0 is the one just added.
        db::execWrite(db(), QStringLiteral("delete from customer"));
        addCustomer(QStringLiteral("X1"), QStringLiteral("거래처"), {{"cu_class", c.cls}, {"cu_tax", c.tax}});
        for (const char *tag : {"Deal", "Estimate"}) {
            SCOPED_TRACE(std::string(tag) + " " + c.cls + "/" + c.tax);
            const QString cls = QLatin1String(tag) == QLatin1String("Deal") ? QStringLiteral("TDeal_f")
                                                                          : QStringLiteral("TEstimate_f");
            Targets targets(QStringList{cls});
            FakeTarget &target = *targets.windows.at(cls);
            // Set after Targets took its snapshot, so these two values would count as changes
            // themselves. The checks below read `vars` directly for that reason.
            target.vars = {{"clas", "previous"}, {"cutax", "previous"}};
            auto f = openCustomerFind(QLatin1String(tag));
            clickRecord(f->cfGrid1, 0);
            EXPECT_EQ(target.vars.at("clas"), QLatin1String(c.clas));
            EXPECT_EQ(target.vars.at("cutax"), QLatin1String(c.cutax));
            // Expected once in each round, also when the tax letter was not accepted and the old
            // one stays.
            EXPECT_EQ(target.calls, QStringList{"ApplyTaxType"});
        }
    }
}

TEST_F(PickerFixture, ACustomerWithoutEmployeeClearsTheEmployeeOfDealAndEstimate)
{
    const int gone = addEmployee(QStringLiteral("e09"), QStringLiteral("퇴사"));
    addCustomer(QStringLiteral("A1"), QStringLiteral("없음상사"));
    addCustomer(QStringLiteral("A2"), QStringLiteral("삭제상사"), {{"cu_da_no", gone}});
    // Deleted after the customer was added, which leaves A2 with a key that no longer leads to an
    // employee. The picker must treat it like the key 0 of A1.
    db::execWrite(db(), QStringLiteral("delete from damdang where da_no = :n"), {{"n", gone}});
    // Code order puts A1 at record 0, the customer without an employee, and A2 at record 1, the
    // one whose employee is gone.
    for (int record : {0, 1}) {
        // One set of fakes is enough for both tags, because Deal and Estimate write into different
        // windows.
        Targets targets(customerClasses);
        for (const char *tag : {"Deal", "Estimate"}) {
            auto f = openCustomerFind(QLatin1String(tag));
            clickRecord(f->cfGrid1, record);
        }
        const Changes d = targets.changes(QStringLiteral("TDeal_f"));
        EXPECT_EQ(d.at("var:da_no"), QStringLiteral("0"));
        // at() throws when a box did not change, so this proves that the "?" was really replaced
        // by an empty text.
        for (const char *box : {"edt_dacode", "edt_damdang", "edt_da_hand"})
            EXPECT_EQ(d.at(box), QString()) << box;
        const Changes e = targets.changes(QStringLiteral("TEstimate_f"));
        EXPECT_EQ(e.at("var:da_no"), QStringLiteral("0"));
        EXPECT_EQ(e.at("var:dacode"), QString());
        for (const char *box : {"edt_damdang", "edt_handphon", "edt_mail"})
            EXPECT_EQ(e.at(box), QString()) << box;
        // The box starts ticked, and a pick with an employee unticks it. No entry here means the
        // tick was left alone.
        EXPECT_EQ(e.count("cb_damdang"), 0u) << "cb_damdang stays as it was";
    }
}

TEST_F(PickerFixture, DealFocusFollowsTheActivePageAndTheProductSearchSetting)
{
    addCustomer(QStringLiteral("A1"), QStringLiteral("가"));
    struct Case {
        const char *page, *prWhere, *focus;
    };
    // The product search setting decides between two boxes on the first page: edt_code for a
    // search by code, edt_pummyung for one by name. The other two pages have focus targets of
    // their own.
    const Case cases[] = {{"Tab_Mae", "코드", "edt_code"},
                          {"Tab_Mae", "이름", "edt_pummyung"},
                          {"Tab_Su", "코드", "edt_books"},
                          {"Tab_Hal", "코드", "cmb_hal_jong"}};
    for (const Case &c : cases) {
        setSettings({{"ki_pr_where", c.prWhere}});
        // Built anew in each round, because the active page is chosen in the constructor and the
        // focus must start from the same state.
        Targets targets(QStringList{"TDeal_f"}, QLatin1String(c.page));
        auto f = openCustomerFind(QStringLiteral("Deal"));
        clickRecord(f->cfGrid1, 0);
        EXPECT_EQ(targets.changes(QStringLiteral("TDeal_f")).at("focus"), QLatin1String(c.focus)) << c.page;
    }
}

// A plain TEST without the fixture, since both functions work on a string and need neither
// database nor window.
TEST(RegistrationNumber, DigitsGoOnePerBoxAndAsThreeTwoFive)
{
    struct Case {
        const char *stored, *boxes, *text;
    };
    // Anything but digits is dropped first. Up to ten digits are split 3-2-5 and both hyphens stay
    // even when parts are empty, so "12-3" gives "123--". With more than ten digits the boxes take
    // the first ten, while the text has all of them without hyphens: 800101-1234567 becomes
    // 8001011234567.
    const Case cases[] = {{"123-45-67890", "1234567890", "123-45-67890"},
                          {"1234567890", "1234567890", "123-45-67890"},
                          {"", "", "--"},
                          {"12-3", "123", "123--"},
                          {"123 45 6789", "123456789", "123-45-6789"},
                          {"사업123-45-678901", "1234567890", "12345678901"},
                          {"800101-1234567", "8001011234", "8001011234567"}};
    for (const Case &c : cases) {
        const QStringList boxes = app::registrationNumberBoxes(QString::fromUtf8(c.stored));
        // Ten entries are required even for an empty number; the loop below indexes up to 9, so a
        // shorter list has to end the test here.
        ASSERT_EQ(boxes.size(), 10) << c.stored;
        EXPECT_EQ(boxes.join(QString()), QLatin1String(c.boxes)) << c.stored;
        // The joined text alone would not notice two digits in one box followed by an empty box.
        for (int i = 0; i < 10; ++i)
            EXPECT_LE(boxes.at(i).size(), 1) << c.stored << " box " << i;
        EXPECT_EQ(app::registrationNumberText(QString::fromUtf8(c.stored)), QLatin1String(c.text)) << c.stored;
    }
}

TEST_F(PickerFixture, EmptyPaperBoxesAndHyphensOnlyForACustomerWithoutNumber)
{
    addCustomer(QStringLiteral("A1"), QStringLiteral("가"), {{"cu_saupcode", ""}});
    Targets targets(customerClasses);
    for (const char *tag : {"Tax_0", "Hiworks0"}) {
        auto f = openCustomerFind(QLatin1String(tag));
        clickRecord(f->cfGrid1, 0);
    }
    const Changes paperBoxes = targets.changes(QStringLiteral("TTax_f"));
    // The boxes must be overwritten with empty texts, not skipped, or the digits of the previous
    // customer would remain.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(paperBoxes.at(QStringLiteral("edt_saup%1").arg(i)), QString()) << i;
    EXPECT_EQ(targets.changes(QStringLiteral("THiworks_f")).at("edt_Rconumber"), QStringLiteral("--"));
}

// ---------------------------------------------------------------- customer picker: the list

TEST_F(PickerFixture, OnlyCustomersInTradeAndUnderDaViewOnlyTheEmployeesOwnAreListed)
{
    // The last argument stores da_view "N", which limits this employee to customers that carry the
    // employee's own da_no. The next employee keeps the default "Y".
    const int own = addEmployee(QStringLiteral("e01"), QStringLiteral("김사원"), QStringLiteral("I"),
                                QStringLiteral("H"), QStringLiteral("U"), QStringLiteral("N"));
    const int other = addEmployee(QStringLiteral("e02"), QStringLiteral("이사원"));
    // Every customer matches every search mode with the text "7".
    addCustomer(QStringLiteral("C71"), QStringLiteral("본인7"), {{"cu_da_no", own}, {"cu_tel1", "7"}, {"cu_cadd1", "7"}, {"cu_daepyo", "7"}});
    addCustomer(QStringLiteral("C72"), QStringLiteral("남의7"), {{"cu_da_no", other}, {"cu_tel1", "7"}, {"cu_cadd1", "7"}, {"cu_daepyo", "7"}});
    addCustomer(QStringLiteral("C73"), QStringLiteral("없음7"), {{"cu_da_no", 0}, {"cu_tel1", "7"}, {"cu_cadd1", "7"}, {"cu_daepyo", "7"}});
    // Belongs to the restricted employee but has cu_inout "O", so it must be missing for both
    // logins.
    addCustomer(QStringLiteral("C74"), QStringLiteral("정리7"), {{"cu_da_no", own}, {"cu_inout", "O"}, {"cu_tel1", "7"}, {"cu_cadd1", "7"}, {"cu_daepyo", "7"}});

    const QString code = QStringLiteral("cfGrid1TV1CODE");
    for (const char *login : {"e02", "e01"}) {
        // Logs the employee in on `dm`. It comes before the picker opens, because the list already
        // filled on opening has to respect the restriction.
        dm.EmployeeSetting(QLatin1String(login));
        const QStringList expected = QLatin1String(login) == QLatin1String("e01")
                                         ? QStringList{"C71"}
                                         : QStringList{"C71", "C72", "C73"};
        auto f = openCustomerFind(QStringLiteral("Deal"), QStringLiteral("7"));
        EXPECT_EQ(listed(f->cfGrid1, code), expected) << login << " on opening";
        // The button drops the typed text but must not drop the restriction, so the expected list
        // stays the same.
        f->btn_all->click();
        EXPECT_EQ(listed(f->cfGrid1, code), expected) << login << " 모두";
        // Runs through every mode the picker offers. A mode whose query forgot the restriction or
        // the cu_inout condition would list C72, C73 or C74 too.
        for (const QString &mode : TCustomerFind_f::searchModes()) {
            f->cmb_find->setCurrentText(mode);
            f->btn_find->click();
            EXPECT_EQ(listed(f->cfGrid1, code), expected) << login << " " << mode.toStdString();
        }
    }
}

TEST_F(PickerFixture, SearchModeComesFromTheSettingAndMatchesTheTypedTextLiterallyIgnoringCase)
{
    setSettings({{"ki_cu_where", "코드"}});
    // Holds "a1" in lower case and not at the start, so finding it with "A1" shows that case is
    // ignored and that the text may stand anywhere in the code.
    addCustomer(QStringLiteral("xa1"), QStringLiteral("하나"));
    addCustomer(QStringLiteral("A10"), QStringLiteral("둘"));
    addCustomer(QStringLiteral("B1"), QStringLiteral("셋"));
    addCustomer(QStringLiteral("P%_1"), QStringLiteral("O'Neil 상사"));
    // The counterpart of P%_1: with "_" taken as a wildcard PX1 would be found too, and its name
    // lacks the apostrophe that "o'n" asks for.
    addCustomer(QStringLiteral("PX1"), QStringLiteral("ONeil"));
    const QString code = QStringLiteral("cfGrid1TV1CODE");

    auto f = openCustomerFind(QStringLiteral("Deal"), QStringLiteral("A1"));
    EXPECT_EQ(f->cmb_find->currentText(), QStringLiteral("코드로"));
    EXPECT_EQ(listed(f->cfGrid1, code), (QStringList{"A10", "xa1"}));
    // The first row of the sorted list is current, whichever record number it has.
    EXPECT_EQ(f->cfGrid1->currentRecord(), f->cfGrid1->filteredRecords().front());

    struct Case {
        const char *mode, *text;
        QStringList codes;
    };
    // "%" and "_" must find just the code that contains them, the apostrophe must not break the
    // query, and an empty text lists all five customers in code order.
    const Case cases[] = {{"코드로", "%", {"P%_1"}},
                          {"코드로", "%_", {"P%_1"}},
                          {"코드로", "_", {"P%_1"}},
                          {"거래처명으로", "o'n", {"P%_1"}},
                          {"거래처명으로", "", {"A10", "B1", "P%_1", "PX1", "xa1"}}};
    for (const Case &c : cases) {
        f->cmb_find->setCurrentText(QString::fromUtf8(c.mode));
        f->edt_find->setText(QString::fromUtf8(c.text));
        // The same dialog serves all cases, so each search must replace the previous result
        // completely.
        QTest::keyClick(f->edt_find, Qt::Key_Return);
        EXPECT_EQ(listed(f->cfGrid1, code), c.codes) << c.mode << " " << c.text;
        EXPECT_TRUE(f->isVisible()) << "Enter in the search box only searches";
    }
}

TEST_F(PickerFixture, ByNameOrderGivesWayToCodeOrderForTheBalanceRangeSearchOnly)
{
    setSettings({{"ki_orderby", "제품순"}});
    // Names and codes run in opposite directions: 가 has 003, 나 has 002 and 다 has 001. The two
    // orders therefore give reversed lists and cannot be confused.
    addCustomer(QStringLiteral("003"), QStringLiteral("가"));
    addCustomer(QStringLiteral("001"), QStringLiteral("다"));
    addCustomer(QStringLiteral("002"), QStringLiteral("나"));
    const QString code = QStringLiteral("cfGrid1TV1CODE");
    for (const char *tag : {"PresentBalanceStart", "PresentBalanceEnd"}) {
        auto f = openCustomerFind(QLatin1String(tag));
        EXPECT_EQ(listed(f->cfGrid1, code), (QStringList{"001", "002", "003"})) << tag;
        // The exception holds for the search made on opening; the button goes back to the
        // configured name order even under a balance tag.
        f->btn_all->click();
        EXPECT_EQ(listed(f->cfGrid1, code), (QStringList{"003", "002", "001"})) << tag;
    }
    auto f = openCustomerFind(QStringLiteral("Deal"));
    EXPECT_EQ(listed(f->cfGrid1, code), (QStringList{"003", "002", "001"}));
}

TEST_F(PickerFixture, BalancesAreWholeNumbersAndRowsAndNegativeBalancesTakeTheirStyles)
{
    // The codes 1, 2 and 3 make these records 0, 1 and 2. Their cu_gubun values I, M and O lead to
    // a grey, a pale yellow and a white row in the checks below.
    addCustomer(QStringLiteral("1"), QStringLiteral("매입"), {{"cu_gubun", "I"}, {"cu_won", -10.5}, {"cu_nowwon", -10.5}});
    addCustomer(QStringLiteral("2"), QStringLiteral("혼합"), {{"cu_gubun", "M"}, {"cu_won", 1234567.4}, {"cu_nowwon", 1234567.4}});
    addCustomer(QStringLiteral("3"), QStringLiteral("매출"), {{"cu_gubun", "O"}});
    auto f = openCustomerFind(QStringLiteral("Deal"));
    grid::GridModel &m = f->cfGrid1->model();
    const int now = f->cfGrid1->columnIndex(QStringLiteral("cfGrid1TV1NOWWON"));
    const int nick = f->cfGrid1->columnIndex(QStringLiteral("cfGrid1TV1NICK"));
    ASSERT_EQ(m.recordCount(), 3);
    EXPECT_EQ(m.displayText(1, now), QStringLiteral("1,234,567"));
    // Red belongs to the sign of the balance, while the background depends on cu_gubun; that is
    // why the two are checked on different columns.
    EXPECT_EQ(m.styleOf(0, now).foreground, QColor(Qt::red));
    EXPECT_EQ(m.styleOf(1, now).foreground, QColor(Qt::black));
    EXPECT_EQ(m.styleOf(0, nick).background, QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(m.styleOf(1, nick).background, QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(m.styleOf(2, nick).background, QColor(Qt::white));
    // The exact half -10.5 goes to -11; rounding halves up would give -10.
    EXPECT_EQ(f->pickOf(0).nowwon, -11); // halves away from zero
    // Both columns are hidden from the user but remain in the model: the next check still finds
    // cfGrid1TV1NO by its field name and reads its caption.
    EXPECT_FALSE(f->cfGrid1->isColumnShown(QStringLiteral("cfGrid1TV1CLASSCODE")));
    EXPECT_FALSE(f->cfGrid1->isColumnShown(QStringLiteral("cfGrid1TV1NO")));
    EXPECT_EQ(m.column(f->cfGrid1->columnIndex(QStringLiteral("cfGrid1TV1NO"))).caption, QStringLiteral("순번"));
}

// Types into the filter row's box of the column as a user does.
void typeFilter(grid::Grid *g, const QString &field, const QString &text)
{
    // Relies on the grid naming its filter boxes "filter_" plus the field. The ASSERTs end this
    // helper and not the caller.
    auto *box = g->findChild<QLineEdit *>(QStringLiteral("filter_") + field);
    ASSERT_NE(box, nullptr) << field.toStdString();
    ASSERT_TRUE(box->isVisible());
    for (const QChar ch : text) { // key presses carrying the text, Hangul included
        // QLineEdit inserts the text an event carries, so the key code does not matter.
        // QTest::keyClick takes a plain char or a key code and cannot deliver Hangul.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
    }
}

TEST_F(PickerFixture, TheFilterRowNarrowsTheListAndAChoiceTakesTheFilteredRow)
{
    addCustomer(QStringLiteral("A1"), QStringLiteral("가나상사"));
    addCustomer(QStringLiteral("A2"), QStringLiteral("다라상사"));
    addCustomer(QStringLiteral("B3"), QStringLiteral("마바상사"));
    Targets targets(customerClasses);
    auto f = openCustomerFind(QStringLiteral("Deal"));
    ASSERT_EQ(f->cfGrid1->currentRecord(), 0);
    // In the filter row "%" matches any text: "%라" finds 다라상사, where 라 is the second letter. The
    // search box, in contrast, takes "%" literally.
    typeFilter(f->cfGrid1, QStringLiteral("cfGrid1TV1NICK"), QStringLiteral("%라"));
    EXPECT_EQ(listed(f->cfGrid1, QStringLiteral("cfGrid1TV1CODE")), QStringList{"A2"});
    EXPECT_TRUE(f->isVisible()) << "typing a filter chooses nothing";
    // No row was clicked after filtering. Enter must take the row still listed, A2, and not record
    // 0, which was current before the filter.
    QTest::keyClick(f->cfGrid1->view(), Qt::Key_Return);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(targets.changes(QStringLiteral("TDeal_f")).at("edt_cucode"), QStringLiteral("A2"));
}

TEST_F(PickerFixture, ChoosingFromAnEmptyListOrClosingWritesNothing)
{
    Targets targets(customerClasses);
    auto f = openCustomerFind(QStringLiteral("Deal"), QStringLiteral("없는거래처"));
    ASSERT_EQ(f->cfGrid1->recordCount(), 0);
    // With no row to take, the picker has to stay open instead of closing as accepted; Enter on
    // the grid follows the same rule.
    f->btn_choice->click();
    EXPECT_TRUE(f->isVisible());
    QTest::keyClick(f->cfGrid1->view(), Qt::Key_Return);
    EXPECT_TRUE(f->isVisible());

    addCustomer(QStringLiteral("A1"), QStringLiteral("가"));
    // The customer was added while the dialog was open, so the button must query the database
    // again to show it.
    f->btn_all->click();
    ASSERT_EQ(f->cfGrid1->recordCount(), 1);
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_EQ(targets.touched(), QStringList());

    // A counter-check: the same fakes do change when a row is chosen, so the empty result above is
    // not due to a missing registration.
    auto g = openCustomerFind(QStringLiteral("Deal"));
    QTest::keyClick(g->cfGrid1->view(), Qt::Key_Return);
    EXPECT_EQ(g->result(), QDialog::Accepted);
    EXPECT_EQ(targets.touched(), QStringList{"TDeal_f"});
}

TEST_F(PickerFixture, SavedLayoutIsRestoredOnOpeningAndOriginalRemovesIt)
{
    addCustomer(QStringLiteral("A1"), QStringLiteral("가"));
    {
        // Lives in its own block, so this dialog is gone before the next one opens and reads the
        // saved layout.
        auto f = openCustomerFind(QStringLiteral("Deal"));
        f->cfGrid1->setColumnVisible(QStringLiteral("cfGrid1TV1TEL1"), false);
        f->acSettingSave->trigger();
        EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("TableConf/CustomerFind.ini"))));
    }
    auto f = openCustomerFind(QStringLiteral("Deal"));
    EXPECT_FALSE(f->cfGrid1->isColumnVisible(QStringLiteral("cfGrid1TV1TEL1")));
    EXPECT_EQ(f->cfGrid1->indicatorStyle().background, QColor(Qt::white));
    // In place before the action runs, as it has to deal with the message box and keep its text.
    test::BoxAnswerer boxes;
    f->acSettingOriginal->trigger();
    EXPECT_FALSE(QFile::exists(f->layoutPath()));
    EXPECT_EQ(boxes.texts(),
              QStringList{"셋팅을 완료 하였습니다. 열려있는 창을 닫았다 다시 열면 원래 화면이 적용됩니다."});
    // The file is already gone, so the action must not report success a second time; the count
    // stays at 1.
    f->acSettingOriginal->trigger();
    EXPECT_EQ(boxes.texts().size(), 1) << "no file: nothing happens";
}

TEST_F(PickerFixture, AFailedEmployeeLookupIsReportedAndThePickerStaysOpen)
{
    addCustomer(QStringLiteral("A1"), QStringLiteral("가"));
    Targets targets(customerClasses);
    auto f = openCustomerFind(QStringLiteral("Deal"));
    // Renamed after the dialog has opened, so the query that fails is the one made during the
    // pick. The customer has cu_da_no 0 and the error is still expected, so the lookup has to run
    // for customers without an employee too.
    db::execDirect(db(), QStringLiteral("ALTER TABLE damdang ALTER COLUMN da_hand TO da_hand_gone"));
    test::BoxAnswerer boxes;
    clickRecord(f->cfGrid1, 0);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(targets.changes(QStringLiteral("TDeal_f")).at("edt_customer"), QStringLiteral("가"))
        << "what was written before the error stays written";
}

// ---------------------------------------------------------------- employee picker

class EmployeeFindFixture : public PickerFixture {
protected:
    // Follows the same order as openCustomerFind() but sets a separate tag, so the callers of the
    // two pickers do not overwrite each other.
    std::unique_ptr<TEmployeeFind_f> openEmployeeFind(const QString &tag, const QString &typed = {})
    {
        app::callerTags.EmployeeFindCaller = tag;
        auto f = std::make_unique<TEmployeeFind_f>(dm, *folder);
        f->edt_find->setText(typed);
        f->show();
        QApplication::processEvents();
        return f;
    }
};

TEST_F(EmployeeFindFixture, ListsInServiceEmployeesWaitingAccountsIncludedByNamePart)
{
    addEmployee(QStringLiteral("e01"), QStringLiteral("김철수"), QStringLiteral("I"), QStringLiteral("H"), QStringLiteral("A"));
    // Not in service because of "O", so this employee must be missing from all lists below.
    addEmployee(QStringLiteral("e02"), QStringLiteral("김영희"), QStringLiteral("O"));
    addEmployee(QStringLiteral("e03"), QStringLiteral("박철수"), QStringLiteral("I"), QStringLiteral("P"));
    // addEmployee() always stores da_permission "Y", so the waiting account has to be made by a
    // separate update.
    db::execWrite(db(), QStringLiteral("update damdang set da_permission = 'N' where da_code = 'e03'"));
    addEmployee(QStringLiteral("e04"), QStringLiteral("이%_"), QStringLiteral("I"), QStringLiteral("H"), QStringLiteral("U"));
    const QString code = QStringLiteral("pfGrid1TV1code");

    auto f = openEmployeeFind(QStringLiteral("customer"), QStringLiteral("철수"));
    EXPECT_EQ(listed(f->pfGrid1, code), (QStringList{"e01", "e03"}));
    // Type "A" is shown in words, while the waiting account e03 shows an empty type although "U"
    // is stored for it.
    EXPECT_EQ(listed(f->pfGrid1, QStringLiteral("pfGrid1TV1type")), (QStringList{"최고 관리자", ""}));
    f->btn_all->click();
    // 철수 is still in the search box, so the button has to ignore the typed text.
    EXPECT_EQ(listed(f->pfGrid1, code), (QStringList{"e01", "e03", "e04"}));
    // Both characters are ordinary text here as well: as wildcards they would match every name,
    // but only e04 contains them.
    f->edt_find->setText(QStringLiteral("%_"));
    QTest::keyClick(f->edt_find, Qt::Key_Return);
    EXPECT_EQ(listed(f->pfGrid1, code), QStringList{"e04"});
    EXPECT_EQ(listed(f->pfGrid1, QStringLiteral("pfGrid1TV1type")), QStringList{"권한 사용자"});
    f->edt_find->clear();
    f->btn_find->click();
    EXPECT_EQ(listed(f->pfGrid1, code), (QStringList{"e01", "e03", "e04"}));
}

struct EmployeeTagCase {
    const char *tag;
    const char *cls;
    // Complete like the customer table, but "$da" is the only placeholder.
    Changes changes;
};

void PrintTo(const EmployeeTagCase &c, std::ostream *os)
{
    *os << c.tag;
}

class EmployeePickTags : public EmployeeFindFixture, public ::testing::WithParamInterface<EmployeeTagCase> {};

TEST_P(EmployeePickTags, AClickWritesExactlyTheFieldsOfTheTagIntoItsWindowOnly)
{
    const int da = addEmployee(QStringLiteral("e07"), QStringLiteral("최사원"));
    Targets targets(employeeClasses);
    auto f = openEmployeeFind(QLatin1String(GetParam().tag), QStringLiteral("최"));
    ASSERT_EQ(f->pfGrid1->recordCount(), 1);
    clickRecord(f->pfGrid1, 0);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    Changes expected;
    // The inserted key is known only now, so it takes the place of "$da" before the comparison.
    for (auto [k, v] : GetParam().changes)
        expected[k] = v == QLatin1String("$da") ? QString::number(da) : v;
    const QString cls = QLatin1String(GetParam().cls);
    EXPECT_EQ(print(targets.changes(cls)), print(expected));
    EXPECT_EQ(targets.touched(), QStringList{cls});
}

// The employee part of `quote` with a different focus: after an employee was picked it goes to
// edt_handphon, not to edt_reference.
const Changes employeeQuote{{"cb_damdang", "unticked"}, {"var:da_no", "$da"}, {"var:dacode", "e07"},
                            {"edt_damdang", "최사원"},  {"edt_handphon", "e07-hand"}, {"edt_mail", "e07@mail"},
                            {"focus", "edt_handphon"}};

// The two merge tags share a window but fill different halves of it, D the code and name to delete
// and R those to keep. ReportEmployee8Start sets both ends of the range and ReportEmployee8End
// just the end, as with the customer balance.
INSTANTIATE_TEST_SUITE_P(
    EveryTag, EmployeePickTags,
    ::testing::Values(
        EmployeeTagCase{"customer", "Tcustomer_f",
                        {{"var:DaNo", "$da"}, {"edt_damdang", "최사원"}, {"focus", "edt_books"}}},
        EmployeeTagCase{"Estimate", "TEstimate_f", employeeQuote},
        EmployeeTagCase{"Order", "TOrder_f", employeeQuote},
        EmployeeTagCase{"DealManagement", "TDealManagement_f",
                        {{"var:da_no", "$da"}, {"edt_damdang", "최사원"}, {"focus", "cmb_tax"}}},
        EmployeeTagCase{"Deal", "TDeal_f",
                        {{"var:da_no", "$da"}, {"edt_dacode", "e07"}, {"edt_damdang", "최사원"},
                         {"edt_da_hand", "e07-hand"}, {"focus", "edt_code"}}},
        EmployeeTagCase{"EmployeeMergeD", "TEmployeeMerge_f",
                        {{"var:NoDelete", "$da"}, {"edt_dcode", "e07"}, {"edt_dname", "최사원"}}},
        EmployeeTagCase{"EmployeeMergeR", "TEmployeeMerge_f",
                        {{"var:NoRemain", "$da"}, {"edt_rcode", "e07"}, {"edt_rname", "최사원"}}},
        EmployeeTagCase{"ReportEmployee8Start", "TReportEmployee8_f",
                        {{"var:StartCode", "e07"}, {"var:EndCode", "e07"}, {"startemployee", "최사원"},
                         {"endemployee", "최사원"}, {"cxGrid1TV1 rows", "0"}}},
        EmployeeTagCase{"ReportEmployee8End", "TReportEmployee8_f",
                        {{"var:EndCode", "e07"}, {"endemployee", "최사원"}, {"cxGrid1TV1 rows", "0"}}}),
    [](const auto &info) { return std::string(info.param.tag); });

TEST_F(EmployeeFindFixture, OtherTagsEmptyListsAndClosingWriteNothing)
{
    addEmployee(QStringLiteral("e01"), QStringLiteral("김"));
    Targets targets(employeeClasses);
    // "Customer" fails on its capital letter, since the tag is "customer", and
    // "PresentBalanceStart" is known to the customer picker only. The picker still closes as
    // accepted, but writes nothing.
    for (const char *tag : {"", "Customer", "PresentBalanceStart"}) {
        auto f = openEmployeeFind(QLatin1String(tag));
        QTest::keyClick(f->pfGrid1->view(), Qt::Key_Return);
        EXPECT_EQ(f->result(), QDialog::Accepted) << tag;
    }
    auto empty = openEmployeeFind(QStringLiteral("Deal"), QStringLiteral("없음"));
    empty->btn_choice->click();
    EXPECT_TRUE(empty->isVisible());
    auto closed = openEmployeeFind(QStringLiteral("Deal"));
    // Closing by this button with a row available must count as rejected, even though the tag is
    // valid and its window is open.
    closed->btn_ext->click();
    EXPECT_EQ(closed->result(), QDialog::Rejected);
    EXPECT_EQ(targets.touched(), QStringList());
}

TEST_F(EmployeeFindFixture, TheFilterRowNarrowsTheListAndAChoiceTakesTheFilteredRow)
{
    addEmployee(QStringLiteral("e01"), QStringLiteral("김철수"));
    addEmployee(QStringLiteral("e02"), QStringLiteral("이영희"));
    addEmployee(QStringLiteral("x03"), QStringLiteral("박민수"));
    Targets targets(employeeClasses);
    auto f = openEmployeeFind(QStringLiteral("Deal"));
    ASSERT_EQ(f->pfGrid1->currentRecord(), 0);
    // Leaves x03, which is neither the first record nor the one that was current, so taking the
    // old current row would write e01.
    typeFilter(f->pfGrid1, QStringLiteral("pfGrid1TV1code"), QStringLiteral("x"));
    EXPECT_EQ(listed(f->pfGrid1, QStringLiteral("pfGrid1TV1code")), QStringList{"x03"});
    f->btn_choice->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(targets.changes(QStringLiteral("TDeal_f")).at("edt_dacode"), QStringLiteral("x03"));
}

// ---------------------------------------------------------------- screenshots

QStringList clippedButtons(QWidget *window)
{
    QStringList clipped;
    // A button narrower than its size hint cannot show its whole text. Hidden buttons have no
    // final size and buttons without text have nothing to cut, so both are passed over.
    for (auto *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            clipped << b->text();
    return clipped;
}

TEST_F(EmployeeFindFixture, ScreenshotsOfBothPickers)
{
    const int da = addEmployee(QStringLiteral("e01"), QStringLiteral("김철수"));
    addEmployee(QStringLiteral("e02"), QStringLiteral("이영희"), QStringLiteral("I"), QStringLiteral("H"), QStringLiteral("A"));
    // The three customers give the picture a negative balance, a large positive one and a plain
    // row, each with a different cu_gubun.
    addCustomer(QStringLiteral("000001"), QStringLiteral("가나상사"), {{"cu_gubun", "I"}, {"cu_won", -25000.0}, {"cu_nowwon", -25000.0}, {"cu_da_no", da}});
    addCustomer(QStringLiteral("000002"), QStringLiteral("다라유통"), {{"cu_gubun", "M"}, {"cu_won", 1500000.0}, {"cu_nowwon", 1500000.0}, {"cu_tax", "O"}});
    addCustomer(QStringLiteral("000003"), QStringLiteral("마바전자"), {{"cu_safewon", 300000.0}});
    {
        auto f = openCustomerFind(QStringLiteral("Deal"));
        // The widths that clippedButtons() reads are right only after the layout has been applied.
        QApplication::processEvents();
        EXPECT_EQ(clippedButtons(f.get()), QStringList());
        // save() returns false when the picture cannot be written, so a bad output path fails the
        // test.
        EXPECT_TRUE(f->grab().save(test::screenshotPath("pickers_customerfind.png")));
    }
    auto e = openEmployeeFind(QStringLiteral("Deal"));
    QApplication::processEvents();
    EXPECT_EQ(clippedButtons(e.get()), QStringList());
    EXPECT_TRUE(e->grab().save(test::screenshotPath("pickers_employeefind.png")));
}

} // namespace
