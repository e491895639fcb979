/*
 * Implements a number box that changes only through a user's edit or a call from the program, and
 * that refuses numbers beyond its limits aloud. Key, input method and context menu events all pass
 * through userEdit, which marks the edit as under way. During it validate notes in beyond_ that a
 * number went too far, and userEdit then restores the value saved by startTyping and shows the
 * refusal. A typing run ends when editing finishes or the focus moves, and the next edit saves a
 * new value to fall back on.
 */
#include "app/amountbox.h"

#include "platform/apptitle.h"
#include "platform/grid/grid.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QWheelEvent>

#include <algorithm>

namespace kovantu::app {

QString amountRefusal(const QString &limit, bool below)
{
    return below ? QStringLiteral("입력할 수 있는 가장 작은 수는 %1입니다.").arg(limit)
                 : QStringLiteral("입력할 수 있는 가장 큰 수는 %1입니다.").arg(limit);
}

int amountTextWidth(const QFont &font)
{
    return grid::amountTextWidth(font);
}

AmountBox::AmountBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The wheel neither steps the box nor gives it the focus.
    setFocusPolicy(Qt::StrongFocus);
    setDecimals(0);
    setRange(-kLargestAmount, kLargestAmount);
    // Digits grouped by commas whatever the computer's locale, as the program's Korean one does.
    QLocale numbers = QLocale::c();
    // The C locale leaves out group separators by default; clearing its options lets 1234567 show
    // as 1,234,567.
    numbers.setNumberOptions({});
    setLocale(numbers);
    setGroupSeparatorShown(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A value accepted with Enter ends the run while the focus stays, so it becomes the fallback
    // of the next typing.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { typing_ = false; });
}

// A caller may widen the range, but typing stays capped: with a maximum of 1e15 this still gives
// 9,999,999,999,999.
double AmountBox::largest() const
{
    return std::min(maximum(), kLargestAmount);
}

double AmountBox::smallest() const
{
    return std::max(minimum(), -kLargestAmount);
}

void AmountBox::stepBy(int)
{
}

QAbstractSpinBox::StepEnabled AmountBox::stepEnabled() const
{
    return StepNone;
}

void AmountBox::fixup(QString &input) const
{
    // An emptied box holds 0; a plain spin box would go back to its old value.
    if (input.trimmed().isEmpty() || input.trimmed() == QLatin1String("-"))
        input = QStringLiteral("0");
    else
        QDoubleSpinBox::fixup(input);
}

QValidator::State AmountBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(input, pos);
    // Outside userEdit the base class's answer stands and beyond_ is left alone, so the program's
    // own calls raise no message.
    if (editing_ == 0)
        return state;
    QString digits = input.trimmed();
    // Separators may sit in odd places halfway through typing; without them "1,2345" is read as
    // 12345.
    digits.remove(locale().groupSeparator());
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const double v = locale().toDouble(digits, &ok);
    if (!ok)
        return state;
    // Beyond as the spin box itself counts it: a number that more digits cannot bring back.
    if (v >= 0 && v > largest()) {
        // With a range of 10 to 500, a typed 5 keeps the base state because 50 may follow, while
        // 600 is marked here.
        beyond_ = 1;
        return QValidator::Invalid;
    }
    if (v < 0 && v < smallest()) {
        beyond_ = -1;
        return QValidator::Invalid;
    }
    return state;
}

void AmountBox::startTyping()
{
    // Only the first edit of a run saves the value: going from 500 through 1 and 12, the fallback
    // remains 500.
    if (!typing_) {
        typing_ = true;
        beforeTyping_ = value();
    }
}

template <typename Edit>
void AmountBox::userEdit(Edit edit)
{
    startTyping();
    beyond_ = 0;
    ++editing_;
    edit();
    --editing_;
    if (beyond_ == 0)
        return;
    const bool below = beyond_ < 0;
    beyond_ = 0;
    const QString sentence = amountRefusal(textFromValue(below ? smallest() : largest()), below);
    // The old value is back before the message box opens, because the box takes the focus and
    // focusOutEvent must then find an acceptable text.
    setValue(beforeTyping_);
    selectAll();
    QMessageBox::warning(this, applicationTitle(), sentence);
}

void AmountBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void AmountBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->ignore();
        return;
    default:
        break;
    }
    userEdit([&] { QDoubleSpinBox::keyPressEvent(event); });
}

void AmountBox::inputMethodEvent(QInputMethodEvent *event)
{
    userEdit([&] { QDoubleSpinBox::inputMethodEvent(event); });
}

void AmountBox::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu's paste is a user's edit too.
    userEdit([&] { QDoubleSpinBox::contextMenuEvent(event); });
}

void AmountBox::focusInEvent(QFocusEvent *event)
{
    typing_ = false;
    QDoubleSpinBox::focusInEvent(event);
}

void AmountBox::focusOutEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusOutEvent(event);
    typing_ = false;
}

} // namespace kovantu::app
