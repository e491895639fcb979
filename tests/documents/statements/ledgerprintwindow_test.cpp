// The nine ledger print windows through their widgets: registration, caption and panel per kind,
// the panel read from and saved to the ki_ columns, the panel's settings reaching the pages, a
// missing template, mail of the ledger by customer, the place of the main window, and a picture.
#include "documents/statements/ledgerprintwindow.h"
#include "documents/statements/ledgertemplates.h"
#include "mail/mailfixture.h"

#include "app/mainmenu.h"
#include "app/settings.h"
#include "mail/mailsend.h"
#include "platform/db/query.h"
#include "platform/report/template.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>

using namespace kovantu;
using namespace kovantu::test;
using ledgers::LedgerPrintKind;
using statements::TLedgerPrint_frm;
using K = LedgerPrintKind;

namespace {

// Only a kind starting with A makes a goods line; any other letter gives a money row, with the
// amount under pm_payamt and the quantity, price, supply and tax cells at kPrintBlank. The total
// includes tax: 132000 becomes 12 pieces at 11000, supply 120000 and tax 12000.
ledgers::LedgerPrintRow row(int no, const char *kind, const QString &date, double total)
{
    ledgers::LedgerPrintRow r;
    r.pm_no = no;
    r.pm_gbcode_first = QString::fromLatin1(kind);
    r.pm_typedeal = kind[0] == 'A' ? QStringLiteral("매출") : QStringLiteral("수금");
    r.pm_date = r.pm_date2 = date;
    r.pm_cu_nick = QStringLiteral("가나상사");
    r.pm_pe_name = QStringLiteral("김영업");
    r.pm_note = QStringLiteral("적요 %1").arg(no);
    const bool goods = kind[0] == 'A';
    r.pm_pr_itemname = goods ? QStringLiteral("볼펜 %1").arg(no) : QStringLiteral("보통예금");
    r.pm_pr_itemtype = goods ? QStringLiteral("0.5mm") : QString();
    r.pm_pr_itemunit = goods ? QStringLiteral("개") : QString();
    r.pm_ch_qty = goods ? 12 : ledgers::kPrintBlank;
    r.pm_ch_price = goods ? total / 12 : ledgers::kPrintBlank;
    r.pm_ch_supplyamt = goods ? total / 1.1 : ledgers::kPrintBlank;
    r.pm_ch_taxamt = goods ? total / 11 : ledgers::kPrintBlank;
    r.pm_ch_totalamt = total;
    r.pm_supplyamt = goods ? total / 1.1 : ledgers::kPrintBlank;
    r.pm_taxamt = goods ? total / 11 : ledgers::kPrintBlank;
    r.pm_totalamt = total;
    r.pm_dealamt = goods ? total : ledgers::kPrintBlank;
    r.pm_payamt = goods ? ledgers::kPrintBlank : total;
    // A fixed figure, not a running balance, so no test can check balances against the amounts of
    // these rows.
    r.pm_balance = 500000;
    return r;
}

// The kind only labels the print; the header and the rows are the same for all nine, so
// differences between windows come from the kind alone.
ledgers::LedgerPrint printOf(K kind)
{
    ledgers::LedgerPrint p;
    p.kind = kind;
    ledgers::TReportInfo4 &i = p.customerInfo;
    i.CustomerName = QStringLiteral("가나상사 거래장");
    i.cu_no = 7;
    i.cu_code = QStringLiteral("C007");
    i.cu_nick = QStringLiteral("가나상사");
    i.MyName = QStringLiteral("코반투상회");
    i.InquiryDate = QStringLiteral("조회일자 : 2024-01-01 ~ 2024-03-31");
    i.CusName = QStringLiteral("(주)가나상사");
    i.CusTel = QStringLiteral("02-123-4567");
    i.CusFax = QStringLiteral("02-123-4568");
    // MailAdd stays unset, so the mail test can tell that the recipient came from this second
    // address.
    i.MailAdd2 = QStringLiteral("b@y");
    i.CusAdd = QStringLiteral("서울시 중구 을지로 1");
    i.CusMemo = QStringLiteral("항상 감사합니다");
    p.periodInfo.MyName = i.MyName;
    p.periodInfo.InquiryDate = i.InquiryDate;
    int no = 0;
    // Each date gets a sale and a collection of 50000. The sales grow with the counter: 132000,
    // 264000, 396000, 528000. January holds two of the four dates, February and March one each.
    // Adding 100 to the collection's number keeps it a deal apart from the sale of the same day.
    for (const char *date : {"2024-01-05", "2024-01-19", "2024-02-02", "2024-03-11"}) {
        ++no;
        p.rows.push_back(row(no, "A", QString::fromLatin1(date), 132000.0 * no));
        p.rows.push_back(row(no + 100, "E", QString::fromLatin1(date), 50000));
    }
    return p;
}

class LedgerPrintWindowTest : public MailFixture {
protected:
    void SetUp() override
    {
        // The base comes first because setStored below already needs the database and dm.
        MailFixture::SetUp();
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        // The three print words are mixed on purpose so that a box ignoring its column shows up,
        // and the left margin holds a text that is no number to reach the fallback to 0.
        setStored({{"ki_printer", "기본프린터"},
                   {"ki_custview", "인쇄함"},
                   {"ki_monthtotal", "인쇄안함"},
                   {"ki_alltotal", "인쇄함"},
                   {"ki_top", "4"},
                   {"ki_left", "x"},
                   {"ki_sosu_su", "2"},
                   {"ki_sosu_dan", "0"}});
        // One printer is listed and named, whatever the machine has, and the print call reports
        // success without printing. The assignment replaces an object that outlives the fixture,
        // so TearDown has to reset it.
        statements::printerEnvironment() = {[] { return QStringList{QStringLiteral("Office Laser")}; },
                                            [] { return QStringLiteral("Office Laser"); },
                                            [](const report::PageSource &, QPrinter &, QString *) { return true; }};
    }
    void TearDown() override
    {
        statements::resetPrinterEnvironment();
        MailFixture::TearDown();
    }
    // The row is written before InfoSetting is called, so what dm takes over are the new values.
    // The column names are plain ASCII, while the values can be Korean and are read as UTF-8.
    void setStored(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        app::SettingValues v;
        for (const auto &[column, value] : values)
            v[QString::fromLatin1(column)] = QString::fromUtf8(value);
        app::updateSettings(db(), v);
        dm.InfoSetting();
    }
    // Reads the row straight from the database, not through dm or the panel, so a check on it
    // proves what was really saved. The column name is pasted into the statement, since a name
    // cannot be bound as a value; pass literals only.
    QString stored(const char *column)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from myinfo").arg(QLatin1String(column)));
    }
    // The settings must be stored before this call. The print is handed over before the window is
    // shown, and a message box may come up on the way, so a test expecting one needs its
    // BoxAnswerer alive beforehand. The caller owns the window.
    std::unique_ptr<TLedgerPrint_frm> open(K kind, QWidget *main = nullptr)
    {
        auto w = std::make_unique<TLedgerPrint_frm>(dm, folder, kind, main);
        w->setLedgerPrint(printOf(kind));
        w->show();
        return w;
    }
    // The cast to a reference throws std::bad_cast if the window shows another kind of document,
    // which fails the test. The result belongs to the window, so fetch it again after an action
    // that rebuilds the pages.
    static const report::PreparedReport &pages(const TLedgerPrint_frm &w)
    {
        return dynamic_cast<const report::PreparedReport &>(w.document());
    }
    // Joins the texts in page order. An empty list means the view was printed on no page, which is
    // how the tests see that a switch is off.
    static QStringList textsOf(const report::PreparedReport &r, const char *view)
    {
        QStringList all;
        for (int page = 0; page < r.pageCount(); ++page)
            all << r.texts(page, QLatin1String(view));
        return all;
    }
    // Direct children only, so a group box nested in another would not count. The titles keep the
    // order of the children, so comparing the lists checks the order of the groups too.
    static QStringList groupTitles(const TLedgerPrint_frm &w)
    {
        QStringList titles;
        for (const QGroupBox *g : w.Left_pnl->widget()->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
            titles << g->title();
        return titles;
    }
};

TEST_F(LedgerPrintWindowTest, NineWindowsAreRegisteredWithTheirCaptionAndPanel)
{
    statements::registerLedgerPrintWindows();
    for (const ledgers::LedgerPrintKindInfo &info : ledgers::ledgerPrintKinds()) {
        SCOPED_TRACE(info.window.toStdString());
        EXPECT_TRUE(app::isWindowRegistered(info.window));
        // Built without a print and not shown: caption, groups and actions must be right from the
        // constructor on.
        TLedgerPrint_frm w(dm, folder, info.kind);
        EXPECT_NE(dynamic_cast<ledgers::LedgerPrintWindow *>(&w), nullptr);
        EXPECT_EQ(w.objectName(), info.window);
        EXPECT_EQ(w.windowTitle(), info.caption + QStringLiteral(" 출력"));
        const bool byCustomer = info.ledger == ledgers::LedgerKind::Customer;
        // By period the print items group is missing and the margins move up from number 3 to
        // number 2.
        const QStringList groups = byCustomer ? QStringList{"1. 프린터", "2. 인쇄 항목", "3. 여백 조정"}
                                              : QStringList{"1. 프린터", "2. 여백 조정"};
        EXPECT_EQ(groupTitles(w), groups);
        // The check box must not exist at all by period, whereas the mail action below exists for
        // each kind and is merely hidden.
        EXPECT_EQ(w.findChild<QCheckBox *>(QStringLiteral("cb_custview")) != nullptr, byCustomer);
        EXPECT_EQ(w.findChild<QAction *>(QStringLiteral("ac_mail"))->isVisible(), byCustomer);
        EXPECT_EQ(w.Left_pnl->width(), 198);
        for (const char *name : {"cmb_printer", "spedt_top", "spedt_left", "edt_PageNo", "lab_pagecount", "ZoomCB"})
            EXPECT_NE(w.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    }
}

TEST_F(LedgerPrintWindowTest, PanelStartsFromTheSettingsRow)
{
    auto w = open(K::General);
    EXPECT_EQ(w->cmb_printer->currentText(), app::kDefaultPrinterWord);
    EXPECT_EQ(w->cmb_printer->itemText(1), QStringLiteral("Office Laser"));
    EXPECT_TRUE(w->cb_custview->isChecked());
    EXPECT_FALSE(w->cb_monthtotal->isChecked());
    EXPECT_TRUE(w->cb_alltotal->isChecked());
    EXPECT_EQ(w->spedt_top->value(), 4);
    EXPECT_EQ(w->spedt_left->value(), 0) << "a margin that is no number is 0";
    // Only the exact word ticks a box.
    setStored({{"ki_custview", "인쇄함 "}, {"ki_alltotal", ""}});
    // A second window is opened because the changed row is to be read at opening; the first one is
    // left as it was.
    auto again = open(K::General);
    EXPECT_FALSE(again->cb_custview->isChecked());
    EXPECT_FALSE(again->cb_alltotal->isChecked());
}

TEST_F(LedgerPrintWindowTest, SaveWritesTheColumnsOfItsLedger)
{
    auto w = open(K::General);
    // The values set here differ from those in SetUp, so a column that was not written would keep
    // its old value and fail below. The grand total box is left alone and must come out unchanged.
    w->cb_custview->setChecked(false);
    w->cb_monthtotal->setChecked(true);
    w->spedt_top->setValue(-12);
    w->spedt_left->setValue(7);
    w->cmb_printer->setCurrentText(QStringLiteral("Office Laser"));
    {
        // The answerer must be in place before the trigger, which brings up a message box.
        // Comparing the whole list also proves that there was just one.
        BoxAnswerer boxes;
        w->ac_save->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{statements::kPrintSettingsSaved});
    }
    EXPECT_EQ(stored("ki_printer"), QStringLiteral("Office Laser"));
    EXPECT_EQ(stored("ki_custview"), QStringLiteral("인쇄안함"));
    EXPECT_EQ(stored("ki_monthtotal"), QStringLiteral("인쇄함"));
    EXPECT_EQ(stored("ki_alltotal"), QStringLiteral("인쇄함"));
    EXPECT_EQ(stored("ki_top"), QStringLiteral("-12"));
    EXPECT_EQ(stored("ki_left"), QStringLiteral("7"));
    EXPECT_FALSE(textsOf(pages(*w), "MonthLabel").isEmpty()) << "the save rebuilt the pages with 월계";

    // By period only the printer and the margins: the print items stay as stored.
    auto period = open(K::PeriodAllDeal);
    period->spedt_top->setValue(2);
    {
        BoxAnswerer boxes;
        period->ac_save->trigger();
    }
    EXPECT_EQ(stored("ki_top"), QStringLiteral("2"));
    // The first save left these two at the opposite of the SetUp values, so falling back to either
    // the defaults of this fixture or a rewrite by the period window would show.
    EXPECT_EQ(stored("ki_custview"), QStringLiteral("인쇄안함"));
    EXPECT_EQ(stored("ki_monthtotal"), QStringLiteral("인쇄함"));
}

TEST_F(LedgerPrintWindowTest, PanelSettingsReachThePagesAtApply)
{
    auto w = open(K::General);
    const report::PreparedReport *shown = &pages(*w);
    EXPECT_EQ(textsOf(*shown, "CustMemo2"), QStringList{"(주)가나상사"});
    EXPECT_TRUE(textsOf(*shown, "MonthLabel").isEmpty()) << "월계 is off in the settings row";
    EXPECT_FALSE(textsOf(*shown, "TotalLabel").isEmpty());
    // The stored 4 gives (100 + 15.11812) / 10 = 11.511812 mm.
    EXPECT_NEAR(shown->pageLayout().margins(QPageLayout::Millimeter).top(), (100 + 4 * 3.77953) / 10, 1e-6);
    EXPECT_TRUE(textsOf(*shown, "frxDBDataset1PM_CH_QTY").contains(QStringLiteral("12.00"))) << "ki_sosu_su 2";

    w->cb_custview->setChecked(false);
    w->cb_monthtotal->setChecked(true);
    w->cb_alltotal->setChecked(false);
    w->spedt_top->setValue(5);
    w->spedt_left->setValue(5);
    w->ac_apply->trigger();
    // The report is fetched anew, since applying may have replaced the one the pointer was taken
    // from.
    shown = &pages(*w);
    EXPECT_TRUE(textsOf(*shown, "CustMemo2").isEmpty());
    EXPECT_FALSE(textsOf(*shown, "MonthLabel").isEmpty());
    EXPECT_TRUE(textsOf(*shown, "TotalLabel").isEmpty());
    const QMarginsF margins = shown->pageLayout().margins(QPageLayout::Millimeter);
    // The value 5 gives (100 + 18.89765) / 10 = 11.889765 mm, now for the left side as well, which
    // started at 0.
    EXPECT_NEAR(margins.top(), 11.889765, 1e-6);
    EXPECT_NEAR(margins.left(), 11.889765, 1e-6);
    EXPECT_EQ(stored("ki_top"), QStringLiteral("4")) << "적용 stores nothing";
}

TEST_F(LedgerPrintWindowTest, MissingTemplateIsToldByNameAndTheWindowOpensEmpty)
{
    const QString path = folder.filePath(statements::ledgerTemplatePath(K::Sumup));
    // Asserted, because without a file to remove the rest of the test would prove nothing.
    ASSERT_TRUE(QFile::remove(path));
    BoxAnswerer boxes;
    auto w = open(K::Sumup);
    // Asserted, since the next line reads the first box.
    ASSERT_EQ(boxes.shown.size(), size_t(1));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("거래처별 거래장 적요.fr3"))) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->document().pageCount(), 0);
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lab_pagecount"))->text(), QStringLiteral("/ 0"));
    // Going to the last page of an empty document must leave the page number at 0.
    w->findChild<QAction *>(QStringLiteral("ac_last"))->trigger();
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("edt_PageNo"))->text(), QStringLiteral("0"));
}

TEST_F(LedgerPrintWindowTest, MailGoesToTheHeadersCustomerAsKindA)
{
    auto w = open(K::AllDeal);
    QString recipients, nick, code, cuno, kind;
    // The mail window is modal, so the trigger below returns only once it is closed. The timer is
    // therefore set first and fires inside the dialog's own event loop, where it copies the fields
    // and closes the window. If another window is active then, the strings stay empty and the
    // checks fail.
    QTimer::singleShot(0, [&] {
        if (auto *m = qobject_cast<app::TMailSend_f *>(QApplication::activeModalWidget())) {
            recipients = m->edt_Recipients->text();
            nick = m->edt_accountNick->text();
            code = m->edt_accountCode->text();
            cuno = m->edt_Cuno->text();
            kind = app::callerTags.MailKind;
            m->close();
        }
    });
    w->findChild<QAction *>(QStringLiteral("ac_mail"))->trigger();
    EXPECT_EQ(recipients, QStringLiteral("b@y")) << "only the second address";
    EXPECT_EQ(nick, QStringLiteral("가나상사"));
    EXPECT_EQ(code, QStringLiteral("C007"));
    EXPECT_EQ(cuno, QStringLiteral("7"));
    EXPECT_EQ(kind, QStringLiteral("A"));
}

TEST_F(LedgerPrintWindowTest, TakesThePlaceOfTheMainWindowAndPictureOfAPrint)
{
    // Declared before the print window and so destroyed after it. It is never shown; only its
    // geometry matters.
    QWidget main;
    main.setGeometry(40, 30, 1280, 800);
    auto w = open(K::General, &main);
    EXPECT_EQ(w->geometry(), main.geometry());
    w->findChild<QAction *>(QStringLiteral("ac_WholePage"))->trigger();
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("ledger_print_general.png")));
}

} // namespace
