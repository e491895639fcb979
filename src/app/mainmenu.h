#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace kovantu::app {

class Tmain_f;

// How a menu item opens what it opens.
enum class MenuShape {
    Separator,
    Mdi,          // rights, then one MDI child per class
    Modal,        // rights, caller tags, a modal window destroyed when it closes
    Admin,        // top administrators only, then as Modal
    SmileEdiPage, // da_tax, then the SmileEDI module opens a service page
    WebPage,      // rights, then the default browser
    Backup,       // only on the computer that holds the database
    SmileEdiUpdate,
    SmileEdiJoin,
    HiworksPage,
    RemoteLink,   // the remote-support client, else its page
};

struct MenuItem {
    MenuShape shape = MenuShape::Separator;
    QString name;         // the action's object name
    QStringList path;     // submenu captions below the top entry, then the item's caption
    QString window;       // the class it opens
    QStringList rights;   // tested in order; the first refusal ends the handler
    QList<QPair<QString, QString>> tags; // caller tags set before the window is created
    QString page;         // SmileEDI page code, or the key of a web page in User.ini [WebPages]
    bool hidden = false;
};

struct MenuTop {
    QString name;
    QString caption;
    std::vector<MenuItem> items;
};

// Every menu item, in menu order.
const std::vector<MenuTop> &menuTable();

// The windows the menu can open, by class name. A window registers itself here once it is
// built; until then its items stay disabled. Modal windows are shown with exec() and deleted,
// MDI windows are kept one per class in the main window's tabbed area.
using WindowFactory = std::function<QWidget *(Tmain_f &)>;
void registerWindow(const QString &className, WindowFactory factory);
void unregisterWindow(const QString &className);
bool isWindowRegistered(const QString &className);
// A new window of a registered class made for the main window (its object name is the class
// name); null when the class is not registered. The caller shows it and owns it.
QWidget *createRegisteredWindow(const QString &className, Tmain_f &main);
// The shell's own windows; called by the main window before it builds its menu. The other
// libraries register theirs before the main window is created.
void registerProgramWindows();

// The menu bar and the toolbar of the main window, driven by menuTable().
class MainMenu {
public:
    explicit MainMenu(Tmain_f &main);

    QMenuBar *MainMenu1;
    QToolBar *Panel1;

    QAction *action(const QString &name) const;
    QMenu *submenu(const QString &name) const; // "MSmileEDI01", "MHiworks01", the top entries
    // Runs an item as if clicked: the same rights check and window rule.
    void run(const QString &name);
    // Enables the items whose window exists; the sign-in's e-tax states stay as they are.
    void refreshEnabled();

private:
    void runItem(const MenuItem &item);
    void openWindow(const MenuItem &item);
    QString webAddress(const QString &page) const;

    Tmain_f &main_;
    std::vector<std::pair<const MenuItem *, QAction *>> actions_;
    std::vector<std::pair<QString, QMenu *>> menus_;
};

} // namespace kovantu::app
