// A save whose connection breaks while it commits: the token it writes tells the next
// connection whether the deal was stored, so the deal is neither reported lost when it is
// stored nor written twice.
#include "app/dbmdl.h"
#include "app/programfolder.h"
#include "deals/entry/batchpayment.h"
#include "deals/entry/dealcompletion.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/paymentwindow.h"
#include "deals/entry/quoteopener.h"
#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "schema.h"
#include "support/boxanswerer.h"
#include "support/privateserver.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

// Saves deals and batch collections against Firebird and counts the headers, lines and balances
// left behind, to prove each was stored exactly once or not at all. The SaveToken tests work on
// one database and fake an unconfirmed save by setting its token and flag by hand. The
// LostConnection tests break a real connection: a commit trigger stops the save at a row another
// transaction has locked, and the test then cuts the answer with Relay or kills the server. Their
// order is fixed: learn the saving connection's id, register it, start the save, wait until its
// commit reaches the gate, and only then break something.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::app;
using namespace kovantu::test;

namespace {

const DealStamp kDay = DealStamp::of(QDate(2026, 12, 1), QStringLiteral("clerk"));

// One line of 2 x 5000 = 10000 plus 1000 vat makes 11000, and one money row takes in 4000. A save
// of this state therefore writes two headers and moves the customer's balance by 11000 - 4000 =
// 7000; the counts and balances expected in the tests rest on these figures.
DealEntryState goodsAndMoney(int cu, int product, int book)
{
    DealEntryState s;
    s.WorkKind = QStringLiteral("DealSale");
    s.dte_date = QStringLiteral("2024-10-30");
    s.cu_no = cu;
    s.edt_cucode = QStringLiteral("C1");
    s.edt_customer = QStringLiteral("거래처 C1");
    s.mae_gerae = QStringLiteral("A");
    s.su_gerae = QStringLiteral("E");
    s.hal_gerae = QStringLiteral("G");
    GoodsLine l;
    l.prno = product;
    l.code = QStringLiteral("P1");
    l.pummyung = QStringLiteral("볼트");
    l.su = 2;
    l.dan = 5000;
    l.gum = 10000;
    l.vat = 1000;
    l.sum = 11000;
    l.prvat = QStringLiteral("O");
    s.maGrid1TV1.push_back(l);
    s.suGrid1TV1.push_back({QStringLiteral("B1"), QStringLiteral("통장 B1"), 4000, book});
    // Both totals are worked out only after the goods line and the money row are in the state.
    SumGoodsLines(s);
    SumMoneyRows(s);
    return s;
}

// Counts headers, not deals: 2 for a freshly stored deal with goods and money, 1 once one of those
// headers has been given a newer token, 0 if the save left nothing.
int tokens(db::Database &db, const QString &token)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from maechul_sum where cs_save_token = :t"),
                         {{"t", token}});
}

// ---------------------------------------------------------------- the rule, on one file

struct SaveToken : ::testing::Test {
    // Members are initialised in the order they are declared, so t has to come before db, and db
    // before the rows that are added through it.
    TestDatabase t;
    db::Database &db = t.db();
    int cu = addCustomer(db, "C1", 0);
    int product = addProduct(db, "P1", 100);
    int book = addBook(db, "B1", 0);
};

TEST_F(SaveToken, EveryHeaderASaveWritesCarriesItsOwnToken)
{
    DealEntryState s = goodsAndMoney(cu, product, book);
    SaveDeal(db, s, kDay);
    const QString first = s.saveToken;
    // A UUID in Id128 form is 32 hex digits without dashes or braces.
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(tokens(db, first), 2) << "the goods and the money header";
    EXPECT_TRUE(dealSaveStored(db, first));

    // The in-place memo update writes a token of its own on the header it updates.
    s.InputState = QStringLiteral("edt");
    // The old date and customer are set to what the state already holds, so the memo is the only
    // thing this edit changes.
    s.OldDate = s.dte_date;
    s.OldCucode = s.edt_cucode;
    s.OldCunick = s.edt_customer;
    s.edt_sumemo = QStringLiteral("메모");
    SaveDeal(db, s, kDay);
    EXPECT_NE(s.saveToken, first);
    EXPECT_EQ(db::scalarText(db, QStringLiteral("select cs_save_token from maechul_sum where cs_no = :n"),
                             {{"n", s.SuSelectNO}}),
              s.saveToken);
    // The count drops from 2 to 1: the updated money header now has the new token, while the goods
    // header keeps the first one.
    EXPECT_EQ(tokens(db, first), 1);
    // A fresh UUID that no save has written must not be found; otherwise a lookup that answered
    // yes to everything would pass the check above.
    EXPECT_FALSE(dealSaveStored(db, QUuid::createUuid().toString(QUuid::Id128)));
}

TEST_F(SaveToken, ARolledBackSaveLeavesNoToken)
{
    // The trigger refuses every insert into sugum, so the save fails on its money row with an
    // error raised by the database while the connection stays up.
    db::execDirect(db, "CREATE EXCEPTION TEST_ROW_REFUSED 'the test refuses this row'");
    db::execDirect(db, "CREATE TRIGGER TEST_REFUSE_ROW FOR sugum ACTIVE BEFORE INSERT POSITION 5 AS "
                       "BEGIN EXCEPTION TEST_ROW_REFUSED; END");
    DealEntryState s = goodsAndMoney(cu, product, book);
    EXPECT_THROW(SaveDeal(db, s, kDay), db::DbError);
    // The token must already be in the state when the save fails, or the lookup on the next line
    // would prove nothing.
    ASSERT_FALSE(s.saveToken.isEmpty());
    EXPECT_FALSE(dealSaveStored(db, s.saveToken));
    EXPECT_FALSE(s.saveUnconfirmed) << "an error of the database itself leaves nothing to look up";
    // Neither header may remain: goods and money are stored together or not at all.
    EXPECT_EQ(db::scalarInt(db, "select count(*) from maechul_sum"), 0);
}

// A save after one whose outcome could not be looked up asks first: the earlier deal is never
// written a second time, and one that was not stored is saved now.
TEST_F(SaveToken, ASaveAfterAnUnconfirmedOneLooksTheEarlierTokenUpFirst)
{
    DealEntryState stored = goodsAndMoney(cu, product, book);
    SaveDeal(db, stored, kDay);
    DealEntryState again = goodsAndMoney(cu, product, book);
    // The token of a stored save together with the raised flag puts this state where a lost commit
    // answer would leave it, without breaking a connection.
    again.saveToken = stored.saveToken;
    again.saveUnconfirmed = true;
    try {
        SaveDeal(db, again, kDay);
        FAIL() << "the deal was written twice";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), kDealStoredBeforeLostConnection);
    }
    // The flag stays up after the refusal, so pressing save again meets the same lookup instead of
    // writing the deal.
    EXPECT_TRUE(again.saveUnconfirmed) << "it keeps refusing";
    // The 2 headers are those of the first save; the refused one added none.
    EXPECT_EQ(db::scalarInt(db, "select count(*) from maechul_sum"), 2);

    DealEntryState lost = goodsAndMoney(cu, product, book);
    // No header has this token, so it stands for a save that never reached the database. The
    // lookup finds nothing and the deal is written as usual.
    lost.saveToken = QUuid::createUuid().toString(QUuid::Id128);
    lost.saveUnconfirmed = true;
    EXPECT_EQ(SaveDeal(db, lost, kDay), DealSaveResult::Committed);
    EXPECT_FALSE(lost.saveUnconfirmed);
    // Two headers from the first deal and two from this one make 4. The balance agrees: two deals
    // of 7000 give 14000, and the refused save in between adds nothing.
    EXPECT_EQ(db::scalarInt(db, "select count(*) from maechul_sum"), 4);
    EXPECT_EQ(customerBalance(db, cu), 2 * (11000 - 4000));
}

// ---------------------------------------------------------------- a real lost connection

// A TCP relay between the client and the server that, when told, swallows the next answer the
// server sends and cuts that connection: the server has done the work, the client never hears.
class Relay {
public:
    explicit Relay(int serverPort) : serverPort_(serverPort)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
        // reads it back below. If any of the three calls fails, port_ stays 0.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(listener_, 8) == 0
            && getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        // Started in the body, when port_ is known and every member exists, because acceptLoop
        // uses stop_ and pipes_ from its own thread.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    // The acceptor is joined first, so that pipes_ can no longer grow while the loop walks over
    // it. The threads notice stop_ because their polls wake after at most 50 ms.
    ~Relay()
    {
        stop_ = true;
        acceptor_.join();
        for (std::thread &t : pipes_)
            t.join();
        close(listener_);
    }
    int port() const { return port_; }
    // Works once: the first pipe to read something from the server after this call clears the flag
    // and drops what it read.
    void loseNextAnswer() { lose_ = true; }
    bool lostOne() const { return lost_; }

private:
    void acceptLoop()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The timeout brings the loop back to stop_ even when nobody connects; accept alone
            // would block the destructor's join.
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(quint16(serverPort_));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // If the server cannot be reached, the client's socket is closed too, so the client
            // sees a broken connection instead of waiting on a relay with nothing behind it.
            if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                close(server);
                close(client);
                continue;
            }
            // From here the new thread owns both sockets, and pipe closes them on whichever way it
            // ends.
            pipes_.emplace_back([this, client, server] { pipe(client, server); });
        }
    }
    // One send may take only part of the data, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL makes a write to a closed peer return an error; without it SIGPIPE would end
    // the whole test program.
    static bool sendAll(int fd, const char *data, ssize_t n)
    {
        while (n > 0) {
            const ssize_t w = send(fd, data, size_t(n), MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            data += w;
            n -= w;
        }
        return true;
    }
    void pipe(int client, int server)
    {
        char buffer[65536];
        while (!stop_) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(p, 2, 50) <= 0)
                continue;
            // A hang-up or an error also sets revents; recv then returns 0 or less and the loop
            // ends.
            if (p[0].revents) {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0 || !sendAll(server, buffer, n))
                    break;
            }
            if (p[1].revents) {
                const ssize_t n = recv(server, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                // The exchange tests and clears the flag in one step, so two pipes cannot both
                // drop an answer. Only this direction is checked: what the client sent has already
                // gone to the server.
                if (lose_.exchange(false)) {
                    lost_ = true;
                    break; // the answer goes nowhere and the connection with it
                }
                if (!sendAll(client, buffer, n))
                    break;
            }
        }
        shutdown(client, SHUT_RDWR);
        close(client);
        close(server);
    }

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the test's thread, the acceptor and the pipes read and write them without a
    // lock.
    std::atomic<bool> stop_{false}, lose_{false}, lost_{false};
    std::thread acceptor_;
    std::vector<std::thread> pipes_; // only the acceptor adds, only the destructor joins
};

// A server whose commits of one registered connection wait, inside the commit, at a gate the
// test holds: the commit has begun and cannot end until the test lets it, or kills the server.
struct LostConnection : ::testing::Test {
    PrivateServer server;
    QString file = QStringLiteral("deals.fdb");
    db::ConnectionSettings settings;
    int cu = 0, product = 0, book = 0;

    void SetUp() override
    {
        const QString why = server.start();
        // The skip also returns from SetUp, so nothing below runs without a server.
        if (!why.isEmpty())
            GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();
        settings = server.settings(file);
        db::createDatabaseWithSchema(settings, schema::businessScripts());
        db::Database setup(QStringLiteral("setup"));
        setup.open(settings);
        cu = addCustomer(setup, "C1", 0);
        product = addProduct(setup, "P1", 100);
        book = addBook(setup, "B1", 0);
        // On each commit the trigger looks for its own connection in kv_test_held. If it is there,
        // one autonomous transaction removes that row and reports the connection in
        // kv_test_reached, visible to others at once; a second updates the gate row and waits
        // while the test has it locked. Those inner transactions commit too and fire the trigger
        // again, so kv_holding makes it pass them by. As the held row is gone, only one commit is
        // stopped per registration. The tables are created first because the trigger names them.
        for (const char *ddl : {
                 "CREATE TABLE kv_test_gate (n INTEGER)",
                 "CREATE TABLE kv_test_held (att BIGINT)",
                 "CREATE TABLE kv_test_reached (att BIGINT)",
                 "CREATE TRIGGER kv_test_hold_commit ON TRANSACTION COMMIT AS "
                 "DECLARE r INTEGER; "
                 "BEGIN "
                 "  IF (rdb$get_context('USER_SESSION', 'kv_holding') IS NULL AND "
                 "      EXISTS (SELECT 1 FROM kv_test_held WHERE att = CURRENT_CONNECTION)) THEN "
                 "  BEGIN "
                 "    r = rdb$set_context('USER_SESSION', 'kv_holding', '1'); "
                 "    IN AUTONOMOUS TRANSACTION DO "
                 "    BEGIN "
                 "      DELETE FROM kv_test_held WHERE att = CURRENT_CONNECTION; "
                 "      INSERT INTO kv_test_reached (att) VALUES (CURRENT_CONNECTION); "
                 "    END "
                 "    IN AUTONOMOUS TRANSACTION DO UPDATE kv_test_gate SET n = n + 1; "
                 "    r = rdb$set_context('USER_SESSION', 'kv_holding', NULL); "
                 "  END "
                 "END",
             })
            db::execDirect(setup, QLatin1String(ddl));
        // The gate is this one row: with an empty table the updates would touch nothing and no
        // commit would wait.
        db::execWrite(setup, QStringLiteral("insert into kv_test_gate (n) values (0)"));
    }

    // Polls until the held connection's commit has reached the gate.
    static bool waitForCommit(db::Database &watch)
    {
        // Gives up after 400 rounds of 25 ms, about ten seconds, and returns false so that the
        // caller can still release the gate.
        for (int i = 0; i < 400; ++i) {
            if (db::scalarInt(watch, QStringLiteral("select count(*) from kv_test_reached")) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    // No list is open to refresh.
    struct NoLists : OpenerLists {
        DealOpener *ledger(const QString &) const override { return nullptr; }
        QuoteOpener *quoteList(const QString &) const override { return nullptr; }
    } lists;

    DealCompletionContext context(db::Database &db, const Settings &s)
    {
        DealCompletionContext c{db, s, kDay, QStringLiteral("DealManagement"), {}, {}};
        // The fixture owns lists, so the pointer stays valid for as long as the test runs.
        c.lists = &lists;
        return c;
    }
};

// The server commits, the answer is lost: the deal window says it was stored and goes on as
// after a save, and the deal is stored once.
TEST_F(LostConnection, AStoredDealWhoseCommitAnswerIsLostIsReportedStored)
{
    Relay relay(server.port());
    db::ConnectionSettings relayed = settings;
    // Only the window's connection goes through the relay; watch and gate connect directly, so the
    // cut cannot hit them.
    relayed.location = QStringLiteral("127.0.0.1/%1:%2/%3").arg(relay.port()).arg(server.folder(), file);

    db::Database watch(QStringLiteral("watch")), gate(QStringLiteral("gate"));
    watch.open(settings);
    gate.open(settings);
    gate.begin();
    // Left uncommitted on purpose: the changed row stays locked until the roll-back, and the
    // trigger's own update has to wait for it.
    db::execWrite(gate, QStringLiteral("update kv_test_gate set n = n + 1"));

    // The two promises fix the order between the threads: the window gives its connection id, then
    // waits until that id is registered. A save started earlier could commit without being
    // stopped.
    std::promise<qint64> attachment;
    std::promise<void> registered;
    struct Seen {
        CompletionOutcome outcome;
        DealEntryState state;
        int headers = 0;
    };
    // The future of std::async waits for its thread when destroyed. It is declared after the
    // promises, the gate and the relay, so these outlive the thread that uses them even when an
    // ASSERT returns early.
    auto window = std::async(std::launch::async, [&] {
        const Tdbmdl_f dm;
        const Settings none(dm.InfoData1);
        db::Database d(QStringLiteral("window-%1").arg(QUuid::createUuid().toString()));
        d.open(relayed);
        attachment.set_value(db::scalarInt(d, QStringLiteral("select current_connection from rdb$database")));
        registered.get_future().wait();
        Seen seen;
        seen.state = goodsAndMoney(cu, product, book);
        seen.outcome = completeAndClose(seen.state, context(d, none));
        seen.headers = db::scalarInt(d, QStringLiteral("select count(*) from maechul_sum")); // on the new connection
        return seen;
    });
    db::execWrite(watch, QStringLiteral("insert into kv_test_held (att) values (:a)"),
                  {{"a", attachment.get_future().get()}});
    registered.set_value();
    const bool reached = waitForCommit(watch);
    // Armed only once the commit is waiting at the gate: the server is then silent on this
    // connection, and the next thing it sends is the commit's answer. Armed sooner, the relay
    // would swallow the answer to an earlier statement.
    relay.loseNextAnswer();
    // Also comes before the first ASSERT. Returning with the gate still locked would leave the
    // future's destructor waiting for a save that cannot end.
    gate.rollback(); // the commit goes on and its answer is swallowed
    ASSERT_TRUE(reached) << "the save's commit never reached the gate";
    ASSERT_EQ(window.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const Seen seen = window.get();
    // Without a real cut the save would simply have succeeded, and the checks below would say
    // nothing about a lost answer.
    EXPECT_TRUE(relay.lostOne());

    EXPECT_EQ(seen.outcome.message, kDealStoredDespiteLostConnection);
    EXPECT_EQ(seen.outcome.box, CompletionOutcome::Box::Information);
    EXPECT_TRUE(seen.outcome.saved);
    EXPECT_TRUE(seen.outcome.close);
    EXPECT_FALSE(seen.state.saveUnconfirmed);
    EXPECT_EQ(seen.headers, 2);
    EXPECT_EQ(tokens(watch, seen.state.saveToken), 2);
    // The state holds the stored keys as after any save.
    EXPECT_EQ(db::scalarInt(watch, QStringLiteral("select cs_no from maechul_sum where cs_gbcode_first = 'A'")),
              seen.state.MaSelectNO);
    // The date followed directly by the goods header's key: key 1 would give 2024-10-301.
    EXPECT_EQ(seen.state.maech, QStringLiteral("2024-10-30") + QString::number(seen.state.MaSelectNO));
    EXPECT_EQ(db::scalarInt(watch, QStringLiteral("select count(*) from maechul")), 1);
    EXPECT_EQ(customerBalance(watch, cu), 11000 - 4000);
    EXPECT_EQ(presentValueMismatches(watch), QString());
}

// The batch collection's commit answer is lost: its window hears from a new connection that
// the collections were stored and closes as after a save. Pressed again, as the user would if
// it stayed open, they would be written a second time.
TEST_F(LostConnection, ABatchCollectionWhoseCommitAnswerIsLostIsStoredOnce)
{
    int other = 0;
    {
        db::Database setup(QStringLiteral("setup-batch"));
        setup.open(settings);
        other = addCustomer(setup, "C2", 0);
        // There is no where clause, so both customers get the book.
        db::execWrite(setup, QStringLiteral("update customer set cu_bo_no = :b"), {{"b", book}});
    }
    Relay relay(server.port());
    db::ConnectionSettings relayed = settings;
    relayed.location = QStringLiteral("127.0.0.1/%1:%2/%3").arg(relay.port()).arg(server.folder(), file);
    Tdbmdl_f dm;
    dm.FDConnection1.open(relayed);
    // Read while the window does not exist yet. The id is registered only after the window has
    // loaded its rows, so the commits of its loading are not the ones stopped.
    const qint64 attachment =
        db::scalarInt(dm.FDConnection1, QStringLiteral("select current_connection from rdb$database"));

    QTemporaryDir home;
    TPayment_f window(dm, ProgramFolder(home.path()));
    window.su_gerae = QStringLiteral("E");
    window.show();
    QApplication::processEvents();
    grid::GridModel &m = window.moGrid1TV1->model();
    ASSERT_EQ(m.recordCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // The amounts differ, 4000 and 4001, so each customer's balance shows whether it got its
        // own row.
        m.setValue(r, QStringLiteral("moGrid1TV1sum"), 4000.0 + r);
        m.setTicked(r, QStringLiteral("moGrid1TV1choice"), true);
    }

    // Another computer holds the gate the window's next commit stops at, lets it through once it
    // is there, and the answer is swallowed.
    std::promise<void> armed;
    // The widgets stay on the test's main thread, and the click does not return until the save is
    // over. The gate therefore has to be opened from a second thread.
    auto releaser = std::async(std::launch::async, [&] {
        db::Database watch(QStringLiteral("watch")), gate(QStringLiteral("gate"));
        watch.open(settings);
        gate.open(settings);
        gate.begin();
        db::execWrite(gate, QStringLiteral("update kv_test_gate set n = n + 1"));
        db::execWrite(watch, QStringLiteral("insert into kv_test_held (att) values (:a)"), {{"a", attachment}});
        // Set after the connection is registered, so the click that waits for it cannot commit
        // ungated.
        armed.set_value();
        const bool reached = waitForCommit(watch);
        relay.loseNextAnswer();
        // Rolled back whether or not the commit arrived, so that the click can return and the
        // failure is reported afterwards.
        gate.rollback();
        return reached;
    });
    armed.get_future().wait();
    auto *done = window.findChild<QPushButton *>(QStringLiteral("btn_saveclose"));
    ASSERT_NE(done, nullptr);
    // In place before the click, because the message appears while the click is still being
    // handled.
    test::BoxAnswerer boxes;
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_EQ(releaser.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(releaser.get()) << "the save's commit never reached the gate";
    EXPECT_TRUE(relay.lostOne());
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts(), QStringList{kDealStoredDespiteLostConnection});
    // A window still open is a failure already, but the test goes on and presses again as a user
    // would, so the counts below also show whether the collections were written twice.
    if (window.isVisible()) {
        ADD_FAILURE() << "the window stayed open";
        dm.FDConnection1.open(relayed); // the program is connected again
        QTest::mouseClick(done, Qt::LeftButton);
        QApplication::processEvents();
    }

    db::Database check(QStringLiteral("check"));
    check.open(settings);
    // One money header for each of the two customers; a second writing would make 4.
    EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(*) from maechul_sum")), 2) << "stored once";
    // The whole batch shares one token, so a single lookup answers for all its rows.
    EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(distinct cs_save_token) from maechul_sum")), 1);
    EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(*) from sugum")), 2);
    // There are no goods here, so each balance falls from 0 by the amount collected.
    EXPECT_EQ(customerBalance(check, cu), -4000);
    EXPECT_EQ(customerBalance(check, other), -4001);
    EXPECT_EQ(presentValueMismatches(check), QString());
}

// The server dies inside the commit: the window cannot tell at once and says so; once the
// server is back the next save finds the deal not stored and stores it, once.
TEST_F(LostConnection, ADealWhoseServerDiesInTheCommitIsLookedUpOnTheNextConnection)
{
    qint64 watched = 0;
    {
        db::Database watch(QStringLiteral("watch")), gate(QStringLiteral("gate"));
        watch.open(settings);
        gate.open(settings);
        gate.begin();
        db::execWrite(gate, QStringLiteral("update kv_test_gate set n = n + 1"));

        std::promise<qint64> attachment;
        std::promise<void> registered, firstDone, restarted;
        struct Seen {
            CompletionOutcome first, second;
            DealEntryState afterFirst, state;
        };
        auto window = std::async(std::launch::async, [&] {
            const Tdbmdl_f dm;
            const Settings none(dm.InfoData1);
            db::Database d(QStringLiteral("window-%1").arg(QUuid::createUuid().toString()));
            // No relay this time: it is the server that goes away, not just one connection.
            d.open(settings);
            attachment.set_value(db::scalarInt(d, QStringLiteral("select current_connection from rdb$database")));
            registered.get_future().wait();
            Seen seen;
            seen.state = goodsAndMoney(cu, product, book);
            seen.first = completeAndClose(seen.state, context(d, none));
            // Copied now because the second attempt changes the same state, and the checks below
            // need both.
            seen.afterFirst = seen.state;
            firstDone.set_value();
            restarted.get_future().wait();
            seen.second = completeAndClose(seen.state, context(d, none));
            return seen;
        });
        watched = attachment.get_future().get();
        db::execWrite(watch, QStringLiteral("insert into kv_test_held (att) values (:a)"), {{"a", watched}});
        registered.set_value();
        const bool reached = waitForCommit(watch);
        if (!reached)
            gate.rollback(); // let the save end, whatever it does
        // The gate is still locked here, so the commit has begun but cannot have finished when the
        // server dies.
        server.kill();
        // Back only once the window gave up asking, as when a server takes its time to return.
        const bool gaveUp = firstDone.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        const QString again = server.restart();
        // Set even if the restart failed, and before the ASSERTs: the window's thread waits for
        // it, and an early return would wait for that thread.
        restarted.set_value();
        ASSERT_TRUE(reached) << "the save's commit never reached the gate";
        ASSERT_TRUE(gaveUp);
        ASSERT_EQ(again, QString());
        ASSERT_EQ(window.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const Seen seen = window.get();

        EXPECT_EQ(seen.first.message, kDealUnconfirmedLostConnection);
        EXPECT_EQ(seen.first.box, CompletionOutcome::Box::Error);
        EXPECT_FALSE(seen.first.saved);
        EXPECT_FALSE(seen.first.close) << "the window keeps the deal";
        // The flag and the token kept beside it are what make the second attempt look the first
        // one up before writing.
        EXPECT_TRUE(seen.afterFirst.saveUnconfirmed);
        // No key may be taken over from a save that is not known to be stored.
        EXPECT_EQ(seen.afterFirst.MaSelectNO, 0);

        EXPECT_TRUE(seen.second.saved) << seen.second.message.toStdString();
        EXPECT_TRUE(seen.second.close);
        // The second save ends like any other, with no word about the lost connection.
        EXPECT_EQ(seen.second.message, QString());
        EXPECT_FALSE(seen.state.saveUnconfirmed);

        db::Database check(QStringLiteral("check"));
        check.open(settings);
        // The first token is on no header and the state's token, checked next, is on 2. The second
        // attempt therefore wrote under a token of its own.
        EXPECT_EQ(tokens(check, seen.afterFirst.saveToken), 0) << "the killed commit stored nothing";
        EXPECT_EQ(tokens(check, seen.state.saveToken), 2);
        EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(*) from maechul_sum")), 2) << "stored once";
        EXPECT_EQ(db::scalarInt(check, QStringLiteral("select count(*) from maechul")), 1);
        // 7000 counts the deal once; had both attempts been stored it would be 14000.
        EXPECT_EQ(customerBalance(check, cu), 11000 - 4000);
        EXPECT_EQ(presentValueMismatches(check), QString());
    }
}

} // namespace
