/*
 * Moves values between a form's controls and the columns of one record, driven by a list of
 * FieldBinding entries. load fills the controls and keeps two lists parallel to fields_: the
 * values as read, and the values the controls give back once filled. changes compares the controls
 * with the second list and reports the first as the old value, so a figure rounded by its box does
 * not count as an edit. values and changes throw UserError for a control character or an
 * unstorable number instead of returning anything.
 */
#include "app/formbinding.h"

#include "app/amountrule.h"
#include "app/textrule.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>

namespace kovantu::app {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A number box or a form variable holding a number writes an amount, a price or a balance.
void refuseUnstorable(const FieldBinding &f, const QVariant &v)
{
    // A form variable is tested only when its variant holds a double; a key held as an int or a
    // text is not taken for an amount.
    const bool figure = f.kind == FieldBinding::Kind::Number
                        || (f.kind == FieldBinding::Kind::Value && v.typeId() == QMetaType::Double);
    if (figure && !storableAmount(v.toDouble()))
        throw UserError(kDealAmountRefused);
}

// Follows nested layouts to any depth, but not the children of a container widget: a box inside a
// frame is found from the frame's own layout, not from the one around the frame.
bool holds(QLayoutItem *item, const QWidget *w)
{
    if (item->widget() == w)
        return true;
    if (QLayout *l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (holds(l->itemAt(i), w))
                return true;
    return false;
}

// The label before the box in the grid or form row holding it, however deep the box sits.
QString labelBefore(QLayout *layout, const QWidget *w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (!holds(item, w))
            continue;
        QWidget *label = nullptr;
        // A box at row 2, column 1 of a grid takes the label at row 2, column 0; one in column 0
        // has nothing before it. In a form layout only an item in the field role has a label.
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            if (QLayoutItem *before = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr)
                label = before->widget();
        } else if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            int row = 0;
            QFormLayout::ItemRole role{};
            form->getItemPosition(i, &row, &role);
            if (QLayoutItem *before = role == QFormLayout::FieldRole ? form->itemAt(row, QFormLayout::LabelRole) : nullptr)
                label = before->widget();
        }
        if (auto *l = qobject_cast<QLabel *>(label))
            return l->text();
        // No label stands directly before the item, so the search goes on inside the nested layout
        // that holds the box.
        if (item->layout())
            return labelBefore(item->layout(), w);
        return {};
    }
    return {};
}

// The name a box goes by on its form: its label, without the star of a required box; the column
// where the form has none.
QString boxName(const FieldBinding &f)
{
    QString name;
    // Climbs until an ancestor's layout gives a name. The widget is not null here, because
    // refuseControl calls this for Text fields only.
    for (QWidget *p = f.widget->parentWidget(); p && name.isEmpty(); p = p->parentWidget())
        if (p->layout())
            name = labelBefore(p->layout(), f.widget);
    // Removes the star and the mnemonic mark, then one closing colon: "&Name* :" becomes "Name :"
    // and then "Name".
    name.remove(QLatin1Char('*')).remove(QLatin1Char('&'));
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.isEmpty() ? f.column : name.trimmed();
}

// A text box holding a control character: the save is refused naming the box.
void refuseControl(const FieldBinding &f, const QVariant &v)
{
    if (f.kind != FieldBinding::Kind::Text)
        return;
    if (const std::optional<char32_t> cp = firstControlCharacter(v.toString()))
        throw UserError(controlCharacterRefusal(boxName(f), *cp));
}
} // namespace

Cp949LimitValidator::Cp949LimitValidator(int maxBytes, QObject *parent) : QValidator(parent), max_(maxBytes) {}

QValidator::State Cp949LimitValidator::validate(QString &input, int &pos) const
{
    if (text::cp949Width(input) <= max_)
        return Acceptable;
    // The text just entered ends at the cursor: drop it from its end until the rest fits, so a
    // paste keeps what fits and the text around it stays whole.
    pos = std::clamp(pos, 0, int(input.size()));
    // With a limit of 4, typing XY into the middle of "abcd" gives "abXYcd" with the cursor at 4;
    // Y and then X are dropped, and "abcd" is left.
    while (pos > 0 && text::cp949Width(input) > max_) {
        // A surrogate pair goes as a whole, since half of one is no character.
        const int n = pos >= 2 && input.at(pos - 1).isLowSurrogate() && input.at(pos - 2).isHighSurrogate() ? 2 : 1;
        input.remove(pos - n, n);
        pos -= n;
    }
    // Still too wide with nothing left before the cursor: the excess lies behind it and is cut
    // from the end.
    if (text::cp949Width(input) > max_) {
        input = text::cutCp949(input, max_);
        pos = std::min(pos, int(input.size()));
    }
    // Invalid would make the line edit discard the whole input; shortening the text in place keeps
    // the part that fits.
    return Acceptable;
}

void Cp949LimitValidator::fixup(QString &input) const
{
    input = text::cutCp949(input, max_);
}

void limitToCp949(QLineEdit *box, int maxBytes)
{
    // The byte limit is the validator's; the character count must not cut first.
    box->setMaxLength(32767);
    // The box is the validator's parent and deletes it when it goes itself.
    box->setValidator(maxBytes > 0 ? new Cp949LimitValidator(maxBytes, box) : nullptr);
}

FieldBinding FieldBinding::text(QLineEdit *box, const QString &column, int width)
{
    FieldBinding f;
    f.kind = Kind::Text;
    f.widget = box;
    f.column = column;
    f.width = width;
    return f;
}

FieldBinding FieldBinding::choice(QComboBox *box, const QString &column, QStringList letters)
{
    FieldBinding f;
    f.kind = Kind::Letters;
    f.widget = box;
    f.column = column;
    f.letters = std::move(letters);
    f.width = 1;
    return f;
}

FieldBinding FieldBinding::number(QDoubleSpinBox *box, const QString &column)
{
    FieldBinding f;
    f.kind = Kind::Number;
    f.widget = box;
    f.column = column;
    return f;
}

FieldBinding FieldBinding::date(QDateEdit *box, const QString &column)
{
    FieldBinding f;
    f.kind = Kind::Date;
    f.widget = box;
    f.column = column;
    f.width = 10;
    return f;
}

FieldBinding FieldBinding::value(const QString &column, std::function<QVariant()> get,
                                 std::function<void(const QVariant &)> set)
{
    FieldBinding f;
    f.kind = Kind::Value;
    f.column = column;
    f.get = std::move(get);
    f.set = std::move(set);
    return f;
}

// The casts by kind here and in current and show rely on the FieldBinding factories, which set
// kind and widget together. An entry put together by hand must keep the same pairing.
FormBinding::FormBinding(std::vector<FieldBinding> fields) : fields_(std::move(fields))
{
    for (const FieldBinding &f : fields_)
        if (f.kind == FieldBinding::Kind::Text)
            limitToCp949(static_cast<QLineEdit *>(f.widget), f.width);
}

QVariant FormBinding::current(const FieldBinding &f) const
{
    switch (f.kind) {
    case FieldBinding::Kind::Text: {
        const QString t = static_cast<QLineEdit *>(f.widget)->text();
        return f.width > 0 ? text::cutCp949(t, f.width) : t;
    }
    case FieldBinding::Kind::Letters: {
        // No choice stores the first letter, as an unchosen box shows its first item.
        const int i = static_cast<QComboBox *>(f.widget)->currentIndex();
        // An index of -1 with the letters Y and N gives Y; an empty letter list gives an empty
        // string.
        return f.letters.value(i, f.letters.value(0));
    }
    case FieldBinding::Kind::Number:
        return static_cast<QDoubleSpinBox *>(f.widget)->value();
    case FieldBinding::Kind::Date:
        return static_cast<QDateEdit *>(f.widget)->date().toString(kDateFormat);
    case FieldBinding::Kind::Value:
        return f.get ? f.get() : QVariant();
    }
    return {};
}

void FormBinding::show(const FieldBinding &f, const QVariant &stored)
{
    switch (f.kind) {
    case FieldBinding::Kind::Text:
        static_cast<QLineEdit *>(f.widget)->setText(db::asText(stored));
        break;
    case FieldBinding::Kind::Letters: {
        // A letter outside the list leaves the box's choice as it is.
        auto *box = static_cast<QComboBox *>(f.widget);
        const int i = f.letters.indexOf(db::asText(stored));
        if (i >= 0 && i < box->count())
            box->setCurrentIndex(i);
        break;
    }
    case FieldBinding::Kind::Number:
        static_cast<QDoubleSpinBox *>(f.widget)->setValue(db::asDouble(stored));
        break;
    case FieldBinding::Kind::Date:
        // An unreadable stored date keeps the box's date.
        if (const QDate d = QDate::fromString(db::asText(stored), kDateFormat); d.isValid())
            static_cast<QDateEdit *>(f.widget)->setDate(d);
        break;
    case FieldBinding::Kind::Value:
        if (f.set)
            f.set(stored);
        break;
    }
}

// A column the record lacks is shown and remembered as an empty QVariant instead of failing the
// load.
void FormBinding::load(const QSqlRecord &record)
{
    stored_.clear();
    shown_.clear();
    for (const FieldBinding &f : fields_) {
        const QVariant v = record.indexOf(f.column) < 0 ? QVariant() : record.value(f.column);
        show(f, v);
        stored_.push_back(v);
    }
    // Taken in a second pass because showing one field may alter another, through a setter or a
    // control's change signal. Read earlier, such a side effect would later look like the user's
    // edit.
    for (const FieldBinding &f : fields_)
        shown_.push_back(current(f));
}

// With both lists empty hasRead is false, and changes compares every field with an empty value and
// reports an empty old value.
void FormBinding::forget()
{
    stored_.clear();
    shown_.clear();
}

void FormBinding::refuseUnsaveable() const
{
    for (const FieldBinding &f : fields_) {
        const QVariant v = current(f);
        refuseControl(f, v);
        refuseUnstorable(f, v);
    }
}

// Checks all fields before collecting any. A form variable's get runs once for the check and once
// for the value, so it must give the same answer both times.
db::Params FormBinding::values() const
{
    refuseUnsaveable();
    db::Params p;
    for (const FieldBinding &f : fields_)
        p.emplace_back(f.column, current(f));
    return p;
}

QVariant FormBinding::value(const QString &column) const
{
    for (const FieldBinding &f : fields_)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return current(f);
    return {};
}

// A stored 1.234 in a box with two decimals shows as 1.23: left alone, 1.23 equals 1.23 and
// nothing is reported. After the user enters 2, the change carries 1.234 as the old value and 2 as
// the new one.
std::vector<db::ColumnChange> FormBinding::changes() const
{
    std::vector<db::ColumnChange> out;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const QVariant now = current(fields_[i]);
        const QVariant shown = i < shown_.size() ? shown_[i] : QVariant();
        if (db::sameColumnValue(now, shown))
            continue;
        // Refusing only after the comparison lets a record with an old unacceptable value be saved
        // as long as that field is untouched.
        refuseControl(fields_[i], now);
        refuseUnstorable(fields_[i], now);
        out.push_back({fields_[i].column, i < stored_.size() ? stored_[i] : QVariant(), now});
    }
    return out;
}

QVariant FormBinding::stored(const QString &column) const
{
    for (size_t i = 0; i < fields_.size() && i < stored_.size(); ++i)
        if (fields_[i].column.compare(column, Qt::CaseInsensitive) == 0)
            return stored_[i];
    return {};
}

// Gives 0 both for a column that is not bound and for one without a limit.
int FormBinding::width(const QString &column) const
{
    for (const FieldBinding &f : fields_)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return f.width;
    return 0;
}

} // namespace kovantu::app
