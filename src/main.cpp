#include "app/dbmdl.h"
#include "app/dbsettings.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/startup.h"
#include "platform/errors.h"
#include "platform/ini/inifile.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

using namespace kovantu;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kovantu"));
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));

    const app::ProgramFolder folder;
    QString failed;
    if (!folder.ensure(&failed)) {
        QMessageBox::critical(nullptr, QStringLiteral("Kovantu"),
                              QStringLiteral("프로그램 폴더를 만들 수 없습니다.\n%1").arg(failed));
        return 1;
    }
    ini::IniFile userIni(folder.userIniPath());
    userIni.load();

    app::Tdbmdl_f dm;
    try {
        app::openBusinessDatabase(dm, app::businessConnection(userIni, folder));
        dm.InfoSetting();
    } catch (const UserError &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kovantu"), e.message());
        return 1;
    } catch (const db::DbError &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kovantu"),
                              QStringLiteral("데이터베이스를 읽을 수 없습니다.\n%1").arg(e.text()));
        return 1;
    }

    app::Tmain_f mainForm(dm);
    mainForm.show();
    return app.exec();
}
