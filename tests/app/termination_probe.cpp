// The program as a user leaves it at the end of a day: the main window with a dialog open and a
// question in front of it. The termination handler is the program's own. Prints "ready" once
// the question is up, then what each window answered and "ended" when the event loop is over.
#include "app/dbmdl.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/termination.h"
#include "platform/ini/inifile.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

using namespace kovantu;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app::installTerminationHandler();
    const app::ProgramFolder folder;
    if (!folder.ensure())
        return 2;
    {
        // A stored position, so the window opens as a normal window rather than maximised.
        ini::IniFile ini(folder.userIniPath());
        ini.load();
        for (const auto &[key, value] : {std::pair{"Top", 40}, {"Left", 30}, {"Height", 500}, {"Width", 700}})
            ini.setValue(QStringLiteral("MainScreen"), QString::fromLatin1(key), value);
        if (!ini.save())
            return 2;
    }
    QTextStream out(stdout);
    app::Tdbmdl_f dm;
    app::Tmain_f form(dm, folder);
    form.show();
    // Moved where nothing stored puts it, so the position written at the end shows the close.
    form.setGeometry(123, 77, 640, 480);
    QTimer::singleShot(0, &form, [&] {
        QDialog dialog(&form);
        dialog.setWindowTitle(QStringLiteral("작업창"));
        QTimer::singleShot(0, &dialog, [&] {
            QMessageBox question(QMessageBox::Question, QStringLiteral("Kovantu"),
                                 QStringLiteral("저장하시겠습니까?"), QMessageBox::Yes | QMessageBox::No, &dialog);
            QTimer::singleShot(0, &question, [&] { out << "ready" << Qt::endl; });
            const int answer = question.exec();
            out << "question " << (answer == QMessageBox::Yes ? "yes" : "not yes") << Qt::endl;
            // What a window does after its question: it has no say once the program is ending.
            QMessageBox::information(&dialog, QStringLiteral("Kovantu"), QStringLiteral("다음 창"));
            out << "next box returned" << Qt::endl;
        });
        const int result = dialog.exec();
        out << "dialog " << (result == QDialog::Accepted ? "accepted" : "rejected") << Qt::endl;
    });
    const int code = app.exec();
    out << "ended " << code << Qt::endl;
    return code;
}
