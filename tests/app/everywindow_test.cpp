// Every window the menu opens comes up on a database of one signed-in employee, one customer,
// one product and one sale, paints, runs its 조회, 출력 and screen sheet where it has them and
// closes again without an error box: a window, read or print that fails at first use is found here.
#include "access/rights.h"
#include "allwindows.h"
#include "app/libmain.h"
#include "app/mainmenu.h"
#include "reports/reportfixture.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "platform/db/query.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <iostream>

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

// Cancels every modal window but a message box (a print preview, a save dialog) while it lives;
// the boxes are the box answerer's.
class DialogCanceller {
public:
    DialogCanceller()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(w); dialog && w != underTest.data() && dialog->isVisible()
                                                               && dialog->isModal() && !qobject_cast<QMessageBox *>(w))
                    dialog->reject();
        });
        timer_.start(10);
    }
    QPointer<QWidget> underTest;

private:
    QTimer timer_;
};

class EveryWindow : public test::ReportFixture {};

TEST_F(EveryWindow, OpensPaintsAndClosesOnANewDatabase)
{
    ASSERT_TRUE(folder->ensure()); // the shipped files, as at the program's start
    // Every right of the employee, so that every window goes past its checks.
    QStringList rights;
    for (const QString &column : app::rightColumns())
        rights << column + QStringLiteral(" = 'Y'");
    db::execWrite(db(), QStringLiteral("update damdang set %1 where da_code = 'boss'").arg(rights.join(QStringLiteral(", "))));
    dm.EmployeeSetting(QStringLiteral("boss"));
    const int cu = db::insertReturningKey(
        db(), QStringLiteral("insert into customer (cu_code, cu_nick, cu_gubun) values ('C1', '가나상사', 'O')"),
        QStringLiteral("cu_no"));
    const int pr = db::insertReturningKey(
        db(), QStringLiteral("insert into product (pr_code, pr_pummyung, pr_gukuk, pr_danwi) "
                             "values ('P1', '볼트', 'M10', 'EA')"),
        QStringLiteral("pr_no"));
    const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toLatin1();
    line(header("A", today.constData()), {"A", today.constData(), cu, "C1", "가나상사", 0, "", "", pr, "P1", "볼트",
                                          "M10", "EA", 2, 500, 1000, 100, 1100, "I"});
    app::registerAllWindows(*folder);
    app::registerProgramWindows();
    QStringList failed, seen;
    for (const app::MenuTop &top : app::menuTable())
        for (const app::MenuItem &item : top.items) {
            const bool window = item.shape == app::MenuShape::Mdi || item.shape == app::MenuShape::Modal
                                || item.shape == app::MenuShape::Admin;
            if (!window || item.window.isEmpty() || seen.contains(item.window))
                continue;
            seen << item.window;
            const QString name = item.path.join(QLatin1Char('/')) + QStringLiteral(" (") + item.window
                                 + QLatin1Char(')');
            for (const auto &[tag, value] : item.tags)
                app::setCallerTag(tag, value);
            test::BoxAnswerer boxes;
            DialogCanceller dialogs;
            // Some windows delete themselves when they close.
            QPointer<QWidget> form;
            try {
                form = app::createRegisteredWindow(item.window, *main);
                if (!form) {
                    failed << name + QStringLiteral(": not made");
                    continue;
                }
                dialogs.underTest = form;
                form->show();
                for (int i = 0; i < 5; ++i)
                    QApplication::processEvents();
                // 조회, then the print (its preview is cancelled) and the sheet of the screen (its
                // save dialog is cancelled).
                for (const char *action : {"ac_view", "ac_print", "ac_excelscreen"})
                    if (auto *a = form->findChild<QAction *>(QLatin1String(action)); a && a->isEnabled()) {
                        a->trigger();
                        for (int i = 0; i < 5; ++i)
                            QApplication::processEvents();
                    }
                const QImage picture = form->grab().toImage();
                if (picture.isNull() || picture.width() < 50 || picture.height() < 50)
                    failed << name + QStringLiteral(": painted %1x%2").arg(picture.width()).arg(picture.height());
                else
                    picture.save(test::screenshotPath(("window_" + item.window.toStdString() + ".png").c_str()));
                form->close();
                QApplication::processEvents();
            } catch (const std::exception &e) {
                failed << name + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
            delete form.data();
            QApplication::processEvents();
            for (const test::ShownBox &box : boxes.shown) {
                if (box.icon == QMessageBox::Critical)
                    failed << name + QStringLiteral(": error box \"") + box.text + QLatin1Char('"');
                else
                    std::cout << name.toStdString() << " says " << box.text.toStdString() << '\n';
            }
        }
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}

} // namespace
