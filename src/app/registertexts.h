#pragma once

#include <QString>

namespace kovantu::app {

// The sentences every register's save shows alike.
inline const QString kRegisterRequired =
    QStringLiteral("입력해야 할 곳이 모두 입력되지 않았습니다.\n [*] 가 있는 곳은 모두 입력하여야 합니다.");
inline const QString kRegisterDuplicateCode =
    QStringLiteral("코드 중복입니다.\n코드를 확인하시고 새로운 코드로 등록하세요.");

} // namespace kovantu::app
