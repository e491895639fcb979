// Writers of deal rows on two computers at once: the rows the present-value triggers change are
// taken in one order, so two writers naming the same rows in opposite orders never deadlock.

#include "deals/entry/batchpayment.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/ledgers/dealtrash.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

using namespace kovantu;
using namespace kovantu::app;
using namespace kovantu::test;

namespace {

const DealStamp kDay = DealStamp::of(QDate(2026, 12, 1), QStringLiteral("tester"));

DealEntryState goodsDeal(int customer, const std::vector<int> &products)
{
    DealEntryState s;
    s.WorkKind = QStringLiteral("DealSale");
    s.dte_date = QStringLiteral("2026-12-01");
    s.cu_no = customer;
    s.edt_cucode = QStringLiteral("C%1").arg(customer);
    s.edt_customer = s.edt_cucode;
    s.mae_gerae = QStringLiteral("A");
    s.su_gerae = QStringLiteral("E");
    s.hal_gerae = QStringLiteral("G");
    for (int p : products) {
        GoodsLine l;
        l.prno = p;
        l.code = QStringLiteral("P%1").arg(p);
        l.pummyung = l.code;
        l.su = 1;
        l.dan = 1000;
        l.gum = 1000;
        l.vat = 100;
        l.sum = 1100;
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
    }
    SumGoodsLines(s);
    return s;
}

BatchPaymentRow collection(int customer, int book)
{
    BatchPaymentRow r;
    r.date = QStringLiteral("2026-12-01");
    r.cu_no = customer;
    r.bo_no = book;
    r.amount = 500;
    return r;
}

// One computer's write on a connection of its own, and when it ended.
struct Computer {
    std::thread thread;
    std::atomic<qint64> finished{-1};
    std::string failure;

    void run(const db::ConnectionSettings &settings, std::function<void(db::Database &)> write,
             const QElapsedTimer &clock)
    {
        thread = std::thread([this, settings, write, &clock] {
            try {
                db::Database d(QStringLiteral("computer-") + QUuid::createUuid().toString());
                d.open(settings);
                write(d);
            } catch (const std::exception &e) {
                failure = e.what();
            }
            finished = clock.elapsed();
        });
    }
};

struct Business {
    TestDatabase t;
    db::Database &db = t.db();
    int cuA = addCustomer(db, "A", 0), cuB = addCustomer(db, "B", 0);
    int cuC = addCustomer(db, "C", 0), cuD = addCustomer(db, "D", 0);
    int p1 = addProduct(db, "P1", 100), p2 = addProduct(db, "P2", 100);
    int b1 = addBook(db, "B1", 0), b2 = addBook(db, "B2", 0);
    int header = 0; // a stored or trashed header a case works on
};

struct Case {
    const char *what;
    // What the business holds before (a stored deal to move, a trashed one to restore).
    std::function<void(Business &, db::Database &)> before;
    // The two writes: the first names the rows in one order, the second in the other.
    std::function<void(Business &, db::Database &)> first, second;
    // The gate keys ("P" product or "B" book, customer, key) where each write stops after its
    // first row.
    std::function<std::vector<std::tuple<QString, int, int>>(Business &)> gates;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

class LockOrder : public ::testing::TestWithParam<Case> {};

// A gate holds each write after its first line or money row (after that row's own trigger took
// the product or book) until both writes got that far. Without one order of taking rows, each
// then holds a row the other waits for, and one waits until the engine's deadlock check (ten
// seconds) or its lock timeout gives up.
TEST_P(LockOrder, TwoWritesTakingTheSameRowsInOppositeOrdersBothFinishWithinASecond)
{
    const Case &c = GetParam();
    Business b;
    if (c.before)
        c.before(b, b.db);
    db::execDirect(b.db, QStringLiteral("create table lock_gate (g_kind varchar(1) not null, g_cu integer not null, "
                                        "g_key integer not null, constraint pk_lock_gate primary key (g_kind, g_cu, g_key))"));
    db::execDirect(b.db, QStringLiteral(
        "create trigger maechul_gate for maechul active after insert or delete position 20 as begin "
        "if (inserting) then insert into lock_gate values ('P', new.ch_cu_no, new.ch_pr_no); "
        "else insert into lock_gate values ('P', old.ch_cu_no, old.ch_pr_no); end"));
    db::execDirect(b.db, QStringLiteral(
        "create trigger sugum_gate for sugum active after insert or delete position 20 as begin "
        "if (inserting) then insert into lock_gate values ('B', new.su_cu_no, new.su_bo_no); "
        "else insert into lock_gate values ('B', old.su_cu_no, old.su_bo_no); end"));

    // Gate keys inserted and not committed: a write inserting the same key waits until this
    // transaction ends, and its roll-back lets both on.
    auto gate = b.t.openAnother();
    gate->begin();
    for (const auto &[kind, cu, key] : c.gates(b))
        db::execWrite(*gate, QStringLiteral("insert into lock_gate values (:k, :c, :p)"),
                      {{"k", kind}, {"c", cu}, {"p", key}});

    QElapsedTimer clock;
    clock.start();
    Computer one, two;
    one.run(b.t.settings(), [&](db::Database &d) { c.first(b, d); }, clock);
    two.run(b.t.settings(), [&](db::Database &d) { c.second(b, d); }, clock);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(one.finished, -1) << "the gate did not hold the first write";
    EXPECT_EQ(two.finished, -1) << "the gate did not hold the second write";
    const qint64 opened = clock.elapsed();
    gate->rollback();
    one.thread.join();
    two.thread.join();

    EXPECT_EQ(one.failure, std::string());
    EXPECT_EQ(two.failure, std::string());
    EXPECT_LT(one.finished - opened, 1000);
    EXPECT_LT(two.finished - opened, 1000);
    RecordProperty("first_after_gate_ms", int(one.finished - opened));
    RecordProperty("second_after_gate_ms", int(two.finished - opened));
    EXPECT_EQ(presentValueMismatches(b.db), QString());
}

void saveDeal(db::Database &d, int customer, const std::vector<int> &products)
{
    DealEntryState s = goodsDeal(customer, products);
    SaveDeal(d, s, kDay);
}

// The stored deal of customer A with lines P1, P2, for the trash cases.
int storedDeal(Business &b, db::Database &d)
{
    DealEntryState s = goodsDeal(b.cuA, {b.p1, b.p2});
    SaveDeal(d, s, kDay);
    return s.MaSelectNO;
}

const Case kCases[] = {
    {"two deal saves", nullptr,
     [](Business &b, db::Database &d) { saveDeal(d, b.cuA, {b.p1, b.p2}); },
     [](Business &b, db::Database &d) { saveDeal(d, b.cuB, {b.p2, b.p1}); },
     [](Business &b) { return std::vector<std::tuple<QString, int, int>>{{"P", b.cuA, b.p1}, {"P", b.cuB, b.p2}}; }},
    {"a move to the trash and a deal save",
     [](Business &b, db::Database &d) { b.header = storedDeal(b, d); },
     [](Business &b, db::Database &d) {
         EXPECT_EQ(ledgers::moveDealToTrash(d, b.header, TrashStamp::of(QDate(2026, 12, 2), "tester")),
                   ledgers::TrashMove::Moved);
     },
     [](Business &b, db::Database &d) { saveDeal(d, b.cuB, {b.p2, b.p1}); },
     [](Business &b) { return std::vector<std::tuple<QString, int, int>>{{"P", b.cuA, b.p1}, {"P", b.cuB, b.p2}}; }},
    {"a restore from the trash and a deal save",
     [](Business &b, db::Database &d) {
         b.header = storedDeal(b, d); // trash rows keep the keys of the rows they copy
         ledgers::moveDealToTrash(d, b.header, TrashStamp::of(QDate(2026, 12, 2), "tester"));
     },
     [](Business &b, db::Database &d) {
         EXPECT_EQ(ledgers::restoreFromTrash(d, {b.header}, ledgers::RestoreStamp::of(QDate(2026, 12, 3), "tester"))
                       .size(),
                   1);
     },
     [](Business &b, db::Database &d) { saveDeal(d, b.cuB, {b.p2, b.p1}); },
     [](Business &b) { return std::vector<std::tuple<QString, int, int>>{{"P", b.cuA, b.p1}, {"P", b.cuB, b.p2}}; }},
    // Customers of their own, the same two books in opposite orders.
    {"two batch collections", nullptr,
     [](Business &b, db::Database &d) {
         writeBatchPayments(d, "E", {collection(b.cuA, b.b1), collection(b.cuB, b.b2)});
     },
     [](Business &b, db::Database &d) {
         writeBatchPayments(d, "E", {collection(b.cuC, b.b2), collection(b.cuD, b.b1)});
     },
     [](Business &b) { return std::vector<std::tuple<QString, int, int>>{{"B", b.cuA, b.b1}, {"B", b.cuC, b.b2}}; }},
};

INSTANTIATE_TEST_SUITE_P(Writers, LockOrder, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name;
    for (const char *c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
});

} // namespace
