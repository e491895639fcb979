#pragma once

#include <QDoubleSpinBox>

class QFont;

namespace kovantu::app {

// The largest amount or quantity any box holds: 13 digits.
inline constexpr double kLargestAmount = 9'999'999'999'999.0;

// The sentence that refuses a typed number beyond the largest (or, `below`, the smallest) value
// a box holds, given as the box shows it.
QString amountRefusal(const QString &limit, bool below);

// The width in pixels that shows an amount of 13 digits with its separators and a sign in
// `font` whole: for amount boxes (the grid's rule).
int amountTextWidth(const QFont &font);

// Every amount and quantity box of the program. Only typing changes its value: no wheel, arrow
// or page step and no step buttons, and a wheel over it goes on to the window beneath. A box
// the user empties holds 0. A typed or pasted number beyond what the box holds (its range, and
// never more than 13 digits) is refused with a sentence, and the value from before the typing
// stays. The range starts at ±kLargestAmount with 0 decimals and separators shown.
class AmountBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit AmountBox(QWidget *parent = nullptr);

    void stepBy(int steps) override;
    void fixup(QString &input) const override;
    QValidator::State validate(QString &input, int &pos) const override;

    // The largest and smallest value a typed number may have.
    double largest() const;
    double smallest() const;

protected:
    StepEnabled stepEnabled() const override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Runs a user's edit of the text; a number it would make beyond the limits is refused after.
    template <typename Edit>
    void userEdit(Edit edit);
    void startTyping();

    int editing_ = 0;               // inside a user's edit: validate may refuse
    mutable int beyond_ = 0;        // the edit made a number above (1) or below (-1) the limits
    bool typing_ = false;           // a typing run is under way since the box took the focus
    double beforeTyping_ = 0;
};

} // namespace kovantu::app
