/*
 * Builds the world a report test runs in and turns what the program shows or writes into plain
 * strings and maps to compare. ReportFixture redirects the home folder first, then opens the
 * database, loads the settings and the employee, and creates the main window last. A test stores
 * deals with header() and line(), and keeps a ReportAnswerer alive while an action runs, since
 * modal dialogs would otherwise wait for a user. A written workbook goes through readSheet() into
 * a map keyed by cell reference, which cellText() and sheetRows() query by the same references
 * that ref() makes.
 */
#pragma once

// What the report window tests share: a database with a signed-in employee holding the report
// rights, a program folder and a documents folder of the test's own (`desktop`, where the save
// dialog starts), the main window (save dialog, print style), an answerer for every dialog an
// action opens, and a reader of workbooks that unzips the sheet XML itself.
#include "app/dbmdl.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/smallwindows.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/report/preview.h"
#include "support/testdb.h"
#include "support/zipentry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// Stands outside kovantu::test because gtest finds PrintTo by argument-dependent lookup, which for
// a QString searches the global namespace. With it a failed comparison shows readable text instead
// of a list of characters.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// The join supplies the inner brackets, so "a" and "b" print as [a], [b]. An empty list and a list
// of one empty string both print as [].
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral("], [")).toStdString() << ']';
}

namespace kovantu::test {

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A pop-up menu as the user reads it: a separator is "-", a submenu's title ends in " >".
inline QStringList menuEntries(const QMenu &menu)
{
    QStringList entries;
    // Submenus are named but not entered. Texts are taken raw, so a mnemonic's "&" stays in them
    // and an expected list must contain it.
    for (const QAction *a : menu.actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->text() + QStringLiteral(" >") : a->text());
    return entries;
}

// The buttons of the "소계" box from top to bottom by their captions; one that opens a menu ends in " >".
inline QStringList subtotalButtons(const QWidget &window)
{
    QStringList buttons;
    const auto *box = window.findChild<QWidget *>(QStringLiteral("grp_subtotal"));
    // A window without the box gives an empty list, the same as a box with no buttons.
    if (!box || !box->layout())
        return buttons;
    for (int i = 0; i < box->layout()->count(); ++i) {
        const auto *b = qobject_cast<QAbstractButton *>(box->layout()->itemAt(i)->widget());
        // Spacers and nested layouts have no widget, so the cast gives null and they are skipped.
        // isHidden() is asked rather than isVisible(), because every button of a window not yet
        // shown is invisible, while only one hidden on its own account should be left out.
        if (!b || b->isHidden())
            continue;
        // QAbstractButton has no menu(); the two button classes each declare their own, hence both
        // casts.
        const auto *tool = qobject_cast<const QToolButton *>(b);
        const auto *push = qobject_cast<const QPushButton *>(b);
        const bool menu = (tool && tool->menu()) || (push && push->menu());
        buttons << b->text() + (menu ? QStringLiteral(" >") : QString());
    }
    return buttons;
}

// Answers, on every turn of the event loop: the save dialog (the path, or cancelled when it is
// empty), message boxes (No to the offer to open a file, Yes or OK to anything else), the print
// preview (handed to onPreview, then closed).
class ReportAnswerer {
public:
    // Keeps a reference to the dialog, which must outlive this object. A zero timer also fires
    // inside the nested event loop of a modal exec(), which is how a dialog gets its answer while
    // the action that opened it is still blocked.
    ReportAnswerer(QFileDialog &dialog, QString savePath = {}) : dialog_(dialog), savePath_(std::move(savePath))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(0);
    }
    // The texts of the message boxes in the order they were answered.
    QStringList boxes;
    int dialogsShown = 0;
    // The file name the dialog proposed when it last opened, without its folder.
    QString dialogName;
    std::function<void(report::PreviewWindow &)> onPreview;
    int previews = 0;

private:
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                // The click below closes the box within this same turn, so its text is recorded
                // once for each time it is shown.
                boxes << box->text();
                const bool offer = box->text().contains(QStringLiteral("열어보시겠습니까"));
                const auto want = offer ? QMessageBox::No : QMessageBox::Yes;
                // A box without the wanted button, such as one offering only OK, gets its first
                // button clicked.
                QAbstractButton *b = box->button(want) ? box->button(want) : box->buttons().value(0);
                b->click();
            } else if (auto *preview = qobject_cast<report::PreviewWindow *>(w)) {
                ++previews;
                if (onPreview)
                    onPreview(*preview);
                // Rejected only after the callback returns, so onPreview sees the window still
                // open. The reference it receives should not be kept beyond the call.
                preview->reject();
            } else if (w->inherits("kovantu::app::THelpGrid_f")) {
                // Matched by class name, so its header is not needed here; the cast relies on the
                // class being a QDialog. It is cancelled without being counted or recorded.
                static_cast<QDialog *>(w)->reject();
            }
        }
        // The accept below is queued, so the dialog may still be visible on a later turn; handled_
        // keeps one opening from being counted and answered twice.
        if (dialog_.isVisible() && !handled_) {
            handled_ = true;
            ++dialogsShown;
            // Read before selectFile() replaces the proposal: "/tmp/x/list.xlsx" gives
            // "list.xlsx".
            dialogName = dialog_.selectedFiles().value(0).section(QLatin1Char('/'), -1);
            if (savePath_.isEmpty()) {
                dialog_.reject();
            } else {
                dialog_.selectFile(savePath_);
                // Queued so that poll() has returned before accept runs; any question accept asks
                // in an event loop of its own can then be answered by later turns.
                QMetaObject::invokeMethod(&dialog_, "accept", Qt::QueuedConnection);
            }
        } else if (!dialog_.isVisible()) {
            // Once the dialog is closed the flag is cleared, so its next opening is answered and
            // counted anew.
            handled_ = false;
        }
    }
    QFileDialog &dialog_;
    QString savePath_;
    bool handled_ = false;
    QTimer timer_;
};

// One cell of a written workbook, as its sheet XML says.
struct SheetCell {
    // True for shared, formula and inline strings. False for the rest, whose value is the raw XML
    // text, so a number stored as text can be told from a real number.
    bool text = false;
    QString value;
};
// The first sheet by reference ("A1"), read from the zip entries with no help of the program.
inline std::map<QString, SheetCell> readSheet(const QString &path)
{
    // Cells refer to shared strings by position, so this table has to be complete before the sheet
    // is read.
    QStringList shared;
    {
        QXmlStreamReader x(zipEntry(path, "xl/sharedStrings.xml"));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                // An entry may be split into formatted runs, each with its own t element; "Ab" and
                // "c" join to "Abc".
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                // Empty entries are added too, since leaving one out would shift the index of
                // every later string.
                shared << current;
                inSi = false;
            }
        }
    }
    std::map<QString, SheetCell> cells;
    QXmlStreamReader x(zipEntry(path, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            type = x.attributes().value(QLatin1String("t")).toString();
            // Registered before any value is seen, so a cell holding only a style is in the map
            // with an empty value. The ref and type set here apply to the v or t elements that
            // follow inside the cell.
            cells[ref] = {};
        } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            if (type == QLatin1String("s"))
                cells[ref] = {true, shared.value(v.toInt())};
            else if (type == QLatin1String("str"))
                cells[ref] = {true, v};
            else
                cells[ref] = {false, v};
        } else if (x.isStartElement() && x.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            cells[ref] = {true, x.readElementText()};
        }
    }
    return cells;
}
// "A1" of a 0-based cell.
inline QString ref(int row, int column)
{
    QString letters;
    // Column letters count from 1 with no zero digit, hence the c - 1. Column 27 starts at c = 28:
    // 27 % 26 = 1 gives B, then c = 27 / 26 = 1 gives A, so ref(2, 27) is "AB3".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}
// The text of a cell ("" when there is none).
inline QString cellText(const std::map<QString, SheetCell> &sheet, int row, int column)
{
    const auto it = sheet.find(ref(row, column));
    return it == sheet.end() ? QString() : it->second.value;
}
// The highest row number in use, not a count of filled rows: cells only in A1 and B12 give 12, and
// an empty sheet gives 0. All keys are visited because the map sorts them as text, with "A10"
// before "A2".
inline int sheetRows(const std::map<QString, SheetCell> &sheet)
{
    int rows = 0;
    for (const auto &[r, c] : sheet) {
        int i = 0;
        while (i < r.size() && r[i].isLetter())
            ++i;
        rows = std::max(rows, r.mid(i).toInt());
    }
    return rows;
}

// Each test gets its own database, folders and main window, built in the constructor and dropped
// with the fixture.
class ReportFixture : public ::testing::Test {
protected:
    ReportFixture()
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        savedHome = qgetenv("HOME");
        savedXdg = qgetenv("XDG_CONFIG_HOME");
        // Both variables are set before QStandardPaths is asked, since on Linux the documents
        // folder comes from the user-dirs file in the config folder or else from HOME. Changing
        // only one could still lead to the real user's folder.
        qputenv("HOME", QFile::encodeName(desktopHome.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktopHome.filePath(QStringLiteral(".config"))));
        desktop = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // writableLocation() only names the folder, it does not create it.
        QDir().mkpath(desktop);
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        db::execWrite(db(), QStringLiteral("update myinfo set my_name = '코반투상사', ki_printer = '기본프린터', "
                                           "ki_sosu_su = '0', ki_sosu_dan = '0'"));
        dm.InfoSetting();
        db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, da_permission, "
                           "da_rpttransaction, da_rpttransaction_p) values ('boss', '김사장', 'I', 'H', 'U', 'Y', "
                           "'Y', 'Y')"),
            QStringLiteral("da_no"));
        // Comes after the insert because it looks the employee up by this code.
        dm.EmployeeSetting(QStringLiteral("boss"));
        main = std::make_unique<app::Tmain_f>(dm, *folder);
        // Makes the dialog Qt's own widget, which a ReportAnswerer can watch and drive.
        main->SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    }
    ~ReportFixture() override
    {
        qputenv("HOME", savedHome);
        // qgetenv() gives an empty value for an unset variable, so an empty one is restored by
        // unsetting it.
        if (savedXdg.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedXdg);
    }
    void SetUp() override
    {
        // Checked here and not in the constructor because gtest's fatal assertions cannot be used
        // there; a failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(desktop.startsWith(desktopHome.path())) << "never the real desktop";
    }

    db::Database &db() { return dm.FDConnection1; }
    void setRight(const char *column, const char *value)
    {
        // A column name cannot be a bound parameter, so it is put into the SQL text and must be a
        // literal of the test; the value is bound. The employee is loaded again afterwards, as in
        // the constructor, so the call works from the changed row.
        db::execWrite(db(), QStringLiteral("update damdang set %1 = :v where da_code = 'boss'").arg(QLatin1String(column)),
                      {{QStringLiteral("v"), QString::fromLatin1(value)}});
        dm.EmployeeSetting(QStringLiteral("boss"));
    }
    void setSetting(const char *column, const QString &value)
    {
        db::execWrite(db(), QStringLiteral("update myinfo set %1 = :v").arg(QLatin1String(column)),
                      {{QStringLiteral("v"), value}});
        dm.InfoSetting();
    }

    // A deal header and its goods lines, as the deal entry stores them.
    int header(const char *kind, const char *date, const QString &memo = {})
    {
        // Returns the new cs_no, which a test passes to line() as dno.
        return db::insertReturningKey(
            db(), QStringLiteral("insert into maechul_sum (cs_date, cs_gbcode_first, cs_memo) values (:d, :k, :m)"),
            QStringLiteral("cs_no"),
            {{QStringLiteral("d"), QString::fromLatin1(date)}, {QStringLiteral("k"), QString::fromLatin1(kind)},
             {QStringLiteral("m"), memo}});
    }
    // Filled by position in tests, so a field added or moved in the middle shifts the values after
    // it.
    struct Line {
        const char *kind, *date;
        int cuno;
        const char *cucode, *cunick;
        int dano;
        const char *dacode, *daname;
        int prno;
        const char *prcode, *name, *spec, *unit;
        double su, dan, gum, vat, sum;
        const char *vatLetter;
    };
    int line(int dno, const Line &l)
    {
        // Stores every figure as given and derives none, so the test itself must keep quantity,
        // price and sums consistent. Kind and date are not checked against the header's either.
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into maechul (ch_dno, ch_gbcode_first, ch_date, ch_cu_no, ch_cucode, ch_cunick, "
                           "ch_da_no, ch_dacode, ch_daname, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, "
                           "ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat) values "
                           "(:dno, :k, :d, :cu, :cc, :cn, :da, :dc, :dn, :pr, :pc, :pn, :ps, :pu, :su, :dan, :gum, "
                           ":vat, :sum, :tax)"),
            QStringLiteral("ch_no"),
            {{QStringLiteral("dno"), dno},
             {QStringLiteral("k"), QString::fromLatin1(l.kind)},
             {QStringLiteral("d"), QString::fromLatin1(l.date)},
             {QStringLiteral("cu"), l.cuno},
             {QStringLiteral("cc"), u(l.cucode)},
             {QStringLiteral("cn"), u(l.cunick)},
             {QStringLiteral("da"), l.dano},
             {QStringLiteral("dc"), u(l.dacode)},
             {QStringLiteral("dn"), u(l.daname)},
             {QStringLiteral("pr"), l.prno},
             {QStringLiteral("pc"), u(l.prcode)},
             {QStringLiteral("pn"), u(l.name)},
             {QStringLiteral("ps"), u(l.spec)},
             {QStringLiteral("pu"), u(l.unit)},
             {QStringLiteral("su"), l.su},
             {QStringLiteral("dan"), l.dan},
             {QStringLiteral("gum"), l.gum},
             {QStringLiteral("vat"), l.vat},
             {QStringLiteral("sum"), l.sum},
             {QStringLiteral("tax"), QString::fromLatin1(l.vatLetter)}});
    }

    // Gives only the path; no file is created.
    QString desktopFile(const QString &name) const { return QDir(desktop).filePath(name); }

    // Members are destroyed in reverse order, so this order matters: the main window goes before
    // the folder and dm it was built from, and dm, whose connection is open on t's database, goes
    // before t.
    QTemporaryDir desktopHome;
    QByteArray savedHome, savedXdg;
    QString desktop;
    TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    std::unique_ptr<app::Tmain_f> main;
};

} // namespace kovantu::test
