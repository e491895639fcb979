// The batch windows through their widgets: the inquiry, the tick header and its totals, the
// criteria that empty the grid, "변경", "저장" with the opener refreshed, and the paper window
// printing into PDF.

#include "batchfixture.h"

#include "deals/entry/dealopener.h"
#include "invoices/batch/batchwindow.h"
#include "invoices/paper/invoiceoutput.h"
#include "invoices/paper/invoicepage.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridwidgets.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace kovantu::test {
namespace {

// Stands in for the deal window that asked for the batch. It registers itself under the name
// TDealManagement_f on construction and clears that entry on destruction, so the global slot does
// not keep a pointer to a dead object. Construct it before the save whose refresh it has to count.
class FakeLedger : public QWidget, public app::DealOpener {
public:
    FakeLedger() { app::setPickWindow(QStringLiteral("TDealManagement_f"), this); }
    ~FakeLedger() override { app::setPickWindow(QStringLiteral("TDealManagement_f"), nullptr); }
    void WriteContentsToGrid() override { ++refreshes; }
    int refreshes = 0;
};

// Every page the run prints goes into a PDF of its own, through the printer pass.
class PdfOutput : public invoices::PaperInvoiceOutput {
public:
    // The output slot is global, so this object has to be alive while the window prints; the
    // destructor hands the slot back as null.
    PdfOutput() { invoices::setPaperInvoiceOutput(this); }
    ~PdfOutput() override { invoices::setPaperInvoiceOutput(nullptr); }
    void preview(invoices::PaperInvoicePage &, QWidget *) override { ++previews; }
    void print(invoices::PaperInvoicePage &page) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The name takes the count before the append, so the first page goes to page0.pdf and the
        // second to page1.pdf, and files.back() below is the path just added.
        files << dir.filePath(QStringLiteral("page%1.pdf").arg(files.size()));
        printer.setOutputFileName(files.back());
        invoices::configurePrinter(printer, page);
        // ASSERT returns from this function alone: after a failed page its file is already listed,
        // but its serial and mode are not.
        ASSERT_TRUE(invoices::printPage(page, printer));
        serials << QStringList(page.data().serial.begin(), page.data().serial.end()).join(QString());
        // Read at the moment of printing, so the list shows the tag in force for that page and not
        // the one left afterwards.
        modes << app::callerTags.PrintCallerMode;
    }
    QTemporaryDir dir;
    QStringList files, serials, modes;
    int previews = 0;
};

// The final "-" makes pdftotext write to standard output, which is read once the process has
// ended. If the tool cannot be started, the result is an empty string and the name checks fail.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class BatchWindows : public BatchFixture {
protected:
    BatchWindows()
    {
        a = customer("C1", u("가나상사"), "1234567890");
        b = customer("C2", u("다라상사"), "2208162517");
        saleA = deal(a, "A", "2024-07-10", "I", u("사과"), 11000);
        deal(a, "A", "2024-07-11", "I", u("배"), 22000);
        deal(b, "A", "2024-07-12", "I", u("귤"), 5500);
        deal(b, "B", "2024-07-12", "I", u("부품"), 3300);
    }
    template <typename Window>
    Window &open()
    {
        BatchWindowEnvironment env;
        env.elecTaxState = [](QWidget *) { return QStringLiteral("Setting"); };
        auto *w = new Window(dm, QDate(2024, 7, 31), env);
        window.reset(w);
        w->show();
        // Lets the window be laid out, since the helpers below click at positions taken from its
        // real geometry.
        QApplication::processEvents();
        return *w;
    }
    void inquire(const QDate &from = QDate(2024, 7, 1), const QDate &to = QDate(2024, 7, 31))
    {
        // The window opens with its start date on 2024-07-31, so the month has to be set before
        // the click for the earlier July deals to be found.
        window->startdate->setDate(from);
        window->enddate->setDate(to);
        QTest::mouseClick(window->btn_view, Qt::LeftButton);
    }
    grid::Grid &g() { return *window->taGrid1TV1; }
    QString cell(int record, const char *name) { return g().value(record, "taGrid1TV1" + u(name)).toString(); }
    void clickTickHeader()
    {
        QHeaderView *h = g().header();
        const int logical = grid::GridViewModel::viewColumn(g().columnIndex("taGrid1TV1" + u("선택")));
        const int x = h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2;
        // Measured past the band row into the middle of the caption row; a click higher up would
        // land on the band.
        const int y = g().bandHeader()->bandHeight() + g().bandHeader()->captionHeight() / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    }
    void clickCell(int record, const char *name)
    {
        QTreeView *v = g().view();
        const QModelIndex i = g().viewModel().indexOfRecord(
            record, grid::GridViewModel::viewColumn(g().columnIndex("taGrid1TV1" + u(name))));
        ASSERT_TRUE(i.isValid());
        // The click point comes from visualRect, which is usable only while the row is in view, so
        // the scroll goes first.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    QColor background(int record)
    {
        // Without a background from the model this yields an invalid QColor, which is what the
        // save test compares with.
        return g().viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(g().columnIndex("taGrid1TV1" + u("상호"))))
            .data(Qt::BackgroundRole)
            .value<QColor>();
    }

    // As a member of the derived fixture the window is destroyed before the base fixture it was
    // opened on.
    std::unique_ptr<BatchTaxWindow> window;
    int a = 0, b = 0, saleA = 0;
};

TEST_F(BatchWindows, InquiryTickHeaderTotalsAndCriteria)
{
    BatchTaxWindow &w = open<TBatchTax_f>();
    EXPECT_EQ(w.windowTitle(), u("전자세금계산서 일괄 발급"));
    EXPECT_FALSE(w.ac_prt->isEnabled()); // no service linked: only "저장" keeps documents
    EXPECT_EQ(w.cmb_cds2->currentText(), u("할인 포함 안함 "));
    EXPECT_EQ(w.startdate->date(), QDate(2024, 7, 31));
    inquire();
    // Three sales make two rows, one for each customer: the first customer's two deals share a
    // row.
    ASSERT_EQ(g().recordCount(), 2);
    EXPECT_EQ(w.lab_count->text(), "2/2");
    EXPECT_EQ(w.lab_AmountSum->text(), "38,500");
    EXPECT_EQ(w.lab_AmountVos->text(), "35,000");
    EXPECT_EQ(cell(0, "품명"), u("사과 외 1")); // the first line entered leads
    EXPECT_EQ(cell(0, "사업자번호"), "123-45-67890");
    EXPECT_EQ(background(0), QColor(0x00, 0xAE, 0xF0));

    const int tick = g().columnIndex("taGrid1TV1" + u("선택"));
    EXPECT_EQ(g().model().column(tick).caption, u("√"));
    clickTickHeader();
    EXPECT_EQ(w.lab_count->text(), "0/2");
    EXPECT_EQ(g().model().column(tick).caption, u("□"));
    EXPECT_EQ(background(1), QColor(0x80, 0x80, 0x80));
    inquire();
    EXPECT_EQ(w.lab_count->text(), "2/2"); // rows come ticked, the header keeps its state
    // The header still shows □ after the new inquiry, so this click ticks rows that are ticked
    // already and the count stays at 2/2. The next click is the one that unticks.
    clickTickHeader();
    EXPECT_EQ(w.lab_count->text(), "2/2");
    clickTickHeader();
    EXPECT_EQ(w.lab_count->text(), "0/2");
    clickTickHeader();

    clickCell(0, "상호");
    EXPECT_EQ(w.cu_no, a);
    EXPECT_EQ(w.taGrid2TV1->recordCount(), 2);

    w.batchdate->setDate(QDate(2024, 7, 20));
    // Both rows are ticked again at this point, and both take the new writing date.
    QTest::mouseClick(w.btn_ChangeDate, Qt::LeftButton);
    EXPECT_EQ(cell(0, "작성일자") + cell(1, "작성일자"), "2024-07-202024-07-20");

    w.enddate->setDate(QDate(2024, 7, 5)); // the period alone leaves the rows
    EXPECT_EQ(g().recordCount(), 2);
    // Switching the side empties the main grid at once, while the count label and the lines of the
    // clicked customer keep what they showed.
    w.cmb_gubun->setCurrentIndex(1);
    EXPECT_EQ(g().recordCount(), 0);
    EXPECT_EQ(w.lab_count->text(), "2/2");
    EXPECT_EQ(w.taGrid2TV1->recordCount(), 2);
    EXPECT_EQ(w.findChild<QComboBox *>("cmb_cds1")->count(), 2);
}

TEST_F(BatchWindows, SaveRefreshesTheLedgerAndMarksByTheInquiredPeriod)
{
    FakeLedger ledger;
    app::callerTags.EdocCaller = QStringLiteral("DealManagement");
    BatchTaxWindow &w = open<TBatchTax_f>();
    inquire();
    // The deal checked below is of 2024-07-10, outside the period as it now reads. It still gets
    // its "Y", which shows that marking goes by the dates of the inquiry.
    w.enddate->setDate(QDate(2024, 7, 1)); // edited after the inquiry
    BoxAnswerer boxes;
    QTest::mouseClick(w.btn_sav, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{batchWindowKind(invoices::DocumentKind::TaxInvoice, BatchMedium::Electronic)
                                             .saveOnlyMessage()});
    EXPECT_EQ(count("select count(*) from tex where te_method = 'N'"), 2);
    EXPECT_EQ(cell(0, "번호1") + "/" + cell(0, "번호2"), "2407/0001");
    EXPECT_EQ(cell(1, "번호2"), "0002");
    // One refresh for the whole save, although two documents were stored.
    EXPECT_EQ(ledger.refreshes, 1);
    EXPECT_EQ(w.lab_count->text(), "0/2");
    EXPECT_EQ(text("select cs_tax from maechul_sum where cs_no = :k", {{"k", saleA}}), "Y");
    // Saved rows lose their tick but carry no colour, unlike the grey of a row unticked through
    // the header.
    EXPECT_EQ(background(0), QColor());
    w.grab().save(screenshotPath("batch_tax_window.png"));
}

TEST_F(BatchWindows, PaperPrintsEverySaleAtOnceIntoPdfAndNothingOfAPurchase)
{
    app::updateSettings(db(), {{"se_taxpreview", u("바로인쇄")}});
    // Reads the settings again after the direct update; it has to run before the window opens,
    // which takes its preview choice from them.
    dm.InfoSetting();
    PdfOutput out;
    BatchTaxWindow &w = open<TBatchTaxPaper_f>();
    EXPECT_EQ(w.btn_sav, nullptr);
    EXPECT_EQ(w.cmb_preview->currentText(), u("바로인쇄"));
    inquire();
    BoxAnswerer boxes(QMessageBox::Yes);
    QTest::mouseClick(w.btn_print, Qt::LeftButton);
    ASSERT_EQ(out.files.size(), 2);
    EXPECT_EQ(out.serials, QStringList({"070001", "070002"}));
    EXPECT_EQ(out.modes, QStringList({"BatchTaxPaper_Print", "BatchTaxPaper_Print"}));
    EXPECT_TRUE(pdfText(out.files[0]).contains(u("가나상사")));
    EXPECT_TRUE(pdfText(out.files[1]).contains(u("다라상사")));
    EXPECT_EQ(count("select count(*) from tex where te_method = 'P'"), 2);
    EXPECT_EQ(boxes.texts().size(), 1); // the question only
    w.grab().save(screenshotPath("batch_tax_paper_window.png"));

    // The purchase side lists the one deal of 3,300. Printing stores its document, but no page is
    // added and the file count stays at two. The answerer above is still in scope and replies Yes
    // here too.
    w.cmb_gubun->setCurrentIndex(1);
    inquire();
    QTest::mouseClick(w.btn_print, Qt::LeftButton);
    EXPECT_EQ(out.files.size(), 2);
    EXPECT_EQ(count("select count(*) from tex where te_gubun = :g", {{"g", u("매입")}}), 1);
}

TEST_F(BatchWindows, TheBillWindowsShowTheSupplyValueAlone)
{
    // The one exempt deal, added before the window opens. The three taxable sales stay out of the
    // bill's grid, so the total is the 7,000 alone.
    deal(a, "A", "2024-07-13", "N", u("쌀"), 7000);
    BatchTaxWindow &w = open<TBatchTaxEPaper_f>();
    EXPECT_EQ(w.findChild<QComboBox *>("cmb_cds1"), nullptr);
    inquire();
    ASSERT_EQ(g().recordCount(), 1);
    EXPECT_EQ(g().columnIndex("taGrid1TV1" + u("세액")), -1);
    EXPECT_EQ(w.lab_AmountSum->text(), "7,000");
    EXPECT_TRUE(cell(0, "현금").isEmpty());
    w.grab().save(screenshotPath("batch_bill_paper_window.png"));
}

} // namespace
} // namespace kovantu::test
