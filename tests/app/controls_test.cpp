// Every enabled button and menu item of the windows built so far does something a user sees,
// and what cannot be done is said, not swallowed.
#include "access/rights.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "app/settingswindow.h"
#include "app/smallwindows.h"
#include "masters/customers/customer.h"
#include "books/accounttitle.h"
#include "books/books.h"
#include "books/windows.h"
#include "masters/customers/windows.h"
#include "masters/products/product.h"
#include "masters/products/productgroup.h"
#include "masters/products/windows.h"
#include "platform/db/query.h"
#include "platform/ini/inifile.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"
#include "support/userfolders.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace kovantu;

namespace {

// Closes every new top-level window but a message box (a pop-up menu too) as soon as it shows,
// noting its class.
class WindowCloser {
public:
    // Windows already visible at construction are remembered and left alone, so the closer must be
    // built after the window under test is shown and before the click.
    WindowCloser()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before_.insert(w);
        // A modal dialog holds click() inside its own event loop, so code after the click cannot
        // close it. The timer still fires in that nested loop, rejects the dialog and lets click()
        // return.
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Message boxes are left to the BoxAnswerer that press() keeps alive beside this
            // object; closing them here would take the answer away from it.
            if (!w->isVisible() || before_.count(w) || qobject_cast<QMessageBox *>(w))
                continue;
            // A window that stays visible after being told to close is noted again at the next
            // poll, so a class name can appear twice. Callers ask only whether the list is empty.
            seen << QString::fromLatin1(w->metaObject()->className());
            // Rejecting ends a dialog's exec() with the cancelled result, so the code that opened
            // it goes down its cancel path.
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
    }
    QStringList seen;

private:
    std::set<QWidget *> before_;
    QTimer timer_;
};

// What a user can see of a window: which controls are there and enabled, what they hold.
QString stateOf(const QWidget *root)
{
    // The window's own visibility comes first, so a control that closes the window counts as a
    // change even if its children stay the same.
    QStringList parts{root->isVisible() ? QStringLiteral("shown") : QStringLiteral("gone")};
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        // Visibility is taken relative to root, so hiding the whole window does not flip the mark
        // of each child. An enabled, visible line edit named edt_name that holds "A" gives
        // "edt_name+vA".
        QString p = w->objectName() + (w->isEnabled() ? u'+' : u'-') + (w->isVisibleTo(root) ? u'v' : u'h');
        // The first matching type decides what is added; a widget of another type still
        // contributes its name, enabled mark and visibility. An item view with three rows and the
        // first one current adds "3@0", and with no current row "3@-1".
        if (auto *e = qobject_cast<const QLineEdit *>(w))
            p += e->text();
        else if (auto *c = qobject_cast<const QComboBox *>(w))
            p += c->currentText();
        else if (auto *b = qobject_cast<const QAbstractButton *>(w))
            p += b->isChecked() ? u'x' : u'o';
        else if (auto *t = qobject_cast<const QTabWidget *>(w))
            p += QString::number(t->currentIndex());
        else if (auto *l = qobject_cast<const QLabel *>(w))
            p += l->text() + (l->pixmap().isNull() ? QString() : QStringLiteral("[picture]"));
        else if (auto *v = qobject_cast<const QAbstractItemView *>(w); v && v->model())
            p += QString::number(v->model()->rowCount()) + u'@' + QString::number(v->currentIndex().row());
        else if (auto *m = qobject_cast<const QMdiArea *>(w))
            p += QString::number(m->subWindowList().size());
        parts << p;
    }
    return parts.join(u'|');
}

// What one press brought about: classes of the windows that opened, texts of the message boxes,
// and whether stateOf() differs from before. One of the three is enough for any().
struct Outcome {
    QStringList windows, boxes;
    bool changed = false;
    bool any() const { return !windows.isEmpty() || !boxes.isEmpty() || changed; }
};

// Presses the control with every message box answered No where it can be, else with its
// first button, and every other new window closed again.
Outcome press(QWidget *window, const std::function<void()> &click)
{
    // The window has to outlive the click, because its state is read again after it for the
    // comparison.
    const QString before = stateOf(window);
    Outcome o;
    {
        // Both helpers must exist before the click, since a box or dialog may open and wait inside
        // it. The inner scope ends them before the second state is read.
        test::BoxAnswerer boxes(QMessageBox::No);
        WindowCloser closer;
        click();
        // Some windows open only from a queued event after click() has returned. Five rounds of
        // events bring them up, and polling directly avoids waiting for the 10 ms timer.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            closer.poll();
        }
        o.windows = closer.seen;
        o.boxes = boxes.texts();
    }
    o.changed = stateOf(window) != before;
    return o;
}

// Brings the tab that holds the control to the front, so it can be pressed as a user would.
void bringForward(QWidget *control)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so this one check serves tabs and
    // plain stacks alike. The walk goes on to the top window, so with nested tabs each enclosing
    // page is brought forward.
    for (QWidget *w = control; w && w->parentWidget(); w = w->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            stack->setCurrentWidget(w);
}

// A control of a window, found again by its name in a fresh window.
struct Control {
    QString name;
    // Tells everyControl() which type to look the name up as. A name stands for one entry only,
    // because controlsOf() keeps the first control that bears it.
    bool isAction;
};

// Gathers buttons before actions, so an action that shares its name with a button is dropped.
// Hidden and disabled controls are listed too; whether they can be pressed is decided later, in
// the fresh window.
std::vector<Control> controlsOf(QWidget *window)
{
    std::vector<Control> controls;
    std::set<QString> names;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        // Ticks and choices only hold a state; unnamed buttons are Qt's own (tab arrows).
        if (b->objectName().isEmpty() || qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)
            || qobject_cast<QTabBar *>(b->parentWidget()))
            continue;
        // insert() reports true only for a name not met before, which keeps one entry per name.
        if (names.insert(b->objectName()).second)
            controls.push_back({b->objectName(), false});
    }
    for (QAction *a : window->findChildren<QAction *>())
        if (!a->objectName().isEmpty() && !a->isSeparator() && names.insert(a->objectName()).second)
            controls.push_back({a->objectName(), true});
    return controls;
}

// The list actions of every register's window that change nothing visible at once.
const std::map<QString, const char *> kListLayoutOnly{
    {"ac_SettingSave", "keeps the list's layout in its file for the next opening, without a word"},
    {"ac_SettingOriginal", "forgets the stored layout; the list shows it from the next opening"},
    {"ac_GridExpand", "opens the groups of a grouped list; an ungrouped list has none"},
    {"ac_GridCollapse", "closes the groups of a grouped list; an ungrouped list has none"},
};

std::map<QString, const char *> withListLayout(std::map<QString, const char *> silent)
{
    // Inserting a range into a map keeps entries that are already there, so a window's own reason
    // wins over the shared one for the same name. The map came in by value, so the caller's stays
    // as it was.
    silent.insert(kListLayoutOnly.begin(), kListLayoutOnly.end());
    return silent;
}

// Gives each test its own database, program folder and data module, with an employee who holds all
// the rights columns and an opener that records addresses instead of starting a browser.
class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the variable for this process, so a value set on the machine that runs the tests
        // cannot reach the code under test.
        qunsetenv("KOVANTU_HELP_URL");
        app::setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        app::registerProgramWindows();
        app::registerCustomerWindows();
        ASSERT_TRUE(folder.ensure());
        ini::IniFile ini(folder.userIniPath());
        // Each page gets its own address under the reserved .invalid domain, which never resolves,
        // so no test can reach a real site even if an opener were to act on it.
        for (const char *page : {"Use1_1", "Use2_1_1", "Home", "OrderInvoice", "OrderTax", "OrderTaxE", "Hiworks"})
            ini.setValue(QStringLiteral("WebPages"), QString::fromLatin1(page),
                         QStringLiteral("https://example.invalid/") + QString::fromLatin1(page));
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("SupportUrl"),
                     QStringLiteral("https://example.invalid/Support"));
        ASSERT_TRUE(ini.save());
        // The data module gets a connection of its own to the test database, while the rows below
        // are written through t.db().
        dm.FDConnection1.open(t.settings());
        db::exec(t.db(), QStringLiteral("update myinfo set my_name = '코반투상사'"));
        dm.InfoSetting();
        QStringList sets;
        // Joins the columns into one list such as "a = 'Y', b = 'Y'" for a single update.
        for (const QString &c : app::rightColumns())
            sets << c + QStringLiteral(" = 'Y'");
        db::exec(t.db(), QStringLiteral("insert into damdang (da_code, da_name, da_type, da_belong, da_permission, "
                                        "da_inout) values ('boss', '사장', 'A', 'H', 'Y', 'I')"));
        // There is no where clause, so the update reaches every employee row; it has to follow the
        // insert for 'boss' to be among them.
        db::exec(t.db(), QStringLiteral("update damdang set %1").arg(sets.join(QStringLiteral(", "))));
        test::addCustomer(t.db(), QStringLiteral("C01"), 0);
        // Runs after the rights columns are filled, so the employee is not set up from a row that
        // still lacks them.
        dm.EmployeeSetting(QStringLiteral("boss"));
        // No browser here: every page and file must then be explained.
        savedOpener = app::desktopOpener();
        // The lambda keeps a pointer to this fixture in an opener that outlives the test, which is
        // why TearDown has to put the saved one back.
        app::desktopOpener() = [this](const QUrl &url) {
            handedOver << url;
            return false;
        };
    }
    void TearDown() override { app::desktopOpener() = savedOpener; }

    // Presses every control of fresh windows made by `make`, one window per control, and
    // expects each enabled one to bring something about, unless it is listed as silent.
    void everyControl(const char *windowName, const std::function<std::unique_ptr<QWidget>()> &make,
                      const std::map<QString, const char *> &silentByDesign)
    {
        // The first window serves only to collect names and is gone before any press. Each control
        // then gets a window of its own, so what one click changes cannot hide or fake the effect
        // of the next.
        std::vector<Control> controls;
        {
            auto probe = make();
            controls = controlsOf(probe.get());
        }
        // With no controls found the loop would run zero times and the test would pass without
        // checking a thing.
        ASSERT_FALSE(controls.empty());
        int pressed = 0;
        for (const Control &c : controls) {
            SCOPED_TRACE(std::string(windowName) + " " + c.name.toStdString());
            auto window = make();
            // Exactly one of action and button is looked up, by the name found in the first
            // window. Both are used without a null check, so make must build the same named
            // controls each time.
            QAction *action = c.isAction ? window->findChild<QAction *>(c.name) : nullptr;
            auto *button = c.isAction ? nullptr : window->findChild<QAbstractButton *>(c.name);
            // Comes before the enabled check, so that the check sees the control as it stands on
            // the page in front, after the pending events have run.
            if (button)
                bringForward(button);
            QApplication::processEvents();
            // isEnabledTo() also looks at the parents up to the window, so a button inside a
            // disabled group box counts as disabled and is skipped.
            if (action ? !action->isEnabled() : !button->isEnabledTo(window.get()))
                continue;
            // A listed control is not pressed at all. An entry therefore removes the check for
            // that name, and its reason should say why nothing can be seen.
            if (silentByDesign.count(c.name))
                continue;
            ++pressed;
            const Outcome o = press(window.get(), [&] {
                if (action)
                    action->trigger();
                else
                    button->click();
            });
            // A soft check, so one mute control does not stop the rest of the window from being
            // tried; the trace names the control.
            EXPECT_TRUE(o.any()) << "enabled, yet nothing appeared and nothing changed";
        }
        // Catches a window whose controls are all disabled or listed as silent, where no press
        // took place.
        EXPECT_GT(pressed, 0);
    }

    // Members are destroyed in reverse order: dm goes before the folder and the database it works
    // on. Keep it declared after them.
    test::TestDatabase t;
    QTemporaryDir home;
    // Built from home.path(), so home has to be declared first.
    app::ProgramFolder folder{home.path()};
    app::Tdbmdl_f dm;
    std::function<bool(const QUrl &)> savedOpener;
    QList<QUrl> handedOver;
};

TEST_F(Controls, EveryEnabledMenuItemAndToolbarButtonOfTheMainWindowDoesSomething)
{
    app::Tmain_f form(dm, folder);
    form.show();
    // Silent by design: the SmileEDI client module opens its pages itself and reports only a
    // failed update, so nothing of the program's own shows when it succeeds.
    std::set<QString> silent;
    // The exceptions are picked by shape from the menu table, not by a list of names, so a new
    // item of one of these shapes is exempt without a change here.
    for (const app::MenuTop &top : app::menuTable())
        for (const app::MenuItem &item : top.items)
            if (item.shape == app::MenuShape::SmileEdiPage || item.shape == app::MenuShape::SmileEdiJoin
                || item.shape == app::MenuShape::SmileEdiUpdate)
                silent.insert(item.name);

    int pressed = 0;
    // Unlike everyControl(), this presses all controls in one main window, so each press needs the
    // same starting point.
    const auto check = [&](const QString &name, const std::function<void()> &click) {
        SCOPED_TRACE(name.toStdString());
        // A window inside the MDI area is no top-level window; it shows up only as the number of
        // sub-windows in stateOf(). Starting from none, opening one changes 0 to 1, while a window
        // left open could keep the number unchanged.
        form.mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        const Outcome o = press(&form, click);
        ++pressed;
        EXPECT_TRUE(o.any()) << "enabled, yet nothing appeared and nothing changed";
    };
    for (const app::MenuTop &top : app::menuTable())
        for (const app::MenuItem &item : top.items) {
            // Separators are not looked up at all, and an item for which the menu has no action is
            // passed over.
            QAction *a = item.shape == app::MenuShape::Separator ? nullptr : form.menu->action(item.name);
            if (!a || !a->isEnabled() || silent.count(item.name))
                continue;
            check(item.name, [&] { form.menu->run(item.name); });
        }
    // The toolbar buttons are checked after the menu, and each one's enabled state is read only
    // when its turn comes, as the presses before it left it.
    for (QToolButton *b : form.menu->Panel1->findChildren<QToolButton *>())
        if (!b->objectName().isEmpty() && b->isEnabled())
            check(b->objectName(), [b] { b->click(); });
    // A lower bound against a main window in which nearly everything is disabled, where the loops
    // would pass with hardly a press.
    EXPECT_GE(pressed, 10);
    EXPECT_FALSE(handedOver.isEmpty()) << "the web pages went to the desktop's opener";
}

TEST_F(Controls, EveryEnabledButtonOfTheSettingsWindowDoesSomething)
{
    everyControl("TSetting_f", [this] {
        auto w = std::make_unique<app::TSetting_f>(dm, folder);
        w->show();
        // "지우기" then visibly gives up the stamp.
        for (QComboBox *c : {w->myung_yes_no, w->tax_yes_no, w->est_yes_no})
            c->setCurrentIndex(c->findText(QStringLiteral("사용함")));
        return w;
    }, {});
}

TEST_F(Controls, EveryEnabledButtonAndActionOfTheCustomerRegisterDoesSomething)
{
    // Printing and the export go through the main window, which the program always has.
    app::Tmain_f form(dm, folder);
    // The system's own file dialog is not a Qt widget, so WindowCloser could not find or close it
    // and the export would wait for a user. Qt's own dialog is a QDialog and gets rejected.
    form.SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    int added = 0;
    everyControl("Tcustomer_f", [this, &added] {
        auto w = std::make_unique<app::Tcustomer_f>(dm, folder);
        w->show();
        QApplication::processEvents();
        // As a user works: a customer chosen, and one more customer saved elsewhere since the
        // list was read, so that reading it again shows.
        emit w->cuGrid1->recordClicked(0);
        // The counter gives each window a new code: Z001 for the window that only supplies the
        // names, Z002 for the first control, and so on. The row is added after the list was read,
        // so a refresh changes the row count that stateOf() records.
        test::addCustomer(t.db(), QStringLiteral("Z%1").arg(++added, 3, 10, QLatin1Char('0')), 0);
        return w;
    }, withListLayout({
        {"ac_DamdangClear", "empties the employee box, which a fresh window shows empty already"},
        {"btn_damdangclear", "empties the employee box, which a fresh window shows empty already"},
        {"ac_BooksClear", "empties the money-book box, which a fresh window shows empty already"},
        {"btn_booksclear", "empties the money-book box, which a fresh window shows empty already"},
    }));
}

TEST_F(Controls, EveryEnabledButtonAndActionOfTheProductWindowsDoesSomething)
{
    app::Tmain_f form(dm, folder);
    form.SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    app::installProductHooks(dm, folder);
    // The returned key links the product below to its group, so the chosen product has one.
    const int group = db::insertReturningKey(
        t.db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('0001', '식품')"),
        QStringLiteral("pb_no"));
    const int product = test::addProduct(t.db(), QStringLiteral("P01"), 0);
    db::execWrite(t.db(), QStringLiteral("update product set pr_pb_no = :g, pr_pummyung = '품목' where pr_no = :p"),
                  {{"g", group}, {"p", product}});
    // Both calls below share the counter, so the group codes carry on from where the product codes
    // stopped.
    int added = 0;
    everyControl("TProduct_f", [this, &added] {
        auto w = std::make_unique<app::TProduct_f>(dm, folder);
        w->show();
        QApplication::processEvents();
        // Emits the signal in place of a mouse click, so the window reacts as if the first record
        // had been picked.
        emit w->prGrid1->recordClicked(0);
        test::addProduct(t.db(), QStringLiteral("Z%1").arg(++added, 3, 10, QLatin1Char('0')), 0);
        return w;
    }, kListLayoutOnly);
    everyControl("TProductGroup_f", [this, &added] {
        auto w = std::make_unique<app::TProductGroup_f>(dm, folder);
        w->show();
        QApplication::processEvents();
        emit w->pbGrid1->recordClicked(0);
        // The codes are "9" and three digits, such as 9001, and so stay clear of the group 0001
        // inserted above.
        db::execWrite(t.db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values (:c, '새 분류')"),
                      {{"c", QStringLiteral("9%1").arg(++added, 3, 10, QLatin1Char('0'))}});
        return w;
    }, kListLayoutOnly);
}

TEST_F(Controls, EveryEnabledButtonAndActionOfTheBookAndTitleRegistersDoesSomething)
{
    app::Tmain_f form(dm, folder);
    form.SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    app::registerBookWindows();
    test::addBook(t.db(), QStringLiteral("B01"), 1000);
    int added = 0;
    everyControl("TBooks_f", [this, &added] {
        auto w = std::make_unique<app::TBooks_f>(dm, folder);
        w->show();
        QApplication::processEvents();
        emit w->boGrid1->recordClicked(0);
        test::addBook(t.db(), QStringLiteral("Z%1").arg(++added, 3, 10, QLatin1Char('0')), 0);
        return w;
    }, kListLayoutOnly);
    everyControl("TAccountTitle_f", [this, &added] {
        auto w = std::make_unique<app::TAccountTitle_f>(dm, folder);
        w->show();
        QApplication::processEvents();
        // A title of the user's own: the built-in ones refuse editing with a message anyway.
        const int last = w->acGrid1->recordCount() - 1;
        // Records count from zero, so the last one is recordCount() - 1.
        emit w->acGrid1->recordClicked(last);
        // Five padded digits after the "9" give codes such as 900001, again a new one for each
        // window since the counter keeps rising.
        db::execWrite(t.db(), QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) values (:c, '새 항목', 0)"),
                      {{"c", QStringLiteral("9%1").arg(++added, 5, 10, QLatin1Char('0'))}});
        return w;
    }, kListLayoutOnly);
}

TEST_F(Controls, EveryEnabledButtonOfTheSmallWindowsDoesSomething)
{
    // The three windows here pass an empty map: every enabled, named button in them has to show a
    // result.
    everyControl("Tinfo_f", [this] {
        auto w = std::make_unique<app::Tinfo_f>(dm, folder, QStringLiteral("10.0.0.2"));
        w->show();
        return w;
    }, {});
    everyControl("THelpGrid_f", [] {
        auto w = std::make_unique<app::THelpGrid_f>();
        w->show();
        return w;
    }, {});
    everyControl("Tauto_request_call_f", [] {
        auto w = std::make_unique<app::Tauto_request_call_f>();
        w->show();
        return w;
    }, {});
}

// ---- the shared opener ----

TEST_F(Controls, WhatCannotBeOpenedIsExplainedWithItsAddress)
{
    const QString file = home.filePath(QStringLiteral("목록.xlsx"));
    QFile f(file);
    // An empty file will do, because only its existence sets this case apart from the file that is
    // gone.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        const char *what;
        QUrl url;
        // Serves twice: it is what the replaced opener answers and what openOrExplain() is
        // expected to return.
        bool opens;
        QString said; // a part of the sentence shown
    };
    const Case cases[] = {
        {"a page nothing opens", QUrl(QStringLiteral("https://example.invalid/a")), false,
         QStringLiteral("https://example.invalid/a")},
        {"a file nothing opens", QUrl::fromLocalFile(file), false, QDir::toNativeSeparators(file)},
        {"a file that is gone", QUrl::fromLocalFile(home.filePath(QStringLiteral("없음.xlsx"))), false,
         QStringLiteral("없음.xlsx")},
        {"no address", QUrl(), false, QStringLiteral("설정되어 있지 않습니다")},
        {"a page the browser takes", QUrl(QStringLiteral("https://example.invalid/b")), true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The lambda refers to the current case, so it is replaced in each round; TearDown puts
        // the saved opener back after the last.
        app::desktopOpener() = [&c](const QUrl &) { return c.opens; };
        test::BoxAnswerer boxes;
        EXPECT_EQ(app::openOrExplain(c.url, nullptr), c.opens);
        // Gives a box that is shown from a queued event the chance to appear before the boxes are
        // counted.
        QApplication::processEvents();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            // A hard check, because the next line reads the first text and there must be one.
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_TRUE(boxes.texts().constFirst().contains(c.said)) << boxes.texts().join(u'/').toStdString();
        }
    }
}

TEST_F(Controls, HelpWithoutAnAddressSaysSoAndWithOneOpensThePage)
{
    {
        // The first answerer ends with this scope, so the box it recorded is not mixed with those
        // of the second call.
        test::BoxAnswerer boxes;
        // SetUp writes page and support addresses but no HelpUrl, and it clears the environment
        // variable, so no help address is configured here.
        EXPECT_FALSE(app::openHelpPage(folder, QStringLiteral("Use3_1_1"), nullptr));
        EXPECT_EQ(boxes.texts(), QStringList{app::kHelpAddressMissing});
    }
    ini::IniFile ini(folder.userIniPath());
    ini.setValue(QStringLiteral("Installation"), QStringLiteral("HelpUrl"), QStringLiteral("https://help.example/kv/"));
    ASSERT_TRUE(ini.save());
    app::desktopOpener() = [this](const QUrl &url) {
        handedOver << url;
        return true;
    };
    test::BoxAnswerer boxes;
    EXPECT_TRUE(app::openHelpPage(folder, QStringLiteral("Use3_1_1"), nullptr));
    // The page name is appended to the stored address. Exactly one entry also proves that the
    // first call, without an address, handed nothing to the opener.
    EXPECT_EQ(handedOver, QList<QUrl>{QUrl(QStringLiteral("https://help.example/kv/Use3_1_1"))});
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Controls, YesToOpeningTheSavedWorkbookExplainsWhenNothingOpensIt)
{
    const QString file = home.filePath(QStringLiteral("거래처.xlsx"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The path is noted first and not passed to the offer, which relies on what was noted last.
    app::NoteSavedFile(file);
    test::BoxAnswerer boxes(QMessageBox::Yes);
    app::OfferOpenSavedFile(nullptr);
    QApplication::processEvents();
    // The first box is the question, answered Yes; the second is the explanation, which comes
    // because the opener from SetUp returns false.
    ASSERT_EQ(boxes.shown.size(), 2u) << boxes.texts().join(u'/').toStdString();
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("지금 저장한 엑셀파일을 열어보시겠습니까?"));
    EXPECT_TRUE(boxes.shown[1].text.contains(QDir::toNativeSeparators(file)));
    EXPECT_EQ(handedOver, QList<QUrl>{QUrl::fromLocalFile(file)});
}

TEST_F(Controls, ButtonsWhoseWindowIsNotBuiltAreDisabledUntilItIs)
{
    // These hooks belong to the whole process, so they are saved here and put back below. The test
    // uses only soft checks, which do not leave the function early, so the restoring lines are
    // reached after a failed check too.
    const auto before = app::elecTaxSettingsDialogs();
    const auto search = app::TSetting_f::openAddressSearch;
    app::elecTaxSettingsDialogs() = {};
    app::TSetting_f::openAddressSearch = nullptr;
    {
        app::TSetting_f w(dm, folder);
        EXPECT_FALSE(w.btn_post->isEnabled());
        EXPECT_FALSE(w.btn_hiworks_setting->isEnabled());
        EXPECT_FALSE(w.btn_smileedi_setting->isEnabled());
    }
    QStringList calls;
    // The three hooks hold a reference to calls, a local of this test, and must be replaced before
    // it goes out of scope.
    app::TSetting_f::openAddressSearch = [&calls](QWidget *) { calls << QStringLiteral("post"); };
    app::elecTaxSettingsDialogs().hiworks = [&calls](QWidget *) { calls << QStringLiteral("hiworks"); };
    app::elecTaxSettingsDialogs().smileEdi = [&calls](QWidget *) { calls << QStringLiteral("smileedi"); };
    {
        // A new window is built now that the hooks are set, as the first one was built without
        // them. A click on a button that is still disabled would add nothing to calls.
        app::TSetting_f w(dm, folder);
        w.btn_post->click();
        w.btn_hiworks_setting->click();
        w.btn_smileedi_setting->click();
        EXPECT_EQ(calls, (QStringList{QStringLiteral("post"), QStringLiteral("hiworks"), QStringLiteral("smileedi")}));
        EXPECT_EQ(app::callerTags.AddressSearchCaller, QStringLiteral("3"));
    }
    app::elecTaxSettingsDialogs() = before;
    app::TSetting_f::openAddressSearch = search;

    // The remote-support item: the client program or its page window, else disabled.
    {
        app::Tmain_f form(dm, folder);
        EXPECT_FALSE(form.menu->action(QStringLiteral("MRemotLink"))->isEnabled());
    }
    // The main window is built anew after registration, so the item's state is worked out with the
    // window known. The factory itself is not run here, since the item is only looked at.
    app::registerWindow(QStringLiteral("TRemortControl_f"), [](app::Tmain_f &) { return new QDialog; });
    {
        app::Tmain_f form(dm, folder);
        EXPECT_TRUE(form.menu->action(QStringLiteral("MRemotLink"))->isEnabled());
    }
    // The registration would otherwise stay for later tests in the same process and change which
    // items they find enabled.
    app::unregisterWindow(QStringLiteral("TRemortControl_f"));
}

// ---- first start ----

TEST_F(Controls, AFreshFolderShowsTheProgramsOwnVersion)
{
    // With an empty version the comparisons below would still hold with bare prefixes and prove
    // nothing.
    ASSERT_FALSE(app::compiledVersion().isEmpty());
    {
        app::Tspla_f splash(folder);
        splash.show();
        EXPECT_EQ(splash.lab_ver->text(), QStringLiteral("ver") + app::compiledVersion());
        // The title is shared by the whole process and was set by SetUp; building and showing the
        // splash must leave it with the compiled version.
        EXPECT_EQ(app::applicationTitle(), QStringLiteral("Kovantu v") + app::compiledVersion());
    }
    ini::IniFile ini(folder.userIniPath());
    ini.setValue(QStringLiteral("Setting"), QStringLiteral("Ver"), QStringLiteral("9.9.9"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(app::programVersion(folder), QStringLiteral("9.9.9")) << "an installer's version wins";
}

TEST_F(Controls, SavingTheBusinessDetailsShowsTheNameInTheStatusBarAtOnce)
{
    // Starts from an empty business name, so that the name seen in the status bar at the end can
    // only come from the save.
    db::exec(t.db(), QStringLiteral("update myinfo set my_name = ''"));
    dm.InfoSetting();
    app::Tmain_f form(dm, folder);
    form.show();
    form.setStatusTexts(QString(), QStringLiteral("사장"), QStringLiteral("로그인 유형 : 최고 관리자"));
    ASSERT_EQ(form.statusPanels[0]->text(), QStringLiteral("사업장 : "));
    // Has to be set before the settings window is built, as the tag is passed through a global and
    // not as an argument.
    app::callerTags.SettingTabSelector = QStringLiteral("my");
    app::TSetting_f settings(dm, folder, &form);
    settings.show();
    settings.edt_name->setText(QStringLiteral("새상호"));
    test::BoxAnswerer boxes;
    settings.ac_sav->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{app::kSettingsSaved});
    // Read straight after the save, with no new main window and no second call of
    // setStatusTexts(), so the save itself must have refreshed the panel.
    EXPECT_EQ(form.statusPanels[0]->text(), QStringLiteral("사업장 : 새상호"));
    EXPECT_EQ(form.statusPanels[1]->text(), QStringLiteral("사용자 : 사장")) << "the other panels stay";
}

TEST_F(Controls, TheBackupFolderShownIsTheProgramFoldersOwn)
{
    const QString own = QDir::toNativeSeparators(folder.filePath(QStringLiteral("backup")));
    // Both an empty value and a path from elsewhere must give the same text: the stored folder has
    // no say in what is shown.
    for (const char *stored : {"", "C:\\Kovantu\\backup"}) {
        SCOPED_TRACE(stored);
        db::execWrite(t.db(), QStringLiteral("update myinfo set ki_backup = :b"), {{"b", QString::fromUtf8(stored)}});
        // Called again after each update, before the window is built, so the window does not work
        // from the values of the round before.
        dm.InfoSetting();
        app::TSetting_f w(dm, folder);
        w.show();
        EXPECT_EQ(w.edt_backup->text(), own);
    }
}

// ---- looks ----

TEST_F(Controls, DisabledToolbarButtonsLookDisabled)
{
    app::Tmain_f form(dm, folder);
    form.show();
    int disabled = 0;
    for (QToolButton *b : form.menu->Panel1->findChildren<QToolButton *>()) {
        if (b->objectName().isEmpty())
            continue;
        SCOPED_TRACE(b->objectName().toStdString());
        const QSize size = form.menu->Panel1->iconSize();
        // Compares the two icon modes directly, so enabled buttons are checked as well: their icon
        // must already differ for the time they become disabled.
        EXPECT_NE(b->icon().pixmap(size, QIcon::Disabled).toImage(), b->icon().pixmap(size, QIcon::Normal).toImage());
        if (!b->isEnabled()) {
            ++disabled;
            // The button is drawn disabled, enabled for a second picture and then disabled again,
            // so the toolbar picture saved at the end shows its true state.
            const QImage shown = b->grab().toImage();
            b->setEnabled(true);
            EXPECT_NE(b->grab().toImage(), shown) << "a disabled button is drawn differently";
            b->setEnabled(false);
        }
    }
    EXPECT_GT(disabled, 0) << "windows not built yet leave some buttons disabled";
    EXPECT_TRUE(form.menu->Panel1->grab().save(test::screenshotPath("toolbar.png")));
}

TEST_F(Controls, TheBackgroundHasNoSeamsOnALargeScreen)
{
    app::Tmain_f form(dm, folder);
    form.show();
    // A maximised window would not take the size asked for in the next line, so it is brought back
    // to normal first.
    form.showNormal();
    form.resize(2600, 1500);
    QApplication::processEvents();
    QWidget *viewport = form.mdiArea()->viewport();
    // Makes sure the area really became wide; in a small one the background might not reach the
    // place where a second copy would start.
    ASSERT_GT(viewport->width(), 1300);
    const QImage picture = viewport->grab().toImage();
    // A picture smaller than the area repeats with a jump in the gradient where a copy starts.
    int largestStep = 0;
    // One row of pixels is enough for seams between copies that lie side by side, since such a
    // seam crosses the whole height.
    const int y = picture.height() / 5;
    // Starts at 1 because each pixel is compared with its left neighbour. A red value going from
    // 100 to 111 is a step of 11 and passes; 100 to 112 is 12 and fails.
    for (int x = 1; x < picture.width(); ++x) {
        const QColor a = picture.pixelColor(x - 1, y), b = picture.pixelColor(x, y);
        largestStep = std::max({largestStep, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                std::abs(a.blue() - b.blue())});
    }
    EXPECT_LT(largestStep, 12);
}

// ---- Korean dialogs and the save dialog's owner ----

TEST_F(Controls, QtsOwnDialogsSpeakKoreanAndWriteKoreanDates)
{
    QTranslator translator;
    // Installed before the file dialog is built, so that the dialog's texts are looked up in
    // Korean from the start.
    ASSERT_TRUE(app::installKoreanLocale(translator)) << "qt6-translations-l10n provides qtbase_ko";
    EXPECT_EQ(QLocale().language(), QLocale::Korean);
    EXPECT_EQ(QLocale().territory(), QLocale::SouthKorea);
    QFile f(home.filePath(QStringLiteral("a.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    QFileDialog dialog(nullptr, QString(), home.path());
    // Only Qt's own dialog has the tree view and the button box that are searched for below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_TRUE(list);
    QString date;
    // The file model fills in the background, so the row may be absent at first. The loop waits up
    // to 200 times 10 ms, about two seconds, and stops once the date is found.
    for (int i = 0; i < 200 && date.isEmpty(); ++i) {
        QTest::qWait(10);
        // Fetched anew in each round, because the model may still be loading the folder. Column 3
        // of Qt's file model holds the modification date.
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < list->model()->rowCount(root); ++r)
            if (list->model()->index(r, 0, root).data().toString() == QLatin1String("a.xlsx"))
                date = list->model()->index(r, 3, root).data().toString();
    }
    EXPECT_TRUE(date.startsWith(QFileInfo(f).lastModified().toString(QStringLiteral("yyyy-MM-dd")))) << date.toStdString();
    // Either half of the day is accepted, since the file is created at the moment the test runs.
    EXPECT_TRUE(date.contains(QStringLiteral("오전")) || date.contains(QStringLiteral("오후"))) << date.toStdString();
    auto *accept = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
    ASSERT_TRUE(accept);
    EXPECT_TRUE(accept->text().startsWith(QStringLiteral("저장"))) << accept->text().toStdString();
    // The translator is a local and the default locale is global, so both are undone before the
    // next test.
    QCoreApplication::removeTranslator(&translator);
    QLocale::setDefault(QLocale::c());
}

TEST_F(Controls, TheSaveDialogBelongsToTheRegisterThatOpensItAndStartsInTheDocumentsFolder)
{
    test::OwnUserFolders user;
    app::Tmain_f form(dm, folder);
    form.SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    form.show();
    QDialog reg(&form);
    reg.setObjectName(QStringLiteral("register"));
    QWidget *ownerWhileOpen = nullptr;
    QString startFolder;
    // Fires while the save dialog is open in its own event loop, the only time its owner and
    // folder can be seen. Rejecting it lets runSaveDialog() return, and rejecting reg then ends
    // the outer exec().
    QTimer::singleShot(50, [&] {
        ownerWhileOpen = form.SaveDialog1->parentWidget();
        startFolder = form.SaveDialog1->directory().absolutePath();
        form.SaveDialog1->reject();
        reg.reject();
    });
    // Runs as soon as reg.exec() starts its loop, so reg is already the active modal window when
    // the save dialog opens. The rejected dialog must give an empty result.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(app::runSaveDialog(*form.SaveDialog1, app::SaveTarget::xlsx(QStringLiteral("목록"))).isEmpty());
    });
    reg.exec();
    EXPECT_EQ(ownerWhileOpen, &reg) << "the modal register in front owns the dialog";
    // A Qt parent deletes its children. Left with reg, the dialog would be destroyed together with
    // it at the end of the test, while the main window still points to it.
    EXPECT_EQ(form.SaveDialog1->parentWidget(), &form) << "given back afterwards";
    EXPECT_EQ(startFolder, user.documents());
}

} // namespace
