#include "maintenance/maintenanceui.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kovantu::app {

QLabel *headerBand(QWidget *parent, const QString &text)
{
    auto *band = new QLabel(text, parent);
    band->setObjectName(QStringLiteral("lab_header"));
    QFont f = parent->font();
    f.setPixelSize(15);
    f.setBold(true);
    band->setFont(f);
    band->setFixedHeight(34);
    band->setContentsMargins(12, 0, 12, 0);
    band->setAutoFillBackground(true);
    band->setStyleSheet(QStringLiteral("QLabel#lab_header { background: #4A6A8F; color: white; }"));
    return band;
}

BackupFolderBox::BackupFolderBox(QWidget *parent) : QGroupBox(QStringLiteral("데이터 백업할 위치"), parent)
{
    setObjectName(QStringLiteral("gb_folder"));
    edt_folder = new QLineEdit(this);
    edt_folder->setObjectName(QStringLiteral("edt_folder"));
    btn_folder = new QToolButton(this);
    btn_folder->setObjectName(QStringLiteral("btn_folder"));
    btn_folder->setText(QStringLiteral("..."));
    btn_folder->setToolTip(QStringLiteral("폴더 선택"));
    connect(btn_folder, &QToolButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, title(), folder());
        if (!chosen.isEmpty())
            setFolder(chosen);
    });
    auto *row = new QHBoxLayout(this);
    row->addWidget(edt_folder, 1);
    row->addWidget(btn_folder);
}

QString BackupFolderBox::folder() const
{
    return QDir::fromNativeSeparators(edt_folder->text().trimmed());
}

void BackupFolderBox::setFolder(const QString &folder)
{
    edt_folder->setText(QDir::toNativeSeparators(folder));
}

} // namespace kovantu::app
