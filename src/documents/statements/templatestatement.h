#pragma once

// The template statement of layouts "4" to "7" without its window: which template a layout
// loads, how the statement settings move, size, hide and format its views, and the datasets and
// report variables that feed it the statement of a StatementPrint. The 14-line layouts print
// the supplier's copy from the line dataset and, in the page footer, the receiver's copy of the
// same block from report variables; the 40-line layouts print one copy and hide the footer.

#include "app/settings.h"
#include "documents/statements/specdata.h"
#include "platform/report/template.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

namespace kovantu::statements {

// The value a hidden cell serves, painted in the row's own background.
inline constexpr double kHiddenCellValue = 0.0001;

// The errors shown while the report is served; it goes on.
inline const QString kBodyDisplayError = QStringLiteral("frxBodyDataSet OnGetValue : BODY DATA DISPLAY ERROR");
inline const QString kVariableDisplayError = QStringLiteral("FrxReport OnGetValue : BODY DATA DISPLAY ERROR.");

// Whether a layout is one of the template layouts "4" to "7".
bool isTemplateStatementLayout(app::StatementLayout layout);
// 14 for "4"/"5", 40 for "6"/"7", 0 for any other.
int templateStatementBlockCount(app::StatementLayout layout);
// The plain-paper layouts "4" and "6" draw the form and shade rows; "5" and "7" fill a preprinted one.
bool templateStatementDrawsForm(app::StatementLayout layout);
// "report/거래명세서/거래명세서 신형 14줄 순백지.fr3", … relative to the program folder; empty for another layout.
QString templateStatementPath(app::StatementLayout layout);

// What the settings panel decides at a build (the saved settings or the panel as it stands).
struct TemplateStatementOptions {
    app::StatementLayout layout = app::StatementLayout::New14Plain;
    bool code = false;           // 품목코드
    bool price = true;           // 단가
    bool supply = true;          // 공급가액/세액
    bool deposit = true;         // 입금액
    bool previousBalance = true; // 전잔액
    bool presentBalance = true;  // 현잔액
    bool lineDate = false;       // [선택발급시] 거래일자
    bool totalInSupply = false;  // 공급가액란에 합계액 표기
    bool topDate = true;         // 상단 거래일자
    bool topPerson = true;       // 상단 담당사원
    bool bottomMemo = true;      // 하단 거래메모
    bool bottomDateTime = true;  // 하단 출력일시
    double upperTop = 0, lowerTop = 0, left = 0; // mm: 공급자 상단, 공급받는자 상단, 좌측
    bool stamp = false;          // 사용함
    double stampTop = 0, stampLeft = 0, stampWidth = 0, stampHeight = 0; // mm
    QString quantityDecimals;    // ki_sosu_su "0".."3"; another value keeps the template's format
    QString priceDecimals;       // ki_sosu_dan
};
// The options as the settings row holds them; a number that is none counts 0.
TemplateStatementOptions templateStatementOptions(const app::Settings &settings);

// Every band, memo and picture a statement template must hold.
QStringList templateStatementNames();

// Band heights from the margins, the left shift of every view, the identity boxes traded on the
// purchase side (dealKind B, C, F, H), the stamp pictures placed, shown or hidden, and the number
// formats. Throws report::TemplateError naming the file and the first missing name.
void layOutTemplateStatement(report::ReportTemplate &tmpl, const TemplateStatementOptions &options,
                         const QString &dealKind);

// The business's own identity and stamp, the one record of frxSHeadDataset1.
std::map<QString, QVariant> businessRecord(const app::Settings &settings);

// The datasets, variables and repaint hooks of one prepare of a statement. Keep it alive while
// the report is prepared.
class TemplateStatementFeed {
public:
    TemplateStatementFeed(const StatementPrint &print, const TemplateStatementOptions &options,
                      std::map<QString, QVariant> business);

    // Shows a serving error; the report goes on.
    std::function<void(const QString &message)> onError;

    // frxHeadDataSet1, frxBodyDataSet1, frxTailDataSet1, frxSHeadDataset1.
    report::DatasetMap datasets();
    report::TemplateEvents events();
    // The option colours of the head, footer and sum memos, before the first band prints.
    void paintOptions(report::ReportTemplate &tmpl) const;

    int blockCount() const { return blockCount_; }
    int Detail_Row = 1;
    double tmpQuantitySum = 0, tmpSupplyPrSum = 0, tmpTaxSum = 0;

    // The shading of a row at place k of its block (from 1); invalid for no fill.
    QColor rowFill(int k) const;

private:
    struct Cells {
        QVariant sNo, ItemName, sunt, sQuantity, UntCost, sSupplyPr, sTax;
        bool priceHidden = false, supplyHidden = false, taxHidden = false;
    };
    Cells lineCells(const TSpecifi_Body &line) const;
    QVariant bodyValue(const QString &field);
    QVariant variable(const QString &name);
    void beforeBand(report::TemplateBand &band);
    void repaint(report::TemplateView &memo, const QVariant &value) const;
    int paddedRows() const;

    const StatementPrint &print_;
    TemplateStatementOptions options_;
    int blockCount_ = 14;
    report::RecordDataset head_, tail_, business_;
    report::UserDataset body_;
    int summedRow_ = 0; // the body row whose amounts went into the sums
    // The receiver's cells summed since their sum was last served: (position, column).
    std::map<std::pair<int, int>, bool> summedCells_;
};

// Loads the layout's template from the program folder, lays it out and prepares it.
// Throws report::TemplateError for a missing or incomplete template.
std::unique_ptr<report::PreparedReport> buildTemplateStatementReport(
    const QString &programFolder, const StatementPrint &print, const TemplateStatementOptions &options,
    const std::map<QString, QVariant> &business, const std::function<void(const QString &)> &onError = {});

} // namespace kovantu::statements
