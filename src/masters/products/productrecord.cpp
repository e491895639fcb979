/*
 * Looks up, inserts, updates and deletes rows of the product table and rewrites the copies of a
 * product's code and names kept in other tables. The look-ups and the copies cut their texts with
 * cutProductText() first, so they work with the value the column can hold. Insert and update share
 * the column rules of productTable(), while the sale switch writes its one column directly. No
 * transaction is started or committed here, so writes that must stand or fall together need the
 * caller's.
 */
#include "masters/products/productrecord.h"

#include "app/registerrecord.h"
#include "app/settings.h"
#include "platform/db/rowreader.h"
#include "platform/text/cp949.h"

#include <QHash>

namespace kovantu::app {

namespace {

// A register save never writes the key, the present stock the triggers keep, nor the sale
// state the switch owns.
const RegisterTable &productTable()
{
    static const RegisterTable t{QStringLiteral("product"), QStringLiteral("pr_no"),
                                 {QStringLiteral("pr_no"), QStringLiteral("pr_nowsu"), QStringLiteral("pr_inout")},
                                 cutProductText};
    return t;
}

} // namespace

// Column names are matched in lower case, so "PR_CODE" and "pr_code" both give 20. The widths
// count CP949 bytes, where a Hangul syllable takes two: pr_pummyung with 40 holds 20 syllables. A
// column missing from the table gives 0, which cutProductText() takes as "do not cut".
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

bool isProductCodeTaken(db::Database &db, const QString &code)
{
    // No key is left out of the search, so a stored product's own code counts as taken too; ask
    // only for a new or changed code.
    QSqlQuery q = db::exec(db, QStringLiteral("select first 1 pr_no from product where pr_code = :code"),
                           {{QStringLiteral("code"), cutProductText(QStringLiteral("pr_code"), code)}});
    return q.next();
}

bool isProductBarcodeTaken(db::Database &db, const QString &barcode)
{
    const QString cut = cutProductText(QStringLiteral("pr_barcode"), barcode);
    // Tested after the cut, on the text that would be stored. Without this return, one product
    // with an empty barcode would make the empty barcode count as taken for the others.
    if (cut.isEmpty())
        return false;
    QSqlQuery q = db::exec(db, QStringLiteral("select first 1 pr_no from product where pr_barcode = :bc"),
                           {{QStringLiteral("bc"), cut}});
    return q.next();
}

// Recognises the refusal by the index name alone, so renaming that index in the database means
// changing the text here as well. Other database errors give false and stay the caller's to
// report.
bool isProductCodeRefusal(const db::DbError &error)
{
    // The engine names the index in its message; what() holds the driver's and the engine's words.
    return QString::fromUtf8(error.what()).contains(QLatin1String("UQ_PRODUCT_PR_CODE"), Qt::CaseInsensitive);
}

int insertProduct(db::Database &db, const db::Params &columns)
{
    // The present stock starts at the opening one.
    double opening = 0;
    // With pr_su = 12 among the columns the new row starts with pr_nowsu = 12; without a pr_su
    // column it starts with 0.
    for (const auto &[column, value] : columns)
        if (column.compare(QLatin1String("pr_su"), Qt::CaseInsensitive) == 0)
            opening = db::asDouble(value);
    // These two values are handed over apart from the caller's columns, because productTable()
    // lists both among the columns a register save does not write.
    return insertRegisterRow(db, productTable(), columns,
                             {{QStringLiteral("pr_nowsu"), opening}, {QStringLiteral("pr_inout"), kProductOnSale}});
}

bool updateProduct(db::Database &db, int no, std::vector<db::ColumnChange> changes)
{
    return updateRegisterRow(db, productTable(), no, std::move(changes));
}

// Goes past productTable(), which keeps pr_inout out of register saves, and compares with `read`
// so that a switch made meanwhile on another computer is not overwritten.
void switchProductSale(db::Database &db, int no, const QString &read, const QString &wanted)
{
    db::updateChangedColumns(db, QStringLiteral("product"), QStringLiteral("pr_no"), no,
                             {{QStringLiteral("pr_inout"), read, wanted}});
}

bool productExists(db::Database &db, int no)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from product where pr_no = :no"), {{"no", no}}) > 0;
}

bool productHasDealLines(db::Database &db, int product)
{
    // The row reader keeps the statement prepared from one call to the next.
    return db::readRows(db, QStringLiteral("select first 1 ch_no from maechul where ch_pr_no = :pr"),
                        {{QStringLiteral("pr"), product}})
               .rowCount() > 0;
}

// Does not look for deal lines itself: the caller asks productHasDealLines() first. A key that is
// not stored deletes nothing and is not reported.
void deleteProductRow(db::Database &db, int product)
{
    db::execWrite(db, QStringLiteral("delete from product where pr_no = :pr"), {{QStringLiteral("pr"), product}});
}

namespace {

// The copies of `names` in the deal lines and stock adjustments of `product`, the code only
// withCode. `step` runs after each table.
ProductCopyCounts rewriteCopies(db::Database &db, int product, const ProductNames &names, bool withCode,
                                const std::function<void()> &step)
{
    db::Params params{
        {QStringLiteral("pr"), product},
        {QStringLiteral("pummyung"), cutProductText(QStringLiteral("pr_pummyung"), names.pummyung)},
        {QStringLiteral("gukuk"), cutProductText(QStringLiteral("pr_gukuk"), names.gukuk)},
        {QStringLiteral("danwi"), cutProductText(QStringLiteral("pr_danwi"), names.danwi)},
    };
    // The code is bound only when the statement below names :code, so that parameters and
    // placeholders match.
    if (withCode)
        params.emplace_back(QStringLiteral("code"), cutProductText(QStringLiteral("pr_code"), names.code));
    // Both tables name their columns alike apart from the prefix, so one statement text serves
    // them.
    auto run = [&](const QString &table, const QString &prefix) {
        const QString code = withCode ? QStringLiteral("%1_pr_code = :code, ").arg(prefix) : QString();
        // For maechul with the code this becomes "update maechul set ch_pr_code = :code,
        // ch_pr_pummyung = :pummyung, ..." and ends in "where ch_pr_no = :pr"; without the code,
        // %3 is empty and the list starts at the name.
        const int rows = db::execWrite(
            db,
            QStringLiteral("update %1 set %3%2_pr_pummyung = :pummyung, %2_pr_gukuk = :gukuk, "
                           "%2_pr_danwi = :danwi where %2_pr_no = :pr")
                .arg(table, prefix, code),
            params);
        // An empty function is allowed, and calling one would throw; the name-only rewrite passes
        // none.
        if (step)
            step();
        return rows;
    };
    ProductCopyCounts counts;
    counts.maechul = run(QStringLiteral("maechul"), QStringLiteral("ch"));
    counts.productEdit = run(QStringLiteral("product_edit"), QStringLiteral("pe"));
    return counts;
}

} // namespace

ProductCopyCounts rewriteProductCopies(db::Database &db, int product, const ProductNames &names,
                                       const std::function<void()> &step)
{
    return rewriteCopies(db, product, names, true, step);
}

ProductCopyCounts rewriteProductNameCopies(db::Database &db, int product, const ProductNames &names)
{
    return rewriteCopies(db, product, names, false, {});
}

QString productListOrder(const Settings &settings)
{
    // There is no default branch: a list order added later leaves the switch and gets the empty
    // text, which keeps the list unsorted.
    switch (settings.listOrder()) {
    case ListOrder::ByCode:
        // The leading space lets the caller append the text straight to its query, which must call
        // the product table p.
        return QStringLiteral(" order by p.pr_code");
    case ListOrder::ByName:
        return QStringLiteral(" order by p.pr_pummyung, p.pr_gukuk");
    case ListOrder::Other:
        break;
    }
    return {};
}

} // namespace kovantu::app
