/*
 * Declares a widget that shows sent mails in a grid for a chosen period, with actions to view,
 * group, expand and open attached files. It keeps references to the data module and program folder
 * it is given, and a pointer to a layout object for the grid.
 */
#pragma once

#include <QDate>
#include <QWidget>

class QAction;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QMenu;

namespace kovantu::grid {
class Grid;
class ReportLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;
class ProgramFolder;
class TPublicDate1_f;

// Being inline, this string has one definition across all sources that include the header.
inline const QString kMailFileMissing = QStringLiteral(
    "해당 파일이 없습니다.\r\r파일을 삭제하였거나, 파일 위치를 변경했는지 확인하세요.");

// "보낸 메일리스트": the mails sent in a period, with subtotals by month and customer.
class TMailList_f : public QWidget {
    Q_OBJECT
public:
    TMailList_f(Tdbmdl_f &dm, const ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);

    // These pointers have no initializer, so they must be assigned during construction before
    // anything reads them.
    QDateEdit *startdate, *enddate;
    QPushButton *btn_date, *btn_view, *btn_ext;
    TPublicDate1_f *publicDate1_f1;
    grid::Grid *cxGrid1TV1;
    QRadioButton *rdo_simple, *rdo_user;
    QPushButton *btn_usergrid;
    QPushButton *btn_GroupEmpty, *btn_GridExpand, *btn_GridCollapse, *btn_HelpGrid;
    QToolButton *btn_GroupMonth, *btn_GroupCustomer;
    QMenu *pm_grid;

    QAction *ac_view, *ac_ext, *ac_SettingSave, *ac_SettingOriginal, *ac_Groupempty, *ac_GroupMonth,
        *ac_GroupMonthCustomer, *ac_GroupCustomer, *ac_GroupCustomerMonth, *ac_GridExpand, *ac_GridCollapse,
        *ac_HelpGrid;

    // The layout file, TableConf/MailList.ini of the program folder.
    QString layoutPath() const;

public slots:
    void ac_viewExecute();
    // A row's "파일열기".
    void openFileOf(int record);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate(const QDate &nowdate);
    void FormShow();
    void groupBy(const QStringList &fields);

    // Both are references, so the objects passed to the constructor must outlive this widget.
    Tdbmdl_f &dm_;
    const ProgramFolder &folder_;
    grid::ReportLayout *layout_ = nullptr;
    // Qt sends a show event on each show, so the event alone cannot tell the first from a repeat.
    bool shown_ = false;
};

} // namespace kovantu::app
