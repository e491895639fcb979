#pragma once

// A home of the test's own with a documents folder and a desktop, so that the folder a save
// dialog starts in tells which one it took; the environment comes back afterwards.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kovantu::test {

class OwnUserFolders {
public:
    OwnUserFolders() : home_(qgetenv("HOME")), xdg_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(root_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.filePath(QStringLiteral(".config"))));
        QDir().mkpath(root_.filePath(QStringLiteral(".config")));
        QDir().mkpath(documents());
        QDir().mkpath(desktop());
        QFile dirs(root_.filePath(QStringLiteral(".config/user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents()) + "\"\nXDG_DESKTOP_DIR=\""
                       + QFile::encodeName(desktop()) + "\"\n");
    }
    ~OwnUserFolders()
    {
        qputenv("HOME", home_);
        if (xdg_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg_);
    }
    OwnUserFolders(const OwnUserFolders &) = delete;
    OwnUserFolders &operator=(const OwnUserFolders &) = delete;

    QString home() const { return root_.path(); }
    QString documents() const { return root_.filePath(QStringLiteral("문서")); }
    QString desktop() const { return root_.filePath(QStringLiteral("바탕 화면")); }

private:
    QTemporaryDir root_;
    QByteArray home_, xdg_;
};

} // namespace kovantu::test
