#pragma once

#include <QDir>
#include <QString>

namespace kovantu::test {

// Where the tests leave pictures of windows and pages for a person to look at: the build's
// tests/screenshots folder, whichever folder the test runs in.
inline QString screenshotPath(const char *name)
{
    QDir().mkpath(QStringLiteral(KOVANTU_SCREENSHOT_DIR));
    return QStringLiteral(KOVANTU_SCREENSHOT_DIR "/") + QLatin1String(name);
}

} // namespace kovantu::test
