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

} // namespace kovantu
