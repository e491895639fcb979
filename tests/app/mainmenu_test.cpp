// The main menu and toolbar: every item's rights check, window and shape, from one table.
#include "masters/customers/windows.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "access/rights.h"
#include "platform/db/query.h"
#include "platform/etax/smileedi.h"
#include "platform/ini/inifile.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <set>

using namespace kovantu;

namespace {

using kovantu::test::screenshotPath;

// Global because the timer callback in ModalCloser captures nothing. It outlives each test, so
// SetUp() and runAndSee() clear it.
QStringList opened; // "modal:Class" for each modal window shown

// Notes and closes whatever modal window opens, the program's own ones included.
class ModalCloser {
public:
    // A modal window run with exec() holds its caller in a nested event loop, but timers still
    // fire there. The 5 ms tick closes the window from inside that loop, so the call that opened
    // it returns and the test goes on.
    ModalCloser()
    {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // Noted before close(), because closing may destroy the widget. The fake dialogs
                // leave objectName unset while the tests expect the class name in it, so they
                // count on the opening code to set it.
                opened << QStringLiteral("modal:") + modal->objectName();
                modal->close();
            }
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

using FakeModal = QDialog;

// The shapes that need a registered window class. SetUp() uses this to decide where a fake is
// wanted; items that open web pages need none.
bool isWindowShape(app::MenuShape s)
{
    return s == app::MenuShape::Mdi || s == app::MenuShape::Modal || s == app::MenuShape::Admin
           || s == app::MenuShape::Backup || s == app::MenuShape::RemoteLink;
}

// Flattens the table in menu order and leaves out separators. The pointers refer to the table's
// own entries, so they are good only as long as that table lives.
std::vector<const app::MenuItem *> allItems()
{
    std::vector<const app::MenuItem *> items;
    for (const app::MenuTop &top : app::menuTable())
        for (const app::MenuItem &item : top.items)
            if (item.shape != app::MenuShape::Separator)
                items.push_back(&item);
    return items;
}

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The real windows are registered first, so the loop further down adds fakes only for
        // classes that are still unregistered.
        app::registerProgramWindows();
        app::registerCustomerWindows();
        ASSERT_TRUE(folder.ensure());
        ini::IniFile ini(folder.userIniPath());
        // Each page gets an address ending in its own key, which lets expectedOpening() build the
        // expected address from item.page alone. The form gets this folder only after the file is
        // saved.
        for (const char *page : {"Use1_1", "Use2_1_1", "Home", "OrderInvoice", "OrderTax", "OrderTaxE", "Hiworks"})
            ini.setValue(QStringLiteral("WebPages"), QString::fromLatin1(page),
                         QStringLiteral("https://example.invalid/") + QString::fromLatin1(page));
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("SupportUrl"),
                     QStringLiteral("https://example.invalid/Support"));
        ASSERT_TRUE(ini.save());
        dm.FDConnection1.open(t.settings());
        db::exec(t.db(), QStringLiteral("update myinfo set hiworks_domain = 'd', hiworks_id = 'i', hiworks_no = 'n'"));
        dm.InfoSetting();
        // Builds one assignment per right column; columns a and b would give "a = 'Y', b = 'Y'".
        // The update below has no where clause, so it reaches every employee row, and it must
        // follow the insert to include boss.
        QStringList sets;
        for (const QString &c : app::rightColumns())
            sets << c + QStringLiteral(" = 'Y'");
        db::exec(t.db(), QStringLiteral("insert into damdang (da_code, da_name, da_type, da_belong, da_permission, "
                                        "da_inout) values ('boss', '사장', 'A', 'H', 'Y', 'I')"));
        db::exec(t.db(), QStringLiteral("update damdang set %1").arg(sets.join(QStringLiteral(", "))));
        signIn();

        // A class named by two items is registered once, as the second pass finds it already
        // there. Each faked class goes into fakes, so that TearDown() removes these and leaves the
        // real windows registered.
        for (const app::MenuItem *item : allItems())
            if (isWindowShape(item->shape) && !app::isWindowRegistered(item->window)) {
                const bool mdi = item->shape == app::MenuShape::Mdi;
                // mdi is captured by value because the factory is called long after this loop
                // iteration has ended.
                app::registerWindow(item->window, [mdi](app::Tmain_f &) -> QWidget * {
                    if (mdi)
                        return new QWidget;
                    return new FakeModal;
                });
                fakes.push_back(item->window);
            }
        form = std::make_unique<app::Tmain_f>(dm, folder);
        // The three hooks collect messages and addresses in lists, so no message box blocks the
        // test and no browser starts. They hold a pointer to the fixture, so the form must not
        // outlive it.
        form->errorBox = [this](const QString &text) { errors << text; };
        form->informationBox = [this](const QString &text) { information << text; };
        form->openUrl = [this](const QUrl &url) { pages << url.toString(); };
        opened.clear();
    }
    void TearDown() override
    {
        // The form goes first, while its window classes are still registered. The registry and
        // LoginItem are shared by the whole program, so fakes or a host name left behind would
        // carry over into the next test.
        form.reset();
        for (const QString &cls : fakes)
            app::unregisterWindow(cls);
        app::LoginItem.hostname.clear();
    }

    void signIn() { dm.EmployeeSetting(QStringLiteral("boss")); }
    // Takes a raw SQL assignment such as "da_type = 'U'" for the boss row, then signs in again so
    // that dm works with the changed row. The change stays until another call sets it back.
    void setRow(const QString &assignments)
    {
        db::exec(t.db(), QStringLiteral("update damdang set %1 where da_code = 'boss'").arg(assignments));
        signIn();
    }
    QStringList mdiChildren() const
    {
        QStringList names;
        for (QMdiSubWindow *sub : form->mdiArea()->subWindowList())
            names << sub->widget()->objectName();
        return names;
    }
    void closeChildren()
    {
        form->mdiArea()->closeAllSubWindows();
        // Lets events posted by the closing run before the next item is tried.
        QApplication::processEvents();
    }
    // What running the item did: "mdi:X", "modal:X", "page:url", "error:…", "info:…", or "".
    QString runAndSee(const app::MenuItem &item)
    {
        closeChildren();
        opened.clear();
        errors.clear();
        information.clear();
        pages.clear();
        form->menu->run(item.name);
        QStringList seen;
        for (const QString &name : mdiChildren())
            seen << QStringLiteral("mdi:") + name;
        seen << opened;
        for (const QString &p : pages)
            seen << QStringLiteral("page:") + p;
        for (const QString &e : errors)
            seen << QStringLiteral("error:") + e;
        for (const QString &i : information)
            seen << QStringLiteral("info:") + i;
        return seen.join(QLatin1Char('|'));
    }
    static QString expectedOpening(const app::MenuItem &item)
    {
        switch (item.shape) {
        case app::MenuShape::Mdi:
            return QStringLiteral("mdi:") + item.window;
        case app::MenuShape::Modal:
        case app::MenuShape::Admin:
        case app::MenuShape::Backup:
        case app::MenuShape::RemoteLink:
            return QStringLiteral("modal:") + item.window;
        case app::MenuShape::WebPage:
            return QStringLiteral("page:https://example.invalid/") + item.page;
        case app::MenuShape::HiworksPage:
            return QStringLiteral("page:https://example.invalid/Hiworks");
        case app::MenuShape::SmileEdiPage:
        case app::MenuShape::SmileEdiJoin:
            // This test program sets no SmileEDI service address.
            return QStringLiteral("error:") + etax::SmileEdiClient::missingAddressMessage();
        // Any other shape is expected to leave no trace, which runAndSee() reports as an empty
        // string.
        default:
            return {};
        }
    }

    test::TestDatabase t;
    // Members are built in this order: home must exist before folder takes its path, and dm must
    // outlive the form that refers to it.
    QTemporaryDir home;
    app::ProgramFolder folder{home.path()};
    app::Tdbmdl_f dm;
    std::unique_ptr<app::Tmain_f> form;
    QStringList fakes, errors, information, pages;
    ModalCloser closer;
};

TEST_F(MainMenuTest, EveryItemTestsItsRightsInOrderAndOpensItsWindowInItsShape)
{
    const QString refused = QStringLiteral("error:") + app::kPermissionRefused;
    for (const app::MenuItem *item : allItems()) {
        SCOPED_TRACE(item->name.toStdString());
        ASSERT_TRUE(form->menu->action(item->name)) << "every item is in the menu";
        // The row holds every right at this point, so the item has to open.
        EXPECT_EQ(runAndSee(*item), expectedOpening(*item));
        // Read right after the successful run, before the refused runs below. Any tag other than
        // the two named here is compared with EdocCaller, so a new kind of tag needs its own
        // branch.
        for (const auto &[tag, value] : item->tags) {
            const QString now = tag == QLatin1String("SettingTabSelector") ? app::callerTags.SettingTabSelector
                                : tag == QLatin1String("EdocFormMode")     ? app::callerTags.EdocFormMode
                                                                           : app::callerTags.EdocCaller;
            EXPECT_EQ(now, value) << tag.toStdString();
        }
        // Each right of the item refuses alone, and nothing opens.
        for (const QString &right : item->rights) {
            // Only one right is missing at a time. It is given back before the next one is taken;
            // otherwise a later refusal could come from the earlier right and prove nothing.
            setRow(right + QStringLiteral(" = 'N'"));
            EXPECT_EQ(runAndSee(*item), refused) << right.toStdString();
            setRow(right + QStringLiteral(" = 'Y'"));
        }
    }
}

TEST_F(MainMenuTest, AUserWithEveryRightIsRefusedOnlyTheAdministratorItems)
{
    // SetUp() made boss type 'A' with all rights. Only the type changes here, so a refusal can
    // come only from the administrator check.
    setRow(QStringLiteral("da_type = 'U'"));
    const std::set<QString> adminOnly{QStringLiteral("MEmployee"), QStringLiteral("MEmployeeAuthorize"),
                                      QStringLiteral("Mlog"), QStringLiteral("MDataInitialize"),
                                      QStringLiteral("MDataDelete"), QStringLiteral("tax1"),
                                      QStringLiteral("N28")};
    std::set<QString> refusedItems;
    for (const app::MenuItem *item : allItems())
        if (runAndSee(*item) == QStringLiteral("error:") + app::kPermissionRefused)
            refusedItems.insert(item->name);
    // Comparing whole sets catches both an administrator item that opens and an ordinary item that
    // is refused.
    EXPECT_EQ(refusedItems, adminOnly);

    // Items that test no right open for an employee without any.
    QStringList sets;
    // The type is still 'U' from above, so neither administrator status nor a right can help these
    // items open.
    for (const QString &c : app::rightColumns())
        sets << c + QStringLiteral(" = 'N'");
    setRow(sets.join(QStringLiteral(", ")));
    for (const char *name : {"MEmployeeMyPermission", "N49", "MBackup", "MInfo", "MExit", "MHelp"}) {
        const app::MenuItem *item = nullptr;
        for (const app::MenuItem *i : allItems())
            if (i->name == QLatin1String(name))
                item = i;
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(runAndSee(*item), expectedOpening(*item)) << name;
    }
}

TEST_F(MainMenuTest, BackupRunsOnlyOnTheComputerThatHoldsTheDatabase)
{
    const app::MenuItem *backup = nullptr;
    for (const app::MenuItem *i : allItems())
        if (i->name == QLatin1String("MBackup"))
            backup = i;
    ASSERT_TRUE(backup);
    const QString computer = QSysInfo::machineHostName();
    ASSERT_FALSE(computer.isEmpty());
    struct Case {
        QString host;
        bool opens;
    };
    // On a computer named PC, an empty host and "\\PC" open the backup, while "PC" without the
    // backslashes does not. "\\PCX" shows that the whole name is compared, not just its beginning.
    for (const Case &c : {Case{QString(), true}, Case{QStringLiteral("\\\\") + computer, true},
                          Case{computer, false}, Case{QStringLiteral("\\\\") + computer.toUpper() + QLatin1Char('X'), false},
                          Case{QStringLiteral("\\\\OTHER-PC"), false}}) {
        app::LoginItem.hostname = c.host;
        const QString seen = runAndSee(*backup);
        if (c.opens) {
            EXPECT_EQ(seen, QStringLiteral("modal:Tback_f")) << c.host.toStdString();
        } else {
            EXPECT_TRUE(seen.startsWith(QStringLiteral("info:현재 로그인한 고객님의 아이디를 확인한 결과")))
                << c.host.toStdString();
        }
    }
}

TEST_F(MainMenuTest, ItemsWithoutABuiltWindowAreDisabledAndTheToolbarFollowsTheMenu)
{
    // Removes the fakes of SetUp(), leaving only windows that are really built. The list is
    // cleared so that TearDown() does not unregister them again.
    for (const QString &cls : fakes)
        app::unregisterWindow(cls);
    fakes.clear();
    form->menu->refreshEnabled();
    QAction *product = form->menu->action(QStringLiteral("MProduct"));
    EXPECT_FALSE(product->isEnabled());
    auto *button = form->findChild<QToolButton *>(QStringLiteral("btnProduct"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(form->menu->action(QStringLiteral("MInfo"))->isEnabled()) << "the about box is built";
    EXPECT_TRUE(form->menu->action(QStringLiteral("MCustomer"))->isEnabled()) << "the customer register is built";
    // The action hangs on no menu or toolbar, yet the first test still finds and runs it by name.
    EXPECT_TRUE(form->menu->action(QStringLiteral("tax1"))->associatedObjects().isEmpty()) << "in no menu";

    app::registerWindow(QStringLiteral("TProduct_f"), [](app::Tmain_f &) -> QWidget * { return new FakeModal; });
    // Back in the list so that TearDown() removes it.
    fakes << QStringLiteral("TProduct_f");
    form->menu->refreshEnabled();
    EXPECT_TRUE(button->isEnabled());
    opened.clear();
    // click() runs the item before it returns, and the closer ends the dialog meanwhile, so opened
    // can be checked at once.
    button->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("modal:TProduct_f")});

    QStringList captions;
    // Only direct children whose names start with "btn" count. The captions come in the order of
    // Panel1's children, so moving a button changes the result too.
    for (QToolButton *b : form->menu->Panel1->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (b->objectName().startsWith(QLatin1String("btn")))
            captions << b->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("거래처"), QStringLiteral("품목"), QStringLiteral("거래처별거래장"),
                                     QStringLiteral("기간별거래장"), QStringLiteral("입출금장부"),
                                     QStringLiteral("세금계산서"), QStringLiteral("계산서"),
                                     QStringLiteral("거래처별잔액"), QStringLiteral("장부별잔액"),
                                     QStringLiteral("품목별재고"), QStringLiteral("종료")}));
}

TEST_F(MainMenuTest, AnMdiItemKeepsOneWindowPerClassAndTheMenusShowTheirCaptions)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->menu->run(QStringLiteral("MDealManagement"));
    form->menu->run(QStringLiteral("MPeriodManagement"));
    // The first window is still open, so this run must bring it to the front rather than add a
    // third. The list keeps creation order, which is why TDealManagement_f stays first.
    form->menu->run(QStringLiteral("MDealManagement"));
    EXPECT_EQ(mdiChildren(), (QStringList{QStringLiteral("TDealManagement_f"), QStringLiteral("TPeriodManagement_f")}));
    EXPECT_EQ(form->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("TDealManagement_f"));

    QStringList tops;
    for (QAction *a : form->menu->MainMenu1->actions())
        tops << a->text();
    EXPECT_EQ(tops, (QStringList{QStringLiteral("기초관리"), QStringLiteral("거래/작성"), QStringLiteral("보고서"),
                                 QStringLiteral("P/G관리"), QStringLiteral("주문"), QStringLiteral("도움말")}));
    EXPECT_TRUE(form->grab().save(screenshotPath("main_menu.png")));
    for (const char *name : {"MTopSetting", "MTopManagement", "MTopReport", "MTopProgram"}) {
        QMenu *menu = form->menu->submenu(QString::fromLatin1(name));
        ASSERT_TRUE(menu);
        // popup() returns at once, unlike exec(), so the menu can be painted, grabbed and hidden
        // from here.
        menu->popup(form->mapToGlobal(QPoint(0, 0)));
        QApplication::processEvents();
        EXPECT_TRUE(menu->grab().save(screenshotPath((std::string("menu_") + name + ".png").c_str())));
        menu->hide();
    }
}

} // namespace
