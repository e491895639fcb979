#pragma once

// The HomeTax export windows "홈택스 전송 엑셀 양식 만들기": one period's sales documents
// with a tick per document, made into upload workbooks of at most 100 documents; the documents
// of each written workbook are then marked as exported and the register that opened the
// window is refreshed. One class serves both kinds; the two names are thin subclasses.

#include "invoices/hometax/exportrun.h"
#include "invoices/hometax/uploadrecord.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kovantu::app {
class AmountBox;
class ProgramFolder;
class TPublicDate1_f;
class Tdbmdl_f;
} // namespace kovantu::app
namespace kovantu::grid {
class Grid;
}

namespace kovantu::invoices::hometax {

class HomeTaxExportWindow : public QDialog {
    Q_OBJECT
public:
    // nowdate: the main window's date. The folder holds the templates and User.ini.
    HomeTaxExportWindow(const HomeTaxKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                        const QDate &nowdate, QWidget *parent = nullptr);
    ~HomeTaxExportWindow() override;

    const HomeTaxKind &homeTaxKind() const { return kind_; }

    QLabel *lab_title;
    QPushButton *btn_ext, *btn_HowUse1, *btn_urlOpen, *btn_view, *btn_date, *btn_InterSearch, *btn_SearchClear;
    QToolButton *btn_excelcopy;
    QMenu *Popup_Excel;
    QAction *ac_ext, *ac_howuse, *ac_urlOpen, *ac_ExcelCopy, *ac_excel, *ac_InterSearch, *ac_SearchClear;
    QLineEdit *edt_InterSearch;
    QDateEdit *startdate, *enddate;
    app::TPublicDate1_f *PublicDate1_f1;
    grid::Grid *htGrid1;
    QLabel *lab_count;
    app::AmountBox *ced_sumgum, *ced_sumvat;
    QWidget *pnl_HowUse1;
    QScrollArea *cxScrollBox1;

    std::vector<UploadRecord> HomeTaxData1;
    int ChoiceCount = 0;
    QStringList taxList;

    void btn_viewClick();
    void LoadExportList();
    void FillHomeTaxData();
    // Marks the documents of taxList as exported and refreshes the register; throws on failure
    // with nothing marked and the register untouched.
    void MarkExported();
    void ac_ExcelCopyExecute();
    void ac_excelExecute();
    void ac_howuseExecute();
    void ac_urlOpenExecute();
    void ac_InterSearchExecute();
    void ac_SearchClearExecute();
    // Ticks or clears every row, filtered-out ones too.
    void SetAllChosen(bool chosen);

    // Called after a marking: the opener's dbRefresh and FilterValueToEdit. By default the open
    // register of the kind, found by its class name.
    std::function<void()> refreshRegister;
    // What a run asks of the user; message boxes and the main window's save dialog by default.
    void setPrompts(ExportPrompts *prompts) { prompts_ = prompts; }

public slots:
    // The count of ticked rows of all rows and their totals, hidden rows included.
    void SumChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildHelp();
    void runExport(ExportWay way);
    void showChoiceGlyph();

    const HomeTaxKind &kind_;
    app::Tdbmdl_f &dm_;
    const app::ProgramFolder &folder_;
    QDate nowdate_;
    std::vector<ExportDoc> docs_; // the list's rows in load order
    bool listChanged_ = false;
    ExportPrompts *prompts_ = nullptr;
};

class THomeTaxExportTax_f : public HomeTaxExportWindow {
    Q_OBJECT
public:
    THomeTaxExportTax_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                        QWidget *parent = nullptr)
        : HomeTaxExportWindow(taxHomeTax(), dm, folder, nowdate, parent) {}
};

class THomeTaxExportTaxE_f : public HomeTaxExportWindow {
    Q_OBJECT
public:
    THomeTaxExportTaxE_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                         QWidget *parent = nullptr)
        : HomeTaxExportWindow(billHomeTax(), dm, folder, nowdate, parent) {}
};

// The register's refresh after a marking, for the class name of a register.
void refreshRegisterByName(const QString &registerClass);

// Registers both windows by class name; the registers open them from their "홈택스 파일 생성".
void registerHomeTaxWindows();

} // namespace kovantu::invoices::hometax
