/*
 * Tests whether an amount can be stored, refusing NaN, infinities and exactly ±1e15.
 */
#include "app/amountrule.h"

#include <cmath>

namespace kovantu::app {

const QString kDealAmountRefused = QStringLiteral(
    "저장할 수 없는 금액이 있어 거래를 저장하지 않았습니다. 금액은 1,000조보다 작은 숫자로 입력하세요.");

bool storableAmount(double v)
{
    return std::isfinite(v) && std::fabs(v) < kAmountLimit;
}

} // namespace kovantu::app
