/*
 * Drives the tax invoice register and the bill register through their actions and checks the
 * result in the grids, the database, the message boxes and the log of opened document windows. A
 * test stores its documents, calls open(), which builds the window and lists the first quarter of
 * 2025, and calls click() before a command that needs a selected document. Rows stored later show
 * up after a reload. Fake windows are registered before the register that is to open them is
 * built, and a box answerer has to be alive while a command that asks something runs.
 */
#include "invoices/registers/taxmanagement.h"

#include "app/amountbox.h"
#include "invoices/paper/invoiceoutput.h"
#include "invoices/paper/paperform.h"
#include "invoices/registers/registerfixture.h"
#include "platform/grid/grid.h"
#include "platform/ini/inifile.h"
#include "support/boxanswerer.h"
#include "support/amountcolumns.h"
#include "support/screenshots.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

using namespace kovantu;
using namespace kovantu::test;
using invoices::TaxRegisterWindow;

namespace {

// Column names carry their grid's name in front, so L("no") gives "taGrid1TV1no" in the document
// list and D("su") below gives "taGrid2TV1su" in the item list.
QString L(const char *field)
{
    return QStringLiteral("taGrid1TV1") + QString::fromUtf8(field);
}
QString D(const char *field)
{
    return QStringLiteral("taGrid2TV1") + QString::fromUtf8(field);
}

class TaxRegisterTest : public RegisterFixture {
protected:
    // The window lives in reg, so a second call replaces it and a reference from the first call is
    // then dangling. The period set at the end overrides the one the window derives from nowdate.
    TaxRegisterWindow &open(bool bill = false, const QDate &nowdate = QDate(2025, 2, 10))
    {
        if (bill)
            reg = std::make_unique<invoices::TTaxEManagement_f>(dm, *folder, nowdate);
        else
            reg = std::make_unique<invoices::TTaxManagement_f>(dm, *folder, nowdate);
        reg->show();
        // Done before the dates are set, so the first-show work cannot replace the test's period
        // later.
        QApplication::processEvents(); // the window's first-show work
        period("2025-01-01", "2025-03-31");
        return *reg;
    }
    // Takes ISO dates and sets both before the click, so the list is loaded once the whole period
    // is in place.
    void period(const char *start, const char *end)
    {
        reg->startdate->setDate(QDate::fromString(QString::fromLatin1(start), Qt::ISODate));
        reg->enddate->setDate(QDate::fromString(QString::fromLatin1(end), Qt::ISODate));
        reg->btn_view->click();
    }
    // Reads the records that pass the column filters, so a filtered-out document is missing from
    // the result.
    QStringList column(const char *field) const
    {
        QStringList out;
        for (int r : reg->taGrid1TV1->filteredRecords())
            out << reg->taGrid1TV1->value(r, L(field)).toString();
        return out;
    }
    // Clicks the list row of a document, as a mouse click on one of its cells.
    void click(int key)
    {
        const int r = reg->taGrid1TV1->model().findRecord(L("no"), QString::number(key));
        // A failed assertion leaves this helper alone; the calling test goes on without a
        // selection.
        ASSERT_GE(r, 0) << "document " << key << " is not listed";
        reg->listCellClick(r);
    }
    double box(app::AmountBox *b) const { return b->value(); }

    // Destroyed before the base fixture's parts, so the window is gone before the fakes are
    // unregistered.
    std::unique_ptr<TaxRegisterWindow> reg;
};

// The quarter's list and summary: only "N" is not issued; an unknown method counts as issued.
TEST_F(TaxRegisterTest, QuarterListAndSummary)
{
    // Five of these six fall in the quarter; the April one lies just past its end. Issued sales
    // are P, S and Q: 100000 + 20000 + 10000 = 130000. N alone makes up the 50000 not issued, and
    // the purchase counts apart.
    addDoc({"2025-01-05", "매출", "P", 100000, 10000});
    addDoc({"2025-01-06", "매출", "N", 50000, 5000});
    addDoc({"2025-02-01", "매출", "S", 20000, 2000});
    addDoc({"2025-02-02", "매출", "Q", 10000, 1000, "가나상사", "123-45-67890", "07"});
    addDoc({"2025-03-01", "매입", "E", 30000, 3000});
    addDoc({"2025-04-01", "매출", "P", 99000, 9900});
    TaxRegisterWindow &w = open();

    EXPECT_EQ(w.taGrid1TV1->recordCount(), 5);
    // The method Q and the document type 07 have no wording of their own and show as empty cells,
    // though the Q row still counts in the sums.
    EXPECT_EQ(column("전자종이"), (QStringList{"종이", "X", "SmileEDI", "", "엑셀"}));
    EXPECT_EQ(column("계산서종류"), (QStringList{"일반", "일반", "일반", "", "일반"}));
    EXPECT_EQ(column("영수청구").first(), QStringLiteral("영수"));
    // Record indexes start at 0, so the last of five is 4.
    EXPECT_EQ(w.taGrid1TV1->currentRecord(), 4) << "the last row has the focus";

    // The rows are issued sales, sales not issued, sales together and purchases. The third is the
    // sum of the first two: 3 + 1 documents and 130000 + 50000 supply.
    const struct {
        app::AmountBox *count, *supply, *tax, *amount;
        double c, s, t, a;
    } rows[] = {{w.edt_ESaleCount, w.edt_ESaleSupply, w.edt_ESaleTax, w.edt_ESaleAmt, 3, 130000, 13000, 143000},
                {w.edt_PSaleCount, w.edt_PSaleSupply, w.edt_PSaleTax, w.edt_PSaleAmt, 1, 50000, 5000, 55000},
                {w.edt_SaleCount, w.edt_SaleSupply, w.edt_SaleTax, w.edt_SaleAmt, 4, 180000, 18000, 198000},
                {w.edt_BuyCount, w.edt_BuySupply, w.edt_BuyTax, w.edt_BuyAmt, 1, 30000, 3000, 33000}};
    for (const auto &r : rows) {
        EXPECT_EQ(box(r.count), r.c) << r.count->objectName().toStdString();
        EXPECT_EQ(box(r.supply), r.s) << r.supply->objectName().toStdString();
        EXPECT_EQ(box(r.tax), r.t) << r.tax->objectName().toStdString();
        EXPECT_EQ(box(r.amount), r.a) << r.amount->objectName().toStdString();
    }

    // A column filter on 구분 leaves only the purchases in the panel.
    w.taGrid1TV1->setFilterText(L("매입매출"), QStringLiteral("매입"));
    // The panel is worked out from the rows that pass the filter, so it has to be computed again
    // after the filter text changes.
    w.FilterValueToEdit();
    EXPECT_EQ(box(w.edt_SaleCount), 0);
    EXPECT_EQ(box(w.edt_BuyCount), 1);

    // A start after the end lists nothing and zeroes the panel.
    w.taGrid1TV1->clearFilter();
    period("2025-03-31", "2025-01-01");
    EXPECT_EQ(w.taGrid1TV1->recordCount(), 0);
    // This box held 33000 before, so a zero shows that an empty list resets the panel rather than
    // leaving old sums.
    EXPECT_EQ(box(w.edt_BuyAmt), 0);
}

// 20 May lies in the quarter that starts on 1 April. The end is compared with the machine's date,
// not with the date passed in. open() is not used because it would set a period of its own.
TEST_F(TaxRegisterTest, OpensOnTheStartQuarterUpToToday)
{
    reg = std::make_unique<invoices::TTaxManagement_f>(dm, *folder, QDate(2025, 5, 20));
    EXPECT_EQ(reg->startdate->date(), QDate(2025, 4, 1));
    EXPECT_EQ(reg->enddate->date(), QDate::currentDate());
    // The register can be found by class name from construction on, without having been shown.
    EXPECT_EQ(invoices::invoiceRegisterView(QStringLiteral("TTaxManagement_f")), reg.get());
}

// A document window that saves inside its transaction reloads the register there: its own
// uncommitted row is listed and focused, and it is gone after the rollback and 조회.
TEST_F(TaxRegisterTest, RefreshInsideTheCallersTransaction)
{
    addDoc({"2025-01-10", "매출", "P", 1000, 100});
    const int second = addDoc({"2025-01-20", "매출", "P", 2000, 200});
    addDoc({"2025-01-30", "매출", "P", 3000, 300});
    TaxRegisterWindow &w = open();
    click(second);

    // The insert and the reload run on the connection that holds this transaction, which is why
    // the row is visible before a commit.
    db().begin();
    addDoc({"2025-02-15", "매출", "N", 4000, 400});
    w.dbRefresh();
    EXPECT_EQ(w.taGrid1TV1->recordCount(), 4);
    // The new document has the latest date, so it comes last, at index 3. Focus moves there while
    // the selection below stays with the clicked key: the two are separate.
    EXPECT_EQ(w.taGrid1TV1->currentRecord(), 3);
    EXPECT_EQ(w.taGrid1TV1->value(3, L("전자종이")).toString(), QStringLiteral("X"));
    EXPECT_EQ(w.SelectNO, second) << "a reload keeps the selection";
    db().rollback();
    // A rollback does not tell the register anything, so the list has to be loaded again to lose
    // the row.
    w.btn_view->click();
    EXPECT_EQ(w.taGrid1TV1->recordCount(), 3);
}

// After a reload that moved the rows, 수정 hands over the document that was clicked, found by
// its key, with its cells and item rows; a delete removes it and its items only.
TEST_F(TaxRegisterTest, CommandsFollowTheClickedDocumentByKey)
{
    fakeWindow(QStringLiteral("TTax_f"), QStringLiteral("TTaxManagement_f"));
    const int first = addDoc({"2025-01-10", "매출", "P", 1000, 100, "첫째상사"});
    const int second = addDoc({"2025-01-20", "매출", "P", 2000, 200, "둘째상사"});
    addItem(first, "볼트", 1000);
    addItem(second, "너트", 1500);
    addItem(second, "와셔", 500);
    TaxRegisterWindow &w = open();
    click(second);
    ASSERT_EQ(w.taGrid2TV1->recordCount(), 2);

    // Another window inserts an earlier document and reloads: document 2 moves down a row.
    whileShown = [&] { addDoc({"2025-01-01", "매출", "P", 500, 50, "새상사"}); invoices::invoiceRegisterView(QStringLiteral("TTaxManagement_f"))->dbRefresh(); };
    // The hook runs while the fake is shown, so the insert and the reload take place in the middle
    // of the register's own command.
    w.ac_NewPaper->trigger();
    // Without this the edit below would insert yet another document.
    whileShown = {};
    ASSERT_EQ(w.taGrid1TV1->recordCount(), 3);
    // By date the rows are now the new one, the first and the second. The clicked index 1 points
    // at the first document, so a command going by index would take the wrong one.
    ASSERT_NE(w.taGrid1TV1->value(w.Tax_SelLine, L("no")).toInt(), second) << "the clicked row index is stale";

    w.ac_edt->trigger();
    // The new paper window was the first opening, the edit is the second.
    ASSERT_EQ(openings.size(), 2u);
    // The reference holds as long as nothing more is logged, since a push could move the vector's
    // storage.
    const Opening &edit = openings.back();
    EXPECT_EQ(edit.edocCaller, QStringLiteral("TaxManagement"));
    EXPECT_EQ(edit.invoiceEntryMode, QStringLiteral("grid"));
    ASSERT_TRUE(edit.selected);
    EXPECT_EQ(edit.selected->no, second);
    EXPECT_EQ(edit.selected->name, QStringLiteral("둘째상사"));
    EXPECT_EQ(edit.selected->gum, 2000);
    EXPECT_EQ(edit.selected->kind, QStringLiteral("일반"));
    ASSERT_EQ(edit.items.size(), 2u);
    EXPECT_EQ(edit.items[0].product, QStringLiteral("너트"));

    BoxAnswerer yes(QMessageBox::Yes);
    w.ac_del->trigger();
    EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("정말로 삭제 하시겠습니까?")});
    EXPECT_EQ(count("select count(*) from tex where te_no = :n", {{"n", second}}), 0);
    EXPECT_EQ(count("select count(*) from texdetail where de_dno = :n", {{"n", second}}), 0);
    EXPECT_EQ(count("select count(*) from texdetail where de_dno = :n", {{"n", first}}), 1);
    // Three documents were stored, the one added by the hook included, and one is deleted.
    EXPECT_EQ(count("select count(*) from tex"), 2);
    EXPECT_EQ(w.taGrid1TV1->recordCount(), 2);
    EXPECT_EQ(w.taGrid1TV1->model().findRecord(L("no"), QString::number(second)), -1);
    EXPECT_EQ(w.taGrid2TV1->recordCount(), 0);

    // The deleted document is no longer there to edit: refused with a sentence, nothing opened.
    w.ac_edt->trigger();
    EXPECT_EQ(openings.size(), 2u);
    EXPECT_TRUE(yes.texts().last().contains(QStringLiteral("목록에 없습니다"))) << yes.texts().last().toStdString();
}

// The real paper entry edits the clicked document after a reload moved it: its header and item
// rows change, the other documents keep theirs.
TEST_F(TaxRegisterTest, ThePaperEditSavesTheClickedDocumentAlone)
{
    // Installs itself as the paper output for this scope and takes itself out again at its end, so
    // saving the form opens no preview and reaches no printer.
    struct NoOutput : invoices::PaperInvoiceOutput {
        NoOutput() { invoices::setPaperInvoiceOutput(this); }
        ~NoOutput() override { invoices::setPaperInvoiceOutput(nullptr); }
        void preview(invoices::PaperInvoicePage &, QWidget *) override { ++shown; }
        void print(invoices::PaperInvoicePage &) override { ++shown; }
        int shown = 0;
    } output;
    setSetting("se_taxpreview", QStringLiteral("미리보기"));
    registerReal(QStringLiteral("TTax_f"), [](app::Tmain_f &m) -> QWidget * {
        return new invoices::TTax_f(m.dataModule(), m.programFolder(), QDate(2025, 2, 10), &m);
    });
    const int first = addDoc({"2025-01-10", "매출", "P", 1000, 100, "첫째상사"});
    const int second = addDoc({"2025-01-20", "매출", "P", 2000, 200, "둘째상사"});
    addItem(first, "볼트", 1000);
    addItem(second, "너트", 1500);
    addItem(second, "와셔", 500);
    TaxRegisterWindow &w = open();
    click(second);
    const int earlier = addDoc({"2025-01-01", "매출", "P", 500, 50, "새상사"});
    // The earlier date puts the new document above the clicked one, so the edit has to find its
    // document by key.
    w.dbRefresh();

    // The edit command holds the test until the form is closed, so a timer fills in and saves the
    // form from the event loop. The flag is set before the save because the save may run an event
    // loop of its own, where the timer would fire again.
    bool edited = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<invoices::TTax_f *>(top); form && form->isVisible() && !edited) {
                edited = true;
                form->memo_bigo->setPlainText(QStringLiteral("바뀐 메모"));
                form->ac_extExecute();
            }
    });
    poll.start(10);
    BoxAnswerer ok;
    w.ac_edt->trigger();
    poll.stop();
    // Fails the test if the form never came up, as the unchanged rows would otherwise satisfy
    // several of the checks below.
    ASSERT_TRUE(edited);
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select te_bigo from tex where te_no = :n"), {{"n", second}}),
              QStringLiteral("바뀐 메모"));
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select te_name from tex where te_no = :n"), {{"n", second}}),
              QStringLiteral("둘째상사"));
    // These two were stored without a memo; coalesce makes a null and an empty text compare alike.
    for (int other : {first, earlier})
        EXPECT_EQ(db::scalarText(db(), QStringLiteral("select coalesce(te_bigo, '') from tex where te_no = :n"),
                                 {{"n", other}}),
                  QString());
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select te_name from tex where te_no = :n"), {{"n", first}}),
              QStringLiteral("첫째상사"));
    // Saving must neither lose nor double the item rows: the clicked document still has its two
    // and the first one its own.
    EXPECT_EQ(count("select count(*) from texdetail where de_dno = :n", {{"n", second}}), 2);
    EXPECT_EQ(count("select count(*) from texdetail where de_dno = :n and de_product = '볼트'", {{"n", first}}), 1);
    EXPECT_EQ(count("select count(*) from tex"), 3);
    EXPECT_EQ(w.taGrid1TV1->recordCount(), 3) << "reloaded inside the save";
}

// Loading the list puts the focus on a row, but that is not a selection. Until a row is clicked,
// edit, delete and paper copy each show one message and leave windows and data alone.
TEST_F(TaxRegisterTest, NothingClickedIsRefused)
{
    fakeWindow(QStringLiteral("TTax_f"), QStringLiteral("TTaxManagement_f"));
    addDoc({"2025-01-10", "매출", "P", 1000, 100});
    TaxRegisterWindow &w = open();
    // Yes would confirm a delete question, so a delete that went ahead would show up in the row
    // count.
    BoxAnswerer yes(QMessageBox::Yes);
    for (QAction *a : {w.ac_edt, w.ac_del, w.ac_renewPaper})
        a->trigger();
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(count("select count(*) from tex"), 1);
    EXPECT_EQ(yes.texts().size(), 3);
    EXPECT_TRUE(yes.texts().first().contains(QStringLiteral("클릭하여 선택하세요")));
}

// A failing delete keeps the document and says why in one sentence.
TEST_F(TaxRegisterTest, FailedDeleteKeepsTheDocumentAndTells)
{
    const int doc = addDoc({"2025-01-10", "매출", "N", 1000, 100});
    // The item shows whether the delete works as a whole: when the document cannot go, its items
    // must still be there too.
    addItem(doc, "볼트", 1000);
    db::execDirect(db(), QStringLiteral("create exception e_keep_tex 'kept by the test'"));
    // Raises the exception for a delete of a tex row, so the failure comes from the database
    // itself and its text can be looked for in the message.
    db::execDirect(db(), QStringLiteral("create trigger keep_tex for tex before delete as begin exception e_keep_tex; end"));
    TaxRegisterWindow &w = open();
    click(doc);
    BoxAnswerer yes(QMessageBox::Yes);
    w.ac_del->trigger();
    // The first box is the question, answered with Yes; the second reports the failure.
    ASSERT_EQ(yes.shown.size(), 2u);
    EXPECT_EQ(yes.shown[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(yes.shown[1].text.startsWith(QStringLiteral("선택한 세금계산서를 삭제하지 못했습니다: ")));
    EXPECT_TRUE(yes.shown[1].text.contains(QStringLiteral("kept by the test"))) << yes.shown[1].text.toStdString();
    EXPECT_EQ(count("select count(*) from tex"), 1);
    EXPECT_EQ(count("select count(*) from texdetail"), 1);
    EXPECT_EQ(w.taGrid1TV1->recordCount(), 1);
    EXPECT_EQ(w.taGrid2TV1->recordCount(), 1);
}

// 수정 and 삭제 by the issue method: which question, and which window in which mode.
TEST_F(TaxRegisterTest, EditAndDeleteByIssueMethod)
{
    fakeWindow(QStringLiteral("TTax_f"), QStringLiteral("TTaxManagement_f"));
    fakeWindow(QStringLiteral("THiworks_f"), QStringLiteral("TTaxManagement_f"));
    const QString editWarning = invoices::taxRegisterKind().editWarning;
    const QString deleteWarning = invoices::taxRegisterKind().deleteWarning;
    EXPECT_TRUE(editWarning.startsWith(QStringLiteral("발급 완료된 전자세금계산서는 수정할 수 없으므로 [홈텍스] 또는 "
                                                      "[전자세금계산서 관리]에서 [수정세금계산서]를 발급하세요.\n\n")));
    EXPECT_TRUE(editWarning.endsWith(QStringLiteral("목록에서 해당 세금계산서를 수정하려면 [Yes]를 클릭하세요.")));
    // One row per issue method. Paper (P) and not issued (N) are edited without a question, in
    // different windows. S, H and E ask first, and the answer decides whether a window opens. Q
    // gets no question, no window and no delete.
    const struct {
        const char *method;
        QMessageBox::StandardButton answer;
        QString question; // of the edit
        const char *window; // opened, or null
        const char *formMode;
        QString deleteQuestion; // empty: 삭제 does nothing
    } cases[] = {
        {"P", QMessageBox::Yes, {}, "TTax_f", "", QStringLiteral("정말로 삭제 하시겠습니까?")},
        {"N", QMessageBox::Yes, {}, "THiworks_f", "edt", QStringLiteral("정말로 삭제 하시겠습니까?")},
        {"S", QMessageBox::Yes, editWarning, "THiworks_f", "edt", deleteWarning},
        {"H", QMessageBox::No, editWarning, nullptr, "", deleteWarning},
        {"E", QMessageBox::No, editWarning, nullptr, "", deleteWarning},
        {"Q", QMessageBox::Yes, {}, nullptr, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        const int doc = addDoc({"2025-01-10", "매출", c.method, 1000, 100});
        // Builds a new register for each case, so neither a selection nor a list is carried over
        // from the one before.
        TaxRegisterWindow &w = open();
        click(doc);
        // Log and tags are emptied so that what is checked below comes from this case's edit
        // alone.
        openings.clear();
        app::callerTags = {};
        {
            // The block ends this answerer before the next one is made, so the two are not active
            // together.
            BoxAnswerer answer(c.answer);
            w.ac_edt->trigger();
            EXPECT_EQ(answer.texts(), c.question.isEmpty() ? QStringList{} : QStringList{c.question});
        }
        if (c.window) {
            ASSERT_EQ(openings.size(), 1u);
            EXPECT_EQ(openings[0].window, QString::fromLatin1(c.window));
            EXPECT_EQ(openings[0].edocCaller, QStringLiteral("TaxManagement"));
            EXPECT_EQ(openings[0].edocFormMode, QString::fromLatin1(c.formMode));
        } else {
            EXPECT_TRUE(openings.empty());
        }
        // The delete is declined in each case, so the count below finds the document still stored
        // whether a question was asked or not.
        BoxAnswerer no(QMessageBox::No);
        w.ac_del->trigger();
        EXPECT_EQ(no.texts(), c.deleteQuestion.isEmpty() ? QStringList{} : QStringList{c.deleteQuestion});
        EXPECT_EQ(count("select count(*) from tex where te_no = :n", {{"n", doc}}), 1);
    }
}

// The paper copy asks from 5 item rows on; the copy is opened as "renew".
TEST_F(TaxRegisterTest, PaperCopyAsksFromFiveItems)
{
    fakeWindow(QStringLiteral("TTax_f"), QStringLiteral("TTaxManagement_f"));
    // The two documents lie on either side of the limit: four items are copied at once, five bring
    // up the question.
    const int four = addDoc({"2025-01-10", "매출", "P", 1000, 100});
    const int five = addDoc({"2025-01-11", "매출", "P", 1000, 100});
    for (int i = 0; i < 4; ++i)
        addItem(four, "볼트", 250);
    for (int i = 0; i < 5; ++i)
        addItem(five, "너트", 200);
    TaxRegisterWindow &w = open();
    BoxAnswerer no(QMessageBox::No);
    click(four);
    w.ac_renewPaper->trigger();
    click(five);
    w.ac_renewPaper->trigger();
    // One question for two copies: the one for five items. It is answered with No, so the single
    // opening belongs to the document with four.
    EXPECT_EQ(no.texts(), QStringList{invoices::kPaperCopyQuestion});
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].invoiceEntryMode, QStringLiteral("renew"));
    EXPECT_EQ(openings[0].selected->no, four);
    EXPECT_EQ(openings[0].items.size(), 4u);
}

// The bill register: bil and its items, one amount, its own layout files and caller tag.
TEST_F(TaxRegisterTest, BillRegister)
{
    fakeWindow(QStringLiteral("TTaxE_f"), QStringLiteral("TTaxEManagement_f"));
    // No vat is given; a bill stores its one amount, here 7000.
    const int bill = addDoc({"2025-01-10", "매출", "P", 7000}, true);
    addDoc({"2025-01-12", "매출", "N", 3000}, true);
    addDoc({"2025-01-12", "매입", "E", 1000}, true);
    addItem(bill, "쌀", 7000, true);
    TaxRegisterWindow &w = open(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("계산서관리"));
    EXPECT_EQ(w.taGrid1TV1->recordCount(), 3);
    for (const char *absent : {"세액", "합계액", "계산서종류"})
        EXPECT_EQ(w.taGrid1TV1->columnIndex(L(absent)), -1) << absent;
    // The bill register has no tax boxes and leaves their pointers null, so code shared by both
    // registers has to test them before use.
    EXPECT_EQ(w.edt_ESaleTax, nullptr);
    // P counts as issued with 7000 and N as not issued with 3000, together two sales; the purchase
    // of 1000 stays apart.
    EXPECT_EQ(box(w.edt_ESaleSupply), 7000);
    EXPECT_EQ(box(w.edt_PSaleSupply), 3000);
    EXPECT_EQ(box(w.edt_SaleCount), 2);
    EXPECT_EQ(box(w.edt_BuySupply), 1000);
    click(bill);
    ASSERT_EQ(w.taGrid2TV1->recordCount(), 1);
    EXPECT_EQ(w.taGrid2TV1->value(0, QStringLiteral("taGrid2TV1sum")).toDouble(), 7000);

    w.ac_edt->trigger();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].edocCaller, QStringLiteral("TaxEManagement"));
    EXPECT_EQ(openings[0].selected->gum, 7000);
    // With one amount in a bill, supply and total handed to the document window are the same
    // number.
    EXPECT_EQ(openings[0].selected->sum, 7000);

    w.ac_SettingSave1->trigger();
    // The file name carries the bill register's caller tag and the number of the grid, 1 for the
    // document list.
    EXPECT_TRUE(QFile::exists(folder->filePath(QStringLiteral("TableConf/TaxEManagement1.ini"))));
    BoxAnswerer ok;
    w.ac_SettingOriginal2->trigger(); // no detail layout stored: nothing happens
    EXPECT_TRUE(ok.texts().isEmpty());
}

// The item rows' quantity and price follow the decimals settings; an unknown one shows plain.
TEST_F(TaxRegisterTest, ItemDecimalsFollowTheSettings)
{
    const int doc = addDoc({"2025-01-10", "매출", "P", 1000, 100});
    // Written directly because addItem fixes the quantity at 1 and sets no unit price. The same
    // number in both columns lets the two settings be compared.
    db::execWrite(db(), QStringLiteral("insert into texdetail (de_dno, de_product, de_su, de_dan) values (:d, 'x', 1234.5, 1234.5)"),
                  {{QStringLiteral("d"), doc}});
    // Set before the window is opened, like the unknown value 9 for the price.
    setSetting("ki_sosu_su", QStringLiteral("3"));
    setSetting("ki_sosu_dan", QStringLiteral("9"));
    TaxRegisterWindow &w = open();
    click(doc);
    const grid::GridModel &m = w.taGrid2TV1->model();
    // Three decimals are an upper limit, not padding: 1234.5 gets its thousands separator but no
    // trailing zeros. With the unknown setting the price loses the separator as well.
    EXPECT_EQ(m.displayText(0, m.columnIndex(QStringLiteral("taGrid2TV1su"))), QStringLiteral("1,234.5"));
    EXPECT_EQ(m.displayText(0, m.columnIndex(QStringLiteral("taGrid2TV1dan"))), QStringLiteral("1234.5"));
}

// With the two rights taken away, delete, edit and export each end in the same refusal, even for a
// clicked document. The Yes answer would have confirmed a delete question, so the row count shows
// that none was carried out.
TEST_F(TaxRegisterTest, RightsAreChecked)
{
    fakeWindow(QStringLiteral("TTax_f"), QStringLiteral("TTaxManagement_f"));
    const int doc = addDoc({"2025-01-10", "매출", "P", 1000, 100});
    setRight("da_tax_e", "N");
    setRight("da_tax_p", "N");
    TaxRegisterWindow &w = open();
    click(doc);
    BoxAnswerer yes(QMessageBox::Yes);
    w.ac_del->trigger();
    w.ac_edt->trigger();
    w.ac_excel->trigger();
    EXPECT_EQ(yes.texts(), QStringList(3, app::kPermissionRefused));
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(count("select count(*) from tex"), 1);
}

// Every window the register opens, by class name, with the caller tags it sets; a window no
// library has registered leaves its command disabled.
TEST_F(TaxRegisterTest, OpensWindowsByClassName)
{
    {
        // Built before the fakes exist. Registering them and opening a second register below gives
        // the enabled state to compare with.
        TaxRegisterWindow &w = open();
        for (QAction *a : {w.ac_NewPaper, w.ac_NewElec, w.ac_NewElecBatch, w.ac_renewElec, w.ac_HomeTax})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    for (const char *c : {"TTax_f", "THiworks_f", "TBatchTax_f", "THomeTaxExportTax_f"})
        fakeWindow(QString::fromLatin1(c), QStringLiteral("TTaxManagement_f"));
    const int doc = addDoc({"2025-01-10", "매출", "P", 1000, 100});
    TaxRegisterWindow &w = open();
    click(doc);
    // The elec renewal passes "renew" as caller in place of the register's own tag, and the last
    // command sets no tags. A command that sets none is expected to leave them empty.
    const struct {
        QAction *action;
        const char *window, *caller, *formMode, *entryMode;
    } cases[] = {
        {w.ac_NewPaper, "TTax_f", "TaxManagement", "", "button"},
        {w.ac_NewElec, "THiworks_f", "TaxManagement", "ins", ""},
        {w.ac_NewElecBatch, "TBatchTax_f", "TaxManagement", "", ""},
        {w.ac_renewElec, "THiworks_f", "renew", "ins", ""},
        {w.ac_HomeTax, "THomeTaxExportTax_f", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        // Triggering a disabled action does nothing in Qt, so a missing opening below would
        // otherwise be hard to explain.
        EXPECT_TRUE(c.action->isEnabled());
        openings.clear();
        // Tags left by the case before would be logged again by a command that sets none.
        app::callerTags = {};
        c.action->trigger();
        ASSERT_EQ(openings.size(), 1u);
        EXPECT_EQ(openings[0].window, QString::fromLatin1(c.window));
        EXPECT_EQ(openings[0].edocCaller, QString::fromLatin1(c.caller));
        EXPECT_EQ(openings[0].edocFormMode, QString::fromLatin1(c.formMode));
        EXPECT_EQ(openings[0].invoiceEntryMode, QString::fromLatin1(c.entryMode));
    }
    EXPECT_EQ(w.ac_renewElec->objectName(), QStringLiteral("ac_renewElec"));
}

// Without a linked service the management command opens the portal address of User.ini.
TEST_F(TaxRegisterTest, ManagementOpensThePortalWithoutAService)
{
    std::vector<QUrl> opened;
    // Takes the place of opening a browser. It writes to a local vector, so it must not be called
    // after the test body has ended.
    main->openUrl = [&](const QUrl &u) { opened.push_back(u); };
    TaxRegisterWindow &w = open();
    // This setting and the address below are written after the window was opened, so the command
    // has to read them when it is triggered.
    setSetting("ki_connected", QStringLiteral("Setting"));
    {
        ini::IniFile userIni(folder->userIniPath());
        userIni.load();
        userIni.setValue(QStringLiteral("WebPages"), QStringLiteral("HomeTaxPortalAddress"),
                         QStringLiteral("https://hometax.example/"));
        ASSERT_TRUE(userIni.save());
    }
    w.ac_urlOpen->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://hometax.example/")));
}

// The print previews the list with the period line; the export writes the listed rows with the
// amounts as numbers.
TEST_F(TaxRegisterTest, PrintAndExcel)
{
    addDoc({"2025-01-05", "매출", "P", 100000, 10000, "가나상사"});
    addDoc({"2025-02-01", "매입", "E", 30000, 3000, "마바산업"});
    TaxRegisterWindow &w = open();
    QStringList texts;
    {
        ReportAnswerer answer(*main->SaveDialog1, desktopFile(QStringLiteral("list.xlsx")));
        // Called while the preview is up. The page texts are copied out here so that they can be
        // checked once the preview has closed.
        answer.onPreview = [&](report::PreviewWindow &p) {
            texts = pageTexts(p.document(), 0);
            report::renderPage(p.document(), 0, 90).save(screenshotPath("tax_register_print.png"));
        };
        w.ac_print->trigger();
        w.ac_excel->trigger();
        EXPECT_EQ(answer.previews, 1);
        EXPECT_EQ(answer.dialogName, QStringLiteral("세금계산서관리.xlsx"));
    }
    // The dates are those that open() put into the two date boxes.
    EXPECT_TRUE(texts.contains(QStringLiteral("조회 기간 : 2025-01-01 ~ 2025-03-31"))) << texts.join(',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("세금계산서")));
    EXPECT_TRUE(texts.contains(QStringLiteral("코반투상사")));
    const auto sheet = readSheet(desktopFile(QStringLiteral("list.xlsx")));
    // Two header rows and two documents make 4.
    EXPECT_EQ(sheetRows(sheet), 4) << "the band and column headers, then the two documents";
    bool found = false;
    // Looks through the whole sheet, so the test does not depend on the column order. 110000 is
    // the first document's 100000 + 10000; the same digits stored as text do not count.
    for (const auto &[ref, cell] : sheet)
        if (!cell.text && cell.value == QStringLiteral("110000"))
            found = true;
    EXPECT_TRUE(found) << "the total is a number cell";
}

// At 1600 x 900 the list's amounts and the items' 월, 일 and amounts are in view whole.
TEST_F(TaxRegisterTest, TheAmountsAndDaysAreInViewAt1600By900)
{
    // Thirteen-digit amounts make the columns as wide as the test needs: 9000000000000 with its
    // tax gives 9900000000000.
    const int doc = addDoc({"2025-01-25", "매출", "P", 9000000000000, 900000000000, "가나상사"});
    addDoc({"2025-02-06", "매출", "N", 50000, 5000, "다라유통"});
    addItem(doc, "육각볼트 M8", 9000000000000);
    addItem(doc, "스텐너트", 40000);
    // addItem leaves month and day unset; two digits in both give those narrow columns their full
    // width to show.
    db::execWrite(db(), QStringLiteral("update texdetail set de_wol = '12', de_il = '28' where de_dno = :d"),
                  {{QStringLiteral("d"), doc}});
    TaxRegisterWindow &w = open();
    w.resize(1600, 900);
    click(doc);
    // The resize and the newly loaded items reach the layout through pending events, so the
    // columns are measured after these have run.
    QApplication::processEvents();
    ASSERT_EQ(w.taGrid2TV1->recordCount(), 2);
    test::expectAmountColumnsInView(*w.taGrid1TV1, {L("공급가액"), L("세액"), L("합계액")});
    test::expectAmountColumnsInView(*w.taGrid2TV1, {D("wol"), D("il"), D("su"), D("dan"), D("gum"), D("vat"), D("sum")});
    EXPECT_TRUE(w.grab().save(screenshotPath("tax_register_1600x900.png")));
}

// Saves a picture of the register with a clicked document and its items at a smaller window size.
// It fails when the file cannot be written; the look itself is not compared.
TEST_F(TaxRegisterTest, Screenshot)
{
    const int doc = addDoc({"2025-01-05", "매출", "P", 100000, 10000, "가나상사"});
    addDoc({"2025-01-06", "매출", "N", 50000, 5000, "다라유통"});
    addDoc({"2025-02-01", "매입", "E", 30000, 3000, "마바산업"});
    addItem(doc, "육각볼트 M8", 60000);
    addItem(doc, "스텐너트", 40000);
    TaxRegisterWindow &w = open();
    w.resize(1180, 640);
    click(doc);
    // Lets the layout and the item rows settle before the window is grabbed.
    QApplication::processEvents();
    const QString path = screenshotPath("tax_register.png");
    ASSERT_TRUE(w.grab().save(path));
}

} // namespace
