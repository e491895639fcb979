#pragma once

#include <QString>
#include <QStringList>

namespace kovantu::quotes {

// The two documents that share one entry form and one save: the estimate (sale side, tables
// estimate / es_detail) and the purchase order (purchase side, balju / ba_detail). Column names
// are built from the prefixes, never from anything typed.
struct QuoteSide {
    bool estimate = true;
    QString header;  // "estimate" / "balju"
    QString h;       // header column prefix "es_" / "ba_"
    QString detail;  // "es_detail" / "ba_detail"
    QString d;       // line column prefix "ed_" / "bad_"
    QString dealSide;    // "A" sale / "B" purchase
    QString pickCaller;  // CustomerPickCaller, EmployeeFindCaller, ProductPickMode: "Estimate" / "Order"
    QString className;   // "TEstimate_f" / "TOrder_f"
    QString listClass;   // "TEstimateManagement_f" / "TOrderManagement_f"
    QString otherListClass; // the list of the other document, which copies into this one
    QString printClass;  // "TEstimatePRT_frm" / "TOrderPRT_frm"
    QString word;        // "견적서" / "발주서"
    QString layoutFile;  // under TableConf
    QString quotePrefix; // settings of the default messages: "ku_" / "bi_"

    QString hc(const char *suffix) const { return h + QLatin1String(suffix); }
    QString dc(const char *suffix) const { return d + QLatin1String(suffix); }
    QString key() const { return h + QStringLiteral("no"); }
};

const QuoteSide &estimateSide();
const QuoteSide &orderSide();

// EstimateKind: the title word of an estimate, in the order of the kind box.
inline const QStringList kEstimateKinds{QStringLiteral("견적서"), QStringLiteral("수주서"), QStringLiteral("납품서"),
                                        QStringLiteral("청구서"), QStringLiteral("납품및청구서")};

} // namespace kovantu::quotes
