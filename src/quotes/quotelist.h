#pragma once

// "견적/수주서관리" and "발주서관리": the documents of a period in the upper grid, the focused
// document's lines in the lower grid, and the actions that write, delete, copy, print and export
// them. One class serves both lists; TEstimateManagement_f and TOrderManagement_f name it.

#include "app/daterange.h"
#include "app/programfolder.h"
#include "deals/entry/quoteopener.h"
#include "quotes/quotelistrules.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
class SplitterKeeper;
} // namespace kovantu::grid

namespace kovantu::ini {
class IniFile;
}

namespace kovantu::app {
class Tdbmdl_f;
class Tmain_f;
} // namespace kovantu::app

namespace kovantu::ledgers {
class ActionHost;
}

namespace kovantu::quotes {

class QuoteListWindow : public QWidget, public app::QuoteOpener {
    Q_OBJECT
public:
    // `main`: the main window whose registry, save dialog and print style the actions use (the
    // program's when null). `today`: nowdate, the period's end and its quarter's start.
    QuoteListWindow(QuoteList list, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                    app::Tmain_f *main = nullptr, QWidget *parent = nullptr);
    ~QuoteListWindow() override;

    QuoteList list() const { return list_; }
    // The class name the list registers under ("TEstimateManagement_f", "TOrderManagement_f").
    QString className() const;

    // The selection: "no" until a row is chosen, "yes" while one is; SelLine its record. With
    // the opener's SelectNO, cu_no and da_no.
    QString cl = QStringLiteral("no");
    int SelLine = -1;

    QLabel *lab_title;
    QToolButton *btn_copy, *btn_excel, *btn_help; // the face runs the first item of the menu
    QPushButton *btn_prt, *btn_ext, *btn_ins, *btn_edt, *btn_del, *btn_findpanel, *btn_date, *btn_view;
    QDateEdit *startdate, *enddate;
    app::TpublicDate2_f *publicDate2_f1;
    grid::Grid *Grid1TV1, *Grid2TV1; // esGrid1TV1/esGrid2TV1, orGrid1TV1/orGrid2TV1
    QWidget *pnl_list;
    QSplitter *Splitter; // SplitterEstimate / SplitterOrder
    QMenu *copyMenu, *excelMenu, *helpMenu, *upperMenu, *lowerMenu;

    QAction *ac_new, *ac_edt, *ac_del, *ac_ext, *ac_print, *ac_excel_screen, *ac_excel_all, *ac_sale, *ac_buy,
        *ac_estimate, *ac_order, *ac_SettingSave1, *ac_SettingSave2, *ac_SettingOriginal1, *ac_SettingOriginal2,
        *ac_findpanel, *ac_help1, *ac_help2;

    // QuoteOpener.
    app::QuoteDocumentRow focusedDocument() const override;
    std::vector<app::QuoteLine> documentLines() const override;
    void db_refresh() override;
    std::map<QString, QVariant> focusedHeaderCells() const override;
    std::vector<std::map<QString, QVariant>> lineCells() const override;

    // The upper row becomes the selection and its lines fill the lower grid.
    void chooseRow(int record);
    // The tick picture of the lower grid: flips the kept state and ticks the open lines (or
    // unticks every line).
    void toggleAllTicks();

    void ac_newExecute();
    void ac_edtExecute();
    void ac_delExecute();
    void ac_printExecute();
    void ac_excel_screenExecute();
    void ac_excel_allExecute();
    // "상세" into the file without asking: false with the reason when it could not be written.
    bool writeDetailWorkbook(const QString &path, QString *error = nullptr);
    // The four copies: sale, buy, estimate, order.
    enum class Copy { Sale, Buy, Estimate, Order };
    void copy(Copy which);

    // Where "상세" writes: the save dialog unless a test puts its own in; empty: cancelled.
    std::function<QString(const QString &proposedName)> chooseDetailPath;
    // The windows the actions show and open; the main window's registry unless a test puts
    // its own in.
    void setActionHost(std::unique_ptr<ledgers::ActionHost> host);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildActions();
    void buildGrids();
    void buildLayout();
    void FormShow();
    void emptyLower();
    void clearSelection();
    bool allowed(const std::vector<const char *> &rights);
    void inform(const QString &text);
    QString word() const; // 견적서 / 발주서
    QString periodText(const char *joiner) const;
    app::Tmain_f *mainWindow() const;

    QuoteList list_;
    app::Tdbmdl_f &dm_;
    app::ProgramFolder folder_;
    QDate today_;
    app::Tmain_f *main_;
    std::unique_ptr<ledgers::ActionHost> host_;
    std::unique_ptr<ini::IniFile> userIni_;
    grid::SplitterKeeper *splitterKeeper_ = nullptr;
    grid::RegisterLayout *layout1_ = nullptr, *layout2_ = nullptr;
    bool shown_ = false;
    bool refreshing_ = false;
};

class TEstimateManagement_f : public QuoteListWindow {
    Q_OBJECT
public:
    TEstimateManagement_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                          app::Tmain_f *main = nullptr, QWidget *parent = nullptr);
    grid::Grid *esGrid1TV1, *esGrid2TV1;
    int &est_SelLine = SelLine;
    QAction *&ac_estmate = ac_estimate;
};

class TOrderManagement_f : public QuoteListWindow {
    Q_OBJECT
public:
    TOrderManagement_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                       app::Tmain_f *main = nullptr, QWidget *parent = nullptr);
    grid::Grid *orGrid1TV1, *orGrid2TV1;
    int &ord_SelLine = SelLine;
};

// The lists and the print windows in the main window's registry.
void registerQuoteListWindows();

} // namespace kovantu::quotes
