/*
 * Shows the daily report for a period and opens its print window. The constructor lays out the
 * sections, and addBox enters each value box in boxes_ by name, which is how figures find their
 * box later. 조회 takes the two dates, runs the nine steps of DailyReportReader through viewRead_,
 * and showFigures writes the result into the boxes and book slots. 출력 checks the permission and
 * copies what the boxes then hold into the print window, without another read. Book slots grow
 * with the number of books and are not taken away again.
 */
#include "reports/daily/dailywindow.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/daterange.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/registerwindow.h"
#include "app/smallwindows.h"
#include "app/windowread.h"
#include "platform/apptitle.h"
#include "platform/db/database.h"
#include "platform/errors.h"
#include "reports/daily/dailyprint.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace kovantu::reports {

namespace {

QString u8(const char *text)
{
    // The captions are UTF-8 bytes in the source; a Latin-1 conversion, enough for the ASCII box
    // names, would garble the Korean.
    return QString::fromUtf8(text);
}

QLabel *caption(const QString &text, QWidget *parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(align);
    return l;
}

// A section of rows: a caption, then the named boxes in their columns ("" leaves a cell empty).
struct SectionRow {
    const char *caption;
    // Entry c goes into grid column c + 1, as column 0 holds the caption. An empty string is
    // skipped but still uses up its column.
    std::vector<const char *> boxes;
};

} // namespace

TDailyTrialBalance_f::TDailyTrialBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                                           QWidget *parent)
    : QWidget(parent), dm_(dm), folder_(folder), viewRead_(new app::WindowRead(dm.FDConnection1, this)), today_(today)
{
    setObjectName(QStringLiteral("TDailyTrialBalance_f"));
    // Closing the window deletes it, so a pointer to it must not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);

    ac_view = new QAction(u8("조회"), this);
    ac_view->setObjectName(QStringLiteral("ac_view"));
    ac_print = new QAction(u8("출력"), this);
    ac_print->setObjectName(QStringLiteral("ac_print"));
    ac_ext = new QAction(u8("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    connect(ac_view, &QAction::triggered, this, &TDailyTrialBalance_f::ac_viewExecute);
    connect(ac_print, &QAction::triggered, this, &TDailyTrialBalance_f::ac_printExecute);
    connect(ac_ext, &QAction::triggered, this, &QWidget::close);

    auto *period = new QGroupBox(u8("기간"), this);
    period->setObjectName(QStringLiteral("grp_period"));
    startdate = new QDateEdit(period);
    startdate->setObjectName(QStringLiteral("startdate"));
    enddate = new QDateEdit(period);
    enddate->setObjectName(QStringLiteral("enddate"));
    for (QDateEdit *e : {startdate, enddate}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The filter lets Enter move on from the date boxes; see eventFilter.
        e->installEventFilter(this);
    }
    btn_date = new QPushButton(QStringLiteral("..."), period);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setFixedWidth(28);
    auto *periodRow = new QHBoxLayout(period);
    periodRow->addWidget(startdate);
    periodRow->addWidget(caption(QStringLiteral("~"), period));
    periodRow->addWidget(enddate);
    periodRow->addWidget(btn_date);

    btn_view = app::actionButton(QStringLiteral("btn_view"), ac_view, this);
    btn_print = app::actionButton(QStringLiteral("btn_print"), ac_print, this);
    btn_ext = app::actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    auto *top = new QHBoxLayout;
    top->addWidget(period);
    top->addWidget(btn_view);
    top->addStretch(1);
    top->addWidget(btn_print);
    top->addWidget(btn_ext);

    // A grid section of a caption column and value columns with their headings.
    const auto section = [this](const QString &title, const QStringList &headings, const std::vector<SectionRow> &rows) {
        auto *g = new QGroupBox(title, this);
        auto *grid = new QGridLayout(g);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(2);
        // A heading followed by empty ones spans their columns too.
        for (int c = 0; c < headings.size(); ++c) {
            if (headings.at(c).isEmpty())
                continue;
            // In the detail section "수금(거래장)" is followed by one empty heading, so it spans two
            // columns, the count and the amount; "수금+수입" has none after it and spans one.
            int span = 1;
            while (c + span < headings.size() && headings.at(c + span).isEmpty())
                ++span;
            grid->addWidget(caption(headings.at(c), g, Qt::AlignCenter), 0, c + 1, 1, span);
        }
        // Headings take row 0 when there are any, so the rows of boxes start below them.
        int r = headings.isEmpty() ? 0 : 1;
        for (const SectionRow &row : rows) {
            grid->addWidget(caption(u8(row.caption), g), r, 0);
            for (size_t c = 0; c < row.boxes.size(); ++c)
                if (*row.boxes[c])
                    grid->addWidget(addBox(QString::fromLatin1(row.boxes[c]), g), r, int(c) + 1);
            ++r;
        }
        // The empty row after the last one takes up spare height, which keeps the rows together at
        // the top.
        grid->setRowStretch(r, 1);
        return g;
    };

    QGroupBox *customers = section(u8("거래처 채권/매무액"), {u8("채권금액"), u8("채무금액"), u8("채권-채무금액")},
                                   {{"매입처", {"edt_Ibond", "edt_Idebt", "edt_Isum1"}},
                                    {"매출처", {"edt_Obond", "edt_Odebt", "edt_Osum1"}},
                                    {"혼합처", {"edt_Mbond", "edt_Mdebt", "edt_Msum1"}},
                                    {"전체", {"edt_bond", "edt_debt", "edt_sum1"}}});

    // Every book gets a slot; the list scrolls when they do not fit.
    auto *books = new QGroupBox(u8("장부별 잔액"), this);
    auto *booksColumn = new QVBoxLayout(books);
    auto *scroll = new QScrollArea(books);
    scroll->setObjectName(QStringLiteral("sc_books"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent; the scroll area takes ownership in setWidget below. addSlot needs
    // both this widget and slotGrid_, so they are made before the first slot.
    slotArea_ = new QWidget;
    auto *slotColumn = new QVBoxLayout(slotArea_);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    slotGrid_ = new QGridLayout;
    slotColumn->addLayout(slotGrid_);
    // The stretch under the grid keeps a short list of slots at the top of the scroll area.
    slotColumn->addStretch(1);
    slotGrid_->setHorizontalSpacing(4);
    slotGrid_->setVerticalSpacing(2);
    // Fourteen slots exist from the start, as many as the print record has b_name and bank fields
    // for.
    for (int i = 0; i < 14; ++i)
        addSlot();
    scroll->setWidget(slotArea_);
    booksColumn->addWidget(scroll, 1);
    auto *total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(caption(u8("합계"), books));
    total->addWidget(addBox(QStringLiteral("ced_banksum"), books));
    booksColumn->addLayout(total);

    QGroupBox *deals = section(u8("거래"), {u8("건수"), u8("금액")},
                               {{"매출", {"edt_c9", "ced_9"}},
                                {"매입", {"edt_c11", "ced_11"}},
                                {"매출-매입", {"", "ced_maesum"}},
                                {"반품입고", {"edt_c10", "ced_10"}},
                                {"반품출고", {"edt_c12", "ced_12"}},
                                {"매출-반품입고", {"", "ced_maechul_banip"}},
                                {"매입-반품출고", {"", "ced_maeip_banchul"}},
                                {"수금", {"edt_c13", "ced_13"}},
                                {"지불", {"edt_c15", "ced_15"}},
                                {"수금-지불", {"", "ced_susum"}},
                                {"수금할인", {"edt_c14", "ced_14"}},
                                {"지불할인", {"edt_c16", "ced_16"}},
                                {"수금+수금할인", {"", "ced_sugum_suhal"}},
                                {"지불+지불할인", {"", "ced_jibul_jihal"}}});
    QGroupBox *cash = section(u8("금전출납"), {u8("건수"), u8("금액")},
                              {{"수입", {"edt_c17", "ced_17"}},
                               {"지출", {"edt_c18", "ced_18"}},
                               {"수입-지출", {"", "ced_suip_jichul"}}});
    QGroupBox *money = section(u8("입/출금"), {u8("건수"), u8("금액")},
                               {{"입금(수금+수입)", {"edt_c41", "ced_41"}},
                                {"출금(지불+지출)", {"edt_c42", "ced_42"}},
                                {"입금-출금", {"", "ced_ipgum_chulgum"}}});
    // The numbers follow the cells of DailyReportReader::byBookType: in the 현금 row, 19 and 27 are
    // followed by their sum edt_19_27, then 23 and 31 by edt_23_31.
    QGroupBox *detail = section(u8("입/출금 상세"),
                                {u8("수금(거래장)"), QString(), u8("수입(금전출납장)"), QString(), u8("수금+수입"),
                                 u8("지불(거래장)"), QString(), u8("지출(금전출납장)"), QString(), u8("지불+지출")},
                                {{"현금", {"edt_c19", "ced_19", "edt_c27", "ced_27", "edt_19_27", "edt_c23", "ced_23", "edt_c31", "ced_31", "edt_23_31"}},
                                 {"통장", {"edt_c20", "ced_20", "edt_c28", "ced_28", "edt_20_28", "edt_c24", "ced_24", "edt_c32", "ced_32", "edt_24_32"}},
                                 {"카드", {"edt_c21", "ced_21", "edt_c29", "ced_29", "edt_21_29", "edt_c25", "ced_25", "edt_c33", "ced_33", "edt_25_33"}},
                                 {"어음", {"edt_c22", "ced_22", "edt_c30", "ced_30", "edt_22_30", "edt_c26", "ced_26", "edt_c34", "ced_34", "edt_26_34"}}});
    QGroupBox *invoices = section(u8("세금계산서"), {u8("건수"), u8("공급가액"), u8("부가세"), u8("합계")},
                                  {{"매출", {"edt_c35", "ced_g35", "ced_v35", "ced_35"}},
                                   {"매입", {"edt_c36", "ced_g36", "ced_v36", "ced_36"}}});
    QGroupBox *bills = section(u8("계산서"), {u8("건수"), u8("합계")},
                               {{"매출", {"edt_c37", "ced_37"}}, {"매입", {"edt_c38", "ced_38"}}});
    QGroupBox *quotes = section(u8("견적/발주서"), {u8("건수"), u8("합계")},
                                {{"견적서", {"edt_c39", "ced_39"}}, {"발주서", {"edt_c40", "ced_40"}}});
    // Count boxes are narrower than amount boxes.
    for (auto &[name, b] : boxes_)
        if (name.startsWith(QLatin1String("edt_c")))
            b->setFixedWidth(60);

    auto *left = new QVBoxLayout;
    left->addWidget(customers);
    left->addWidget(books, 1);
    auto *middle = new QVBoxLayout;
    middle->addWidget(deals);
    middle->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(cash);
    right->addWidget(money);
    right->addWidget(invoices);
    right->addWidget(bills);
    right->addWidget(quotes);
    right->addStretch(1);
    auto *sections = new QHBoxLayout;
    sections->addLayout(left, 4);
    sections->addLayout(middle, 2);
    sections->addLayout(right, 3);

    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addLayout(sections, 1);
    column->addWidget(detail);

    // Receives both date boxes and stays hidden until btn_date opens it.
    PublicDate1_f1 = new app::TPublicDate1_f(startdate, enddate, this);
    PublicDate1_f1->setObjectName(QStringLiteral("PublicDate1_f1"));
    PublicDate1_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] { PublicDate1_f1->openUnder(btn_date); });
    startdate->setDate(today_);
    enddate->setDate(today_);
}

// Creates a box and enters it in boxes_. The name must be new: a second box of the same name would
// take over the entry, and the first would no longer be filled.
app::AmountBox *TDailyTrialBalance_f::addBox(const QString &name, QWidget *parent)
{
    auto *b = new app::AmountBox(parent);
    b->setObjectName(name);
    b->setEnabled(false);
    b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The constructor later gives the count boxes, whose names start with edt_c, a fixed width of
    // 60 instead.
    b->setMinimumWidth(96);
    // Read-only figures, yet as legible as any box.
    QPalette legible = b->palette();
    // A disabled box draws its text in the greyed Disabled colour; giving that group the Active
    // text colour keeps the figures dark.
    legible.setColor(QPalette::Disabled, QPalette::Text, legible.color(QPalette::Active, QPalette::Text));
    b->setPalette(legible);
    boxes_[name] = b;
    return b;
}

// Appends one slot and lays the whole grid out again, because a further slot can change the number
// of rows and with it the place of the others.
void TDailyTrialBalance_f::addSlot()
{
    const int i = int(slots_.size());
    // The label shows the slot's number until showFigures writes a book's name or clears it.
    auto *name = new QLabel(QString::number(i + 1), slotArea_);
    name->setObjectName(QStringLiteral("b_name%1").arg(i + 1));
    name->setMinimumWidth(60);
    app::AmountBox *amount = addBox(QStringLiteral("ced_bank%1").arg(i + 1), slotArea_);
    amount->setMinimumWidth(84);
    slots_.push_back({name, amount});
    // Qt does not show a child added to a widget that is already visible, so a slot added by a
    // later 조회 is shown here. Those made in the constructor appear with the window.
    if (slotArea_->isVisible()) {
        name->show();
        amount->show();
    }
    // Three columns filled top to bottom (1-5, 6-10, 11-14); more books make them longer.
    const int n = int(slots_.size());
    // (n + 2) / 3 is n / 3 rounded up, which keeps the slots within three columns: 14 slots give
    // 16 / 3 = 5 rows, 16 give 18 / 3 = 6.
    const int rows = std::max(5, (n + 2) / 3);
    for (const Slot &slot : slots_) {
        // removeWidget takes the label out of the layout without deleting it.
        slotGrid_->removeWidget(slot.name);
        slotGrid_->removeWidget(slot.amount);
    }
    for (int k = 0; k < n; ++k) {
        // A slot takes two grid columns, name then amount. With 5 rows, k = 7 goes to row 2, with
        // its name in column 2 and its amount in column 3.
        slotGrid_->addWidget(slots_[size_t(k)].name, k % rows, (k / rows) * 2);
        slotGrid_->addWidget(slots_[size_t(k)].amount, k % rows, (k / rows) * 2 + 1);
    }
}

// Null for a name that addBox has not entered.
app::AmountBox *TDailyTrialBalance_f::box(const QString &name) const
{
    const auto it = boxes_.find(name);
    return it == boxes_.end() ? nullptr : it->second;
}

// An unknown name reads as 0, the same as an empty figure, so a caller cannot tell the two apart.
double TDailyTrialBalance_f::value(const QString &name) const
{
    const app::AmountBox *b = box(name);
    return b ? b->value() : 0;
}

void TDailyTrialBalance_f::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done on the first show alone, so hiding and showing the window again keeps the dates the
    // user chose. Dates set from outside before that first show are replaced by today_.
    if (!shown_) {
        shown_ = true;
        setWindowTitle(u8("업무일보"));
        startdate->setDate(today_);
        enddate->setDate(today_);
        startdate->setFocus();
    }
}

bool TDailyTrialBalance_f::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && app::isEnterPress(event)) {
        focusNextChild();
        // Returning true keeps the Enter press from reaching the date box.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TDailyTrialBalance_f::showFigures(const DailyFigures &f)
{
    // at() throws if the reader knows a box that the constructor did not create, so dailyBoxNames
    // and the sections must agree.
    for (const auto &[name, v] : f.boxes)
        boxes_.at(name)->setValue(v);
    // Slots are added when there are more books than before. With fewer books they stay and are
    // emptied below: after 16 books, a 조회 that finds 12 leaves slots 13 to 16 blank.
    if (slots_.size() < f.books.size()) {
        while (slots_.size() < f.books.size())
            addSlot();
        // Applies the layout now instead of at the next pass of the event loop, so the new slots
        // have their places at once.
        slotArea_->layout()->activate();
    }
    // Every box and slot is written, those of steps not run and slots of no book with 0 and an
    // empty name: nothing of a former 조회 stays (a deleted book's name and amount above all).
    for (size_t i = 0; i < slots_.size(); ++i) {
        const bool read = i < f.books.size();
        slots_[i].name->setText(read ? f.books[i].name : QString());
        slots_[i].amount->setValue(read ? f.books[i].balance : 0);
    }
    // bankSum is not among f.boxes, so it is written on its own.
    boxes_.at(QStringLiteral("ced_banksum"))->setValue(f.bankSum);
}

void TDailyTrialBalance_f::ac_viewExecute()
{
    // The steps read before a failing one are shown with it.
    struct Read {
        DailyFigures figures;
        std::optional<db::DbError> failure;
    };
    std::optional<Read> read;
    try {
        // The dates are copied before the read begins, and the lambda touches no widget; it works
        // on the reader and hands its result back as a Read.
        read = viewRead_->run<Read>([start = startdate->date(), end = enddate->date()](db::Database &db) {
            DailyReportReader reader(db, start, end);
            app::GaugeScope gauge(DailyReportReader::kSteps);
            Read r;
            for (int step = 1; step <= DailyReportReader::kSteps; ++step) {
                try {
                    reader.run(step);
                } catch (const db::ReadCancelled &) {
                    // Handlers are tried in order, so a cancelled read leaves here and is not kept
                    // as the failure of a step.
                    throw;
                } catch (const db::DbError &e) {
                    // The remaining steps are skipped. If step 4 fails, the figures of steps 1 to
                    // 3 are kept and the boxes of the later ones stay 0.
                    r.failure = e;
                    break;
                }
                gauge.step();
            }
            // A copy, since figures() refers to a member of the reader, which ends with this
            // lambda.
            r.figures = reader.figures();
            return r;
        });
    } catch (const db::DbError &e) {
        // An error that leaves the read itself brings no figures, so the boxes keep what they
        // showed before.
        app::showReadFailure(this, u8("업무일보를 읽지 못했습니다."), e);
        return;
    }
    if (!read)
        return; // cancelled or replaced: the boxes stay
    // The figures are written before the message appears, so the user sees what could be read
    // along with the reason the rest is missing.
    showFigures(read->figures);
    if (read->failure)
        app::showReadFailure(this, u8("업무일보를 읽지 못했습니다."), *read->failure);
}

void TDailyTrialBalance_f::ac_printExecute()
{
    try {
        // A UserError thrown here ends the action before the print window is created.
        app::CheckPermission(dm_, QStringLiteral("da_rptdaily_p"));
    } catch (const UserError &e) {
        QMessageBox::warning(this, applicationTitle(), e.message());
        return;
    }
    TDalyTrialBalancePRT1_frm print(dm_, folder_, app::programMainWindow());
    // Filled before exec, while the window is still hidden, so the record is just stored and no
    // pages are built yet.
    print.FillDailyPrintData(dailyPrintDataOf(*this, dm_.setting(QStringLiteral("my_name"))));
    QApplication::processEvents();
    print.exec();
}

void registerDailyReportWindows()
{
    app::registerWindow(QStringLiteral("TDailyTrialBalance_f"), [](app::Tmain_f &m) {
        // The window gets no parent here, and its date is the one nowdate holds when the factory
        // runs.
        return new TDailyTrialBalance_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace kovantu::reports
