/*
 * Checks against a temporary database how the single row of myinfo is read and written, and how
 * stored credentials are protected. Most tests follow one path: change columns through
 * app::updateSettings or app::writeStamp, reload the copy with dm.InfoSetting(), then build a new
 * Settings over dm.InfoData1. Without the reload a reader would still see the earlier row. Checks
 * of what is really stored go around that copy, through stored() or a second connection. The
 * credential tests pair a database connection with a program folder in each vault, so two folders
 * on one database act as two computers sharing one key.
 */
#include "app/credentials.h"
#include "app/dbmdl.h"
#include "app/settings.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "support/testdb.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace kovantu;
using namespace kovantu::test;
using app::Settings;
namespace w = app::settingwords;

namespace {

// Reads the table itself, not the copy that InfoSetting() loads. The column name goes into the SQL
// text because a name cannot be bound as a parameter, so pass only names written in the tests.
// There is no where clause: the tests count on myinfo holding one row.
QString stored(db::Database &db, const QString &column)
{
    return db::scalarText(db, QStringLiteral("select %1 from myinfo").arg(column));
}

// --- Stored words and their out-of-list cases --------------------------------------------------

struct WordCase {
    // Name of the myinfo column in plain ASCII; the test converts it with fromLatin1.
    const char *column;
    QVariant value; // an invalid QVariant stores NULL
    // Reduces the getter under test to an int, so that getters returning enums, optionals,
    // booleans and numbers fit in one table.
    std::function<int(const Settings &)> read;
    // The enum value passed through i(), 1 or 0 for a boolean, or the number itself; -1 stands for
    // an empty optional.
    int expected;
};

// GoogleTest prints a failing case with this. NULL and an empty text look the same here, both as
// "".
std::ostream &operator<<(std::ostream &os, const WordCase &c)
{
    return os << c.column << " = \"" << c.value.toString().toStdString() << '"';
}

// Makes the conversion explicit, so that values of unrelated enums can be compared as the int in
// WordCase.
template <typename E>
int i(E e)
{
    return int(e);
}

auto eTax = [](const Settings &s) { return i(s.eTaxService()); };
// The argument selects the column: true reads ga_newmethod, false reads ga_preview, as the cases
// below show.
auto newMethod = [](const Settings &s) { return i(s.statementPrintMethod(true)); };
auto oldMethod = [](const Settings &s) { return i(s.statementPrintMethod(false)); };
auto amountRounding = [](const Settings &s) { return i(s.amountRounding()); };
auto vatRounding = [](const Settings &s) { return i(s.vatRounding()); };
// An empty optional becomes -1, which no case uses as a real count: a stored "3" reads as 3, while
// "7" gives no value and so -1.
auto qtyDecimals = [](const Settings &s) { return s.quantityDecimals().value_or(-1); };
auto salePrice = [](const Settings &s) { return i(s.salePriceSource()); };
auto cuWhere = [](const Settings &s) { return i(s.customerSearchStart()); };
auto prWhere = [](const Settings &s) { return i(s.productSearchStart()); };
auto cuLanguage = [](const Settings &s) { return i(s.customerSearchLanguage()); };
auto order = [](const Settings &s) { return i(s.listOrder()); };
auto stockAlarm = [](const Settings &s) { return int(s.warnsOnStock()); };
auto balanceAlarm = [](const Settings &s) { return int(s.warnsOnBalance()); };
auto period = [](const Settings &s) { return i(s.ledgerPeriod()); };
auto history = [](const Settings &s) { return i(s.chooserHistory()); };
auto multi = [](const Settings &s) { return int(s.multiChoice()); };
auto vatOrder = [](const Settings &s) { return i(s.taxTypeSource()); };
auto layout = [](const Settings &s) { return i(s.statementLayout()); };
auto newAmount = [](const Settings &s) { return i(s.statementAmountColumn(true)); };
auto paper = [](const Settings &s) { return i(s.invoicePaper()); };
auto youngsu = [](const Settings &s) { return i(s.receiptOrClaim()); };
auto bring = [](const Settings &s) { return i(s.invoiceLines()); };
auto calc = [](const Settings &s) { return i(s.invoiceAmountEntry()); };
auto estimateLayout = [](const Settings &s) { return i(s.quoteLayout(app::QuoteKind::Estimate)); };
auto orderLayout = [](const Settings &s) { return i(s.quoteLayout(app::QuoteKind::PurchaseOrder)); };
// This getter returns a number instead of an enum. A stored 10 stays 10, but 4 and NULL both come
// back as 5, the fallback.
auto estimateLine = [](const Settings &s) { return s.separatorEvery(app::QuoteKind::Estimate); };
auto orderLine = [](const Settings &s) { return s.separatorEvery(app::QuoteKind::PurchaseOrder); };
auto estimateSplit = [](const Settings &s) { return int(s.splitsNameAndSpec(app::QuoteKind::Estimate)); };
auto newCode = [](const Settings &s) { return i(s.option(app::PrintOption::NewCode)); };
auto invoiceDate = [](const Settings &s) { return i(s.option(app::PrintOption::InvoiceDate)); };
auto barcode = [](const Settings &s) { return i(s.option(app::UseOption::BarcodeEntry)); };
auto seal = [](const Settings &s) { return i(s.option(app::UseOption::InvoiceSeal)); };
auto estimateStamp = [](const Settings &s) { return i(s.option(app::UseOption::EstimateStamp)); };

using app::AmountColumn;
using app::AmountEntry;
using app::ETaxService;
using app::HistoryScope;
using app::InputLanguage;
using app::InvoiceLines;
using app::InvoicePaper;
using app::LedgerPeriod;
using app::ListOrder;
using app::PriceSource;
using app::PrintMethod;
using app::QuoteLayout;
using app::ReceiptOrClaim;
using app::Rounding;
using app::SearchStart;
using app::StatementLayout;
using app::TaxTypeSource;
using app::YesNo;

// Gives text cases the QVariant that WordCase needs; a case that wants NULL passes QVariant()
// instead.
QVariant t(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The words are matched exactly. A changed letter case ("smileedi"), an inner blank ("바로 인쇄") or a
// trailing one ("반올림 ") already makes a text unlisted. What an unlisted text gives depends on the
// getter: some report an Other value, while others fall back to a working choice such as Preview,
// Registered or None. A near miss next to a listed word pins down which of the two applies.
const WordCase wordCases[] = {
    {"ki_connected", t("SmileEDI"), eTax, i(ETaxService::SmileEDI)},
    {"ki_connected", t("Hiworks"), eTax, i(ETaxService::Hiworks)},
    {"ki_connected", t("Setting"), eTax, i(ETaxService::None)},
    {"ki_connected", t("smileedi"), eTax, i(ETaxService::None)},
    {"ki_connected", QVariant(), eTax, i(ETaxService::None)},
    {"ga_newmethod", t("바로인쇄"), newMethod, i(PrintMethod::PrintAtOnce)},
    {"ga_newmethod", t("미리보기"), newMethod, i(PrintMethod::Preview)},
    {"ga_newmethod", t("바로 인쇄"), newMethod, i(PrintMethod::Preview)},
    {"ga_preview", t("바로인쇄"), oldMethod, i(PrintMethod::PrintAtOnce)},
    {"ki_total_handle", t("올림"), amountRounding, i(Rounding::Up)},
    {"ki_total_handle", t("반올림 "), amountRounding, i(Rounding::Other)},
    {"ki_vat_handle", t("버림"), vatRounding, i(Rounding::Down)},
    {"ki_vat_handle", t("올림"), vatRounding, i(Rounding::Other)}, // no rounding up for VAT
    {"ki_sosu_su", t("3"), qtyDecimals, 3},
    {"ki_sosu_su", t("7"), qtyDecimals, -1},
    {"ki_sosu_su", t(""), qtyDecimals, -1},
    {"ki_maechul_dan", t("검색단가"), salePrice, i(PriceSource::Searched)},
    {"ki_maechul_dan", t("특별단가"), salePrice, i(PriceSource::Registered)},
    {"ki_cu_where", t("거래처"), cuWhere, i(SearchStart::Name)},
    {"ki_cu_where", t("코드 "), cuWhere, i(SearchStart::Other)},
    {"ki_pr_where", t("제품"), prWhere, i(SearchStart::Name)},
    {"ki_pr_where", t("거래처"), prWhere, i(SearchStart::Other)}, // the customer column's word
    {"ki_cu_language", t("영어"), cuLanguage, i(InputLanguage::English)},
    {"ki_cu_language", t("English"), cuLanguage, i(InputLanguage::Other)},
    {"ki_orderby", t("제품순"), order, i(ListOrder::ByName)},
    {"ki_orderby", t("코드"), order, i(ListOrder::Other)},
    {"ki_product_alarm", t("적정재고 초과시"), stockAlarm, 1},
    {"ki_product_alarm", t("적정재고 부족시"), stockAlarm, 0}, // shown so, never stored so
    {"ki_customer_alarm", t("적정잔액 초과시"), balanceAlarm, 1},
    {"ki_customer_alarm", t("알리지 않음"), balanceAlarm, 0},
    {"ki_viewdate", t("최근2년"), period, i(LedgerPeriod::Last2Years)},
    {"ki_viewdate", t("최근 2년"), period, i(LedgerPeriod::Other)},
    {"ki_view_ip", t("현재"), history, i(HistoryScope::CurrentCustomer)},
    {"ki_view_ip", t(""), history, i(HistoryScope::AllCustomers)},
    {"ki_multichoice", t("Y"), multi, 1},
    {"ki_multichoice", t("y"), multi, 0},
    {"ki_vat_order", t("거래처"), vatOrder, i(TaxTypeSource::Customer)},
    {"ki_vat_order", t("품목"), vatOrder, i(TaxTypeSource::Product)},
    {"ga_newpaper", t("7"), layout, i(StatementLayout::New40Form)},
    {"ga_newpaper", t("2"), layout, i(StatementLayout::OldRetired)},
    {"ga_newpaper", t("8"), layout, i(StatementLayout::Other)},
    {"ga_newpaper", t("07"), layout, i(StatementLayout::Other)},
    {"ga_newamt", t("합계액"), newAmount, i(AmountColumn::Total)},
    {"ga_newamt", t("합계"), newAmount, i(AmountColumn::Supply)},
    {"se_texpaper", t("다용지"), paper, i(InvoicePaper::ReceiverForm)},
    {"se_texpaper", t("라용지"), paper, i(InvoicePaper::Other)},
    {"se_youngsu", t("청구"), youngsu, i(ReceiptOrClaim::Claim)},
    {"se_youngsu", t("청구서"), youngsu, i(ReceiptOrClaim::Other)},
    {"se_bring", t("..외"), bring, i(InvoiceLines::Summary)},
    {"se_bring", t(".. 외"), bring, i(InvoiceLines::LineByLine)},
    {"se_calc", t("세액별도"), calc, i(AmountEntry::VatExcluded)},
    {"se_calc", QVariant(), calc, i(AmountEntry::Other)},
    {"ku_gubun", t("2"), estimateLayout, i(QuoteLayout::WithTotalsAndNotes)},
    {"ku_gubun", t("3"), estimateLayout, i(QuoteLayout::Other)},
    {"bi_gubun", t("0"), orderLayout, i(QuoteLayout::WithNotes)},
    {"ku_line", 10, estimateLine, 10},
    {"ku_line", 4, estimateLine, 5},
    {"ku_line", QVariant(), estimateLine, 5},
    {"bi_line", 1, orderLine, 1},
    {"ku_split", t("나눔"), estimateSplit, 1},
    {"ku_split", t("나눔 "), estimateSplit, 0},
    {"ga_newcode", t("인쇄함"), newCode, i(YesNo::Yes)},
    {"ga_newcode", t("인쇄안함"), newCode, i(YesNo::No)},
    {"ga_newcode", t("인쇄"), newCode, i(YesNo::Other)},
    {"se_date", t(""), invoiceDate, i(YesNo::Other)},
    {"ki_prbarcode", t("사용함"), barcode, i(YesNo::Yes)},
    {"do_tax_yes_no", t("사용 안함"), seal, i(YesNo::Other)},
    {"do_est_yes_no", t("사용안함"), estimateStamp, i(YesNo::No)},
};

// Shares one database and one data module among the cases, so a column changed by one case stays
// changed for the next. That works because each case writes its own column before reading it, and
// holds as long as a getter depends on that column alone.
class StoredWords : public ::testing::TestWithParam<WordCase> {
protected:
    // Runs once, before the first case. The database must exist first, because the module's
    // connection is opened with its settings.
    static void SetUpTestSuite()
    {
        db_ = new TestDatabase;
        dm_ = new app::Tdbmdl_f;
        dm_->FDConnection1.open(db_->settings());
    }
    // The module goes first, since its connection is still open on the database that db_ owns.
    static void TearDownTestSuite()
    {
        delete dm_;
        delete db_;
    }
    // Static because the suite's set-up and tear-down are static; both pointers own their objects
    // from one to the other.
    static TestDatabase *db_;
    static app::Tdbmdl_f *dm_;
};
TestDatabase *StoredWords::db_ = nullptr;
app::Tdbmdl_f *StoredWords::dm_ = nullptr;

// Traced for ki_sosu_su = "7": the update stores the text, InfoSetting() loads it,
// quantityDecimals() finds no listed count, and the reader turns that into the expected -1.
TEST_P(StoredWords, ReadAsTheirCaseAndAnyOtherTextAsTheReadersFallback)
{
    const WordCase &c = GetParam();
    app::updateSettings(dm_->FDConnection1, {{QString::fromLatin1(c.column), c.value}});
    // Needed in each case: without it Settings would read the row as the previous case left it.
    dm_->InfoSetting();
    EXPECT_EQ(c.read(Settings(dm_->InfoData1)), c.expected);
}

// Makes each table row a test of its own, numbered from 0, so one failing word does not hide the
// others.
INSTANTIATE_TEST_SUITE_P(Columns, StoredWords, ::testing::ValuesIn(wordCases));

// GoogleTest builds a new fixture object for each test, so each one starts from a fresh database.
// Member order matters: dm is declared after t and therefore destroyed before it, which ends the
// connection before the database goes away.
class SettingsRecord : public ::testing::Test {
protected:
    // Opens the connection but loads nothing. A test calls InfoSetting() itself, at the point
    // where it wants its copy taken.
    void SetUp() override { dm.FDConnection1.open(t.settings()); }
    TestDatabase t;
    app::Tdbmdl_f dm;
};

// The built-in row of a fresh database holds a listed word in every choice column, so no
// reader starts on a fallback.
TEST_F(SettingsRecord, FreshRowHoldsListedWordsEverywhere)
{
    dm.InfoSetting();
    const Settings s(dm.InfoData1);
    // Walks the enum by number from 0 through OrderDate. This relies on the values being
    // consecutive and on OrderDate being the last; an option added behind it is covered only when
    // this bound moves.
    for (int o = 0; o <= int(app::PrintOption::OrderDate); ++o)
        EXPECT_NE(s.option(app::PrintOption(o)), YesNo::Other) << app::columnOf(app::PrintOption(o)).toStdString();
    // The same walk, with EstimateStamp as the bound that has to stay last.
    for (int o = 0; o <= int(app::UseOption::EstimateStamp); ++o)
        EXPECT_NE(s.option(app::UseOption(o)), YesNo::Other) << app::columnOf(app::UseOption(o)).toStdString();
    // Tests that both optionals hold a value, not what it is: a count of 0 decimals passes too.
    EXPECT_TRUE(s.quantityDecimals() && s.priceDecimals());
    EXPECT_NE(s.customerSearchLanguage(), InputLanguage::Other);
    EXPECT_NE(s.productSearchLanguage(), InputLanguage::Other);
    EXPECT_NE(s.customerSearchStart(), SearchStart::Other);
    EXPECT_NE(s.productSearchStart(), SearchStart::Other);
    EXPECT_NE(s.listOrder(), ListOrder::Other);
    EXPECT_NE(s.ledgerPeriod(), LedgerPeriod::Other);
    EXPECT_NE(s.amountRounding(), Rounding::Other);
    EXPECT_NE(s.vatRounding(), Rounding::Other);
    EXPECT_TRUE(app::isNewLayout(s.statementLayout()));
    EXPECT_NE(s.invoicePaper(), InvoicePaper::Other);
    EXPECT_NE(s.receiptOrClaim(), ReceiptOrClaim::Other);
    EXPECT_NE(s.invoiceAmountEntry(), AmountEntry::Other);
    EXPECT_NE(s.quoteLayout(app::QuoteKind::Estimate), QuoteLayout::Other);
    EXPECT_NE(s.quoteLayout(app::QuoteKind::PurchaseOrder), QuoteLayout::Other);
    // These columns are compared as text because their getters turn an unlisted word into an
    // ordinary choice. An unknown ki_connected, for example, also reads as None, so the enum could
    // not reveal a bad word in the fresh row.
    EXPECT_EQ(s.text(QStringLiteral("ki_connected")), w::NoETaxService);
    EXPECT_EQ(s.text(QStringLiteral("ki_maechul_dan")), w::RegisteredPrice);
    EXPECT_EQ(s.text(QStringLiteral("ki_multichoice")), w::SingleChoice);
    EXPECT_EQ(s.text(QStringLiteral("se_bring")), w::LineByLine);
    EXPECT_TRUE(app::isDefaultPrinter(s.text(QStringLiteral("ki_printer"))));
}

TEST_F(SettingsRecord, TextSettingsAndTheirDefaults)
{
    // The four columns cover NULL, a plain text, a negative number and a text that is no number.
    app::updateSettings(dm.FDConnection1, {{QStringLiteral("ki_backup"), QVariant()},
                                           {QStringLiteral("ki_price_c"), QStringLiteral("도매가")},
                                           {QStringLiteral("ga_newstop1"), QStringLiteral("-7")},
                                           {QStringLiteral("ga_newleft"), QStringLiteral("abc")}});
    dm.InfoSetting();
    const Settings s(dm.InfoData1);
    // A NULL folder gives a fixed default path.
    EXPECT_EQ(s.backupFolder(), QStringLiteral("C:\\Kovantu\\backup"));
    EXPECT_EQ(s.priceLevelName(QStringLiteral("C")), QStringLiteral("도매가"));
    // There is no price level G, and asking for its name gives an empty text, not an error.
    EXPECT_EQ(s.priceLevelName(QStringLiteral("G")), QString());
    EXPECT_EQ(s.wholeNumber(QStringLiteral("ga_newstop1")), -7);
    // A text that is no number gives no value, so a caller can tell it from a stored 0.
    EXPECT_EQ(s.wholeNumber(QStringLiteral("ga_newleft")), std::nullopt);

    // A stored folder replaces the default and comes back unchanged, with its own kind of slashes.
    app::updateSettings(dm.FDConnection1, {{QStringLiteral("ki_backup"), QStringLiteral("/srv/backup")}});
    dm.InfoSetting();
    EXPECT_EQ(Settings(dm.InfoData1).backupFolder(), QStringLiteral("/srv/backup"));
}

// --- The single update ------------------------------------------------------------------------

TEST_F(SettingsRecord, UpdateWritesOnlyTheNamedColumnsAndKeepsAnotherComputersChange)
{
    dm.InfoSetting(); // this computer's copy: ki_printer is still the default printer
    auto other = t.openAnother();
    // The other computer writes after this one took its copy, so the copy in dm is now out of date
    // in two columns.
    db::exec(*other, QStringLiteral("update myinfo set ki_printer = :p, ga_newmessage1 = :m"),
             {{"p", QStringLiteral("사무실 프린터")}, {"m", QStringLiteral("감사합니다")}});

    const QString longName = QString(25, QChar(0xAC00)); // 25 Hangul syllables, 50 bytes
    // Three things are tried at once: a listed word, a column name in capitals, which must still
    // match, and a number instead of a text.
    app::updateSettings(dm.FDConnection1, {{QStringLiteral("ki_connected"), w::SmileEDI},
                                           {QStringLiteral("MY_NAME"), longName},
                                           {QStringLiteral("my_smtpport"), 587}});

    // An update that wrote back the whole loaded row would put the default printer here again.
    EXPECT_EQ(stored(*other, QStringLiteral("ki_printer")), QStringLiteral("사무실 프린터"));
    EXPECT_EQ(stored(*other, QStringLiteral("ga_newmessage1")), QStringLiteral("감사합니다"));
    EXPECT_EQ(stored(*other, QStringLiteral("ki_connected")), QStringLiteral("SmileEDI"));
    // Of the 25 syllables 20 remain: at two bytes each the text is cut to 40 bytes, at a whole
    // character.
    EXPECT_EQ(stored(*other, QStringLiteral("my_name")), QString(20, QChar(0xAC00)));
    EXPECT_EQ(db::scalarInt(*other, QStringLiteral("select my_smtpport from myinfo")), 587);

    // After the reload the copy holds both this computer's change and the other one's.
    dm.InfoSetting();
    EXPECT_EQ(Settings(dm.InfoData1).eTaxService(), ETaxService::SmileEDI);
    EXPECT_EQ(dm.setting(QStringLiteral("ki_printer")), QStringLiteral("사무실 프린터"));
}

// A refusal covers the whole call. Two of the three lists also carry a valid ki_connected ahead of
// the refused column, and even that must stay unwritten.
TEST_F(SettingsRecord, UpdateRefusesUnknownColumnsAndPlainCredentialsWritingNothing)
{
    const app::SettingValues unknown = {{QStringLiteral("ki_connected"), w::Hiworks},
                                        {QStringLiteral("ki_nonesuch"), QStringLiteral("x")}};
    EXPECT_THROW(app::updateSettings(dm.FDConnection1, unknown), std::invalid_argument);
    // A column name is compared as a whole, so a text that contains further SQL is simply an
    // unknown column.
    const app::SettingValues injected = {{QStringLiteral("ki_connected = 'Hiworks', my_name"), QStringLiteral("x")}};
    EXPECT_THROW(app::updateSettings(dm.FDConnection1, injected), std::invalid_argument);
    // hiworks_no holds a credential. A plain text is refused there; the value must first go
    // through app::protectedCredential.
    const app::SettingValues plain = {{QStringLiteral("ki_connected"), w::Hiworks},
                                      {QStringLiteral("hiworks_no"), QStringLiteral("link-key")}};
    EXPECT_THROW(app::updateSettings(dm.FDConnection1, plain), std::invalid_argument);
    // Still the word of the fresh row, although w::Hiworks was passed twice.
    EXPECT_EQ(stored(dm.FDConnection1, QStringLiteral("ki_connected")), w::NoETaxService);
    EXPECT_EQ(stored(dm.FDConnection1, QStringLiteral("hiworks_no")), QString());
}

TEST_F(SettingsRecord, UpdateJoinsTheCallersTransaction)
{
    {
        // With the caller's transaction open, updateSettings must not commit on its own. The end
        // of this block destroys tx without a commit, which rolls the change back.
        db::Transaction tx(dm.FDConnection1);
        app::updateSettings(dm.FDConnection1, {{QStringLiteral("ki_orderby"), w::OrderByName}});
        // leaving without commit: the caller's save failed
    }
    // The fresh row's word is back. An update that committed for itself would have left
    // w::OrderByName.
    EXPECT_EQ(stored(dm.FDConnection1, QStringLiteral("ki_orderby")), w::OrderByCode);
}

// --- Stamps ---------------------------------------------------------------------------------

TEST_F(SettingsRecord, StampsRoundTripByteForByteAndClearOneAtATime)
{
    QByteArray statement;
    // 7 and 256 have no common factor, so the value runs through all 256 bytes before it repeats:
    // 0, 7, 14 and so on up to 252, then 259 % 256 = 3.
    for (int n = 0; n < 300 * 1024; ++n)
        statement.append(char(n * 7 % 256)); // every byte value, zeros included
    const QByteArray seal = QByteArray::fromHex("ffd8ffe000104a46494600ffd9");

    // Two different pictures are written, so a mix-up of the stamp columns would show in the
    // checks that follow; the third stamp must stay empty.
    app::writeStamp(dm.FDConnection1, app::Stamp::Statement, statement);
    app::writeStamp(dm.FDConnection1, app::Stamp::TaxInvoice, seal);
    dm.InfoSetting();
    EXPECT_TRUE(Settings(dm.InfoData1).stamp(app::Stamp::Statement) == statement);
    EXPECT_EQ(Settings(dm.InfoData1).stamp(app::Stamp::TaxInvoice), seal);
    EXPECT_TRUE(Settings(dm.InfoData1).stamp(app::Stamp::Estimate).isEmpty());

    // The second connection sees only committed data, so this shows that writeStamp has finished
    // its write and kept the full length.
    auto other = t.openAnother();
    QSqlQuery q = db::exec(*other, QStringLiteral("select do_myung_stamp from myinfo"));
    ASSERT_TRUE(q.next());
    const QByteArray seen = q.value(0).toByteArray();
    EXPECT_TRUE(seen == statement);

    // Empty bytes mean "clear": the column becomes NULL, not a value of length zero, and the other
    // stamp stays as it was.
    app::writeStamp(dm.FDConnection1, app::Stamp::Statement, {});
    EXPECT_EQ(db::scalarInt(*other, QStringLiteral("select count(*) from myinfo where do_myung_stamp is null")), 1);
    dm.InfoSetting();
    EXPECT_TRUE(Settings(dm.InfoData1).stamp(app::Stamp::Statement).isEmpty());
    EXPECT_EQ(Settings(dm.InfoData1).stamp(app::Stamp::TaxInvoice), seal);
}

// --- Protected credentials --------------------------------------------------------------------

struct ReaderRun {
    // Stays -1 when the program does not start or does not finish in time, which differs from the
    // codes 0 and 2 that the tests expect.
    int exitCode = -1;
    QString out;
};

// The reader program, as another computer whose program folder is home.
ReaderRun runReader(const QString &home, const QString &database, const QString &column)
{
    QProcess p;
    // Starts from the full environment, so the program still finds its libraries, and then changes
    // just the two variables that decide where a key file is looked for.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KOVANTU_HOME"), home);
    // If this variable were passed on, it would name the key file instead of the folder in home.
    env.remove(QStringLiteral("KOVANTU_SECRET_KEY_FILE"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KOVANTU_SETTINGS_READER), {database, column});
    // A program that could not start also ends up here, because waitForFinished returns false for
    // it. On return the QProcess is destroyed, which kills a program that is still running.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// The business's key as the database holds it, in base64 text.
QString storedKey(db::Database &db)
{
    return db::scalarText(db, QStringLiteral("select bk_key from business_key"));
}

// Lets a test tell "no key made yet" (0) from "exactly one key" (1), which storedKey alone would
// not show.
int keyRows(db::Database &db)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from business_key"));
}

// A key file as an older program left it in a program folder.
QByteArray writeOldKeyFile(const app::ProgramFolder &folder, char fill)
{
    // Returns the raw 32 bytes, so a test can compare them with the key taken over into the
    // database. The file holds the same key as 44 base64 characters and a line end. An empty
    // result means the file could not be written, which the caller has to check.
    const QByteArray key(32, fill);
    QFile f(app::CredentialVault::keyFilePath(folder));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(key.toBase64() + '\n');
    return key;
}

// Takes KOVANTU_SECRET_KEY_FILE out of the environment for the length of each test. If it were
// set, keyFilePath would return the same file for both folders, and the two computers would no
// longer be separate.
class ProtectedCredentials : public ::testing::Test {
protected:
    void SetUp() override
    {
        // For a variable that is not set qgetenv returns a null QByteArray; TearDown tests for
        // that, so it does not create a variable that was absent before.
        saved_ = qgetenv("KOVANTU_SECRET_KEY_FILE");
        qunsetenv("KOVANTU_SECRET_KEY_FILE");
    }
    void TearDown() override
    {
        if (!saved_.isNull())
            qputenv("KOVANTU_SECRET_KEY_FILE", saved_);
    }
    // Declared ahead of the program folders, whose initialisers use these paths; members are
    // initialised in the order of their declaration.
    QTemporaryDir homeA, homeB;
    app::ProgramFolder folderA{homeA.path()}, folderB{homeB.path()};

private:
    QByteArray saved_;
};

TEST_F(ProtectedCredentials, AValueProtectedOnOneComputerOpensOnAnotherAndInAnotherProcess)
{
    TestDatabase t;
    std::unique_ptr<db::Database> computerB = t.openAnother();
    // Both vaults work on the same database file through separate connections and with different,
    // empty folders, so the key can reach B only by way of the database.
    const app::CredentialVault onA(t.db(), folderA), onB(*computerB, folderB);
    const QString plain = QStringLiteral("메일비번-Secret#1");

    EXPECT_EQ(keyRows(t.db()), 0) << "a new database has no key until one is needed";
    const QString form = app::protectedCredential(app::Credential::SmtpPassword, plain, onA);
    app::updateSettings(t.db(), {{QStringLiteral("my_smtppw"), form}});
    EXPECT_TRUE(form.startsWith(QLatin1String("enc1:")));
    EXPECT_FALSE(form.contains(QStringLiteral("Secret")));
    // The same text protected twice gives two different forms, so forms cannot be compared to find
    // out whether a password has changed.
    EXPECT_NE(app::protectedCredential(app::Credential::SmtpPassword, plain, onA), form) << "a fresh nonce each time";
    EXPECT_EQ(keyRows(t.db()), 1);
    EXPECT_FALSE(form.contains(storedKey(t.db())));
    EXPECT_FALSE(QFileInfo::exists(app::CredentialVault::keyFilePath(folderA))) << "no key file of a computer";

    EXPECT_EQ(app::readCredential(*computerB, app::Credential::SmtpPassword, onB), plain);
    // B's own save opens on A, with the one key.
    const QString fromB = app::protectedCredential(app::Credential::SmtpPassword, QStringLiteral("B-비번"), onB);
    // The opposite direction: B stores and A reads, through a new vault.
    app::updateSettings(*computerB, {{QStringLiteral("my_smtppw"), fromB}});
    EXPECT_EQ(app::readCredential(t.db(), app::Credential::SmtpPassword, app::CredentialVault(t.db(), folderA)),
              QStringLiteral("B-비번"));
    EXPECT_EQ(keyRows(t.db()), 1);

    // A third computer, another program on its own.
    computerB.reset();
    // Both connections have to be closed before the reader can open the file. onB was built on the
    // connection just destroyed, so it is not used past this point.
    t.db().close(); // the embedded engine lets one process hold the file
    const ReaderRun third = runReader(homeB.path(), t.path(), QStringLiteral("my_smtppw"));
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_EQ(third.out, QStringLiteral("B-비번"));

    // Another business's database has a key of its own: the form does not open there, and
    // reading never makes a key.
    TestDatabase other;
    // The form is well made, so the update accepts it; that it does not belong to this database
    // shows only when it is opened.
    app::updateSettings(other.db(), {{QStringLiteral("my_smtppw"), fromB}});
    other.db().close();
    const ReaderRun stranger = runReader(homeA.path(), other.path(), QStringLiteral("my_smtppw"));
    // Exit code 2 with no output means the value could not be opened.
    EXPECT_EQ(stranger.exitCode, 2);
    EXPECT_EQ(stranger.out, QString());
    // Opened again just for the count, after the reader process has ended.
    other.db().open(other.settings());
    EXPECT_EQ(keyRows(other.db()), 0);
}

TEST_F(ProtectedCredentials, AnOlderKeyFileIsTakenOverOnFirstUseAndStillOpensWhatItProtected)
{
    // What an older program stored on computer A, with the key file of A's folder.
    const QByteArray oldKey = writeOldKeyFile(folderA, 'k');
    // Without the file the rest would run with a newly made key and prove nothing about older
    // ones.
    ASSERT_FALSE(oldKey.isEmpty());
    QString oldForm;
    {
        // The form is made in a throwaway database, with the key from A's file. When that database
        // is gone, the key exists only in the file, and t knows nothing of it.
        TestDatabase scratch;
        oldForm = app::CredentialVault(scratch.db(), folderA).protect(QStringLiteral("old-smile"));
    }
    TestDatabase t;
    std::unique_ptr<db::Database> computerB = t.openAnother();
    app::updateSettings(t.db(), {{QStringLiteral("smile_pw"), oldForm}});

    // B, without the file, cannot open it yet, says why and makes no key of its own.
    QString problem;
    // A value that cannot be opened gives an empty text plus a reason, not an exception.
    EXPECT_EQ(app::CredentialVault(*computerB, folderB).reveal(oldForm, &problem), QString());
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(keyRows(t.db()), 0);

    // A's first use hands its key to the business; from then on B opens it too.
    EXPECT_EQ(app::readCredential(t.db(), app::Credential::SmilePassword, app::CredentialVault(t.db(), folderA)),
              QStringLiteral("old-smile"));
    // The key now in the database is the file's key in base64, without the line end of the file.
    EXPECT_EQ(storedKey(t.db()), QString::fromLatin1(oldKey.toBase64()));
    EXPECT_EQ(app::CredentialVault(*computerB, folderB).reveal(oldForm), QStringLiteral("old-smile"));

    // Where the business already has a key, a value of a computer's older key file still opens
    // on that computer until its next save protects it with the business's key.
    TestDatabase second;
    // B's folder has no key file, so this call makes a new key for the second database, different
    // from the one in A's file.
    const QString businessForm = app::CredentialVault(second.db(), folderB).protect(QStringLiteral("x"));
    ASSERT_FALSE(businessForm.isEmpty());
    // The business's key does not fit this form, so the vault has to fall back to the key file in
    // A's folder.
    EXPECT_EQ(app::CredentialVault(second.db(), folderA).reveal(oldForm), QStringLiteral("old-smile"));
    EXPECT_NE(storedKey(second.db()), QString::fromLatin1(oldKey.toBase64())) << "the business's key stays";
    // Protecting uses the business's key even on A, where the older file is still present. B,
    // which has no file, can therefore open the result.
    const QString resaved = app::CredentialVault(second.db(), folderA).protect(QStringLiteral("old-smile"));
    EXPECT_EQ(app::CredentialVault(second.db(), folderB).reveal(resaved), QStringLiteral("old-smile"));
}

TEST_F(ProtectedCredentials, TwoComputersMakingTheKeyAtOnceEndWithOne)
{
    TestDatabase t;
    // Computer A is making the key: its row is written but not yet committed.
    std::unique_ptr<db::Database> computerA = t.openAnother();
    const QByteArray keyA(32, 'a');
    // The transaction stays open until commit() below, so for a while A's key is written but not
    // visible to other connections.
    computerA->begin();
    db::execWrite(*computerA, QStringLiteral("insert into business_key (bk_no, bk_key) values (1, :k)"),
                  {{QStringLiteral("k"), QString::fromLatin1(keyA.toBase64())}});

    // Computer B needs a key meanwhile: its own connection, on its own thread.
    QString formB, failed;
    std::thread computerB([&] {
        // An exception that left the thread function would end the whole test program, so it is
        // caught here and handed over as text. The connection is created inside the thread because
        // Qt allows a database connection to be used only in the thread that made it.
        try {
            db::Database connection(QStringLiteral("computer-b"));
            connection.open(t.settings());
            formB = app::CredentialVault(connection, folderB).protect(QStringLiteral("B가 저장한 비번"));
        } catch (const std::exception &e) {
            failed = QString::fromStdString(e.what());
        }
    });
    // Gives B time to ask for a key while A's row is still uncommitted. Should B be slower than
    // 700 ms, it finds the committed key, and the checks below hold just the same.
    QThread::msleep(700);
    computerA->commit();
    // Join before touching formB and failed: until then the thread may still write to them. It
    // also has to come before the ASSERT, since leaving the test with a joinable thread would end
    // the program.
    computerB.join();
    ASSERT_EQ(failed, QString());
    EXPECT_EQ(keyRows(t.db()), 1);
    EXPECT_EQ(storedKey(t.db()), QString::fromLatin1(keyA.toBase64())) << "A's key stayed the only one";
    EXPECT_EQ(app::CredentialVault(t.db(), folderA).reveal(formB), QStringLiteral("B가 저장한 비번"))
        << "B protected with the key that was stored";
}

TEST_F(ProtectedCredentials, KeyFileIsInTheProgramFolderUnlessTheEnvironmentNamesOne)
{
    // Only the path is worked out here; neither the folder nor the file has to exist.
    EXPECT_EQ(app::CredentialVault::keyFilePath(app::ProgramFolder(QStringLiteral("/opt/kovantu"))),
              QStringLiteral("/opt/kovantu/kovantu.key"));
    // The variable names the file itself, not a folder, and it is looked up on each call, so
    // setting it after the first call still takes effect.
    qputenv("KOVANTU_SECRET_KEY_FILE", "/etc/kovantu/site.key");
    EXPECT_EQ(app::CredentialVault::keyFilePath(app::ProgramFolder(QStringLiteral("/opt/kovantu"))),
              QStringLiteral("/etc/kovantu/site.key"));
    // The fixture restores only a value that was set before, so the test removes its own.
    qunsetenv("KOVANTU_SECRET_KEY_FILE");
}

TEST_F(ProtectedCredentials, PlainValuesReadAsTheyAreDamagedOnesReadEmptyAndADamagedKeyIsNeverReplaced)
{
    TestDatabase t;
    const app::CredentialVault vault(t.db(), folderA);
    // Filled beforehand to show that a successful reveal empties the text; otherwise a caller
    // would report an old problem.
    QString problem = QStringLiteral("stale");
    // A text without the enc1: mark counts as plain and is returned as it is.
    EXPECT_EQ(vault.reveal(QStringLiteral("old-plain-pw"), &problem), QStringLiteral("old-plain-pw"));
    EXPECT_EQ(problem, QString());
    EXPECT_EQ(keyRows(t.db()), 0) << "a plain value needs no key";

    const QString form = vault.protect(QStringLiteral("hiworks-key-123"));
    EXPECT_EQ(vault.reveal(form, &problem), QStringLiteral("hiworks-key-123"));

    QString flipped = form;
    const int at = flipped.size() - 6;
    // Picks a letter that surely differs: an 'A' becomes 'B', and whatever else stood there
    // becomes 'A'.
    flipped[at] = flipped.at(at) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    const QString cut = form.left(form.size() / 2);
    // The four texts all keep the enc1: mark, so they must be treated as damaged forms and not
    // returned as plain text.
    for (const QString &bad : {flipped, cut, QStringLiteral("enc1:***"), QStringLiteral("enc1:")}) {
        problem.clear();
        EXPECT_EQ(vault.reveal(bad, &problem), QString()) << bad.toStdString();
        EXPECT_FALSE(problem.isEmpty()) << bad.toStdString();
    }

    // Spoils the stored key behind the vault's back.
    db::exec(t.db(), QStringLiteral("update business_key set bk_key = 'not a key'"));
    // A new vault is used because the first one has already worked with the good key.
    const app::CredentialVault rereading(t.db(), folderA);
    EXPECT_EQ(rereading.reveal(form, &problem), QString());
    EXPECT_FALSE(problem.isEmpty());
    // Written as try and catch because the message is checked as well. An exception of another
    // type is not caught here and fails the test.
    try {
        rereading.protect(QStringLiteral("x"));
        ADD_FAILURE() << "protected with a damaged key";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("손상"))) << e.what();
    }
    EXPECT_EQ(storedKey(t.db()), QStringLiteral("not a key")) << "a damaged key is never replaced";
}

TEST_F(ProtectedCredentials, ProtectedFormsFitTheirColumnAndEmptyStaysEmpty)
{
    TestDatabase t;
    const app::CredentialVault vault(t.db(), folderA);
    const QString hangul = QString(30, QChar(0xD55C));      // 60 bytes in CP949
    QString emoji;
    for (int n = 0; n < 50; ++n)
        emoji += QString::fromUtf8("\xF0\x9F\x94\x91"); // one byte each in CP949, four in UTF-8

    // The text is shortened before it is protected: shortening the finished form would make it
    // impossible to open.
    const QString smile = app::protectedCredential(app::Credential::SmilePassword, hangul, vault);
    const QString hiworks = app::protectedCredential(app::Credential::HiworksKey, emoji, vault);
    EXPECT_LE(smile.size(), app::ProtectedWidth);
    EXPECT_LE(hiworks.size(), app::ProtectedWidth);
    app::updateSettings(t.db(), {{QStringLiteral("smile_pw"), smile}, {QStringLiteral("hiworks_no"), hiworks}});
    // Of the 30 syllables 25 come back, which is 50 bytes at two bytes each.
    EXPECT_EQ(app::readCredential(t.db(), app::Credential::SmilePassword, vault), QString(25, QChar(0xD55C)));
    const QString key = app::readCredential(t.db(), app::Credential::HiworksKey, vault);
    // Each of these characters takes two QChars, so an even length shows that the cut did not
    // leave half a character.
    EXPECT_TRUE(emoji.startsWith(key) && !key.isEmpty() && key.size() % 2 == 0) << key.size();

    // Empty is not turned into a protected form, so a cleared password still counts as absent in
    // hasCredential below.
    EXPECT_EQ(app::protectedCredential(app::Credential::SmtpPassword, QString(), vault), QString());
    // An empty text is accepted in a credential column, unlike a plain one; this is how a
    // credential is removed.
    app::updateSettings(t.db(), {{QStringLiteral("smile_pw"), QString()}});
    app::Tdbmdl_f dm;
    dm.FDConnection1.open(t.settings());
    dm.InfoSetting();
    EXPECT_FALSE(Settings(dm.InfoData1).hasCredential(app::Credential::SmilePassword));
    EXPECT_TRUE(Settings(dm.InfoData1).hasCredential(app::Credential::HiworksKey));
}

} // namespace
