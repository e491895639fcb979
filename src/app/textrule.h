#pragma once

#include <QString>

#include <optional>

namespace kovantu::app {

// The first character no stored text may hold: a control (U+0000–U+001F, U+007F), a lone
// surrogate, U+FFFE or U+FFFF. Tab, CR and LF pass only in a multi-line box.
std::optional<char32_t> firstControlCharacter(const QString &text, bool multiLine = false);

// The refusal of a save whose box `box` holds `cp`: names the box and the character.
QString controlCharacterRefusal(const QString &box, char32_t cp);

// The refusal of a save whose line `line` (from 1) holds `cp` in its column `column`; `part`,
// when given, names the list the line belongs to.
QString controlCharacterLineRefusal(const QString &column, int line, char32_t cp, const QString &part = {});

// The import refusal's last line for a cell holding `cp`.
QString controlCharacterCondition(char32_t cp);

} // namespace kovantu::app
