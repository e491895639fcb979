// The ledger prints: the print rows of every kind from a seeded database, and the print actions
// of both ledgers through their windows.

#include "deals/ledgers/ledgerprint.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "deals/ledgers/dealmanagement.h"
#include "deals/ledgers/ledgerqueries.h"
#include "deals/ledgers/periodmanagement.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridviewmodel.h"
#include "platform/report/pages.h"
#include "platform/report/preview.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// googletest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace QString lives in. The two macros open that namespace when Qt is built inside one and
// expand to nothing otherwise. Without the overload a failed comparison falls back to googletest's
// generic printing, not the quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::ledgers;

namespace {

// The period as ISO text, both days included. customerRows passes it on directly, while the window
// tests reach the same March through the settings or the date fields, so the strings in their
// expected titles must agree with it.
const QString kStart = QStringLiteral("2024-03-01");
const QString kEnd = QStringLiteral("2024-03-31");
// The mark for an amount that prints as nothing, 0.00001, as opposed to a real 0, which prints.
// The tests compare it with EXPECT_EQ, so a row has to carry exactly this value and not a computed
// neighbour.
constexpr double B = kPrintBlank;

// What the print actions would show and open.
class RecordingPrintHost : public LedgerPrintHost {
public:
    // Both kinds of box land in one list, so the tests check the text and the number of messages
    // but cannot tell an information box from an error.
    void inform(const QString &text) override { messages << text; }
    void error(const QString &text) override { messages << text; }
    // The tests fill the set and then call setHost again, which is the step after which they
    // expect the actions to be enabled or disabled anew.
    bool isRegistered(const QString &className) const override { return registered.contains(className); }
    // Joins the two titles with a bar so that one string comparison covers both. Of the grid only
    // the address is kept, to check which grid was handed over.
    void previewGrid(const grid::Grid &grid, const QString &title, const QString &reportTitle) override
    {
        previews << title + QLatin1Char('|') + reportTitle;
        previewed = &grid;
    }
    // The counts live in the host because the caller owns the gauge and may destroy it before the
    // test looks. gaugeMax is replaced by each new gauge, while gaugeSteps keeps adding up over
    // several prints.
    std::unique_ptr<PrintGauge> gauge(int maximum) override
    {
        struct Gauge : PrintGauge {
            RecordingPrintHost &host;
            explicit Gauge(RecordingPrintHost &h) : host(h) {}
            void step() override { ++host.gaugeSteps; }
        };
        gaugeMax = maximum;
        return std::make_unique<Gauge>(*this);
    }
    // Keeps the latest print only, but the class names of all of them. After two prints opened has
    // two entries and last holds the rows of the second.
    void openPrintWindow(const QString &className, LedgerPrint print) override
    {
        opened << className;
        last = std::move(print);
    }

    // These lists grow until a test clears them, so a test that triggers several actions empties
    // messages before each one.
    QStringList messages, previews, opened;
    QSet<QString> registered;
    const grid::Grid *previewed = nullptr;
    // A maximum of -1 means that no gauge has been asked for, which 0 could not tell apart from a
    // gauge over nothing.
    int gaugeMax = -1, gaugeSteps = 0;
    LedgerPrint last;
};

// A print window of the registry: it keeps what it was handed and closes at once.
class FakePrintWindow : public QDialog, public LedgerPrintWindow {
public:
    // Static because the registry makes the window and the test never holds a pointer to it. The
    // rows outlive the dialog, and also the test, so a test clears the list before it starts.
    static inline std::vector<LedgerPrint> received;
    void setLedgerPrint(LedgerPrint print) override { received.push_back(std::move(print)); }

protected:
    // The zero timer puts the closing off until an event loop runs. Accepting right here would
    // hide a dialog run by exec() before its loop had started, and that loop would then have
    // nothing to end it.
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

// The texts a page paints, in painting order.
class TextEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating missing ones, which could turn text
    // into shapes before it arrives at drawTextItem.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Returning false would make QPainter::begin fail, and the page would then paint nothing to
    // record.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // This and the other drawing overrides are empty on purpose: shapes and pictures are dropped
    // and only text is kept.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }
    // One entry for each text item the painter delivers. A test that looks for an entry in the
    // list therefore matches a whole item, and one that wants a part of a text has to search the
    // joined string.
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    QStringList texts;
};
class TextDevice : public QPaintDevice {
public:
    // paintEngine() is const but hands out a pointer that can be written through, hence the
    // mutable member. As the device owns the engine, the texts are still there after the painter
    // has ended.
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable TextEngine engine;

protected:
    // The numbers have to agree with each other: 2970 dots over 297 mm are 10 dots a millimetre,
    // which is 254 dots an inch. Width and height are equal, so a page may lie either way.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: case PdmHeight: return 2970;
        case PdmWidthMM: case PdmHeightMM: return 297;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 254;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this metric by the same scale to get the pixel ratio, so the result is 1.
        // Left to the default branch, the ratio would come out as 0.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
};
// Paints one page and returns its texts. The scale of 10 turns one painter unit into one
// millimetre on the device with 10 dots a millimetre. The device is declared before the painter so
// that it outlives it.
QStringList pageTexts(const report::PageSource &doc, int index)
{
    TextDevice device;
    QPainter painter(&device);
    painter.scale(10, 10);
    doc.paintPage(index, painter);
    painter.end();
    return device.engine.texts;
}

// Builds the least a grid model needs to be filled by field name: the caption is just the field
// again, and the order of the list becomes the order of the columns.
std::vector<grid::GridColumn> columnsOf(const QStringList &fields)
{
    std::vector<grid::GridColumn> columns;
    for (const QString &f : fields) {
        grid::GridColumn c;
        c.field = f;
        c.caption = f;
        columns.push_back(c);
    }
    return columns;
}

// One customer "가나상사" with, around March 2024: a sale on 02-20 (before the period), a sale of
// two lines 10 000 and 5 000 on 03-02 after a balance of 100 000, a collection of 20 000 on 03-03,
// a discount (장려금) of 1 000 on 03-04 and a sale on 04-02 (after the period).
class LedgerPrints : public ::testing::Test {
protected:
    LedgerPrints()
    {
        app::setApplicationTitle(QStringLiteral("Kovantu"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // The settings are written before InfoSetting reads them, and a test that changes myinfo
        // later has to call InfoSetting again. '이번달' is what makes the customer ledger open on the
        // whole of March, and ga_newpaper '0' selects the two old messages for the print header.
        db::execWrite(db(), QStringLiteral("update myinfo set ki_viewdate = '이번달', ki_orderby = '코드순', "
                                           "ki_cu_where = '거래처', ki_cu_language = '한국어', ki_sosu_su = '0', "
                                           "ki_sosu_dan = '0', my_name = '코반투상사', ki_printer = '기본프린터', ga_newpaper = '0', "
                                           "ga_gerae_message = '옛 문구1', ga_gerae_message2 = '옛 문구2', "
                                           "ga_newmessage1 = '새 문구1', ga_newmessage2 = '새 문구2'"));
        dm.InfoSetting();
        // This employee holds every right. da_deal_p is the one the permission test takes away,
        // followed by a new EmployeeSetting, since changing the table alone does not reach what
        // was loaded at sign-in.
        boss = db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_deal, da_deal_i, da_deal_e, da_deal_p, "
                           "da_customer, da_view, da_total) values ('boss', '김사장', 'I', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"),
            QStringLiteral("da_no"));
        dm.EmployeeSetting(QStringLiteral("boss"));
        app::callerTags = {};

        // 93 000 together with the 7 000 sold on 02-20 gives the 100 000 that March starts from.
        // Changing either number shifts every expected balance below.
        cu = test::addCustomer(db(), QStringLiteral("C1"), 93000);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = '가나상사', cu_name = '가나상사(주)', cu_tel1 = '02-111', "
                                           "cu_fax = '02-222', cu_email = 'a@x', cu_email2 = 'b@y', cu_cadd1 = '서울시', "
                                           "cu_cadd2 = '중구 1', cu_gubun = 'O' where cu_no = :c"),
                      {{"c", cu}});
        // Lies before the period: it must count in the opening balance but yield no print row.
        before = header(QStringLiteral("A"), 7000, QStringLiteral("2024-02-20"), QStringLiteral("옛 거래"));
        line(before, QStringLiteral("A"), QStringLiteral("X1"), QStringLiteral("감"), {}, 1, 7000, 7000);
        // The supply amount and the tax add up to the total: 13 636 + 1 364 = 15 000. Of the deals
        // made here, this is the only one with a memo, so it alone shows how detail and memo are
        // combined.
        sale = header(QStringLiteral("A"), 15000, QStringLiteral("2024-03-02"), QStringLiteral("사과 외 1"),
                      QStringLiteral("급송"), 13636, 1364);
        line(sale, QStringLiteral("A"), QStringLiteral("P1"), QStringLiteral("사과"), QStringLiteral("10kg"), 2, 5000, 10000);
        // The quantity is 0 although the line has a price and a total, to prove that a real 0 is
        // kept and not turned into the blank mark.
        line(sale, QStringLiteral("A"), QStringLiteral("P2"), QStringLiteral("배"), {}, 0, 5000, 5000);
        collection = header(QStringLiteral("E"), 20000, QStringLiteral("2024-03-03"), QStringLiteral("현금"));
        cash(collection, QStringLiteral("E"), QStringLiteral("B1"), QStringLiteral("현금"), 20000, {});
        discount = header(QStringLiteral("G"), 1000, QStringLiteral("2024-03-04"), QStringLiteral("장려금"));
        // Code and name stay empty, so the name 장려금 expected in the rows has to come from the
        // discount kind '2'.
        cash(discount, QStringLiteral("G"), {}, {}, 1000, QStringLiteral("2"));
        // Lies after the period. The ledger still reads it, as it reads from a start date with no
        // end, so it counts in the gauge but yields no row.
        after = header(QStringLiteral("A"), 3000, QStringLiteral("2024-04-02"), QStringLiteral("나중 거래"));
        line(after, QStringLiteral("A"), QStringLiteral("X2"), QStringLiteral("귤"), {}, 1, 3000, 3000);
    }
    ~LedgerPrints() override
    {
        // The windows go first, while dm, the folder and the host they use still exist. callerTags
        // is emptied last, so that nothing they put there while closing passes on to the next
        // test.
        w.reset();
        p.reset();
        main.reset();
        app::callerTags = {};
    }

    db::Database &db() { return dm.FDConnection1; }
    // Makes a deal header and returns its key, which line() and cash() take to attach their rows.
    // The customer's nick and the employee's name are written into the header as text, so print
    // rows can be checked for them.
    int header(const QString &kind, double total, const QString &date, const QString &detail,
               const QString &memo = {}, double supply = 0, double vat = 0)
    {
        const int h = test::addDealHeader(db(), kind, cu, total, date);
        db::execWrite(db(), QStringLiteral("update maechul_sum set cs_detail = :d, cs_memo = :m, cs_supplyamt = :s, "
                                           "cs_vatamt = :v, cs_cunick = '가나상사', cs_da_no = :e, cs_daname = '김사장' "
                                           "where cs_no = :h"),
                      {{"d", detail}, {"m", memo}, {"s", supply}, {"v", vat}, {"e", boss}, {"h", h}});
        return h;
    }
    // Every goods line is dated 2024-03-02, even those of the deals on 02-20 and 04-02. As the
    // tests expect these two left out, it is the header's date that decides whether a line belongs
    // to the period.
    void line(int h, const QString &kind, const QString &code, const QString &name, const QString &spec, double qty,
              double price, double total)
    {
        // The total includes the tax, so the tax is one eleventh of it: 10 000 splits into about 9
        // 090.91 and 909.09. Nothing is rounded, unlike the whole amounts in the header.
        db::execWrite(db(),
                      QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_code, "
                                     "ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, "
                                     "ch_salevat, ch_salesum) values ('2024-03-02', :h, :k, :cu, :code, :name, :spec, "
                                     "'EA', :q, :p, :s, :v, :t)"),
                      {{"h", h}, {"k", kind}, {"cu", cu}, {"code", code}, {"name", name}, {"spec", spec}, {"q", qty},
                       {"p", price}, {"s", total - total / 11}, {"v", total / 11}, {"t", total}});
    }
    // The row of a collection or a discount. The argument last is the kind of discount and stays
    // empty for a plain collection. The date is 03-03 for both, although the discount's header
    // says 03-04.
    void cash(int h, const QString &kind, const QString &code, const QString &name, double won, const QString &last)
    {
        db::execWrite(db(),
                      QStringLiteral("insert into sugum (su_date, su_dno, su_gbcode_first, su_gbcode_last, su_cu_no, "
                                     "su_bocode, su_boname, su_won) values ('2024-03-03', :h, :k, :l, :cu, :code, "
                                     ":name, :won)"),
                      {{"h", h}, {"k", kind}, {"l", last}, {"cu", cu}, {"code", code}, {"name", name}, {"won", won}});
    }
    // Reads the ledger anew at every call, so a test may change the tables in between and call
    // again. The read has only a start date; the end of the period is applied when the rows are
    // made.
    std::vector<LedgerPrintRow> customerRows(LedgerPrintKind kind)
    {
        const CustomerLedger ledger = readCustomerLedger(db(), cu, QDate(2024, 3, 1));
        return customerPrintRows(db(), kind, ledger, cu, kStart, kEnd);
    }

    // Makes the window on first use and returns the same one afterwards. The host is set before
    // the window shows, so no real box or preview can stop the test, and the fixed day 2024-03-05
    // makes "this month" March 2024.
    TDealManagement_f &window()
    {
        if (!w) {
            w = std::make_unique<TDealManagement_f>(dm, *folder, QDate(2024, 3, 5));
            w->findChild<LedgerPrintActions *>()->setHost(&host);
            w->show();
            QApplication::processEvents();
        }
        return *w;
    }
    // Chooses the customer by a real click, so the window's own handling runs and sets cu_cl. A
    // failed ASSERT leaves only this function and the calling test goes on, which is why callers
    // check the record count afterwards.
    void chooseCustomer()
    {
        TDealManagement_f &l = window();
        const int record = l.cuGrid1->model().findRecord(QStringLiteral("cuno"), cu);
        ASSERT_GE(record, 0);
        QTreeView *v = l.cuGrid1->view();
        // The grid's column index is not the view's: viewColumn converts it before the cell is
        // looked up.
        const QModelIndex i = l.cuGrid1->viewModel().indexOfRecord(
            record, grid::GridViewModel::viewColumn(l.cuGrid1->columnIndex(QStringLiteral("nick"))));
        // visualRect is in viewport coordinates, so the click has to go to the viewport and not to
        // the view.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
        ASSERT_EQ(l.cu_cl, QStringLiteral("yes"));
    }
    // The day is set before the window shows. It opens on that one day, 03-05, on which no deal
    // was made, so the list starts empty.
    app::TPeriodManagement_f &periodWindow()
    {
        if (!p) {
            p = std::make_unique<app::TPeriodManagement_f>(dm, *folder);
            p->findChild<LedgerPrintActions *>()->setHost(&host);
            p->setToday(QDate(2024, 3, 5));
            p->show();
            QApplication::processEvents();
        }
        return *p;
    }
    // Triggering a disabled QAction does nothing at all, so without the check a test would fail
    // later with a puzzling empty list, or even pass where it expects nothing to happen.
    void trigger(QWidget &ledger, const char *action)
    {
        QAction *a = ledger.findChild<QAction *>(QLatin1String(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    void makeMain()
    {
        main = std::make_unique<app::Tmain_f>(dm, *folder);
    }

    // Members are destroyed in reverse order, so dm goes before the test database it is connected
    // to.
    test::TestDatabase t;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    app::Tdbmdl_f dm;
    int boss = 0, cu = 0;
    int before = 0, sale = 0, collection = 0, discount = 0, after = 0;
    // Declared before the windows because they keep a plain pointer to it and must not outlive it.
    RecordingPrintHost host;
    std::unique_ptr<app::Tmain_f> main;
    std::unique_ptr<TDealManagement_f> w;
    std::unique_ptr<app::TPeriodManagement_f> p;
};

} // namespace

// ---------------------------------------------------------------- rows by customer

TEST_F(LedgerPrints, TradeDetailMovesTheBalanceByEveryLineAndRow)
{
    // 10 000 and 5 000 after 100 000, then the collection of 20 000 and the discount of 1 000.
    const struct {
        LedgerPrintKind kind;
        QString names[4];
        // Checked for ProductShort only; the zeros given for Product just fill the place.
        double dealamt[4];
    } kinds[] = {
        {LedgerPrintKind::Product, {"사과", "배", "현금", "장려금"}, {0, 0, 0, 0}},
        {LedgerPrintKind::ProductShort, {"사과 - 10kg", "배", "현금", "장려금"}, {10000, 5000, B, B}},
    };
    // Traced from 100 000: + 10 000 = 110 000, + 5 000 = 115 000, - 20 000 = 95 000, - 1 000 = 94
    // 000.
    const double balances[] = {110000, 115000, 95000, 94000};
    const double payamt[] = {B, B, 20000, 1000};
    // The two goods lines share one header, so a deal's number may occur on several rows.
    const int headers[] = {sale, sale, collection, discount};
    for (const auto &k : kinds) {
        SCOPED_TRACE(int(k.kind));
        const std::vector<LedgerPrintRow> rows = customerRows(k.kind);
        ASSERT_EQ(rows.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].pm_no, headers[i]);
            EXPECT_EQ(rows[i].pm_balance, balances[i]);
            EXPECT_EQ(rows[i].pm_payamt, payamt[i]);
            EXPECT_EQ(rows[i].pm_pr_itemname, k.names[i]);
            EXPECT_FALSE(rows[i].pm_typedeal.isEmpty());
            EXPECT_FALSE(rows[i].pm_date.isEmpty());
            if (k.kind == LedgerPrintKind::ProductShort) {
                EXPECT_EQ(rows[i].pm_dealamt, k.dealamt[i]);
            }
        }
        EXPECT_EQ(rows[0].pm_typedeal, QStringLiteral("매출"));
        EXPECT_EQ(rows[2].pm_typedeal, QStringLiteral("수금"));
        EXPECT_EQ(rows[2].pm_pr_code, QStringLiteral("B1"));
        EXPECT_EQ(rows[2].pm_ch_qty, B);
        EXPECT_EQ(rows[2].pm_ch_price, B);
        EXPECT_EQ(rows[1].pm_ch_qty, 0); // a real 0 stays 0
        EXPECT_TRUE(rows[3].pm_pr_code.isEmpty());
    }
    // 거래 상세 prints the cash amount as 결제액 only; the line total of a goods line stays.
    const std::vector<LedgerPrintRow> product = customerRows(LedgerPrintKind::Product);
    EXPECT_EQ(product[0].pm_ch_totalamt, 10000);
    EXPECT_EQ(product[2].pm_ch_totalamt, B);
    EXPECT_EQ(product[3].pm_ch_totalamt, B);
}

TEST_F(LedgerPrints, GeneralDetailShowsTheDealOnItsFirstLineOnlyAndLeavesThePeriodOut)
{
    // Here the balance moves by whole deals: the first line already shows 100 000 + 15 000 = 115
    // 000, where the trade detail shows 110 000 at the same line.
    const std::vector<LedgerPrintRow> rows = customerRows(LedgerPrintKind::General);
    ASSERT_EQ(rows.size(), 4u); // 02-20 and 04-02 are outside the period
    const LedgerPrintRow &first = rows[0], &follow = rows[1], &money = rows[2], &disc = rows[3];
    EXPECT_EQ(first.pm_typedeal, QStringLiteral("매출"));
    EXPECT_EQ(first.pm_date, QStringLiteral("2024-03-02"));
    EXPECT_EQ(first.pm_dealamt, 15000);
    EXPECT_EQ(first.pm_payamt, B);
    EXPECT_EQ(first.pm_balance, 115000);
    EXPECT_EQ(first.pm_pr_itemtype, QStringLiteral("10kg"));
    EXPECT_EQ(first.pm_pr_itemunit, QStringLiteral("EA"));
    EXPECT_EQ(first.pm_ch_qty, 2);
    EXPECT_EQ(first.pm_ch_price, 5000);
    EXPECT_EQ(first.pm_ch_totalamt, 10000);
    EXPECT_TRUE(follow.pm_typedeal.isEmpty());
    EXPECT_TRUE(follow.pm_date.isEmpty());
    // pm_date is emptied on a deal's further lines to keep the print uncluttered, but pm_date2
    // stays filled, so the row can still be placed in time.
    EXPECT_EQ(follow.pm_date2, QStringLiteral("2024-03-02"));
    EXPECT_EQ(follow.pm_dealamt, B);
    EXPECT_EQ(follow.pm_payamt, B);
    EXPECT_EQ(follow.pm_balance, B);
    EXPECT_EQ(follow.pm_ch_qty, 0);
    EXPECT_EQ(follow.pm_pr_itemname, QStringLiteral("배"));
    EXPECT_EQ(money.pm_typedeal, QStringLiteral("수금"));
    EXPECT_EQ(money.pm_dealamt, B);
    EXPECT_EQ(money.pm_payamt, 20000);
    EXPECT_EQ(money.pm_balance, 95000);
    EXPECT_EQ(money.pm_ch_supplyamt, B);
    EXPECT_EQ(money.pm_ch_totalamt, 20000);
    EXPECT_EQ(disc.pm_gbcode_first, QStringLiteral("G"));
    EXPECT_EQ(disc.pm_pr_itemname, QStringLiteral("장려금"));
    EXPECT_EQ(disc.pm_payamt, 1000);
    EXPECT_EQ(disc.pm_balance, 94000);
    for (const LedgerPrintRow &r : rows)
        EXPECT_EQ(r.pm_date2.left(7), QStringLiteral("2024-03"));

    // A discount kind outside the table prints no name.
    db::execWrite(db(), QStringLiteral("update sugum set su_gbcode_last = '9' where su_dno = :h"), {{"h", discount}});
    // customerRows reads the tables again, so the changed kind takes effect without a new ledger
    // or window.
    EXPECT_TRUE(customerRows(LedgerPrintKind::General).back().pm_pr_itemname.isEmpty());
}

TEST_F(LedgerPrints, SumupAndAmountDetailKindsCarryTheDealsAmountsAndTexts)
{
    // One row for each deal, not for each line, hence three rows from the four lines and payments.
    // The note is the detail with the memo in brackets, and the brackets are left out when there
    // is no memo.
    const std::vector<LedgerPrintRow> sumup = customerRows(LedgerPrintKind::Sumup);
    ASSERT_EQ(sumup.size(), 3u);
    EXPECT_EQ(sumup[0].pm_note, QStringLiteral("사과 외 1(급송)"));
    EXPECT_EQ(sumup[0].pm_dealamt, 15000);
    EXPECT_EQ(sumup[0].pm_payamt, B);
    EXPECT_EQ(sumup[0].pm_balance, 115000);
    EXPECT_EQ(sumup[1].pm_note, QStringLiteral("현금"));
    EXPECT_EQ(sumup[1].pm_dealamt, B);
    EXPECT_EQ(sumup[1].pm_payamt, 20000);
    EXPECT_EQ(sumup[2].pm_balance, 94000);

    for (const LedgerPrintKind kind : {LedgerPrintKind::AllDeal, LedgerPrintKind::AllMemo}) {
        const std::vector<LedgerPrintRow> rows = customerRows(kind);
        ASSERT_EQ(rows.size(), 4u);
        for (const LedgerPrintRow &r : rows)
            EXPECT_FALSE(r.pm_date.isEmpty());
        EXPECT_EQ(rows[0].pm_note, QStringLiteral("사과 외 1"));
        EXPECT_EQ(rows[1].pm_dealamt, 15000); // every row of the deal
        EXPECT_EQ(rows[1].pm_balance, 115000);
        EXPECT_EQ(rows[2].pm_payamt, 20000);
        EXPECT_EQ(rows[2].pm_dealamt, B);
        // Both kinds build the same rows; only the memo column differs, and AllDeal leaves it
        // empty even though the deal has a memo.
        EXPECT_EQ(rows[0].pm_memo, kind == LedgerPrintKind::AllMemo ? QStringLiteral("급송") : QString());
    }
    const std::vector<LedgerPrintRow> amounts = customerRows(LedgerPrintKind::AllDeal);
    // These come from the header. Adding up the lines would give 13 636.36 and fail the exact
    // comparison.
    EXPECT_EQ(amounts[0].pm_supplyamt, 13636);
    EXPECT_EQ(amounts[0].pm_taxamt, 1364);
    EXPECT_EQ(amounts[0].pm_totalamt, 15000);
    EXPECT_EQ(amounts[2].pm_supplyamt, B);
    EXPECT_EQ(amounts[2].pm_taxamt, B);
    EXPECT_EQ(amounts[2].pm_totalamt, 20000);
}

// ---------------------------------------------------------------- rows by period

TEST_F(LedgerPrints, PeriodRowsFollowTheGivenRecordsAndTakeDiscountsFromTheirOwnColumn)
{
    grid::GridModel model(columnsOf(kPeriodDealFields));
    grid::GridViewModel view(&model);
    ASSERT_EQ(refreshPeriodLedger(db(), view, QDate(2024, 3, 1), QDate(2024, 3, 31)), 3);
    // As a filter and a sort would leave them: the discount first, the collection hidden.
    const int saleRecord = model.findRecord(QStringLiteral("no"), sale);
    const int discountRecord = model.findRecord(QStringLiteral("no"), discount);
    // The rows must keep this order and leave out what is not listed: the caller decides which
    // records print, not the model.
    const std::vector<int> shown{discountRecord, saleRecord};

    const std::vector<LedgerPrintRow> sumup = periodPrintRows(db(), LedgerPrintKind::PeriodSumup, model, shown);
    ASSERT_EQ(sumup.size(), 2u);
    EXPECT_EQ(sumup[0].pm_no, discount);
    // The period rows name a discount by its own deal type, and its 1 000 appears as a payment
    // with the deal amount blank.
    EXPECT_EQ(sumup[0].pm_typedeal, QStringLiteral("수할"));
    EXPECT_EQ(sumup[0].pm_dealamt, B);
    EXPECT_EQ(sumup[0].pm_payamt, 1000);
    EXPECT_EQ(sumup[1].pm_typedeal, QStringLiteral("매출"));
    EXPECT_EQ(sumup[1].pm_note, QStringLiteral("사과 외 1(급송)"));
    EXPECT_EQ(sumup[1].pm_dealamt, 15000);
    EXPECT_EQ(sumup[1].pm_cu_nick, QStringLiteral("가나상사"));
    EXPECT_EQ(sumup[1].pm_pe_name, QStringLiteral("김사장"));
    // A period lists deals of different customers, so no running balance is kept; the field stays
    // a plain 0 and is not the blank mark.
    EXPECT_EQ(sumup[1].pm_balance, 0);

    int steps = 0;
    const std::vector<LedgerPrintRow> detail =
        periodPrintRows(db(), LedgerPrintKind::PeriodAllDeal, model, shown, [&steps] { ++steps; });
    // The callback runs once for each record and not for each row: two records give two steps but
    // three rows.
    EXPECT_EQ(steps, 2);
    ASSERT_EQ(detail.size(), 3u);
    EXPECT_EQ(detail[0].pm_pr_itemname, QStringLiteral("장려금"));
    EXPECT_EQ(detail[0].pm_totalamt, 1000);
    EXPECT_EQ(detail[0].pm_payamt, 1000);
    EXPECT_EQ(detail[0].pm_supplyamt, B);
    EXPECT_EQ(detail[1].pm_pr_itemname, QStringLiteral("사과"));
    EXPECT_EQ(detail[2].pm_pr_itemname, QStringLiteral("배"));
    EXPECT_EQ(detail[2].pm_date, QStringLiteral("2024-03-02"));
    // Unlike the general print by customer, the deal's amounts repeat on each of its lines.
    EXPECT_EQ(detail[2].pm_dealamt, 15000);
    EXPECT_EQ(detail[2].pm_supplyamt, 13636);
    EXPECT_EQ(detail[2].pm_payamt, B);
    EXPECT_EQ(detail[1].pm_note, QStringLiteral("사과 외 1"));

    const std::vector<LedgerPrintRow> memo = periodPrintRows(db(), LedgerPrintKind::PeriodAllMemo, model, shown);
    ASSERT_EQ(memo.size(), 3u);
    // With the memo kind pm_note holds the memo alone, where the amount kind above puts the deal's
    // detail.
    EXPECT_EQ(memo[1].pm_note, QStringLiteral("급송"));
}

TEST(LedgerPrintRecord, FieldsReachTheTemplatesByNameAndEveryTableNamesRealFields)
{
    LedgerPrintRow r;
    r.pm_no = 7;
    r.pm_pr_itemname = QStringLiteral("사과");
    r.pm_ch_totalamt = kPrintBlank;
    EXPECT_EQ(r.value(u"pm_no").toInt(), 7);
    // Names are matched without regard to case, so a template may spell a field either way.
    EXPECT_EQ(r.value(u"PM_PR_ITEMNAME").toString(), QStringLiteral("사과"));
    EXPECT_EQ(r.value(u"pm_ch_totalamt").toDouble(), 0.00001);
    // An unknown name gives an invalid QVariant, which is what lets the loops below tell a real
    // field from a misspelt one.
    EXPECT_FALSE(r.value(u"pm_nothing").isValid());
    EXPECT_EQ(ledgerPrintFields().size(), 24);
    for (const QString &f : ledgerPrintFields())
        EXPECT_TRUE(r.value(f).isValid()) << f.toStdString();
    ASSERT_EQ(ledgerPrintKinds().size(), 9u);
    for (const LedgerPrintKindInfo &k : ledgerPrintKinds()) {
        // Compares addresses, so the lookup has to return the table's own entry; a kind listed
        // twice would fail here for one of the two.
        EXPECT_EQ(&ledgerPrintKind(k.kind), &k);
        for (const QString &f : k.fields)
            EXPECT_TRUE(ledgerPrintFields().contains(f)) << f.toStdString();
    }
    EXPECT_EQ(ledgerPrintKind(LedgerPrintKind::ProductShort).fields.size(), 11);
    EXPECT_EQ(ledgerPrintKind(LedgerPrintKind::PeriodAllDeal).fields.size(), 21);
}

// ---------------------------------------------------------------- the actions by customer

TEST_F(LedgerPrints, CustomerActionsRefuseWithoutACustomerOrRowsAndAskForTheRight)
{
    TDealManagement_f &l = window();
    host.registered = {QStringLiteral("TDealManagementPRT1_frm"), QStringLiteral("TDealManagementPRT2_frm"),
                       QStringLiteral("TDealManagementPRT3_frm"), QStringLiteral("TDealManagementPRT4_frm"),
                       QStringLiteral("TDealManagementPRT5_frm"), QStringLiteral("TDealManagementPRT6_frm")};
    // The host is already set, but the actions have to be updated after the registered names have
    // changed, or all but the screen print would still be off.
    l.findChild<LedgerPrintActions *>()->setHost(&host);
    const char *actions[] = {"ac_prt_screen", "ac_prt_all", "ac_prt_sumup", "ac_prt_product",
                             "ac_prt_all_deal", "ac_prt_all_memo", "ac_prt_product_h"};
    // The product print words both refusals differently from the other actions, so the expected
    // text depends on the action as well as on whether a customer is chosen.
    const auto expected = [](const char *a, bool customer) {
        const bool product = QLatin1String(a) == QLatin1String("ac_prt_product");
        if (!customer)
            return product ? kPrintChooseCustomerAfter : kPrintChooseCustomer;
        return product ? kPrintNoRowsProduct : kPrintNoRowsCustomer;
    };
    for (const char *a : actions) {
        host.messages.clear();
        trigger(l, a);
        EXPECT_EQ(host.messages, QStringList{expected(a, false)}) << a;
    }
    // A customer whose period holds nothing.
    l.startdate->setDate(QDate(2023, 1, 1));
    // January 2023 is before the first deal, so the customer can be chosen and still has nothing
    // to print.
    l.enddate->setDate(QDate(2023, 1, 31));
    chooseCustomer();
    ASSERT_EQ(l.MaeGrid1->recordCount(), 0);
    for (const char *a : actions) {
        host.messages.clear();
        trigger(l, a);
        EXPECT_EQ(host.messages, QStringList{expected(a, true)}) << a;
    }
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_TRUE(host.previews.isEmpty());

    db::execWrite(db(), QStringLiteral("update damdang set da_deal_p = 'N' where da_no = :d"), {{"d", boss}});
    // The window stays open and still has no rows, yet the refusal is the only message: the right
    // is tested before the rows are.
    dm.EmployeeSetting(QStringLiteral("boss"));
    for (const char *a : actions) {
        host.messages.clear();
        trigger(l, a);
        EXPECT_EQ(host.messages, QStringList{app::kPermissionRefused}) << a;
    }
}

TEST_F(LedgerPrints, ATemplateKindIsOnOnlyWhileItsWindowIsRegisteredAndGetsTheRowsAndHeader)
{
    TDealManagement_f &l = window();
    QAction *screen = l.findChild<QAction *>(QStringLiteral("ac_prt_screen"));
    QAction *product = l.findChild<QAction *>(QStringLiteral("ac_prt_product"));
    // The screen print previews the grid itself and needs no template window, so it is on with
    // nothing registered.
    EXPECT_TRUE(screen->isEnabled());
    EXPECT_FALSE(product->isEnabled());
    host.registered = {QStringLiteral("TDealManagementPRT3_frm")};
    l.findChild<LedgerPrintActions *>()->setHost(&host);
    EXPECT_TRUE(product->isEnabled());
    EXPECT_FALSE(l.findChild<QAction *>(QStringLiteral("ac_prt_all"))->isEnabled());

    chooseCustomer();
    ASSERT_EQ(l.MaeGrid1->recordCount(), 3);
    trigger(l, "ac_prt_product");
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(QLatin1Char('/')).toStdString();
    ASSERT_EQ(host.opened, QStringList{QStringLiteral("TDealManagementPRT3_frm")});
    // The gauge walks every header the ledger read (04-02 too), oldest first.
    EXPECT_EQ(host.gaugeMax, 4);
    // The sale, the collection, the discount and the sale of 04-02 make four headers, while the
    // grid lists only the three inside the period.
    EXPECT_EQ(host.gaugeSteps, 4);
    const LedgerPrint &print = host.last;
    EXPECT_EQ(print.kind, LedgerPrintKind::Product);
    ASSERT_EQ(print.rows.size(), 4u);
    EXPECT_EQ(print.rows[0].pm_balance, 110000);
    EXPECT_EQ(print.rows[1].pm_balance, 115000);
    EXPECT_EQ(print.rows[2].pm_balance, 95000);
    const TReportInfo4 &info = print.customerInfo;
    // The title is built from the customer's full name, whereas the screen print uses the nick.
    EXPECT_EQ(info.CustomerName, QStringLiteral("가나상사(주) 거래장"));
    EXPECT_EQ(info.InquiryDate, QStringLiteral("조회일자 : 2024-03-01 ~ 2024-03-31"));
    EXPECT_EQ(info.MyName, QStringLiteral("코반투상사"));
    EXPECT_EQ(info.CusName, QStringLiteral("가나상사(주)"));
    EXPECT_EQ(info.CusTel + QLatin1Char('/') + info.CusFax, QStringLiteral("02-111/02-222"));
    EXPECT_EQ(info.MailAdd + QLatin1Char('/') + info.MailAdd2, QStringLiteral("a@x/b@y"));
    EXPECT_EQ(info.CusAdd, QStringLiteral("서울시 중구 1"));
    EXPECT_EQ(info.CusMemo, QStringLiteral("옛 문구1 옛 문구2"));
    EXPECT_EQ(info.cu_no, cu);
    EXPECT_EQ(info.cu_code, QStringLiteral("C1"));
    EXPECT_EQ(info.cu_nick, QStringLiteral("가나상사"));

    // The template layouts take the new messages.
    db::execWrite(db(), QStringLiteral("update myinfo set ga_newpaper = '4'"));
    // Without this the open window would go on printing with the old messages, because the
    // settings are read once and kept.
    dm.InfoSetting();
    trigger(l, "ac_prt_product");
    EXPECT_EQ(host.last.customerInfo.CusMemo, QStringLiteral("새 문구1 새 문구2"));
}

// ---------------------------------------------------------------- the actions by period

TEST_F(LedgerPrints, PeriodPrintsFollowTheFilterWhileTheNoRowsTestCountsEveryRow)
{
    app::TPeriodManagement_f &l = periodWindow();
    host.registered = {QStringLiteral("TPeriodManagementPRT2_frm")};
    l.findChild<LedgerPrintActions *>()->setHost(&host);
    EXPECT_FALSE(l.findChild<QAction *>(QStringLiteral("ac_print_all_deal"))->isEnabled());
    // Opens on today: nothing listed.
    ASSERT_EQ(l.ViGrid1TV1->recordCount(), 0);
    for (const char *a : {"ac_print_screen", "ac_print_sumup"}) {
        host.messages.clear();
        trigger(l, a);
        EXPECT_EQ(host.messages, QStringList{kPrintNoRowsPeriod}) << a;
    }

    l.startdate->setDate(QDate(2024, 3, 1));
    l.enddate->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(l.btn_view, Qt::LeftButton);
    ASSERT_EQ(l.ViGrid1TV1->recordCount(), 3);
    // The filter hides two of the three records, so both the single row and the gauge maximum of 1
    // show that the print goes by the visible records.
    l.ViGrid1TV1->setFilterText(QStringLiteral("gubun"), QStringLiteral("매출"));
    host.messages.clear();
    trigger(l, "ac_print_sumup");
    EXPECT_TRUE(host.messages.isEmpty());
    ASSERT_EQ(host.opened, QStringList{QStringLiteral("TPeriodManagementPRT2_frm")});
    ASSERT_EQ(host.last.rows.size(), 1u);
    EXPECT_EQ(host.last.rows[0].pm_no, sale);
    EXPECT_EQ(host.last.periodInfo.MyName, QStringLiteral("코반투상사"));
    EXPECT_EQ(host.last.periodInfo.InquiryDate, QStringLiteral("조회일자 : 2024-03-01 ~ 2024-03-31"));
    EXPECT_EQ(host.gaugeMax, 1);

    // A filter that hides every row still prints (an empty table).
    l.ViGrid1TV1->setFilterText(QStringLiteral("gubun"), QStringLiteral("매입"));
    // The "no rows" refusal looks at all three listed records and not at the filtered ones, so the
    // print opens a second time, now empty.
    trigger(l, "ac_print_sumup");
    EXPECT_EQ(host.opened.size(), 2);
    EXPECT_TRUE(host.last.rows.empty());

    trigger(l, "ac_print_screen");
    EXPECT_EQ(host.previews, QStringList{QStringLiteral("기간별 거래장|조회 기간 : 2024-03-01 ~ 2024-03-31")});
    EXPECT_EQ(host.previewed, l.ViGrid1TV1);
}

// ---------------------------------------------------------------- through the program's windows

TEST_F(LedgerPrints, TheScreenPrintPreviewsTheGridWithTitlesAndTheBusinessName)
{
    makeMain();
    TDealManagement_f &l = window();
    l.findChild<LedgerPrintActions *>()->setHost(nullptr); // the program's own boxes and preview
    chooseCustomer();
    ASSERT_EQ(l.MaeGrid1->recordCount(), 3);

    QStringList texts;
    int previews = 0;
    QTimer poll;
    // The preview holds up trigger() until it is closed, so the test can only look at it from a
    // timer running inside that wait. Rejecting it lets trigger() return, and a hidden window is
    // passed over at the next tick, so it is counted once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<report::PreviewWindow *>(top); preview && preview->isVisible()) {
                ++previews;
                const report::PageSource &doc = preview->document();
                texts = pageTexts(doc, 0);
                report::renderPage(doc, 0, 110).save(test::screenshotPath("ledger_screen_print.png"));
                preview->reject();
            }
    });
    poll.start(10);
    trigger(l, "ac_prt_screen");
    poll.stop();
    ASSERT_EQ(previews, 1);
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(texts.contains(QStringLiteral("가나상사 거래장"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("조회 기간 : 2024-03-01 ~ 2024-03-31"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("코반투상사"))) << all.toStdString();
    // Searched in the joined text because the amount may be only part of an item. It is the
    // balance after the sale, 100 000 + 15 000, with the thousands separated.
    EXPECT_TRUE(all.contains(QStringLiteral("115,000"))) << all.toStdString();
}

TEST_F(LedgerPrints, ARegisteredPrintWindowIsMadeByTheRegistryAndHandedTheRows)
{
    makeMain();
    FakePrintWindow::received.clear();
    // Registered before setHost(nullptr) below, so that the program's own host finds the name when
    // it decides which actions are on.
    app::registerWindow(QStringLiteral("TDealManagementPRT1_frm"), [](app::Tmain_f &) { return new FakePrintWindow; });
    TDealManagement_f &l = window();
    l.findChild<LedgerPrintActions *>()->setHost(nullptr);
    EXPECT_TRUE(l.findChild<QAction *>(QStringLiteral("ac_prt_all"))->isEnabled());
    EXPECT_FALSE(l.findChild<QAction *>(QStringLiteral("ac_prt_sumup"))->isEnabled());
    chooseCustomer();
    trigger(l, "ac_prt_all");
    // Undone before the assertions, since the registry is shared by the whole program and a
    // failing ASSERT would leave the name registered for the tests that follow.
    app::unregisterWindow(QStringLiteral("TDealManagementPRT1_frm"));
    ASSERT_EQ(FakePrintWindow::received.size(), 1u);
    const LedgerPrint &print = FakePrintWindow::received[0];
    EXPECT_EQ(print.kind, LedgerPrintKind::General);
    ASSERT_EQ(print.rows.size(), 4u);
    EXPECT_EQ(print.rows[0].pm_dealamt, 15000);
    EXPECT_EQ(print.customerInfo.cu_nick, QStringLiteral("가나상사"));
}
