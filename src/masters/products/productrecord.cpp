#include "masters/products/productrecord.h"

#include "platform/text/cp949.h"

#include <QHash>

namespace kovantu::app {

int productColumnWidth(const QString &column)
{
    static const QHash<QString, int> w{
        {QStringLiteral("pr_code"), 20},    {QStringLiteral("pr_pummyung"), 40}, {QStringLiteral("pr_gukuk"), 30},
        {QStringLiteral("pr_danwi"), 30},   {QStringLiteral("pr_tex"), 1},       {QStringLiteral("pr_inout"), 1},
        {QStringLiteral("pr_barcode"), 20}, {QStringLiteral("pr_memo"), 100},   {QStringLiteral("pb_code"), 20},
        {QStringLiteral("pb_name"), 20},
    };
    return w.value(column.toLower(), 0);
}

QString cutProductText(const QString &column, const QString &text)
{
    const int w = productColumnWidth(column);
    return w > 0 ? text::cutCp949(text, w) : text;
}

} // namespace kovantu::app
