/*
 * Builds the menu bar and the toolbar from tables and runs what the user picks. Window factories
 * sit in one map keyed by class name, and a menu entry names its window by that key, so windows
 * must be registered before refreshEnabled() can enable their entries. A menu action calls
 * runItem() directly, while a toolbar button goes by entry name through run(). In runItem() the
 * permission checks come first, then the entry's shape selects a window, a web page, an e-tax
 * service call or the remote-support client. A UserError thrown on the way ends up in the main
 * window's errorBox.
 */
#include "app/mainmenu.h"

#include "app/dbmdl.h"
#include "app/dbsettings.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/settingswindow.h"
#include "app/smallwindows.h"
#include "platform/errors.h"
#include "platform/etax/smileedi.h"
#include "platform/ini/inifile.h"
#include "platform/text/cp949.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStyle>
#include <QStyleOption>
#include <QSysInfo>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <map>
#include <memory>

namespace kovantu::app {
namespace {

// Made on first use, so a registration from another source file's static initializer works
// whatever the order of initialization.
std::map<QString, WindowFactory> &registry()
{
    static std::map<QString, WindowFactory> windows;
    return windows;
}

// item is the name of the menu entry the button stands for; the button has no action of its own.
struct ToolButton {
    const char *name, *caption, *item;
    QStyle::StandardPixmap icon;
};
// Buttons appear in this order. An item that matches no menu entry would give a button that stays
// enabled and does nothing.
const ToolButton kToolButtons[] = {
    {"btnCustomer", "거래처", "MCustomer", QStyle::SP_DirHomeIcon},
    {"btnProduct", "품목", "MProduct", QStyle::SP_FileDialogContentsView},
    {"btnDealManagement", "거래처별거래장", "MDealManagement", QStyle::SP_FileDialogDetailedView},
    {"btnPeriodManagement", "기간별거래장", "MPeriodManagement", QStyle::SP_FileDialogListView},
    {"btnExpenseManagement", "입출금장부", "MExpenseManagement", QStyle::SP_DriveHDIcon},
    {"btnMTaxManagement", "세금계산서", "MTaxManagement", QStyle::SP_FileIcon},
    {"btnMTaxManagementE", "계산서", "MTaxEManagement", QStyle::SP_FileLinkIcon},
    {"btnPresentBalance", "거래처별잔액", "MPresentBalance", QStyle::SP_ArrowRight},
    {"btnBooksBalance", "장부별잔액", "MBooksBalance", QStyle::SP_ArrowForward},
    {"btnPresentInventory", "품목별재고", "MPresentInventory", QStyle::SP_DirIcon},
    {"btnExit", "종료", "MExit", QStyle::SP_DialogCloseButton},
};

// The remote-support client program in RemoteControl beside the program.
const QString kRemoteClient = QStringLiteral("RemoteControl/KovantuRemote");

// The glyph with its greyed picture made once by the style: a button whose window is not there
// yet must look disabled, whatever the icon engine would make of it.
QIcon toolIcon(const QStyle &style, QStyle::StandardPixmap which)
{
    const QIcon source = style.standardIcon(which);
    QIcon icon;
    // The toolbar shows icons at 16 pixels; the 32-pixel picture is there for screens that draw at
    // twice the density.
    for (const int side : {16, 32}) {
        const QPixmap normal = source.pixmap(QSize(side, side));
        QStyleOption option;
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(style.generatedIconPixmap(QIcon::Disabled, normal, &option), QIcon::Disabled);
    }
    return icon;
}

// RemoteLink is left out although it can end in a window: refreshEnabled() has a separate test for
// it, as the client program alone is enough.
bool opensWindow(MenuShape shape)
{
    return shape == MenuShape::Mdi || shape == MenuShape::Modal || shape == MenuShape::Admin
           || shape == MenuShape::Backup;
}

} // namespace

void registerWindow(const QString &className, WindowFactory factory)
{
    // Registering a name again replaces its factory. A menu that already exists shows the change
    // after refreshEnabled().
    registry()[className] = std::move(factory);
}

void unregisterWindow(const QString &className)
{
    registry().erase(className);
}

bool isWindowRegistered(const QString &className)
{
    return registry().count(className) > 0;
}

QWidget *createRegisteredWindow(const QString &className, Tmain_f &main)
{
    const auto found = registry().find(className);
    // An unknown class and a factory that returns nothing both give nullptr, which the caller must
    // expect.
    QWidget *form = found == registry().end() ? nullptr : found->second(main);
    // The class name as object name is what openWindow() looks for when it checks whether an MDI
    // child is already open.
    if (form)
        form->setObjectName(className);
    return form;
}

MainMenu::MainMenu(Tmain_f &main) : main_(main)
{
    MainMenu1 = main.menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuTop &top : menuTable()) {
        QMenu *topMenu = MainMenu1->addMenu(top.caption);
        topMenu->setObjectName(top.name);
        menus_.emplace_back(top.name, topMenu);
        // Submenus by their caption path below this top entry.
        std::map<QStringList, QMenu *> submenus;
        // Walks down the captions and makes the missing submenus on the way. The path A, B looks
        // up the key {A}, then {A, B}; since the key is the whole path, equal captions under
        // different parents remain separate menus. An empty path gives the top menu.
        const auto menuFor = [&](const QStringList &captions) {
            QMenu *menu = topMenu;
            for (qsizetype i = 0; i < captions.size(); ++i) {
                const QStringList key = captions.mid(0, i + 1);
                auto it = submenus.find(key);
                if (it == submenus.end()) {
                    QMenu *sub = menu->addMenu(captions[i]);
                    // The e-tax service submenus are the ones the sign-in switches.
                    if (captions[i] == QLatin1String("SmileEDI"))
                        sub->setObjectName(QStringLiteral("MSmileEDI01"));
                    else if (captions[i] == QLatin1String("Hiworks"))
                        sub->setObjectName(QStringLiteral("MHiworks01"));
                    else
                        sub->setObjectName(top.name + QLatin1Char('/') + key.join(QLatin1Char('/')));
                    // Kept under the object name, by which submenu() finds it; the main window
                    // asks for the two service submenus this way.
                    menus_.emplace_back(sub->objectName(), sub);
                    it = submenus.emplace(key, sub).first;
                }
                menu = it->second;
            }
            return menu;
        };
        // The last element of a path is the entry's own caption and the ones before it are its
        // submenus, so an entry other than a separator needs at least one element.
        for (const MenuItem &entry : top.items) {
            if (entry.shape == MenuShape::Separator) {
                menuFor(entry.path)->addSeparator();
                continue;
            }
            // A hidden item is in no menu, yet it can be run.
            QAction *a = entry.hidden ? new QAction(entry.path.last(), &main)
                                      : menuFor(entry.path.mid(0, entry.path.size() - 1))->addAction(entry.path.last());
            a->setObjectName(entry.name);
            // The handler and actions_ both refer to the table's entry rather than to a copy, so
            // menuTable() must stay in place as long as the menu does.
            QObject::connect(a, &QAction::triggered, &main, [this, &entry] { runItem(entry); });
            actions_.emplace_back(&entry, a);
        }
    }

    Panel1 = new QToolBar(&main);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMovable(false);
    Panel1->setFixedHeight(28);
    Panel1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Panel1->setIconSize(QSize(16, 16));
    main.addToolBar(Qt::TopToolBarArea, Panel1);
    for (const ToolButton &b : kToolButtons) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setIcon(toolIcon(*main.style(), b.icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        Panel1->addWidget(button);
        const QString itemName = QString::fromLatin1(b.item);
        // nullptr when the table has no such entry, hence the test before the second connect.
        QAction *target = action(itemName);
        // Looks the entry up by name at the click, so run() can still refuse one that has been
        // disabled since.
        QObject::connect(button, &QToolButton::clicked, &main, [this, itemName] { run(itemName); });
        if (target)
            QObject::connect(target, &QAction::changed, button, [button, target] { button->setEnabled(target->isEnabled()); });
    }
    // Last, because the buttons follow their entries through the changed signal: an entry disabled
    // before the connections existed would leave its button enabled.
    refreshEnabled();
}

QAction *MainMenu::action(const QString &name) const
{
    for (const auto &[entry, a] : actions_)
        if (entry->name == name)
            return a;
    return nullptr;
}

QMenu *MainMenu::submenu(const QString &name) const
{
    for (const auto &[n, menu] : menus_)
        if (n == name)
            return menu;
    return nullptr;
}

// An unknown name or a disabled entry is passed over without a message.
void MainMenu::run(const QString &name)
{
    // Straight to the handler: a hidden item does not trigger, yet it can be run.
    for (const auto &[entry, a] : actions_)
        if (entry->name == name && a->isEnabled())
            runItem(*entry);
}

QString MainMenu::webAddress(const QString &page) const
{
    // Read from the file at each call, so an edited address counts at the next use; an entry
    // greyed for want of an address still waits for refreshEnabled().
    ini::IniFile userIni(main_.programFolder().userIniPath());
    userIni.load();
    if (page == QLatin1String("Support"))
        return installationSettings(userIni).supportUrl;
    // A value of nothing but spaces counts as no address.
    return userIni.value(QStringLiteral("WebPages"), page).trimmed();
}

void MainMenu::refreshEnabled()
{
    // Shapes without a branch here, such as the SmileEDI ones, keep the state they have. A
    // remote-support entry is enabled by either the client file or a registered window, the same
    // two ways runItem() tries.
    for (const auto &[entry, a] : actions_) {
        if (opensWindow(entry->shape))
            a->setEnabled(isWindowRegistered(entry->window));
        else if (entry->shape == MenuShape::WebPage)
            a->setEnabled(!webAddress(entry->page).isEmpty());
        else if (entry->shape == MenuShape::HiworksPage)
            a->setEnabled(!webAddress(QStringLiteral("Hiworks")).isEmpty());
        else if (entry->shape == MenuShape::RemoteLink)
            a->setEnabled(QFileInfo(main_.programFolder().filePath(kRemoteClient)).isFile()
                          || isWindowRegistered(entry->window));
    }
}

void MainMenu::openWindow(const MenuItem &entry)
{
    const auto found = registry().find(entry.window);
    if (found == registry().end())
        return;
    // Set before the factory runs, so that a window can read them while it is being built. They
    // are set as well when an open child is just brought to the front.
    for (const auto &[tag, value] : entry.tags)
        setCallerTag(tag, value);
    if (entry.shape == MenuShape::Mdi) {
        QMdiArea *area = main_.mdiArea();
        // An open child is recognised by the object name given further down; a second choice of
        // the same entry activates it instead of making another.
        for (QMdiSubWindow *sub : area->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == entry.window) {
                area->setActiveSubWindow(sub);
                return;
            }
        QWidget *form = found->second(main_);
        if (!form)
            return;
        form->setObjectName(entry.window);
        // Both the form and its frame are deleted on close, so the next choice of this entry finds
        // no leftover child and builds a new one.
        form->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = area->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        area->setActiveSubWindow(sub);
        return;
    }
    // Modal: gone when it closes, whatever happened inside. It belongs to the window in front
    // (the main window, or the modal window that ran this item), so it stays above it.
    std::unique_ptr<QWidget> form(found->second(main_));
    if (!form)
        return;
    form->setObjectName(entry.window);
    // A parent given by the factory is kept. Otherwise the flags are passed along explicitly,
    // because setParent() without them would turn the form into an embedded child instead of a
    // window.
    if (!form->parentWidget())
        form->setParent(dialogOwner(nullptr, &main_), form->windowFlags() | Qt::Dialog);
    // A factory for a modal entry has to return a QDialog; another kind of widget is deleted on
    // return without being shown. exec() blocks until the dialog closes, so the pointer may free
    // it right after.
    if (auto *dialog = qobject_cast<QDialog *>(form.get()))
        dialog->exec();
}

void MainMenu::runItem(const MenuItem &entry)
{
    try {
        Tdbmdl_f &dm = main_.dataModule();
        // Admin entries are checked for the administrator alone and their rights list is not read;
        // for the others, the listed rights are checked in turn. No result is looked at, so what
        // stops an entry is an exception.
        if (entry.shape == MenuShape::Admin) {
            CheckTopAdministrator(dm);
        } else {
            for (const QString &right : entry.rights)
                CheckPermission(dm, right);
        }
        const QByteArray channel = main_.e_channel.toLatin1();
        const QByteArray number = main_.e_compnum.toLocal8Bit();
        switch (entry.shape) {
        case MenuShape::Separator:
            return;
        case MenuShape::Mdi:
        case MenuShape::Modal:
        case MenuShape::Admin:
            openWindow(entry);
            return;
        case MenuShape::SmileEdiPage:
        case MenuShape::SmileEdiJoin: {
            // Joining happens before there is an account: user id and password go out empty and
            // the page is fixed. An ordinary page sends both in CP949 and takes its page code from
            // the entry.
            const bool join = entry.shape == MenuShape::SmileEdiJoin;
            etax::SmEdiSiteOpen(channel, number, join ? QByteArray() : text::toCp949(main_.e_userid),
                                join ? QByteArray() : text::toCp949(main_.e_passwd),
                                join ? QByteArrayLiteral("MEMB_JOIN") : entry.page.toLatin1());
            // A page that could not open (no service address) says why.
            if (const QByteArray message = etax::SmGetMessage(); !message.isEmpty())
                main_.errorBox(text::fromCp949(message));
            return;
        }
        case MenuShape::SmileEdiUpdate:
            if (!etax::SmAutoUpdate(channel, number))
                main_.errorBox(text::fromCp949(etax::SmGetMessage()));
            return;
        case MenuShape::WebPage:
            // Without an address nothing happens; the entry is normally greyed then, but the file
            // may have changed since.
            if (const QString address = webAddress(entry.page); !address.isEmpty())
                main_.openUrl(QUrl(address));
            return;
        case MenuShape::HiworksPage:
            // The service's own sign-in page: the stored link key never goes into an address
            // that browsers keep in their history.
            if (!main_.UserInfo_Check())
                return;
            // Reached when the link was already set up. After completing the settings in the
            // offered dialog, the user has to choose the entry again.
            if (const QString address = webAddress(QStringLiteral("Hiworks")); !address.isEmpty())
                main_.openUrl(QUrl(address));
            return;
        case MenuShape::Backup: {
            const QString computer = QSysInfo::machineHostName();
            // Without a machine name there is nothing to compare the server with, so the backup
            // does not open.
            if (computer.isEmpty())
                return;
            const QString host = LoginItem.hostname;
            // The stored host has the form of a network name. On a computer called OFFICE1,
            // \\OFFICE1 or an empty host opens the backup, while \\SERVER gives the message.
            if (!host.isEmpty() && host != QStringLiteral("\\\\") + computer.trimmed()) {
                main_.informationBox(QStringLiteral(
                    "현재 로그인한 고객님의 아이디를 확인한 결과 고객님이 작업한 데이터는 이 컴퓨터가 아닌 서버로 "
                    "설정한 다른 컴퓨터에 있는것으로 확인됩니다.\r따라서 이 컴퓨터에서는 데이터 백업을 사용할 수 "
                    "없습니다.\r데이터 백업을 사용하려면 서버로 설정한 컴퓨터에서 로그인 한 뒤 사용하세요."));
                return;
            }
            openWindow(entry);
            return;
        }
        case MenuShape::RemoteLink: {
            const QFileInfo client(main_.programFolder().filePath(kRemoteClient));
            // A client that is absent, not executable or fails to start leads on to the registered
            // window; with neither, the error names the path that was tried.
            if (client.isFile() && client.isExecutable() && QProcess::startDetached(client.filePath(), {}))
                return;
            if (!isWindowRegistered(entry.window)) {
                main_.errorBox(QStringLiteral("원격 지원 프로그램을 시작하지 못했습니다: %1")
                                   .arg(QDir::toNativeSeparators(client.filePath())));
                return;
            }
            // A copy, because the entry belongs to the shared table and must keep its shape for
            // the next run.
            MenuItem page = entry;
            page.shape = MenuShape::Modal;
            openWindow(page);
            return;
        }
        }
    } catch (const UserError &e) {
        // Other exception types are not caught here and leave the handler.
        main_.errorBox(e.message());
    }
}

// Called from the main window's constructor before MainMenu is made. The factories run later, at
// each opening.
void registerProgramWindows()
{
    // InternalIP is read when the window opens, not at registration, when FormCreate() has not
    // filled it yet.
    registerWindow(QStringLiteral("Tinfo_f"), [](Tmain_f &main) {
        return new Tinfo_f(main.dataModule(), main.programFolder(), LoginItem.InternalIP);
    });
    registerWindow(QStringLiteral("TSetting_f"), [](Tmain_f &main) {
        return new TSetting_f(main.dataModule(), main.programFolder());
    });
    registerWindow(QStringLiteral("Tauto_request_call_f"), [](Tmain_f &) { return new Tauto_request_call_f; });
}

} // namespace kovantu::app
