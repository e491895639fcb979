#pragma once

#include "platform/db/query.h"
#include "platform/db/recordupdate.h"

#include <QStringList>
#include <QValidator>
#include <QVariant>

#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QSqlRecord;
class QWidget;

namespace kovantu::app {

// What a register says when another computer changed or deleted the record between reading
// and saving it; nothing was written.
inline const QString kRecordChangedElsewhere = QStringLiteral(
    "다른 컴퓨터에서 그사이 이 자료를 변경하였으므로 저장하지 않고 저장된 내용을 다시 불러왔습니다.");
inline const QString kRecordDeletedElsewhere =
    QStringLiteral("다른 컴퓨터에서 그사이 이 자료를 삭제하였으므로 저장하지 않았습니다.");

// Keeps a line edit within a CP949 byte width while the user types or pastes: what does not
// fit of the newly entered text is dropped, so the box shows the limit the database has.
class Cp949LimitValidator : public QValidator {
public:
    Cp949LimitValidator(int maxBytes, QObject *parent);
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    int maxBytes() const { return max_; }

private:
    int max_;
};

// Installs the limit on the box (a width of 0 or less leaves it unlimited).
void limitToCp949(QLineEdit *box, int maxBytes);

// One control of a form and the column it shows and saves.
struct FieldBinding {
    enum class Kind { Text, Letters, Number, Date, Value };
    Kind kind = Kind::Text;
    QString column;
    QWidget *widget = nullptr;
    int width = 0;          // CP949 bytes of a text column; 0: none
    QStringList letters;    // a choice box stores the letter of its index
    std::function<QVariant()> get;                // Value: the form variable
    std::function<void(const QVariant &)> set;

    static FieldBinding text(QLineEdit *box, const QString &column, int width);
    static FieldBinding choice(QComboBox *box, const QString &column, QStringList letters);
    static FieldBinding number(QDoubleSpinBox *box, const QString &column);
    static FieldBinding date(QDateEdit *box, const QString &column);
    static FieldBinding value(const QString &column, std::function<QVariant()> get,
                              std::function<void(const QVariant &)> set);
};

// The one table of a form that binds its controls to the columns of its record: loading, the
// values a save writes, the columns the user changed, the input limits and the cut all read it.
class FormBinding {
public:
    FormBinding() = default;
    // Installs the CP949 limit of every text box.
    explicit FormBinding(std::vector<FieldBinding> fields);

    // Shows a stored record and remembers it as what the window read.
    void load(const QSqlRecord &record);
    // Forgets what was read (a new record has nothing stored).
    void forget();
    bool hasRead() const { return !stored_.empty(); }

    // Column and present value of every control, texts cut to their widths, in table order.
    // Throws UserError(kDealAmountRefused) for a number no amount may be (storableAmount), so a
    // save refuses it inside its transaction; changes() the same for a changed one. A text box
    // holding a control character is refused the same way, with a sentence naming the box.
    db::Params values() const;
    // What values() refuses, without reading the values: a save that writes a new record from its
    // boxes themselves calls it before anything else.
    void refuseUnsaveable() const;
    QVariant value(const QString &column) const;
    // The columns whose control no longer shows what loading put there, with the stored value
    // they must still hold.
    std::vector<db::ColumnChange> changes() const;
    // The value the window read of a column (NULL when not read).
    QVariant stored(const QString &column) const;

    int width(const QString &column) const;
    const std::vector<FieldBinding> &fields() const { return fields_; }

private:
    QVariant current(const FieldBinding &f) const;
    void show(const FieldBinding &f, const QVariant &stored);
    std::vector<FieldBinding> fields_;
    std::vector<QVariant> stored_; // per field, as read
    std::vector<QVariant> shown_;  // per field, as the control showed it after loading
};

} // namespace kovantu::app
