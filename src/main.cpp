#include "app/dbmdl.h"
#include "app/dbsettings.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/smallwindows.h"
#include "app/startup.h"
#include "platform/errors.h"
#include "platform/ini/inifile.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

using namespace kovantu;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kovantu"));
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    // Qt's own dialogs and buttons in Korean; without the translation files they stay English.
    QTranslator qtKorean;
    if (qtKorean.load(QLocale(QLocale::Korean), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtKorean);

    const app::ProgramFolder folder;
    QString failed;
    if (!folder.ensure(&failed)) {
        QMessageBox::critical(nullptr, QStringLiteral("Kovantu"),
                              QStringLiteral("프로그램 폴더를 만들 수 없습니다.\n%1").arg(failed));
        return 1;
    }

    auto *splash = new app::Tspla_f(folder);
    splash->show();
    QApplication::processEvents();

    app::Tdbmdl_f dm;
    app::Tmain_f mainForm(dm, folder, splash);
    splash->hide();
    delete splash;

    ini::IniFile userIni(folder.userIniPath());
    userIni.load();
    try {
        app::openBusinessDatabase(dm, app::businessConnection(userIni, folder));
        dm.InfoSetting();
    } catch (const UserError &e) {
        QMessageBox::critical(nullptr, app::applicationTitle(), e.message());
        return 1;
    } catch (const db::DbError &e) {
        QMessageBox::critical(nullptr, app::applicationTitle(),
                              QStringLiteral("데이터베이스를 읽을 수 없습니다.\n%1").arg(e.text()));
        return 1;
    }
    mainForm.setStatusTexts(dm.setting(QStringLiteral("my_name")), QString(), QString());
    mainForm.show();
    return app.exec();
}
