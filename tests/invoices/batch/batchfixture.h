/*
 * Gives each test its own database, a stored business and short helpers that write customers,
 * deals and discounts straight into the tables. A test typically adds deals, calls inquire to get
 * rows for a window and a period, then hands those rows and a RecordingHost to a BatchRun.
 * Afterwards it reads the tables with count and text, and the host's boxes and counters, to see
 * what the run did. The connection must be open and the settings stored before anything is loaded,
 * which the constructor takes care of.
 */
#pragma once

// A business with its settings and the deal lines the batch tests build, and a host that
// records what a run shows instead of showing it.

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "invoices/batch/batchrun.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// Declared in Qt's own namespace because GoogleTest finds PrintTo through the argument's
// namespace; a failed comparison then shows readable text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kovantu::test {

using namespace kovantu::invoices::batch;

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Every box a run shows, in order, with its kind; answers the questions with `yes`.
class RecordingHost : public BatchRunHost {
public:
    // The kind is the name of the host method that was called, so one list keeps the order across
    // different kinds of box.
    struct Box {
        QString kind, text;
    };
    std::vector<Box> boxes;
    bool yes = true;
    QString state = QStringLiteral("Setting");
    int refreshes = 0, notices = 0, checks = 0;
    std::vector<invoices::BatchPrintRow> printed;
    // The hooks run inside the host call, on the caller's stack, so a test can act in the middle
    // of a run, for example to cancel it or to look at the database at that moment.
    std::function<void()> onEvents;  // each processEvents
    std::function<void()> onRefresh; // each refreshOpener
    std::function<void(const QString &)> onInform;

    void inform(const QString &t) override
    {
        // Recorded before the hook runs, so a hook that looks at the boxes already finds this one.
        boxes.push_back({"inform", t});
        if (onInform)
            onInform(t);
    }
    void message(const QString &t) override { boxes.push_back({"message", t}); }
    void error(const QString &t) override { boxes.push_back({"error", t}); }
    bool confirm(const QString &t) override
    {
        boxes.push_back({"confirm", t});
        return yes;
    }
    QString elecTaxState() override { return state; }
    void processEvents() override
    {
        if (onEvents)
            onEvents();
    }
    void rowChanged(int) override {}
    void refreshOpener() override
    {
        ++refreshes;
        if (onRefresh)
            onRefresh();
    }
    void serviceNotice(const QString &) override { ++notices; }
    void printDocument(const invoices::BatchPrintRow &row, bool) override { printed.push_back(row); }
    // Lets the run go on and only counts that it was asked.
    bool userInfoCheck() override
    {
        ++checks;
        return true;
    }
    // Returns at once, so a run that pauses does not slow the tests down.
    void pause(int) override {}
    void running(bool) override {}

    QStringList texts(const QString &kind) const
    {
        QStringList out;
        for (const Box &b : boxes)
            if (b.kind == kind)
                out << b.text;
        return out;
    }
};

class BatchFixture : public ::testing::Test {
protected:
    // The settings are written first and InfoSetting is called after them, on the connection
    // opened here. The caller tags live outside the fixture, so they are cleared here and again in
    // the destructor to keep one test's tags out of the next.
    BatchFixture()
    {
        dm.FDConnection1.open(t.settings());
        app::updateSettings(db(), {{"my_saup", "123-45-67890"},
                                   {"my_name", u("코반투상사")},
                                   {"my_daepyo", u("김대표")},
                                   {"my_add1", u("서울특별시 중구 세종대로 110")},
                                   {"my_add2", ""},
                                   {"my_uptae", u("도소매")},
                                   {"my_jongmok", u("공구")},
                                   {"my_damdang", u("이담당")},
                                   {"my_email", "me@kovantu.test"},
                                   {"my_tel", "02-111-2222"},
                                   {"se_youngsu", u("영수")},
                                   {"ki_orderby", u("코드순")},
                                   {"se_bun", u("인쇄함")},
                                   {"se_date", u("인쇄함")},
                                   {"se_memo_prn", u("인쇄함")},
                                   {"se_taxpreview", u("미리보기")},
                                   {"se_texpaper", u("가용지")}});
        dm.InfoSetting();
        app::callerTags = {};
    }
    ~BatchFixture() override { app::callerTags = {}; }

    db::Database &db() { return dm.FDConnection1; }

    // Returns the new cu_no. The name also serves as cu_nick, and both balances start at 0.
    int customer(const QString &code, const QString &name, const QString &saup = "220-81-62517")
    {
        return db::insertReturningKey(
            db(),
            "insert into customer (cu_code, cu_name, cu_nick, cu_saupcode, cu_daepyo, cu_cadd1, cu_cadd2, cu_uptae,"
            " cu_jongmok, cu_subcode, cu_cudamdang, cu_handphon, cu_email, cu_won, cu_nowwon) values (:code, :name,"
            " :name, :saup, :boss, :add1, '', :uptae, :jong, '', :dam, '010-1111-2222', 'buyer@test.kr', 0, 0)",
            "cu_no",
            {{"code", code}, {"name", name}, {"saup", saup}, {"boss", u("박사장")}, {"add1", u("부산시 해운대구 1")},
             {"uptae", u("서비스")}, {"jong", u("유통")}, {"dam", u("최과장")}});
    }
    // A deal header of the kind with one goods line of that tax type and name (null: none; an
    // empty text is stored as such, as the deal entry does).
    int deal(int cu, const QString &kind, const QString &date, const QString &vat, const QString &name, double sum)
    {
        // The header comes first because its key goes into ch_dno of the line.
        const int header = addDealHeader(db(), kind, cu, sum, date);
        line(header, cu, kind, date, vat, name, sum);
        return header;
    }
    // Adds a goods line under an existing header and leaves the header's own sum as it was passed
    // to addDealHeader. The whole sum is stored as ch_salegum with a tax of 0, so a split such as
    // 550 into 500 and 50 has to come from the inquiry and not from the stored lines.
    void line(int header, int cu, const QString &kind, const QString &date, const QString &vat, const QString &name,
              double sum)
    {
        db::execWrite(db(),
                      "insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_vat, ch_pr_code,"
                      " ch_pr_pummyung, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum) values (:date, :dno,"
                      " :kind, :cu, :vat, 'P1', :name, 1, :sum, :gum, :tax, :sum)",
                      {{"date", date}, {"dno", header}, {"kind", kind}, {"cu", cu}, {"vat", vat},
                       {"name", name.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(name)},
                       {"sum", sum}, {"gum", sum}, {"tax", 0.0}});
    }
    // A header without goods lines. The total is given as a positive number, and the inquiry takes
    // it off.
    int discount(int cu, const QString &kind, const QString &date, double total)
    {
        return addDealHeader(db(), kind, cu, total, date);
    }

    static BatchCriteria period(const QString &start, const QString &end, BatchSide side = BatchSide::Sale)
    {
        BatchCriteria c;
        c.side = side;
        c.start = start;
        c.end = end;
        return c;
    }
    static const BatchWindowKind &window(bool bill, bool electronic = true)
    {
        return batchWindowKind(bill ? invoices::DocumentKind::Bill : invoices::DocumentKind::TaxInvoice,
                               electronic ? BatchMedium::Electronic : BatchMedium::Paper);
    }
    // The date is the one put on each row as its document date; it does not limit which deals are
    // found, as the criteria do that.
    std::vector<BatchRow> inquire(const BatchWindowKind &w, const BatchCriteria &c, QDate date = QDate(2024, 7, 31))
    {
        return LoadBatchRows(db(), w, c, {date, u("영수"), u("코드순")});
    }

    int count(const QString &sql, const db::Params &p = {}) { return db::scalarInt(db(), sql, p); }
    QString text(const QString &sql, const db::Params &p = {}) { return db::scalarText(db(), sql, p); }

    // Declared before dm, so it is built first and destroyed last: the connection in dm is gone
    // before the database under it is.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
};

} // namespace kovantu::test
