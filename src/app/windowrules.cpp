#include "app/windowrules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolButton>

namespace kovantu::app {
namespace {

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The button as Space presses it: down on the press, clicked on the release.
void pressLikeSpace(QAbstractButton *button)
{
    QPointer<QAbstractButton> guard(button);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &release);
}

// Qt sizes a message box at its show from its layout, so a fixed-width spacer under the
// contents is what holds it open; a layout the box built anew gets its own.
void widenForCaption(QMessageBox *box)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = captionWidth(box->windowTitle(), box) - margins.left() - margins.right();
    auto *spacer = static_cast<QSpacerItem *>(box->property("kovantuCaptionSpacer").value<void *>());
    if (box->property("kovantuCaptionLayout").value<QObject *>() != grid || !spacer) {
        spacer = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        grid->addItem(spacer, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
        box->setProperty("kovantuCaptionSpacer", QVariant::fromValue<void *>(spacer));
        box->setProperty("kovantuCaptionLayout", QVariant::fromValue<QObject *>(grid));
    } else {
        spacer->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
    grid->invalidate();
}

class WindowRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (button && isEnter(key) && button->hasFocus() && button->isEnabled()
                && (qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))) {
                if (!key->isAutoRepeat())
                    pressLikeSpace(button);
                return true;
            }
        } else if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                widenForCaption(box);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installWindowRules()
{
    static WindowRules *rules = nullptr;
    if (rules || !qApp)
        return;
    rules = new WindowRules(qApp);
    qApp->installEventFilter(rules);
}

QFont titleBarFont()
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return font;
}

int captionWidth(const QString &caption, const QWidget *window)
{
    // The style's title bar with icon, minimise, maximise and close: what is left of it for the
    // caption, measured at an ample width.
    QStyleOptionTitleBar bar;
    bar.initFrom(window);
    bar.text = caption;
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                        | Qt::WindowCloseButtonHint;
    bar.titleBarState = Qt::WindowActive;
    bar.icon = window->style()->standardIcon(QStyle::SP_TitleBarMenuButton);
    bar.fontMetrics = QFontMetrics(titleBarFont());
    const int trial = 2000;
    bar.rect = QRect(0, 0, trial, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, window));
    const QRect label = window->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, window);
    // Room to spare for window managers whose buttons are wider than the style's.
    constexpr int slack = 24;
    return bar.fontMetrics.horizontalAdvance(caption) + (trial - label.width()) + slack;
}

} // namespace kovantu::app
