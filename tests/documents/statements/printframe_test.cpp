// The template print window through its real widgets: the template toolbar of the preview (page
// box, zoom box, wheel), the settings save with its transaction, "적용", the printer choice,
// the exports' names and "메일" to a local mail server.
#include "documents/statements/printframe.h"
#include "mail/mailfixture.h"

#include "app/settings.h"
#include "mail/mailsend.h"
#include "platform/db/query.h"
#include "support/boxanswerer.h"
#include "support/smtpserver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// Runs pdftotext with "-" as its output file, so the words of the PDF come back on standard output
// as UTF-8. A tool that cannot start or needs more than 20 seconds raises no error here: the text
// is then empty or partial and the caller's check on the words fails.
QString pdfText(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Numbered A4 pages.
class NumberedPages : public report::PageSource {
public:
    explicit NumberedPages(int count) : count_(count) {}
    QPageLayout pageLayout() const override
    {
        // The 10 mm margins leave 210 − 20 = 190 mm across, the width that paintPage gives its
        // rectangle.
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                           QPageLayout::Millimeter);
    }
    int pageCount() const override { return count_; }
    void paintPage(int index, QPainter &p) const override
    {
        QFont font(QStringLiteral("NanumGothic"));
        font.setPointSizeF(4);
        p.setFont(font);
        // The index counts from 0 and the printed number from 1: page index 0 reads "거래장 1쪽".
        p.drawText(QPointF(5, 15), QStringLiteral("거래장 %1쪽").arg(index + 1));
        p.drawRect(QRectF(0, 30, 190, 200));
    }

private:
    int count_;
};

// A document kind of the frame: a printer box and one margin, saved to ki_printer and ki_top.
class SamplePrintWindow : public statements::TemplatePrintWindow {
public:
    // Reads the saved printer and margin out of dm while it is built, so dm.InfoSetting() has to
    // run after a change to myinfo and before the window is made.
    SamplePrintWindow(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QString &exportWord)
        : TemplatePrintWindow(dm, folder)
    {
        QGroupBox *printer = addSettingsGroup(QStringLiteral("1. 프린터"));
        box = new QComboBox(printer);
        (new QVBoxLayout(printer))->addWidget(box);
        // The last argument is the name of the box as the "printer not found" message quotes it;
        // the saved name is passed along so that it can be shown even when that printer is gone.
        setPrinterBox(box, dm.setting(QStringLiteral("ki_printer")), QStringLiteral("[1. 프린터]"));
        QGroupBox *margins = addSettingsGroup(QStringLiteral("2. 여백 조정"));
        top = new QSpinBox(margins);
        top->setRange(-99, 999);
        // A stored text that does not give a whole number starts the box at 0.
        top->setValue(app::Settings(dm.InfoData1).wholeNumber(QStringLiteral("ki_top")).value_or(0));
        (new QVBoxLayout(margins))->addWidget(top);
        // An empty word leaves the save dialog with its own default name, which the export test
        // uses.
        setExportWord(exportWord);
        setMailKind(QStringLiteral("A"));
    }
    QComboBox *box;
    QSpinBox *top;
    // Read again at each build, so a test can change it and trigger ac_apply to get a document of
    // another length.
    int pages = 3;
    // Counts the calls of buildPages; the tests compare it before and after an action to see
    // whether the pages were prepared again.
    int builds = 0;
    // Handed out as it stands by mailTarget; a test fills it before it triggers ac_mail.
    app::MailDocument target;

protected:
    std::unique_ptr<report::PageSource> buildPages() override
    {
        ++builds;
        return std::make_unique<NumberedPages>(pages);
    }
    app::SettingValues settingValues() const override
    {
        // Pairs of a myinfo column and its new text. The margin goes as the text of the spin box,
        // so 7 is stored as "7".
        return {{QStringLiteral("ki_printer"), box->currentText()}, {QStringLiteral("ki_top"), top->text()}};
    }
    app::MailDocument mailTarget() const override { return target; }
};

// Gives each test known settings (default printer, top margin 3) and replaces the computer's
// printers with two invented ones, so that no result depends on the machine and nothing reaches a
// real printer.
class PrintFrame : public MailFixture {
protected:
    void SetUp() override
    {
        MailFixture::SetUp();
        app::updateSettings(db(), {{QStringLiteral("ki_printer"), app::kDefaultPrinterWord},
                                   {QStringLiteral("ki_top"), QStringLiteral("3")}});
        // The update went straight to the table; without this reload dm would still hand the
        // earlier values to the windows.
        dm.InfoSetting();
        printed.clear();
        // In order: the names of the installed printers, the name of the default one, and the
        // function that prints. The last one captures this fixture, so it must not stay in place
        // after the test; TearDown puts the real environment back.
        statements::printerEnvironment() = {
            [] { return QStringList{QStringLiteral("Office Laser"), QStringLiteral("창고 프린터")}; },
            [] { return QStringLiteral("Office Laser"); },
            [this](const report::PageSource &doc, QPrinter &printer, QString *) {
                Q_UNUSED(printer);
                // A print leaves only its page count behind, so a document of three pages adds
                // "3".
                printed << QString::number(doc.pageCount());
                return true;
            }};
    }
    void TearDown() override
    {
        statements::resetPrinterEnvironment();
        MailFixture::TearDown();
    }
    // Returns a window that is already shown, and showing it builds the pages: builds is 1 here. A
    // test that needs the state before that constructs the window itself.
    std::unique_ptr<SamplePrintWindow> open(const QString &exportWord = QStringLiteral("거래장"))
    {
        auto w = std::make_unique<SamplePrintWindow>(dm, folder, exportWord);
        w->show();
        return w;
    }
    template <typename T>
    static T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QLatin1String(name));
        // An ASSERT cannot be used in a function that returns a value, so a wrong name is reported
        // here and the null pointer still goes back to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void trigger(QWidget &w, const char *name) { child<QAction>(w, name)->trigger(); }
    QString stored(const char *column)
    {
        // A column name cannot be bound as a parameter, so it is put into the statement's text.
        // The value comes from the table and not from the copy in dm, which lets the save tests
        // check the two apart.
        return db::scalarText(db(), QStringLiteral("select %1 from myinfo").arg(QLatin1String(column)));
    }

    QStringList printed;
};

TEST_F(PrintFrame, ZoomBoxAndButtonsSetTheZoomAndTheBoxShowsIt)
{
    auto w = open();
    auto *zoom = child<QComboBox>(*w, "ZoomCB");
    auto *image = child<QLabel>(*w, "img_page");
    const struct {
        const char *entry;
        double zoom;
        const char *shown;
    } entries[] = {{"75%", 0.75, "75%"}, {"50%", 0.5, "50%"}, {"150%", 1.5, "150%"}, {"200%", 2.0, "200%"},
                   {"100%", 1.0, "100%"}};
    for (const auto &e : entries) {
        // findText gives −1 for an entry that is not there, hence the ASSERT before the index is
        // used.
        const int index = zoom->findText(QString::fromUtf8(e.entry));
        ASSERT_GE(index, 0) << e.entry;
        zoom->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // test sends it itself.
        emit zoom->activated(index);
        EXPECT_DOUBLE_EQ(w->zoom(), e.zoom) << e.entry;
        EXPECT_EQ(zoom->currentText(), QString::fromUtf8(e.shown));
        // A4 is 210 mm wide: the page image follows the zoom.
        EXPECT_NEAR(image->width(), 210 / 25.4 * 96 * e.zoom, 3) << e.entry;
    }

    // The loop ended at 100%, so one step up gives 1.25 and two steps down from there give 0.75.
    trigger(*w, "ac_plus");
    EXPECT_DOUBLE_EQ(w->zoom(), 1.25);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("125%"));
    trigger(*w, "ac_minus");
    trigger(*w, "ac_minus");
    EXPECT_DOUBLE_EQ(w->zoom(), 0.75);
    // More presses than the range has steps: the zoom must stop exactly at its limit and not pass
    // it, here and on the way down.
    for (int i = 0; i < 20; ++i)
        trigger(*w, "ac_plus");
    EXPECT_DOUBLE_EQ(w->zoom(), report::PreviewWindow::kMaxZoom);
    for (int i = 0; i < 20; ++i)
        trigger(*w, "ac_minus");
    EXPECT_DOUBLE_EQ(w->zoom(), report::PreviewWindow::kMinZoom);

    // The fitted modes: the whole page fits the pages' area, the width fills it.
    auto *pages = child<QScrollArea>(*w, "sc_pages");
    const int fit = zoom->findText(QStringLiteral("세로 맞춤"));
    emit zoom->activated(fit);
    // Together the two checks hold the page between 20 pixels short of the visible height and that
    // height: a page that is merely small would fail the second.
    EXPECT_LE(image->height(), pages->viewport()->height());
    EXPECT_GT(image->height(), pages->viewport()->height() - 20);
    // After a fit the box shows the resulting percentage and not the name of the mode; a zoom of
    // 0.634 would read "63%".
    EXPECT_EQ(zoom->currentText(), QStringLiteral("%1%").arg(qRound(w->zoom() * 100)));
    emit zoom->activated(zoom->findText(QStringLiteral("가로 맞춤")));
    EXPECT_LE(image->width(), pages->viewport()->width());
    EXPECT_GT(image->width(), pages->viewport()->width() - 40);
}

TEST_F(PrintFrame, PageBoxIsClampedWhenLeftAndFollowsTheButtons)
{
    // Built without open(), which would show the window at once and hide the state checked next.
    SamplePrintWindow w(dm, folder, QStringLiteral("거래장"));
    auto *box = child<QLineEdit>(w, "edt_PageNo");
    auto *count = child<QLabel>(w, "lab_pagecount");
    EXPECT_EQ(count->text(), QStringLiteral("/ 0")) << "nothing is built before the window shows";
    EXPECT_EQ(w.builds, 0);
    w.show();
    EXPECT_EQ(w.builds, 1);
    EXPECT_EQ(count->text(), QStringLiteral("/ 3"));
    EXPECT_EQ(box->text(), QStringLiteral("1"));

    const struct {
        // Out of range goes to the nearest end (0 and −4 to page 1, 999 to page 3) and a fraction
        // to the nearest page: 2.4 gives 2, 2.6 gives 3.
        const char *typed;
        int page; // 1-based
    } cases[] = {{"2", 2}, {"0", 1}, {"-4", 1}, {"999", 3}, {"2.4", 2}, {"2.6", 3}, {"1.2", 1}};
    for (const auto &c : cases) {
        box->setFocus();
        box->setText(QString::fromLatin1(c.typed));
        // setText does not send editingFinished, which is the signal that makes the window read
        // the box.
        emit box->editingFinished();
        // currentPage counts from 0, the box from 1.
        EXPECT_EQ(w.currentPage(), c.page - 1) << c.typed;
        EXPECT_EQ(box->text(), QString::number(c.page)) << c.typed;
    }
    trigger(w, "ac_first");
    EXPECT_EQ(box->text(), QStringLiteral("1"));
    trigger(w, "ac_next");
    EXPECT_EQ(box->text(), QStringLiteral("2"));
    trigger(w, "ac_last");
    EXPECT_EQ(box->text(), QStringLiteral("3"));
    trigger(w, "ac_prior");
    EXPECT_EQ(box->text(), QStringLiteral("2"));

    // A rebuild with fewer pages keeps the box within them; the page count follows, grouped.
    trigger(w, "ac_last");
    // The window stands on page 3 here, a page the next build no longer has.
    w.pages = 1;
    trigger(w, "ac_apply");
    EXPECT_EQ(count->text(), QStringLiteral("/ 1"));
    EXPECT_EQ(box->text(), QStringLiteral("1"));
    w.pages = 1200;
    trigger(w, "ac_apply");
    EXPECT_EQ(count->text(), QStringLiteral("/ 1,200"));
    // The box takes back the grouped form that it shows itself: "1,100" is page 1100, index 1099.
    box->setText(QStringLiteral("1,100"));
    emit box->editingFinished();
    EXPECT_EQ(w.currentPage(), 1099);
    EXPECT_EQ(box->text(), QStringLiteral("1,100"));
}

TEST_F(PrintFrame, MouseWheelOverTheWindowScrollsThePages)
{
    auto w = open();
    // At this size the page is taller than its area, so the bar has a way to go.
    emit child<QComboBox>(*w, "ZoomCB")->activated(4); // 200%
    QScrollBar *bar = child<QScrollArea>(*w, "sc_pages")->verticalScrollBar();
    // With a shorter range the bar would stop at its end and the exact 240 below would say
    // nothing.
    ASSERT_GT(bar->maximum(), 240);
    // Over the toolbar's empty end, which leaves the wheel to the window.
    QWidget *toolbar = child<QWidget>(*w, "Header_pnl");
    const QPointF at = toolbar->mapTo(w.get(), QPointF(toolbar->width() - 5, toolbar->height() / 2));
    // An angle of −240 is two notches of 120 towards the user. The bar is expected to move one
    // pixel for each unit, so it lands on 240; the 120 of the second event brings it back to 120.
    QWheelEvent down(at, w->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // Sent to the window itself and handled before the call returns, so the bar can be read on the
    // next line.
    QApplication::sendEvent(w.get(), &down);
    EXPECT_EQ(bar->value(), 240);
    QWheelEvent up(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.get(), &up);
    EXPECT_EQ(bar->value(), 120);
}

TEST_F(PrintFrame, SaveWritesTheColumnsRebuildsAndReloadsTheSettings)
{
    auto w = open();
    w->top->setValue(7);
    w->box->setCurrentText(QStringLiteral("창고 프린터"));
    // Taken after opening, which has built the pages once already, so the check below sees only
    // the build caused by the save.
    const int builds = w->builds;
    {
        // Must exist before the trigger, because the message opens while the action runs; the
        // block ends its life before the checks on the data.
        BoxAnswerer boxes;
        trigger(*w, "ac_save");
        EXPECT_EQ(boxes.texts(), QStringList{statements::kPrintSettingsSaved});
    }
    EXPECT_EQ(stored("ki_top"), QStringLiteral("7"));
    EXPECT_EQ(stored("ki_printer"), QStringLiteral("창고 프린터"));
    EXPECT_EQ(dm.setting(QStringLiteral("ki_top")), QStringLiteral("7")) << "the settings copy is read again";
    EXPECT_EQ(w->builds, builds + 1);
    // A transaction left open would keep the saved row from the other computers, so the save has
    // to end it.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(PrintFrame, FailedSaveRollsBackSaysSoAndKeepsThePanel)
{
    auto w = open();
    // Another computer changed a setting meanwhile: the reload after the failure shows it.
    db::exec(db(), QStringLiteral("update myinfo set ki_left = '4'"));
    // The exception has to exist before the trigger that names it. The trigger refuses each later
    // update of myinfo, which is why the change of ki_left comes first.
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for myinfo active before update as "
                                        "begin exception kv_test_refuse; end"));
    w->top->setValue(9);
    const int builds = w->builds;
    {
        BoxAnswerer boxes;
        trigger(*w, "ac_save");
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("예기치 않은 오류!!\r변경 내용을 저장하지 못했습니다.\r"
                                             "변경한 정보를 다시 한 번 확인하고 저장하세요.")});
    }
    // Still the value that SetUp stored; the 9 never reached the table.
    EXPECT_EQ(stored("ki_top"), QStringLiteral("3"));
    EXPECT_FALSE(db().inTransaction()) << "rolled back";
    EXPECT_EQ(dm.setting(QStringLiteral("ki_left")), QStringLiteral("4")) << "the settings copy is read again";
    EXPECT_EQ(w->top->value(), 9) << "the panel keeps what the user set";
    EXPECT_EQ(w->builds, builds) << "nothing was saved, so nothing is rebuilt";
}

TEST_F(PrintFrame, ApplyRebuildsWithoutStoringAndTheNextWindowShowsTheSavedState)
{
    auto w = open();
    const int builds = w->builds;
    w->top->setValue(12);
    w->box->setCurrentText(QStringLiteral("창고 프린터"));
    {
        BoxAnswerer boxes;
        trigger(*w, "ac_apply");
        // Applying is silent, unlike a save.
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    EXPECT_EQ(w->builds, builds + 1);
    // The window is closed before the table is read, so this also shows that closing stores
    // nothing.
    w.reset();
    EXPECT_EQ(stored("ki_top"), QStringLiteral("3"));
    EXPECT_EQ(stored("ki_printer"), app::kDefaultPrinterWord);
    // The new window starts from the saved 3 and not from the 12 that was applied.
    auto again = open();
    EXPECT_EQ(again->top->value(), 3);
    EXPECT_EQ(again->box->currentText(), app::kDefaultPrinterWord);
}

TEST_F(PrintFrame, PrinterBoxChoosesThePrinterAndSaysWhenItIsGone)
{
    auto w = open();
    // The word for the default printer comes first, followed by the two names that SetUp
    // installed.
    ASSERT_EQ(w->box->count(), 3);
    EXPECT_EQ(w->box->itemText(0), app::kDefaultPrinterWord);
    EXPECT_EQ(w->box->itemText(2), QStringLiteral("창고 프린터"));

    const QString gone = statements::printerNotFoundMessage(QStringLiteral("[1. 프린터]"));
    EXPECT_EQ(gone, QStringLiteral("지정된 프린터 정보를 찾을수 없습니다.\r왼쪽 상단 [1. 프린터]항목에서 출력할 "
                                   "프린터를 변경하거나 프린터 설정을 살펴 보세요."));
    const struct {
        // The default word gives the system's default printer; a name in other letter case finds
        // the installed printer and returns its own spelling; an unknown name falls back to the
        // default, and that is the one case with a message.
        const char *box;
        const char *chosen;
        bool told;
    } cases[] = {{"기본프린터", "Office Laser", false},
                 {"창고 프린터", "창고 프린터", false},
                 {"office laser", "Office Laser", false},
                 {"지하 프린터", "Office Laser", true}};
    for (const auto &c : cases) {
        // On a box that is not editable, setCurrentText ignores a text that matches no entry, so
        // the last two cases also need the box to accept free text.
        w->box->setCurrentText(QString::fromUtf8(c.box));
        // A new one for each case, so a message from one case cannot count for the next.
        BoxAnswerer boxes;
        EXPECT_EQ(w->choosePrinter(), QString::fromUtf8(c.chosen)) << c.box;
        EXPECT_EQ(boxes.texts(), c.told ? QStringList{gone} : QStringList{}) << c.box;
    }
}

TEST_F(PrintFrame, SavedPrinterNoLongerInstalledIsToldOncePerPrintAndTheDefaultPrints)
{
    app::updateSettings(db(), {{QStringLiteral("ki_printer"), QStringLiteral("지하 프린터")}});
    // The windows read the copy in dm, so it is reloaded before one is opened.
    dm.InfoSetting();
    auto w = open();
    EXPECT_EQ(w->box->currentText(), QStringLiteral("지하 프린터")) << "the saved name shows though it is gone";
    const int builds = w->builds;
    // Printed twice from one window: the message has to come each time, not just for the first
    // print.
    for (int print = 0; print < 2; ++print) {
        BoxAnswerer boxes;
        trigger(*w, "ac_print");
        EXPECT_EQ(boxes.texts(), QStringList{statements::printerNotFoundMessage(QStringLiteral("[1. 프린터]"))});
    }
    // Both prints went through with all three pages, despite the missing printer. The extra
    // parentheses keep the comma in the list from splitting the macro's arguments.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
    EXPECT_EQ(w->chosenPrinter(), QStringLiteral("Office Laser"));
    EXPECT_EQ(w->builds, builds + 2) << "each print prepares the pages again";
}

TEST_F(PrintFrame, ExportsProposeTheWordAndTimeStampInTheDocumentsFolder)
{
    auto w = open();
    QString proposed;
    const auto readDialog = [&] {
        // The save dialog is modal and holds up the trigger, so the reader is queued beforehand
        // and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                // Takes only the last part of the selected path and joins it to the dialog's
                // folder, which gives the same result for a bare name and for a full path.
                proposed = QDir(d->directory()).filePath(d->selectedFiles().value(0).section(QLatin1Char('/'), -1));
                // Cancelled, so that no file is written in this round.
                d->reject();
            }
        });
    };
    for (const char *action : {"ac_pdf", "ac_jpg", "ac_gif", "ac_bmp"}) {
        // Skips the three characters "ac_": "ac_pdf" gives the suffix "pdf".
        const QString suffix = QString::fromLatin1(action + 3);
        // Emptied first, so that an action that opens no dialog fails instead of passing with the
        // previous name.
        proposed.clear();
        readDialog();
        trigger(*w, action);
        const QRegularExpression name(QStringLiteral("^거래장\\d{8}-\\d{8}\\.%1$").arg(suffix));
        EXPECT_EQ(QFileInfo(proposed).absolutePath(), documents()) << action;
        EXPECT_TRUE(name.match(QFileInfo(proposed).fileName()).hasMatch()) << proposed.toStdString();
    }

    // Without a word the dialog keeps its own default: the document's name.
    auto plain = open(QString());
    plain->setDocumentName(QStringLiteral("기간별 거래장 메모 상세"));
    proposed.clear();
    readDialog();
    trigger(*plain, "ac_pdf");
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("기간별 거래장 메모 상세.pdf"));

    // The pages shown are what the file holds.
    const QString pdf = documents() + QStringLiteral("/out.pdf");
    // With the path given in advance the export runs without a dialog, so no reader is queued for
    // it.
    w->setNextSavePath(pdf);
    trigger(*w, "ac_pdf");
    // Removes white space and the character U+0001, so that "거래장 1쪽" is found as "거래장1쪽" however
    // the tool spaces the words.
    const QString words = QString(pdfText(pdf)).remove(QRegularExpression(QStringLiteral("[\\s\\x{1}]")));
    EXPECT_TRUE(words.contains(QStringLiteral("거래장1쪽")) && words.contains(QStringLiteral("거래장3쪽")))
        << words.toStdString();
}

TEST_F(PrintFrame, MailDeliversThePdfToTheCustomersAddresses)
{
    SmtpServer smtp;
    // Made from the same database and folder that the window gets, so that the password stored
    // here can be read back when the mail is sent.
    const app::CredentialVault vault(db(), folder);
    db::exec(db(),
             QStringLiteral("update myinfo set my_smtpaddress = 'boss@mail.test', my_smtpserver = '127.0.0.1', "
                            "my_smtpport = :port, my_smtpid = 'boss', my_smtppw = :pw"),
             {{QStringLiteral("port"), smtp.port()},
              {QStringLiteral("pw"), app::protectedCredential(app::Credential::SmtpPassword, u("비밀번호1"), vault)}});
    // Only after this reload does dm know the mail account; the window is opened afterwards.
    dm.InfoSetting();

    auto w = open();
    ASSERT_TRUE(child<QAction>(*w, "ac_mail")->isVisible());
    const struct {
        // The two addresses are trimmed and joined with ";", and an empty one leaves no separator:
        // " a@x" and "b@y" give "a@x;b@y". Only the last case sends, so the server sees a single
        // mail.
        const char *first, *second, *recipients;
        bool send;
    } cases[] = {{"b@y", "", "b@y", false}, {"", " b@y ", "b@y", false}, {" a@x", "b@y", "a@x;b@y", true}};
    for (const auto &c : cases) {
        w->target = {QString(), 7, QStringLiteral("C007"), u("한빛상사"), QString::fromLatin1(c.first),
                     QString::fromLatin1(c.second)};
        QString recipients, attach, kind;
        QTimer::singleShot(0, [&] {
            auto *m = qobject_cast<app::TMailSend_f *>(QApplication::activeModalWidget());
            // Without the mail window the three strings stay empty and the checks after the
            // trigger fail.
            if (!m)
                return;
            recipients = m->edt_Recipients->text();
            attach = m->edt_Attach->text();
            kind = app::callerTags.MailKind;
            if (c.send) {
                // Set before sending, so that the mail window can verify the certificate of the
                // local server.
                m->caFile = smtp.caFile();
                m->edt_Subject->setText(u("거래장 보내 드립니다"));
                BoxAnswerer boxes;
                m->ac_send->trigger();
                EXPECT_EQ(boxes.texts(), QStringList{app::kMailSent});
            }
            // Ends the modal window; until then the trigger of ac_mail below does not return.
            m->close();
        });
        trigger(*w, "ac_mail");
        EXPECT_EQ(recipients, QString::fromLatin1(c.recipients));
        EXPECT_EQ(kind, QStringLiteral("A"));
        // The folder is escaped, since a path may hold characters with a meaning in an expression,
        // such as a dot.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/거래장\\d{8}-\\d{8}\\.pdf$")
                                           .arg(QRegularExpression::escape(documents())))
                        .match(attach)
                        .hasMatch())
            << attach.toStdString();
        if (!c.send)
            continue;
        const QList<SmtpSession> sent = smtp.delivered();
        ASSERT_EQ(sent.size(), 1);
        // The addresses as the server received them for delivery, one for each recipient, in the
        // order of the two fields.
        EXPECT_EQ(sent[0].rcptTo, (QList<QByteArray>{"<a@x>", "<b@y>"}));
        const ParsedMail mail = parseMail(sent[0].data);
        ASSERT_EQ(mail.parts.size(), 2);
        QFile pdf(attach);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        // Compared byte for byte with the file that was attached, which is still on the disk after
        // the mail window has closed.
        EXPECT_EQ(mail.parts[1].body, bytes) << "the PDF of the document is what arrives";
        // The Korean file name travels encoded in the header, so it is decoded before it is
        // compared.
        EXPECT_EQ(decodeWords(headerParameter(mail.parts[1].headers.value("content-disposition"), "filename")),
                  QFileInfo(attach).fileName());
    }
}

} // namespace
