#pragma once

#include "app/libmain.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QAction;

namespace kovantu::db {
class ReadProgress;
}

namespace kovantu::app {

class Tdbmdl_f;
class ProgramFolder;

// The splash shown while the program builds its first windows.
class Tspla_f : public QWidget {
    Q_OBJECT
public:
    explicit Tspla_f(const ProgramFolder &folder, QWidget *parent = nullptr);

    QLabel *lab_ver;
    QLabel *cxLabel1; // the progress line the main window writes

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormShow();
    const ProgramFolder &folder_;
    bool shown_ = false;
};

// The pie that a long loop fills: silver share of white, percentage in the middle.
class GaugeControl : public QWidget {
    Q_OBJECT
public:
    explicit GaugeControl(QWidget *parent = nullptr);
    int Progress = 0;
    int MaxValue = 100;
    int percent() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The round, always-on-top progress window; a cancellable one has "취소" under the pie.
class Tgauge_f : public QWidget {
    Q_OBJECT
public:
    explicit Tgauge_f(QWidget *over = nullptr, bool cancellable = false);
    GaugeControl *Gauge1;
    QPushButton *btn_cancel = nullptr;
};

// Shows the gauge for one loop: step() after each item repaints the windows, and clicks and
// keys wait until the loop is over; the gauge goes away when the scope ends, also when the
// loop throws. A loop that must not hand window messages on sets the progress itself.
// Off the screen thread, inside a background read, the scope shows nothing: it gives the read
// its progress, which the window's own gauge shows, and its steps throw db::ReadCancelled once
// the read is cancelled.
class GaugeScope {
public:
    GaugeScope(int maxValue, QWidget *over = nullptr);
    ~GaugeScope();
    GaugeScope(const GaugeScope &) = delete;
    GaugeScope &operator=(const GaugeScope &) = delete;

    void step();
    // The progress, painted at once.
    void setProgress(int value);
    // The progress, painted when the last paint is 100 ms old: for loops of many short items.
    void advance(int value);
    Tgauge_f *window() const { return gauge_; }

private:
    Tgauge_f *gauge_ = nullptr;
    db::ReadProgress *read_ = nullptr; // off the screen thread
    QElapsedTimer painted_;
};

// How to use every grid: subtotals, searching in the filter row, choosing columns.
class THelpGrid_f : public QDialog {
    Q_OBJECT
public:
    explicit THelpGrid_f(QWidget *parent = nullptr);
    QAction *ac_ext;
    QPushButton *btn_ext;

public slots:
    void ac_extExecute();
};

// The about box. Throws UserError when its picture cannot be read.
class Tinfo_f : public QDialog {
    Q_OBJECT
public:
    Tinfo_f(const Tdbmdl_f &dm, const ProgramFolder &folder, const QString &internalIp,
            QWidget *parent = nullptr);
    QLabel *Image1, *Label8, *Label4, *lab_ip, *Label6, *Label7, *Label5;
    QPushButton *btn_ok;
};

// A Korean explanation alone; what the database or a tool said in its own words waits under
// "자세히" for whoever needs it.
class DetailMessageBox : public QDialog {
    Q_OBJECT
public:
    DetailMessageBox(const QString &text, const QString &detail, QWidget *parent = nullptr);
    QLabel *lab_icon, *lab_text;
    QPlainTextEdit *memo_detail;
    QPushButton *btn_detail, *btn_ok;
};

// Physical memory figures as the about box shows them.
struct MemoryStatus {
    quint64 totalBytes = 0;
    quint64 availableBytes = 0;
    int loadPercent = 0;
};
MemoryStatus readMemoryStatus(const QString &meminfoText);
// "###,###": whole number, thousands grouped, nothing for zero.
QString groupedOrEmpty(double value);

} // namespace kovantu::app
