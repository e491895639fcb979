#pragma once

#include <QString>

namespace kovantu::app {

// The folder that stands for the fixed drive-C folder of the program and for "beside the
// program": User.ini, TableConf/, exceldata/, report/, image/, backup/ and data/ live here.
// $KOVANTU_HOME names it; the default is ~/Kovantu.
class ProgramFolder {
public:
    ProgramFolder();
    explicit ProgramFolder(QString root);

    const QString &root() const { return root_; }
    QString filePath(const QString &relative) const;
    QString userIniPath() const { return filePath(QStringLiteral("User.ini")); }

    // Creates the folder and its subfolders and copies every shipped file that is not there
    // yet (a user's edited template is never overwritten). False with a reason on failure.
    bool ensure(QString *error = nullptr) const;

    // "c:\Kovantu\data\x.idb" -> <root>/data/x.idb; any other Windows path only gets '/'.
    QString mapWindowsPath(const QString &path) const;

private:
    QString root_;
};

} // namespace kovantu::app
