// The estimate and purchase-order lists through their widgets: the period's documents and the
// focused one's lines, the tick picture, the delete, the copies into the real deal entry and
// the entry forms, and the two Excel exports read back from the sheet XML.
#include "quotes/quotelist.h"
#include "reports/reportfixture.h"

#include "app/libmain.h"
#include "app/mainmenu.h"
#include "app/picking.h"
#include "app/styles.h"
#include "deals/entry/deal.h"
#include "deals/entry/windows.h"
#include "deals/ledgers/periodmanagement.h"
#include "deals/ledgers/windows.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridwidgets.h"
#include "quotes/quoteentry.h"
#include "quotes/quoteentrywindows.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QDateEdit>
#include <QAbstractSpinBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace kovantu;
using namespace kovantu::test;
using quotes::QuoteListWindow;
using quotes::TEstimateManagement_f;
using quotes::TOrderManagement_f;

namespace {

// A fixed day keeps the period tests independent of the calendar. It falls in the first quarter,
// so a list opened with it runs from 2025-01-01 to 2025-03-20. Completion dates are the exception:
// the tests compare them with the machine's own current date.
const QDate kToday(2025, 3, 20);

// What a stand-in entry form saw of the list that opened it.
struct EntrySeen {
    QString cls, docMode;
    // The -1 here and in the line count stays when no opener is found under the expected class
    // name, so a missing list differs from a list with no lines, which gives 0.
    int selectNo = -1;
    QString susin;
    int lines = -1;
    bool orderListOpen = false, estimateListOpen = false;
};
std::vector<EntrySeen> &seen()
{
    static std::vector<EntrySeen> s;
    return s;
}

// Replaces an entry form so that a copy or edit action can run to its end unattended. The
// registered factory builds it, it looks its list up by class name once the event loop turns,
// stores what it could read there, and rejects itself. The action's trigger() then returns with
// the answer already in seen().
class FakeEntry : public QDialog {
public:
    FakeEntry(const QString &cls, const QString &source)
    {
        setObjectName(cls);
        // The zero timer puts the reading off until the dialog is in an event loop; rejecting
        // inside the constructor would come before there is a running dialog to end. The strings
        // are captured by value because the constructor's reference parameters may be gone by
        // then, and `this` as context drops the call if the dialog dies first.
        QTimer::singleShot(0, this, [this, cls, source] {
            EntrySeen e;
            e.cls = cls;
            e.docMode = app::callerTags.DocOpenMode;
            if (app::QuoteOpener *q = app::quoteOpener(source)) {
                e.selectNo = q->SelectNO;
                e.susin = q->focusedHeaderCells()[QStringLiteral("susin")].toString();
                e.lines = int(q->lineCells().size());
            }
            // Records whether each list was open at the moment the form ran. The copy into an
            // order relies on it: the order list has to be up before the order form.
            e.orderListOpen = app::pickWindow(QStringLiteral("TOrderManagement_f")) != nullptr;
            e.estimateListOpen = app::pickWindow(QStringLiteral("TEstimateManagement_f")) != nullptr;
            seen().push_back(e);
            reject();
        });
    }
};

// Drives the list windows against the fixture's database. The helpers fall into three groups:
// document() and lineOf() store rows, column(), ticks() and lineStates() turn a state into text
// that one comparison can check, and runDeal() and runEntry() work modal windows from a timer
// while the triggering action blocks.
class QuoteListTest : public ReportFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first: the folder, the main window and the database used
        // below come from it.
        ReportFixture::SetUp();
        ASSERT_TRUE(folder->ensure());
        // Each right starts out granted, so a test that wants a refusal takes back a single one,
        // such as da_management for opening the order list or da_management_p for printing.
        for (const char *r : {"da_estimate", "da_estimate_i", "da_estimate_e", "da_estimate_p", "da_management",
                              "da_management_i", "da_management_e", "da_management_p", "da_deal", "da_deal_i",
                              "da_deal_e", "da_deal_p"})
            setRight(r, "Y");
        main->nowdate = QDateTime(kToday, QTime(9, 0));
        app::registerDealEntryWindows();
        app::registerLedgerWindows();
        quotes::registerQuoteListWindows();
        // The entry forms stand in by class name: each tells what it read of its list.
        app::registerWindow(QStringLiteral("TEstimate_f"), [](app::Tmain_f &) {
            // The mode's leading word names the list a copy comes from. "OrderEstimate" would send
            // this form to the order list, while "EstimateEstimate" and "edt" fall through to the
            // estimate list, the form's own.
            const QString mode = app::callerTags.DocOpenMode;
            return new FakeEntry(QStringLiteral("TEstimate_f"), mode.startsWith(QLatin1String("Order"))
                                                                     ? QStringLiteral("TOrderManagement_f")
                                                                     : QStringLiteral("TEstimateManagement_f"));
        });
        // The mirror image of the estimate form: "EstimateOrder" reads the estimate list, while
        // "OrderOrder" and "edt" read the order list.
        app::registerWindow(QStringLiteral("TOrder_f"), [](app::Tmain_f &) {
            const QString mode = app::callerTags.DocOpenMode;
            return new FakeEntry(QStringLiteral("TOrder_f"), mode.startsWith(QLatin1String("Estimate"))
                                                                  ? QStringLiteral("TEstimateManagement_f")
                                                                  : QStringLiteral("TOrderManagement_f"));
        });
        seen().clear();
        // The code matches the one document() writes for a non-zero customer number, so header and
        // customer agree.
        customerNo = db::insertReturningKey(
            db(), QStringLiteral("insert into customer (cu_code, cu_nick, cu_gubun) values ('000123', '한빛상사', 'O')"),
            QStringLiteral("cu_no"));
    }
    void TearDown() override
    {
        // The registry is reached through free functions and not through the fixture, so both
        // names are taken out here before another test registers its own.
        app::unregisterWindow(QStringLiteral("TEstimate_f"));
        app::unregisterWindow(QStringLiteral("TOrder_f"));
    }

    // Stores one header and returns its key. Estimates and orders have the same columns behind
    // different prefixes, so %1 takes the table and %2 the prefix: "%2date" becomes es_date or
    // ba_date. A `cuno` of 0 means a customer typed by hand and also leaves the customer code
    // empty. The lines' totals are not checked against `gum`, so the caller must pass matching
    // figures.
    int document(bool estimate, const char *date, int cuno, const char *susin, const char *state, double gum,
                 int dano = 0)
    {
        const QString p = estimate ? QStringLiteral("es_") : QStringLiteral("ba_");
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into %1 (%2date, %2cu_no, %2cucode, %2susin, %2state, %2gum, %2da_no, %2dacode, "
                           "%2damdang) values (:d, :cu, :code, :s, :st, :g, :da, 'E1', '김대리')")
                .arg(estimate ? QStringLiteral("estimate") : QStringLiteral("balju"), p),
            p + QStringLiteral("no"),
            {{QStringLiteral("d"), u(date)}, {QStringLiteral("cu"), cuno},
             {QStringLiteral("code"), cuno ? QStringLiteral("000123") : QString()}, {QStringLiteral("s"), u(susin)},
             {QStringLiteral("st"), u(state)}, {QStringLiteral("g"), gum}, {QStringLiteral("da"), dano}});
    }
    // Stores one line under header `dno`. Only the sum is worked out, as `gum + tax`; quantity,
    // price, amount and tax go in as given. With tax type "I" the price already holds the tax, so
    // 1 x 5500 is passed as amount 5000 and tax 500, giving 5500. A `prno` of 0 makes a line whose
    // product is not registered.
    int lineOf(bool estimate, int dno, const char *state, const char *code, const char *name, const char *vat,
               double su, double dan, double gum, double tax, int prno = 1)
    {
        const QString p = estimate ? QStringLiteral("ed_") : QStringLiteral("bad_");
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into %1 (%2dno, %2state, %2prcode, %2pummyung, %2vat, %2su, %2dan, %2salegum, "
                           "%2salevat, %2salesum, %2pr_no, %2message) values (:dno, :st, :c, :n, :v, :su, :dan, :g, :t, "
                           ":s, :pr, '메모')")
                .arg(estimate ? QStringLiteral("es_detail") : QStringLiteral("ba_detail"), p),
            p + QStringLiteral("no"),
            {{QStringLiteral("dno"), dno}, {QStringLiteral("st"), u(state)}, {QStringLiteral("c"), u(code)},
             {QStringLiteral("n"), u(name)}, {QStringLiteral("v"), u(vat)}, {QStringLiteral("su"), su},
             {QStringLiteral("dan"), dan}, {QStringLiteral("g"), gum}, {QStringLiteral("t"), tax},
             {QStringLiteral("s"), gum + tax}, {QStringLiteral("pr"), prno}});
    }

    template <typename W>
    std::unique_ptr<W> open()
    {
        // The events have to be processed after show(), since the window starts its first read
        // only when the showing is over; without that the grids would still be empty on return.
        // The fixed size gives the mouse helpers room for rows and captions.
        auto w = std::make_unique<W>(dm, *folder, kToday, main.get());
        w->resize(1200, 700);
        w->show();
        QApplication::processEvents();
        return w;
    }

    static QStringList column(const grid::Grid &g, const char *field)
    {
        // Goes through the filtered records in the order shown, so the result reflects both filter
        // and sort. It takes the display text, not the stored value: an amount of 3000 comes back
        // as "3,000" and a state as its word.
        QStringList texts;
        for (int r : g.filteredRecords())
            texts << g.model().displayText(r, g.columnIndex(QLatin1String(field)));
        return texts;
    }
    static QString ticks(const grid::Grid &g)
    {
        QString t;
        // Walks the records by number, so hidden or re-sorted lines keep their place in the
        // string.
        for (int r = 0; r < g.recordCount(); ++r) {
            // Null has to be tested before toBool(), which would give false for it and make a line
            // without a tick box look like an unticked one. "xo-" reads as ticked, unticked, no
            // box.
            const QVariant v = g.value(r, QStringLiteral("CHOICE"));
            t += v.isNull() ? QLatin1Char('-') : v.toBool() ? QLatin1Char('x') : QLatin1Char('o');
        }
        return t;
    }
    QString lineStates(int dno)
    {
        // Reads the database and not the grid, in stored order. Lines in states Y, N and Y, the
        // middle one without a date, give "Y:<date> N: Y:<date>"; trimmed() takes off the blank
        // after the last entry.
        QString t;
        QSqlQuery q = db::exec(db(), QStringLiteral("select ed_state, ed_nab_date from es_detail where ed_dno = :d order by ed_no"),
                               {{QStringLiteral("d"), dno}});
        while (q.next())
            t += q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char(' ');
        return t.trimmed();
    }
    // Runs the deal entry the action opens: notes its goods lines, then saves and closes it
    // (or cancels it).
    struct DealSeen {
        // Stays -1 when the action opened no deal entry, so 0 means that the entry did open but
        // got no goods lines.
        int lines = -1;
        bool opened = false;
    };
    DealSeen runDeal(QAction *action, bool save)
    {
        DealSeen d;
        QTimer poll;
        // trigger() does not return while the entry is open, so the work is done by a timer that
        // fires inside the entry's own event loop. The references captured here stay valid because
        // the timer is a local of the same call and ends with it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Another modal window, such as a message box, fails the cast and the polling simply
            // goes on. Once `opened` is set, later ticks do nothing.
            auto *deal = qobject_cast<app::TDeal_f *>(QApplication::activeModalWidget());
            if (!deal || d.opened)
                return;
            d.opened = true;
            d.lines = deal->maGrid1TV1->recordCount();
            // The closing action runs from a fresh event, after this handler has returned, so that
            // the entry is not closed from within the polling slot. With the entry as context the
            // call is dropped if the entry is already gone.
            QTimer::singleShot(0, deal, [deal, save] { (save ? deal->ac_ext : deal->ac_close)->trigger(); });
        });
        poll.start(10);
        // Has to exist before the trigger and outlive it: a box the entry puts up would otherwise
        // wait for a user.
        BoxAnswerer boxes(QMessageBox::Yes);
        action->trigger();
        // Lets events left over from closing the entry run before the caller looks at the list.
        QApplication::processEvents();
        return d;
    }
    // A mouse click on a shown record's cell, as the user chooses a document.
    static void clickRecord(grid::Grid &g, int record, const char *field)
    {
        QTreeView *v = g.view();
        // Record number and grid column both have to be turned into view positions, since sorting
        // and filtering move rows and the view numbers its columns differently.
        const QModelIndex i =
            g.viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g.columnIndex(QLatin1String(field))));
        // A failed ASSERT leaves this helper alone; the calling test carries on, so callers check
        // the resulting selection themselves.
        ASSERT_TRUE(i.isValid());
        // Has to come before visualRect(), because a click on a point outside the viewport would
        // miss the row.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    // A mouse click on a column's caption.
    static void clickHeader(grid::Grid &g, const char *field)
    {
        grid::BandHeader *h = g.bandHeader();
        const int logical = grid::GridViewModel::viewColumn(g.columnIndex(QLatin1String(field)));
        // Aims at the middle of the caption, which lies below the band row. With a section at x
        // 300 and 80 wide, a band 20 high and a caption 24 high, the click lands at (340, 32).
        // Nothing is scrolled here, so the column has to be within the shown width.
        const QPoint at(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2,
                        h->bandHeight() + h->captionHeight() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    // Types into a column's box of the filter row, as the input method puts Hangul in.
    static void typeFilter(grid::Grid &g, const char *field, const char *text)
    {
        auto *box = g.findChild<QLineEdit *>(QStringLiteral("filter_") + QLatin1String(field));
        ASSERT_NE(box, nullptr) << field;
        box->setFocus();
        // Selecting everything first makes insert() replace the old filter. An empty `text`
        // therefore clears the box and brings the hidden rows back.
        box->selectAll();
        box->insert(u(text));
    }
    // The entries of the menu a right click on a column's caption opens.
    static QStringList headerMenu(grid::Grid &g, const char *field)
    {
        grid::BandHeader *h = g.bandHeader();
        const int logical = grid::GridViewModel::viewColumn(g.columnIndex(QLatin1String(field)));
        const QPoint at(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2,
                        h->bandHeight() + h->captionHeight() / 2);
        QStringList entries;
        // The menu holds up sendEvent() in its own event loop, so the entries are collected by a
        // timer that fires while it is open. If no menu came up, the list stays empty.
        QTimer::singleShot(50, [&entries] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions())
                    if (!a->isSeparator())
                        entries << a->text();
                // Ends the menu's loop, which lets sendEvent() return.
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, h->viewport()->mapToGlobal(at));
        QApplication::sendEvent(h->viewport(), &event);
        return entries;
    }
    // Runs the entry form the action opens: notes the codes of the lines it loaded, lets `inside`
    // work in it, then closes it with 완료닫기 (`save`) or 취소닫기.
    QStringList runEntry(QAction *action, bool save, const std::function<void(quotes::TQuoteEntry &)> &inside = {})
    {
        QStringList codes;
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Accepts the real entry forms alone. A FakeEntry fails the cast and closes itself, so
            // a test using this helper must first call registerQuoteEntryWindows().
            auto *form = qobject_cast<quotes::TQuoteEntry *>(QApplication::activeModalWidget());
            if (!form || opened)
                return;
            // Set before `inside` runs, because the clicks and keys in there can process events
            // and the poll must not start the work a second time.
            opened = true;
            // Read before `inside` gets the form, so the codes are those the form loaded and not
            // the result of an edit.
            for (int r = 0; r < form->cxGrid1TV1->recordCount(); ++r)
                codes << form->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1CODE")).toString();
            // The default argument is an empty std::function, and calling one would throw.
            if (inside)
                inside(*form);
            (save ? form->ac_ext : form->ac_close)->trigger();
        });
        poll.start(10);
        BoxAnswerer boxes(QMessageBox::Yes);
        action->trigger();
        QApplication::processEvents();
        // Without this check an action that opened nothing would return an empty list, just like a
        // form without lines.
        EXPECT_TRUE(opened);
        return codes;
    }
    QStringList storedCodes(bool estimate)
    {
        QStringList codes;
        // Takes the whole table without asking for a document, so it suits tests where one
        // document of the kind has lines.
        QSqlQuery q = db::exec(db(), estimate ? QStringLiteral("select ed_prcode from es_detail order by ed_no")
                                              : QStringLiteral("select bad_prcode from ba_detail order by bad_no"));
        while (q.next())
            codes << q.value(0).toString().trimmed();
        return codes;
    }
    double lastDealTotal(const char *kind)
    {
        // The highest key is the deal saved last. Kind "A" is used for sales and "B" for
        // purchases, so saving a purchase does not change what "A" returns.
        return db::scalarDouble(db(), QStringLiteral("select first 1 cs_salesum from maechul_sum where cs_gbcode_first = :k "
                                                     "order by cs_no desc"),
                                {{QStringLiteral("k"), u(kind)}});
    }

    int customerNo = 0;
};

TEST_F(QuoteListTest, PeriodListWordsStylesAndTheEmptyLowerGrid)
{
    document(true, "2024-12-31", customerNo, "지난해", "N", 1); // before the quarter
    const int a = document(true, "2025-01-02", customerNo, "가", "N", 1000);
    // Customer number 0: this row has to show its name in the ZeroNo colour.
    document(true, "2025-02-01", 0, "손님", "M", 2000);
    document(true, "2025-03-01", customerNo, "다", "Y", 3000, 5);
    // "X" is none of the states that have a word, so its cell stays blank instead of showing the
    // raw letter.
    document(true, "2025-03-20", customerNo, "라", "X", 4000, 5);
    lineOf(true, a, "N", "P1", "볼트", "O", 1.5, 1000, 1500, 150);
    // Asks for two decimals in quantities, so the stored 1.5 has to appear as "1.50".
    setSetting("ki_sosu_su", u("2"));

    auto w = open<TEstimateManagement_f>();
    EXPECT_EQ(w->windowTitle(), u("견적/수주서관리"));
    EXPECT_EQ(w->startdate->date(), QDate(2025, 1, 1));
    EXPECT_EQ(w->enddate->date(), kToday);
    EXPECT_EQ(column(*w->esGrid1TV1, "susin"), (QStringList{u("가"), u("손님"), u("다"), u("라")}));
    // N, M and Y become not done, partly and sold; the unknown X becomes an empty text.
    EXPECT_EQ(column(*w->esGrid1TV1, "state"), (QStringList{u("안함"), u("일부"), u("매출"), QString()}));
    EXPECT_EQ(column(*w->esGrid1TV1, "gum").value(2), u("3,000"));
    // The last row focused, the selection empty, no lines.
    EXPECT_EQ(w->esGrid1TV1->currentRecord(), 3);
    // Focus and selection differ after a load: a row is focused, but `cl` stays "no" until the
    // user picks one. The actions go by `cl`, which is why they ask for a click first.
    EXPECT_EQ(w->cl, u("no"));
    EXPECT_EQ(w->esGrid2TV1->recordCount(), 0);
    const app::GridStyles styles;
    // Record 2 has state Y and is coloured as done. The ZeroNo colour marks single cells instead:
    // the name where the customer number is 0, as in record 1, and the deal code where no deal
    // number is stored, as in record 0.
    EXPECT_EQ(w->esGrid1TV1->model().styleOf(2, 0).background, styles.GridStyleChecked.background);
    EXPECT_EQ(w->esGrid1TV1->model().styleOf(1, w->esGrid1TV1->columnIndex(u("susin"))).background,
              styles.ZeroNo.background);
    EXPECT_FALSE(w->esGrid1TV1->model().styleOf(0, w->esGrid1TV1->columnIndex(u("susin"))).background.isValid());
    EXPECT_EQ(w->esGrid1TV1->model().styleOf(0, w->esGrid1TV1->columnIndex(u("dacode"))).background,
              styles.ZeroNo.background);

    // A click loads the lines: quantities with two decimals, words for the tax type.
    w->chooseRow(0);
    EXPECT_EQ(column(*w->esGrid2TV1, "SU"), QStringList{u("1.50")});
    EXPECT_EQ(column(*w->esGrid2TV1, "prvat2"), QStringList{u("별도")});
    EXPECT_EQ(column(*w->esGrid2TV1, "YESORNO"), QStringList{u("안함")});
    EXPECT_TRUE(w->grab().save(screenshotPath("estimate_list.png")));

    // Start after end: both grids empty; 수정 asks for a click again.
    w->startdate->setDate(QDate(2025, 3, 1));
    w->enddate->setDate(QDate(2025, 2, 1));
    // Changing the dates does not read anything by itself here; the view button does. It also
    // drops the choice of row 0 made above, so editing has to ask again.
    w->btn_view->click();
    EXPECT_EQ(w->esGrid1TV1->recordCount(), 0);
    EXPECT_EQ(w->esGrid2TV1->recordCount(), 0);
    BoxAnswerer boxes;
    w->ac_edt->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u("견적서 LIST에서 수정할 견적서를 먼저 클릭하고 수정 작업을 진행하세요.")});
}

TEST_F(QuoteListTest, FocusedRowIsTheSelectionWhicheverWayItMoves)
{
    const int a = document(true, "2025-03-01", customerNo, "가", "N", 1, 0);
    // The two documents differ in customer, deal number and number of lines, so a selection mixing
    // values from both rows would be noticed.
    const int b = document(true, "2025-03-02", 0, "나", "N", 2, 9);
    lineOf(true, a, "N", "A1", "가선", "O", 1, 1, 1, 0);
    lineOf(true, b, "N", "B1", "나선", "O", 1, 1, 1, 0);
    lineOf(true, b, "N", "B2", "나선2", "O", 1, 1, 1, 0);
    auto w = open<TEstimateManagement_f>();
    // Keys and arrows move the focus without a mouse click: the selection follows.
    w->esGrid1TV1->focusRecord(0);
    // Opening left the focus on the last row, so going to record 0 is a real move, and it has to
    // set the selection, the key, the customer and the lower grid together.
    EXPECT_EQ(w->cl, u("yes"));
    EXPECT_EQ(w->SelectNO, a);
    EXPECT_EQ(w->cu_no, customerNo);
    EXPECT_EQ(column(*w->esGrid2TV1, "CODE"), QStringList{u("A1")});
    EXPECT_EQ(w->focusedDocument().susin, u("가"));
    w->esGrid1TV1->focusRecord(1);
    EXPECT_EQ(w->SelectNO, b);
    EXPECT_EQ(w->cu_no, 0);
    EXPECT_EQ(w->da_no, 9);
    // What the deal entry and the entry forms read through the opener is the same row.
    app::QuoteOpener *opener = app::quoteOpener(u("TEstimateManagement_f"));
    // The registry has to hand out this very window, seen through its QuoteOpener base; the cast
    // makes both sides the same pointer type.
    ASSERT_EQ(opener, static_cast<app::QuoteOpener *>(w.get()));
    EXPECT_EQ(opener->SelectNO, b);
    EXPECT_EQ(opener->da_no, 9);
    EXPECT_EQ(w->focusedHeaderCells()[u("susin")].toString(), u("나"));
    EXPECT_EQ(w->documentLines().size(), 2u);
}

TEST_F(QuoteListTest, TickPictureTicksOpenLinesOnly)
{
    const int e = document(true, "2025-03-01", customerNo, "가", "M", 1);
    lineOf(true, e, "N", "A1", "열림", "O", 1, 1, 1, 0);
    lineOf(true, e, "Y", "A2", "끝남", "O", 1, 1, 1, 0);
    // A state other than N or Y gets neither a word nor a tick box, and product number 0 colours
    // the code cell.
    lineOf(true, e, "?", "A3", "모름", "O", 1, 1, 1, 0, 0);
    auto w = open<TEstimateManagement_f>();
    w->chooseRow(0);
    // After loading, open lines are ticked, delivered ones are not, and the unknown one has no
    // box.
    EXPECT_EQ(ticks(*w->esGrid2TV1), u("xo-"));
    EXPECT_EQ(column(*w->esGrid2TV1, "YESORNO"), (QStringList{u("안함"), u("매출"), QString()}));
    EXPECT_EQ(w->esGrid2TV1->model().styleOf(2, w->esGrid2TV1->columnIndex(u("CODE"))).background,
              app::GridStyles().ZeroNo.background);
    const auto clickPicture = [&] {
        // Sends the header's signal directly, so this checks how the window answers and not where
        // the picture can be hit.
        emit w->esGrid2TV1->bandHeader()->tickHeaderClicked(w->esGrid2TV1->columnIndex(u("CHOICE")));
    };
    clickPicture(); // the first click unticks every line
    EXPECT_EQ(ticks(*w->esGrid2TV1), u("oo-"));
    clickPicture(); // the second ticks the open ones, never a delivered one
    EXPECT_EQ(ticks(*w->esGrid2TV1), u("xo-"));
    // Even a delivered line ticked by hand is no line to deliver again.
    w->esGrid2TV1->model().setTicked(1, u("CHOICE"), true);
    const auto lines = w->documentLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].choice);
    EXPECT_FALSE(lines[1].choice);
    EXPECT_FALSE(lines[2].choice);
}

TEST_F(QuoteListTest, EstimateIntoSalesLineByLineThroughTheDealEntry)
{
    const int e = document(true, "2025-03-10", customerNo, "한빛상사", "N", 30500);
    lineOf(true, e, "N", "P1", "라면", "O", 2, 10000, 20000, 2000);
    lineOf(true, e, "N", "P2", "우유", "I", 1, 5500, 5000, 500);
    lineOf(true, e, "N", "P3", "쌀", "N", 3, 1000, 3000, 0);
    auto w = open<TEstimateManagement_f>();
    w->chooseRow(0);
    // Leaves out P2. The ticked rest is 22000 for P1 plus 3000 for P3, which makes the 25000
    // expected below.
    w->esGrid2TV1->model().setTicked(1, u("CHOICE"), false);

    DealSeen d = runDeal(w->ac_sale, true);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.lines, 2);
    EXPECT_DOUBLE_EQ(lastDealTotal("A"), 25000);
    // Delivered lines are stamped with the machine's date, not with kToday, so the expected text
    // is built from the current date.
    const QString today = QDate::currentDate().toString(u("yyyy-MM-dd"));
    EXPECT_EQ(lineStates(e), QStringLiteral("Y:%1 N: Y:%1").arg(today));
    // The ledger by period was opened first, owned by the list; the list was refreshed.
    EXPECT_NE(app::FindMDIChild(*main->mdiArea(), "TPeriodManagement_f"), nullptr);
    // The list has re-read itself after the save. Two of three lines delivered makes the document
    // "partly", and the re-read has cleared the selection, so each further round chooses the row
    // again.
    EXPECT_EQ(column(*w->esGrid1TV1, "state"), QStringList{u("일부")});
    EXPECT_EQ(w->cl, u("no"));

    // Again: the remaining line.
    w->chooseRow(0);
    // The reload ticks what is still open, here P2 alone, worth 5000 plus 500.
    EXPECT_EQ(ticks(*w->esGrid2TV1), u("oxo"));
    d = runDeal(w->ac_sale, true);
    EXPECT_EQ(d.lines, 1);
    EXPECT_DOUBLE_EQ(lastDealTotal("A"), 5500);
    EXPECT_EQ(column(*w->esGrid1TV1, "state"), QStringList{u("매출")});
    EXPECT_EQ(w->esGrid1TV1->model().styleOf(0, 0).background, app::GridStyles().GridStyleChecked.background);

    // Everything delivered: tick all and register again copies nothing.
    w->chooseRow(0);
    const auto clickPicture = [&] {
        emit w->esGrid2TV1->bandHeader()->tickHeaderClicked(w->esGrid2TV1->columnIndex(u("CHOICE")));
    };
    // The first click unticks everything and the second ticks the open lines, of which none are
    // left. The deal entry still opens, with no goods lines, and is cancelled.
    clickPicture();
    clickPicture();
    d = runDeal(w->ac_sale, false);
    EXPECT_TRUE(d.opened);
    EXPECT_EQ(d.lines, 0);

    // 매입으로 복사 takes every line and leaves the states alone.
    const QString before = lineStates(e);
    w->chooseRow(0);
    d = runDeal(w->ac_buy, true);
    EXPECT_EQ(d.lines, 3);
    // All three lines whatever their ticks: 22000 + 5500 + 3000 = 30500, booked as a purchase.
    EXPECT_DOUBLE_EQ(lastDealTotal("B"), 30500);
    EXPECT_EQ(lineStates(e), before);

    // Closing the list closes the ledger it opened.
    w.reset();
    // Lets a closing that was only posted take effect before the ledger is looked up.
    QApplication::processEvents();
    EXPECT_EQ(app::FindMDIChild(*main->mdiArea(), "TPeriodManagement_f"), nullptr);
}

TEST_F(QuoteListTest, CopiesCheckRightsClickAndCustomerThenOpenTheirWindows)
{
    // Without a registered customer the deal actions have to refuse, while the copies into
    // documents go through.
    const int e = document(true, "2025-03-01", 0, "손님", "N", 1);
    lineOf(true, e, "N", "A1", "가", "O", 1, 1, 1, 0);
    const int o = document(false, "2025-03-01", customerNo, "발주처", "N", 1);
    lineOf(false, o, "N", "B1", "나", "O", 1, 1, 1, 0);
    lineOf(false, o, "N", "B2", "다", "O", 1, 1, 1, 0);
    auto est = open<TEstimateManagement_f>();

    // No click yet.
    const struct {
        // Pointers to members let one loop run all four actions against the same window, each with
        // its own message.
        QAction *QuoteListWindow::*action;
        const char *message;
    } clickFirst[] = {
        {&QuoteListWindow::ac_sale, "견적서 LIST에서 매출로 등록할 견적서를 먼저 클릭한 뒤 매출로 등록 작업을 진행하세요."},
        {&QuoteListWindow::ac_buy, "견적서 LIST에서 매입으로 복사할 견적서를 먼저 클릭한 뒤 매입으로 복사 작업을 진행하세요."},
        {&QuoteListWindow::ac_estimate, "견적서 LIST에서 견적서로 복사할 견적서를 먼저 클릭한 뒤 견적서로 복사 작업을 진행하세요."},
        {&QuoteListWindow::ac_order, "견적서 LIST에서 발주서로 복사할 견적서를 먼저 클릭한 뒤 발주서로 복사 작업을 진행하세요."}};
    for (const auto &c : clickFirst) {
        BoxAnswerer boxes;
        ((*est).*c.action)->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{u(c.message)});
    }
    // A customer typed by hand: refused for deals, not for documents.
    est->chooseRow(0);
    {
        BoxAnswerer boxes;
        est->ac_sale->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{u("등록되어 있지 않은 거래처 입니다.\n등록된 거래처로 수정한 뒤 매출로 등록 작업을 진행하세요.")});
    }
    est->ac_estimate->trigger();
    est->ac_order->trigger();
    // ASSERT and not EXPECT, because the lines below index into the vector.
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].cls, u("TEstimate_f"));
    EXPECT_EQ(seen()[0].docMode, u("EstimateEstimate"));
    EXPECT_EQ(seen()[0].selectNo, e);
    EXPECT_EQ(seen()[0].susin, u("손님"));
    EXPECT_EQ(seen()[0].lines, 1);
    EXPECT_EQ(seen()[1].cls, u("TOrder_f"));
    EXPECT_EQ(seen()[1].docMode, u("EstimateOrder"));
    EXPECT_TRUE(seen()[1].orderListOpen) << "the order list is opened before the order form";

    // A refused right: its message, nothing opens.
    setRight("da_management", "N");
    {
        // The right is asked for before the order list or form is opened, so seen() keeps its two
        // entries. It stays refused for the rest of the test, and the order list's own copy below
        // still runs.
        BoxAnswerer boxes;
        est->ac_order->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
    }
    EXPECT_EQ(seen().size(), 2u);

    // The order list's own copies and words.
    auto *orders = qobject_cast<TOrderManagement_f *>(app::pickWindow(u("TOrderManagement_f")));
    // This is the list the estimate's copy opened by itself a few steps earlier; the test did not
    // create it.
    ASSERT_NE(orders, nullptr);
    main->show(); // the list in the main window's tabs shows with it
    QApplication::processEvents();
    EXPECT_EQ(orders->windowTitle(), u("발주서관리"));
    orders->chooseRow(0);
    orders->ac_order->trigger();
    EXPECT_EQ(seen().back().docMode, u("OrderOrder"));
    EXPECT_EQ(seen().back().lines, 2);
    {
        BoxAnswerer boxes;
        orders->ac_edt->trigger(); // a selection: no message, the form opens
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    EXPECT_EQ(seen().back().docMode, u("edt"));
    // Reading again drops the chosen row, so deleting and registering have to ask for a click once
    // more.
    orders->btn_view->click();
    BoxAnswerer boxes;
    orders->ac_del->trigger();
    orders->ac_buy->trigger();
    EXPECT_EQ(boxes.texts(),
              (QStringList{u("발주서 LIST에서 삭제할 발주서를 먼저 클릭하시고 삭제 작업을 진행하세요."),
                           u("발주서 LIST에서 매입으로 등록할 발주서를 먼저 클릭한 뒤 매입으로 등록 작업을 진행하세요.")}));
}

// A list shown with its parent reads once the showing is over: a read waits in an event loop,
// and one run inside Qt's showing of the parent's children deleted a sibling under it.
TEST_F(QuoteListTest, TheFirstReadStartsOnceTheWindowIsUp)
{
    document(false, "2025-03-01", customerNo, "가", "N", 1);
    QWidget host;
    host.resize(1200, 700);
    // A probe for a nested event loop: its deletion is queued before host.show(), so a loop
    // running during the showing could delete it and the pointer would turn null.
    QPointer<QWidget> sibling = new QWidget(&host);
    // The host owns the list and destroys it when it goes out of scope.
    auto *w = new TOrderManagement_f(dm, *folder, kToday, main.get(), &host);
    sibling->deleteLater();
    host.show();
    EXPECT_TRUE(sibling) << "no event loop ran while the host showed";
    // Still empty although the window is shown: the read has been queued but has not run. The next
    // processEvents() brings the row in.
    EXPECT_EQ(w->orGrid1TV1->recordCount(), 0);
    QApplication::processEvents();
    EXPECT_EQ(w->orGrid1TV1->recordCount(), 1);
    EXPECT_EQ(w->windowTitle(), u("발주서관리"));
}

TEST_F(QuoteListTest, DeleteRemovesTheDocumentOrSaysWhyNotAndKeepsEverything)
{
    const int a = document(false, "2025-03-01", customerNo, "가", "N", 1);
    const int b = document(false, "2025-03-02", customerNo, "나", "Y", 2);
    lineOf(false, b, "Y", "B1", "나", "O", 1, 1, 1, 0);
    auto w = open<TOrderManagement_f>();
    EXPECT_EQ(w->orGrid1TV1->model().styleOf(1, 0).background, app::GridStyles().GridStyleChecked.background);

    // The database refuses: the user is told, grids and selection stay.
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    // Makes the database itself reject the delete, the one part of the path the widgets cannot
    // foresee. The exception has to exist before the trigger that names it.
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for balju active before delete as "
                                        "begin exception kv_test_refuse; end"));
    w->chooseRow(1);
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w->ac_del->trigger();
        QApplication::processEvents();
        // One box asks and the second reports the failure. The wording of the second is left open,
        // and the count has to hold before index 0 is read.
        ASSERT_EQ(boxes.texts().size(), 2);
        EXPECT_EQ(boxes.texts()[0], u("정말로 삭제하시겠습까?"));
    }
    EXPECT_EQ(w->orGrid1TV1->recordCount(), 2);
    EXPECT_EQ(w->orGrid2TV1->recordCount(), 1);
    // A refused delete keeps the selection, so the second attempt below works without choosing the
    // row again.
    EXPECT_EQ(w->SelectNO, b);
    EXPECT_EQ(w->cl, u("yes"));

    db::execDirect(db(), QStringLiteral("drop trigger kv_test_refuse"));
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        w->ac_del->trigger();
    }
    EXPECT_EQ(column(*w->orGrid1TV1, "susin"), QStringList{u("가")});
    EXPECT_EQ(w->orGrid2TV1->recordCount(), 0);
    EXPECT_EQ(w->cl, u("no"));
    // The lines have to go with their header, while the neighbouring document stays.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from ba_detail where bad_dno = :d"), {{"d", b}}), 0);
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from balju where ba_no = :d"), {{"d", a}}), 1);
}

TEST_F(QuoteListTest, OrderLinesSortOnlyByTaxType)
{
    const int o = document(false, "2025-03-01", customerNo, "가", "N", 1);
    // Stored as B2 then A1, so sorting by either code or tax type would turn the rows round and be
    // noticed.
    lineOf(false, o, "N", "B2", "나", "I", 1, 1, 1, 0);
    lineOf(false, o, "N", "A1", "가", "O", 1, 1, 1, 0);
    auto w = open<TOrderManagement_f>();
    w->chooseRow(0);
    grid::BandHeader *h = w->orGrid2TV1->bandHeader();
    emit h->sortClicked(w->orGrid2TV1->columnIndex(u("CODE")), Qt::NoModifier);
    // The click on the code column has no effect: still the stored order.
    EXPECT_EQ(column(*w->orGrid2TV1, "CODE"), (QStringList{u("B2"), u("A1")}));
    emit h->sortClicked(w->orGrid2TV1->columnIndex(u("prvat2")), Qt::NoModifier);
    EXPECT_EQ(column(*w->orGrid2TV1, "CODE"), (QStringList{u("A1"), u("B2")}));
    EXPECT_EQ(column(*w->orGrid2TV1, "prvat2"), (QStringList{u("별도"), u("포함")}));
    emit h->sortClicked(w->orGrid2TV1->columnIndex(u("CODE")), Qt::NoModifier);
    EXPECT_EQ(column(*w->orGrid2TV1, "CODE"), (QStringList{u("A1"), u("B2")})) << "the tax-type order stays";
    EXPECT_TRUE(w->grab().save(screenshotPath("order_list.png")));
}

TEST_F(QuoteListTest, DetailWorkbookListsEachDocumentWithItsLines)
{
    const int a = document(true, "2025-03-01", customerNo, "가", "M", 30500);
    const int b = document(true, "2025-03-02", customerNo, "나", "N", 5500);
    lineOf(true, a, "Y", "007", "라면", "O", 2, 10000, 20000, 2000);
    lineOf(true, a, "N", "008", "우유", "I", 1, 5500, 5000, 500);
    lineOf(true, b, "N", "009", "쌀", "N", 3, 1000, 3000, 0);
    auto w = open<TEstimateManagement_f>();
    const QString path = desktop + QStringLiteral("/견적서관리.xlsx");
    QString proposed;
    // Takes the place of the file dialog. It is given the proposed name, and the path it returns
    // is where the workbook goes.
    w->chooseDetailPath = [&](const QString &name) {
        proposed = name;
        return path;
    };
    {
        BoxAnswerer boxes(QMessageBox::No);
        w->ac_excel_all->trigger();
    }
    EXPECT_EQ(proposed, u("견적서관리"));
    const auto sheet = readSheet(path);
    // The headings take rows 1 to 4, counted from 0: title, period, the document captions and the
    // line captions. Data starts at row 5.
    EXPECT_EQ(cellText(sheet, 1, 0), u("견적/수주서"));
    EXPECT_EQ(cellText(sheet, 2, 0), u("조회일 : 2025-01-01 부터 2025-03-20"));
    EXPECT_EQ(cellText(sheet, 3, 0), u("매출여부"));
    EXPECT_EQ(cellText(sheet, 3, 18), u("결제조건"));
    EXPECT_EQ(cellText(sheet, 4, 1), u("매출여부"));
    EXPECT_EQ(cellText(sheet, 4, 12), u("비고"));
    // Document, line, line, document, line.
    EXPECT_EQ(cellText(sheet, 5, 0), u("일부"));
    EXPECT_EQ(cellText(sheet, 5, 4), u("가"));
    // Line rows start one column further right than document rows, so column 0 is empty here and
    // the line's state is in column 1.
    EXPECT_EQ(cellText(sheet, 6, 0), QString());
    EXPECT_EQ(cellText(sheet, 6, 1), u("매출"));
    EXPECT_EQ(cellText(sheet, 7, 4), u("우유"));
    EXPECT_EQ(cellText(sheet, 8, 4), u("나"));
    EXPECT_EQ(cellText(sheet, 9, 4), u("쌀"));
    // Rows 0 to 9: five before the data, then two documents and three lines.
    EXPECT_EQ(sheetRows(sheet), 10);
    // Codes and the amount as text, the line figures as numbers.
    const auto at = [&](int row, int col) { return sheet.at(ref(row, col)); };
    EXPECT_TRUE(at(5, 3).text);
    // As a number the code would lose its leading zeros and read 123; the same goes for product
    // code 007 below.
    EXPECT_EQ(at(5, 3).value, u("000123"));
    EXPECT_TRUE(at(5, 8).text);
    EXPECT_EQ(at(5, 8).value, u("30500"));
    EXPECT_TRUE(at(6, 3).text);
    EXPECT_EQ(at(6, 3).value, u("007"));
    EXPECT_FALSE(at(6, 7).text);
    EXPECT_EQ(at(6, 7).value, u("2"));
    EXPECT_FALSE(at(6, 11).text);
    // The sum of amount and tax, 20000 + 2000.
    EXPECT_EQ(at(6, 11).value, u("22000"));

    // An empty list: the headings alone. A cancelled dialog: no file.
    w->startdate->setDate(QDate(2020, 1, 1));
    w->enddate->setDate(QDate(2020, 1, 2));
    w->btn_view->click();
    // Removed so that the next read cannot pick up the earlier workbook.
    QFile::remove(path);
    {
        BoxAnswerer boxes(QMessageBox::No);
        w->ac_excel_all->trigger();
    }
    // Rows 0 to 4, with no data row after them.
    EXPECT_EQ(sheetRows(readSheet(path)), 5);
    QFile::remove(path);
    // An empty path stands for a cancelled dialog.
    w->chooseDetailPath = [](const QString &) { return QString(); };
    w->ac_excel_all->trigger();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(QuoteListTest, ScreenExportAndPrintOfTheUpperGrid)
{
    document(false, "2025-03-01", customerNo, "가", "N", 1234);
    auto w = open<TOrderManagement_f>();
    const QString path = desktop + QStringLiteral("/발주서 관리.xlsx");
    {
        ReportAnswerer answers(*main->SaveDialog1, path);
        w->ac_excel_screen->trigger();
        EXPECT_EQ(answers.dialogName, u("발주서 관리.xlsx"));
    }
    const auto sheet = readSheet(path);
    bool found = false;
    // The whole sheet is searched, so the test does not depend on which column holds the
    // customer's name.
    for (const auto &[r, c] : sheet)
        found = found || c.value == u("가");
    EXPECT_TRUE(found);

    QString title;
    {
        ReportAnswerer answers(*main->SaveDialog1);
        // Reads the title while the preview is open, since the window is only at hand inside this
        // callback.
        answers.onPreview = [&](report::PreviewWindow &p) { title = p.documentName(); };
        w->ac_print->trigger();
        EXPECT_EQ(answers.previews, 1);
    }
    EXPECT_EQ(title, u("발주서"));
    setRight("da_management_p", "N");
    BoxAnswerer boxes;
    w->ac_print->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
}

// The lower grid's filter and sort choose what the user looks at, never what a document is:
// 수정 loads every stored line in its stored order, and its save keeps the hidden ones.
TEST_F(QuoteListTest, EditLoadsAndSavesEveryStoredLineWhateverTheLowerGridShows)
{
    quotes::registerQuoteEntryWindows();
    for (const bool estimate : {true, false}) {
        SCOPED_TRACE(estimate ? "estimate list" : "purchase-order list");
        const int d = document(estimate, "2025-03-10", customerNo, "한빛상사", "N", 30500);
        lineOf(estimate, d, "N", "P1", "라면", "O", 2, 10000, 20000, 2000);
        lineOf(estimate, d, "N", "P2", "우유", "I", 1, 5500, 5000, 500);
        lineOf(estimate, d, "N", "P3", "쌀", "N", 3, 1000, 3000, 0);
        std::unique_ptr<QuoteListWindow> w;
        if (estimate)
            w = open<TEstimateManagement_f>();
        else
            w = open<TOrderManagement_f>();
        clickRecord(*w->Grid1TV1, 0, "dacode");
        ASSERT_EQ(w->SelectNO, d);
        clickHeader(*w->Grid2TV1, "prvat2");
        ASSERT_EQ(column(*w->Grid2TV1, "CODE"), (QStringList{u("P3"), u("P1"), u("P2")})) << "면세, 별도, 포함";
        // Hides P1 and P3 on top of the changed order. A form filled from the grid would get P2
        // alone, and saving it would lose the other two lines.
        typeFilter(*w->Grid2TV1, "prvat2", "포함");
        ASSERT_EQ(column(*w->Grid2TV1, "CODE"), QStringList{u("P2")});

        // The shown line's price changed, so the save writes the lines again.
        const QStringList loaded = runEntry(w->ac_edt, true, [](quotes::TQuoteEntry &form) {
            // The row is looked up by code because its number in the form's grid should not matter
            // here.
            clickRecord(*form.cxGrid1TV1, form.cxGrid1TV1->model().findRecord(u("cxGrid1TV1CODE"), u("P2")),
                        "cxGrid1TV1CODE");
            form.btn_edt->click();
            auto *price = form.findChild<QAbstractSpinBox *>(QStringLiteral("ced_saledan"));
            price->setFocus();
            price->selectAll();
            QTest::keyClicks(price, QStringLiteral("6000"));
            // Puts the new price into the form's line grid and marks the content as changed. The
            // database is written later, when runEntry() closes the form with its save action.
            form.btn_sav->click();
            EXPECT_EQ(form.ContentEditCheck, u("yes"));
        });
        EXPECT_EQ(loaded, (QStringList{u("P1"), u("P2"), u("P3")}));
        // The lines hidden in the list are still stored, in the old order, and the changed price
        // is on P2.
        EXPECT_EQ(storedCodes(estimate), (QStringList{u("P1"), u("P2"), u("P3")}));
        EXPECT_DOUBLE_EQ(db::scalarDouble(db(), estimate ? u("select ed_dan from es_detail where ed_prcode = 'P2'")
                                                         : u("select bad_dan from ba_detail where bad_prcode = 'P2'")),
                         6000);
        db::execDirect(db(), estimate ? u("delete from estimate") : u("delete from balju"));
    }
    // The print hooks are reached through a free function and would outlast this test, so they are
    // reset to empty.
    quotes::quotePrintHooks() = {};
}

// The copies hand over the document's lines, not the shown ones: the register copy takes the
// ticked lines, hidden or not, and the other copies every line, in the stored order.
TEST_F(QuoteListTest, CopiesTakeTheStoredLinesWhateverTheLowerGridShows)
{
    const int e = document(true, "2025-03-10", customerNo, "한빛상사", "N", 30500);
    lineOf(true, e, "N", "P1", "라면", "O", 2, 10000, 20000, 2000);
    lineOf(true, e, "N", "P2", "우유", "I", 1, 5500, 5000, 500);
    lineOf(true, e, "N", "P3", "쌀", "N", 3, 1000, 3000, 0);
    auto w = open<TEstimateManagement_f>();
    clickRecord(*w->esGrid1TV1, 0, "dacode");
    clickHeader(*w->esGrid2TV1, "prvat2");
    typeFilter(*w->esGrid2TV1, "prvat2", "포함");
    ASSERT_EQ(column(*w->esGrid2TV1, "CODE"), QStringList{u("P2")});
    w->ac_estmate->trigger();
    w->ac_order->trigger();
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].lines, 3) << "견적서로 복사";
    EXPECT_EQ(seen()[1].lines, 3) << "발주서로 복사";
    const std::vector<app::QuoteLine> lines = w->documentLines();
    QStringList codes;
    for (const app::QuoteLine &l : lines)
        codes << l.code;
    EXPECT_EQ(codes, (QStringList{u("P1"), u("P2"), u("P3")}));

    // 매입으로 복사 takes every line, 매출로 등록 the ticked ones: one of them hidden, one unticked.
    DealSeen d = runDeal(w->ac_buy, false);
    // Cancelled, so no purchase is stored; the number of lines handed over is all this step needs.
    EXPECT_EQ(d.lines, 3);
    typeFilter(*w->esGrid2TV1, "prvat2", "");
    // Record 1 is P2, counted in stored order. The filter set next shows P3 alone, so at
    // registration P1 is ticked but hidden and P2 is unticked.
    w->esGrid2TV1->model().setTicked(1, u("CHOICE"), false);
    typeFilter(*w->esGrid2TV1, "prvat2", "면세");
    d = runDeal(w->ac_sale, true);
    EXPECT_EQ(d.lines, 2);
    // P1 with 22000 and P3 with 3000. Had the filter decided, the total would be 3000.
    EXPECT_DOUBLE_EQ(lastDealTotal("A"), 25000);
    const QString today = QDate::currentDate().toString(u("yyyy-MM-dd"));
    EXPECT_EQ(lineStates(e), QStringLiteral("Y:%1 N: Y:%1").arg(today));
}

// Which lower columns filter, sort and group: in the estimate list every one, only the tick
// column never sorts; in the purchase-order list 과세구분 alone.
TEST_F(QuoteListTest, LowerColumnsFilterSortAndGroupAsTheirListAllows)
{
    // The columns to go through, by field name; a filter box is found as "filter_" plus that name,
    // so a renamed field fails at the lookup.
    const QStringList shown{u("CHOICE"), u("YESORNO"), u("FINISHDATE"), u("CODE"), u("PUMMYUNG"), u("GUKUK"),
                            u("DANWI"),  u("prvat2"),  u("SU"),         u("DAN"),  u("GUM"),      u("VAT"),
                            u("SUM"),    u("BIGO")};
    for (const bool estimate : {true, false}) {
        SCOPED_TRACE(estimate ? "estimate list" : "purchase-order list");
        const int d = document(estimate, "2025-03-10", customerNo, "한빛상사", "N", 1);
        lineOf(estimate, d, "N", "B2", "나", "I", 1, 1, 1, 0);
        lineOf(estimate, d, "N", "A1", "가", "O", 1, 1, 1, 0);
        std::unique_ptr<QuoteListWindow> w;
        if (estimate)
            w = open<TEstimateManagement_f>();
        else
            w = open<TOrderManagement_f>();
        grid::Grid &g = *w->Grid2TV1;
        clickRecord(*w->Grid1TV1, 0, "dacode");
        for (const QString &field : shown) {
            SCOPED_TRACE(field.toStdString());
            const QByteArray f = field.toUtf8();
            const bool taxType = field == QLatin1String("prvat2");
            // The tax type column allows everything in both lists. The others follow the list: in
            // the estimate list they filter, group and, apart from the tick column, sort; in the
            // order list they do none of these.
            const bool filters = estimate || taxType;
            const bool sorts = (estimate && field != QLatin1String("CHOICE")) || taxType;
            const bool groups = estimate || taxType;
            QWidget *box = g.findChild<QWidget *>(QStringLiteral("filter_") + field);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isEnabled(), filters);
            // Whether a column sorts or groups is read from its caption menu, which offers an
            // entry only where the action is allowed.
            const QStringList menu = headerMenu(g, f.constData());
            EXPECT_EQ(menu.contains(u("오름차순 정렬")), sorts) << menu.join(u(", ")).toStdString();
            EXPECT_EQ(menu.contains(u("이 열로 그룹")), groups) << menu.join(u(", ")).toStdString();
        }
        // A click on a caption sorts where the column allows it and leaves the order alone elsewhere.
        clickHeader(g, "CODE");
        EXPECT_EQ(column(g, "CODE"), estimate ? (QStringList{u("A1"), u("B2")}) : (QStringList{u("B2"), u("A1")}));
        // Back to the stored order, so the next click starts from a known state.
        g.setSort({});
        clickHeader(g, "prvat2");
        EXPECT_EQ(column(g, "prvat2"), (QStringList{u("별도"), u("포함")}));
        clickHeader(g, "CODE");
        // The second click turns the order round where the column sorts, giving B2 before A1. In
        // the order list both clicks do nothing and the tax type order from before remains.
        clickHeader(g, "CODE");
        EXPECT_EQ(column(g, "CODE"), estimate ? (QStringList{u("B2"), u("A1")}) : (QStringList{u("A1"), u("B2")}));
        // The box of a column that does not filter takes no text.
        auto *code = g.findChild<QLineEdit *>(QStringLiteral("filter_CODE"));
        code->setFocus();
        // Real key strokes, because a disabled box ignores them, whereas the insert() in
        // typeFilter() would write into it all the same. One row is left in the estimate list,
        // both in the order list.
        QTest::keyClicks(code, QStringLiteral("A1"));
        EXPECT_EQ(column(g, "CODE").size(), estimate ? 1 : 2);
        db::execDirect(db(), estimate ? u("delete from estimate") : u("delete from balju"));
    }
}

} // namespace
