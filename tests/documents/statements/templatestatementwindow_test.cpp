// TSpecification_frm through its widgets: the settings into the panel and "저장" of its columns,
// the stamp buttons, the unreadable stamp, and the statement dispatch and the selective issue
// printing layouts "4" to "7" through it.

#include "documents/statements/templatestatementwindow.h"
#include "statementfixture.h"

#include "app/programfolder.h"
#include "app/settingswindow.h"
#include "documents/statements/batchinvoice.h"
#include "documents/statements/invoiceselect.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace kovantu;
using namespace kovantu::statements;
using namespace kovantu::test;

namespace {

class TemplateStatementWindow : public StatementFixture {
protected:
    TemplateStatementWindow() : folder(dir.path())
    {
        // The templates must be on disk before a test opens a window or issues a deal; two tests
        // delete one of them afterwards to see the refusal.
        folder.ensure();
        rights(QStringLiteral("Y"));
        setSettings({{"ga_newpaper", "4"},
                     {"ga_newmethod", "미리보기"},
                     {"ga_newprinter", "기본프린터"},
                     {"ga_newcode", "인쇄안함"},
                     {"ga_newprice", "인쇄함"},
                     {"ga_newsupply", "인쇄함"},
                     {"ga_newdeposit", "인쇄함"},
                     {"ga_newbremain", "인쇄함"},
                     {"ga_newcremain", "인쇄함"},
                     {"ga_newamt", "공급가액"},
                     {"ga_newdate", "인쇄안함"},
                     {"ga_newtopdate", "인쇄함"},
                     {"ga_newtopperson", "인쇄함"},
                     {"ga_newbottomdatetime", "인쇄함"},
                     {"ga_newprnmemo", "인쇄함"},
                     {"ga_newstop1", "2"},
                     {"ga_newrtop1", "-3"},
                     {"ga_newleft", "1"},
                     {"do_myung_yes_no", "사용함"},
                     {"do_myung_width", "12"},
                     {"do_myung_height", "12"},
                     {"do_myung_top", "9"},
                     {"do_myung_left", "84"}});
        // Settings and stamp are written first and reread last: InfoSetting refreshes the copy in
        // dm from which the window fills its panel, so a later write would stay unseen until the
        // next reread.
        app::writeStamp(db(), app::Stamp::Statement, stampJpeg());
        dm.InfoSetting();
        // Three functions in this order: the installed printers, the default printer, and the
        // printing itself. "Office Laser" is the only installed one, so any other stored name
        // counts as gone.
        printerEnvironment() = {
            [] { return QStringList{QStringLiteral("Office Laser")}; }, [] { return QStringLiteral("Office Laser"); },
            [this](const report::PageSource &doc, QPrinter &, QString *error) {
                QString chosen;
                // The print function gets the document but not the window, so the chosen printer
                // is read from the statement window among the top-level widgets. That window need
                // not be visible, since printing at once shows none.
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *window = qobject_cast<TSpecification_frm *>(w))
                        chosen = window->chosenPrinter();
                // The attempt is noted before the failure is decided, so a failed print also adds
                // an entry.
                printed.push_back({chosen, doc.pageCount()});
                if (failPrint)
                    *error = QStringLiteral("용지 없음");
                return !failPrint;
            }};
    }
    ~TemplateStatementWindow() override
    {
        resetPrinterEnvironment();
        statementWindowHooks().templateStatement = nullptr;
    }

    // The dispatch makes its template statements in the window itself.
    void useTheWindow()
    {
        statementWindowHooks().templateStatement = [this](const TemplateStatementJob &job) {
            return makeTemplateStatement(dm, folder, job);
        };
    }
    void rights(const QString &settingRight)
    {
        // The right is changed in the database and then reread for the login, because the
        // programme asks the copy in dm.
        db::exec(db(), QStringLiteral("update damdang set da_setting_e = :r where da_no = :d"),
                 {{"r", settingRight}, {"d", employee}});
        dm.EmployeeSetting(QStringLiteral("clerk"));
    }
    QString stored(const char *column)
    {
        // A column name cannot be bound as a parameter, so it is put into the text. Callers pass
        // only fixed names.
        return db::scalarText(db(), QStringLiteral("select %1 from myinfo").arg(QLatin1String(column)));
    }
    QByteArray storedStamp()
    {
        QSqlQuery q = db::exec(db(), QStringLiteral("select do_myung_stamp from myinfo"));
        // A null column and an empty one both come back as an empty array; tests that must tell
        // them apart ask the database with iif.
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    }

    // Must stay declared before folder, which takes its path in the constructor's initialiser
    // list.
    QTemporaryDir dir;
    app::ProgramFolder folder;
    struct Printed {
        QString printer;
        int pages = 0;
    };
    std::vector<Printed> printed;
    bool failPrint = false;
};

} // namespace

TEST_F(TemplateStatementWindow, ThePanelShowsTheSettingsAndSaveWritesItsColumns)
{
    TSpecification_frm w(dm, folder);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("거래명세서 출력"));
    EXPECT_EQ(w.newPaperIndex(), 0);
    // The check boxes mirror the stored words: "인쇄안함" is unchecked and "인쇄함" checked. For
    // ga_newamt it is "공급가액" that leaves the box unchecked.
    EXPECT_FALSE(w.cb_newcode->isChecked());
    EXPECT_TRUE(w.cb_newprice->isChecked());
    EXPECT_FALSE(w.cb_newamt->isChecked());
    EXPECT_EQ(w.spedt_newrtop1->value(), -3);
    EXPECT_EQ(w.myung_left->value(), 84);
    EXPECT_EQ(w.stampChoiceIndex(), 0);
    EXPECT_FALSE(w.myung_image->pixmap().isNull());
    EXPECT_EQ(w.cmb_ganewprinter->currentText(), QStringLiteral("기본프린터"));

    // The paper list begins with layout "4", so index 3 is stored as "7".
    w.setNewPaperIndex(3);
    w.cmb_ganewprinter->setCurrentText(QStringLiteral("Office Laser"));
    w.cb_newcode->setChecked(true);
    w.cb_newprice->setChecked(false);
    w.cb_newamt->setChecked(true);
    w.cb_newprnmemo->setChecked(false);
    // Negative margins and a stamp width of 999 have to be stored as entered, without being
    // clipped.
    w.spedt_newstop1->setValue(-9);
    w.spedt_newleft->setValue(-10);
    w.myung_width->setValue(999);
    w.setStampChoiceIndex(1);
    {
        // Has to exist before the save, which opens a message box. The block ends its life before
        // the next answerer is made, so each one collects only its own texts.
        BoxAnswerer boxes;
        w.ac_save->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("저장 완료 하였습니다.")});
    }
    // Lists changed and untouched controls together: a save writes back the untouched ones too, so
    // ga_newrtop1 has to come out as the -3 it was loaded with.
    const std::pair<const char *, const char *> expected[] = {
        {"ga_newpaper", "7"},          {"ga_newprinter", "Office Laser"}, {"ga_newcode", "인쇄함"},
        {"ga_newprice", "인쇄안함"},    {"ga_newsupply", "인쇄함"},        {"ga_newdeposit", "인쇄함"},
        {"ga_newbremain", "인쇄함"},    {"ga_newcremain", "인쇄함"},       {"ga_newamt", "합계액"},
        {"ga_newdate", "인쇄안함"},     {"ga_newtopdate", "인쇄함"},       {"ga_newtopperson", "인쇄함"},
        {"ga_newbottomdatetime", "인쇄함"}, {"ga_newprnmemo", "인쇄안함"}, {"ga_newstop1", "-9"},
        {"ga_newrtop1", "-3"},         {"ga_newleft", "-10"},            {"do_myung_yes_no", "사용안함"},
        {"do_myung_width", "999"},     {"do_myung_height", "12"},        {"do_myung_top", "9"},
        {"do_myung_left", "84"}};
    for (const auto &[column, value] : expected)
        EXPECT_EQ(stored(column), QString::fromUtf8(value)) << column;
    // The reloaded copy serves the next window.
    EXPECT_EQ(app::Settings(dm.InfoData1).text(QStringLiteral("ga_newpaper")), QStringLiteral("7"));
    EXPECT_FALSE(storedStamp().isEmpty()); // the save leaves the picture to its buttons

    // Without the settings right nothing is written.
    rights(QStringLiteral("N"));
    // The window was opened while the right was still there, so the refusal shows that the right
    // is looked up at the time of saving. Index 1 would have been stored as "5".
    w.setNewPaperIndex(1);
    {
        BoxAnswerer boxes;
        w.ac_save->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
    }
    EXPECT_EQ(stored("ga_newpaper"), QStringLiteral("7"));
}

TEST_F(TemplateStatementWindow, StampButtonsWriteAtOnceAndAnUnreadableStampStillOpensTheWindow)
{
    // A bitmap on purpose: what arrives in the database must be JPEG, so the test sees the
    // conversion and not just a copied file.
    const QString bmp = dir.filePath(QStringLiteral("seal.bmp"));
    QImage seal(40, 40, QImage::Format_RGB32);
    seal.fill(QColor(200, 0, 0));
    ASSERT_TRUE(seal.save(bmp, "BMP"));

    TSpecification_frm w(dm, folder);
    w.btn_myung_clear->click();
    EXPECT_TRUE(storedStamp().isEmpty());
    // storedStamp cannot tell null from empty bytes, so the database is asked directly whether the
    // column is really null.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select iif(do_myung_stamp is null, 'null', 'bytes') from myinfo")).trimmed(),
              QStringLiteral("null"));
    EXPECT_EQ(w.stampChoiceIndex(), 1);
    EXPECT_EQ(stored("do_myung_yes_no"), QStringLiteral("사용함")); // the choice waits for "저장"

    // Takes the place of the file dialog, which would otherwise wait for a user.
    w.chooseStampFile = [&] { return bmp; };
    w.btn_myung_find->click();
    const QByteArray jpeg = storedStamp();
    // JPEG data starts with the bytes FF D8.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8")) << "not a JPEG";
    QImage back;
    ASSERT_TRUE(back.loadFromData(jpeg, "JPEG"));
    // The picture keeps its 40 by 40 pixels; only the format changes.
    EXPECT_EQ(back.size(), seal.size());
    EXPECT_EQ(w.stampChoiceIndex(), 0);
    // The button also refreshes the copy in dm, so a window opened next shows the new stamp
    // without a restart.
    EXPECT_EQ(app::Settings(dm.InfoData1).stamp(app::Stamp::Statement), jpeg);

    // Without the right neither button writes.
    rights(QStringLiteral("N"));
    {
        BoxAnswerer boxes;
        w.btn_myung_clear->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
    }
    EXPECT_EQ(storedStamp(), jpeg);

    // Written past the window, because its button stores only what it has converted to JPEG.
    app::writeStamp(db(), app::Stamp::Statement, QByteArray("not a picture at all"));
    dm.InfoSetting();
    // Must stand before the window, whose constructor already shows the message about the stamp.
    BoxAnswerer boxes;
    TSpecification_frm corrupt(dm, folder);
    EXPECT_EQ(boxes.texts(), QStringList{app::kStatementStampUnreadable});
    EXPECT_TRUE(corrupt.myung_image->pixmap().isNull());
    // One empty line is enough for a page, so the count below shows that a document is still made
    // without the stamp.
    corrupt.print.Print_Data.resize(1);
    corrupt.show();
    EXPECT_TRUE(corrupt.isVisible());
    EXPECT_EQ(corrupt.document().pageCount(), 1);
    corrupt.close();
}

TEST_F(TemplateStatementWindow, TheDispatchPrintsTheDealAtOnceOnTheDefaultPrinterWhenTheNamedOneIsGone)
{
    setSettings({{"ga_newmethod", "바로인쇄"}, {"ga_newprinter", "사라진 프린터"}});
    useTheWindow();
    const int cu = customer(QStringLiteral("해운대기계"), 10000);
    // Fifteen lines in blocks of 14 give the two pages expected below.
    const int deal = saleOfLines(cu, 15);

    StatementIssue issue;
    issue.caller = StatementCaller::PeriodManagement;
    issue.SelectNO = deal;
    {
        BoxAnswerer boxes;
        issueStatement(db(), settings(), issue);
        ASSERT_EQ(printed.size(), 1u);
        // The stored name is not among the installed printers, so the default printer is used and
        // the deal is still printed and marked.
        EXPECT_EQ(printed[0].printer, QStringLiteral("Office Laser"));
        EXPECT_EQ(printed[0].pages, 2);
        // No panel is on screen: the box sends the user to the settings window's printer.
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("지정된 프린터 정보를 찾을수 없습니다.\r상단 [P/G 관리]-[환경설정]창을 열어 "
                                             "[거래명세서]-[2. 프린터]항목에서 출력할 프린터를 변경하거나 프린터 "
                                             "설정을 살펴 보세요.")});
        EXPECT_EQ(myung(deal), QStringLiteral("Y"));
    }

    // A printer failure rolls the mark back.
    setSettings({{"ga_newprinter", "기본프린터"}});
    // The stored printer is back to the default before this deal, so no message about a missing
    // printer gets in the way of the error.
    const int failing = saleOfLines(cu, 1);
    failPrint = true;
    issue.SelectNO = failing;
    EXPECT_THROW(issueStatement(db(), settings(), issue), UserError);
    // The failed attempt was noted as well, hence two entries. The count is still two at the end,
    // which shows that the missing template stops the issue before the printer is reached.
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_EQ(myung(failing), QStringLiteral("N"));
    failPrint = false;

    // A template that is gone: its name is told, nothing is marked.
    const int other = saleOfLines(cu, 2);
    setSettings({{"ga_newprinter", "기본프린터"}, {"ga_newpaper", "5"}});
    // Layout "5" was just chosen in the settings, and this is its template. The folder belongs to
    // this test alone, so the file may go.
    QFile::remove(folder.filePath(templateStatementPath(app::StatementLayout::New14Form)));
    BoxAnswerer missing;
    issue.SelectNO = other;
    EXPECT_THROW(issueStatement(db(), settings(), issue), UserError);
    ASSERT_EQ(missing.texts().size(), 1);
    EXPECT_TRUE(missing.texts()[0].contains(QStringLiteral("14줄 양식지"))) << missing.texts()[0].toStdString();
    EXPECT_EQ(myung(other), QStringLiteral("N"));
    EXPECT_EQ(printed.size(), 2u);
}

namespace {

// The statement window the dispatch has open, modal.
TSpecification_frm *openStatementWindow()
{
    // Visibility is required because a statement window can exist without being shown. Gives null
    // when none is open, which the callers use as the sign that nothing was opened.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TSpecification_frm *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

TEST_F(TemplateStatementWindow, ThePreviewOpensOnCommittedMarksAndItsSaveStandsWhileAnotherComputerEditsTheDeal)
{
    useTheWindow();
    // A second connection plays the other computer and sees only what the first has committed. Qt
    // tells connections apart by name, so the name is made unique.
    db::Database other(QStringLiteral("other-") + QUuid::createUuid().toString());
    other.open(t.settings());
    const int cu = customer(QStringLiteral("해운대기계"), 10000);
    const int deal = saleOfLines(cu, 3);
    const auto elsewhere = [&](const QString &sql) { return db::scalarText(other, sql, {{"h", deal}}); };

    // Filled in by the timer callback while the window is open and checked after it has closed, so
    // a failed check cannot leave the modal window standing.
    bool opened = false, otherWrote = false;
    int pages = 0;
    QString markSeen, leftSeen, stampSeen;
    QStringList saveBoxes;
    // issueStatement does not return while its modal window is open. The timer is set beforehand
    // and fires from the window's own event loop, so the callback can act as the user. It uses the
    // locals by reference, which is sound because they live until the issue returns.
    QTimer::singleShot(0, [&] {
        TSpecification_frm *w = openStatementWindow();
        if (!w)
            return;
        opened = true;
        pages = w->document().pageCount();
        markSeen = elsewhere(QStringLiteral("select cs_myung from maechul_sum where cs_no = :h"));
        // The edit touches the row that was just marked. It can only succeed if the issue has
        // committed and released that row before showing the preview.
        otherWrote = otherComputerEditsDeal(other, deal);
        w->spedt_newleft->setValue(3);
        {
            BoxAnswerer boxes;
            QTest::mouseClick(w->btn_save, Qt::LeftButton);
            saveBoxes = boxes.texts();
        }
        // Read over the other connection and before the window closes, so the save must have been
        // committed on its own and not together with the issue.
        leftSeen = elsewhere(QStringLiteral("select ga_newleft from myinfo"));
        QTest::mouseClick(w->btn_myung_clear, Qt::LeftButton);
        stampSeen = elsewhere(QStringLiteral("select iif(do_myung_stamp is null, 'null', 'bytes') from myinfo")).trimmed();
        // Ends the modal loop; only now does issueStatement return.
        w->close();
    });
    StatementIssue issue;
    issue.caller = StatementCaller::PeriodManagement;
    issue.SelectNO = deal;
    EXPECT_EQ(issueStatement(db(), settings(), issue), std::vector<int>{deal});

    ASSERT_TRUE(opened);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(markSeen, QStringLiteral("Y"));
    EXPECT_TRUE(otherWrote) << "the marked deal stayed locked while the preview was open";
    EXPECT_EQ(saveBoxes, QStringList{kPrintSettingsSaved});
    EXPECT_EQ(leftSeen, QStringLiteral("3"));
    EXPECT_EQ(stampSeen, QStringLiteral("null")); // "지우기" stands on its own as well
    // Neither the issue nor the two writes from the panel may leave a transaction open.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(stored("ga_newleft"), QStringLiteral("3"));
    EXPECT_EQ(app::Settings(dm.InfoData1).text(QStringLiteral("ga_newleft")), QStringLiteral("3"));
    EXPECT_EQ(myung(deal), QStringLiteral("Y"));
    // The other computer's note is still there, so the issue did not write its older state of the
    // deal back when the window closed.
    EXPECT_EQ(elsewhere(QStringLiteral("select cs_memo from maechul_sum where cs_no = :h")), QStringLiteral("다른 컴퓨터"));
}

TEST_F(TemplateStatementWindow, APreviewWhoseTemplateCannotBeReadOpensNothingAndMarksNothing)
{
    useTheWindow();
    // The template of layout "4", which the fixture's settings choose.
    QFile::remove(folder.filePath(templateStatementPath(app::StatementLayout::New14Plain)));
    const int cu = customer(QStringLiteral("해운대기계"), 10000);
    const int deal = saleOfLines(cu, 2);
    // Should a window open anyway, it is closed, once it waits for the user, and noted.
    bool opened = false;
    // Repeats every 30 ms for the rest of the test. Without it a window opened by mistake would
    // wait for a user and hang the run instead of failing it.
    QTimer closer;
    closer.setInterval(30);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (TSpecification_frm *w = openStatementWindow(); w && QApplication::activeModalWidget() == w) {
            opened = true;
            w->close();
        }
    });
    closer.start();
    BoxAnswerer boxes;

    StatementIssue issue;
    issue.caller = StatementCaller::DealManagement;
    issue.SelectNO = deal;
    EXPECT_THROW(issueStatement(db(), settings(), issue), UserError);
    // The template is read before the window opens, so its error comes while the deal is still
    // unmarked.
    EXPECT_FALSE(opened);
    EXPECT_EQ(myung(deal), QStringLiteral("N"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("14줄 순백지"))) << boxes.texts()[0].toStdString();

    // The selective issue and the batch issue likewise.
    InvoiceMemRow row;
    row.m_product = QStringLiteral("품목1");
    InvoiceSelection selection;
    selection.dxMemData1 = {row};
    // Both other ways of issuing have to fail the same way: an error, no window, an unchanged mark
    // and no open transaction. The answerer from above still takes their message boxes.
    EXPECT_THROW(issueInvoiceSelection(db(), settings(), selection, {deal}, nullptr), UserError);
    EXPECT_THROW(issueBatchDeal(db(), settings(), deal, app::PrintMethod::Preview, nullptr), UserError);
    EXPECT_FALSE(opened);
    EXPECT_EQ(myung(deal), QStringLiteral("N"));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(TemplateStatementWindow, DealCallersTakeTheirOwnReceiverAndTheSelectiveIssueItsTickedLines)
{
    const int cu = customer(QStringLiteral("해운대기계"), 10000);
    const int deal = saleOfLines(cu, 2);

    // The deal entry's receiver edits replace the stored partner.
    app::DealEntryState state;
    // Only two fields are edited, and both must win over the stored customer, while the two lines
    // still come from the deal.
    state.edt_name = QStringLiteral("고친상호");
    state.edt_fax = QStringLiteral("051-999-0000");
    TemplateStatementJob job;
    job.caller = StatementCaller::Deal;
    job.SelectNO = deal;
    job.deal = &state;
    StatementPrint p = templateStatementData(db(), settings(), job);
    EXPECT_EQ(p.Info.ComName, QStringLiteral("고친상호"));
    EXPECT_EQ(p.Info.FaxNum, QStringLiteral("051-999-0000"));
    EXPECT_EQ(p.Print_Data.size(), 2u);
    // The ledger by customer: its customer panel's edits as they stand.
    QWidget ledger;
    for (const auto &[name, text] : {std::pair{"med_saupcode", "111-22-33333"}, {"edt_name", "패널상호"},
                                     {"edt_cadd1", "패널주소"}, {"edt_fax", "02-9"}}) {
        // The line edits belong to the ledger widget and are deleted with it. Their object names
        // are what identifies them as fields of the customer panel.
        auto *e = new QLineEdit(QString::fromUtf8(text), &ledger);
        e->setObjectName(QLatin1String(name));
    }
    job.caller = StatementCaller::DealManagement;
    job.deal = nullptr;
    job.parent = &ledger;
    p = templateStatementData(db(), settings(), job);
    EXPECT_EQ(p.Info.BussNum, QStringLiteral("111-22-33333"));
    EXPECT_EQ(p.Info.ComName, QStringLiteral("패널상호"));
    EXPECT_EQ(p.Info.Addr1, QStringLiteral("패널주소"));
    EXPECT_EQ(p.Info.FaxNum, QStringLiteral("02-9"));
    // The panel replaces texts only; the customer number is still that of the deal.
    EXPECT_EQ(p.Info.cu_no, cu);
    // Without a deal state or a parent panel the stored customer comes back, so the edits from the
    // two earlier calls were not written to the database.
    job.caller = StatementCaller::BatchInvoice;
    job.parent = nullptr;
    EXPECT_EQ(templateStatementData(db(), settings(), job).Info.ComName, QStringLiteral("해운대기계"));

    // The selective issue in layout "6": its own lines, dated, the discount as a line.
    setSettings({{"ga_newpaper", "6"}, {"ga_newmessage1", "감사합니다"}});
    std::vector<StatementPrint> shown;
    // Instead of opening a window the hook now builds the data of each job and keeps it, so the
    // test can see what the window would have been given.
    statementWindowHooks().templateStatement = test::recordTemplateJobs(
        [&](const TemplateStatementJob &j) { shown.push_back(templateStatementData(db(), settings(), j)); });
    InvoiceSelection s;
    s.side = InvoiceSide::Purchase;
    InvoiceMemRow goods;
    goods.m_code = QStringLiteral("P9");
    goods.m_product = QStringLiteral("볼트");
    goods.m_gukuk = QStringLiteral("M8");
    // 3 × 500 = 1 500, with 150 tax 1 650.
    goods.m_su = 3;
    goods.m_dan = 500;
    goods.m_salegum = 1500;
    goods.m_salevat = 150;
    goods.m_salesum = 1650;
    goods.m_wol = QStringLiteral("10");
    goods.m_il = QStringLiteral("07");
    InvoiceMemRow discount;
    discount.m_product = QStringLiteral("[할인]");
    // The discount is a negative line without code, quantity or tax. It brings the 1 650 of the
    // goods down to the 1 500 set as the sum below.
    discount.m_salegum = discount.m_salesum = -150;
    discount.m_wol = QStringLiteral("10");
    discount.m_il = QStringLiteral("09");
    discount.discount = true;
    s.dxMemData1 = {goods, discount};
    s.edt_name = QStringLiteral("선택상호");
    s.edt_fax = QStringLiteral("051-1");
    s.edt_cuno = QString::number(cu);
    s.edt_email = QStringLiteral("a@x");
    s.dte_date = QStringLiteral("2024-10-31");
    // The amounts fit together as 7 000 + 1 500 - 200 = 8 300: old balance, sum, deposit and new
    // balance.
    s.ced_sum = 1500;
    s.ced_susum = 200;
    s.edt_lbalance = 7000;
    s.edt_balance = 8300;
    s.edt_memo = QStringLiteral("선택 메모");
    issueInvoiceSelection(db(), settings(), s, {deal}, nullptr);
    EXPECT_EQ(myung(deal), QStringLiteral("Y"));
    ASSERT_EQ(shown.size(), 1u);
    const StatementPrint &t = shown[0];
    // The purchase side of the selection becomes kind B, one of the kinds whose identity boxes
    // change places.
    EXPECT_EQ(t.SpecDealKind, QStringLiteral("B"));
    ASSERT_EQ(t.Print_Data.size(), 2u);
    // Month and day are joined to "10/07 " with a trailing blank, ready to be set before the item
    // name.
    EXPECT_EQ(t.Print_Data[0].ItemDate, QStringLiteral("10/07 "));
    EXPECT_EQ(t.Print_Data[0].ItemType, QStringLiteral("M8"));
    EXPECT_EQ(t.Print_Data[1].ItemName, QStringLiteral("[할인]"));
    // Numbering runs on through the discount, which counts as a line of its own and also in
    // Body_Count.
    EXPECT_EQ(t.Print_Data[1].sNo, 2);
    EXPECT_DOUBLE_EQ(t.Print_Data[1].sTotal, -150);
    EXPECT_EQ(t.Info.ComName, QStringLiteral("선택상호"));
    EXPECT_EQ(t.Info.FaxNum, QStringLiteral("051-1"));
    EXPECT_EQ(t.Info.cu_no, cu);
    EXPECT_EQ(t.Info.WrDate, QStringLiteral("2024-10-31"));
    EXPECT_EQ(t.Info.Body_Count, 2);
    EXPECT_DOUBLE_EQ(t.Tail.Bremain, 7000);
    EXPECT_DOUBLE_EQ(t.Tail.Cremain, 8300);
    EXPECT_DOUBLE_EQ(t.Tail.Deposit, 200);
    // The first memo comes from the stored settings, the third from the selection's own note.
    EXPECT_EQ(t.Tail.Memo1, QStringLiteral("감사합니다"));
    EXPECT_EQ(t.Tail.Memo3, QStringLiteral("선택 메모"));

    // The 45-line layout stays refused.
    setSettings({{"ga_newpaper", "3"}});
    EXPECT_THROW(issueInvoiceSelection(db(), settings(), s, {deal}, nullptr), UserError);
    // The count is unchanged, so layout "3" is refused before a job reaches the hook.
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(TemplateStatementWindow, PictureOfTheWindow)
{
    const int cu = customer(QStringLiteral("해운대기계"), 10000);
    TSpecification_frm w(dm, folder);
    TemplateStatementJob job;
    job.caller = StatementCaller::PeriodManagement;
    job.SelectNO = saleOfLines(cu, 5);
    // The data is put into the window directly, without issuing, so the deal is not marked and no
    // modal loop starts.
    w.print = templateStatementData(db(), settings(), job);
    w.resize(1200, 900);
    w.show();
    // Five lines fit into one block of 14. If no page was made, the test stops here and no picture
    // is saved.
    ASSERT_EQ(w.document().pageCount(), 1);
    EXPECT_TRUE(w.grab().save(screenshotPath("template_statement_window.png")));
}
