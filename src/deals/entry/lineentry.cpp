#include "deals/entry/lineentry.h"

#include "app/codewords.h"
#include "app/settings.h"
#include "deals/entry/dealloaders.h"
#include "masters/products/productrecord.h"
#include "platform/db/query.h"

#include <QSqlQuery>

namespace kovantu::app {

QString dealSideOfPickMode(const QString &mode)
{
    static const QStringList saleModes{QStringLiteral("DealSale"), QStringLiteral("DealSalePre"),
                                       QStringLiteral("DealSaleAssign"), QStringLiteral("Estimate")};
    static const QStringList buyModes{QStringLiteral("DealBuy"), QStringLiteral("DealBuyPre"),
                                      QStringLiteral("DealBuyAssign"), QStringLiteral("Order")};
    if (saleModes.contains(mode))
        return QStringLiteral("A");
    if (buyModes.contains(mode))
        return QStringLiteral("B");
    return {};
}

QString dealSideOfGoodsKind(const QString &kind)
{
    if (kind == QLatin1String("A") || kind == QLatin1String("D"))
        return QStringLiteral("A");
    if (kind == QLatin1String("B") || kind == QLatin1String("C"))
        return QStringLiteral("B");
    return {};
}

ProductChooserOpener &productChooserOpener()
{
    static ProductChooserOpener opener;
    return opener;
}

std::optional<PreviousLine> previousLine(db::Database &db, int cu_no, int pr_no, const QString &side)
{
    // Dates are "yyyy-mm-dd" texts, so their text order is their time order. Sorting an
    // expression keeps the engine on the customer and product's index: along the descending date
    // index it would walk every newer line of the table first. The kind is compared as an
    // expression too: through the kind-and-date index the engine would AND in every line of it.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select first 1 ch_no, ch_date, ch_gbcode_first, ch_salesu, ch_saledan, ch_vat "
                                          "from maechul where ch_cu_no = :cu and ch_pr_no = :pr and "
                                          "ch_gbcode_first || '' = :side order by ch_date || '' desc, ch_no desc"),
                           {{QStringLiteral("cu"), cu_no}, {QStringLiteral("pr"), pr_no}, {QStringLiteral("side"), side}});
    if (!q.next())
        return std::nullopt;
    PreviousLine l;
    l.ch_no = db::asInt(q.value(0));
    if (l.ch_no == 0)
        return std::nullopt;
    l.date = db::asText(q.value(1));
    l.kind = db::asText(q.value(2));
    l.su = db::asDouble(q.value(3));
    l.dan = db::asDouble(q.value(4));
    l.taxLetter = db::asText(q.value(5));
    return l;
}

QString levelPriceColumn(const QString &clas)
{
    // Level A, and any letter outside the levels, is the plain sale price.
    if (kPriceLevelLetters.indexOf(clas) > 0)
        return QStringLiteral("pr_outprice_") + clas.toLower();
    return QStringLiteral("pr_outprice");
}

std::optional<ChosenLine> barcodeLine(db::Database &db, const QString &barcode, const QString &goodsKind, int cu_no,
                                      const QString &clas, const QString &priceSource, bool taxFromCustomer)
{
    // An empty barcode is what every product without one holds (and the database's = ignores
    // trailing blanks): it names no product.
    if (barcode.trimmed().isEmpty())
        return std::nullopt;
    const QString side = dealSideOfGoodsKind(goodsKind);
    // The level column comes from a fixed list, never from the caller's text.
    const QString price = side == QLatin1String("B") ? QStringLiteral("pr_inprice") : levelPriceColumn(clas);
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select first 1 pr_no, pr_code, pr_pummyung, pr_gukuk, pr_danwi, pr_tex, %1 "
                                          "from product where pr_barcode = :barcode and pr_inout = :onsale "
                                          "order by pr_no")
                               .arg(price),
                           {{QStringLiteral("barcode"), barcode}, {QStringLiteral("onsale"), kProductOnSale}});
    if (!q.next())
        return std::nullopt;
    ChosenLine line;
    line.pr_no = db::asInt(q.value(0));
    line.code = db::asText(q.value(1));
    line.pummyung = db::asText(q.value(2));
    line.gukuk = db::asText(q.value(3));
    line.danwi = db::asText(q.value(4));
    const QString productTax = db::asText(q.value(5));
    const double registered = db::asDouble(q.value(6));

    const bool lastLine = priceSource == settingwords::PreviousPrice || priceSource == settingwords::SearchedPrice;
    if (lastLine && !side.isEmpty()) {
        if (const auto prev = previousLine(db, cu_no, line.pr_no, side)) {
            line.taxIndex = taxBoxIndex(prev->taxLetter);
            line.su = prev->su;
            line.dan = prev->dan;
            return line;
        }
    } else if (priceSource == settingwords::SpecialPrice && !side.isEmpty()) {
        QSqlQuery a = db::exec(db,
                               QStringLiteral("select first 1 ap_qty, ap_price, ap_typetax from assignmentprice "
                                              "where ap_cuno = :cu and ap_prno = :pr and ap_typedeal = :side "
                                              "order by ap_no"),
                               {{QStringLiteral("cu"), cu_no},
                                {QStringLiteral("pr"), line.pr_no},
                                {QStringLiteral("side"), side}});
        if (a.next()) {
            line.su = db::asDouble(a.value(0));
            line.dan = db::asDouble(a.value(1));
            line.taxIndex = taxBoxIndex(db::asText(a.value(2)));
            return line;
        }
    }
    line.applyTaxType = taxFromCustomer;
    line.taxIndex = taxBoxIndex(productTax);
    line.su = 1;
    line.hasPrice = !side.isEmpty();
    line.dan = line.hasPrice ? registered : 0;
    return line;
}

} // namespace kovantu::app
