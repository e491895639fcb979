/*
 * Gives the statement tests a database with a business, an employee and made-up deals, and stands
 * in for every way a statement leaves the program. StatementFixture opens the database, writes the
 * settings and inserts headers and lines directly by SQL. The code under test then delivers into
 * RecordingOutput, or into the hook made by recordTemplateJobs, and the test reads back what
 * arrived there and which headers carry the flag. The output pointer and the caller tags are
 * shared by the whole process, so they are reset when their owner goes. The free functions at the
 * end act as a second computer, look into layouts and make a stamp image.
 */
#pragma once

// A business, its customers and deals for the statement tests, written the way the deal save
// writes them (the database moves the balances), and a recorder in place of the preview and the
// printer.

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "documents/statements/bandstatement.h"
#include "documents/statements/myungse.h"
#include "documents/statements/statementdispatch.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// GoogleTest finds PrintTo through the namespace of the argument's type, so it must stand in
// QString's own, which these macros supply. Failed comparisons then show readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kovantu::test {

// What the print step showed or printed.
class RecordingOutput : public statements::StatementOutput {
public:
    // Everything is held by value, so a test can look at it after the layout and the issue are
    // gone.
    struct Shown {
        QString window;    // Tmyungse5_f / Tmyungse2_f
        bool printed = false;
        QString callerMode; // PrintCallerMode while it was shown
        statements::BandStatement statement;
    };
    // The constructor puts this object in as the output and the destructor leaves none, whichever
    // was set before. Use one recorder at a time: a second would replace the first and, when it
    // goes, leave nothing registered.
    RecordingOutput() { statements::setStatementOutput(this); }
    ~RecordingOutput() override { statements::setStatementOutput(nullptr); }

    void preview(const statements::BandStatementLayout &doc, QWidget *) override { record(doc, false); }
    void print(const statements::BandStatementLayout &doc) override
    {
        // Recorded before the failure is thrown, so a print that failed also has an entry in
        // shown.
        record(doc, true);
        if (failPrint)
            throw std::runtime_error("the printer is out of paper");
    }

    std::vector<Shown> shown;
    bool failPrint = false;
    // Runs within the output call, for direct prints as well, and the preview counts as closed
    // when it returns. Whatever it refers to must live until it is replaced or set to nullptr.
    std::function<void()> whileShown; // what happens while the preview is open

private:
    void record(const statements::BandStatementLayout &doc, bool printed)
    {
        // The caller mode is a global that later steps may change, so it is copied at this moment.
        // The entry is added before the callback runs, which can therefore already see it.
        shown.push_back({doc.className(), printed, app::callerTags.PrintCallerMode, doc.statement()});
        if (whileShown)
            whileShown();
    }
};

// In place of the template statement window: a made statement that only keeps its job.
class RecordedTemplate : public statements::MadeStatement {
public:
    explicit RecordedTemplate(bool print) : print_(print) {}
    bool printsAtOnce() const override { return print_; }
    // Nothing to do: the job was kept when the statement was made, so a test sees it even if
    // delivery never comes.
    void deliver() override {}

private:
    bool print_;
};
// Builds a function to put into the templateStatement hook. It passes each job to keep and returns
// a statement that reports direct printing only for PrintAtOnce.
inline std::function<std::unique_ptr<statements::MadeStatement>(const statements::TemplateStatementJob &)>
recordTemplateJobs(std::function<void(const statements::TemplateStatementJob &)> keep)
{
    return [keep](const statements::TemplateStatementJob &j) -> std::unique_ptr<statements::MadeStatement> {
        keep(j);
        return std::make_unique<RecordedTemplate>(j.method == app::PrintMethod::PrintAtOnce);
    };
}

class StatementFixture : public ::testing::Test {
protected:
    // The order counts: the database must be open before settings are written, and the employee
    // must exist before it is selected by its code. Layout "0" with a preview is the starting
    // point that tests change with setSettings.
    StatementFixture()
    {
        dm.FDConnection1.open(t.settings());
        setSettings({{"my_saup", "123-45-67890"},
                     {"my_name", "코반투상사"},
                     {"my_daepyo", "김대표"},
                     {"my_add1", "서울특별시 중구 세종대로 110"},
                     {"my_add2", "3층"},
                     {"my_uptae", "도소매"},
                     {"my_jongmok", "공구"},
                     {"ga_newpaper", "0"},
                     {"ga_preview", "미리보기"},
                     {"ga_top1", "10"},
                     {"ga_left1", "10"},
                     {"ga_gerae_message", "항상 감사합니다."},
                     {"ga_gerae_message2", "입금계좌 국민 000-00"},
                     {"ga_pr_code", app::printWord(false)},
                     {"ga_pr_dan", app::printWord(true)},
                     {"ga_pr_gum", app::printWord(true)},
                     {"ga_sum", "공급가액"},
                     {"ga_dang", app::printWord(true)},
                     {"ga_misu", app::printWord(true)},
                     {"ga_hyun", app::printWord(true)},
                     {"ki_sosu_su", "0"},
                     {"ki_sosu_dan", "0"}});
        employee = db::insertReturningKey(db(),
                                          QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_specification)"
                                                         " values ('clerk', '이사원', 'I', 'Y')"),
                                          QStringLiteral("da_no"));
        dm.EmployeeSetting(QStringLiteral("clerk"));
        app::callerTags = {};
    }
    ~StatementFixture() override { app::callerTags = {}; }

    db::Database &db() { return dm.FDConnection1; }
    // Writes the values and then refreshes the data module, because settings() builds its result
    // from dm.InfoData1 and would otherwise return the old ones.
    void setSettings(const app::SettingValues &values)
    {
        app::updateSettings(db(), values);
        dm.InfoSetting();
    }
    app::Settings settings() const { return app::Settings(dm.InfoData1); }

    // A customer with its particulars and an opening balance; the deals written afterwards move
    // its present balance as the database does.
    int customer(const QString &name, double opening)
    {
        // The code counts up from C1 in each test, so customers may share a name. The deal entry
        // tests rely on the first one being C1.
        const int c = addCustomer(db(), QStringLiteral("C%1").arg(++customers_), opening);
        db::exec(db(),
                 QStringLiteral("update customer set cu_name = :n, cu_nick = :n, cu_saupcode = '220-81-62517',"
                                " cu_daepyo = '박상무', cu_cadd1 = '부산광역시 해운대구 센텀로 1', cu_cadd2 = '2동',"
                                " cu_uptae = '제조', cu_jongmok = '기계', cu_tel1 = '051-000-1111', cu_tel2 = ''"
                                " where cu_no = :c"),
                 {{"n", name}, {"c", c}});
        return c;
    }
    // The flag starts as "N", so a "Y" seen later was written by the code under test. Headers
    // given the same maech form a group; kind and total are stored as passed, with no sign change
    // for returns.
    int header(const QString &kind, int cu, double total, const QString &maech = {}, const QString &memo = {},
               const QString &date = QStringLiteral("2024-10-30"))
    {
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into maechul_sum (cs_date, cs_cu_no, cs_da_no, cs_salesum, cs_gbcode_first,"
                           " cs_maech, cs_memo, cs_myung) values (:d, :cu, :da, :s, :k, :m, :memo, 'N')"),
            QStringLiteral("cs_no"),
            {{"d", date}, {"cu", cu}, {"da", employee}, {"s", total}, {"k", kind}, {"m", maech}, {"memo", memo}});
    }
    int line(int header, int cu, const QString &kind, const QString &name, double su, double dan,
             const QString &spec = QStringLiteral("10mm"), const QString &unit = QStringLiteral("EA"))
    {
        // Tax is a tenth on top: quantity 1 at 2000 gives amount 2000, tax 200 and sum 2200. The
        // header's total is not touched, so the caller has to supply one that fits.
        const double gum = su * dan;
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, ch_pr_code,"
                           " ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, ch_salevat,"
                           " ch_salesum) values ('2024-10-30', :h, :k, :cu, 0, :code, :name, :spec, :unit, :su, :dan,"
                           " :gum, :vat, :sum)"),
            QStringLiteral("ch_no"),
            {{"h", header}, {"k", kind}, {"cu", cu}, {"code", QStringLiteral("P%1").arg(++lines_)}, {"name", name},
             {"spec", spec}, {"unit", unit}, {"su", su}, {"dan", dan}, {"gum", gum}, {"vat", gum / 10},
             {"sum", gum * 1.1}});
    }
    // A sale of n lines, line i (1-based) of quantity 1 at i × 1 000.
    int saleOfLines(int cu, int n, const QString &maech = {})
    {
        // The header is written before its lines because they need its key, so the total is worked
        // out first. For n = 2 it is 1100 + 2200 = 3300, the same as the sums of the two lines.
        double total = 0;
        for (int i = 1; i <= n; ++i)
            total += i * 1100.0;
        const int h = header(QStringLiteral("A"), cu, total, maech);
        for (int i = 1; i <= n; ++i)
            line(h, cu, QStringLiteral("A"), QStringLiteral("품목%1").arg(i), 1, i * 1000.0);
        return h;
    }
    QString myung(int header)
    {
        return db::scalarText(db(), QStringLiteral("select cs_myung from maechul_sum where cs_no = :h"), {{"h", header}});
    }

    // Reads a statement's content directly, without going through issueStatement or the recorder,
    // for tests that look only at what is on the pages.
    statements::BandStatement read(int selectNo, statements::BandLayout layout = statements::BandLayout::Myungse5,
                                   const QString &mode = QStringLiteral("DealManagement_Preview"),
                                   const std::optional<statements::ReceiverEdits> &edits = std::nullopt)
    {
        return statements::readBandStatement(db(), settings(), layout, mode, selectNo, edits);
    }

    // Declared before dm because members are destroyed in reverse order: the connection goes first
    // and the test database after it.
    TestDatabase t;
    app::Tdbmdl_f dm;
    int employee = 0;

private:
    int customers_ = 0;
    int lines_ = 0;
};

// Another computer edits the deal's memo, giving up after its lock timeout; true when it wrote.
inline bool otherComputerEditsDeal(db::Database &other, int deal)
{
    // The result is false for any database error, not only for a lock that was not released within
    // the timeout of 1. Other exceptions pass through.
    try {
        db::withPreparedTransaction(
            other,
            [&] {
                db::execWrite(other, QStringLiteral("update maechul_sum set cs_memo = '다른 컴퓨터' where cs_no = :h"),
                              {{"h", deal}});
            },
            1);
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

// The first item of that name (and copy) on a page; a default item when there is none.
inline statements::DrawItem itemNamed(const std::vector<statements::DrawItem> &items, const QString &name, int copy = 0)
{
    for (const statements::DrawItem &i : items)
        if (i.name == name && i.copy == copy)
            return i;
    return {};
}

// Columns run from 0 to 5: number, text, quantity, price, amount, tax. A row past the end gives
// "(none)", so a test on a short page fails with a readable difference; the column is not checked.
inline QString rowCell(const statements::BandPage &page, int row, int column)
{
    if (row >= int(page.rows.size()))
        return QStringLiteral("(none)");
    const statements::BandRow &r = page.rows[size_t(row)];
    const QString *cells[] = {&r.no, &r.text, &r.quantity, &r.price, &r.amount, &r.vat};
    return *cells[column];
}

// A stamp as the settings window stores it: a JPEG.
inline QByteArray stampJpeg()
{
    // A new QImage holds undefined pixels, so it is filled before the ring is drawn. The format
    // has no transparency, which JPEG could not store.
    QImage stamp(120, 120, QImage::Format_RGB32);
    stamp.fill(Qt::white);
    QPainter p(&stamp);
    p.setPen(QPen(QColor(200, 0, 0), 8));
    p.drawEllipse(10, 10, 100, 100);
    // The painter must be finished before the image is saved, so that all drawing is in it.
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stamp.save(&buffer, "JPEG", 100);
    return jpeg;
}

} // namespace kovantu::test
