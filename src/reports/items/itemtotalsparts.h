#pragma once

// What the item totals and kind totals windows build their descriptions from: the band of a
// product with its present group, the band of a customer's present row, the date split, and
// the sums of the goods kinds.

#include "reports/details/detailparts.h"
#include "reports/frame/reportframe.h"

#include <functional>

namespace kovantu::reports::itemparts {

using detail::s;

grid::GridBand band(const char *caption, int index);
grid::GridColumn text(const char *field, const char *caption, int band, int width);
// A figure column with its footer sum and group sum; its display follows `rule`.
void addFigure(ReportDescription &d, const char *field, const char *caption, int band, int width,
               const QString &source, NumberRule rule);
void copy(ReportDescription &d, const char *field, const char *source);
// The column that carries the footer's row count.
void countUnder(ReportDescription &d, const char *field);

// The bands "품목분류" and "품목" from `firstBand` on: the group of the product's present row,
// the copies of code, name, size and unit on the lines, the hidden group text and keys, their
// ZeroNo cells, group sums and the subtotal by product group. The read names pb_no, pb_code,
// pb_name, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk and ch_pr_danwi.
void addProductWithGroup(ReportDescription &d, int firstBand, int codeWidth, const char *groupEmptyName,
                         const char *groupAction);
// The band "거래처 확장" of the customer's present row (empty on lines without one).
void addCustomerExtension(ReportDescription &d, int band);
// Its seventeen columns of `customer` c, for a select list.
QString customerExtensionSelect();
// The bands "거래일자 확장" (년, 월, 일, 주일, 요일) and "거래일자" (일자 = cxGrid1TV1date) of `source`.
void addDateBands(ReportDescription &d, const QString &source, int extendedBand, int dateBand);

// The statement of one item's goods lines of the period, summed per `keys` (columns of
// maechul), with `joins` laid over the few sums: "select <outer> from (<sums>) t <joins>".
QString summedLines(const QString &keys, const QString &itemColumn, const QString &sums, const QString &kind,
                    const QString &outer, const QString &joins);
// The eight sums of quantity and total by goods kind: mi_su, mi_sum (B), mc_su, mc_sum (A),
// bi_su, bi_sum (D), bc_su, bc_sum (C).
QString fourKindSums();
// The product rows' statement parts: the lines' copies to sum by, the outer select with the
// product's present group, and the joins that bring it.
extern const QString kProductCopies;
extern const QString kProductWithGroup;
extern const QString kGroupJoins;

// What a window sums per row, as bands from `firstBand` on.
using AddSums = std::function<void(ReportDescription &, int firstBand)>;
// Rows per customer: the band "거래처" (code and name copies), "거래처 확장", the sums from band
// 2 on, and the hidden key ch_cu_no; ZeroNo colours code and name on lines without a customer.
void addCustomerRows(ReportDescription &d, int codeWidth, int nameWidth, const AddSums &sums);
// Rows per employee: the band "거래사원", the sums from band 1 on, and the hidden key ch_da_no;
// ZeroNo colours the code, and the name too when `nameZeroNo`.
void addEmployeeRows(ReportDescription &d, int codeWidth, int nameWidth, bool nameZeroNo, const AddSums &sums);
// Rows per day: the date bands of ch_date and the sums from band 2 on.
void addDayRows(ReportDescription &d, const AddSums &sums);

// " order by <byCode>" for "코드순", " order by <byName>" for "제품순", nothing otherwise.
QString orderBy(const QString &orderby, const QString &byCode, const QString &byName);

} // namespace kovantu::reports::itemparts
