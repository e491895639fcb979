#pragma once

#include <QDialog>
#include <QPointer>

class QAction;
class QLineEdit;
class QPushButton;

namespace kovantu::app {

inline const QString kRenameCancelled = QStringLiteral("파일명 변경을 취소하였습니다.");
inline const QString kRenameFailed = QStringLiteral("파일명 변경에 실패하였습니다.");
inline const QString kRenameRefused =
    QStringLiteral("파일명에는 \"/\", \"\\\", \"..\"를 쓸 수 없습니다. 다른 이름을 입력하세요.");

// "첨부 파일명 변경": moves the attached file to a new name in the documents folder and shows the
// new path in the mail window's attachment field.
class TAttachRename_f : public QDialog {
    Q_OBJECT
public:
    TAttachRename_f(QLineEdit *attachField, QWidget *parent = nullptr);

    QLineEdit *edt_renamefile;
    QAction *ac_rename, *ac_cancel;
    QPushButton *btn_rename, *btn_cancel;

public slots:
    void ac_renameExecute();

private:
    QPointer<QLineEdit> attach_;
};

} // namespace kovantu::app
