/*
 * Tests the program's own windows and the helper functions behind them: restoring a window
 * position, rounding, exporting a grid and reading the memory status. The helpers are called with
 * plain values. The window tests share a fixture with an open database and a temporary program
 * folder; they read labels, titles and the stored ini, and several save a screenshot. Modal
 * dialogs would block a test, so answers are armed on a timer before the call that opens them.
 */
#include "support/screenshots.h"
#include "access/rights.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/smallwindows.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/ini/inifile.h"
#include "support/testdb.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfenv>

using namespace kovantu;

namespace {

using kovantu::test::screenshotPath;

// The first four are texts as the ini stores them, in the order top, left, height, width. QRect
// takes x, y, width, height, so "10", "20", "500", "600" becomes QRect(20, 10, 600, 500).
struct GeometryCase {
    const char *top, *left, *height, *width;
    QRect expected; // in a work area of 0,0 1000x700
};

void PrintTo(const GeometryCase &c, std::ostream *os) { *os << c.top << "," << c.left << "," << c.height << "," << c.width; }

class RestoredGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(RestoredGeometry, KeepsTheWindowInsideTheWorkArea)
{
    const GeometryCase &c = GetParam();
    EXPECT_EQ(app::restoredGeometry(QString::fromLatin1(c.top), QString::fromLatin1(c.left),
                                    QString::fromLatin1(c.height), QString::fromLatin1(c.width),
                                    QRect(0, 0, 1000, 700)),
              c.expected);
}

// Size is limited to the area, not to the room right of the corner: a width of 1500 becomes 1000
// although left stays at 20. One unusable value discards the other three as well.
INSTANTIATE_TEST_SUITE_P(Cases, RestoredGeometry, ::testing::Values(
    GeometryCase{"10", "20", "500", "600", QRect(20, 10, 600, 500)},
    GeometryCase{"-5", "20", "500", "600", QRect(20, 0, 600, 500)},     // negative top: work area's top
    GeometryCase{"10", "1200", "500", "600", QRect(0, 10, 600, 500)},   // left wider than the area
    GeometryCase{"10", "20", "900", "1500", QRect(20, 10, 1000, 700)},  // cut to the area
    GeometryCase{"10", "", "500", "600", QRect(0, 0, 1000, 700)},       // missing: whole area
    GeometryCase{"10", "x", "500", "600", QRect(0, 0, 1000, 700)}));    // not an integer

TEST(Rounding, HalvesGoToTheEvenNeighbourInSixtyFourBitsWhateverTheRoundingMode)
{
    // Ties go to the even side: 2.5 gives 2 and 3.5 gives 4, while 2.4999 and 2.5001 go to their
    // nearest. 2147483647.5 gives 2147483648, which no longer fits in 32 bits.
    const struct {
        double value;
        qint64 rounded;
    } cases[] = {{2.5, 2},           {3.5, 4},          {-2.5, -2},         {-3.5, -4},
                 {2.4, 2},           {2.4999, 2},       {2.5001, 3},        {-0.5, 0},
                 {0.5, 0},           {1234.51, 1235},   {-1234.49, -1234},  {2147483647.5, 2147483648},
                 {3000000000.5, 3000000000}, {3000000001.5, 3000000002}, {-5000000000.5, -5000000000},
                 {123456789012.0, 123456789012}};
    // A conversion that followed the current mode would turn 2.4 into 3 under FE_UPWARD, so each
    // case is repeated under all four modes.
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto &c : cases)
            EXPECT_EQ(app::roundHalfEven(c.value), c.rounded) << c.value << " in rounding mode " << mode;
    }
    // The mode outlives the test; without this, later tests on this thread would calculate with
    // the loop's last mode, FE_TOWARDZERO.
    std::fesetround(FE_TONEAREST);
}

class Shell : public ::testing::Test {
protected:
    // A SetUp rather than a constructor, because ASSERT_TRUE returns early and a constructor does
    // not allow that.
    void SetUp() override
    {
        dm.FDConnection1.open(t.settings());
        db::exec(dm.FDConnection1, QStringLiteral("update myinfo set my_name = '코반투상사'"));
        // Must come after the update: it loads the company row into dm, and the about box is later
        // expected to show this name.
        dm.InfoSetting();
        ASSERT_TRUE(folder.ensure());
    }
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    // Initialised from home, so it has to be declared after it.
    app::ProgramFolder folder{home.path()};
};

TEST_F(Shell, SplashShowsTheVersionAndSetsTheTitle)
{
    ini::IniFile ini(folder.userIniPath());
    // Saved before the splash is built, because its label and the application title are taken from
    // this value: "7.4.2" gives "ver7.4.2" and "Kovantu v7.4.2".
    ini.setValue(QStringLiteral("Setting"), QStringLiteral("ver"), QStringLiteral("7.4.2"));
    ASSERT_TRUE(ini.save());
    app::Tspla_f splash(folder);
    splash.show();
    EXPECT_EQ(splash.lab_ver->text(), QStringLiteral("ver7.4.2"));
    EXPECT_EQ(app::applicationTitle(), QStringLiteral("Kovantu v7.4.2"));
    // The main window is given the splash and reports its progress there; by the time its
    // constructor returns, the label reads "완료".
    app::Tmain_f form(dm, folder, &splash);
    EXPECT_EQ(splash.cxLabel1->text(), QStringLiteral("완료"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kovantu v7.4.2"));
    EXPECT_EQ(app::LoginItem.InternalIP, app::GetLocalIPAddress());
    EXPECT_TRUE(splash.grab().save(screenshotPath("splash.png")));
}

TEST_F(Shell, GeometryIsSavedOnlyInTheNormalState)
{
    {
        // There is no explicit close: the position must be in the ini once the block has destroyed
        // the window.
        app::Tmain_f form(dm, folder);
        form.show();
        form.setGeometry(40, 30, 800, 600);
    }
    ini::IniFile ini(folder.userIniPath());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.intValue(QStringLiteral("MainScreen"), QStringLiteral("Width")), 800);
    EXPECT_EQ(ini.intValue(QStringLiteral("MainScreen"), QStringLiteral("Height")), 600);
    EXPECT_TRUE(ini.contains(QStringLiteral("MainScreen"), QStringLiteral("Top")));
    EXPECT_TRUE(ini.contains(QStringLiteral("MainScreen"), QStringLiteral("Left")));
    {
        app::Tmain_f form(dm, folder);
        form.show();
        form.showMaximized();
        form.setWindowState(Qt::WindowMaximized);
        // Gives the maximised window a size of its own, 900 by 650. If the window state were
        // ignored on closing, 900 would replace the stored 800.
        form.resize(900, 650);
        form.setWindowState(Qt::WindowMaximized);
    }
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.intValue(QStringLiteral("MainScreen"), QStringLiteral("Width")), 800)
        << "closing maximised keeps the stored values";
}

// `number` keeps the constructor argument, which tells a reused window from a new one. Q_OBJECT in
// a source file needs the moc include at the end of the file.
class ReportStub : public QWidget {
    Q_OBJECT
public:
    explicit ReportStub(int n) : number(n) { setWindowTitle(QStringLiteral("보고서 %1").arg(n)); }
    int number;
};

class OtherStub : public QWidget {
    Q_OBJECT
public:
    OtherStub() { setWindowTitle(QStringLiteral("다른 창")); }
};

TEST_F(Shell, OneMdiChildPerClassBroughtToTheFront)
{
    app::Tmain_f form(dm, folder);
    form.show();
    ReportStub *first = form.showMdiChild<ReportStub>(1);
    form.showMdiChild<OtherStub>();
    // The class is already open, so the argument 2 is not used and the first window comes back, in
    // front of the other stub.
    ReportStub *again = form.showMdiChild<ReportStub>(2);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->number, 1) << "the open window keeps its state";
    EXPECT_EQ(form.mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(form.mdiArea()->activeSubWindow()->widget(), first);
    EXPECT_EQ(form.windowTitle(), app::applicationTitle() + QStringLiteral(" - 보고서 1"));
    form.mdiArea()->activeSubWindow()->close();
    // Lets the events queued by the close run, so the next lookup no longer finds the old window.
    QApplication::processEvents();
    ReportStub *fresh = form.showMdiChild<ReportStub>(3);
    EXPECT_EQ(fresh->number, 3) << "after closing, the class counts as not open";

    // The third panel shows the role: code "A" is turned into the text for the highest
    // administrator.
    form.setStatusTexts(dm.setting(QStringLiteral("my_name")), QStringLiteral("홍길동"), app::roleStatusText(QStringLiteral("A")));
    EXPECT_EQ(form.statusPanels[2]->text(), QStringLiteral("로그인 유형 : 최고 관리자"));
    form.resize(1100, 720);
    EXPECT_TRUE(form.grab().save(screenshotPath("main_window.png")));
}

TEST_F(Shell, GaugeCountsUpAndAnEmptyLoopShowsZero)
{
    {
        // Zero steps must give 0 percent rather than a division by zero.
        app::GaugeScope gauge(0);
        EXPECT_EQ(gauge.window()->Gauge1->percent(), 0);
        EXPECT_TRUE(gauge.window()->windowFlags() & Qt::WindowStaysOnTopHint);
        // The corner point lies outside the window's mask, as it does with a round shape.
        EXPECT_FALSE(gauge.window()->mask().contains(QPoint(2, 2))) << "the window is round";
    }
    app::GaugeScope gauge(3);
    gauge.step();
    // One step of three is 33.3 percent, shown as 33.
    EXPECT_EQ(gauge.window()->Gauge1->percent(), 33);
    gauge.step();
    EXPECT_TRUE(gauge.window()->grab().save(screenshotPath("gauge.png")));
}

TEST_F(Shell, AboutBoxShowsBusinessIpAndMemoryAndRefusesAMissingPicture)
{
    app::Tinfo_f about(dm, folder, QStringLiteral("192.168.0.5"));
    EXPECT_EQ(about.Label4->text(), QStringLiteral("코반투상사"));
    EXPECT_EQ(about.lab_ip->text(), QStringLiteral("192.168.0.5"));
    EXPECT_TRUE(about.Label6->text().endsWith(QStringLiteral(" KB")));
    EXPECT_TRUE(about.grab().save(screenshotPath("about.png")));

    // Removed only now, as the first box needed the picture. The constructor itself throws, so no
    // half-filled window appears.
    QFile::remove(folder.filePath(QStringLiteral("image/kovantu_info.jpg")));
    EXPECT_THROW(app::Tinfo_f(dm, folder, QString()), UserError);

    app::THelpGrid_f help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("표 기능 사용법"));
    EXPECT_TRUE(help.grab().save(screenshotPath("helpgrid.png")));
}

// Answers the modal windows an action opens: the save dialog with `path` (or cancels it
// when empty), then any question with No.
void answerModals(QFileDialog *dialog, const QString &path, int triesLeft = 100)
{
    // Ends the polling: 100 tries at 50 ms are about five seconds, after which a dialog that did
    // not appear is given up.
    if (triesLeft <= 0)
        return;
    // The caller is about to block in a modal loop; the timer fires inside that loop, which is why
    // this function must be called before the action.
    QTimer::singleShot(50, [dialog, path, triesLeft] {
        if (dialog && dialog->isVisible()) {
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                // QFileDialog makes accept() protected while QDialog has it public. The call is
                // virtual, so the file dialog's own version still runs.
                static_cast<QDialog *>(dialog)->accept(); // the file dialog checks the name itself
            }
            // Starts a new watch without a file dialog, to answer a question that may follow the
            // saving.
            answerModals(nullptr, QString());
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                box->done(QMessageBox::No);
                return;
            }
        // Nothing was visible yet, so look again with one try fewer.
        answerModals(dialog, path, triesLeft - 1);
    });
}

TEST_F(Shell, AGridExportGoesThroughTheOneSaveDialogAndKeepsTextsAsText)
{
    app::Tmain_f form(dm, folder);
    // With the native dialog, selectFile() and accept() could not reliably drive what is on
    // screen.
    form.SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    grid::GridColumn code;
    code.field = QStringLiteral("cu_code");
    code.caption = QStringLiteral("코드");
    grid::GridColumn won;
    won.field = QStringLiteral("cu_nowwon");
    won.caption = QStringLiteral("잔액");
    won.kind = grid::ColumnKind::Number;
    grid::Grid g({code, won});
    // As a number, "000123" would lose its leading zeros, which makes it a good probe for text
    // staying text.
    g.setRows({{QStringLiteral("000123"), 1500.0}, {QStringLiteral("123-45-67890"), -20.0}});

    const QString path = home.filePath(QStringLiteral("거래처.xlsx"));
    answerModals(form.SaveDialog1, QString());
    EXPECT_FALSE(app::exportGrid(form, g, app::SaveTarget::xlsx(QStringLiteral("거래처")))) << "cancelled";
    EXPECT_FALSE(QFile::exists(path));

    answerModals(form.SaveDialog1, path);
    ASSERT_TRUE(app::exportGrid(form, g, app::SaveTarget::xlsx(QStringLiteral("거래처"))));
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(path));
    bool found = false;
    // Searches for the row instead of assuming how many title rows come first. `found` is needed
    // because without a match the checks inside would simply not run.
    for (int r = 0; r < reader.rowCount(); ++r)
        if (reader.cell(r, 0).text == QLatin1String("000123")) {
            found = true;
            EXPECT_EQ(reader.cell(r, 0).kind, xlsx::Cell::Text);
            EXPECT_EQ(reader.cell(r, 1).number, 1500.0);
        }
    EXPECT_TRUE(found);
}

TEST(MemoryStatus, ReadsProcMeminfoAndFormatsLikeTheAboutBox)
{
    // MemAvailable is what counts: (8000000 - 2000000) / 8000000 is 75 percent, whereas MemFree
    // with its 100 kB would give nearly 100.
    const auto m = app::readMemoryStatus(QStringLiteral(
        "MemTotal:        8000000 kB\nMemFree:  100 kB\nMemAvailable:    2000000 kB\n"));
    // The ull suffix keeps the product in 64 bits; 8,192,000,000 does not fit in 32.
    EXPECT_EQ(m.totalBytes, 8000000ull * 1024);
    EXPECT_EQ(m.availableBytes, 2000000ull * 1024);
    EXPECT_EQ(m.loadPercent, 75);
    EXPECT_EQ(app::groupedOrEmpty(8000000), QStringLiteral("8,000,000"));
    // Zero gives an empty text, not "0".
    EXPECT_EQ(app::groupedOrEmpty(0), QString());
}

} // namespace

#include "windows_test.moc"
