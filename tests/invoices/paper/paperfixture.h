/*
 * Opens a tax invoice or bill window on a test database and drives it as a user would, by box
 * name, keys and focus. Much passes through process-wide state: open() puts the caller and mode in
 * app::callerTags before it builds the window, the fakes enter themselves as pick windows under a
 * class name, and the recorder installs itself as the output. A test therefore prepares settings,
 * fakes and recorder first, then calls open(), acts, and reads boxes, tables or recorded pages.
 */
#pragma once

// A business with its settings, a customer and deals for the paper window tests, a recorder in
// place of the preview and the printer, and fakes of a register and a ledger.

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "deals/ledgers/ledgerview.h"
#include "invoices/paper/invoiceoutput.h"
#include "invoices/paper/invoiceviews.h"
#include "invoices/paper/paperform.h"
#include "platform/db/query.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// GoogleTest finds PrintTo through the namespace of its argument, so it must sit in Qt's own,
// which these macros open when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kovantu::test {

// Only one should be in place at a time. The destructor clears the entry, because the fixture's
// window outlives a recorder that is local to a test.
class RecordingInvoiceOutput : public invoices::PaperInvoiceOutput {
public:
    struct Shown {
        bool printed = false;
        QString callerMode;
        invoices::PaperInvoicePrintData data;
    };
    RecordingInvoiceOutput() { invoices::setPaperInvoiceOutput(this); }
    ~RecordingInvoiceOutput() override { invoices::setPaperInvoiceOutput(nullptr); }
    void preview(invoices::PaperInvoicePage &page, QWidget *) override { record(page, false); }
    void print(invoices::PaperInvoicePage &page) override { record(page, true); }
    std::vector<Shown> shown;

private:
    // Copies the caller mode and the page's data at the moment of the call, since the tag is
    // global and can change; tests read both after the window has closed.
    void record(const invoices::PaperInvoicePage &page, bool printed)
    {
        shown.push_back({printed, app::callerTags.PrintCallerMode, page.data()});
    }
};

// A test fills row and rows before it opens a window in grid mode; an empty row means nothing is
// selected. Destroy one fake before making another with the same class name, or the older
// destructor clears the newer entry.
class FakeRegister : public QWidget, public invoices::InvoiceRegisterView {
public:
    explicit FakeRegister(const QString &className) : className_(className)
    {
        app::setPickWindow(className, this);
    }
    ~FakeRegister() override { app::setPickWindow(className_, nullptr); }
    std::optional<invoices::RegisterDocRow> selectedDocument() const override { return row; }
    std::vector<invoices::RegisterItemRow> items() const override { return rows; }
    void dbRefresh() override { ++refreshes; }
    std::optional<invoices::RegisterDocRow> row;
    std::vector<invoices::RegisterItemRow> rows;
    int refreshes = 0;

private:
    QString className_;
};

// The class name follows from the kind, so ledgers of different kinds can be in place together. A
// deal counts as having details as soon as clicked is set.
class FakeLedger : public QWidget, public ledgers::LedgerView {
public:
    FakeLedger(ledgers::LedgerKind kind) : kind_(kind) { app::setPickWindow(ledgers::ledgerClassName(kind), this); }
    ~FakeLedger() override { app::setPickWindow(ledgers::ledgerClassName(kind_), nullptr); }
    ledgers::LedgerKind ledgerKind() const override { return kind_; }
    std::optional<ledgers::ClickedDeal> clickedDeal() const override { return clicked; }
    bool clickedDealHasDetails() const override { return clicked.has_value(); }
    std::optional<ledgers::LedgerCustomer> customerBlock() const override { return customer; }
    void refocus() override {}
    void resetAndRefill() override {}
    QWidget *ledgerWidget() override { return this; }
    void WriteContentsToGrid() override {}
    std::optional<ledgers::ClickedDeal> clicked;
    std::optional<ledgers::LedgerCustomer> customer;

private:
    ledgers::LedgerKind kind_;
};

class PaperFixture : public ::testing::Test {
protected:
    PaperFixture()
    {
        dm.FDConnection1.open(t.settings());
        setSettings({{"my_saup", "123-45-67890"},
                     {"my_name", "코반투상사"},
                     {"my_daepyo", "김대표"},
                     {"my_add1", "서울특별시 중구 세종대로 110"},
                     {"my_add2", "3층"},
                     {"my_uptae", "도소매"},
                     {"my_jongmok", "공구"},
                     {"ki_total_handle", "반올림"},
                     {"ki_vat_handle", "반올림"},
                     {"se_calc", "세액별도"},
                     {"se_youngsu", "영수"},
                     {"se_bun", "인쇄함"},
                     {"se_date", "인쇄함"},
                     {"se_memo_prn", "인쇄함"},
                     {"se_bring", "LIST"},
                     {"se_taxpreview", "미리보기"},
                     {"se_texpaper", "가용지"}});
        app::callerTags = {};
    }
    // The window goes first, while dm and its connection still exist.
    ~PaperFixture() override
    {
        window.reset();
        app::callerTags = {};
    }

    db::Database &db() { return dm.FDConnection1; }
    // Stores the values and then has dm take them up. A call may name just the settings it
    // changes; the tests make it before open().
    void setSettings(const app::SettingValues &values)
    {
        app::updateSettings(db(), values);
        dm.InfoSetting();
    }

    // A deal header with goods lines of the given tax letters, as the deal entry holds it.
    app::DealEntryState deal(const std::vector<std::pair<QString, double>> &lines, const QString &kind = "A")
    {
        const int customer = test::addCustomer(db(), QStringLiteral("C%1").arg(++customers_), 0);
        app::DealEntryState s;
        s.dte_date = QStringLiteral("2025-12-31");
        s.mae_gerae = kind;
        // Just the customer and the header reach the database; the goods lines live in the
        // returned state, which open() receives by pointer.
        s.MaSelectNO = test::addDealHeader(db(), kind, customer, 0, s.dte_date);
        s.cu_no = customer;
        s.edt_customer = QStringLiteral("받는상사");
        s.med_saupcode = QStringLiteral("220-81-62517");
        s.edt_name = QStringLiteral("받는상사");
        s.edt_daepyo = QStringLiteral("박상무");
        s.edt_add1 = QStringLiteral("부산광역시 해운대구");
        int n = 0;
        for (const auto &[letter, amount] : lines) {
            app::GoodsLine g;
            g.pummyung = QStringLiteral("품목%1").arg(++n);
            g.su = 1;
            g.dan = amount;
            g.gum = amount;
            g.vat = letter == QLatin1String("O") || letter == QLatin1String("I") ? amount / 10 : 0;
            g.sum = g.gum + g.vat;
            g.prvat = letter;
            s.maGrid1TV1.push_back(g);
        }
        return s;
    }

    // Destroys the previous window first, so a reference from an earlier call is dead afterwards.
    // The fixed date 2025-12-31 is what yields serials of 2512.
    invoices::PaperInvoiceForm &open(bool bill, const QString &caller, const QString &mode = "button",
                                     const app::DealEntryState *from = nullptr)
    {
        window.reset();
        app::callerTags.EdocCaller = caller;
        app::callerTags.InvoiceEntryMode = mode;
        if (bill)
            window = std::make_unique<invoices::TTaxE_f>(dm, app::ProgramFolder(), QDate(2025, 12, 31), nullptr, from);
        else
            window = std::make_unique<invoices::TTax_f>(dm, app::ProgramFolder(), QDate(2025, 12, 31), nullptr, from);
        window->show();
        activate();
        return *window;
    }
    // A message box can take the activation away, and a box gets the keyboard focus only in an
    // active window.
    void activate()
    {
        if (window && window->isVisible() && !window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
    }
    QLineEdit *box(const char *name)
    {
        auto *e = window->findChild<QLineEdit *>(QLatin1String(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    QString text(const char *name) { return box(name)->text(); }
    // Types into a box and leaves it, as a user does with Tab.
    void type(const char *name, const QString &value)
    {
        activate();
        QLineEdit *e = box(name);
        e->setFocus();
        e->selectAll();
        // Korean text is inserted over the selection, as keyClicks is meant for plain key
        // characters. An empty value types nothing and leaves the old text.
        if (std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() > 0x7F; }))
            e->insert(value);
        else
            QTest::keyClicks(e, value);
        // Moving the focus away is what makes the window compute the line and its totals.
        window->findChild<QWidget *>(QStringLiteral("memo_bigo"))->setFocus();
        QApplication::processEvents();
    }
    // The digit boxes read from the highest place down, blanks dropped.
    QString digits(const char *stem, int count)
    {
        QStringList out;
        for (int k = count; k >= 1; --k) {
            const QString t = box(QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(k).toLatin1().constData())->text();
            if (!t.isEmpty())
                out << t;
        }
        return out.join(QLatin1Char(' '));
    }
    int rows(const char *sql) { return db::scalarInt(db(), QString::fromUtf8(sql)); }

    // The order matters: t is ready when dm opens its connection, and members are destroyed from
    // the last up, so dm goes before the database does.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    std::unique_ptr<invoices::PaperInvoiceForm> window;
    int customers_ = 0;
};

} // namespace kovantu::test
