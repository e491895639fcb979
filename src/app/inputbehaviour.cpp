#include "app/inputbehaviour.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace kovantu::app {
namespace {

// Set on a box that loses the focus with its window, so that its window's coming back is known
// for a return to the same box and not for a step into another one.
const char *const kLeftWithWindow = "kovantuLeftWithWindow";

// Whether the focus arrives from the keyboard or from a program step: not by the mouse, a popup
// or menu closing, or the window coming back to the box it left. A box given the focus while its
// window was behind another (a picker that hands on to the next box) counts as a step.
bool stepsIn(QObject *box, Qt::FocusReason reason)
{
    const bool returning = box->property(kLeftWithWindow).toBool();
    box->setProperty(kLeftWithWindow, QVariant());
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
        return !returning;
    default:
        return false;
    }
}

// The widget a wheel over `w` would turn, or null.
QWidget *wheelTaker(QObject *w)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return spin;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo;
    return nullptr;
}

bool isTextBox(QObject *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w);
}

class InputBehaviour : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (isTextBox(watched) && stepsIn(watched, static_cast<QFocusEvent *>(event)->reason()))
                selectText(watched);
            break;
        case QEvent::FocusOut:
            if (isTextBox(watched))
                watched->setProperty(kLeftWithWindow, static_cast<QFocusEvent *>(event)->reason()
                                                          == Qt::ActiveWindowFocusReason
                                                          ? QVariant(true)
                                                          : QVariant());
            break;
        case QEvent::Polish:
            // Qt gives a wheel-focus widget the focus before the wheel reaches it, which would
            // defeat the rule below.
            if (QWidget *w = wheelTaker(watched); w && w->focusPolicy() == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (QWidget *w = wheelTaker(watched); w && !w->hasFocus()) {
                event->ignore(); // on to the parent, as an unhandled wheel goes
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A spin box and a drop-down take the focus for their own line edit and select in it.
    static void selectText(QObject *watched)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            edit->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched))
            spin->selectAll();
        else if (auto *combo = qobject_cast<QComboBox *>(watched); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
    }
};

} // namespace

void installInputBehaviour()
{
    static InputBehaviour *behaviour = nullptr;
    if (behaviour || !qApp)
        return;
    behaviour = new InputBehaviour(qApp);
    qApp->installEventFilter(behaviour);
}

} // namespace kovantu::app
