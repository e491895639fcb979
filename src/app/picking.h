#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace kovantu::app {

class Tdbmdl_f;

// The opener sets its caller tag, creates the picker and runs it modally. On a choice the
// picker writes straight into the window the tag names: texts and ticks into that window's
// child widgets found by object name, form variables and recalculation methods through
// PickTarget. A window that a picker serves registers its open instance under its class name
// (setPickWindow) and implements PickTarget.

class PickTarget {
public:
    virtual ~PickTarget() = default;
    // A form variable of the window ("cu_no", "clas", "StartCode", ...).
    virtual void setFormValue(const QString &name, const QVariant &value) = 0;
    // A public method of the window the picker calls after writing ("ApplyTaxType").
    virtual void callMethod(const QString &name) = 0;
};

// The one reference to the open instance of a window class ("TDeal_f"); null clears it. The
// reference empties by itself when the window is destroyed.
void setPickWindow(const QString &className, QWidget *window);
QWidget *pickWindow(const QString &className);

// Writes into one target window. Widgets the window does not have are passed over.
class PickWriter {
public:
    explicit PickWriter(QWidget *window);
    QWidget *window() const { return window_; }
    // Line edits, editable combo boxes, labels and number boxes (which take the number).
    void text(const QString &widget, const QString &value) const;
    void tick(const QString &widget, bool ticked) const;
    void formValue(const QString &name, const QVariant &value) const;
    void call(const QString &method) const;
    void focus(const QString &widget) const;
    // A list of the window (a platform grid) left without rows.
    void emptyList(const QString &grid) const;

private:
    QWidget *window_;
    PickTarget *target_;
};

// The deal entry's focus after a pick: by the active page of `pcl_list`.
void focusDealByPage(const PickWriter &deal, const Tdbmdl_f &dm);

} // namespace kovantu::app
