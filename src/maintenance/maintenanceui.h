#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QString>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kovantu::app {

class Tdbmdl_f;

// The strip across the top of a maintenance window with its heading.
QLabel *headerBand(QWidget *parent, const QString &text);

// The window's heading band over `body`, which gets the windows' margins.
void layOutUnderHeader(QWidget *window, const QString &heading, QVBoxLayout *body);

// The red "[주의]" notice of a window whose work cannot be undone.
QLabel *warningLabel(QWidget *parent, const QString &text);

// The action "ac_" + name, and its 100×25 button "btn_" + name.
QAction *workAction(QWidget *parent, const QString &name, const QString &text);
QPushButton *workButton(QWidget *parent, const QString &name, QAction *action);

// "데이터 백업할 위치": the folder the backup goes to, typed or chosen with the folder dialog.
class BackupFolderBox : public QGroupBox {
    Q_OBJECT
public:
    explicit BackupFolderBox(QWidget *parent = nullptr);

    QLineEdit *edt_folder;
    QToolButton *btn_folder;

    QString folder() const;
    void setFolder(const QString &folder);
};

// A window whose one run starts with 시작 and that 닫기 closes; the run works on `dm_`.
class StartCloseDialog : public QDialog {
    Q_OBJECT
public:
    QAction *ac_start;
    QAction *ac_ext;
    QPushButton *btn_start = nullptr;
    QPushButton *btn_ext = nullptr;

public slots:
    virtual void ac_startExecute() = 0;
    void ac_extExecute();

protected:
    StartCloseDialog(Tdbmdl_f &dm, const QString &title, QWidget *parent);
    // The buttons at the end of `row`, made there so that they come last in the focus chain.
    void addStartClose(QHBoxLayout *row);

    Tdbmdl_f &dm_;
};

} // namespace kovantu::app
