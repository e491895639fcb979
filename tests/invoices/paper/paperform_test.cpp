/*
 * Drives the paper tax invoice and bill windows from opening to saving and checks the boxes, the
 * messages, the stored rows and the pages sent to output. A window is filled from a deal, a
 * ledger, a register row or by typing, and computes as boxes are left. ac_extExecute then saves
 * and closes it, while ac_continueExecute saves and keeps it open for the next document. The
 * BoxAnswerer is made before the window, because opening can already raise a message. Many amounts
 * fall on or near a half, where the rounding rules part.
 */
#include "paperfixture.h"

#include "masters/customers/customerfind.h"
#include "platform/db/transaction.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace kovantu;
using namespace kovantu::test;

namespace {

class PaperWindow : public PaperFixture {};

TEST_F(PaperWindow, ADealOpensWithItsTaxableLinesAndSaysWhichWereLeftOut)
{
    BoxAnswerer boxes;
    const app::DealEntryState s = deal({{"O", 1000}, {"I", 2000}, {"E", 500}});
    invoices::PaperInvoiceForm &w = open(false, "Deal", "button", &s);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("[과세(포함, 별도), 영세율]제품 거래만 표시됩니다.\r\r"
                                                        "[ 없음 ]제품 거래는 세금계산서나 계산서를 발행할 수 없습니다.")});
    EXPECT_EQ(text("edt_jaepum1"), "품목1");
    EXPECT_EQ(text("edt_jaepum2"), "품목2");
    EXPECT_EQ(text("edt_jaepum3"), "");
    EXPECT_EQ(text("edt_date11") + text("edt_date12"), "1231");
    EXPECT_EQ(text("edt_bun1") + "-" + text("edt_bun2"), "2512-0001");
    // Boxes 1, 4 and 10 of 220-81-62517 hold 2, 8 and 7, which shows that the hyphens take up no
    // box.
    EXPECT_EQ(text("edt_saup1") + text("edt_saup4") + text("edt_saup10"), "287");
    // The deal's key waits in taxList until a save marks the deal as invoiced.
    EXPECT_EQ(w.taxList, QStringList{QString::number(s.MaSelectNO)});
    EXPECT_FALSE(w.cmb_gubun->isEnabled());
}

TEST_F(PaperWindow, ADealWithNoLineOfTheWindowsClassIsNotFlagged)
{
    BoxAnswerer boxes;
    const app::DealEntryState s = deal({{"N", 1000}});
    invoices::PaperInvoiceForm &w = open(false, "Deal", "button", &s);
    // An N line belongs on a bill. With nothing taken over, the deal must not enter taxList, or a
    // save would flag it although none of its goods were invoiced.
    EXPECT_TRUE(w.taxList.isEmpty());
    EXPECT_EQ(text("edt_jaepum1"), "");

    // The bill takes it, with the exempt line's total; six lines fold into one.
    const app::DealEntryState six = deal({{"N", 1}, {"N", 2}, {"N", 3}, {"N", 4}, {"N", 5}, {"N", 6}});
    invoices::PaperInvoiceForm &b = open(true, "Deal", "button", &six);
    EXPECT_EQ(b.taxList, QStringList{QString::number(six.MaSelectNO)});
    // The name becomes the first item and the number of the others, and the amount is 1+2+3+4+5+6
    // = 21.
    EXPECT_EQ(text("edt_jaepum1"), "품목1 외5");
    EXPECT_EQ(text("ced_won1"), "21");
    EXPECT_EQ(text("edt_jaepum2"), "");
}

// One line to compute under given settings. name becomes part of the test's name, so it must be
// unique and made of letters, digits and underscores. tax is not looked at for a bill.
struct LineCase {
    const char *name;
    bool bill;
    const char *total, *vat; // ki_total_handle, ki_vat_handle
    bool zeroRated;
    const char *quantity, *price;
    const char *won, *tax; // expected boxes
};

class PaperLines : public PaperFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PaperLines, LeavingQuantityOrPriceComputesTheLine)
{
    const LineCase &c = GetParam();
    BoxAnswerer boxes;
    setSettings({{"ki_total_handle", c.total}, {"ki_vat_handle", c.vat}});
    invoices::PaperInvoiceForm &w = open(c.bill, "TaxManagement");
    if (c.zeroRated) {
        w.rdo_kind_b->click();
        w.btn_kind_choice->click();
    }
    // Quantity first, then price: the line is complete only when the price box is left.
    type("edt_su1", c.quantity);
    type("ced_dan1", c.price);
    EXPECT_EQ(text("ced_won1"), c.won) << text("edt_su1").toStdString() << " x " << text("ced_dan1").toStdString();
    if (!c.bill) {
        EXPECT_EQ(text("ced_tax1"), c.tax);
    }
}

// 1.1 x 100 is exactly 110, though binary floating point gives slightly more and rounding up would
// then make 111. 1.5 x 0.667 = 1.0005 goes up to 2, and its VAT of 0.2 rounds to 0. 2 x 617.25 =
// 1234.5 becomes 1,235, whose VAT of 123.5 is 124 rounded and 123 cut. Bills ignore the settings
// and take halves to even: 54.5 gives 54 although set to round up, 101.5 gives 102 although set to
// cut.
INSTANTIATE_TEST_SUITE_P(
    Rules, PaperLines,
    ::testing::Values(LineCase{"ceil_exact", false, "올림", "반올림", false, "1.1", "100", "110", "11"},
                      LineCase{"ceil_fraction", false, "올림", "반올림", false, "1.5", "0.667", "2", "0"},
                      LineCase{"half_up", false, "반올림", "반올림", false, "2", "617.25", "1,235", "124"},
                      LineCase{"vat_down", false, "반올림", "버림", false, "2", "617.25", "1,235", "123"},
                      LineCase{"zero_rated", false, "올림", "반올림", true, "1.1", "100", "110", ""},
                      LineCase{"bill_even_down", true, "올림", "버림", false, "0.545", "100", "54", ""},
                      LineCase{"bill_even_up", true, "버림", "버림", false, "1.015", "100", "102", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PaperWindow, DigitBoxesFollowTheTotalsAndTheBulkBoxIgnoresTheSettings)
{
    BoxAnswerer boxes;
    setSettings({{"ki_total_handle", "버림"}, {"ki_vat_handle", "버림"}});
    invoices::PaperInvoiceForm &w = open(false, "TaxManagement");
    // Index 0 takes the bulk total as including VAT: 100000 / 1.1 = 90909.09 gives 90909, and the
    // other 9091 is VAT. Cutting, as the settings ask, would make the VAT 9090 and lose a won.
    w.cmb_tax_inout->setCurrentIndex(0);
    type("edt_jaepum", "ALL");
    type("ced_hap", "100000");
    w.btn_ok->click();
    EXPECT_EQ(text("ced_won1"), "90,909");
    EXPECT_EQ(text("ced_tax1"), "9,091");
    EXPECT_EQ(digits("Edt_gong", 10), "9 0 9 0 9");
    EXPECT_EQ(digits("Edt_tax", 9), "9 0 9 1");
    // Counts the unused boxes: ten less the five digits of 90909.
    EXPECT_EQ(text("Edt_empty"), "5");
    EXPECT_EQ(text("ced_handsum"), "100,000");

    // Zero-rated: the exact product, its decimal point a box of its own.
    w.rdo_kind_b->click();
    w.btn_kind_choice->click();
    type("edt_su1", "1.1");
    type("ced_dan1", "100");
    EXPECT_EQ(digits("Edt_gong", 10), "1 1 0");
    EXPECT_EQ(text("Edt_empty"), "7");
}

TEST_F(PaperWindow, RegistrationAndDigitBoxesTakeDigitsOnly)
{
    BoxAnswerer boxes;
    open(false, "TaxManagement");
    box("edt_saup1")->setFocus();
    // A letter is refused with a message and does not stay in the box. The message can take the
    // window's activation, hence activate() before the next focus change.
    QTest::keyClick(box("edt_saup1"), Qt::Key_A);
    EXPECT_EQ(boxes.texts(), QStringList{invoices::kDigitsOnly});
    EXPECT_EQ(text("edt_saup1"), "");
    activate();
    box("edt_saup1")->setFocus();
    QTest::keyClick(box("edt_saup1"), Qt::Key_7);
    EXPECT_EQ(text("edt_saup1"), "7");
    // Each box holds one digit, so a typed digit sends the focus on to the next box.
    EXPECT_TRUE(box("edt_saup2")->hasFocus());
    activate();
    box("Edt_gong3")->setFocus();
    QTest::keyClick(box("Edt_gong3"), Qt::Key_X);
    EXPECT_EQ(boxes.texts().size(), 2);
}

TEST_F(PaperWindow, SavesTheUsedLinesInOrderAndHalvesTheZeroRatedTotalToEven)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    invoices::PaperInvoiceForm &w = open(false, "TaxManagement");
    w.rdo_kind_b->click();
    w.btn_kind_choice->click();
    type("edt_name", "받는상사");
    type("edt_jaepum2", "둘째");
    type("edt_su2", "1.5");
    // 1.5 x 1000.333 = 1500.4995 and the 1000.0005 below make exactly 2500.5. The zero-rated total
    // keeps its fraction on screen; the rounding comes with the save, to the even 2500.
    type("ced_dan2", "1000.333");
    type("edt_bigo3", "비고만");
    type("edt_jaepum4", "넷째");
    type("ced_won4", "1000.0005");
    EXPECT_EQ(text("ced_handsum"), "2,500.5");
    EXPECT_EQ(digits("Edt_gong", 10), "2 5 0 0 . 5");
    // 2500.5 takes six boxes with its point, leaving four of the ten.
    EXPECT_EQ(text("Edt_empty"), "4");
    w.Edt_tax[0]->setText("0"); // the VAT box of a zero-rated document
    w.ac_extExecute();

    // list() promises no order by itself, so the rows are sorted in the inner select. The blank
    // first slot and the third, which has only a remark, are not stored.
    EXPECT_EQ(db::scalarText(db(), "select list(de_product, '|') from (select de_product from texdetail order by de_no)"),
              "둘째|넷째");
    EXPECT_EQ(db::scalarDouble(db(), "select te_salegum from tex"), 2500);
    EXPECT_EQ(db::scalarText(db(), "select te_doctype from tex"), "02");
    ASSERT_EQ(output.shown.size(), 1u);
    EXPECT_EQ(output.shown[0].callerMode, "Tax_Preview");
    EXPECT_FALSE(w.isVisible());
}

TEST_F(PaperWindow, ContinueTwiceFlagsTheDealOnceAndKeepsThePartner)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    const app::DealEntryState s = deal({{"O", 1000}});
    invoices::PaperInvoiceForm &w = open(false, "Deal", "button", &s);
    w.ac_continueExecute();
    EXPECT_EQ(db::scalarText(db(), "select cs_tax from maechul_sum where cs_no = :k", {{"k", s.MaSelectNO}}), "Y");
    // The flag is taken back by hand so that a second flagging would show. It must still be N
    // after the next save, as the deal belongs to the first document alone.
    db::execWrite(db(), "update maechul_sum set cs_tax = 'N' where cs_no = :k", {{"k", s.MaSelectNO}});
    EXPECT_EQ(text("edt_bun2"), "0002");
    EXPECT_EQ(text("edt_name"), "받는상사");
    EXPECT_EQ(text("edt_jaepum1"), "");

    type("edt_jaepum1", "다음");
    type("ced_won1", "500");
    type("ced_tax1", "50");
    w.ac_continueExecute();
    EXPECT_EQ(db::scalarText(db(), "select cs_tax from maechul_sum where cs_no = :k", {{"k", s.MaSelectNO}}), "N");
    EXPECT_EQ(rows("select count(*) from tex where te_name = '받는상사'"), 2);
    EXPECT_EQ(db::scalarText(db(), "select sc_bun2 from serial_count where sc_bun1 = '2512'"), "0002");
    EXPECT_TRUE(w.isVisible());
}

TEST_F(PaperWindow, AFailedSaveSaysSoPrintsNothingAndKeepsTheWindow)
{
    db::execDirect(db(), "create exception test_fail 'test failure'");
    // Rejects only a line named FAIL. The deal's own line goes in before it, so the failure comes
    // with part of the document already written.
    db::execDirect(db(), "create trigger texdetail_test_fail for texdetail before insert as begin"
                         " if (new.de_product = 'FAIL') then exception test_fail; end");
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    const app::DealEntryState s = deal({{"O", 1000}});
    invoices::PaperInvoiceForm &w = open(false, "Deal", "button", &s);
    type("edt_jaepum2", "FAIL");
    type("ced_won2", "10");
    type("ced_tax2", "1");
    w.ac_extExecute();
    EXPECT_EQ(boxes.texts(), QStringList{invoices::saveFailedText(false)});
    EXPECT_TRUE(output.shown.empty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(text("edt_jaepum2"), "FAIL");
    // The key must stay in the list, or a second try would store the document without flagging its
    // deal.
    EXPECT_EQ(w.taxList.size(), 1);
    // No counter row may remain either: the month had none before, so one would mean that a failed
    // save had used up a number.
    EXPECT_EQ(rows("select count(*) from tex") + rows("select count(*) from texdetail")
                  + rows("select count(*) from serial_count"),
              0);
    EXPECT_NE(db::scalarText(db(), "select cs_tax from maechul_sum where cs_no = :k", {{"k", s.MaSelectNO}}), "Y");
}

TEST_F(PaperWindow, FinishingWithoutReceiverOrAmountsRefusesAndStays)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    for (bool bill : {false, true}) {
        invoices::PaperInvoiceForm &w = open(bill, bill ? "TaxEManagement" : "TaxManagement");
        // A refused finish keeps the window, so the same one can try to continue as well. Two
        // windows with two tries each give the four messages.
        w.ac_extExecute();
        EXPECT_TRUE(w.isVisible());
        w.ac_continueExecute();
    }
    EXPECT_EQ(boxes.texts(), QStringList(4, invoices::kNothingToIssue));
    EXPECT_EQ(rows("select count(*) from tex") + rows("select count(*) from bil"), 0);
}

TEST_F(PaperWindow, ATotalLongerThanItsBoxesIsRefused)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    invoices::PaperInvoiceForm &w = open(false, "TaxManagement");
    type("edt_name", "받는상사");
    // Eleven digits for ten boxes. The window leaves them all blank instead of showing a part of
    // the number.
    type("ced_won1", "12000000000");
    type("ced_tax1", "1");
    EXPECT_EQ(digits("Edt_gong", 10), ""); // no stale digits either
    w.ac_extExecute();
    EXPECT_EQ(boxes.texts(), QStringList{invoices::kTotalTooLong});
    EXPECT_TRUE(output.shown.empty());
    EXPECT_EQ(rows("select count(*) from tex"), 0);
}

// A control character typed into a box refuses the save naming the box; line breaks pass in the
// memo.
TEST_F(PaperWindow, AControlCharacterInABoxIsRefusedNamingIt)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    invoices::PaperInvoiceForm &w = open(false, "TaxManagement");
    type("edt_name", "받는상사");
    type("ced_won1", "12000");
    type("ced_tax1", "1200");
    w.findChild<QPlainTextEdit *>(QStringLiteral("memo_bigo"))->setPlainText(QStringLiteral("첫 줄\n둘째 줄"));
    // setText puts the character in directly, without key events. The message names the box by its
    // Korean label and the character by its code.
    w.findChild<QLineEdit *>(QStringLiteral("edt_uptae"))->setText(QStringLiteral("도매") + QChar(0x1F));
    w.ac_extExecute();
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("'업태'에 입력할 수 없는 제어 문자(U+001F)가 있으므로 저장하지 않았습니다.")});
    EXPECT_TRUE(output.shown.empty());
    EXPECT_EQ(rows("select count(*) from tex"), 0);
}

TEST_F(PaperWindow, AnEditKeepsMemoKindSerialAndSide)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    invoices::InvoiceDocument stored;
    // The date, serial, side and type all differ from what a new window starts with, so a value
    // not carried over from the edited document would show in the stored one.
    stored.date = "2025-11-03";
    stored.bun1 = "2511";
    stored.bun2 = "0007";
    stored.gubun = "매입";
    stored.doctype = "02";
    stored.bigo = "보관 메모";
    stored.name = "거래처";
    stored.lines = {{"11", "03", "품목", "", "", 1, 100, 100, 0}};
    int key = 0;
    db::withTransaction(db(), [&] { key = invoices::writeInvoice(db(), stored, {}).key; });

    FakeRegister reg(QStringLiteral("TTaxManagement_f"));
    invoices::RegisterDocRow row;
    row.no = key;
    row.bun1 = "2511";
    row.bun2 = "0007";
    row.date = "2025-11-03";
    row.gubun = "매입";
    row.saup = "220-81-62517";
    row.name = "거래처";
    row.gum = row.sum = 100;
    // The register row carries display texts where the table has codes: 청구 is stored as c, and 영세
    // further down as 02.
    row.yc = "청구";
    row.bigo = "보관 메모";
    row.kind = "영세";
    row.method = "P";
    reg.row = row;
    reg.rows = {{"11", "03", "품목", "", 1, 100, 100, 0, 100, ""}};
    // In grid mode the window edits the register's selected document, and the save updates the row
    // with that key.
    invoices::PaperInvoiceForm &w = open(false, "TaxManagement", "grid");
    EXPECT_FALSE(w.lines[0].tax->isEnabled());
    w.Edt_tax[0]->setText("0");
    w.ac_extExecute();
    QSqlQuery q = db::exec(db(), "select te_bigo, te_doctype, te_bun2, te_gubun, te_yc from tex");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "보관 메모");
    EXPECT_EQ(q.value(1).toString(), "02");
    EXPECT_EQ(q.value(2).toString(), "0007");
    EXPECT_EQ(q.value(3).toString(), "매입");
    EXPECT_EQ(q.value(4).toString(), "c");
    EXPECT_EQ(reg.refreshes, 1);
    EXPECT_EQ(boxes.texts(), QStringList{invoices::PaperFormKind::taxInvoice().closeNotice});
    EXPECT_TRUE(output.shown.empty()); // a purchase is only saved
}

TEST_F(PaperWindow, ASettingThatCannotBeStoredSaysSoAndKeepsTheChoice)
{
    db::execDirect(db(), "create exception test_fail 'test failure'");
    // Blocks just this one value of se_date, so the box starts checked and its first click fails
    // to store.
    db::execDirect(db(), "create trigger myinfo_test_fail for myinfo before update as begin"
                         " if (new.se_date = '인쇄안함') then exception test_fail; end");
    BoxAnswerer boxes;
    invoices::PaperInvoiceForm &w = open(false, "TaxManagement");
    ASSERT_TRUE(w.cbx_date->isChecked());
    w.cbx_date->click();
    EXPECT_EQ(boxes.texts(), QStringList{invoices::kSettingNotSaved});
    EXPECT_FALSE(w.cbx_date->isChecked());
    // A different setting must still be stored afterwards. An update that carried the refused
    // se_date along would hit the trigger again.
    w.cbx_bun->click();
    EXPECT_EQ(db::scalarText(db(), "select se_bun from myinfo"), "인쇄안함");
}

TEST_F(PaperWindow, APurchaseShowsThePartnerUnderTheSupplierAndNoSerialPast9999)
{
    BoxAnswerer boxes;
    // The counter has to stand at 9999 before the window opens, as the serial is proposed on
    // opening.
    db::execWrite(db(), "insert into serial_count (sc_bun1, sc_bun2) values ('2512', '9999')");
    invoices::PaperInvoiceForm &w = open(false, "TaxManagement");
    EXPECT_EQ(boxes.texts(), QStringList{invoices::kSerialsUsedUp});
    EXPECT_EQ(text("edt_bun2"), "");
    // Index 1 is the purchase side, where the partner is the supplier and the business the
    // receiver, so the panels must be placed to suit.
    w.cmb_gubun->setCurrentIndex(1);
    w.applySideLayout();
    EXPECT_EQ(w.pnl_out->x(), 27);
    EXPECT_EQ(w.pnl_in->x(), 316);
}

TEST_F(PaperWindow, ABillPrintsAtOnceWhenSetSoAndAPurchaseIsOnlySaved)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    setSettings({{"se_taxpreview", "바로인쇄"}});
    // Side 0 is a sale and 1 a purchase. Both are saved, but only the sale reaches the output, and
    // only the purchase brings the closing notice.
    for (int side : {0, 1}) {
        invoices::PaperInvoiceForm &w = open(true, "TaxEManagement");
        w.cmb_gubun->setCurrentIndex(side);
        type("edt_name", "받는상사");
        type("edt_jaepum1", "면세품");
        type("edt_su1", "3");
        type("ced_dan1", "2.5");
        EXPECT_EQ(text("ced_won1"), "8");
        w.ac_extExecute();
        EXPECT_FALSE(w.isVisible());
    }
    ASSERT_EQ(output.shown.size(), 1u);
    EXPECT_TRUE(output.shown[0].printed);
    EXPECT_EQ(output.shown[0].callerMode, "TaxE_Print");
    EXPECT_EQ(output.shown[0].data.rows[0].amount, "8");
    EXPECT_EQ(boxes.texts(), QStringList{invoices::PaperFormKind::paperBill().closeNotice});
    EXPECT_EQ(db::scalarText(db(), "select list(k) from (select bi_doctype || bi_method || bi_gubun k from bil order by bi_no)"), "05P매출,05P매입");
}

TEST_F(PaperWindow, TheLedgersHandOverTheirCustomerAndTheClickedDealsLinesByKey)
{
    BoxAnswerer boxes;
    const int customer = test::addCustomer(db(), "L1", 0);
    db::execWrite(db(), "update customer set cu_nick = '장부상사', cu_saupcode = '111-22-33333', cu_name = '장부상사'"
                        " where cu_no = :c", {{"c", customer}});
    const int product = test::addProduct(db(), "P1", 0);
    const int header = test::addDealHeader(db(), "A", customer, 0, "2025-12-01");
    test::addGoodsLine(db(), header, "A", customer, product, 2, 2200, "2025-12-01");
    test::addGoodsLine(db(), header, "A", customer, product, 1, 500, "2025-12-01");
    // Both lines are made taxable first and the one of 500 exempt afterwards; the other way round,
    // this statement would undo the exemption.
    db::execWrite(db(), "update maechul set ch_pr_pummyung = '장부품목', ch_salegum = ch_salesum, ch_vat = 'O'"
                        " where ch_dno = :h", {{"h", header}});
    db::execWrite(db(), "update maechul set ch_vat = 'N' where ch_salesum = 500");

    FakeLedger period(ledgers::LedgerKind::Period);
    period.cu_no = customer;
    period.clicked = ledgers::ClickedDeal{header, customer, "A", "장부상사", "2025-12-01", 0};
    invoices::PaperInvoiceForm &w = open(false, "PeriodManagement");
    EXPECT_EQ(text("ced_cu"), "장부상사");
    EXPECT_EQ(text("edt_saup1") + text("edt_saup10"), "13");
    // The exempt line of 500 is left out with a message, so the line of 2200 alone fills the first
    // slot.
    EXPECT_EQ(text("edt_jaepum1"), "장부품목");
    EXPECT_EQ(text("ced_won1"), "2,200");
    EXPECT_EQ(text("edt_jaepum2"), "");
    EXPECT_EQ(text("edt_date11"), "12");
    EXPECT_EQ(text("edt_date12"), "31"); // the invoice's date, not the deal's
    EXPECT_EQ(w.taxList, QStringList{QString::number(header)});
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("[과세(포함, 별도), 영세율]제품 거래만 표시됩니다.\r"
                                                        "[ 면세 ]제품 거래는 [계산서]창으로 이동하여 발행하세요.\r")});

    // A collection clicked in the ledger by customer: the customer only, the side free.
    FakeLedger byCustomer(ledgers::LedgerKind::Customer);
    ledgers::LedgerCustomer panel;
    panel.cu_no = customer;
    panel.nick = "장부상사";
    panel.saupcode = "111-22-33333";
    byCustomer.customer = panel;
    // Type E marks the collection, which has no goods to invoice, so its key must stay out of
    // taxList.
    byCustomer.clicked = ledgers::ClickedDeal{header, customer, "E", "장부상사", "2025-12-01", 0};
    // Both fakes are in place now; the caller decides that the ledger by customer is asked.
    invoices::PaperInvoiceForm &c = open(false, "DealManagement");
    EXPECT_EQ(text("edt_saup3"), "1");
    EXPECT_EQ(text("edt_jaepum1"), "");
    EXPECT_TRUE(c.cmb_gubun->isEnabled());
    EXPECT_TRUE(c.taxList.isEmpty());
}

TEST_F(PaperWindow, ARegistrationNumberIsReadByItsDigitsWhateverItWasTypedWith)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    setSettings({{"my_saup", "1234567890"}});
    // As an import stores it: no hyphens.
    const int customer = test::addCustomer(db(), "R1", 0);
    db::execWrite(db(), "update customer set cu_nick = '번호상사', cu_name = '번호상사', cu_saupcode = '2208162517'"
                        " where cu_no = :c", {{"c", customer}});
    FakeLedger period(ledgers::LedgerKind::Period);
    period.cu_no = customer;
    invoices::PaperInvoiceForm &w = open(false, "PeriodManagement");
    // The bar after each box shows where a digit sits, so one that slipped into the wrong box
    // cannot pass unnoticed.
    const auto saupBoxes = [&] {
        QString out;
        for (int i = 1; i <= 10; ++i)
            out += text(QStringLiteral("edt_saup%1").arg(i).toLatin1().constData()) + QLatin1Char('|');
        return out;
    };
    EXPECT_EQ(saupBoxes(), "2|2|0|8|1|6|2|5|1|7|");
    EXPECT_EQ(w.lab[0]->text(), "123-45-67890");
    type("edt_jaepum1", "공구");
    type("edt_su1", "1");
    type("ced_dan1", "1000");
    QApplication::processEvents();
    window->grab().save(screenshotPath("paper_tax_invoice_unhyphenated_number.png"));
    w.ac_extExecute();
    // The stored number has its hyphens after the third and fifth digits, although the customer
    // record had none.
    EXPECT_EQ(db::scalarText(db(), "select te_saup from tex"), "220-81-62517");
    ASSERT_EQ(output.shown.size(), 1u);
    const invoices::PaperInvoicePrintData &printed = output.shown[0].data;
    EXPECT_EQ(QStringList(printed.receiverNo.begin(), printed.receiverNo.end()).join(QString()), "2208162517");
    EXPECT_EQ(printed.supplierNo, "123-45-67890");

    // A register row whose number was stored with other separators, edited and printed from the register.
    struct Case {
        const char *stored, *digits;
    };
    for (const Case &c : {Case{"220 81 62517", "2208162517"}, Case{"220-81-62517", "2208162517"},
                          Case{"2208162517", "2208162517"}, Case{"", ""}}) {
        // Lives for one pass, so its entry is cleared before the next fake takes the same class
        // name.
        FakeRegister reg(QStringLiteral("TTaxManagement_f"));
        invoices::RegisterDocRow row;
        row.no = db::scalarInt(db(), "select max(te_no) from tex");
        row.bun1 = "2512";
        row.bun2 = "0001";
        row.date = "2025-12-31";
        row.gubun = "매출";
        row.saup = QString::fromUtf8(c.stored);
        row.name = "번호상사";
        reg.row = row;
        open(false, "TaxManagement", "grid");
        EXPECT_EQ(saupBoxes().remove(QLatin1Char('|')), c.digits) << c.stored;
        // Printing straight from the register must read the number the same way as the window
        // does.
        const invoices::PaperInvoicePrintData d = invoices::fromRegister(row, {}, {}, false);
        EXPECT_EQ(QStringList(d.receiverNo.begin(), d.receiverNo.end()).join(QString()), c.digits) << c.stored;
    }
}

TEST_F(PaperWindow, PickingACustomerWhileEditingSavesANewDocumentUnderTheNextFreeSerial)
{
    BoxAnswerer boxes;
    RecordingInvoiceOutput output;
    invoices::InvoiceDocument stored;
    stored.date = "2025-12-31";
    stored.bun1 = "2512";
    stored.bun2 = "0005";
    stored.gubun = "매출";
    stored.name = "처음상사";
    stored.saup = "111-22-33333";
    // Counts as a typed number and moves the month's counter to 0005, which is why the next
    // proposal is 0006.
    stored.serialProposed = false;
    stored.lines = {{"12", "31", "품목", "", "", 1, 100, 100, 10}};
    int key = 0;
    db::withTransaction(db(), [&] { key = invoices::writeInvoice(db(), stored, {}).key; });

    FakeRegister reg(QStringLiteral("TTaxManagement_f"));
    invoices::RegisterDocRow row;
    row.no = key;
    row.bun1 = "2512";
    row.bun2 = "0005";
    row.date = "2025-12-31";
    row.gubun = "매출";
    row.saup = stored.saup;
    row.name = stored.name;
    row.gum = 100;
    row.vat = 10;
    row.sum = 110;
    reg.row = row;
    reg.rows = {{"12", "31", "품목", "", 1, 100, 100, 10, 110, ""}};
    invoices::PaperInvoiceForm &w = open(false, "TaxManagement", "grid");
    ASSERT_EQ(text("edt_bun2"), "0005");

    // Meanwhile another computer issues the month's next number.
    std::unique_ptr<db::Database> other = t.openAnother();
    invoices::InvoiceDocument theirs = stored;
    theirs.bun2 = invoices::proposeSerial(*other, stored.date).bun2;
    theirs.serialProposed = true;
    theirs.name = "다른컴퓨터";
    db::withTransaction(*other, [&] { invoices::writeInvoice(*other, theirs, {}); });
    ASSERT_EQ(theirs.bun2, "0006");

    app::CustomerPick pick;
    pick.cu_no = test::addCustomer(db(), "N1", 0);
    pick.cu_name = "새상사";
    pick.cu_saupcode = "2208162517";
    // Picking a customer turns the mode from grid back to button, so the save makes a new document
    // instead of overwriting the one that was being edited.
    ASSERT_TRUE(app::writeCustomerPick(dm, "Tax_0", pick));
    EXPECT_EQ(app::callerTags.InvoiceEntryMode, "button");
    w.Edt_tax[0]->setText("0");
    // The window still holds 0005, which belongs to the first document. The counter stands at 0006
    // after the other computer's save, so the next free number is 0007.
    w.ac_extExecute();

    QSqlQuery q = db::exec(db(), "select te_bun2, te_name from tex order by te_no");
    QStringList docs;
    while (q.next())
        docs << q.value(0).toString() + " " + q.value(1).toString();
    EXPECT_EQ(docs, (QStringList{"0005 처음상사", "0006 다른컴퓨터", "0007 새상사"}));
    EXPECT_EQ(db::scalarText(db(), "select sc_bun2 from serial_count where sc_bun1 = '2512'"), "0007");
    EXPECT_EQ(invoices::proposeSerial(db(), "2025-12-31").bun2, "0008");
    EXPECT_EQ(boxes.texts(), QStringList{invoices::serialTakenNotice("2512-0005", "2512-0007")});
    // The page prints the number the document was stored under.
    ASSERT_EQ(output.shown.size(), 1u);
    // The cells read 12, the month part of 2512, and then 0007.
    EXPECT_EQ(QStringList(output.shown[0].data.serial.begin(), output.shown[0].data.serial.end()).join(QString()),
              "120007");
}

TEST_F(PaperWindow, ABillLineWhoseQuantityOrPriceIsSetToZeroIsZero)
{
    BoxAnswerer boxes;
    invoices::PaperInvoiceForm &w = open(true, "TaxEManagement");
    // Every pass first restores 3 x 2.5, so that the zero is what changes the line. A typed zero
    // must count as a value, not as an empty box that leaves the amount alone.
    for (const char *zeroed : {"edt_su1", "ced_dan1"}) {
        type("edt_su1", "3");
        type("ced_dan1", "2.5");
        ASSERT_EQ(text("ced_won1"), "8");
        type(zeroed, "0");
        EXPECT_EQ(text("ced_won1"), "0") << zeroed;
        EXPECT_EQ(text("ced_handsum"), "0") << zeroed;
        EXPECT_EQ(digits("Edt_gong", 10), "0") << zeroed;
    }
    // An amount brought in by the bulk box stays when the empty quantity box is only passed through.
    type("edt_jaepum", "일괄");
    type("ced_hap", "5000");
    w.btn_okClick();
    ASSERT_EQ(text("ced_won1"), "5,000");
    activate();
    // Focus is moved without typing. Leaving the empty quantity box must not be taken for a zero,
    // which would wipe the 5,000.
    box("edt_su1")->setFocus();
    box("ced_dan1")->setFocus();
    w.memo_bigo->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(text("ced_won1"), "5,000");
    EXPECT_EQ(text("ced_handsum"), "5,000");
}

TEST_F(PaperWindow, Screenshots)
{
    BoxAnswerer boxes;
    const app::DealEntryState s = deal({{"O", 15000}, {"I", 22000}});
    open(false, "Deal", "button", &s);
    // Lets pending layout and painting finish before the picture is taken.
    QApplication::processEvents();
    window->grab().save(screenshotPath("paper_tax_invoice_window.png"));
    const app::DealEntryState e = deal({{"N", 98765}});
    // Opening the bill destroys the first window, so that one's picture has to be saved before.
    open(true, "Deal", "button", &e);
    QApplication::processEvents();
    window->grab().save(screenshotPath("paper_bill_window.png"));
    EXPECT_EQ(text("ced_won1"), "98,765");
    EXPECT_EQ(digits("Edt_gong", 10), "9 8 7 6 5");
}

} // namespace
