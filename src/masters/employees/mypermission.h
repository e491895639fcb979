#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class QLabel;
class QPushButton;

namespace kovantu::app {

class RightsPanel;
class Tdbmdl_f;

inline const QString kMyRightsReadFailed = QStringLiteral("사원의 권한을 읽지 못하였습니다.");

// "나의 프로그램 권한": the signed-in employee's role and rights as stored now, not to be changed.
class TEmployeeMyPermission_f : public QDialog {
    Q_OBJECT
public:
    // The window over the signed-in employee's row read afresh by its key; a failed read is
    // shown in the error box (over boxParent) and no window comes back.
    static TEmployeeMyPermission_f *open(Tdbmdl_f &dm, QWidget *boxParent = nullptr);

    explicit TEmployeeMyPermission_f(const QHash<QString, QString> &row, QWidget *parent = nullptr);

    QLabel *lab_title;
    RightsPanel *pnl_rights;
    QPushButton *btn_ext;
};

} // namespace kovantu::app
