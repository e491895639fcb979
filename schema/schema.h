#pragma once

#include <QStringList>

namespace kovantu::schema {

// The DDL of the business database, file by file in the order it is applied.
QStringList businessScripts();
QStringList businessScriptNames();
// The DDL of the update database (program versions and the sign-in counter).
QStringList updateScripts();

} // namespace kovantu::schema
