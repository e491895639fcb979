#include "../paper/paperfixture.h"
#include "dealloadfixture.h"

#include "app/amountbox.h"
#include "app/mainmenu.h"
#include "invoices/dealload/dealloaderwindow.h"
#include "platform/grid/grid.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

using namespace kovantu;
using namespace kovantu::test;

namespace {

const QString F_CHOICE = QStringLiteral("cxGrid1TV1CHOICE");

// The electronic tax invoice window as the loader sees it: its named widgets and PickTarget.
class FakeHiworks : public QWidget, public app::PickTarget {
public:
    // The loader looks these children up by object name and reads cu_no as a dynamic property, so
    // the names have to match exactly. The side starts on its first entry, 매출, and the radio
    // button starts unchecked. Registration comes last, when the widgets exist.
    explicit FakeHiworks(int customer)
    {
        setObjectName(QStringLiteral("THiworks_f"));
        setProperty("cu_no", customer);
        auto *side = new QComboBox(this);
        side->setObjectName(QStringLiteral("cmb_gubun"));
        side->addItems({QStringLiteral("매출"), QStringLiteral("매입")});
        date = new QDateEdit(QDate(2025, 12, 24), this);
        date->setObjectName(QStringLiteral("dte_date"));
        (new QRadioButton(this))->setObjectName(QStringLiteral("rdo_kind_b"));
        auto *name = new QLineEdit(QStringLiteral("전자상사"), this);
        name->setObjectName(QStringLiteral("ced_Rconame"));
        app::setPickWindow(QStringLiteral("THiworks_f"), this);
    }
    // Clears the global entry, so a loader opened later does not find a destroyed window.
    ~FakeHiworks() override { app::setPickWindow(QStringLiteral("THiworks_f"), nullptr); }
    void setFormValue(const QString &name, const QVariant &value) override { values.emplace_back(name, value); }
    // Stored in the same list as the values, so the order of writes and calls can be checked.
    void callMethod(const QString &name) override { values.emplace_back(QStringLiteral("call"), name); }
    QDateEdit *date;
    std::vector<std::pair<QString, QVariant>> values;
};

class LoaderWindow : public PaperFixture {
protected:
    LoaderWindow() : stored(db()) { invoices::registerDealLoaderWindow(); }
    ~LoaderWindow() override
    {
        // The window goes before its registration is withdrawn, and before the stored deals and
        // the database behind it are torn down.
        loader.reset();
        app::unregisterWindow(QStringLiteral("Tmcfind_f"));
    }

    // Five taxable sale lines of December for the fixture's customer (two of one deal), one of
    // November, one exempt.
    void storeLines()
    {
        stored.add({"2025-12-02", "A", "O", "볼펜", 2, 500, 1000, 100});
        // Taken right after the first line, while it still names that line's deal; the next call
        // passes it on and so puts 연필 into the same deal.
        const int two = stored.lastHeader;
        stored.add({"2025-12-02", "A", "O", "연필", 3, 100, 300, 30}, two);
        stored.add({"2025-12-05", "A", "I", "지우개", 1, 2000, 1818, 182});
        // A return has negative quantity and amounts and comes with kind D; it is listed with the
        // sales and reduces their sums.
        stored.add({"2025-12-09", "D", "O", "볼펜반품", -1, 500, -500, -50});
        stored.add({"2025-12-15", "A", "O", "자", 1, 700, 700, 70});
        stored.add({"2025-11-30", "A", "O", "지난달", 1, 100, 100, 10});
        stored.add({"2025-12-10", "A", "N", "쌀", 1, 900, 900, 0});
        firstDeal = two;
    }
    invoices::Tmcfind_f &openLoader(const QString &caller)
    {
        // Destroys the earlier loader before the tag changes. A reference from a previous call is
        // dead from here on.
        loader.reset();
        // The tag tells the loader which window to serve, so it is set before the loader is built.
        app::callerTags.DealLoadCaller = caller;
        loader = std::make_unique<invoices::Tmcfind_f>(dm, QDate(2025, 12, 31));
        loader->show();
        QApplication::processEvents();
        return *loader;
    }
    invoices::PaperInvoiceForm &paperCaller(bool bill = false)
    {
        // Customer, name and writing date have to be in the form before the loader opens, because
        // it picks them up from there.
        invoices::PaperInvoiceForm &w = open(bill, "TaxManagement");
        w.setFormValue(QStringLiteral("cu_no"), stored.customer);
        w.edt_name->setText(QStringLiteral("받는상사"));
        w.dte_date->setDate(QDate(2025, 12, 24));
        return w;
    }
    void clickGlyph()
    {
        QHeaderView *h = loader->cxGrid1TV1->header();
        const int section = grid::GridViewModel::viewColumn(loader->cxGrid1TV1->columnIndex(F_CHOICE));
        // Centred on the choice column and six pixels above the lower edge of the header, where
        // the caption with its glyph is drawn.
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() - 6);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    void tick(int record)
    {
        grid::Grid *g = loader->cxGrid1TV1;
        QTreeView *v = g->view();
        const QModelIndex i = g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g->columnIndex(F_CHOICE)));
        ASSERT_TRUE(i.isValid());
        // Scrolls first, because the click point is taken from the visible rectangle of the cell.
        // The click toggles, so on a ticked row it would take the tick away.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }

    DealLines stored;
    int firstDeal = 0;
    // Holds one loader at a time. It outlives the transfer, which hides the window, so tests can
    // still look at it afterwards.
    std::unique_ptr<invoices::Tmcfind_f> loader;
};

TEST_F(LoaderWindow, OpensEmptyThenListsTheInvoicesLinesAndTheGlyphTogglesEveryTick)
{
    BoxAnswerer boxes;
    storeLines();
    invoices::PaperInvoiceForm &w = paperCaller();
    EXPECT_TRUE(w.btn_mcfind->isEnabled());
    invoices::Tmcfind_f &l = openLoader("Tax");
    EXPECT_EQ(l.windowTitle(), "거래 불러오기");
    // Opening fills in the criteria but runs no inquiry.
    EXPECT_EQ(l.cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(l.edt_customer->text(), "받는상사");
    EXPECT_EQ(l.edt_taxtype->text(), "과세(포함, 별도)");
    // The month of the date passed in, from its first day to its last.
    EXPECT_EQ(l.startdate->date(), QDate(2025, 12, 1));
    EXPECT_EQ(l.enddate->date(), QDate(2025, 12, 31));
    EXPECT_EQ(l.cmb_etc->currentIndex(), 1); // se_bring "LIST"

    l.btn_view->click();
    // Seven lines are stored: the one of November is outside the period and the exempt one outside
    // the tax class.
    ASSERT_EQ(l.cxGrid1TV1->recordCount(), 5);
    EXPECT_EQ(l.cxGrid1TV1->value(3, "cxGrid1TV1PUMMYUNG").toString(), "볼펜반품");
    EXPECT_EQ(l.cxGrid1TV1->value(2, "cxGrid1TV1과세구분").toString(), "포함");
    EXPECT_EQ(l.lab_count->text(), "5/5");
    // 1,000 + 300 + 1,818 - 500 + 700 = 3,318 in supply, and 100 + 30 + 182 - 50 + 70 = 332 in
    // tax.
    EXPECT_DOUBLE_EQ(l.ced_sumgum->value(), 3318); // the return reduces the sums
    EXPECT_DOUBLE_EQ(l.ced_sumvat->value(), 332);
    EXPECT_DOUBLE_EQ(l.ced_sum->value(), 3650);

    clickGlyph();
    EXPECT_EQ(l.lab_count->text(), "0/5");
    EXPECT_DOUBLE_EQ(l.ced_sum->value(), 0);
    for (int r : {0, 2, 4})
        tick(r);
    EXPECT_EQ(l.lab_count->text(), "3/5");
    EXPECT_DOUBLE_EQ(l.ced_sumgum->value(), 1000 + 1818 + 700);
    // Starts from three of five ticked: a click on the glyph sets the whole column instead of
    // inverting each row, so the count is 5/5 and not 2/5.
    clickGlyph();
    EXPECT_EQ(l.lab_count->text(), "5/5");

    l.grab().save(screenshotPath("deal_line_loader.png"));

    // The zero-rated invoice lists only zero-rated lines; the bill only exempt ones.
    w.rdo_kind_b->click();
    invoices::Tmcfind_f &z = openLoader("Tax");
    EXPECT_EQ(z.edt_taxtype->text(), "영세");
    z.btn_view->click();
    EXPECT_EQ(z.cxGrid1TV1->recordCount(), 0);
    // The bill window takes over as caller; only the customer is set, which is enough for the
    // inquiry.
    open(true, "TaxManagement").setFormValue(QStringLiteral("cu_no"), stored.customer);
    invoices::Tmcfind_f &b = openLoader("TaxE");
    EXPECT_EQ(b.edt_taxtype->text(), "면세");
    b.btn_view->click();
    ASSERT_EQ(b.cxGrid1TV1->recordCount(), 1);
    EXPECT_EQ(b.cxGrid1TV1->value(0, "cxGrid1TV1PUMMYUNG").toString(), "쌀");
}

TEST_F(LoaderWindow, FiveListedLinesBecomeOneSummarySlotOfTheWritingDateAndKeyTheirDeals)
{
    BoxAnswerer boxes;
    storeLines();
    invoices::PaperInvoiceForm &w = paperCaller();
    invoices::Tmcfind_f &l = openLoader("Tax");
    l.btn_view->click();
    l.btn_texhand->click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_FALSE(l.isVisible());
    // List mode is in force, but five lines exceed the four slots of the paper, so they fold into
    // the first slot under the writing date.
    EXPECT_EQ(text("edt_jaepum1"), "볼펜 외4");
    EXPECT_EQ(text("edt_date11") + text("edt_date12"), "1224");
    EXPECT_EQ(text("ced_won1"), "3,318");
    EXPECT_EQ(text("ced_tax1"), "332");
    // A folded slot has no quantity of its own and shows 0.
    EXPECT_EQ(text("edt_su1"), "0");
    EXPECT_EQ(text("edt_jaepum2"), "");
    // ApplyAmount ran: the totals and the digit boxes follow the slots.
    EXPECT_EQ(text("ced_handsum"), "3,650");
    EXPECT_EQ(digits("Edt_gong", 10), "3 3 1 8");
    // Four deals, the one of two lines once.
    EXPECT_EQ(w.taxList.size(), 4);
    // The key of the deal with two lines, 볼펜 and 연필, appears once, which is why five lines give
    // four keys.
    EXPECT_TRUE(w.taxList.contains(QString::number(firstDeal)));
}

TEST_F(LoaderWindow, ListedLinesKeepTheirDealDatesAndARefusedTransferKeepsTheCallersDeals)
{
    BoxAnswerer boxes;
    storeLines();
    invoices::PaperInvoiceForm &w = paperCaller();
    // A key left from an earlier transfer, there to show what a refusal keeps and what a success
    // replaces.
    w.taxList = QStringList{"777"};
    invoices::Tmcfind_f &l = openLoader("Tax");
    l.btn_view->click();
    // The lines come ticked, so one click on the glyph clears them and the transfer has nothing to
    // take.
    clickGlyph();
    l.btn_texhand->click();
    EXPECT_EQ(boxes.texts(), QStringList{invoices::kNothingToTransfer});
    EXPECT_TRUE(l.isVisible());
    EXPECT_EQ(w.taxList, QStringList{"777"});
    EXPECT_EQ(text("edt_jaepum1"), "");

    tick(1);
    tick(2);
    l.btn_texhand->click();
    EXPECT_EQ(text("edt_jaepum1"), "연필");
    EXPECT_EQ(text("edt_date11") + text("edt_date12"), "1202");
    EXPECT_EQ(text("edt_jaepum2"), "지우개");
    EXPECT_EQ(text("edt_date21") + text("edt_date22"), "1205");
    EXPECT_EQ(text("ced_won2"), "1,818");
    // 연필 brings 300 + 30 and 지우개 1,818 + 182, which makes 2,330.
    EXPECT_EQ(text("ced_handsum"), "2,330");
    EXPECT_EQ(w.taxList.size(), 2);
    // A successful transfer replaces the caller's deal keys instead of adding to them.
    EXPECT_FALSE(w.taxList.contains("777"));

    window->grab().save(screenshotPath("paper_invoice_after_loader.png"));
}

TEST_F(LoaderWindow, LinesOfDealsAlreadyInvoicedStartUntickedAndMarked)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    storeLines();
    paperCaller();
    invoices::Tmcfind_f &l = openLoader("Tax");
    l.btn_view->click();
    // The first two deals (볼펜 and 연필 of one deal, 지우개 of another) go on the invoice.
    clickGlyph();
    for (int r : {0, 1, 2})
        tick(r);
    l.btn_texhand->click();
    // Stores the invoice, which is what marks its deals as issued for the next inquiry.
    window->ac_extExecute();
    ASSERT_EQ(rows("select count(*) from tex"), 1);

    // A second invoice for the same customer: the invoiced lines wait for a deliberate tick.
    invoices::PaperInvoiceForm &again = paperCaller();
    // Replaces the loader held so far; the reference l above must not be used after this.
    invoices::Tmcfind_f &next = openLoader("Tax");
    next.btn_view->click();
    ASSERT_EQ(next.cxGrid1TV1->recordCount(), 5);
    QStringList seen;
    for (int r = 0; r < 5; ++r)
        seen << next.cxGrid1TV1->value(r, "cxGrid1TV1PUMMYUNG").toString() + ":"
                    + (next.cxGrid1TV1->value(r, F_CHOICE).toBool() ? "ticked" : "unticked") + ":"
                    + next.cxGrid1TV1->value(r, "cxGrid1TV1ISSUED").toString();
    EXPECT_EQ(seen, (QStringList{"볼펜:unticked:발행", "연필:unticked:발행", "지우개:unticked:발행",
                                 "볼펜반품:ticked:", "자:ticked:"}));
    EXPECT_EQ(next.lab_count->text(), "2/5");
    // The sums follow the ticks, so the two open lines alone give 200 and the issued ones add
    // nothing.
    EXPECT_DOUBLE_EQ(next.ced_sumgum->value(), -500 + 700);
    next.grab().save(screenshotPath("deal_line_loader_after_invoice.png"));

    // Unticked they stay out; ticked on purpose they come in like any line.
    tick(2);
    next.btn_texhand->click();
    // The slots follow the order of the grid, not the order of ticking: 지우개 was ticked last but
    // stands above the other two.
    EXPECT_EQ(text("edt_jaepum1"), "지우개");
    EXPECT_EQ(text("edt_jaepum2"), "볼펜반품");
    EXPECT_EQ(text("edt_jaepum3"), "자");
    EXPECT_EQ(text("edt_jaepum4"), "");
    // Three lines of three different deals; the deal of 볼펜 and 연필 stayed unticked and is not
    // keyed.
    EXPECT_EQ(again.taxList.size(), 3);
}

TEST_F(LoaderWindow, ABillInSummaryModeTakesTheLinesTotal)
{
    BoxAnswerer boxes;
    // Set before the loader opens, because it takes its initial listing mode from the settings.
    setSettings({{"se_bring", "..외"}});
    stored.add({"2025-12-03", "A", "N", "쌀", 1, 900, 900, 0});
    stored.add({"2025-12-04", "A", "N", "보리", 1, 450.5, 450.5, 0});
    paperCaller(true);
    invoices::Tmcfind_f &l = openLoader("TaxE");
    EXPECT_EQ(l.cmb_etc->currentIndex(), 0);
    l.btn_view->click();
    l.btn_texhand->click();
    // Two lines would fit the slots, but summary mode folds them all the same. The amounts are 900
    // + 450.5 = 1,350.5, and the fraction is kept on paper.
    EXPECT_EQ(text("edt_jaepum1"), "쌀 외1");
    EXPECT_EQ(text("ced_won1"), "1,350.5");
    EXPECT_EQ(text("ced_handsum"), "1,350.5");
}

TEST_F(LoaderWindow, AnElectronicWindowIsRefusedSeventeenListedLinesAndGetsOneSummaryRowOtherwise)
{
    // The dates run from 2025-11-10 to 2025-11-26, a different month from the writing date of 24
    // December, so each of the 17 lines raises the month question.
    for (int i = 0; i < 17; ++i)
        stored.add({QStringLiteral("2025-11-%1").arg(i + 10), "A", "O", QStringLiteral("품목%1").arg(i + 1), 1, 10.5,
                    10.5, 1.05});
    FakeHiworks e(stored.customer);
    {
        BoxAnswerer yes(QMessageBox::Yes);
        invoices::Tmcfind_f &l = openLoader("Hiworks");
        EXPECT_EQ(l.edt_customer->text(), "전자상사");
        // The loader starts on 1 December, so the period has to be widened to reach the November
        // lines.
        l.startdate->setDate(QDate(2025, 11, 1));
        l.btn_view->click();
        ASSERT_EQ(l.cxGrid1TV1->recordCount(), 17);
        l.btn_texhand->click();
        ASSERT_EQ(yes.texts().size(), 2);
        // The month question comes first and the row limit is checked after its answer. Yes does
        // not get around the limit, and the caller receives nothing.
        EXPECT_EQ(yes.texts()[0], invoices::monthQuestionText(17));
        EXPECT_EQ(yes.texts()[1], invoices::tooManyRowsText(false));
        EXPECT_TRUE(e.values.empty());
        EXPECT_TRUE(l.isVisible());
    }
    {
        // The summary mode, chosen for this window only.
        BoxAnswerer no(QMessageBox::No);
        // The same loader as above: the refusal left it open with its lines and ticks in place.
        invoices::Tmcfind_f &l = *loader;
        l.cmb_etc->setCurrentIndex(0);
        // Called directly, because setting the index from code opens no list and therefore closes
        // none.
        l.cmb_etcCloseUp(0);
        // No to the question leaves the stored setting at "LIST", yet the transfer below already
        // works in summary mode.
        EXPECT_EQ(app::Settings(dm.InfoData1).text(QStringLiteral("se_bring")), "LIST");
        l.btn_texhand->click();
        EXPECT_FALSE(l.isVisible());
    }
    ASSERT_EQ(e.values.size(), 3u);
    // The one summary row still stands for 17 deals, and each of them is keyed.
    EXPECT_EQ(e.values[0].second.toStringList().size(), 17);
    const QVariantList rows = e.values[1].second.toList();
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap r = rows[0].toMap();
    EXPECT_EQ(r["pummyung"].toString(), "품목1 외16");
    EXPECT_EQ(r["wol"].toString() + r["il"].toString(), "1110"); // answered No: the deal's date
    // 17 × 10.5 = 178.5 lies exactly halfway and goes to the even 178. The tax, 17 × 1.05, and the
    // sum, 17 × 11.55, are not halves and round to the nearest whole number.
    EXPECT_DOUBLE_EQ(r["gum"].toDouble(), 178);                  // 178.5 to even
    EXPECT_DOUBLE_EQ(r["vat"].toDouble(), 18);                   // 17.85
    EXPECT_DOUBLE_EQ(r["sum"].toDouble(), 196);                  // 196.35
    EXPECT_EQ(e.values[2].second.toString(), "CalcTaxAll");
}

TEST_F(LoaderWindow, AListingModeChangeAnsweredYesIsStoredAndReloaded)
{
    paperCaller();
    invoices::Tmcfind_f &l = openLoader("Tax");
    {
        BoxAnswerer yes(QMessageBox::Yes);
        l.cmb_etc->setCurrentIndex(0);
        // Stands for the user closing the list after the new choice; this is the step that asks
        // whether to store it.
        l.cmb_etcCloseUp(0);
        EXPECT_EQ(yes.texts(), QStringList{invoices::kListingModeQuestion});
    }
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select se_bring from myinfo")), "..외");
    // The copy of the settings held in memory has to follow the table, otherwise the next window
    // would open with the old mode.
    EXPECT_EQ(app::Settings(dm.InfoData1).text(QStringLiteral("se_bring")), "..외");
    {
        // Closing on the same choice asks nothing.
        BoxAnswerer none;
        // The choice now equals the stored one, so there is nothing to ask.
        l.cmb_etcCloseUp(0);
        EXPECT_TRUE(none.texts().isEmpty());
    }
}

TEST_F(LoaderWindow, AListingModeThatCannotBeStoredSaysSoAndStillGovernsTheWindow)
{
    db::execDirect(db(), "create exception test_fail 'test failure'");
    // Raises only when se_bring itself changes, so other updates of the settings row go through
    // while the test runs.
    db::execDirect(db(), "create trigger myinfo_test_fail for myinfo before update as begin"
                         " if (new.se_bring <> old.se_bring) then exception test_fail; end");
    paperCaller();
    invoices::Tmcfind_f &l = openLoader("Tax");
    BoxAnswerer yes(QMessageBox::Yes);
    l.cmb_etc->setCurrentIndex(0);
    l.cmb_etcCloseUp(0);
    // The question comes first, then the message that the answer could not be stored.
    EXPECT_EQ(yes.texts(), (QStringList{invoices::kListingModeQuestion, invoices::kSettingNotSaved}));
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select se_bring from myinfo")), "LIST");
    // The table still says "LIST", but the choice made in the open window holds for that window.
    EXPECT_EQ(l.listingMode(), invoices::ListingMode::Summary);
}

} // namespace
