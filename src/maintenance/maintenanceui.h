#pragma once

#include <QGroupBox>
#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kovantu::app {

// The strip across the top of a maintenance window with its heading.
QLabel *headerBand(QWidget *parent, const QString &text);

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

} // namespace kovantu::app
