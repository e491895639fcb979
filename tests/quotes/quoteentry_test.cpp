// The estimate and purchase-order entry forms through their widgets: line amounts, the total in
// words, scanned products, the line grid's keys, the opening modes, the closing actions and their
// failures.

#include "quotes/quotefixture.h"

#include "deals/entry/lineamount.h"
#include "deals/entry/productchoice.h"
#include "platform/text/cp949.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <stdexcept>

using namespace kovantu;
using quotes::TEstimate_f;
using quotes::TOrder_f;

namespace {

// Base of the tests below: it adds two readers to the fixture, the number in a named box and the
// text of the first tab. The tests set rows and settings first, open a window, work it by keys and
// widget calls, then compare widgets, window->lines and the stored rows. Parameterised suites
// derive from it so that they share the same helpers.
class QuoteEntry : public test::QuoteFixture {
protected:
    double box(const char *name) { return w<QDoubleSpinBox>(name)->value(); }
    // The first tab's title is where the form shows the document total, in words and in digits.
    QString caption() { return window->cxPageControl1->tabText(0); }
};

// ---------------------------------------------------------------- line amounts

struct AmountCase {
    // Quantity and price are kept as text because they are typed into the boxes key by key; a
    // double would skip the parsing that is under test.
    const char *su, *dan;
    int tax; // 0 포함, 1 별도, 2 면세
    // The rounding words for the line total and for the VAT, written into the settings row before
    // the window opens.
    const char *total, *vat;
    // Expected supply amount, VAT and total. In the rows below, supply plus VAT gives the total,
    // also for a negative quantity: -1235 - 124 = -1359.
    double supply, vatAmount, sum;
};

// GoogleTest finds PrintTo by the namespace of its argument and uses it to name the parameter in a
// failure, so it has to stay beside the struct. Without it the failure shows raw bytes.
void PrintTo(const AmountCase &c, std::ostream *os)
{
    *os << c.su << "x" << c.dan << " tax " << c.tax;
}

class LineAmounts : public QuoteEntry, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(LineAmounts, QuantityPriceAndTaxTypedIntoTheBoxesGiveTheAmounts)
{
    const AmountCase c = GetParam();
    // The rounding words are Korean, so they go through fromUtf8; QLatin1String, used for the
    // digits further down, would garble them.
    settings(qPrintable(QStringLiteral("ki_sosu_su = '2', ki_sosu_dan = '2', ki_total_handle = '%1', ki_vat_handle = '%2'")
                            .arg(QString::fromUtf8(c.total), QString::fromUtf8(c.vat))));
    open();
    // The tax type is set before the typing, so the amounts worked out from quantity and price
    // already use it.
    w<QComboBox>("cmb_tax")->setCurrentIndex(c.tax);
    type(w("ced_salesu"), QLatin1String(c.su));
    type(w("ced_saledan"), QLatin1String(c.dan));
    // The price box must still hold the typed decimals. If 333.33 were cut to 333, the amounts
    // below would be wrong for another reason than the rounding under test.
    EXPECT_EQ(box("ced_saledan"), QString::fromUtf8(c.dan).toDouble());
    EXPECT_EQ(box("ced_salegum"), c.supply);
    EXPECT_EQ(box("ced_salevat"), c.vatAmount);
    EXPECT_EQ(box("ced_salesum"), c.sum);
}

// Row by row: 3 x 333.33 = 999.99 rounds to 1000 with the tax inside, 1000 / 11 gives 91 VAT and
// leaves 909. -2 x 617.5 = -1235, whose VAT of -123.5 rounds away from zero to -124. 0.29 x 100 is
// a hair under 29 in binary doubles, so a bare truncation would give 28. 7 x 1250 has a VAT of
// exactly 875, which truncation must not lower.
INSTANTIATE_TEST_SUITE_P(Boxes, LineAmounts,
                         ::testing::Values(AmountCase{"3", "333.33", 0, "반올림", "반올림", 909, 91, 1000},
                                           AmountCase{"-2", "617.5", 1, "반올림", "반올림", -1235, -124, -1359},
                                           AmountCase{"0.29", "100", 2, "버림", "반올림", 29, 0, 29},
                                           AmountCase{"7", "1250", 1, "반올림", "버림", 8750, 875, 9625}));

TEST_F(QuoteEntry, HandCorrectedVatSetsTheTotalAndAChoiceOutsideTheListLeavesTheAmounts)
{
    open();
    w<QComboBox>("cmb_tax")->setCurrentIndex(1);
    type(w("ced_salesu"), QStringLiteral("2"));
    type(w("ced_saledan"), QStringLiteral("1000"));
    // 2 x 1000 with 10% on top: 2000 + 200. The starting point has to be right, or the corrected
    // figures below prove nothing.
    ASSERT_EQ(box("ced_salesum"), 2200);
    type(w("ced_salevat"), QStringLiteral("150"));
    w("edt_bigo")->setFocus(); // leaving the VAT box
    // The corrected VAT changes only the total: the supply amount stays 2000 and 2000 + 150 makes
    // 2150.
    EXPECT_EQ(box("ced_salegum"), 2000);
    EXPECT_EQ(box("ced_salesum"), 2150);

    // Index -1 is Qt's "nothing selected". With a tax type the new quantity would give a supply
    // amount of 5 x 1000 = 5000; without one, the amounts of the previous quantity stand, the
    // hand-corrected VAT included.
    w<QComboBox>("cmb_tax")->setCurrentIndex(-1);
    type(w("ced_salesu"), QStringLiteral("5"));
    EXPECT_EQ(box("ced_salegum"), 2000) << "no tax type: the boxes stay";
    EXPECT_EQ(box("ced_salesum"), 2150);
}

TEST_F(QuoteEntry, TheTotalOfTheLinesReadsInKoreanWordsOnThePage)
{
    open();
    // The last argument is the tax index. With 0 the tax is inside, so 3 x 1001 stays 3003; with 1
    // it is added, so 10 x 12500 = 125000 becomes 137500. Together they make 140503.
    typeLine(QStringLiteral("볼트"), QStringLiteral("3"), QStringLiteral("1001"), 0);
    typeLine(QStringLiteral("너트"), QStringLiteral("10"), QStringLiteral("12500"), 1);
    ASSERT_EQ(window->lines.size(), 2u);
    EXPECT_EQ(window->lines[0].sum, 3003);
    EXPECT_EQ(window->lines[1].sum, 137500);
    EXPECT_EQ(box("ced_allgum"), 140503);
    // The digits carry a single backslash, which Korean fonts draw as the won sign.
    EXPECT_EQ(caption(), QStringLiteral("금액 : 일십사만오백삼원정(\\140,503)"));
    // The footer under the product name column counts the lines.
    EXPECT_EQ(window->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1PUMMYUNG")), QStringLiteral("2"));
}

// ---------------------------------------------------------------- scanned products

struct ScanCase {
    // Selects the form to open: the order form when true, the estimate form when false. The same
    // setting leads to different prices on the two.
    bool order;
    const char *source;
    // Expected quantity, price and tax index after the scan. The quantity is part of the
    // expectation because some price sources bring their own instead of 1.
    double su, dan;
    int tax;
};

void PrintTo(const ScanCase &c, std::ostream *os)
{
    *os << (c.order ? "order " : "estimate ") << c.source;
}

class Scan : public QuoteEntry, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(Scan, ABarcodeFillsTheLineByThePriceSource)
{
    const ScanCase c = GetParam();
    settings(qPrintable(QStringLiteral("ki_maechul_dan = '%1'").arg(QString::fromUtf8(c.source))));
    // Two sale lines on one date: the larger line key wins; a purchase line is the other side.
    for (const auto &[no, su, dan, vat] : {std::tuple{10, 4, 950, "O"}, std::tuple{12, 2, 930, "N"}})
        db::exec(db(), QStringLiteral("insert into maechul (ch_no, ch_date, ch_gbcode_first, ch_cu_no, ch_pr_no, "
                                      "ch_salesu, ch_saledan, ch_vat) values (:no, '2025-02-01', 'A', :cu, :pr, :su, "
                                      ":dan, :vat)"),
                 {{"no", no}, {"cu", customer}, {"pr", product}, {"su", su}, {"dan", dan}, {"vat", QLatin1String(vat)}});
    // The special price is stored for deal type B only, with its own quantity of 5. An order picks
    // it up; an estimate finds nothing on its side and has to fall back to the registered price.
    db::exec(db(), QStringLiteral("insert into assignmentprice (ap_cuno, ap_prno, ap_qty, ap_price, ap_typetax, "
                                  "ap_typedeal) values (:cu, :pr, 5, 700, 'I', 'B')"),
             {{"cu", customer}, {"pr", product}});
    if (c.order)
        open<TOrder_f>();
    else
        open<TEstimate_f>();
    // The customer and price level are written as a picker would write them, without opening one.
    // They come before the scan, because the price looked up depends on both.
    app::PickWriter(window.get()).formValue(QStringLiteral("cu_no"), customer);
    app::PickWriter(window.get()).formValue(QStringLiteral("clas"), QStringLiteral("C"));
    type(w("edt_prbarcode"), QStringLiteral("8801"));
    enter(w("edt_prbarcode"));
    EXPECT_EQ(w<QLineEdit>("edt_pummyung")->text(), QStringLiteral("볼트"));
    EXPECT_EQ(window->pr_no, product);
    EXPECT_EQ(box("ced_salesu"), c.su);
    EXPECT_EQ(box("ced_saledan"), c.dan);
    EXPECT_EQ(w<QComboBox>("cmb_tax")->currentIndex(), c.tax);
    // The barcode box is emptied for the next scan, and the cursor waits in the quantity, the
    // value most likely to be changed.
    EXPECT_TRUE(w<QLineEdit>("edt_prbarcode")->text().isEmpty());
    EXPECT_EQ(focused(), w("ced_salesu"));
}

INSTANTIATE_TEST_SUITE_P(PriceSources, Scan,
                         ::testing::Values(ScanCase{false, "등록단가", 1, 850, 0},
                                           ScanCase{false, "이전단가", 2, 930, 2},
                                           ScanCase{false, "전용단가", 1, 850, 0},
                                           ScanCase{true, "등록단가", 1, 600, 0},
                                           ScanCase{true, "전용단가", 5, 700, 0}));

TEST_F(QuoteEntry, AnUnknownBarcodeIsReportedAndClearsTheEntry)
{
    open();
    // Text already in the entry, so that the check below can tell a cleared entry from one that
    // was empty from the start.
    type(w("edt_pummyung"), QStringLiteral("쓰던 글"));
    type(w("edt_prbarcode"), QStringLiteral("0000"));
    test::BoxAnswerer boxes;
    enter(w("edt_prbarcode"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("찾으려는 품목이 없습니다.")});
    EXPECT_TRUE(w<QLineEdit>("edt_pummyung")->text().isEmpty());
    EXPECT_TRUE(w<QLineEdit>("edt_prbarcode")->text().isEmpty());
    // The message box took the activation from the window. Qt reports a focus widget only for an
    // active window, so it is activated again before the focus is read.
    activate();
    EXPECT_EQ(focused(), w("edt_prbarcode"));
}

// ---------------------------------------------------------------- the line grid

TEST_F(QuoteEntry, DeleteAndEditActOnTheFocusedLine)
{
    open();
    for (const char *name : {"하나", "둘", "셋"})
        typeLine(QString::fromUtf8(name), QStringLiteral("1"), QStringLiteral("100"));
    grid::Grid *g = window->cxGrid1TV1;
    g->focusRecord(0);
    activate();
    QTest::keyClick(g->view(), Qt::Key_Down); // no click: the keys alone move the cursor
    ASSERT_EQ(g->currentRecord(), 1);
    key(Qt::Key_F8);
    EXPECT_EQ(w<QLineEdit>("edt_pummyung")->text(), QStringLiteral("둘")) << "수정 loads the focused line";
    type(w("ced_saledan"), QStringLiteral("200"));
    key(Qt::Key_F3);
    // F3 after F8 writes back to the line that was loaded: there are still three lines, and the
    // middle one has the new price. A line added instead would make four.
    ASSERT_EQ(window->lines.size(), 3u);
    EXPECT_EQ(window->lines[1].dan, 200);

    g->focusRecord(2);
    // Answers the question that F9 asks before it deletes. The third line goes, and the other two
    // keep their order.
    test::BoxAnswerer yes(QMessageBox::Yes);
    key(Qt::Key_F9);
    ASSERT_EQ(window->lines.size(), 2u);
    EXPECT_EQ(window->lines[0].pummyung, QStringLiteral("하나"));
    EXPECT_EQ(window->lines[1].pummyung, QStringLiteral("둘"));
}

TEST_F(QuoteEntry, ZeroQuantityAsksAndNoKeepsTheEntry)
{
    open();
    // Ticked, the box lets a product name be typed by hand, with no registered product behind it.
    // The line then carries product number 0, as checked at the end.
    window->findChild<QCheckBox *>(QStringLiteral("cb_pummyung"))->setChecked(true);
    type(w("edt_pummyung"), QStringLiteral("볼트"));
    type(w("ced_saledan"), QStringLiteral("100"));
    {
        // The answerer lives in its own block so that it is gone before the one answering Yes is
        // set up.
        test::BoxAnswerer no(QMessageBox::No);
        key(Qt::Key_F3);
        EXPECT_EQ(no.texts(), QStringList{QStringLiteral(
                                  "수량이 입력되지 않았습니다. 수량이 0개인 상태로 계속 작업을 하시겠습니까?")});
    }
    EXPECT_TRUE(window->lines.empty());
    activate();
    EXPECT_EQ(focused(), w("ced_salesu"));
    // The second F3 repeats the save with nothing typed in between, so the line can only come from
    // the entry that No left in place.
    test::BoxAnswerer yes(QMessageBox::Yes);
    key(Qt::Key_F3);
    ASSERT_EQ(window->lines.size(), 1u);
    EXPECT_EQ(window->lines[0].su, 0);
    EXPECT_EQ(window->lines[0].prno, 0) << "a product typed by hand";
}

TEST_F(QuoteEntry, TextBoxesAreHeldToTheirStoredWidths)
{
    open();
    // A Hangul syllable takes two bytes in CP949. A 30-byte field therefore holds 15 of the 35
    // syllables, while the telephone box holds 30 one-byte digits.
    const QString syllables = QString(35, QChar(0xAC00)); // 가 × 35
    type(w("edt_susin"), syllables);
    EXPECT_EQ(w<QLineEdit>("edt_susin")->text(), QString(15, QChar(0xAC00)));
    type(w("edt_tel1"), QString(40, u'1'));
    EXPECT_EQ(w<QLineEdit>("edt_tel1")->text().size(), 30);
}

// ---------------------------------------------------------------- keys

TEST_F(QuoteEntry, EnterMovesThroughTheEstimateHeader)
{
    open();
    w<QCheckBox>("cb_susin")->setChecked(true); // a recipient typed by hand opens no picker
    // Set only so that the last check can see it dropped; no picker was used here.
    window->cu_no = customer;
    const std::vector<std::pair<const char *, const char *>> chain{
        {"cmb_kbgubun", "dte_date"},   {"dte_date", "dte_delivery"}, {"dte_delivery", "edt_susin"},
        {"edt_susin", "edt_reference"}, {"edt_reference", "edt_tel1"}, {"edt_tel1", "edt_fax"},
        {"edt_fax", "btn_add"},         {"edt_msg1", "edt_msg2"},     {"edt_msg4", "edt_damdang"},
        {"edt_handphon", "edt_mail"},   {"edt_danwi", "ced_salesu"},  {"ced_salesu", "ced_saledan"},
        {"ced_saledan", "edt_bigo"}};
    for (const auto &[from, to] : chain) {
        // Focus is set afresh for each pair, so the pairs need not join up, and one wrong step
        // does not make the following ones fail too.
        w(from)->setFocus();
        enter(w(from));
        EXPECT_EQ(focused(), w(to)) << from;
    }
    EXPECT_EQ(window->cu_no, 0) << "Enter in a ticked recipient drops the customer";
}

TEST_F(QuoteEntry, TheOrderFormsOwnKeysAndTaxRecompute)
{
    open<TOrder_f>();
    activate();
    EXPECT_EQ(focused(), w("edt_susin"));
    w("edt_reference")->setFocus();
    enter(w("edt_reference"));
    EXPECT_EQ(focused(), w("btn_add"));
    // The date is typed as bare digits, and completing it moves the focus on without Enter.
    type(w("dte_delivery"), QStringLiteral("20250320"));
    EXPECT_EQ(focused(), w("edt_prbarcode")) << "a date change goes to the first product field";

    auto *tax = w<QComboBox>("cmb_tax");
    tax->setCurrentIndex(1);
    type(w("ced_salesu"), QStringLiteral("2"));
    type(w("ced_saledan"), QStringLiteral("1000"));
    ASSERT_EQ(box("ced_salesum"), 2200);
    // Changing the index from code stands for moving through the open list. The exempt total of
    // 2000 may appear only once the list has closed, which showPopup and hidePopup bring about.
    tax->setCurrentIndex(2);
    EXPECT_EQ(box("ced_salesum"), 2200) << "the order waits for the list to close";
    tax->showPopup();
    tax->hidePopup();
    EXPECT_EQ(box("ced_salesum"), 2000);

    w("edt_bigo")->setFocus();
    enter(w("edt_bigo"));
    EXPECT_EQ(focused(), w("btn_sav"));
    EXPECT_TRUE(window->lines.empty()) << "Enter in the note saves no line on the order";
}

TEST_F(QuoteEntry, AnOrderCopiedFromAnEstimateHasEveryLineOpenAndTodaysDate)
{
    test::FakeQuoteList estimates;
    // The estimate is stored as done, document and lines alike. Open lines in the order therefore
    // show that the states were reset and not copied.
    storeDocument(quotes::estimateSide(), estimates, 2, QStringLiteral("Y"), QStringLiteral("Y"));
    open<TOrder_f>(QStringLiteral("EstimateOrder"));
    // The order starts as a new document, state ins, although it was filled from a stored one;
    // saving it must not touch the estimate.
    EXPECT_EQ(window->InputState, QStringLiteral("ins"));
    EXPECT_EQ(w<QLineEdit>("dte_date")->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(w<QLineEdit>("edt_msg3")->text(), QStringLiteral("m3"));
    ASSERT_EQ(window->lines.size(), 2u);
    for (const quotes::QuoteLineRow &l : window->lines) {
        EXPECT_EQ(l.state, QStringLiteral("N"));
        EXPECT_TRUE(l.nabdate.isEmpty());
    }
    // Quantity and note do come over from the estimate, unlike state and delivery date.
    EXPECT_EQ(window->lines[1].su, 2);
    EXPECT_EQ(window->lines[1].bigo, QStringLiteral("비고2"));
}

// ---------------------------------------------------------------- closing checks

TEST_F(QuoteEntry, ClosingChecksDateThenRecipientAndAnEmptyNewEstimateJustCloses)
{
    open();
    w<QLineEdit>("dte_date")->clear();
    {
        test::BoxAnswerer boxes;
        // Ctrl+N stores and goes on to the next document. Date and recipient are both empty here,
        // but only the date is reported: the checks stop at the first failure.
        key(Qt::CTRL | Qt::Key_N);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("작성일을 입력하지 않았습니다. 작성일을 입력하세요.")});
    }
    activate();
    EXPECT_EQ(focused(), w("dte_date"));
    type(w("dte_date"), QStringLiteral("20250307"));
    {
        test::BoxAnswerer boxes;
        key(Qt::CTRL | Qt::Key_N);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("수신처를 입력하지 않았습니다. 수신처를 입력하세요.")});
    }
    activate();
    EXPECT_EQ(focused(), w("edt_susin"));

    test::BoxAnswerer none;
    // The recipient is still empty, which Ctrl+N has just refused. Ctrl+S on a new estimate
    // without lines skips that check, closes without a message and stores nothing.
    key(Qt::CTRL | Qt::Key_S);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(none.texts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate")), 0);
}

// ---------------------------------------------------------------- a whole estimate

// Chooses the product with `code` in the product chooser as soon as it shows; a chooser that
// does not list it within a few seconds is closed without a choice.
void chooseProductWhenShown(const QString &code, int tries = 100)
{
    // The timer is armed before the key that opens the chooser and fires from the event loop, so
    // it works even while the chooser keeps control. Each round waits 50 ms and hands on one try
    // less, which from 100 makes about five seconds.
    QTimer::singleShot(50, [code, tries] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<app::TProductChoice_f *>(top); c && c->isVisible()) {
                grid::Grid *g = c->pcGrid1TV1;
                for (int r = 0; r < g->recordCount(); ++r)
                    if (g->value(r, app::TProductChoice_f::field(QStringLiteral("pcGrid1TV1"), "CODE")).toString() == code) {
                        // The row is focused first because Return chooses the current one. The
                        // return that follows ends the polling, so no further round is armed.
                        g->focusRecord(r);
                        QTest::keyClick(g->view(), Qt::Key_Return);
                        return;
                    }
                // The list may still be filling in the earlier rounds, so a missing code counts as
                // a failure only at the last try. Closing the chooser gives control back to the
                // test.
                if (tries == 0) {
                    ADD_FAILURE() << "the chooser does not list " << code.toStdString();
                    return c->reject();
                }
            }
        chooseProductWhenShown(code, tries - 1);
    });
}

void chooseFirstWhenShown(const QString &picker)
{
    // Same polling as above, but the picker is known by its object name and its choice action is
    // triggered directly. No row is focused here: the one current when the picker opens is taken.
    QTimer::singleShot(50, [picker] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == picker && top->isVisible())
                if (auto *a = top->findChild<QAction *>(QStringLiteral("acChoice")))
                    return a->trigger();
        chooseFirstWhenShown(picker);
    });
}

TEST_F(QuoteEntry, ANewEstimateWithTwoChosenLinesAndAScannedLineIsStoredByCompleteAndClose)
{
    // A second product whose level C price, 400, differs from its general price, 500, so the
    // stored line shows which of them was used.
    const int p2 = test::addProduct(db(), QStringLiteral("P2"), 0);
    db::exec(db(), QStringLiteral("update product set pr_pummyung = '너트', pr_outprice = 500, pr_outprice_c = 400, "
                                  "pr_tex = 'O' where pr_no = :p"),
             {{"p", p2}});
    // Puts the real product chooser behind the entry form, with the fixture's data module and
    // folder, so that Enter in the code box opens a window the polling helper can find.
    app::productChooserOpener() = [this](QWidget *parent, app::LineEntryTarget &target,
                                          const app::ProductChoiceRequest &request) {
        app::openProductChooser(dm, *folder, parent, target, request);
    };
    test::FakeQuoteList list;
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("견적서 작성"));
    EXPECT_EQ(w<QLineEdit>("edt_msg1")->text(), QStringLiteral("견적 유효기간 30일"));
    activate();
    EXPECT_EQ(focused(), w("edt_susin"));

    // Only part of the name is typed. Enter opens the customer picker, and the choice fills in the
    // full name, the customer number, the price level and the tax type together.
    type(w("edt_susin"), QStringLiteral("한빛"));
    chooseFirstWhenShown(QStringLiteral("CustomerFind_f"));
    enter(w("edt_susin"));
    EXPECT_EQ(w<QLineEdit>("edt_susin")->text(), QStringLiteral("한빛상사"));
    EXPECT_EQ(window->cu_no, customer);
    EXPECT_EQ(window->clas, QStringLiteral("C"));
    EXPECT_EQ(w<QComboBox>("cmb_tax")->currentIndex(), 1) << "ApplyTaxType: the customer's 별도";

    for (const QString &code : {QStringLiteral("P1"), QStringLiteral("P2")}) {
        type(w("edt_code"), code);
        chooseProductWhenShown(code);
        enter(w("edt_code"));
        // The chooser had the activation; the entry window needs it back before its focus can be
        // read.
        activate();
        ASSERT_EQ(focused(), w("ced_salesu"));
        type(w("ced_salesu"), QStringLiteral("2"));
        key(Qt::Key_F3);
    }
    // The barcode belongs to the product already on the first line. The scan still makes a third
    // line, with quantity 1, and is not added to the first line's 2.
    type(w("edt_prbarcode"), QStringLiteral("8801"));
    enter(w("edt_prbarcode"));
    key(Qt::Key_F3);
    ASSERT_EQ(window->lines.size(), 3u);
    EXPECT_EQ(window->lines[0].dan, 850) << "level C";
    EXPECT_EQ(window->lines[1].dan, 400);

    key(Qt::CTRL | Qt::Key_S);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(list.refreshed, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate where es_cu_no = :c and es_susin = '한빛상사' and "
                                   "es_kb_gubun = '견적서' and es_state = 'N' and es_msg1 = '견적 유효기간 30일'"),
                    {{"c", customer}}),
              1);
    // The window is hidden but still exists after closing, so its lines can be compared with the
    // stored total.
    const double sum = window->lines[0].sum + window->lines[1].sum + window->lines[2].sum;
    EXPECT_EQ(db::scalarDouble(db(), QStringLiteral("select es_gum from estimate")), sum);
    // Ordered by line key, the rows must come back in the order in which they were entered.
    QSqlQuery q = db::exec(db(), QStringLiteral("select ed_pr_no, ed_su, ed_dan, ed_state from es_detail d join "
                                                "estimate e on e.es_no = d.ed_dno order by ed_no"));
    const std::vector<std::tuple<int, double, double>> want{{product, 2, 850}, {p2, 2, 400}, {product, 1, 850}};
    for (const auto &[pr, su, dan] : want) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), pr);
        EXPECT_EQ(q.value(1).toDouble(), su);
        EXPECT_EQ(q.value(2).toDouble(), dan);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("N"));
    }
    EXPECT_FALSE(q.next());
}

TEST_F(QuoteEntry, AnOrderFromADealOfTheLedgerByPeriodTakesItsGoodsLines)
{
    const int header = test::addDealHeader(db(), QStringLiteral("B"), customer, 0);
    db::exec(db(), QStringLiteral("update maechul_sum set cs_cunick = '한빛상사' where cs_no = :h"), {{"h", header}});
    // 3 x 600 = 1800 plus 180 VAT, and 1 x 1200 plus 120, give 1980 + 1320 = 3300, the total
    // expected in the form and in the stored order.
    for (const auto &[su, dan] : {std::pair{3.0, 600.0}, std::pair{1.0, 1200.0}})
        db::exec(db(), QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, "
                                      "ch_pr_code, ch_pr_pummyung, ch_salesu, ch_saledan, ch_salegum, ch_salevat, "
                                      "ch_salesum, ch_vat) values ('2026-12-01', :h, 'B', :c, :p, 'P1', '볼트', :su, "
                                      ":dan, :gum, :vat, :sum, 'O')"),
                 {{"h", header}, {"c", customer}, {"p", product}, {"su", su}, {"dan", dan}, {"gum", su * dan},
                  {"vat", su * dan / 10}, {"sum", su * dan + su * dan / 10}});
    // Stands in for the ledger window. Its SelectNO names the deal that the PeriodOrder mode
    // reads, so it is set before the form opens.
    test::FakeLedger ledger(QStringLiteral("TPeriodManagement_f"));
    ledger.SelectNO = header;
    test::FakeQuoteList orders(QStringLiteral("TOrderManagement_f"));
    open<TOrder_f>(QStringLiteral("PeriodOrder"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("발주서 작성"));
    EXPECT_EQ(window->InputState, QStringLiteral("ins"));
    EXPECT_EQ(w<QLineEdit>("edt_susin")->text(), QStringLiteral("한빛상사"));
    EXPECT_EQ(w<QLineEdit>("edt_msg1")->text(), QStringLiteral("납기 엄수")) << "the order's own default messages";
    // The order form has no document kind box. findChild is used because it answers null for a
    // widget that does not exist.
    EXPECT_EQ(window->findChild<QComboBox *>(QStringLiteral("cmb_kbgubun")), nullptr);
    ASSERT_EQ(window->lines.size(), 2u);
    EXPECT_EQ(box("ced_allgum"), 3300);
    key(Qt::CTRL | Qt::Key_S);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(orders.refreshed, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from balju where ba_cu_no = :c and ba_state = 'N' and ba_gum = 3300"),
                    {{"c", customer}}),
              1);
    // The subselect compares with a single value, so it relies on balju holding just the one order
    // stored here.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ba_detail where bad_state = 'N' and bad_pr_no = :p and "
                                   "bad_dno = (select ba_no from balju)"),
                    {{"p", product}}),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate")), 0);
}

// ---------------------------------------------------------------- saving a stored document

TEST_F(QuoteEntry, AHeaderChangeUpdatesInPlaceAndMovesEveryLineDate)
{
    test::FakeQuoteList list;
    const int stored = storeDocument(quotes::estimateSide(), list, 3);
    open(QStringLiteral("edt"));
    ASSERT_EQ(window->lines.size(), 3u);
    // Only header fields change, no line is touched. That is what lets the save update the row in
    // place instead of rewriting the document.
    type(w("edt_msg3"), QStringLiteral("changed"));
    type(w("dte_date"), QStringLiteral("20250307"));
    key(Qt::CTRL | Qt::Key_S);
    EXPECT_FALSE(window->isVisible());
    // The same es_no shows that the key was kept, and es_gum still at 12345 shows that the stored
    // total was left alone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate where es_no = :k and es_gum = 12345 and "
                                   "es_msg3 = 'changed' and es_date = '2025-03-07'"),
                    {{"k", stored}}),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from es_detail where ed_dno = :k and ed_date = '2025-03-07'"),
                    {{"k", stored}}),
              3);
}

TEST_F(QuoteEntry, ALineSavedAgainRewritesUnderANewKeyKeepingStates)
{
    test::FakeQuoteList list;
    const int stored = storeDocument(quotes::estimateSide(), list, 2, QStringLiteral("Y"), QStringLiteral("Y"));
    open(QStringLiteral("edt"));
    // A price changed and changed back: the lines count as changed.
    window->cxGrid1TV1->focusRecord(0);
    key(Qt::Key_F8);
    type(w("ced_saledan"), QStringLiteral("150"));
    type(w("ced_saledan"), QStringLiteral("100"));
    key(Qt::Key_F3);
    EXPECT_EQ(window->ContentEditCheck, QStringLiteral("yes"));
    key(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate")), 1);
    // The document was written anew under another key and the old one removed: one row remains,
    // and its key is not the stored one.
    const int now = db::scalarInt(db(), QStringLiteral("select es_no from estimate"));
    EXPECT_NE(now, stored);
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select es_state from estimate")), QStringLiteral("Y"));
    // The rewrite must carry over what the entry does not change: both lines stay done and keep
    // their delivery date.
    EXPECT_EQ(count(QStringLiteral("select count(*) from es_detail where ed_dno = :k and ed_state = 'Y' and "
                                   "ed_nab_date = '2025-03-05'"),
                    {{"k", now}}),
              2);

    // The stored document again, with an open line added: partly done.
    list.SelectNO = now;
    open(QStringLiteral("edt"));
    typeLine(QStringLiteral("추가"), QStringLiteral("1"), QStringLiteral("10"));
    key(Qt::CTRL | Qt::Key_S);
    // Two lines in state Y and the added one in state N give the document M, neither open nor
    // done.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select es_state from estimate")), QStringLiteral("M"));
}

TEST_F(QuoteEntry, AStoredDocumentWhoseLinesAreAllDeletedIsGone)
{
    test::FakeQuoteList list(QStringLiteral("TOrderManagement_f"));
    storeDocument(quotes::orderSide(), list, 2);
    open<TOrder_f>(QStringLiteral("edt"));
    test::BoxAnswerer yes(QMessageBox::Yes);
    for (int i = 0; i < 2; ++i) {
        // Row 0 both times: after the first deletion the remaining line moves up into it.
        window->cxGrid1TV1->focusRecord(0);
        key(Qt::Key_F9);
    }
    ASSERT_TRUE(window->lines.empty());
    // A stored document left without lines is deleted on closing, header and detail rows alike.
    // Compare the new, empty estimate further up, which has nothing to delete.
    key(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(count(QStringLiteral("select count(*) from balju")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ba_detail")), 0);
}

TEST_F(QuoteEntry, IssueStoresOnceAndALaterCloseWritesNoSecondDocument)
{
    QStringList printed;
    // The first hook tells whether a print window exists for a form class, the second opens it.
    // Here it only notes the class name, so nothing is printed.
    quotes::quotePrintHooks() = {[](const QString &) { return true; },
                                 [&printed](QWidget *, const QString &cls) { printed << cls; }};
    open();
    type(w("edt_susin"), QStringLiteral("손님"));
    typeLine(QStringLiteral("볼트"), QStringLiteral("1"), QStringLiteral("100"));
    key(Qt::CTRL | Qt::Key_P);
    EXPECT_EQ(printed, QStringList{QStringLiteral("TEstimatePRT_frm")});
    // Issuing turns the new document into a stored one: the state goes from ins to edt and
    // SelectNO takes the new key. The later Ctrl+S therefore finds a stored document and inserts
    // no second one.
    EXPECT_EQ(window->InputState, QStringLiteral("edt"));
    EXPECT_EQ(window->SelectNO, db::scalarInt(db(), QStringLiteral("select es_no from estimate")));
    key(Qt::CTRL | Qt::Key_S);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from es_detail")), 1);
}

TEST_F(QuoteEntry, APrintWindowThatFailsSaysSoAndTheStoredEstimateIsNotInsertedAgain)
{
    // The print hook throws after the estimate has been stored. The message covers saving and
    // printing together, so the count at the end is what shows that the row was written once.
    quotes::quotePrintHooks() = {[](const QString &) { return true; },
                                 [](QWidget *, const QString &) { throw std::runtime_error("no template"); }};
    open();
    type(w("edt_susin"), QStringLiteral("손님"));
    typeLine(QStringLiteral("볼트"), QStringLiteral("1"), QStringLiteral("100"));
    {
        test::BoxAnswerer boxes;
        key(Qt::CTRL | Qt::Key_P);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("데이터 저장이나 견적서 출력을 완료하지 못했습니다.")});
    }
    EXPECT_TRUE(window->isVisible());
    key(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate")), 1);
}

TEST_F(QuoteEntry, IssueIsOffWhileNoPrintWindowIsRegistered)
{
    // No hook is set here. The test needs the hooks to be empty when the window opens, whatever
    // the tests above put into them.
    open();
    EXPECT_FALSE(w<QPushButton>("btn_prt")->isEnabled());
}

TEST_F(QuoteEntry, LongRecipientAndHandTypedEmployeeAreCutToTheirBytes)
{
    open();
    app::PickWriter(window.get()).formValue(QStringLiteral("cu_no"), customer);
    // setText sends no key events, so this text does not arrive the way a typed one does, yet the
    // stored value must still fit its field.
    w<QLineEdit>("edt_susin")->setText(QString(35, QChar(0xAC00)));
    w<QCheckBox>("cb_damdang")->setChecked(true);
    // A number left over from a picked employee. The stored 0 shows that a ticked box drops it,
    // just as cb_susin drops the customer set above.
    window->da_no = 77; // a pick before the tick
    w<QLineEdit>("edt_damdang")->setText(QStringLiteral("ABC가나다라마바사아자차카타파하거너"));
    w<QCheckBox>("cb_susin")->setChecked(true);
    typeLine(QStringLiteral("볼트"), QStringLiteral("1"), QStringLiteral("100"));
    key(Qt::CTRL | Qt::Key_S);
    QSqlQuery q = db::exec(db(), QStringLiteral("select es_susin, es_damdang, es_cu_no, es_da_no from estimate"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString(15, QChar(0xAC00)));
    // Three letters and 13 syllables make 3 + 26 = 29 bytes. Another syllable would need 31, and
    // half a syllable must not be stored, so the 30th byte stays unused.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("ABC가나다라마바사아자차카타파"));
    EXPECT_EQ(text::cp949Width(q.value(1).toString()), 29);
    EXPECT_EQ(q.value(2).toInt(), 0) << "cb_susin: a recipient not registered";
    EXPECT_EQ(q.value(3).toInt(), 0);
}

// ---------------------------------------------------------------- failures

enum class Action { Close, Continue, Issue };

void PrintTo(Action a, std::ostream *os)
{
    *os << (a == Action::Close ? "close" : a == Action::Continue ? "continue" : "issue");
}

class FailedSave : public QuoteEntry, public ::testing::WithParamInterface<Action> {};

TEST_P(FailedSave, KeepsTheWindowAndItsLinesAndSaysSo)
{
    bool printed = false;
    quotes::quotePrintHooks() = {[](const QString &) { return true; },
                                 [&printed](QWidget *, const QString &) { printed = true; }};
    test::FakeQuoteList list;
    // The database itself refuses the detail rows, so the save fails partway through. The trigger
    // leaves the estimate header alone; the empty table at the end shows that the header does not
    // outlive its lines.
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for es_detail active before insert as "
                                        "begin exception kv_test_refuse; end"));
    open();
    type(w("edt_susin"), QStringLiteral("손님"));
    typeLine(QStringLiteral("볼트"), QStringLiteral("1"), QStringLiteral("100"));
    typeLine(QStringLiteral("너트"), QStringLiteral("2"), QStringLiteral("100"));
    test::BoxAnswerer boxes;
    const Action a = GetParam();
    // Ctrl+S closes, Ctrl+N continues, Ctrl+P issues. All three save first, so the same refusal
    // reaches each of them.
    key(a == Action::Close ? (Qt::CTRL | Qt::Key_S) : a == Action::Continue ? (Qt::CTRL | Qt::Key_N) : (Qt::CTRL | Qt::Key_P));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->lines.size(), 2u);
    EXPECT_EQ(w<QLineEdit>("edt_susin")->text(), QStringLiteral("손님"));
    // Still ins: the window must not take the estimate for a stored one, or the next attempt would
    // try to update a row that does not exist.
    EXPECT_EQ(window->InputState, QStringLiteral("ins"));
    EXPECT_FALSE(printed);
    EXPECT_EQ(list.refreshed, 0);
    // An assertion, as the lines below index the first box. Exactly one message is expected, not
    // one per refused line.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.shown[0].text, a == Action::Issue ? QStringLiteral("데이터 저장이나 견적서 출력을 완료하지 못했습니다.")
                                                      : QStringLiteral("견적서를 저장하지 못했습니다."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate")), 0);
}

INSTANTIATE_TEST_SUITE_P(Actions, FailedSave, ::testing::Values(Action::Close, Action::Continue, Action::Issue));

TEST_F(QuoteEntry, ADocumentDeletedElsewhereIsNotWrittenAgain)
{
    test::FakeQuoteList list;
    const int stored = storeDocument(quotes::estimateSide(), list, 1);
    open(QStringLiteral("edt"));
    // The added line gives the save something to write; the refusal has to come from the vanished
    // document.
    typeLine(QStringLiteral("추가"), QStringLiteral("1"), QStringLiteral("10"));
    // A second connection plays the other computer: it deletes the estimate while this window has
    // it open.
    auto other = t.openAnother();
    db::exec(*other, QStringLiteral("delete from estimate where es_no = :k"), {{"k", stored}});
    test::BoxAnswerer boxes;
    key(Qt::CTRL | Qt::Key_S);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                 "다른 컴퓨터에서 그사이 이 견적서를 변경하거나 삭제하였으므로 저장하지 않았습니다.")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from estimate")), 0);
    // Neither the old line nor the added one is left without its header.
    EXPECT_EQ(count(QStringLiteral("select count(*) from es_detail")), 0);
}

// ---------------------------------------------------------------- refused lines

// A line whose amounts no box holds is not added with amounts of another quantity or price:
// the line save says so, the typed price stays for the user to mend.
TEST_F(QuoteEntry, ALineWhoseAmountsNoBoxHoldsIsRefusedAndNotAddedAtAll)
{
    open();
    window->findChild<QCheckBox *>(QStringLiteral("cb_pummyung"))->setChecked(true);
    type(w("edt_pummyung"), QStringLiteral("볼트"));
    w<QComboBox>("cmb_tax")->setCurrentIndex(1);
    // 10,000,000 x 10,000,000 is 10^14, and the second price takes it to about 10^19. The loop
    // reuses this quantity, only the price changes.
    type(w("ced_salesu"), QStringLiteral("10000000"));
    for (const char *price : {"10000000", "999999999999"}) { // within and beyond the balances' limit
        type(w("ced_saledan"), QLatin1String(price));
        // Yes would agree to any question asked, so the line stays out because it is refused, not
        // because the user declined.
        test::BoxAnswerer boxes(QMessageBox::Yes);
        key(Qt::Key_F3);
        EXPECT_EQ(boxes.texts(), QStringList{app::kLineAmountRefused}) << price;
        EXPECT_TRUE(window->lines.empty()) << price;
        EXPECT_EQ(box("ced_saledan"), QString::fromLatin1(price).toDouble());
        activate();
        EXPECT_EQ(focused(), w("ced_saledan"));
    }
    // Only the price is mended; name, tax type and quantity are still in the entry. 10,000,000 x
    // 100 = 10^9, and 10% on top makes 1,100,000,000.
    type(w("ced_saledan"), QStringLiteral("100"));
    test::BoxAnswerer boxes(QMessageBox::Yes);
    key(Qt::Key_F3);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    ASSERT_EQ(window->lines.size(), 1u);
    EXPECT_EQ(window->lines[0].gum, 1000000000);
    EXPECT_EQ(window->lines[0].sum, 1100000000);
}

// A line text holding a control character refuses the whole save, naming its line and column;
// nothing is stored and the window keeps its lines.
TEST_F(QuoteEntry, AControlCharacterInALineTextRefusesTheSave)
{
    // Each case puts one bad text into one box of the given line. The line number varies, so a
    // message that always named the same row would be caught.
    const struct {
        const char *box;
        QString text;
        int line;
        QString refusal;
    } cases[] = {
        {"edt_pummyung", QStringLiteral("볼") + QChar(0x01) + QStringLiteral("트"), 2,
         QStringLiteral("2행의 '품명'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다.")},
        {"edt_gukuk", QStringLiteral("규격\n둘"), 1,
         QStringLiteral("1행의 '규격'에 입력할 수 없는 제어 문자(U+000A)가 있으므로 저장하지 않았습니다.")},
        {"edt_bigo", QStringLiteral("비고") + QChar(0x7F), 2,
         QStringLiteral("2행의 '비고'에 입력할 수 없는 제어 문자(U+007F)가 있으므로 저장하지 않았습니다.")},
    };
    for (const auto &c : cases) {
        test::FakeQuoteList list;
        open();
        type(w("edt_susin"), QStringLiteral("손님"));
        for (int line = 1; line <= 2; ++line) {
            if (line == c.line) {
                // Pasted, as no key types it.
                w<QLineEdit>(c.box)->setText(c.text);
                // The name is typed only when another box is under test; otherwise it would
                // replace the text holding the control character.
                if (QLatin1String(c.box) != QLatin1String("edt_pummyung"))
                    type(w("edt_pummyung"), QStringLiteral("너트"));
                window->findChild<QCheckBox *>(QStringLiteral("cb_pummyung"))->setChecked(true);
                w<QComboBox>("cmb_tax")->setCurrentIndex(0);
                type(w("ced_salesu"), QStringLiteral("1"));
                type(w("ced_saledan"), QStringLiteral("100"));
                key(Qt::Key_F3);
            } else {
                typeLine(QStringLiteral("볼트"), QStringLiteral("1"), QStringLiteral("100"));
            }
        }
        // Both lines were accepted by F3, so the refusal below comes from saving the document, not
        // from adding the line.
        ASSERT_EQ(window->lines.size(), 2u) << c.box;
        test::BoxAnswerer boxes;
        key(Qt::CTRL | Qt::Key_S);
        EXPECT_EQ(boxes.texts(), QStringList{c.refusal}) << c.box;
        EXPECT_TRUE(window->isVisible()) << c.box;
        EXPECT_EQ(window->lines.size(), 2u) << c.box;
        EXPECT_EQ(count(QStringLiteral("select count(*) from estimate")), 0) << c.box;
        EXPECT_EQ(list.refreshed, 0) << c.box;
    }
}

// ---------------------------------------------------------------- pictures

TEST_F(QuoteEntry, BothFormsRenderToPictures)
{
    test::FakeQuoteList list;
    storeDocument(quotes::estimateSide(), list, 3);
    open(QStringLiteral("edt"));
    window->resize(1100, 700);
    // Lets the new size and the layout take effect before the window is drawn into the picture.
    QApplication::processEvents();
    ASSERT_TRUE(window->grab().save(test::screenshotPath("estimate_entry.png")));
    // Both lists exist at once and differ in class name; the order form must read its document
    // from this one and not from the estimate list.
    test::FakeQuoteList orders(QStringLiteral("TOrderManagement_f"));
    storeDocument(quotes::orderSide(), orders, 2);
    open<TOrder_f>(QStringLiteral("edt"));
    window->resize(1100, 700);
    QApplication::processEvents();
    ASSERT_TRUE(window->grab().save(test::screenshotPath("order_entry.png")));
    EXPECT_EQ(caption(), QStringLiteral("금액 : 삼백원정(\\300)"));
}

} // namespace
