#pragma once

#include "platform/db/database.h"
#include "platform/grid/gridmodel.h"

#include <QDate>
#include <QDialog>

#include <vector>

class QAction;
class QDateEdit;
class QPushButton;

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

// The log rows dated from `start` to `end` ("yyyy-mm-dd", both included), by date and time:
// code, name, date, time, event, device word ("PC" for P, "스마트폰" for M), device notice.
std::vector<grid::Record> readLogRows(db::Database &db, const QString &start, const QString &end);

// "로그인 기록": sign-ins and maintenance runs of a period, the working day when opened.
class Tlog_list_f : public QDialog {
    Q_OBJECT
public:
    Tlog_list_f(db::Database &db, const QDate &today, QWidget *parent = nullptr);

    QDateEdit *startdate;
    QDateEdit *enddate;
    grid::Grid *lgGrid1;
    QAction *ac_view;
    QAction *ac_ext;
    QPushButton *btn_view;
    QPushButton *btn_ext;

public slots:
    void ac_viewExecute();
    void ac_extExecute();

private:
    db::Database &db_;
};

} // namespace kovantu::app
