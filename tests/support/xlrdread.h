#pragma once

// A workbook read back by xlrd (readxls.py beside this file, run by python3), the reader the
// other side of a HomeTax upload trusts. For test programs that define KOVANTU_XLS_READER.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace kovantu::test {

// What xlrd reads of the workbook; an empty object, and a test failure, when it cannot.
inline QJsonObject readBack(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KOVANTU_XLS_READER), path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 with xlrd (scripts/install-deps.sh) could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace kovantu::test
