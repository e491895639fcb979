#pragma once

// TSpecification_frm, "거래명세서 출력": the template statement of layouts "4" to "7" in the
// template print window, with the statement settings at its left (layout, printer, printed
// items, margins, stamp), and the statement dispatch's hook that fills, shows or prints it.

#include "documents/statements/printframe.h"
#include "documents/statements/specdata.h"
#include "documents/statements/templatestatement.h"
#include "documents/statements/statementdispatch.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kovantu::statements {

// The three-line message of a failed "저장" of this window.
inline const QString kTemplateStatementSaveFailed = QStringLiteral(
    "예기치 않은 오류!!\r변경 내용을 저장하지 못했습니다.\r변경한 정보를 다시 한번 확인하고 저장하세요.");
// The panel group the printer message names.
inline const QString kTemplateStatementPrinterGroup = QStringLiteral("[2. 프린터]");
// A direct print shows no panel: the message sends the user to the settings window instead.
inline const QString kDirectPrinterNotFound =
    QStringLiteral("지정된 프린터 정보를 찾을수 없습니다.\r상단 [P/G 관리]-[환경설정]창을 열어 [거래명세서]-[2. 프린터]항목에서 "
                   "출력할 프린터를 변경하거나 프린터 설정을 살펴 보세요.");

class TSpecification_frm : public TemplatePrintWindow {
    Q_OBJECT
public:
    TSpecification_frm(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent = nullptr);
    ~TSpecification_frm() override;

    // What prints, filled by the caller before the window is shown.
    StatementPrint print;

    // 1. 서식
    QGroupBox *RadioGroup_NewPaper;
    QRadioButton *rb_newpaper[4];
    // 2. 프린터
    QComboBox *cmb_ganewprinter;
    // 3. 인쇄 항목
    QCheckBox *cb_newcode, *cb_newprice, *cb_newsupply, *cb_newdeposit, *cb_newbremain, *cb_newcremain,
        *cb_newdate, *cb_newamt, *cb_newtopdate, *cb_newtopperson, *cb_newprnmemo, *cb_newbottomdatetime;
    // 4. 여백 조정
    QSpinBox *spedt_newstop1, *spedt_newrtop1, *spedt_newleft;
    // 5. 도장
    QGroupBox *myung_yes_no;
    QRadioButton *rb_myung_use, *rb_myung_dontuse;
    QSpinBox *myung_top, *myung_left, *myung_width, *myung_height;
    QLabel *myung_image;
    QPushButton *btn_myung_find, *btn_myung_clear;

    // The layout item chosen (0 to 3), -1 for none; the same for the stamp choice (0 사용함).
    int newPaperIndex() const;
    void setNewPaperIndex(int index);
    int stampChoiceIndex() const;
    void setStampChoiceIndex(int index);

    // The file "찾기" stores; the picture dialog unless a test puts its own in. Empty: cancelled.
    std::function<QString()> chooseStampFile;

    // Settings into the panel.
    void FormCreate();
    void btn_myung_findClick();
    void btn_myung_clearClick();

    // The options the panel stands for now.
    TemplateStatementOptions panelOptions() const;
    // A direct print in two steps: the pages and the printer of the printer box (its message
    // when that printer is gone; throws report::TemplateError), then the pages to it without a
    // dialog (throws std::runtime_error).
    void prepareDirectPrint();
    void printPrepared();

protected:
    std::unique_ptr<report::PageSource> buildPages() override;
    app::SettingValues settingValues() const override;
    app::MailDocument mailTarget() const override;

private:
    QButtonGroup *paperGroup_, *stampGroup_;
    bool stampShown(const QByteArray &jpeg);
};

// The data of a template statement for the dispatch's job: the selective issue's selection,
// or the deal's (SpecDataCust with the deal entry's or the ledger's receiver, SpecData for the
// ledger by period and the batch issue). `receiverFrom` is the customer panel the ledger by
// customer hands over (its edits are read by name). Throws db::DbError.
StatementPrint templateStatementData(db::Database &db, const app::Settings &settings, const TemplateStatementJob &job);

// The dispatch's making for layouts "4" to "7": the window filled, placed over the main window
// and its pages laid out (a template that cannot be read is told and thrown); handed over, it
// shows modally for a preview or prints at once to the printer of ga_newprinter.
std::unique_ptr<MadeStatement> makeTemplateStatement(app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                                     const TemplateStatementJob &job);

// The hook the program registers: the main window's data module and folder.
std::unique_ptr<MadeStatement> programTemplateStatement(const TemplateStatementJob &job);

} // namespace kovantu::statements
