#pragma once

#include <QString>
#include <stdexcept>

namespace kovantu {

// An error the user can cause or fix (bad input, a refused right, a missing file). Its text is
// the Korean message shown in a modal box at the edge of the action.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// A save that found the rows it writes taken by other computers on every attempt: nothing was
// written, and the same save may be tried again in a moment.
inline const QString kBusyElsewhere =
    QStringLiteral("다른 컴퓨터에서 같은 자료를 저장하고 있어 저장하지 못했습니다. 잠시 후 다시 저장하세요.");

} // namespace kovantu
