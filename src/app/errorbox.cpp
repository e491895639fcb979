/*
 * Keeps the event loop running when a handler throws, by turning the exception into a message box.
 * Application::notify passes each event through deliverShowingErrors, which takes its wording from
 * errorBoxText.
 */
#include "app/errorbox.h"

#include "platform/apptitle.h"
#include "platform/db/database.h"
#include "platform/errors.h"

#include <QMessageBox>
#include <QtDebug>

namespace kovantu::app {

QString errorBoxText(const std::exception &e)
{
    if (auto *user = dynamic_cast<const UserError *>(&e))
        return user->message();
    // An empty answer means failureMessage has no wording for this error, so the later cases take
    // it.
    if (const QString busy = db::failureMessage(e, QString()); !busy.isEmpty())
        return busy;
    if (auto *database = dynamic_cast<const db::DbError *>(&e))
        return QStringLiteral("데이터베이스 오류로 작업을 마치지 못했습니다.\n") + database->text();
    return QStringLiteral("오류로 작업을 마치지 못했습니다.\n") + QString::fromUtf8(e.what());
}

bool deliverShowingErrors(const std::function<bool()> &deliver)
{
    // The box runs an event loop of its own, so events delivered meanwhile enter this function
    // again and must see the same flag.
    static bool showing = false;
    try {
        return deliver();
    } catch (const std::exception &e) {
        const QString text = errorBoxText(e);
        if (showing) {
            qWarning().noquote() << "error while the error box is up:" << text;
            return false;
        }
        showing = true;
        QWidget *front = QApplication::activeModalWidget();
        if (!front)
            front = QApplication::activeWindow();
        QMessageBox::critical(front, applicationTitle(), text);
        showing = false;
        return false;
    }
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    return deliverShowingErrors([&] { return QApplication::notify(receiver, event); });
}

} // namespace kovantu::app
