#pragma once

#include "app/datehelpers.h"
#include "app/libmain.h"
#include "app/styles.h"
#include "platform/report/tablereport.h"

#include <QDateTime>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

class QAction;
class QUrl;
class QLabel;
class QFileDialog;

namespace kovantu::app {

class Tdbmdl_f;
class MainMenu;
class ProgramFolder;
class Tspla_f;

// The program's main window among the top-level windows; nullptr when there is none.
class Tmain_f;
Tmain_f *programMainWindow();

// Status bar panel 0: the business's name after its label.
inline QString businessPanelText(const QString &name)
{
    return QStringLiteral("사업장 : ") + name;
}

// The first non-loopback IPv4 address of this computer, empty when there is none.
QString GetLocalIPAddress();

// The nearest whole number, a half going to the even neighbour (2.5 → 2, 3.5 → 4), in 64 bits:
// amounts pass 2 147 483 647 won. The window layout and every amount rounded this way use it.
qint64 roundHalfEven(double value);

// Where the main window goes for a stored [MainScreen] geometry: each value is kept inside the
// work area; a missing or non-integer key gives the whole work area.
QRect restoredGeometry(const QString &top, const QString &left, const QString &height,
                       const QString &width, const QRect &workArea);
// The frame moved, and shrunk where it is larger, so that it lies inside the area.
QRect keptInside(const QRect &frame, const QRect &area);

// The program's MDI frame, its status bar, the shared styles and print style, the one save
// dialog of every export and the program's "today".
class Tmain_f : public QMainWindow {
    Q_OBJECT
public:
    Tmain_f(Tdbmdl_f &dm, const ProgramFolder &folder, Tspla_f *splash = nullptr,
            QWidget *parent = nullptr);
    ~Tmain_f() override;

    int OldHeight = 0;
    int OldWidth = 0;
    QDateTime nowdate;
    QString e_channel, e_compnum, e_userid, e_passwd, Hiworks_Partner_no, SpecDealKind;

    QStatusBar *StatusBar1;
    QLabel *statusPanels[3];
    QMdiArea *dxTabbedMDIManager1;
    // The menu bar MainMenu1 and the toolbar Panel1.
    MainMenu *menu;
    // The e-tax service submenus and "연동 설정"; the sign-in sets them by ki_connected, once
    // per run.
    QAction *MSmileEDI01;
    QAction *MHiworks01;
    QAction *MEdiNothing;
    // How the menu handlers tell the user and open pages; tests look instead.
    std::function<void(const QString &)> errorBox;
    std::function<void(const QString &)> informationBox;
    std::function<void(const QUrl &)> openUrl;
    QLabel *lab_type;
    QFileDialog *SaveDialog1;
    GridStyles styles;
    // The grid print styles; every grid print uses the landscape one ("표준1").
    report::PageFrame dxPrintSM1StylePort = report::gridPrintFrame();
    report::PageFrame dxPrintSM1StyleLand = report::gridPrintFrame();

    QMdiArea *mdiArea() const { return dxTabbedMDIManager1; }
    Tdbmdl_f &dataModule() const { return dm_; }
    const ProgramFolder &programFolder() const { return folder_; }

    // The three status bar panels the sign-in fills; an empty role text leaves the third panel
    // as it was.
    void setStatusTexts(const QString &business, const QString &user, const QString &roleText);
    // Panel 0 again from the in-memory settings row, after the business details were saved.
    void refreshBusinessName();

    // The default periods of list and report windows, usually fed with nowdate.
    QDate dateBeginOfMonth(const QDate &d) const { return app::dateBeginOfMonth(d); }
    QDate dateEndOfMonth(const QDate &d) const { return app::dateEndOfMonth(d); }
    QDate dateBeginOfQuarter(const QDate &d) const { return app::dateBeginOfQuarter(d); }
    QDate dateEndOfQuarter(const QDate &d) const { return app::dateEndOfQuarter(d); }
    QDate dateBeginOfYear(const QDate &d) const { return app::dateBeginOfYear(d); }
    QDate dateEndOfYear(const QDate &d) const { return app::dateEndOfYear(d); }
    QDate Month3start(const QDate &d) const { return app::Month3start(d); }
    QDate Month6start(const QDate &d) const { return app::Month6start(d); }
    QDate Month12start(const QDate &d) const { return app::Month12start(d); }

    // Program-level only: dates show and parse as yyyy-mm-dd; the user's system is left alone.
    void SetDateFormat();
    // Is the Hiworks link set up? Otherwise tells the user and offers the settings dialog.
    bool UserInfo_Check();

    // One MDI child per class: an open one comes to the front, else a new one is made.
    template <typename Form, typename... Args>
    Form *showMdiChild(Args &&...args)
    {
        if (auto *existing = FindMDIChild<Form>(*dxTabbedMDIManager1)) {
            dxTabbedMDIManager1->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(existing->parentWidget()));
            return existing;
        }
        auto *form = new Form(std::forward<Args>(args)...);
        form->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = dxTabbedMDIManager1->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        dxTabbedMDIManager1->setActiveSubWindow(sub);
        return form;
    }

    // Runs after the geometry is restored on the first show (the sign-in hooks in here).
    std::function<void()> afterFirstShow;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(Tspla_f *splash);
    void FormShow();
    void FormResize();
    void FormDestroy();
    void updateCaption();
    void keepFrameOnScreen();

    Tdbmdl_f &dm_;
    const ProgramFolder &folder_;
    bool shown_ = false;
    bool geometrySaved_ = false;
    bool placing_ = false;
    QString baseTitle_;
};

} // namespace kovantu::app
