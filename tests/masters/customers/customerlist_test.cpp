// The customer register's list taken out of the program: "가져오기용", "화면" and "출력", driven
// through the real window, its main window's save dialog and its print preview.
#include "masters/customers/customer.h"
#include "app/dbmdl.h"
#include "app/main.h"
#include "app/smallwindows.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid_fixture.h"
#include "platform/report/pages.h"
#include "platform/report/preview.h"
#include "platform/xlsx/workbook.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextItem>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace kovantu;
using app::Tcustomer_f;

namespace {

// Drives the customer window's two Excel exports and its print action against a test database,
// then judges the files, pages and dialogs that result. The actions open modal windows and return
// after these close, so each test sets up an Answerer before it triggers an action; the poller
// answers from inside the event loop and keeps what it saw for the checks that follow. The fixture
// moves the home folder to a temporary one and builds the main window, whose save dialog the
// exports use. Saved workbooks are read back, and printed pages are turned into text.
const QString kOffer = QStringLiteral("지금 저장한 엑셀파일을 열어보시겠습니까?");

// Answers whatever the action opens, on every turn of the event loop, and notes what it saw:
// the save dialog (with `savePath`, or cancelled when it is empty), message boxes (No to the
// offer to open a file, Yes or OK to anything else), the print preview (handed to onPreview,
// then closed) and the progress gauge.
class Answerer {
public:
    // An empty savePath means that the save dialog is cancelled.
    Answerer(QFileDialog &saveDialog, QString savePath = {}) : dialog_(saveDialog), savePath_(std::move(savePath))
    {
        // The lambda holds this object's address, so an Answerer has to stay where it was built
        // while its timer runs.
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        // An interval of 0 fires on each turn of the event loop, including the nested loops that
        // modal dialogs run, which is what lets the poller work while trigger() is still blocked.
        timer_.start(0);
    }

    QStringList boxes;
    int dialogsShown = 0;
    QString dialogFolder, dialogName, dialogFilter, dialogSuffix;
    bool dialogConfirmsOverwrite = false;
    bool gaugeAtDialog = false;
    // -1 means that no gauge was ever seen, which differs from a gauge that was seen standing at
    // 0.
    int gaugeMax = -1, gaugeProgress = -1;
    // Has to be set before the action is triggered; without it a preview is counted and closed
    // unseen.
    std::function<void(report::PreviewWindow &)> onPreview;
    int previews = 0;

private:
    void poll()
    {
        // The list is a copy, so a window that closes while it is being answered does not disturb
        // the loop.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto *gauge = qobject_cast<app::Tgauge_f *>(w)) {
                gaugeMax = gauge->Gauge1->MaxValue;
                // The poller sees the gauge at moments it does not choose, so the highest progress
                // seen is kept.
                gaugeProgress = std::max(gaugeProgress, gauge->Gauge1->Progress);
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxes << box->text();
                // No to the offer keeps the saved file from being opened in another program. Yes
                // accepts the dialog's overwrite question, and a box with neither button gets its
                // first one clicked.
                const auto want = box->text() == kOffer ? QMessageBox::No : QMessageBox::Yes;
                QAbstractButton *b = box->button(want) ? box->button(want) : box->buttons().value(0);
                b->click();
            } else if (auto *preview = qobject_cast<report::PreviewWindow *>(w)) {
                ++previews;
                if (onPreview)
                    onPreview(*preview);
                // Closing the preview ends its modal loop and lets the triggered action return, so
                // whatever a test needs from the preview must be copied out in onPreview.
                preview->reject();
            }
        }
        // The accept below is queued and the dialog may stay up behind its overwrite question, so
        // it is still visible on later turns. The flag makes one showing count and be answered
        // once.
        if (dialog_.isVisible() && !dialogHandled_) {
            dialogHandled_ = true;
            ++dialogsShown;
            // The proposals are read before selectFile puts the test's own path in their place.
            dialogFolder = dialog_.directory().absolutePath();
            dialogName = dialog_.selectedFiles().value(0).section(QLatin1Char('/'), -1);
            dialogFilter = dialog_.nameFilters().join(QLatin1Char(';'));
            dialogSuffix = dialog_.defaultSuffix();
            dialogConfirmsOverwrite = !dialog_.testOption(QFileDialog::DontConfirmOverwrite);
            // Looks for a gauge still on screen at the moment the dialog asks.
            for (QWidget *w : QApplication::topLevelWidgets())
                gaugeAtDialog |= qobject_cast<app::Tgauge_f *>(w) && w->isVisible();
            if (savePath_.isEmpty()) {
                dialog_.reject();
            } else {
                dialog_.selectFile(savePath_);
                // Queued: the dialog's own overwrite question must find this poller free.
                QMetaObject::invokeMethod(&dialog_, "accept", Qt::QueuedConnection);
            }
        } else if (!dialog_.isVisible()) {
            // Once the dialog is hidden the flag is cleared, so a second showing would be counted
            // and answered too.
            dialogHandled_ = false;
        }
    }

    QFileDialog &dialog_;
    QString savePath_;
    bool dialogHandled_ = false;
    // Declared last and so destroyed first: the polling ends before the fields it writes to are
    // gone.
    QTimer timer_;
};

// The texts a page paints, in painting order.
class TextEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating some of them, which could turn text into
    // paths or images that this engine drops.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // QPainter refuses to start on an engine whose begin returns false, and then no text would
    // arrive.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }
    // One printed string may arrive as several items, for example when the font changes between
    // Hangul and digits.
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    QStringList texts;
};

// A paint device without pixels, there to give the painter a page size and a resolution and to
// hold the engine that collects the texts.
class TextDevice : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const but has to hand out an engine that can be written to.
    mutable TextEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        // 254 dots per inch is 10 units per millimetre, so 297 mm gives 2970 units. The device is
        // a square with the long side of A4, which holds a page in either orientation.
        case PdmWidth: return 2970;
        case PdmHeight: return 2970;
        case PdmWidthMM: case PdmHeightMM: return 297;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 254;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
};

// Paints one page, counted from 0, and returns its texts in painting order.
QString pageText(const report::PageSource &doc, int index)
{
    TextDevice device;
    QPainter painter(&device);
    // With 10 device units per millimetre, this scale makes one painter unit one millimetre.
    painter.scale(10, 10);
    doc.paintPage(index, painter);
    // The painter is finished before the texts are read, and it is declared after the device so
    // that it never outlives it.
    painter.end();
    // Joined without a separator, so that a string painted in several pieces can still be found
    // whole.
    return device.engine.texts.join(QString());
}

// Every text cell of a workbook.
std::set<QString> workbookTexts(const QString &path)
{
    xlsx::WorkbookReader book;
    std::set<QString> texts;
    // A workbook that does not open gives an empty set, so a check that a text is absent means
    // something only beside one that another text is present.
    if (!book.open(path))
        return texts;
    for (int r = 0; r < book.rowCount(); ++r)
        for (int c = 0; c < book.columnCount(); ++c)
            if (book.cell(r, c).kind == xlsx::Cell::Text)
                texts.insert(book.cell(r, c).text);
    return texts;
}

// Gives each test its own database, home folder and program folder, and a signed-in employee whose
// permissions are set to Y.
class CustomerList : public ::testing::Test {
protected:
    CustomerList()
    {
        // The documents folder the save dialog starts in is the test's own.
        savedHome = qgetenv("HOME");
        // Kept as they were, because the environment belongs to the whole process and later tests
        // share it.
        savedXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(desktopHome.path()));
        // On Linux, Qt looks up the documents folder in a file under the configuration folder, so
        // moving HOME alone could still lead to the real one.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktopHome.filePath(QStringLiteral(".config"))));
        desktop = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The folder has to exist for the dialog to start in it and for the tests to put files
        // there.
        QDir().mkpath(desktop);

        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순', ki_cu_where = '거래처', "
                                           "my_name = '코반투상사'"));
        // Loads the settings just written, so it has to follow the update. The business name set
        // there is looked for later in the printed footer.
        dm.InfoSetting();
        db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, da_permission, "
                           "da_customer, da_customer_i, da_customer_e, da_customer_p, da_view) "
                           "values ('boss', '김사장', 'I', 'H', 'U', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"),
            QStringLiteral("da_no"));
        // Signs in with the code inserted above, so the row must exist by now.
        dm.EmployeeSetting(QStringLiteral("boss"));
        // open() does not pass this window on, yet the exports ask through its SaveDialog1, so it
        // has to be alive before an export is triggered.
        main = std::make_unique<app::Tmain_f>(dm, *folder);
        // Qt's own dialog is a widget that the Answerer can see, fill and accept; a native one
        // would be out of its reach.
        main->SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    }
    ~CustomerList() override
    {
        qputenv("HOME", savedHome);
        // A variable that was not set reads as empty, and is removed again instead of being left
        // set to an empty text.
        if (savedXdg.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedXdg);
    }

    void SetUp() override
    {
        // Stands here because ASSERT macros cannot be used in a constructor. When it fails, the
        // test body is not run and no export is triggered.
        ASSERT_TRUE(desktop.startsWith(desktopHome.path())) << "never the real desktop: " << desktop.toStdString();
    }

    db::Database &db() { return dm.FDConnection1; }

    void addCustomer(const QString &code, const QString &nick)
    {
        // The helper takes no name, so the name is written to the new row by its key.
        const int no = test::addCustomer(db(), code, 0);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n where cu_no = :no"),
                      {{"n", nick}, {"no", no}});
    }

    std::unique_ptr<Tcustomer_f> open()
    {
        auto w = std::make_unique<Tcustomer_f>(dm, *folder);
        w->show();
        // Lets the window handle its pending show events before a test reads the list or triggers
        // an action. The tests add their customers before they call open().
        QApplication::processEvents();
        return w;
    }

    // Typed into the list's filter row, key by key, as a user does.
    static void typeFilter(Tcustomer_f &w, const char *field, const QString &text)
    {
        // The filter row's edits are found by object name, "filter_" and the field, such as
        // filter_cu_nick.
        auto *edit = w.cuGrid1->findChild<QLineEdit *>(QStringLiteral("filter_") + QLatin1String(field));
        ASSERT_NE(edit, nullptr) << field;
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    // The path the save dialog proposes by itself, so a file put here beforehand brings up the
    // overwrite question.
    QString presetPath() const { return QDir(desktop).filePath(QStringLiteral("거래처 관리.xlsx")); }

    QTemporaryDir desktopHome;
    QByteArray savedHome, savedXdg;
    QString desktop;
    // Members are destroyed from the last up: the main window goes before the folder and data
    // module it was built with, and the data module before the database it is connected to.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    std::unique_ptr<app::Tmain_f> main;
};

TEST_F(CustomerList, ImportLayoutExportWritesEveryColumnOfAFullCustomer)
{
    const int employee = db::insertReturningKey(
        db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values ('000007', '박사원', 'I')"),
        QStringLiteral("da_no"));
    const int book = test::addBook(db(), QStringLiteral("0012"), 0);
    db::execWrite(db(), QStringLiteral("update books set bo_name = '국민은행 통장' where bo_no = :b"), {{"b", book}});
    // The row goes in with its present balance equal to the opening one, 150000.5, and with a safe
    // balance of 2000000.4 that carries a fraction to round.
    const int cu = db::insertReturningKey(
        db(),
        QStringLiteral(
            "insert into customer (cu_code, cu_nick, cu_name, cu_daepyo, cu_saupcode, cu_subcode, cu_cpost, cu_cadd1, "
            "cu_cadd2, cu_uptae, cu_jongmok, cu_gubun, cu_class, cu_tax, cu_won, cu_nowwon, cu_safewon, cu_tel1, "
            "cu_tel2, cu_fax, cu_cudamdang, cu_handphon, cu_email, cu_cudamdang2, cu_handphon2, cu_email2, "
            "cu_memo, cu_da_no, cu_bo_no, cu_inout) values ('000123', '가나상사', '가나상사(주)', '홍길동', "
            "'123-45-67890', '0001', '04524', '서울시 중구 세종대로 1', '2층', '도소매', '문구', 'M', 'C', 'Z', "
            "150000.5, 150000.5, 2000000.4, '02-123-4567', '031-765-4321', '02-123-4568', '김대리', "
            "'010-1234-5678', 'a@ganada.kr', '이과장', '010-9876-5432', 'b@ganada.kr', '월말 결제', :da, :bo, 'I')"),
        QStringLiteral("cu_no"), {{"da", employee}, {"bo", book}});
    // The deal adds 30000 to the present balance, which is why the last column is expected to hold
    // 180000.5 while the opening balance stays 150000.5.
    test::addDealHeader(db(), QStringLiteral("A"), cu, 30000);

    auto w = open();
    const QString path = presetPath();
    Answerer answers(*main->SaveDialog1, path);
    w->ac_excelexport->trigger();

    EXPECT_EQ(answers.dialogFolder, QDir(desktop).absolutePath());
    EXPECT_EQ(answers.dialogName, QStringLiteral("거래처 관리.xlsx"));
    EXPECT_EQ(answers.dialogFilter, QStringLiteral("Excel 통합문서 (*.xlsx)"));
    EXPECT_EQ(answers.dialogSuffix, QStringLiteral("xlsx"));
    EXPECT_TRUE(answers.dialogConfirmsOverwrite);
    EXPECT_EQ(answers.gaugeMax, 1);
    EXPECT_EQ(answers.gaugeProgress, 1);
    // The offer is the single box: nothing stood at the path yet, so there was no overwrite
    // question.
    EXPECT_EQ(answers.boxes, QStringList{kOffer});

    xlsx::WorkbookReader sheet;
    ASSERT_TRUE(sheet.open(path));
    ASSERT_EQ(sheet.rowCount(), 2);
    EXPECT_EQ(sheet.cell(0, 0).text, QStringLiteral("코드"));
    EXPECT_EQ(sheet.cell(0, 30).text, QStringLiteral("현잔액"));
    const QVariant expected[31] = {
        QStringLiteral("000123"), QStringLiteral("가나상사"), QStringLiteral("가나상사(주)"), QStringLiteral("홍길동"),
        QStringLiteral("123-45-67890"), QStringLiteral("0001"), QStringLiteral("04524"),
        QStringLiteral("서울시 중구 세종대로 1"), QStringLiteral("2층"), QStringLiteral("도소매"), QStringLiteral("문구"),
        QStringLiteral("M"), QStringLiteral("C"), QStringLiteral("Z"), 150000.5, 2000000.0,
        QStringLiteral("02-123-4567"), QStringLiteral("031-765-4321"), QStringLiteral("02-123-4568"),
        QStringLiteral("김대리"), QStringLiteral("010-1234-5678"), QStringLiteral("a@ganada.kr"), QStringLiteral("이과장"),
        QStringLiteral("010-9876-5432"), QStringLiteral("b@ganada.kr"), QStringLiteral("월말 결제"),
        QStringLiteral("000007"), QStringLiteral("0012"), QStringLiteral("박사원"), QStringLiteral("국민은행 통장"),
        180000.5,
    };
    for (int c = 0; c < 31; ++c) {
        const xlsx::Cell cell = sheet.cell(1, c);
        // The type of the expected value picks the check: doubles must be number cells, and the
        // rest text cells, which keeps the zeros of 000123, 0001 and 0012.
        if (expected[c].typeId() == QMetaType::Double) {
            EXPECT_EQ(cell.kind, xlsx::Cell::Number) << "column " << c + 1;
            EXPECT_DOUBLE_EQ(cell.number, expected[c].toDouble()) << "column " << c + 1;
        } else {
            EXPECT_EQ(cell.kind, xlsx::Cell::Text) << "column " << c + 1;
            EXPECT_EQ(cell.text, expected[c].toString()) << "column " << c + 1;
        }
    }
}

TEST_F(CustomerList, BothExportsTakeOnlyTheRowsThatPassTheFilterRow)
{
    addCustomer(QStringLiteral("A001"), QStringLiteral("가나상사"));
    addCustomer(QStringLiteral("A002"), QStringLiteral("다라상회"));
    addCustomer(QStringLiteral("A003"), QStringLiteral("마바상사"));
    auto w = open();
    typeFilter(*w, "cu_nick", QStringLiteral("%상사"));
    // Makes sure that the typed filter took hold; otherwise the exports would be checked against
    // an unfiltered list.
    ASSERT_EQ(w->cuGrid1->filteredRecords().size(), 2u);

    struct Case {
        const char *what;
        QAction *action;
        const char *file;
    };
    for (const Case &c : {Case{"가져오기용", w->ac_excelexport, "import.xlsx"},
                          Case{"화면", w->ac_excelscreen, "screen.xlsx"}}) {
        SCOPED_TRACE(c.what);
        // Each action saves to its own new file, so neither save meets an existing one and the
        // offer stays the single box.
        const QString path = QDir(desktop).filePath(QLatin1String(c.file));
        // Lives for one pass of the loop, so two pollers never answer the same dialog.
        Answerer answers(*main->SaveDialog1, path);
        c.action->trigger();
        // Both propose the same: the desktop, the window's title, *.xlsx, overwrite prompt.
        EXPECT_EQ(answers.dialogFolder, QDir(desktop).absolutePath());
        EXPECT_EQ(answers.dialogName, QStringLiteral("거래처 관리.xlsx"));
        EXPECT_EQ(answers.dialogFilter, QStringLiteral("Excel 통합문서 (*.xlsx)"));
        EXPECT_TRUE(answers.dialogConfirmsOverwrite);
        EXPECT_EQ(answers.boxes, QStringList{kOffer});
        const std::set<QString> texts = workbookTexts(path);
        EXPECT_TRUE(texts.count(QStringLiteral("A001")) && texts.count(QStringLiteral("A003")));
        EXPECT_FALSE(texts.count(QStringLiteral("A002"))) << "hidden by the filter row";
        EXPECT_FALSE(texts.count(QStringLiteral("다라상회")));
    }

    // The gauge counts the rows that pass, and is gone before the save dialog asks.
    Answerer answers(*main->SaveDialog1);
    w->ac_excelexport->trigger();
    // The save is cancelled this time and the gauge still reached 2 of 2: the rows are gathered
    // before the dialog asks.
    EXPECT_EQ(answers.gaugeMax, 2);
    EXPECT_EQ(answers.gaugeProgress, 2);
    EXPECT_EQ(answers.dialogsShown, 1);
    EXPECT_FALSE(answers.gaugeAtDialog);
}

TEST_F(CustomerList, ACancelledSaveOffersNothingEvenWithAnOlderFileOfTheProposedName)
{
    addCustomer(QStringLiteral("A001"), QStringLiteral("가나상사"));
    auto w = open();
    for (QAction *action : {w->ac_excelexport, w->ac_excelscreen}) {
        SCOPED_TRACE(action->objectName().toStdString());
        {
            // A save that succeeded is offered once; the older file of the preset name is replaced
            // after the dialog's own question.
            QFile old(presetPath());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older");
            old.close();
            Answerer answers(*main->SaveDialog1, presetPath());
            action->trigger();
            // First the dialog's overwrite question, answered with Yes, and then the offer.
            ASSERT_EQ(answers.boxes.size(), 2) << answers.boxes.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(answers.boxes.at(1), kOffer);
            // The older content was no workbook, so finding the code proves that the file was
            // replaced.
            EXPECT_TRUE(workbookTexts(presetPath()).count(QStringLiteral("A001")));
        }
        {
            QFile old(presetPath());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older");
            old.close();
            // setFileTime needs an open file, and ReadWrite opens it without emptying it, so
            // "older" stays in place.
            ASSERT_TRUE(old.open(QIODevice::ReadWrite));
            // Three days of age set the file clearly apart from one that has just been saved: that
            // it exists must not be taken for a successful save.
            old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
            old.close();
            Answerer answers(*main->SaveDialog1);
            action->trigger();
            EXPECT_EQ(answers.dialogsShown, 1);
            EXPECT_TRUE(answers.boxes.isEmpty()) << answers.boxes.join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), QByteArray("older")) << "nothing is written";
        }
    }
}

TEST_F(CustomerList, PrintChoosesThePrinterThenPreviewsTheListInLandscape)
{
    addCustomer(QStringLiteral("S001"), QStringLiteral("한국상사"));
    addCustomer(QStringLiteral("S002"), QStringLiteral("대한무역"));
    addCustomer(QStringLiteral("S003"), QStringLiteral("서울유통"));
    auto w = open();

    struct Case {
        const char *printer;
        bool warned;
    };
    // The first printer name brings no warning. The second one does, and the preview must open all
    // the same.
    for (const Case &c : {Case{"기본프린터", false}, Case{"없는 프린터 XYZ", true}}) {
        SCOPED_TRACE(c.printer);
        db::execWrite(db(), QStringLiteral("update myinfo set ki_printer = :p"), {{"p", QString::fromUtf8(c.printer)}});
        // Reloads the changed printer setting; the customer window stays open across both cases.
        dm.InfoSetting();
        Answerer answers(*main->SaveDialog1);
        QString name, text;
        QPageLayout layout;
        bool canSetUp = false;
        // The values are copied out because the poller closes the preview as soon as this returns;
        // they are checked after trigger().
        answers.onPreview = [&](report::PreviewWindow &preview) {
            name = preview.documentName();
            layout = preview.document().pageLayout();
            text = pageText(preview.document(), 0);
            canSetUp = preview.findChild<QAction *>(QStringLiteral("ac_pagesetup"))->isVisible();
            if (!c.warned) {
                EXPECT_TRUE(report::renderPage(preview.document(), 0, 110)
                                .save(test::screenshotPath("customer_list_print.png")));
            }
        };
        w->ac_print->trigger();
        // Without a preview the copied values would still be the initial ones, so the checks below
        // would say nothing.
        ASSERT_EQ(answers.previews, 1);
        const QStringList warning{QStringLiteral(
            "지정된 프린터 정보를 찾을수 없습니다.\n상단 [P/G관리]-[환경설정]창을 열어 [종합2]-[11. 프린터]항목에서 "
            "출력할 프린터를 변경하거나 프린터 설정을 살펴보세요.")};
        EXPECT_EQ(answers.boxes, c.warned ? warning : QStringList{});
        EXPECT_EQ(name, QStringLiteral("거래처 LIST"));
        EXPECT_TRUE(text.contains(QStringLiteral("거래처 LIST"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("코반투상사"))) << "the business name in the footer";
        EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
        EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
        EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).left(), 12.7, 0.01);
        EXPECT_TRUE(canSetUp);
    }
}

TEST_F(CustomerList, PrintedListReadsEveryCodeBalanceAndPhoneNumberWhole)
{
    struct Customer {
        const char *code, *nick, *tel, *mobile;
        double balance;
        // The balance as the list should print it, with thousands separators.
        const char *shown;
    };
    const Customer customers[] = {
        {"000123", "가나상사", "02-1234-5678", "010-1234-5678", 1234567890, "1,234,567,890"},
        {"A-0002", "다라상회(주) 서울지점", "031-987-6543", "010-9876-5432", -98765432, "-98,765,432"},
        {"B0003", "마바무역", "064-111-2222", "011-333-4444", 150000, "150,000"},
        {"C000004", "사아유통", "02-555-6666", "010-7777-8888", 0, "0"},
    };
    for (const Customer &c : customers) {
        const int no = test::addCustomer(db(), QString::fromUtf8(c.code), c.balance);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_tel1 = :t, cu_handphon = :m where cu_no = :no"),
                      {{"n", QString::fromUtf8(c.nick)}, {"t", QString::fromUtf8(c.tel)}, {"m", QString::fromUtf8(c.mobile)},
                       {"no", no}});
    }
    auto w = open();
    ASSERT_EQ(w->cuGrid1->filteredRecords().size(), 4u);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    int pages = 0;
    QString error;
    Answerer answers(*main->SaveDialog1);
    answers.onPreview = [&](report::PreviewWindow &preview) {
        // What the preview shows is what its PDF holds.
        pages = preview.document().pageCount();
        // Runs while the preview is open, since its document is not used after it closes.
        EXPECT_TRUE(report::writePdf(preview.document(), pdf, &error)) << error.toStdString();
        EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(test::screenshotPath("customer_list_print_p1.png")));
    };
    w->ac_print->trigger();
    ASSERT_EQ(answers.previews, 1);
    ASSERT_GE(pages, 1);

    QString text;
    // pdfText counts pages from 1, unlike pageText and renderPage, which are given 0 for the first
    // page.
    for (int page = 1; page <= pages; ++page)
        text += grid::test::pdfText(pdf, page);
    ASSERT_FALSE(text.isEmpty());
    // U+2026 is the ellipsis that ends a text cut to fit its column.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << "a cut text:\n" << text.toStdString();
    // The footer total is the sum of the four balances: 1234567890 - 98765432 + 150000 + 0 =
    // 1135952458.
    QStringList whole{QStringLiteral("1,135,952,458"), QStringLiteral("Count=4")};   // the footer
    for (const Customer &c : customers)
        whole << QString::fromUtf8(c.code) << QString::fromUtf8(c.tel) << QString::fromUtf8(c.mobile)
              << QString::fromUtf8(c.shown);
    for (const QString &expected : whole)
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not whole in:\n" << text.toStdString();
    // Every page footer counts the pages of the whole list.
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("%1/%2").arg(page).arg(pages))) << page;
}

} // namespace
