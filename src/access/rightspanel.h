#pragma once

#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QTabWidget;

namespace kovantu::app {

// The hints the rights editor shows when the mouse is released on these choices.
inline const QString kHintUserRole = QStringLiteral(
    "프로그램에 로그인하는 사용자 중 [최고관리자] 권한을 가진 사용자가 1명 이상 존재하는지 확인 바랍니다.");
inline const QString kHintHidePurchasePrice = QStringLiteral(
    "[참고]\n\n입고가를 완벽하게 감추기 하려면\n1. [기초관리]-[품목관리]\n2. [보고서] 모든 항목\n"
    "3. [스마트폰]을 사용하지 않도록 설정 하세요.");

// The whole damdang row of one employee, lower-case column name -> text (NULL reads as empty),
// as RightsPanel::show takes it. Empty when no row has that key.
QHash<QString, QString> readEmployeeRow(db::Database &db, int daNo);

// The one rights panel of the rights editor, the approval window and the own-rights view: the
// role choice and the four tabs of right boxes and choices. Every box is named after its
// column; a single flag is the pair of radio buttons <column>_Y and <column>_N.
class RightsPanel : public QWidget {
    Q_OBJECT
public:
    enum class Variant {
        Editor,   // "거래/작성" in the editor's order, "거래명세서 발급", hints on release
        Approval, // the approval window's order, "거래명세서 발행", no hints
    };
    // readOnly: every box and choice shows its state and cannot be changed (own-rights view).
    explicit RightsPanel(Variant variant = Variant::Editor, bool readOnly = false,
                         QWidget *parent = nullptr);

    using QWidget::show;
    // Unticks every box and clears every choice, the role included.
    void clear();
    // Shows a damdang row (lower-case column -> value): a box is ticked only on exactly "Y";
    // a single flag takes its "N" choice only on exactly "N", else its "Y" choice; the role
    // is selected for "A" and "U" and left as it is for anything else.
    void show(const QHash<QString, QString> &row);

    // "A", "U", or empty when neither role is selected.
    QString role() const;
    // Selects the role button of "A" or "U"; any other value changes nothing.
    void selectRole(const QString &role);
    // The 74 right columns as a writer stores them: boxes "Y"/"N", single flags "N" only when
    // the "N" choice is selected, the three statement copies with the value of da_specification.
    QHash<QString, QString> values() const;

    Variant variant() const { return variant_; }
    bool isReadOnly() const { return readOnly_; }
    QCheckBox *box(const QString &column) const { return boxes_.value(column); }
    // The "Y" (yes) or "N" choice of a single flag.
    QRadioButton *choice(const QString &column, bool yes) const;

    QTabWidget *pgc_rights;
    QRadioButton *rdo_admin;
    QRadioButton *rdo_user;

signals:
    // The editor's hint for a choice the mouse was released on; the choice is made all the same.
    void hintRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBasicTab();
    QWidget *buildDealsTab();
    QWidget *buildReportsTab();
    QWidget *buildMobileTab();
    QCheckBox *addBox(const QString &column);
    void addFlagRow(QGridLayout *grid, int row, const QString &column, const QString &caption,
                    const QString &yesText, const QString &noText);

    Variant variant_;
    bool readOnly_;
    QButtonGroup *roleGroup_;
    QHash<QString, QCheckBox *> boxes_;
    QHash<QString, QButtonGroup *> flags_; // single flag -> its pair (id 1 "Y", id 0 "N")
};

} // namespace kovantu::app
