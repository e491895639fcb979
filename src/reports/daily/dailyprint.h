#pragma once

// "업무일보 출력": the daily business report on one landscape A4 page from its template, with the
// printer and margins of the ki_ settings shared with the ledger prints.

#include "documents/statements/printframe.h"
#include "platform/report/template.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QSpinBox;

namespace kovantu::reports {

class TDailyTrialBalance_f;

// "report/일별보고/업무일보/업무일보.fr3" under the program folder.
QString dailyTemplatePath();

// What the page prints: the one record of PrintMT1 (fields by name), the period and business
// name, and the books after the 14th slot, which the record has no fields for.
struct DailyPrintData {
    QString InquiryDate; // "조회일자 : a ~ b"
    QString MyName;
    std::map<QString, QVariant> PrintMT1;
    std::vector<std::pair<QString, double>> moreBooks;
};

// The record as the report window's boxes and slots stand.
DailyPrintData dailyPrintDataOf(const TDailyTrialBalance_f &window, const QString &myName);

// Loads the template afresh (throws report::TemplateError), moves the header down by `topMm`
// and every memo and line right by `leftMm`, and lays the page out.
std::unique_ptr<report::PreparedReport> buildDailyReport(const QString &programFolder, const DailyPrintData &data,
                                                         int topMm, int leftMm);

class TDalyTrialBalancePRT1_frm : public statements::TemplatePrintWindow {
    Q_OBJECT
public:
    // `mainWindow`: whose place the window takes when it shows; null leaves it where it is.
    TDalyTrialBalancePRT1_frm(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *mainWindow = nullptr,
                              QWidget *parent = nullptr);
    ~TDalyTrialBalancePRT1_frm() override;

    void FillDailyPrintData(DailyPrintData data);
    const DailyPrintData &printData() const { return data_; }

    QComboBox *cmb_printer;
    QSpinBox *spedt_top, *spedt_left;

protected:
    std::unique_ptr<report::PageSource> buildPages() override;
    app::SettingValues settingValues() const override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *mainWindow_;
    DailyPrintData data_;
};

} // namespace kovantu::reports
