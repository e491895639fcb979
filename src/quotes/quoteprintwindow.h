#pragma once

// "견적서 출력" and "발주서 출력": one document in the template print window, with the print
// settings of its kind at the left (format, printer, printed items, separator lines, stamp).
// The estimate and the order window are one class; a later print window derives from it.

#include "documents/statements/printframe.h"
#include "quotes/quoteprint.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kovantu::quotes {

// The panel's separator items and the steps they stand for.
inline const int kSeparatorSteps[5] = {1, 2, 3, 5, 10};

class TQuotePrintWindow : public statements::TemplatePrintWindow {
    Q_OBJECT
public:
    TQuotePrintWindow(QuoteList list, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr);
    ~TQuotePrintWindow() override;

    QuoteList list() const { return list_; }

    // The document, filled by the opener after creating the window and before showing it.
    TEstimate_Header Info;
    std::vector<TEstimate_Body> Print_Data;
    TEstimate_Footer Tail;
    int tmpBodyCNT = 0;
    // FillPrintRecords into this window's records.
    void FillPrintRecords(const QuoteForm &form);
    void setPrint(const QuotePrint &print);

    // 1. 서식
    QGroupBox *RadioGroup_gubun; // RadioGroup_kugubun / RadioGroup_bigubun
    QRadioButton *rb_gubun[3];
    // 2. 프린터
    QComboBox *cmb_printer; // cmb_kuprinter / cmb_biprinter
    // 3. 인쇄 항목
    QCheckBox *cb_code, *cb_date, *cb_split; // cb_kucode / cb_bicode, cb_kudate / cb_bidate
    // 4. 구분 선
    QComboBox *est_line;
    // 5. 도장
    QComboBox *est_yes_no;
    QSpinBox *est_width, *est_height, *est_top, *est_left;
    QLabel *est_Image;
    QPushButton *btn_est_find, *btn_est_clear;

    int formatIndex() const; // -1 for none
    void setFormatIndex(int index);

    // The file "찾기" stores; the picture dialog unless a test puts its own in. Empty: cancelled.
    std::function<QString()> chooseStampFile;

    void FormCreate();
    void btn_est_findClick();
    void btn_est_clearClick();
    QuotePrintOptions panelOptions() const;

protected:
    std::unique_ptr<report::PageSource> buildPages() override;
    app::SettingValues settingValues() const override;
    app::MailDocument mailTarget() const override;

private:
    bool stampShown(const QByteArray &jpeg);
    void setOutputEnabled(bool enabled);
    QString column(const char *suffix) const; // ku_ / bi_ + suffix

    QuoteList list_;
    QButtonGroup *formatGroup_;
};

class TEstimatePRT_frm : public TQuotePrintWindow {
    Q_OBJECT
public:
    TEstimatePRT_frm(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr)
        : TQuotePrintWindow(QuoteList::Estimate, dm, folder, parent)
    {
    }
};

class TOrderPRT_frm : public TQuotePrintWindow {
    Q_OBJECT
public:
    TOrderPRT_frm(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr)
        : TQuotePrintWindow(QuoteList::Order, dm, folder, parent)
    {
    }
};

// "발급" after the save: the print window of the kind over `parent`, filled from the form, shown
// modally over the main window's place and destroyed. Throws db::DbError when the customer's
// addresses cannot be read.
void issueQuote(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QuoteList list, const QuoteForm &form,
                QWidget *parent);

} // namespace kovantu::quotes
