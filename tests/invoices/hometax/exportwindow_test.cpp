// The two HomeTax export windows on the test database: the list and its ticks, the header
// toggle, the search, the period check, the exports through the buttons with a fake register.

#include "hometaxfixture.h"

#include "app/amountbox.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "invoices/hometax/exportwindow.h"
#include "invoices/paper/invoiceviews.h"
#include "platform/grid/grid.h"
#include "platform/ini/inifile.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/userfolders.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kovantu;
using namespace kovantu::invoices;
using namespace kovantu::invoices::hometax;
using namespace kovantu::test;

namespace {

// The tick column, whose header cell works as the toggle for all rows.
const QString F_CHOICE = QStringLiteral("htGrid1TV1선택");

// Stands in for the open register window. It puts itself in the pick-window slot of the given
// class name, where the export looks for the register to refresh, and counts the calls it gets.
// The class name must match the window under test: TTaxManagement_f for tax invoices,
// TTaxEManagement_f for bills.
class FakeTaxRegister : public QWidget, public InvoiceRegisterView {
    Q_OBJECT
public:
    explicit FakeTaxRegister(const QString &className) : className_(className) { app::setPickWindow(className, this); }
    // Empties the slot again, so that it does not keep a pointer to a destroyed widget into the
    // next test.
    ~FakeTaxRegister() override { app::setPickWindow(className_, nullptr); }
    std::optional<RegisterDocRow> selectedDocument() const override { return std::nullopt; }
    std::vector<RegisterItemRow> items() const override { return {}; }
    void dbRefresh() override { ++refreshes; }
    // Not part of the overridden interface; Q_INVOKABLE makes it callable by name through the
    // meta-object, which is why this class needs Q_OBJECT and the moc include at the end.
    Q_INVOKABLE void FilterValueToEdit() { ++filterRefreshes; }
    int refreshes = 0, filterRefreshes = 0;

private:
    QString className_;
};

class HomeTaxWindow : public HomeTaxFixture {
protected:
    // folder takes its path from home, so home must stay declared before it: members are
    // initialised in the order of declaration, whatever the initialiser list says.
    HomeTaxWindow() : folder(home.path()) { folder.ensure(); }

    // Stores three sales and one purchase. The same StoredDoc is reused, so a field set for one
    // document carries over to the next unless it is set again. The first keeps the fixture's
    // defaults: method N, supply 100000 and VAT 10000.
    void storeMarch()
    {
        // Seven lines make the grid show one item text, the first name and the count of the rest:
        // 볼펜 외6.
        std::vector<StoredLine> seven;
        for (int i = 0; i < 7; ++i)
            seven.push_back({i == 0 ? QStringLiteral("볼펜") : QStringLiteral("연필"), 1, 1000, 1000, 100});
        StoredDoc d;
        d.date = QStringLiteral("2024-03-02");
        d.name = QStringLiteral("가나상사");
        first = addDoc(d, seven);
        d.date = QStringLiteral("2024-03-05");
        d.method = QStringLiteral("P");
        d.name = QStringLiteral("다라상사");
        d.gum = 50000;
        d.vat = 5000;
        paper = addDoc(d);
        d.date = QStringLiteral("2024-03-10");
        d.method = QStringLiteral("N");
        d.name = QStringLiteral("마바상사");
        d.gum = 20000;
        d.vat = 2000;
        third = addDoc(d, {{QStringLiteral("자"), 1.5, 1000, 1500, 150}});
        // A purchase with otherwise the same data, which must not appear in the sales list; hence
        // three rows and not four.
        d.gubun = QStringLiteral("매입");
        addDoc(d);
    }
    // The 15th as today's date gives the period 1 to 31 March. A second call replaces the window,
    // so a reference from an earlier call is then dangling. The events are processed to let the
    // shown window lay itself out before clickChoiceHeader measures its header.
    HomeTaxExportWindow &open(bool bill = false)
    {
        if (bill)
            window = std::make_unique<THomeTaxExportTaxE_f>(dm, folder, QDate(2024, 3, 15));
        else
            window = std::make_unique<THomeTaxExportTax_f>(dm, folder, QDate(2024, 3, 15));
        window->show();
        QApplication::processEvents();
        return *window;
    }
    void clickChoiceHeader()
    {
        QHeaderView *h = window->htGrid1->header();
        // The grid's column index is not the header's section number, so it has to be mapped
        // first.
        const int section = grid::GridViewModel::viewColumn(window->htGrid1->columnIndex(F_CHOICE));
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() - 6);
        // The click goes to the viewport, since that is the widget of a scroll area that receives
        // the mouse events.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    QString count() const { return window->lab_count->text(); }

    QTemporaryDir home, out;
    app::ProgramFolder folder;
    // Declared after folder and the temporary directories, so it is destroyed before them.
    std::unique_ptr<HomeTaxExportWindow> window;
    int first = 0, paper = 0, third = 0;
};

} // namespace

TEST_F(HomeTaxWindow, ListsTheMonthsSalesWithTheNDocumentsTickedAndSumsTheTickedRowsHiddenOnesToo)
{
    // Answers the message boxes, which would otherwise block the test, and records their texts.
    BoxAnswerer boxes;
    storeMarch();
    HomeTaxExportWindow &w = open();
    EXPECT_EQ(w.windowTitle(), "홈택스 전송 엑셀 양식 만들기");
    EXPECT_EQ(w.objectName(), "THomeTaxExportTax_f");
    EXPECT_EQ(w.startdate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(w.enddate->date(), QDate(2024, 3, 31));
    // Opening the window loads nothing; the list stays empty until the view button is pressed.
    EXPECT_EQ(w.htGrid1->recordCount(), 0);
    EXPECT_EQ(count(), "Count");

    w.btn_view->click();
    ASSERT_EQ(w.htGrid1->recordCount(), 3);
    EXPECT_EQ(w.htGrid1->value(0, "htGrid1TV1품목1").toString(), "볼펜 외6");
    // The document's supply, not the sum of its lines, which would be 7 × 1000.
    EXPECT_EQ(w.htGrid1->value(0, "htGrid1TV1공급가액1").toDouble(), 100000);
    EXPECT_EQ(w.htGrid1->value(1, "htGrid1TV1전송").toString(), "종이");
    EXPECT_EQ(w.htGrid1->value(2, "htGrid1TV1수량1").toDouble(), 1.5);
    EXPECT_EQ(w.htGrid1->value(2, "htGrid1TV1no").toInt(), third);
    EXPECT_EQ(count(), "2/3");
    // Only the two N documents are ticked: 100000 + 20000, with VAT 10000 + 2000. The paper one
    // adds its 50000 once all are ticked, which makes 170000.
    EXPECT_DOUBLE_EQ(w.ced_sumgum->value(), 120000);
    EXPECT_DOUBLE_EQ(w.ced_sumvat->value(), 12000);
    w.grab().save(screenshotPath("hometax_export.png"));

    // The search hides rows but neither their ticks nor the totals.
    w.edt_InterSearch->setText(QStringLiteral("마바"));
    w.btn_InterSearch->click();
    // Record numbers count from 0 in the loaded list, so 2 is the third document.
    EXPECT_EQ(w.htGrid1->filteredRecords(), std::vector<int>({2}));
    EXPECT_EQ(count(), "2/3");
    // The header's first click unticks every row, the hidden ones too; the next ticks them all.
    clickChoiceHeader();
    EXPECT_EQ(count(), "0/3");
    EXPECT_DOUBLE_EQ(w.ced_sumgum->value(), 0);
    clickChoiceHeader();
    EXPECT_EQ(count(), "3/3");
    EXPECT_DOUBLE_EQ(w.ced_sumgum->value(), 170000);
    w.btn_SearchClear->click();
    EXPECT_EQ(w.htGrid1->filteredRecords().size(), 3u);

    // A load ticks by the stored methods again and keeps the header's state.
    clickChoiceHeader();
    w.btn_view->click();
    EXPECT_EQ(count(), "2/3");
    // The click before the load unticked all, so this one ticks all. Had the load reset the
    // toggle, it would untick them and give 0/3.
    clickChoiceHeader();
    EXPECT_EQ(count(), "3/3");

    // 33 days are refused and the rows stay; a start after the end lists nothing.
    w.enddate->setDate(QDate(2024, 4, 3));
    w.btn_view->click();
    EXPECT_EQ(boxes.texts(), QStringList{kPeriodTooLong});
    EXPECT_EQ(w.htGrid1->recordCount(), 3);
    w.enddate->setDate(QDate(2024, 4, 2));
    w.btn_view->click();
    // Still the one box from before: 1 March to 2 April is 32 days apart and passes, 3 April is 33
    // and does not.
    EXPECT_EQ(boxes.texts().size(), 1);
    w.startdate->setDate(QDate(2024, 3, 20));
    w.enddate->setDate(QDate(2024, 3, 1));
    w.btn_view->click();
    EXPECT_EQ(count(), "0/0");
    EXPECT_DOUBLE_EQ(w.ced_sumgum->value(), 0);
}

TEST_F(HomeTaxWindow, TheExportWritesTheTickedRowsInLoadOrderMarksThemAndRefreshesTheRegister)
{
    storeMarch();
    FakeTaxRegister reg(QStringLiteral("TTaxManagement_f"));
    HomeTaxExportWindow &w = open();
    ScriptedPrompts prompts(out.path());
    // Has to come before the export is started, so that the scripted answers replace the real
    // dialogs.
    w.setPrompts(&prompts);
    w.btn_view->click();
    // Puts 마바상사 above 가나상사 on the screen, so the file's order below proves that the export follows
    // the load and not the sort.
    w.htGrid1->setSort({{QStringLiteral("htGrid1TV1상호"), Qt::DescendingOrder}});

    w.btn_excelcopy->click(); // the plain click: the template's copy
    ASSERT_TRUE(prompts.warned.isEmpty()) << prompts.warned.join(' ').toStdString();
    ASSERT_EQ(prompts.proposedNames.size(), 1);
    EXPECT_EQ(prompts.proposedNames[0], proposedFileName(taxHomeTax(), QDate::currentDate(), 1));
    EXPECT_EQ(prompts.offers, 1);
    EXPECT_EQ(w.ChoiceCount, 2);
    EXPECT_EQ(w.taxList, QStringList({QString::number(first), QString::number(third)}));
    EXPECT_EQ(methodOf(first), "E");
    // Unticked, so it is neither written nor marked.
    EXPECT_EQ(methodOf(paper), "P");
    EXPECT_EQ(methodOf(third), "E");
    EXPECT_EQ(reg.refreshes, 1);
    EXPECT_EQ(reg.filterRefreshes, 1);

    const QJsonObject book = readBack(out.filePath(prompts.proposedNames[0] + ".xls"));
    const QJsonObject cells = book["data"]["엑셀업로드양식"]["cells"].toObject();
    // The sheet's data starts in row 7. Two ticked documents fill rows 7 and 8, and row 9 must
    // stay empty.
    EXPECT_EQ(cells["M7"]["v"].toString(), "가나상사");
    EXPECT_EQ(cells["X7"]["v"].toString(), "볼펜 외6");
    EXPECT_EQ(cells["M8"]["v"].toString(), "마바상사");
    EXPECT_EQ(cells["Z8"]["v"].toString(), "1.5");
    EXPECT_EQ(cells["C7"]["v"].toString(), "2208162517");
    EXPECT_TRUE(cells["M9"]["v"].toString().isEmpty());

    // The window's rows keep their texts until the next load, which shows them as 엑셀.
    EXPECT_EQ(w.htGrid1->value(0, "htGrid1TV1전송").toString(), "X");
    w.btn_view->click();
    EXPECT_EQ(w.htGrid1->value(0, "htGrid1TV1전송").toString(), "엑셀");
    // The methods are now E, P and E; with no N left, the load ticks nothing.
    EXPECT_EQ(count(), "0/3");
}

TEST_F(HomeTaxWindow, WithoutTheExportRightNothingIsWrittenOrMarked)
{
    storeMarch();
    db::execWrite(db(), "update damdang set da_tax_p = 'N'");
    // Follows the update so that the signed-in employee's rights are read with the changed value.
    dm.EmployeeSetting(QStringLiteral("boss"));
    HomeTaxExportWindow &w = open();
    ScriptedPrompts prompts(out.path());
    w.setPrompts(&prompts);
    w.btn_view->click();
    w.ac_excel->trigger();
    EXPECT_EQ(prompts.warned, QStringList{app::kPermissionRefused});
    // The refusal comes before the question for a file name.
    EXPECT_TRUE(prompts.proposedNames.isEmpty());
    EXPECT_EQ(methodOf(first), "N");
}

TEST_F(HomeTaxWindow, TheBillWindowListsBillsWithoutVatAndExportsThemAs05)
{
    StoredDoc d;
    const int no = addDoc(d, {{QStringLiteral("쌀"), 2, 25000, 50000, 0}}, true);
    FakeTaxRegister reg(QStringLiteral("TTaxEManagement_f"));
    HomeTaxExportWindow &w = open(true);
    EXPECT_EQ(w.objectName(), "THomeTaxExportTaxE_f");
    // A negative index means that the grid has no such column at all.
    EXPECT_LT(w.htGrid1->columnIndex("htGrid1TV1세액"), 0);
    EXPECT_LT(w.htGrid1->columnIndex("htGrid1TV1세액1"), 0);
    EXPECT_FALSE(w.ced_sumvat->isVisibleTo(&w));
    ScriptedPrompts prompts(out.path());
    w.setPrompts(&prompts);
    w.btn_view->click();
    EXPECT_EQ(count(), "1/1");
    // Again the document's default supply, not the line's 50000.
    EXPECT_DOUBLE_EQ(w.ced_sumgum->value(), 100000);
    w.ac_excel->trigger();
    ASSERT_EQ(prompts.proposedNames.size(), 1);
    EXPECT_TRUE(prompts.proposedNames[0].endsWith("홈택스계산서1"));
    EXPECT_EQ(methodOf(no, true), "E");
    EXPECT_EQ(reg.refreshes, 1);
    const QJsonObject cells =
        uploadSheet(out.filePath(prompts.proposedNames[0] + ".xls"))["cells"].toObject();
    EXPECT_EQ(cells["A7"]["v"].toString(), "05");
    EXPECT_EQ(cells["T7"]["v"].toString(), "100000");
    EXPECT_EQ(cells["Y7"]["v"].toString(), "2"); // 수량1 in the bill's closed-up columns
}

// Without scripted answers: the save dialog asks for an .xls file of the proposed name in the
// documents folder, and the file written is an Excel 97-2003 workbook.
TEST_F(HomeTaxWindow, TheSaveDialogAsksForAnXlsWorkbookOfTheProposedName)
{
    test::OwnUserFolders user;
    // No declines the question that follows an export.
    BoxAnswerer boxes(QMessageBox::No);
    storeMarch();
    FakeTaxRegister reg(QStringLiteral("TTaxManagement_f"));
    HomeTaxExportWindow &w = open();
    w.btn_view->click();
    const QString target = out.filePath(QStringLiteral("업로드.xls"));
    QStringList filters, suffixes, proposed, folders;
    QTimer saver;
    saver.setInterval(20);
    // trigger() does not return while the save dialog is open, so the timer answers it from the
    // dialog's own event loop: it records what was proposed, then redirects the dialog to the
    // temporary directory and accepts it.
    QObject::connect(&saver, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            filters << dialog->nameFilters();
            suffixes << dialog->defaultSuffix();
            proposed << QFileInfo(dialog->selectedFiles().value(0)).fileName();
            folders << dialog->directory().absolutePath();
            dialog->setDirectory(out.path());
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(target).fileName());
            // QFileDialog::accept is protected, but the same virtual function is public in
            // QDialog; the call still reaches the file dialog's version.
            static_cast<QDialog *>(dialog)->accept();
        }
    });
    saver.start();
    // Both exports run on one load. The first marks the documents E, but the rows keep their ticks
    // until the next load, so the second still has something to write.
    for (QAction *way : {w.ac_ExcelCopy, w.ac_excel}) {
        // Without this the second pass could succeed on the file left by the first.
        QFile::remove(target);
        way->trigger();
        EXPECT_TRUE(uploadSheet(target)["cells"].toObject()["M7"].toObject()["v"].toString() == "가나상사")
            << way->text().toStdString();
    }
    // One entry per export, so this also shows that the timer met each dialog exactly once.
    EXPECT_EQ(filters, QStringList({"Excel 97-2003 통합문서 (*.xls)", "Excel 97-2003 통합문서 (*.xls)"}));
    EXPECT_EQ(folders, QStringList({user.documents(), user.documents()}));
    EXPECT_EQ(suffixes, QStringList({"xls", "xls"}));
    const QString name = proposedFileName(taxHomeTax(), QDate::currentDate(), 1);
    // Only the beginning is compared, which leaves room for an extension after the name.
    EXPECT_TRUE(proposed.size() == 2 && proposed[0].startsWith(name) && proposed[1].startsWith(name))
        << proposed.join(' ').toStdString();
    EXPECT_EQ(methodOf(first), "E");
}

// Step 1 of the help names the portal's address, or the portal alone while none is set.
TEST_F(HomeTaxWindow, TheHelpNamesThePortalAddressOrLeavesOutItsParentheses)
{
    const QString rest = QStringLiteral("에 접속 하여 상단 [로그인]을 누르세요.");
    for (const QString &address : {QString(), QStringLiteral("https://hometax.example/")}) {
        // The address is saved before open(), and each pass builds a new window that has to pick
        // it up from the file.
        ini::IniFile userIni(folder.userIniPath());
        userIni.load();
        userIni.setValue(QStringLiteral("WebPages"), QStringLiteral("HomeTaxPortalAddress"), address);
        ASSERT_TRUE(userIni.save());
        HomeTaxExportWindow &w = open();
        QStringList steps;
        for (const QLabel *l : w.cxScrollBox1->findChildren<QLabel *>())
            if (l->text().startsWith(QStringLiteral("1. ")))
                steps << l->text();
        // Comparing the whole list also requires that exactly one label starts with "1. ".
        EXPECT_EQ(steps, QStringList{address.isEmpty() ? QStringLiteral("1. 국세청 홈텍스") + rest
                                                       : QStringLiteral("1. 국세청 홈텍스(") + address + u')' + rest});
    }
}

#include "exportwindow_test.moc"
