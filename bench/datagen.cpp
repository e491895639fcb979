// The shared benchmark data. Rows go in with explicit keys through prepared inserts, in large
// transactions, with every trigger and the secondary indexes of the big tables switched off;
// afterwards the indexes are rebuilt, the present values are set by set-based statements and
// the triggers come back on. What the triggers would have kept is then checked two ways: every
// present value against the sums this generator computed while writing, and a sample of masters
// against the triggers' own recomputation.
#include "datagen.h"

#include "platform/db/creator.h"
#include "platform/db/query.h"
#include "reports/summaries/movingaverage.h"
#include "schema.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#ifndef KOVANTU_BENCH_DATA_DIR
// Fallback folder, relative to the working directory; the build can define another, and
// dataFolder() lets an environment variable override both.
#define KOVANTU_BENCH_DATA_DIR "bench-data"
#endif

namespace kovantu::bench {
namespace {

// Raise whenever what the generator writes changes; the schema is stamped on its own.
constexpr int kGeneratorVersion = 8;

// These row counts are not part of stamp(), so changing one reaches an existing file only when
// kGeneratorVersion is raised too.
constexpr int kMoneyOnlyDeals = 80000;
constexpr int kCashEntries = 15000;
constexpr int kStockAdjustments = 20000;
constexpr int kHandTypedLines = 10000; // lines with ch_pr_no 0, part of kDealLines
// Counted in Loader::wrote() calls, which bounds how much one transaction holds.
constexpr int kCommitEvery = 100000;

// Both ends are included, which makes 1080 days. The data stops in the middle of a month, so the
// last month is a partial one.
const QDate kFirstDay(2024, 1, 1);
const QDate kLastDay(2026, 12, 15);

// Goes to stderr and is flushed at once, so progress shows during a long generation and stays out
// of the results on stdout.
void say(const QString &text)
{
    std::fprintf(stderr, "bench data: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// Pads with zeros to at least the given width: code(7, 4) is "0007". A longer number is not cut.
QString code(int n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- engine switches

// Forced writes cost a disk flush per page written; the load does without them and the
// finished file gets them back, as a real installation has them.
void setForcedWrites(const QString &path, const db::ConnectionSettings &s, bool on)
{
    // The file name is passed in the file system's encoding. User and password each get a single
    // length byte below, so neither may exceed 255 bytes.
    const QByteArray file = QFile::encodeName(path);
    const QByteArray user = s.user.toUtf8(), password = s.password.toUtf8();
    // A parameter block is one version byte followed by clusters of tag, length and value. The
    // last cluster switches forced writes with one byte, 1 or 0.
    std::string dpb;
    dpb += char(isc_dpb_version1);
    dpb += char(isc_dpb_user_name);
    dpb += char(user.size());
    dpb += user.toStdString();
    dpb += char(isc_dpb_password);
    dpb += char(password.size());
    dpb += password.toStdString();
    dpb += char(isc_dpb_force_write);
    dpb += char(1);
    dpb += char(on ? 1 : 0);
    // The handle has to be zero before the attach call, which returns non-zero on failure.
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    if (isc_attach_database(status, short(file.size()), file.constData(), &handle, short(dpb.size()),
                            dpb.data()))
        throw std::runtime_error("bench data: cannot switch forced writes of " + file.toStdString());
    // The setting is kept in the database file itself, so attaching and detaching is all that is
    // needed and later connections find it.
    isc_detach_database(status, &handle);
}

// ---------------------------------------------------------------- bulk inserts

// One prepared insert with positional parameters. The driver ties a prepared statement to the
// transaction it was prepared in, so the loader prepares again after every commit.
class BulkInsert {
public:
    // Columns a and b of table t give "insert into t (a, b) values (?, ?)". The text is built from
    // table_, because the parameter has already been moved from.
    BulkInsert(QString table, const QStringList &columns) : table_(std::move(table))
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql_ = QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(table_, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        width_ = int(columns.size());
    }

    // Needs a running transaction on d; Loader::begin() sees to that and calls this again for each
    // new transaction.
    void prepare(const QSqlDatabase &d)
    {
        q_ = QSqlQuery(d);
        if (!q_.prepare(sql_))
            throw db::DbError(QStringLiteral("prepare ") + table_, q_.lastError());
    }
    // Replacing the query with an empty one drops the prepared statement. No row may be written
    // after this until prepare() has run again.
    void release() { q_ = QSqlQuery(); }

    void row(std::initializer_list<QVariant> values) { row(std::vector<QVariant>(values)); }
    // Values are matched to columns by position alone. The count test catches a missing or extra
    // value, but two swapped values of fitting types would go in unnoticed, so keep each call in
    // the order of its column list.
    void row(const std::vector<QVariant> &values)
    {
        if (int(values.size()) != width_)
            throw std::logic_error("bench data: wrong value count for " + table_.toStdString());
        int i = 0;
        for (const QVariant &v : values)
            q_.bindValue(i++, v);
        if (!q_.exec())
            throw db::DbError(QStringLiteral("insert into ") + table_, q_.lastError());
    }

private:
    QString table_;
    QString sql_;
    int width_ = 0;
    QSqlQuery q_;
};

// Owns the prepared inserts of one writer and the transaction they run in. The order is table()
// for each target, begin(), then rows with wrote() after them, and commit() at the end.
class Loader {
public:
    explicit Loader(db::Database &d) : d_(d) {}
    // Still active here means an exception left the writer in the middle of a batch, so the open
    // batch is undone. Batches committed earlier stay in the file, which generateBenchDatabase()
    // then deletes.
    ~Loader()
    {
        if (active_)
            d_.sql().rollback();
    }

    // Inserts are held by pointer, so the returned reference stays valid while more tables are
    // added. A table added in a running transaction is prepared at once; otherwise begin() does
    // it.
    BulkInsert &table(const QString &name, const QStringList &columns)
    {
        tables_.push_back(std::make_unique<BulkInsert>(name, columns));
        if (active_)
            tables_.back()->prepare(d_.sql());
        return *tables_.back();
    }
    // The transaction starts first and the statements are prepared inside it, because they are
    // bound to it.
    void begin()
    {
        if (!d_.sql().transaction())
            throw db::DbError(QStringLiteral("bench data: start transaction"), d_.sql().lastError());
        active_ = true;
        for (auto &t : tables_)
            t->prepare(d_.sql());
    }
    // Counts a written row and commits every kCommitEvery rows.
    void wrote()
    {
        // The 100000th call commits and opens the next transaction. Every insert is prepared anew,
        // but the writers' references stay good, so they can carry on without noticing. A commit
        // may therefore fall between a header and its lines.
        if (++pending_ >= kCommitEvery) {
            commit();
            begin();
        }
    }
    // Statements are released before the commit, since they belong to the transaction that is
    // ending.
    void commit()
    {
        for (auto &t : tables_)
            t->release();
        active_ = false;
        pending_ = 0;
        if (!d_.sql().commit())
            throw db::DbError(QStringLiteral("bench data: commit"), d_.sql().lastError());
    }

private:
    db::Database &d_;
    std::vector<std::unique_ptr<BulkInsert>> tables_;
    bool active_ = false;
    int pending_ = 0;
};

// ---------------------------------------------------------------- the data

struct Employee {
    // Keys start at 1 and follow the order of the vector, so key n stands at index n - 1. The same
    // holds for books, groups, products and customers, and the writers index by it throughout.
    int no;
    QString code, name;
};
struct Book {
    int no;
    // The type is a digit kept as text; a transfer between books copies it into the row of the
    // other book.
    QString code, name, type;
    double opening;
};
struct Group {
    int no;
    QString code, name;
};
struct Product {
    int no;
    QString code, name, gukuk, unit, tax;
    int group;
    double inprice;
    // One price for each customer level A to F; the index is the level letter minus 'A'.
    double outprice[6];
    double opening;
};
struct Customer {
    int no;
    QString code, name, nick, kind, level;
    // Key of the employee in charge, 2 to 9; the sign-in account with key 1 gets no customers.
    int employee;
    double opening;
};

// The lengths of these word lists are repeated as plain numbers where a word is chosen, such as %
// 40 here or pick(11) for the units. Changing a list means changing those numbers too.
const char *const kGroupWords[] = {
    "볼트", "너트", "와셔", "나사", "앵커", "공구", "전선", "배관", "밸브", "페인트",
    "접착제", "테이프", "장갑", "안전화", "마스크", "필터", "베어링", "벨트", "체인", "호스",
    "스위치", "콘센트", "조명", "램프", "케이블타이", "실리콘", "사포", "드릴비트", "커터날", "용접봉",
    "그라인더", "펌프", "모터", "계량기", "포장재", "박스", "비닐", "세제", "복사용지", "문구"};
// Five endings on forty words allow 200 distinct group names; a 201st group would read past this
// array.
const char *const kGroupKinds[] = {"류", " 일반", " 특수", " 산업용", " 소형"};
const char *const kProductWords[] = {"육각", "스텐", "강력", "고급", "경량", "표준", "대형", "미니", "프로", "방수"};
// EA stands three times so that it is drawn three times in eleven.
const char *const kUnits[] = {"EA", "EA", "EA", "BOX", "개", "KG", "M", "SET", "롤", "통", "팩"};
// Twenty words, ten kinds and eight areas give the 1600 distinct customer names writeMasters() can
// hand out.
const char *const kCompanyWords[] = {"한빛", "대성", "동아", "삼정", "우리", "미래", "세종", "태평", "금강", "한성",
                                     "대한", "신일", "제일", "현대", "성원", "동진", "청솔", "보광", "해원", "은하"};
const char *const kCompanyKinds[] = {"상사", "산업", "유통", "건설", "철물", "테크", "물산", "전자", "기계", "종합상사"};
const char *const kAreas[] = {"서울", "부산", "대구", "인천", "광주", "대전", "울산", "수원"};
const char *const kPeople[] = {"김민수", "이서연", "박지훈", "최유진", "정현우", "강수빈", "조성민", "윤지아"};
// The position matters: position plus one is written as su_gbcode_last of a discount row.
const char *const kDiscountWords[] = {"에누리", "장려금", "지원금"};

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// EAN-13 with the Korean prefix and its check digit.
QString barcode(std::mt19937_64 &rng)
{
    QString digits = QStringLiteral("880");
    for (int i = 0; i < 9; ++i)
        digits += QChar(QLatin1Char(char('0' + rng() % 10)));
    // Digits are weighted 1, 3, 1, 3 from the left and the check digit fills the sum up to a
    // multiple of ten. 880 followed by nine zeros sums to 8 + 24 = 32 and gets an 8. The outer %
    // 10 turns a 10 into 0 when the sum is already a multiple.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i].digitValue()) * (i % 2 ? 3 : 1);
    return digits + QChar(QLatin1Char(char('0' + (10 - sum % 10) % 10)));
}

// B and C raise the stock, A and D lower it. Lines of kinds C and D carry negative quantities, so
// a D line of -3 puts three pieces back. The product statement in setPresentValues() has to use
// the same signs.
int stockSign(QChar kind)
{
    return kind == u'B' || kind == u'C' ? 1 : kind == u'A' || kind == u'D' ? -1 : 0;
}
// A positive balance means the customer owes money: a sale raises it and a collection (E) lowers
// it. Keep this in step with the customer statement in setPresentValues().
int balanceSign(QChar kind)
{
    return QStringLiteral("ADFH").contains(kind) ? 1 : QStringLiteral("BCEG").contains(kind) ? -1 : 0;
}
int bookSign(QChar kind)
{
    return QStringLiteral("EIK").contains(kind) ? 1 : QStringLiteral("FJL").contains(kind) ? -1 : 0;
}

struct Amount {
    double supply, vat, total;
};
// Whole-won amounts of one line: 별도 adds a tenth, 포함 takes an eleventh out, the rest none.
Amount lineAmount(double qty, double price, const QString &tax)
{
    const double base = qty * price;
    if (tax == QLatin1String("O")) {
        const double vat = std::round(base / 10);
        return {base, vat, base + vat};
    }
    if (tax == QLatin1String("I")) {
        const double vat = std::round(base / 11);
        return {base - vat, vat, base};
    }
    return {base, 0, base};
}

// Writes all tables in one run() and remembers what it wrote: the last key of each table and the
// present value each master should end with. Later writers use the lists filled by earlier ones,
// and check() compares the database with these members. Counters and lists are not reset, so an
// object serves for a single run.
class Generator {
public:
    // A fixed seed makes the data repeatable. Every draw shifts those after it, so adding or
    // moving one changes all the data that follows and calls for a new kGeneratorVersion. The
    // standard distributions may also differ between library implementations.
    explicit Generator(db::Database &d) : d_(d), rng_(20241217) {}

    QString run();

private:
    // Gives 0 to n - 1; n must be above zero.
    int pick(int n) { return int(rng_() % unsigned(n)); }
    // Takes from the random stream even when the outcome hardly matters, so dropping a call
    // changes the rows after it.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // Both ends are included: between(1, 5) can give 1 and 5.
    int between(int lo, int hi) { return lo + pick(hi - lo + 1); }

    void switchTriggers(bool active);
    void switchIndexes(bool active);
    void writeMasters();
    void writeDeals();
    void writeAdjustments();
    void writeSpecialPrices();
    void writeInvoices();
    void writeQuotes(bool estimate);
    void setPresentValues();
    void restartSequences();
    void updateStatistics();
    QString check();

    db::Database &d_;
    std::mt19937_64 rng_;
    // Date text by day index, 0 being kFirstDay. run() fills it before any writer starts, and
    // writers pass day indexes around instead of dates.
    std::vector<QString> dayText_;
    std::vector<Employee> employees_;
    std::vector<Book> books_;
    std::vector<Group> groups_;
    std::vector<Product> products_;
    std::vector<Customer> customers_;
    std::vector<int> sellers_, buyers_; // customer indexes that buy from us / sell to us
    std::vector<double> wantCustomer_, wantProduct_, wantBook_; // present values, index = key
    // Collected when the indexes are switched off and used again to switch on exactly the same
    // ones.
    QStringList inactiveIndexes_;
    // The sale lines of every customer and month, taxed and exempt, at most six of each, from
    // which one tax invoice and one bill per customer and month are written.
    struct InvoiceLine {
        QString date, product, gukuk;
        double qty, price, supply, vat, total;
    };
    struct MonthSales {
        std::vector<InvoiceLine> taxed, exempt;
    };
    // The map's order is month first, then customer, which writeInvoices() needs to number each
    // month in one stretch.
    std::map<std::pair<int, int>, MonthSales> monthSales_; // (yyyymm, customer key)
    int lastTex_ = 0, lastTexLine_ = 0, lastBil_ = 0, lastBilLine_ = 0;
    // Keys run from 1 without gaps, so each last key is also the row count. check() and
    // restartSequences() both depend on that.
    int lastHeader_ = 0, lastLine_ = 0, lastRow_ = 0, lastAdjustment_ = 0, lastSpecialPrice_ = 0;
    int lastQuote_[2] = {0, 0}, lastQuoteLine_[2] = {0, 0}; // estimates, orders
    // One line per phase with its time, included in the summary run() returns.
    QString phases_;
};

void Generator::switchTriggers(bool active)
{
    // The names come from a fixed-width system column and are trimmed before use. The query takes
    // every user trigger whatever its state, so switching on also activates one the schema had
    // left inactive.
    QSqlQuery q = db::exec(d_, QStringLiteral("select rdb$trigger_name from rdb$triggers "
                                              "where coalesce(rdb$system_flag, 0) = 0"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString().trimmed();
    // The cursor on the system table is dropped before the ALTER statements run.
    q = QSqlQuery();
    for (const QString &t : names)
        db::execDirect(d_, QStringLiteral("ALTER TRIGGER %1 %2").arg(t, active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
}

// Secondary indexes of the big tables are rebuilt by one sort at the end instead of being
// grown row by row.
void Generator::switchIndexes(bool active)
{
    // Unique indexes and those behind a constraint are left out: primary, unique and foreign key
    // indexes cannot be switched off this way, and they go on guarding the rows during the load.
    // The query object ends with this block, before the ALTER statements.
    if (!active) {
        QSqlQuery q = db::exec(
            d_, QStringLiteral("select i.rdb$index_name from rdb$indices i "
                               "where i.rdb$relation_name in ('MAECHUL', 'MAECHUL_SUM', 'SUGUM', 'PRODUCT_EDIT', 'ESTIMATE', "
                               "'ES_DETAIL', 'BALJU', 'BA_DETAIL') "
                               "and coalesce(i.rdb$system_flag, 0) = 0 and coalesce(i.rdb$unique_flag, 0) = 0 "
                               "and not exists (select 1 from rdb$relation_constraints c "
                               "where c.rdb$index_name = i.rdb$index_name)"));
        while (q.next())
            inactiveIndexes_ << q.value(0).toString().trimmed();
    }
    // Setting an index active makes Firebird build it again from the rows now in the table.
    for (const QString &i : inactiveIndexes_)
        db::execDirect(d_, QStringLiteral("ALTER INDEX %1 %2").arg(i, active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
}

void Generator::writeMasters()
{
    // No row below is counted with wrote(), so all masters go in as one transaction. Nothing of
    // them is visible to another writer until the commit at the end.
    Loader load(d_);
    BulkInsert &damdang = load.table(
        QStringLiteral("damdang"),
        {"da_no", "da_code", "da_name", "da_inout", "da_belong", "da_type", "da_permission", "da_customer",
         "da_customer_i", "da_customer_e", "da_customer_p", "da_product", "da_product_i", "da_product_e",
         "da_product_p", "da_deal", "da_deal_i", "da_deal_e", "da_deal_p", "da_view"});
    BulkInsert &books = load.table(QStringLiteral("books"),
                                   {"bo_no", "bo_code", "bo_name", "bo_type", "bo_bgbalance", "bo_prbalance"});
    BulkInsert &titles = load.table(QStringLiteral("acount"), {"ac_no", "ac_code", "ac_gwamok", "ac_won"});
    BulkInsert &groups = load.table(QStringLiteral("pr_bunryu"), {"pb_no", "pb_code", "pb_name"});
    BulkInsert &products = load.table(
        QStringLiteral("product"),
        {"pr_no", "pr_code", "pr_pummyung", "pr_gukuk", "pr_danwi", "pr_pb_no", "pr_inprice", "pr_outprice",
         "pr_outprice_b", "pr_outprice_c", "pr_outprice_d", "pr_outprice_e", "pr_outprice_f", "pr_su",
         "pr_baseprice", "pr_nowsu", "pr_safesu", "pr_tex", "pr_inout", "pr_barcode", "pr_memo"});
    BulkInsert &customers = load.table(
        QStringLiteral("customer"),
        {"cu_no", "cu_code", "cu_name", "cu_nick", "cu_da_no", "cu_bo_no", "cu_daepyo", "cu_saupcode",
         "cu_tel1", "cu_cadd1", "cu_class", "cu_tax", "cu_gubun", "cu_won", "cu_nowwon", "cu_safewon",
         "cu_inout", "cu_date"});
    load.begin();

    // The sign-in account every window benchmark uses, then the staff the deals name.
    employees_.push_back({1, QStringLiteral("boss"), u("김사장")});
    // Staff keys are 2 to 9 while their codes are 0001 to 0008, because key 1 belongs to the
    // sign-in account.
    for (int i = 0; i < 8; ++i)
        employees_.push_back({i + 2, code(i + 1, 4), u(kPeople[i])});
    for (const Employee &e : employees_) {
        const QString y = QStringLiteral("Y");
        damdang.row({e.no, e.code, e.name, y, e.no == 1 ? QStringLiteral("H") : QStringLiteral("P"),
                     e.no == 1 ? QStringLiteral("A") : QStringLiteral("U"), y, y, y, y, y,
                     y, y, y, y, y, y, y, y, y});
    }

    // The order is relied on in writeDeals(): deal money goes to the first four books, and cash
    // entries and transfers use the first three. The last two receive no rows and keep their
    // opening balance.
    const struct {
        const char *name, *type;
        double opening;
    } bookList[] = {{"현금", "1", 3000000}, {"국민은행 통장", "2", 25000000}, {"신한은행 통장", "2", 12000000},
                    {"카드매출", "3", 0},   {"법인카드", "4", 0},                 {"받을어음", "5", 5000000}};
    for (const auto &b : bookList) {
        // The size is read before the element is added, so the first book gets key 1 and code
        // "01".
        books_.push_back({int(books_.size()) + 1, code(int(books_.size()) + 1, 2), u(b.name), u(b.type), b.opening});
        // The opening balance is written as the present one too. setPresentValues() touches just
        // the masters that have movements, so one without any must already be right here; products
        // and customers follow the same rule.
        books.row({books_.back().no, books_.back().code, books_.back().name, books_.back().type, b.opening, b.opening});
    }
    // One slot more than there are books, because the index is the key and slot 0 belongs to no
    // book.
    wantBook_.assign(books_.size() + 1, 0);
    for (const Book &b : books_)
        wantBook_[size_t(b.no)] = b.opening;

    // Income titles 5-7 and expense titles 8-12 of the cash book, after the four deal titles.
    const char *const titleList[] = {"임대수입", "이자수입", "잡수입", "급여", "임차료", "통신비", "소모품비", "운반비"};
    // These keys, 5 to 12, are used as plain numbers by the cash entries in writeDeals() and as
    // the last key of GE_ACOUNT in restartSequences().
    for (int i = 0; i < 8; ++i)
        titles.row({i + 5, code(i + 5, 4), u(titleList[i]), 0});

    // The word changes with every group and the ending every forty: i = 45 takes word 5 with
    // ending 1.
    for (int i = 0; i < kProductGroups; ++i) {
        groups_.push_back({i + 1, code(i + 1, 4), u(kGroupWords[i % 40]) + u(kGroupKinds[i / 40])});
        groups.row({groups_.back().no, groups_.back().code, groups_.back().name});
    }

    wantProduct_.assign(kProducts + 1, 0);
    for (int i = 0; i < kProducts; ++i) {
        Product p;
        p.no = i + 1;
        p.code = code(p.no, 6);
        // Three products in a hundred get group key 0, which no group has, so the data also covers
        // products without a group.
        p.group = chance(0.03) ? 0 : pick(kProductGroups) + 1;
        // The name starts with the word of the product's group; a product without a group takes a
        // word by its own position.
        const QString word = u(kGroupWords[(p.group ? p.group - 1 : i) % 40]);
        p.name = QStringLiteral("%1 %2 %3-%4")
                     .arg(word, u(kProductWords[pick(10)]), QChar(QLatin1Char(char('A' + pick(26)))))
                     .arg(between(100, 9999));
        // One case in four, and half of that again, leaves gukuk as empty text, so about an eighth
        // of the products have none.
        switch (pick(4)) {
        case 0: p.gukuk = QStringLiteral("M%1x%2").arg(between(3, 24)).arg(between(2, 30) * 5); break;
        case 1: p.gukuk = QStringLiteral("%1x%2").arg(between(1, 50) * 10).arg(between(1, 50) * 10); break;
        case 2: p.gukuk = QStringLiteral("%1L").arg(between(1, 20)); break;
        default: p.gukuk = chance(0.5) ? QStringLiteral("") : QStringLiteral("%1mm").arg(between(1, 300));
        }
        p.unit = u(kUnits[pick(11)]);
        const int t = pick(10);
        p.tax = t < 7 ? QStringLiteral("O") : t < 9 ? QStringLiteral("I") : QStringLiteral("N");
        // Drawn evenly on a logarithmic scale between 200 and 300000, then rounded to tens. Cheap
        // goods are thus about as common as dear ones for each order of magnitude, where an even
        // draw would give mostly dear ones.
        p.inprice = std::round(std::exp(std::uniform_real_distribution<double>(std::log(200), std::log(300000))(rng_)) / 10) * 10;
        const double margins[6] = {1.30, 1.40, 1.25, 1.20, 1.15, 1.50};
        // An inprice of 1000 gives 1300, 1400, 1250, 1200, 1150 and 1500 for levels A to F.
        for (int l = 0; l < 6; ++l)
            p.outprice[l] = std::round(p.inprice * margins[l] / 10) * 10;
        // Stock is a whole number everywhere in the data; check() compares with exact equality and
        // depends on it.
        p.opening = chance(0.3) ? 0 : between(1, 500);
        const bool onSale = !chance(0.05);
        // The elements of a braced list are evaluated from left to right, so the random draws
        // inside this row happen in a fixed order.
        products.row({p.no, p.code, p.name, p.gukuk, p.unit, p.group, p.inprice, p.outprice[0], p.outprice[1],
                      p.outprice[2], p.outprice[3], p.outprice[4], p.outprice[5], p.opening, p.inprice, p.opening,
                      double(between(0, 10) * 5), p.tax, onSale ? QStringLiteral("I") : QStringLiteral("O"),
                      chance(0.7) ? barcode(rng_) : QStringLiteral(""), chance(0.1) ? u("거래처 요청 품목") : QStringLiteral("")});
        wantProduct_[size_t(p.no)] = p.opening;
        products_.push_back(p);
    }

    // Distinct names: every company word with every kind and area, in random order.
    std::vector<int> names(20 * 10 * 8);
    // Each number stands for one combination of word, kind and area. Shuffling them and taking the
    // first kCustomers gives names without repeats, provided kCustomers does not exceed 1600.
    std::iota(names.begin(), names.end(), 0);
    std::shuffle(names.begin(), names.end(), rng_);
    wantCustomer_.assign(kCustomers + 1, 0);
    for (int i = 0; i < kCustomers; ++i) {
        // Number 1234 is taken apart as word 14 (1234 % 20), kind 1 (61 % 10) and area 6 (1234 /
        // 200).
        const int n = names[size_t(i)];
        Customer c;
        c.no = i + 1;
        c.code = code(c.no, 6);
        const QString firm = u(kCompanyWords[n % 20]) + u(kCompanyKinds[(n / 20) % 10]);
        c.nick = firm + QLatin1Char(' ') + u(kAreas[n / 200]);
        c.name = (chance(0.5) ? u("(주)") : QString()) + firm;
        c.kind = i % 20 < 12 ? QStringLiteral("O") : i % 20 < 17 ? QStringLiteral("I") : QStringLiteral("M");
        // Level A comes out three times in four: seven in ten directly, and a sixth of the rest.
        c.level = QString(QChar(QLatin1Char(char('A' + (chance(0.7) ? 0 : pick(6))))));
        c.employee = pick(8) + 2;
        // Six in ten start at zero; the others lie between -2000000 and 20000000 in steps of a
        // thousand, so some customers begin with money owed to them.
        c.opening = chance(0.6) ? 0 : std::round(between(-2000, 20000)) * 1000;
        // cu_won and cu_nowwon both receive the opening balance, so a customer without deals
        // already has the right present value.
        customers.row({c.no, c.code, c.name, c.nick, c.employee, pick(int(books_.size())) + 1, u(kPeople[pick(8)]),
                       QStringLiteral("%1-%2-%3").arg(between(100, 999)).arg(between(10, 99)).arg(between(10000, 99999)),
                       QStringLiteral("02-%1-%2").arg(between(200, 999)).arg(between(1000, 9999)),
                       u(kAreas[n / 200]) + u(" 중구 ") + QString::number(between(1, 300)) + u("번길"), c.level,
                       QStringLiteral("I"), c.kind, c.opening, c.opening, double(between(0, 50) * 1000000),
                       chance(0.03) ? QStringLiteral("O") : QStringLiteral("I"), dayText_[0]});
        wantCustomer_[size_t(c.no)] = c.opening;
        // The lists hold positions in customers_, not keys. A customer of kind M passes both tests
        // and lands in both lists.
        if (c.kind != QLatin1String("I"))
            sellers_.push_back(i);
        if (c.kind != QLatin1String("O"))
            buyers_.push_back(i);
        customers_.push_back(c);
    }
    load.commit();
}

void Generator::writeDeals()
{
    // Works in three stages: decide how many lines each product gets, lay out all events and sort
    // them by date, then write them in that order while keeping the expected balances up to date.
    // There are 1080 days, with indexes 0 to 1079.
    const int days = int(kFirstDay.daysTo(kLastDay)) + 1;
    // Draws until a day is accepted: 85 in 100 Sundays and half of the Saturdays are thrown back,
    // so weekends exist but are thin.
    auto randomDay = [&] {
        for (;;) {
            const int d = pick(days);
            const int weekday = kFirstDay.addDays(d).dayOfWeek();
            if ((weekday == 7 && chance(0.85)) || (weekday == 6 && chance(0.5)))
                continue;
            return d;
        }
    };

    // How many lines each product gets: a few sell a lot, most a little, one in twenty not at
    // all; two products get a fixed count the benchmarks rely on.
    std::vector<int> rank(kProducts);
    std::iota(rank.begin(), rank.end(), 0);
    std::shuffle(rank.begin(), rank.end(), rng_);
    // The share falls with the random rank as 1 / (rank + 30)^0.8, and the last five in a hundred
    // ranks get nothing.
    std::vector<double> share(kProducts);
    for (int i = 0; i < kProducts; ++i)
        share[size_t(i)] = rank[size_t(i)] >= kProducts * 95 / 100 ? 0 : 1.0 / std::pow(rank[size_t(i)] + 30.0, 0.8);
    // The constants are keys, hence the minus one. Clearing this share before the sum is taken
    // lets the other products take up its lines.
    share[kLinelessProduct - 1] = 0;
    const double shareSum = std::accumulate(share.begin(), share.end(), 0.0);
    const int productLines = kDealLines - kHandTypedLines;
    std::vector<int> quota(kProducts);
    // Rounding down makes the total fall short; the difference is made up below.
    for (int i = 0; i < kProducts; ++i)
        quota[size_t(i)] = int(share[size_t(i)] / shareSum * productLines);
    quota[kHundredLineProduct - 1] = 100;
    // Rank 0 is the best seller, which absorbs both the rounding loss and the change caused by the
    // fixed count of 100.
    const int top = int(std::find(rank.begin(), rank.end(), 0) - rank.begin());
    // If the best seller were one of the two fixed products, the correction below would spoil its
    // fixed line count.
    if (top == kHundredLineProduct - 1 || top == kLinelessProduct - 1)
        throw std::logic_error("bench data: the best seller is a fixed product");
    // From here on the quotas add up to exactly productLines.
    quota[size_t(top)] += productLines - std::accumulate(quota.begin(), quota.end(), 0);
    std::vector<int> lineProduct;
    lineProduct.reserve(kDealLines);
    for (int i = 0; i < kProducts; ++i)
        lineProduct.insert(lineProduct.end(), size_t(quota[size_t(i)]), i);
    // -1 marks a typed line that belongs to no product.
    lineProduct.insert(lineProduct.end(), kHandTypedLines, -1);
    // Deals take their products from this list one after the other, so the shuffle spreads each
    // product over the whole period while its total stays exact.
    std::shuffle(lineProduct.begin(), lineProduct.end(), rng_);

    // The events of three years in date order: goods deals (with their money and discount
    // parts), collections and payments on their own, and cash-book entries.
    struct Event {
        // Index into dayText_.
        int day;
        // Random rank within a day, so goods deals, payments and cash entries of one day are mixed
        // and not grouped by type.
        quint32 order;
        int lines; // goods deal: its line count; 0 money only; -1 cash book
    };
    std::vector<Event> events;
    const int lineWeights[] = {20, 15, 12, 10, 9, 8, 7, 6, 5, 4, 2, 2};
    std::discrete_distribution<int> lineCount(std::begin(lineWeights), std::end(lineWeights));
    // Deals have 1 to 12 lines, small ones being more frequent. The last deal is cut to what
    // remains: with 3 lines left, a draw of 7 becomes 3, and the sum is exactly kDealLines.
    for (int placed = 0; placed < kDealLines;) {
        const int n = std::min(lineCount(rng_) + 1, kDealLines - placed);
        events.push_back({randomDay(), quint32(rng_()), n});
        placed += n;
    }
    for (int i = 0; i < kMoneyOnlyDeals; ++i)
        events.push_back({randomDay(), quint32(rng_()), 0});
    for (int i = 0; i < kCashEntries; ++i)
        events.push_back({randomDay(), quint32(rng_()), -1});
    // Date order is essential, not cosmetic: collections below are sized by the balance reached so
    // far, header and line keys rise with the date, and the invoice lines are collected in date
    // order.
    std::sort(events.begin(), events.end(),
              [](const Event &a, const Event &b) { return a.day != b.day ? a.day < b.day : a.order < b.order; });

    // Gives each of n partners a weight from a random rank, so that some trade far more than
    // others. Rank 0 weighs 5^-0.7, about 0.32, and rank 95 weighs 100^-0.7, about 0.04, an eighth
    // of it.
    auto weighted = [&](size_t n) {
        std::vector<double> w(n);
        for (size_t i = 0; i < n; ++i)
            w[i] = 1.0 / std::pow(double(pick(int(n))) + 5.0, 0.7);
        return std::discrete_distribution<int>(w.begin(), w.end());
    };
    // Both return a position in sellers_ or buyers_, which still has to be looked up there to get
    // the customer.
    std::discrete_distribution<int> seller = weighted(sellers_.size()), buyer = weighted(buyers_.size());
    // One weight per book in the order of bookList; the two zeros keep deal money out of the last
    // two books.
    const int bookWeights[] = {40, 30, 20, 10, 0, 0};
    std::discrete_distribution<int> moneyBook(std::begin(bookWeights), std::end(bookWeights));

    Loader load(d_);
    BulkInsert &heads = load.table(
        QStringLiteral("maechul_sum"),
        {"cs_no", "cs_date", "cs_cu_no", "cs_da_no", "cs_detail", "cs_supplyamt", "cs_vatamt", "cs_salesum",
         "cs_gbcode_first", "cs_memo", "cs_maech", "cs_myung", "cs_tax", "cs_cucode", "cs_cunick", "cs_dacode",
         "cs_daname", "cs_insdate", "cs_insid"});
    BulkInsert &lines = load.table(
        QStringLiteral("maechul"),
        {"ch_no", "ch_date", "ch_cu_no", "ch_pr_no", "ch_pr_code", "ch_pr_pummyung", "ch_pr_gukuk",
         "ch_pr_danwi", "ch_da_no", "ch_salesu", "ch_saledan", "ch_salegum", "ch_salevat", "ch_salesum",
         "ch_vat", "ch_gbcode_first", "ch_dno", "ch_maech", "ch_cucode", "ch_cunick", "ch_dacode", "ch_daname",
         "ch_copy_set"});
    BulkInsert &rows = load.table(
        QStringLiteral("sugum"),
        {"su_no", "su_date", "su_cu_no", "su_da_no", "su_won", "su_gbcode_first", "su_gbcode_last", "su_gmcode",
         "su_bo_no", "su_bocode", "su_boname", "su_dno", "su_maech", "su_cucode", "su_cunick", "su_dacode",
         "su_daname", "su_jukyo", "su_lbo_no", "su_lbocode", "su_lboname", "su_lbotype", "su_skey", "su_write_no"});
    BulkInsert &copySets = load.table(QStringLiteral("maechul_copy_set"),
                                      {"mk_no", "mk_pr_no", "mk_pr_code", "mk_pummyung", "mk_gukuk", "mk_danwi"});
    load.begin();

    // Text a writer leaves empty is empty text; columns no writer fills stay NULL (QVariant()).
    const QString no = QStringLiteral("N"), yes = QStringLiteral("Y"), none = QStringLiteral("");
    // A line copies its product whole, so each product is one set of copies, numbered as the
    // product, and the typed lines share the one after the last.
    const int typedSet = kProducts + 1;
    for (const Product &p : products_)
        copySets.row({p.no, p.no, p.code, p.name, p.gukuk, p.unit});
    copySets.row({typedSet, 0, none, u("수기 입력 품목"), none, QStringLiteral("EA")});
    const QString boss = employees_.front().code;

    // Writes one header, books its total on the customer's expected balance and returns the key
    // its lines or money rows refer to. It may end the batch through wrote().
    auto header = [&](const QString &date, const Customer &c, const Employee &e, const QString &detail,
                      const Amount &a, QChar kind, const QString &key, bool statement, bool invoice) {
        const int cs = ++lastHeader_;
        heads.row({cs, date, c.no, e.no, detail, a.supply, a.vat, a.total, QString(kind), none, key,
                   statement ? yes : no, invoice ? yes : no, c.code, c.nick, e.code, e.name, date, boss});
        // The total with VAT counts towards the balance, not the supply amount.
        wantCustomer_[size_t(c.no)] += balanceSign(kind) * a.total;
        load.wrote();
        return cs;
    };

    // A money part: one or two rows into the books; the header sums them.
    auto moneyPart = [&](const QString &date, const Customer &c, const Employee &e, QChar kind, double amount,
                         const QString &key) {
        // Payments from 20000 up are split over two books in 15 of 100 cases.
        const bool two = amount >= 20000 && chance(0.15);
        const Book &first = books_[size_t(moneyBook(rng_))];
        // Always differs from the first: books 1, 2 and 3 lead to 2, 3 and 1, and book 4 leads to
        // 2.
        const Book &second = books_[size_t((first.no) % 3)];
        // The first row takes about six tenths in whole thousands, the second the remainder: 50000
        // becomes 30000 and 20000. Taking the remainder keeps the rows equal to the header.
        const double firstWon = two ? std::round(amount * 0.6 / 1000) * 1000 : amount;
        const QString detail = two ? first.name + u(" 외 1") : first.name;
        const int h = header(date, c, e, detail, {0, 0, amount}, kind, key, false, false);
        auto row = [&](const Book &b, double won) {
            rows.row({++lastRow_, date, c.no, e.no, won, QString(kind), QVariant(), kind == u'E' ? 1 : 3, b.no, b.code,
                      b.name, h, key, c.code, c.nick, e.code, e.name, QVariant(), 0, QVariant(), QVariant(),
                      QVariant(), 0, 0});
            wantBook_[size_t(b.no)] += bookSign(kind) * won;
            load.wrote();
        };
        row(first, firstWon);
        if (two)
            row(second, amount - firstWon);
    };

    auto discountPart = [&](const QString &date, const Customer &c, const Employee &e, QChar kind, double amount,
                            const QString &key) {
        // A discount may be split over two of the three words. An amount of 1250 becomes 630 and
        // 620, the first part being rounded to tens.
        const bool two = amount >= 1000 && chance(0.2);
        const int first = pick(3);
        const double firstWon = two ? std::round(amount / 2 / 10) * 10 : amount;
        const QString detail = two ? u(kDiscountWords[first]) + u(" 외 1") : u(kDiscountWords[first]);
        const int h = header(date, c, e, detail, {0, 0, amount}, kind, key, false, false);
        auto row = [&](int word, double won) {
            // Discount rows name book 0 and move no money, so wantBook_ stays as it is.
            rows.row({++lastRow_, date, c.no, e.no, won, QString(kind), QString::number(word + 1),
                      kind == u'G' ? 4 : 2, 0, QVariant(), QVariant(), h, key, c.code, c.nick, e.code, e.name,
                      QVariant(), 0, QVariant(), QVariant(), QVariant(), 0, 0});
            load.wrote();
        };
        row(first, firstWon);
        if (two)
            row((first + 1) % 3, amount - firstWon);
    };

    struct Line {
        // Null for a typed line; every use below has to allow for that.
        const Product *p;
        double qty, price;
        QString tax;
        Amount a;
    };
    // Every busyStep-th deal of the last year goes to the busy customer: one header or more each.
    const int lastYear = days - 365;
    // Counts the deals that busyOr() will see, goods and money-only ones alike, without the
    // cash-book entries.
    const auto deals = std::count_if(events.begin(), events.end(), [&](const Event &e) { return e.day >= lastYear && e.lines >= 0; });
    // Aims a fiftieth above the wanted number of headers. With 100000 deals and a target of 1000
    // it would be 100000 / 1020 = 98. The lower limit of 1 keeps the remainder in busyOr()
    // defined.
    const int busyStep = std::max(1, int(deals / (kBusyYearHeaders + kBusyYearHeaders / 50)));
    int lastYearDeals = 0;
    // Returns a position in customers_. The regular customer has already been drawn by the caller,
    // so replacing it does not disturb the random stream. Deals before the last year are not
    // counted.
    auto busyOr = [&](const Event &ev, int index) {
        if (ev.day < lastYear || ev.lines < 0 || ++lastYearDeals % busyStep != 0)
            return index;
        return kBusyCustomer - 1;
    };
    // The busy customer is given sales and purchases alike, which just kind M permits.
    if (customers_[size_t(kBusyCustomer - 1)].kind != QLatin1String("M"))
        throw std::logic_error("bench data: the busy customer is not a mixed one");

    std::vector<Line> goods;
    // Position in lineProduct; it moves on by one per goods line and must reach the end exactly.
    size_t next = 0;
    for (const Event &ev : events) {
        const QString &date = dayText_[size_t(ev.day)];
        if (ev.lines > 0) {
            // Of a hundred goods deals 58 are A, 30 are B, 4 are C and 8 are D.
            const int k = pick(100);
            const QChar kind = k < 58 ? u'A' : k < 88 ? u'B' : k < 92 ? u'C' : u'D';
            const bool sale = kind == u'A' || kind == u'D';
            const Customer &c = customers_[size_t(busyOr(ev, sale ? sellers_[size_t(seller(rng_))] : buyers_[size_t(buyer(rng_))]))];
            const Employee &e = employees_[size_t(c.employee - 1)];
            goods.clear();
            Amount sum{0, 0, 0};
            for (int l = 0; l < ev.lines; ++l) {
                const int pi = lineProduct[next++];
                const Product *p = pi < 0 ? nullptr : &products_[size_t(pi)];
                // Kinds C and D get negative quantities, and the amounts follow. A D line of -2 at
                // 1150 with tax O totals -2530, which lowers the customer's balance by that much
                // and raises the stock by 2.
                double qty = kind == u'A' ? (chance(0.9) ? between(1, 20) : between(21, 100))
                             : kind == u'B' ? between(1, 12) * 5
                                            : -between(1, 5);
                // Sales use the price of the customer's level, purchases the inprice, and typed
                // lines a round price from 100 to 50000.
                double price = !p ? between(1, 500) * 100.0
                               : sale ? p->outprice[c.level[0].unicode() - 'A']
                                      : p->inprice;
                // One line in ten of an A deal is sold five percent cheaper, again in tens: 1150
                // becomes 1090.
                if (kind == u'A' && chance(0.1))
                    price = std::round(price * 0.95 / 10) * 10;
                const QString tax = p ? p->tax : QStringLiteral("O");
                const Amount a = lineAmount(qty, price, tax);
                sum = {sum.supply + a.supply, sum.vat + a.vat, sum.total + a.total};
                goods.push_back({p, qty, price, tax, a});
                if (p)
                    wantProduct_[size_t(p->no)] += stockSign(kind) * qty;
            }
            double collected = 0;
            // About a third of these deals are settled on the spot, six in ten of them in full.
            // Otherwise half is paid, rounded down to ten thousands: 75000 gives 30000. A total
            // under 20000 then gives 0 and no money part.
            if ((kind == u'A' || kind == u'B') && chance(0.35))
                collected = chance(0.6) ? sum.total : std::floor(sum.total / 20000) * 10000;
            // About two percent in steps of ten and at least 10: a total of 75000 gives 1500.
            const double discount =
                (kind == u'A' || kind == u'B') && chance(0.03) ? std::max(10.0, std::round(sum.total * 0.002) * 10) : 0;
            // The parts of one deal share this key, made of the date and the number the goods
            // header is about to get. It must be formed before header() is called, since that
            // raises lastHeader_. A deal without further parts keeps empty text.
            const QString key = collected > 0 || discount > 0 ? date + QString::number(lastHeader_ + 1) : none;
            const QString first = goods.front().p ? goods.front().p->name : u("수기 입력 품목");
            const QString detail = goods.size() > 1 ? first + u(" 외 ") + QString::number(goods.size() - 1) : first;
            const int cs = header(date, c, e, detail, sum, kind, key, sale && chance(0.4), sale && chance(0.2));
            // Just kind A is collected for invoicing; D lines with their negative amounts stay
            // out.
            if (kind == u'A') {
                // A date of 2026-12-01 gives the month 202612.
                MonthSales &month = monthSales_[{date.left(4).toInt() * 100 + date.mid(5, 2).toInt(), c.no}];
                for (const Line &g : goods) {
                    std::vector<InvoiceLine> &into = g.tax == QLatin1String("N") ? month.exempt : month.taxed;
                    // Events run in date order, so the six lines kept are the earliest of the
                    // month and are themselves sorted by date.
                    if (into.size() < 6)
                        into.push_back({date, g.p ? g.p->name : u("수기 입력 품목"), g.p ? g.p->gukuk : none, g.qty,
                                        g.price, g.a.supply, g.a.vat, g.a.total});
                }
            }
            // The header's key cs ties the lines to it. A typed line has product key 0 and the
            // shared copy set.
            for (const Line &g : goods) {
                lines.row({++lastLine_, date, c.no, g.p ? g.p->no : 0, g.p ? g.p->code : none,
                           g.p ? g.p->name : u("수기 입력 품목"), g.p ? g.p->gukuk : none,
                           g.p ? g.p->unit : QStringLiteral("EA"), e.no, g.qty, g.price, g.a.supply, g.a.vat,
                           g.a.total, g.tax, QString(kind), cs, key, c.code, c.nick, e.code, e.name,
                           g.p ? g.p->no : typedSet});
                load.wrote();
            }
            // Sales are settled with E and G, purchases with F and H.
            if (collected > 0)
                moneyPart(date, c, e, kind == u'A' ? u'E' : u'F', collected, key);
            if (discount > 0)
                discountPart(date, c, e, kind == u'A' ? u'G' : u'H', discount, key);
        } else if (ev.lines == 0) {
            // Collections and payments of the batch window: one part, no group key, most of
            // what the customer owes or is owed.
            const bool sale = chance(0.65);
            const Customer &c = customers_[size_t(busyOr(ev, sale ? sellers_[size_t(seller(rng_))] : buyers_[size_t(buyer(rng_))]))];
            const Employee &e = employees_[size_t(c.employee - 1)];
            // The balance as of this event, since everything earlier has already been added.
            const double balance = wantCustomer_[size_t(c.no)];
            // The sign of the balance decides the direction, whatever side was drawn; the drawn
            // side matters just at a balance of exactly zero.
            const QChar kind = balance > 0 ? u'E' : balance < 0 ? u'F' : sale ? u'E' : u'F';
            // Takes 50 to 100 percent in whole thousands: 80 percent of 345600 is 276480 and
            // becomes 276000.
            const double owed = std::floor(std::abs(balance) * between(50, 100) / 100 / 1000) * 1000;
            // Amounts under 10000 are replaced by a random one from 10000 to 300000, so no row
            // with zero is written. Such a payment can push the balance past zero.
            moneyPart(date, c, e, kind, owed >= 10000 ? owed : between(10, 300) * 1000.0, none);
        } else {
            const Employee &e = employees_[size_t(pick(int(employees_.size())))];
            const int k = pick(10);
            // The key of the first row is stored in every row of the entry, which links the two
            // sides of a transfer.
            const int entry = lastRow_ + 1;
            const double won = between(1, 500) * 1000.0;
            // Cash entries have customer 0 and header 0, so they change a book but no customer's
            // balance.
            auto cash = [&](QChar kind, const Book &b, int title, const QString &text, const Book *other) {
                rows.row({++lastRow_, date, 0, e.no, won, QString(kind), QVariant(), title, b.no, b.code, b.name,
                          0, none, QVariant(), QVariant(), e.code, e.name, text, other ? other->no : 0,
                          other ? QVariant(other->code) : QVariant(), other ? QVariant(other->name) : QVariant(),
                          other ? other->type : none, entry, 0});
                wantBook_[size_t(b.no)] += bookSign(kind) * won;
                load.wrote();
            };
            const Book &b = books_[size_t(pick(3))];
            // Four in ten entries are income on titles 5 to 7, five are expenses on titles 8 to
            // 12, and one is a transfer.
            if (k < 4) {
                cash(u'I', b, between(5, 7), u("수입 ") + date.mid(5, 2) + u("월분"), nullptr);
            } else if (k < 9) {
                cash(u'J', b, between(8, 12), u("지출 ") + date.mid(5, 2) + u("월분"), nullptr);
            } else {
                // The next of the first three books, never the same one. The transfer is written
                // as L out of one book and K into the other with the same amount, so the books'
                // sum does not change.
                const Book &to = books_[size_t((b.no) % 3)];
                cash(u'L', b, 0, u("계좌 이체"), &to);
                cash(u'K', to, 0, u("계좌 이체"), &b);
            }
        }
    }
    load.commit();
    // Goods deals must have used up the plan exactly; otherwise the per-product line counts would
    // be off.
    if (next != lineProduct.size())
        throw std::logic_error("bench data: not every planned line was written");
}

void Generator::writeAdjustments()
{
    // The plan is drawn first and then sorted, so the keys rise with the date.
    std::vector<std::pair<int, int>> plan; // (day, product index)
    const int days = int(kFirstDay.daysTo(kLastDay)) + 1;
    for (int i = 0; i < kStockAdjustments - 3; ++i)
        plan.emplace_back(pick(days), pick(kProducts));
    // Guarantees the product with the hundred lines at least three adjustments; the random part
    // may add more.
    for (int i = 0; i < 3; ++i)
        plan.emplace_back(pick(days), kHundredLineProduct - 1);
    std::sort(plan.begin(), plan.end());
    Loader load(d_);
    BulkInsert &edits = load.table(QStringLiteral("product_edit"),
                                   {"pe_no", "pe_date", "pe_pr_no", "pe_pr_code", "pe_pr_pummyung", "pe_pr_gukuk",
                                    "pe_pr_danwi", "pe_su", "pe_memo"});
    load.begin();
    for (const auto &[day, index] : plan) {
        const Product &p = products_[size_t(index)];
        // Drawn from -10 to 9; moving the upper half by one gives -10 to -1 and 1 to 10, so no
        // adjustment is zero.
        double su = between(-10, 9);
        if (su >= 0)
            su += 1;
        edits.row({++lastAdjustment_, dayText_[size_t(day)], p.no, p.code, p.name, p.gukuk, p.unit, su, u("재고 실사")});
        wantProduct_[size_t(p.no)] += su;
        load.wrote();
    }
    load.commit();
}

// Special prices of random customers for random products, on either side; a triple at most once
// (the table's unique index).
void Generator::writeSpecialPrices()
{
    // Triples of customer, product and side already used.
    std::set<std::tuple<int, int, int>> taken;
    Loader load(d_);
    BulkInsert &prices = load.table(QStringLiteral("assignmentprice"),
                                    {"ap_no", "ap_cuno", "ap_prno", "ap_qty", "ap_price", "ap_typetax", "ap_typedeal"});
    load.begin();
    static const char *taxes[] = {"I", "O", "O", "O", "N"};
    // Runs until enough distinct triples are found, so kSpecialPrices has to stay below the number
    // of possible triples.
    while (lastSpecialPrice_ < kSpecialPrices) {
        const Customer &c = customers_[size_t(pick(kCustomers))];
        const Product &p = products_[size_t(pick(kProducts))];
        const int side = pick(2);
        // A triple already taken is skipped without using up a key.
        if (!taken.emplace(c.no, p.no, side).second)
            continue;
        prices.row({++lastSpecialPrice_, c.no, p.no, double(between(1, 20)), double(between(10, 5000) * 10),
                    QLatin1String(taxes[pick(5)]), side ? QStringLiteral("B") : QStringLiteral("A")});
        load.wrote();
    }
    load.commit();
}

// One tax invoice per customer and month with taxed sales, and one bill per customer and month
// with exempt ones, each of 1 to 6 of those lines, numbered per month in date order, issued by
// every method. A random stream of their own leaves the deals as they were.
void Generator::writeInvoices()
{
    struct Partner {
        QString saup, name, captain, add1;
    };
    std::map<int, Partner> partners;
    {
        // Customer keeps neither the cu_saupcode nor the address and captain texts, so they are
        // read back from the committed rows. The block closes the query before the loader starts
        // its transaction.
        QSqlQuery q = db::exec(d_, QStringLiteral("select cu_no, cu_saupcode, cu_name, cu_daepyo, cu_cadd1 from customer"));
        while (q.next())
            partners[q.value(0).toInt()] = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                            q.value(4).toString()};
    }
    std::mt19937_64 rng(20261217);
    const char *const methods[] = {"P", "P", "P", "N", "N", "S", "S", "H", "E", "E"};
    Loader load(d_);
    const QStringList common{"date", "bun1", "bun2", "yc", "gubun", "saup", "name", "captain", "add1", "add2",
                             "uptae", "jongmok", "bigo", "money", "moneycheck", "bill", "uncollect", "method",
                             "doctype"};
    // Builds the column list from a prefix: "te_" gives te_no, then the amounts, then te_date and
    // the other common names. The values in the rows below must follow that order.
    const auto columns = [&](const char *prefix, const QString &key, const QStringList &amounts) {
        QStringList c{QLatin1String(prefix) + key};
        for (const QString &a : amounts)
            c << QLatin1String(prefix) + a;
        for (const QString &n : common)
            c << QLatin1String(prefix) + n;
        return c;
    };
    BulkInsert &tex = load.table(QStringLiteral("tex"), columns("te_", QStringLiteral("no"), {"salegum", "salevat", "salesum"}));
    BulkInsert &texLines = load.table(
        QStringLiteral("texdetail"), {"de_no", "de_dno", "de_date", "de_wol", "de_il", "de_product", "de_gukuk", "de_su",
                                      "de_dan", "de_salegum", "de_salevat", "de_salesum", "de_bigo"});
    BulkInsert &bil = load.table(QStringLiteral("bil"), columns("bi_", QStringLiteral("no"), {"salesum"}));
    BulkInsert &bilLines = load.table(
        QStringLiteral("bildetail"),
        {"bd_no", "bd_dno", "bd_date", "bd_wol", "bd_il", "bd_product", "bd_gukuk", "bd_su", "bd_dan", "bd_salesum", "bd_bigo"});
    load.begin();
    const QString none = QStringLiteral(""), sale = u("매출"), yes = QStringLiteral("y");
    // Tax invoices and bills draw from this one serial, which starts again with each month.
    int month = 0, serial = 0;
    for (const auto &[key, sales] : monthSales_) {
        // Works because the map delivers all customers of one month together.
        if (key.first != month) {
            month = key.first;
            serial = 0;
        }
        const Partner &p = partners[key.second];
        // Two digits of year and two of month: 202612 becomes "2612".
        const QString bun1 = QStringLiteral("%1%2").arg(month / 100 % 100, 2, 10, QLatin1Char('0')).arg(month % 100, 2, 10, QLatin1Char('0'));
        // First the taxed lines as a tax invoice, then the exempt ones as a bill. An empty list
        // uses no serial.
        for (int bill = 0; bill < 2; ++bill) {
            const std::vector<InvoiceLine> &all = bill ? sales.exempt : sales.taxed;
            if (all.empty())
                continue;
            // One to six lines are wanted, but no more than there are. The totals cover just the
            // lines taken.
            const size_t n = std::min(all.size(), size_t(1 + rng() % 6));
            double supply = 0, vat = 0, total = 0;
            for (size_t i = 0; i < n; ++i) {
                supply += all[i].supply;
                vat += all[i].vat;
                total += all[i].total;
            }
            // Lines are in date order, so this is the latest date among those taken.
            const QString date = all[n - 1].date;
            const QString bun2 = QStringLiteral("%1").arg(++serial, 4, 10, QLatin1Char('0'));
            const QString method = QLatin1String(methods[rng() % 10]);
            if (!bill) {
                const int no = ++lastTex_;
                // The three payment columns are zero and the whole total is entered as
                // uncollected. Every document is a sales one; no purchase invoices are generated.
                tex.row({no, supply, vat, total, date, bun1, bun2, yes, sale, p.saup, p.name, p.captain, p.add1, none,
                         none, none, none, 0.0, 0.0, 0.0, total, method, QStringLiteral("01")});
                load.wrote();
                for (size_t i = 0; i < n; ++i) {
                    const InvoiceLine &l = all[i];
                    // Month and day are cut from the date text: 2026-12-01 gives 12 and 01.
                    texLines.row({++lastTexLine_, no, l.date, l.date.mid(5, 2), l.date.mid(8, 2), l.product, l.gukuk,
                                  l.qty, l.price, l.supply, l.vat, l.total, none});
                    load.wrote();
                }
            } else {
                const int no = ++lastBil_;
                // Bills hold exempt lines, so there is just the total and no supply or VAT column.
                bil.row({no, total, date, bun1, bun2, yes, sale, p.saup, p.name, p.captain, p.add1, none, none,
                         none, none, 0.0, 0.0, 0.0, total, method, QStringLiteral("05")});
                load.wrote();
                for (size_t i = 0; i < n; ++i) {
                    const InvoiceLine &l = all[i];
                    bilLines.row({++lastBilLine_, no, l.date, l.date.mid(5, 2), l.date.mid(8, 2), l.product, l.gukuk,
                                  l.qty, l.price, l.total, none});
                    load.wrote();
                }
            }
        }
    }
    load.commit();
    // The collected lines are no longer needed and their memory is given back.
    monthSales_.clear();
    // Each month's counter stands at its last serial, as the program keeps it.
    db::execDirect(d_, QStringLiteral("insert into serial_count (sc_bun1, sc_bun2) select b1, max(b2) from ("
                                      "select te_bun1 b1, te_bun2 b2 from tex union all "
                                      "select bi_bun1, bi_bun2 from bil) group by b1"));
}

// Estimates or purchase orders in date order, 1 to 9 lines each (kQuoteLines in all), the
// delivered ones marked line by line and their headers' states following.
void Generator::writeQuotes(bool estimate)
{
    // Called once for estimates and once for purchase orders; the random stream runs on, so the
    // two sets differ.
    const int days = int(kFirstDay.daysTo(kLastDay)) + 1;
    std::vector<int> planDays;
    for (int i = 0; i < kQuoteDocuments; ++i)
        planDays.push_back(pick(days));
    // Sorted so that document keys rise with the date.
    std::sort(planDays.begin(), planDays.end());
    // Line counts summing to kQuoteLines exactly: 5 each, then moved between documents.
    std::vector<int> counts(size_t(kQuoteDocuments), kQuoteLines / kQuoteDocuments);
    for (int i = 0; i < kQuoteDocuments; ++i) {
        // The same document may be drawn twice, which changes nothing.
        const int a = pick(kQuoteDocuments), b = pick(kQuoteDocuments);
        const int move = pick(4);
        // Moving 3 lines between two documents of 5 leaves 2 and 8. A move that would leave fewer
        // than 1 or more than 9 is dropped, and the sum never changes. The total is exact as long
        // as kQuoteLines is a multiple of kQuoteDocuments.
        if (counts[size_t(a)] - move >= 1 && counts[size_t(b)] + move <= 9) {
            counts[size_t(a)] -= move;
            counts[size_t(b)] += move;
        }
    }
    // The two pairs of tables have the same columns apart from these prefixes, so one routine can
    // fill both.
    const QString h = estimate ? QStringLiteral("es_") : QStringLiteral("ba_");
    const QString l = estimate ? QStringLiteral("ed_") : QStringLiteral("bad_");
    QStringList headerColumns;
    for (const char *c : {"no", "date", "cu_no", "cucode", "susin", "reference", "tel", "fax", "da_no", "dacode",
                          "damdang", "handphon", "mail", "gum", "msg1", "msg2", "delivery", "state"})
        headerColumns << h + QLatin1String(c);
    // Estimates have one column more; the matching value is appended to the row further down under
    // the same condition.
    if (estimate)
        headerColumns << QStringLiteral("es_kb_gubun");
    QStringList lineColumns;
    for (const char *c : {"no", "dno", "date", "pr_no", "prcode", "pummyung", "gukuk", "danwi", "su", "dan", "salegum",
                          "salevat", "salesum", "message", "vat", "state", "nab_date"})
        lineColumns << l + QLatin1String(c);
    Loader load(d_);
    BulkInsert &headers = load.table(estimate ? QStringLiteral("estimate") : QStringLiteral("balju"),
                                     headerColumns);
    BulkInsert &lines = load.table(estimate ? QStringLiteral("es_detail") : QStringLiteral("ba_detail"),
                                   lineColumns);
    static const char *kinds[] = {"견적서", "견적서", "견적서", "수주서", "납품서", "청구서"};
    // Position in lastQuote_ and lastQuoteLine_.
    const int side = estimate ? 0 : 1;
    load.begin();
    for (int d = 0; d < kQuoteDocuments; ++d) {
        // Of the 1080 day indexes, those up to 863 count as older and have 70 percent of their
        // lines delivered; from 864 on it is 20 percent.
        const int dayIndex = planDays[size_t(d)];
        const QString &day = dayText_[size_t(dayIndex)];
        const Customer &c = customers_[size_t(pick(kCustomers))];
        const Employee &e = employees_[size_t(pick(int(employees_.size())))];
        const int no = ++lastQuote_[side];
        // Older documents are mostly delivered, recent ones mostly open.
        const double delivered = double(dayIndex) / days < 0.8 ? 0.7 : 0.2;
        double gum = 0;
        int done = 0;
        // Lines are planned before anything is written, because the header needs their total and
        // their common state and goes in first.
        struct Planned {
            const Product *p;
            double su;
            Amount a;
            bool done;
        };
        std::vector<Planned> planned;
        for (int i = 0; i < counts[size_t(d)]; ++i) {
            const Product &p = products_[size_t(pick(kProducts))];
            const double su = between(1, 20);
            // Estimates use the level A price whatever the customer's level, orders the inprice.
            // The same choice is made again when the line is written, so change both together.
            const Amount a = lineAmount(su, estimate ? p.outprice[0] : p.inprice, p.tax);
            const bool isDone = chance(delivered);
            done += isDone;
            gum += a.total;
            planned.push_back({&p, su, a, isDone});
        }
        // N when no line is delivered, Y when all are, M in between.
        const QString state = done == 0 ? QStringLiteral("N") : done == int(planned.size()) ? QStringLiteral("Y") : QStringLiteral("M");
        std::vector<QVariant> row{no, day, c.no, c.code, c.nick, u("구매 담당자"), u("02-123-4567"), u("02-123-4568"),
                                  e.no, e.code, e.name, u("010-1234-5678"), u("sales@kovantu.test"), gum,
                                  u("납기: 발주 후 7일"), u("결제: 월말 마감"), dayText_[size_t(std::min(days - 1, dayIndex + 7))], state};
        if (estimate)
            row.emplace_back(u(kinds[pick(6)]));
        headers.row(row);
        load.wrote();
        for (const Planned &q : planned) {
            const double price = estimate ? q.p->outprice[0] : q.p->inprice;
            // A delivered line is dated three days after the document, but no later than the last
            // day of the data. An open line gets a null string there.
            lines.row({++lastQuoteLine_[side], no, day, q.p->no, q.p->code, q.p->name, q.p->gukuk, q.p->unit, q.su, price,
                       q.a.supply, q.a.vat, q.a.total, u("비고"), q.p->tax, q.done ? QStringLiteral("Y") : QStringLiteral("N"),
                       q.done ? dayText_[size_t(std::min(days - 1, dayIndex + 3))] : QString()});
            load.wrote();
        }
    }
    load.commit();
}

// The rules of the present-value triggers, each as one statement over the whole table.
void Generator::setPresentValues()
{
    // The lines' texts the search keeps, as the trigger would have stored them.
    db::execDirect(d_, QStringLiteral("insert into maechul_text (mt_pummyung, mt_gukuk) "
                                      "select distinct ch_pr_pummyung, ch_pr_gukuk from maechul"));
    // Adds the movements to the stored opening value and not to the present one, so running it
    // twice gives the same result. Customers without deals are not matched and keep what
    // writeMasters() wrote. An opening of 100000 with a sale of 55000 and a collection of 30000
    // gives 125000.
    db::execDirect(d_, QStringLiteral(
        "merge into customer c using ("
        " select cs_cu_no k, sum(case when cs_gbcode_first in ('A', 'D', 'F', 'H') then cs_salesum"
        " when cs_gbcode_first in ('B', 'C', 'E', 'G') then -cs_salesum else 0 end) d"
        " from maechul_sum group by cs_cu_no) m"
        " on c.cu_no = m.k when matched then update set c.cu_nowwon = coalesce(c.cu_won, 0) + m.d"));
    // Lines and adjustments are joined with union all, since a plain union would merge equal
    // movements into one. Typed lines add up under key 0, which matches no product.
    db::execDirect(d_, QStringLiteral(
        "merge into product p using ("
        " select k, sum(d) d from ("
        "  select ch_pr_no k, case when ch_gbcode_first in ('B', 'C') then ch_salesu"
        "  when ch_gbcode_first in ('A', 'D') then -ch_salesu else 0 end d from maechul"
        "  union all select pe_pr_no, pe_su from product_edit) group by k) m"
        " on p.pr_no = m.k when matched then update set p.pr_nowsu = coalesce(p.pr_su, 0) + m.d"));
    // Discount rows carry book 0 and match nothing. Books without rows keep their opening balance.
    db::execDirect(d_, QStringLiteral(
        "merge into books b using ("
        " select su_bo_no k, sum(case when su_gbcode_first in ('E', 'I', 'K') then su_won"
        " when su_gbcode_first in ('F', 'J', 'L') then -su_won else 0 end) d"
        " from sugum group by su_bo_no) m"
        " on b.bo_no = m.k when matched then update set b.bo_prbalance = coalesce(b.bo_bgbalance, 0) + m.d"));
}

void Generator::restartSequences()
{
    // The rows came with explicit keys, so the sequences know nothing of them; without this the
    // first record added later would collide with an existing key. The 12 is the last title key
    // from writeMasters().
    const std::pair<const char *, int> last[] = {
        {"GE_MAECHUL_SUM", lastHeader_}, {"GE_MAECHUL", lastLine_}, {"GE_SUGUM", lastRow_},
        {"GE_PRODUCT", kProducts}, {"GE_CUSTOMER", kCustomers}, {"GE_PR_BUNRYU", kProductGroups},
        {"GE_BOOKS", int(books_.size())}, {"GE_DAMDANG", int(employees_.size())}, {"GE_ACOUNT", 12},
        {"GE_PRODUCT_EDIT", lastAdjustment_}, {"GE_ASSIGNMENTPRICE", lastSpecialPrice_},
        {"GE_TEX", lastTex_}, {"GE_TEXDETAIL", lastTexLine_}, {"GE_BIL", lastBil_}, {"GE_BILDETAIL", lastBilLine_},
        {"GE_ESTIMATE", lastQuote_[0]}, {"GE_ES_DETAIL", lastQuoteLine_[0]}, {"GE_BALJU", lastQuote_[1]},
        {"GE_BA_DETAIL", lastQuoteLine_[1]}, {"GE_MAECHUL_COPY_SET", kProducts + 1}};
    // Firebird 3: the next generated key is the restart value + 1.
    for (const auto &[sequence, key] : last)
        db::execDirect(d_, QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(QLatin1String(sequence)).arg(key));
}

void Generator::updateStatistics()
{
    // Covers all user indexes. The unique and constraint ones stayed active during the load, so
    // their selectivity was not taken from the full tables, and the optimizer chooses plans by it.
    QSqlQuery q = db::exec(d_, QStringLiteral("select rdb$index_name from rdb$indices "
                                              "where coalesce(rdb$system_flag, 0) = 0"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString().trimmed();
    q = QSqlQuery();
    for (const QString &i : names)
        db::execDirect(d_, QStringLiteral("SET STATISTICS INDEX %1").arg(i));
}

QString Generator::check()
{
    // Differences are collected and reported together at the end, so one run shows more than the
    // first problem.
    QStringList faults;
    const struct {
        const char *table;
        qint64 rows;
    } counts[] = {{"customer", kCustomers}, {"product", kProducts}, {"pr_bunryu", kProductGroups},
                  {"maechul", kDealLines}, {"maechul_sum", lastHeader_}, {"sugum", lastRow_},
                  {"product_edit", lastAdjustment_}, {"assignmentprice", kSpecialPrices},
                  {"tex", lastTex_}, {"texdetail", lastTexLine_}, {"bil", lastBil_}, {"bildetail", lastBilLine_},
                  {"estimate", kQuoteDocuments}, {"es_detail", kQuoteLines}, {"balju", kQuoteDocuments},
                  {"ba_detail", kQuoteLines}};
    // Compares planned constants where the count is fixed in advance, and the generator's own
    // counters where it came from the draws.
    for (const auto &c : counts) {
        const int n = db::scalarInt(d_, QStringLiteral("select count(*) from %1").arg(QLatin1String(c.table)));
        if (n != c.rows)
            faults << QStringLiteral("%1 holds %2 rows, %3 written").arg(QLatin1String(c.table)).arg(n).arg(c.rows);
    }
    if (db::scalarInt(d_, QStringLiteral("select count(*) from maechul_text"))
        != db::scalarInt(d_, QStringLiteral("select count(*) from (select distinct ch_pr_pummyung, ch_pr_gukuk "
                                            "from maechul)")))
        faults << QStringLiteral("maechul_text does not hold each text of the lines once");
    // "is distinct from" treats two nulls as equal and a null against a value as different, where
    // a plain <> would let the latter pass.
    if (db::scalarInt(d_, QStringLiteral("select count(*) from maechul m left join maechul_copy_set k "
                                         "on k.mk_no = m.ch_copy_set where k.mk_no is null "
                                         "or k.mk_pr_no is distinct from m.ch_pr_no "
                                         "or k.mk_pr_code is distinct from m.ch_pr_code "
                                         "or k.mk_pummyung is distinct from m.ch_pr_pummyung "
                                         "or k.mk_gukuk is distinct from m.ch_pr_gukuk "
                                         "or k.mk_danwi is distinct from m.ch_pr_danwi")) != 0)
        faults << QStringLiteral("a line names no set of its own copies");
    if (db::scalarInt(d_, QStringLiteral("select count(*) from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 "
                                         "and rdb$trigger_inactive = 1")) != 0)
        faults << QStringLiteral("a trigger is still inactive");
    if (db::scalarInt(d_, QStringLiteral("select count(*) from rdb$indices where coalesce(rdb$system_flag, 0) = 0 "
                                         "and rdb$index_inactive = 1")) != 0)
        faults << QStringLiteral("an index is still inactive");

    // 1. Every present value against what the generator added up while writing (whole numbers,
    //    so the sums are exact in any order).
    const struct {
        const char *what, *sql;
        const std::vector<double> *want;
    } all[] = {{"customer", "select cu_no, cu_nowwon from customer", &wantCustomer_},
               {"product", "select pr_no, pr_nowsu from product", &wantProduct_},
               {"book", "select bo_no, bo_prbalance from books", &wantBook_}};
    int compared = 0;
    for (const auto &a : all) {
        QSqlQuery q = db::exec(d_, QString::fromLatin1(a.sql));
        // Walks through every master in the table, not a sample.
        while (q.next()) {
            ++compared;
            const size_t k = size_t(q.value(0).toInt());
            // The bounds test comes first, so a key the generator never wrote is reported and not
            // used as an index.
            if (k >= a.want->size() || q.value(1).toDouble() != (*a.want)[k])
                faults << QStringLiteral("%1 %2: %3, written rows give %4")
                              .arg(QLatin1String(a.what)).arg(k).arg(q.value(1).toDouble(), 0, 'f', 0)
                              .arg(k < a.want->size() ? (*a.want)[k] : 0, 0, 'f', 0);
        }
    }

    // 2. A sample recomputed by the triggers themselves: a master whose key changes gets its
    //    present value from the movement functions. A planted wrong value shows a trigger that
    //    did not run. Rolled back.
    std::vector<int> sampleProducts = {kHundredLineProduct, kLinelessProduct}, sampleCustomers, sampleBooks;
    // A key may be drawn twice; it then simply goes through the same steps again and is counted
    // again.
    for (int i = 0; i < 100; ++i)
        sampleProducts.push_back(pick(kProducts) + 1);
    for (int i = 0; i < 50; ++i)
        sampleCustomers.push_back(pick(kCustomers) + 1);
    for (const Book &b : books_)
        sampleBooks.push_back(b.no);
    const struct {
        const char *what, *table, *key, *value;
        const std::vector<int> *sample;
        const std::vector<double> *want;
    } samples[] = {{"customer", "customer", "cu_no", "cu_nowwon", &sampleCustomers, &wantCustomer_},
                   {"product", "product", "pr_no", "pr_nowsu", &sampleProducts, &wantProduct_},
                   {"book", "books", "bo_no", "bo_prbalance", &sampleBooks, &wantBook_}};
    int sampled = 0;
    // All changes below belong to this one transaction, which is rolled back whatever the
    // comparison shows.
    if (!d_.sql().transaction())
        throw db::DbError(QStringLiteral("bench data: start check"), d_.sql().lastError());
    try {
        for (const auto &s : samples) {
            const QString t = QLatin1String(s.table), k = QLatin1String(s.key), v = QLatin1String(s.value);
            for (int key : *s.sample) {
                // The planted value stays in place if no trigger reacts, and so fails the
                // comparison below.
                db::exec(d_, QStringLiteral("update %1 set %2 = -987654321 where %3 = :k").arg(t, v, k), {{"k", key}});
                // The key goes to its negative and back, 7 to -7 to 7. After the second change the
                // master again has the key its movements name, so the value read next is the one
                // recomputed from them.
                db::exec(d_, QStringLiteral("update %1 set %2 = -%2 where %2 = :k").arg(t, k), {{"k", key}});
                db::exec(d_, QStringLiteral("update %1 set %2 = :k where %2 = -:k").arg(t, k), {{"k", key}});
                const double recomputed =
                    db::scalarDouble(d_, QStringLiteral("select %1 from %2 where %3 = :k").arg(v, t, k), {{"k", key}});
                ++sampled;
                // Both sides are sums of whole numbers, so exact equality is the right test.
                if (recomputed != (*s.want)[size_t(key)])
                    faults << QStringLiteral("%1 %2: the triggers give %3, the generator set %4")
                                  .arg(QLatin1String(s.what)).arg(key).arg(recomputed, 0, 'f', 0)
                                  .arg((*s.want)[size_t(key)], 0, 'f', 0);
            }
        }
    } catch (...) {
        // The transaction must not stay open when a statement fails; the error is passed on after
        // the rollback.
        d_.sql().rollback();
        throw;
    }
    d_.sql().rollback();

    // Counted from the table itself, since benchmarks depend on these two products having 100
    // lines and none.
    const int hundred = db::scalarInt(d_, QStringLiteral("select count(*) from maechul where ch_pr_no = :p"),
                                      {{"p", kHundredLineProduct}});
    const int lineless = db::scalarInt(d_, QStringLiteral("select count(*) from maechul where ch_pr_no = :p"),
                                       {{"p", kLinelessProduct}});
    if (hundred != 100 || lineless != 0)
        faults << QStringLiteral("the fixed products have %1 and %2 lines").arg(hundred).arg(lineless);

    // At most twenty differences are listed, so that a general failure does not flood the message.
    if (!faults.isEmpty())
        throw std::runtime_error("bench data: check failed:\n" + faults.mid(0, 20).join(QLatin1Char('\n')).toStdString());
    return QStringLiteral("present values equal to the written rows: %1 of %1 masters; recomputed by the triggers "
                          "(rolled back): %2 sampled masters")
        .arg(compared).arg(sampled);
}

QString Generator::run()
{
    // Must come first: the writers take all their dates from this table, and the customers already
    // use its first entry.
    for (QDate day = kFirstDay; day <= kLastDay; day = day.addDays(1))
        dayText_.push_back(day.toString(QStringLiteral("yyyy-MM-dd")));
    QElapsedTimer phase;
    phase.start();
    // Reports the time since the previous call and restarts the clock, so each call belongs right
    // after the phase it names.
    auto done = [&](const char *what) {
        phases_ += QStringLiteral("  %1: %2 s\n").arg(QLatin1String(what)).arg(phase.elapsed() / 1000.0, 0, 'f', 1);
        say(QStringLiteral("%1 (%2 s)").arg(QLatin1String(what)).arg(phase.elapsed() / 1000.0, 0, 'f', 1));
        phase.restart();
    };
    // Triggers go off before the first row, otherwise each insert would also adjust the present
    // values that are set in bulk later.
    switchTriggers(false);
    switchIndexes(false);
    done("triggers and secondary indexes off");
    writeMasters();
    done("masters written");
    writeDeals();
    done("deals written");
    writeAdjustments();
    done("stock adjustments written");
    writeSpecialPrices();
    done("special prices written");
    writeInvoices();
    done("tax invoices and bills written");
    writeQuotes(true);
    writeQuotes(false);
    done("estimates and purchase orders written");
    // All rows are in by now, so each index is built once, and the summing statements and checks
    // that follow find them ready.
    switchIndexes(true);
    done("indexes rebuilt");
    // Runs while the triggers are still off, so the bulk updates do not set them going.
    setPresentValues();
    done("present values set");
    // Sequences come after all writers, since they take the final keys, and the triggers have to
    // be on for the sample in check().
    switchTriggers(true);
    restartSequences();
    updateStatistics();
    done("triggers on, sequences and index statistics set");
    // Comes last, because it also expects every trigger and index to be active. It throws on any
    // difference, and then no summary is returned.
    const QString checked = check();
    done("checked");
    // Arguments fill the markers by number, not by place in the text, so the special prices shown
    // in the middle are %12 and come as the twelfth value.
    return QStringLiteral("%1 customers, %2 products in %3 groups, %4 goods lines under %5 headers, %6 money, "
                          "discount and cash-book rows, %7 stock adjustments, %12 special prices, %13 tax invoices "
                          "and %14 bills, %8 to %9\n%10%11")
        .arg(kCustomers).arg(kProducts).arg(kProductGroups).arg(lastLine_).arg(lastHeader_).arg(lastRow_)
        .arg(lastAdjustment_).arg(dayText_.front(), dayText_.back(), phases_, checked)
        .arg(lastSpecialPrice_).arg(lastTex_).arg(lastBil_);
}

QString dataFolder()
{
    // A variable that is set but empty counts as not set.
    const QString env = qEnvironmentVariable("KOVANTU_BENCH_DATA_DIR");
    return env.isEmpty() ? QStringLiteral(KOVANTU_BENCH_DATA_DIR) : env;
}

QString stamp()
{
    // A fingerprint of everything the data depends on, compared with the one stored beside the
    // file. The hash serves to notice changes, nothing more.
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::number(kGeneratorVersion));
    // The space after each number keeps neighbours apart; without it 12 and 3 would hash like 1
    // and 23.
    for (int n : {kCustomers, kProducts, kProductGroups, kDealLines, kSpecialPrices, kBusyCustomer, kBusyYearHeaders})
        h.addData(QByteArray::number(n) + ' ');
    // Any change to the schema scripts gives a new stamp and so a new database.
    for (const QString &s : schema::businessScripts())
        h.addData(s.toUtf8());
    return QString::fromLatin1(h.result().toHex());
}

db::ConnectionSettings settingsOf(const QString &path)
{
    // Just the location is set; user, password and the rest keep their defaults.
    db::ConnectionSettings s;
    s.location = path;
    return s;
}

struct GenerationReport {
    double seconds = 0;
    qint64 bytes = 0;
    QString summary; // row counts, phase times and what the check compared
};

// Writes a new database at `path`, which must not exist yet.
GenerationReport generateBenchDatabase(const QString &path)
{
    // Refusing an existing file here, before the try block, means the clean-up below can remove
    // just a file made by this call.
    if (QFileInfo::exists(path))
        throw std::runtime_error("bench data: " + path.toStdString() + " exists");
    QElapsedTimer timer;
    timer.start();
    const db::ConnectionSettings s = settingsOf(path);
    GenerationReport report;
    db::createDatabaseWithSchema(s, schema::businessScripts());
    // From here on any failure, including a failed check, deletes the half-made file.
    try {
        setForcedWrites(path, s, false);
        {
            // The inner block closes this connection before forced writes are switched back
            // through an attachment of their own.
            db::Database d(QStringLiteral("kovantu-bench-datagen"));
            d.open(s);
            Generator g(d);
            report.summary = g.run();
            // The month-end costs the reports start from, walked once over the loaded lines as
            // the first report after an upgrade walks them.
            db::execDirect(d, QStringLiteral("insert into product_cost_stale (pcs_tr, pcs_pr_no) select current_transaction, pr_no from product"));
            // Every product has just been marked as stale, so the refresh works through all of
            // them. The number of decimals is used when the text is a single digit: "2" gives 2,
            // while an empty or longer text gives 0.
            const QString decimals = db::scalarText(d, QStringLiteral("select first 1 ki_sosu_su from myinfo"));
            reports::KeptCosts::refresh(d, decimals.size() == 1 && decimals.at(0).isDigit() ? decimals.toInt() : 0);
        }
        // Reached just after a complete run, so a finished file always has forced writes on.
        setForcedWrites(path, s, true);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    report.seconds = timer.elapsed() / 1000.0;
    report.bytes = QFileInfo(path).size();
    return report;
}

GenerationReport rebuild(const QString &path)
{
    // The database is built under a temporary name and renamed when complete, so a file under the
    // final name is never half written.
    const QString part = path + QStringLiteral(".part");
    const QString stampFile = path + QStringLiteral(".stamp");
    // The stamp goes first and is written last. An interruption at any point leaves no matching
    // stamp, and the next call generates again.
    QFile::remove(stampFile);
    QFile::remove(path);
    QFile::remove(part);
    say(QStringLiteral("generating %1 (made once per build folder)").arg(path));
    GenerationReport r = generateBenchDatabase(part);
    // QFile::rename does not overwrite, which is why the old file was removed above.
    if (!QFile::rename(part, path))
        throw std::runtime_error("bench data: cannot rename " + part.toStdString());
    QFile f(stampFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(stamp().toLatin1()) < 0)
        throw std::runtime_error("bench data: cannot write " + stampFile.toStdString());
    say(QStringLiteral("done in %1 s, %2 MB\n%3")
            .arg(r.seconds, 0, 'f', 1).arg(double(r.bytes) / (1 << 20), 0, 'f', 0).arg(r.summary));
    return r;
}

// Held for as long as the object lives; the lock is released when the member is destroyed.
class FolderLock {
public:
    FolderLock() : lock_(QDir(dataFolder()).absoluteFilePath(QStringLiteral("kovantu_bench.lock")))
    {
        // The folder has to exist before the lock file can be created in it. Constructing the
        // member above does not touch the disk yet.
        QDir().mkpath(dataFolder());
        lock_.setStaleLockTime(0); // a generation takes minutes; only a dead owner frees it
        // Waits without a time limit while another process holds the lock; false means the lock
        // file could not be made.
        if (!lock_.lock())
            throw std::runtime_error("bench data: cannot lock " + dataFolder().toStdString());
    }

private:
    QLockFile lock_;
};

} // namespace

QString benchDatabasePath()
{
    return QDir(dataFolder()).absoluteFilePath(QStringLiteral("kovantu_bench.fdb"));
}

QDate lastDataDay()
{
    return kLastDay;
}

db::ConnectionSettings benchDatabase()
{
    // Covers the test and the generation together. A second program started meanwhile waits here
    // and then finds the finished file with its stamp.
    FolderLock lock;
    const QString path = benchDatabasePath();
    QFile f(path + QStringLiteral(".stamp"));
    // A missing database, an unreadable stamp or a different stamp all lead to a new generation.
    const bool current = QFileInfo::exists(path) && f.open(QIODevice::ReadOnly) && f.readAll() == stamp().toLatin1();
    // Closed before rebuild() removes the stamp file, because some platforms refuse to delete an
    // open file.
    f.close();
    // The environment variable forces a new file on each call, even when the stamp matches.
    if (!current || qEnvironmentVariableIntValue("KOVANTU_BENCH_REGENERATE") == 1)
        rebuild(path);
    return settingsOf(path);
}

} // namespace kovantu::bench
