/*
 * Starts the program in a fixed order: application-wide rules, program folder, window registry,
 * data module, main window. Sign-in blocks inside the main window's first showing, and its result
 * decides whether the event loop is entered.
 */
#include "allwindows.h"
#include "app/dbmdl.h"
#include "app/errorbox.h"
#include "app/inputbehaviour.h"
#include "app/libmain.h"
#include "access/login.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/smallwindows.h"
#include "app/termination.h"
#include "app/windowrules.h"
#include "web/windows.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QTranslator>

using namespace kovantu;

int main(int argc, char *argv[])
{
    app::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kovantu"));
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    // Before any window, so Qt's own dialogs and buttons come up in Korean too.
    QTranslator qtKorean;
    app::installKoreanLocale(qtKorean);
    app::installWindowRules();
    app::installInputBehaviour();
    app::installTerminationHandler();

    const app::ProgramFolder folder;
    QString failed;
    if (!folder.ensure(&failed)) {
        QMessageBox::critical(nullptr, QStringLiteral("Kovantu"),
                              QStringLiteral("프로그램 폴더를 만들 수 없습니다.\n%1").arg(failed));
        return 1;
    }

    auto *splash = new app::Tspla_f(folder);
    splash->show();
    // No event loop runs yet, so pending paint events for the splash are handled here.
    QApplication::processEvents();

    app::registerAllWindows(folder);
    // Locals are destroyed in reverse order, so the data module outlives the main window built on
    // it.
    app::Tdbmdl_f dm;
    app::Tmain_f mainForm(dm, folder, splash);
    splash->hide();
    delete splash;

    // The main window's first showing opens the sign-in; its work begins when that closes.
    bool signedIn = false;
    mainForm.afterFirstShow = [&] {
        app::TLogin_f login(dm, folder, &mainForm, &mainForm);
        login.showUpdateWizard = [&] { web::runUpdateWizard(dm, login); };
        login.exec();
        signedIn = login.signedIn();
    };
    mainForm.show();
    // Relies on show() having run afterFirstShow to its end; without a sign-in the program exits
    // with 0.
    if (!signedIn)
        return 0;
    return app.exec();
}
