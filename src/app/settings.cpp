/*
 * Turns the text cells of the settings row into typed choices and back, and writes changed cells
 * to the table myinfo. A read goes from a column name through text() to a word table, a digit
 * parse or a two-word test, each with its own answer for unknown text. A write goes the other way:
 * word(), printWord(), useWord() and the columnOf() overloads supply the strings, and
 * updateSettings checks the names, fits the values and stores them in one transaction. Credentials
 * take a separate path: protectedCredential has to run before updateSettings, which refuses plain
 * ones, and readCredential asks the database instead of the row in memory.
 */
#include "app/settings.h"

#include "app/sessioncolumns.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/cp949.h"

#include <QStringList>

#include <vector>
#include <stdexcept>

namespace kovantu::app {
namespace w = settingwords;
namespace {

// One row of a word table, pairing a choice with the text stored for it. parse searches by word
// and wordIn by value, so both directions stay in step from a single list.
template <typename E>
struct Entry {
    E value;
    // Points at the word constant instead of copying it. Building a table therefore takes only
    // addresses and does not depend on the words having been initialised first.
    const QString *word;
};

// The case whose word the text is, exactly; the fallback for any other text.
template <typename E>
E parse(const QString &text, const std::vector<Entry<E>> &table, E fallback)
{
    // The comparison is exact, so a cell with a trailing blank or a different spelling matches
    // nothing and takes the fallback.
    for (const Entry<E> &e : table)
        if (text == *e.word)
            return e.value;
    return fallback;
}

// The reverse of parse. A value without a table row, such as InputLanguage::Other, gives an empty
// word, so unknown text read as Other cannot be written back as it was.
template <typename E>
QString wordIn(E value, const std::vector<Entry<E>> &table)
{
    for (const Entry<E> &e : table)
        if (e.value == value)
            return *e.word;
    // A QVariant made from this null string is still valid, so updateSettings handles it as text
    // and not as a typed null.
    return {};
}

// One table per column kind, shared by the reader and the writer.
#define KOVANTU_TABLE(E, ...)                                                                      \
    const std::vector<Entry<E>> &table(E)                                                          \
    {                                                                                              \
        static const std::vector<Entry<E>> t = {__VA_ARGS__};                                     \
        return t;                                                                                  \
    }

// The unnamed parameter only selects the overload: table(PriceSource{}) and table(v) return the
// same table whatever the value. Each table is built on its first call and then reused. A new
// choice needs a row here, or it reads as the fallback and writes as an empty word.
KOVANTU_TABLE(PriceSource, {PriceSource::Registered, &w::RegisteredPrice},
              {PriceSource::Previous, &w::PreviousPrice}, {PriceSource::Special, &w::SpecialPrice},
              {PriceSource::Searched, &w::SearchedPrice})
KOVANTU_TABLE(InputLanguage, {InputLanguage::Korean, &w::Korean}, {InputLanguage::English, &w::English})
KOVANTU_TABLE(ListOrder, {ListOrder::ByCode, &w::OrderByCode}, {ListOrder::ByName, &w::OrderByName})
KOVANTU_TABLE(LedgerPeriod, {LedgerPeriod::All, &w::PeriodAll}, {LedgerPeriod::ThisYear, &w::PeriodThisYear},
              {LedgerPeriod::Last6Months, &w::PeriodLast6Months},
              {LedgerPeriod::Last1Year, &w::PeriodLast1Year}, {LedgerPeriod::Last2Years, &w::PeriodLast2Years},
              {LedgerPeriod::Last3Years, &w::PeriodLast3Years}, {LedgerPeriod::Last4Years, &w::PeriodLast4Years},
              {LedgerPeriod::Last5Years, &w::PeriodLast5Years},
              {LedgerPeriod::ThisQuarter, &w::PeriodThisQuarter},
              {LedgerPeriod::ThisMonth, &w::PeriodThisMonth})
KOVANTU_TABLE(ETaxService, {ETaxService::SmileEDI, &w::SmileEDI}, {ETaxService::Hiworks, &w::Hiworks},
              {ETaxService::None, &w::NoETaxService})
KOVANTU_TABLE(TaxTypeSource, {TaxTypeSource::Product, &w::TaxTypeFromProduct},
              {TaxTypeSource::Customer, &w::TaxTypeFromCustomer})
KOVANTU_TABLE(Rounding, {Rounding::HalfUp, &w::RoundHalfUp}, {Rounding::Up, &w::RoundUp},
              {Rounding::Down, &w::RoundDown})
KOVANTU_TABLE(HistoryScope, {HistoryScope::CurrentCustomer, &w::HistoryCurrentCustomer},
              {HistoryScope::AllCustomers, &w::HistoryAllCustomers})
KOVANTU_TABLE(AmountColumn, {AmountColumn::Total, &w::TotalAmount}, {AmountColumn::Supply, &w::SupplyAmount})
KOVANTU_TABLE(PrintMethod, {PrintMethod::Preview, &w::Preview}, {PrintMethod::PrintAtOnce, &w::PrintAtOnce})
KOVANTU_TABLE(InvoicePaper, {InvoicePaper::Plain, &w::PlainPaper}, {InvoicePaper::Form, &w::FormPaper},
              {InvoicePaper::ReceiverForm, &w::ReceiverFormPaper})
KOVANTU_TABLE(ReceiptOrClaim, {ReceiptOrClaim::Receipt, &w::Receipt}, {ReceiptOrClaim::Claim, &w::Claim})
KOVANTU_TABLE(InvoiceLines, {InvoiceLines::Summary, &w::SummaryLine},
              {InvoiceLines::LineByLine, &w::LineByLine})
KOVANTU_TABLE(AmountEntry, {AmountEntry::VatIncluded, &w::VatIncluded},
              {AmountEntry::VatExcluded, &w::VatExcluded})

#undef KOVANTU_TABLE

// Digit words "0" .. "n-1" of a numbered choice.
template <typename E>
E parseDigit(const QString &text, int count, E other)
{
    // count is exclusive: with 8 the digits "0" to "7" pass, while "8", "10" and an empty cell
    // give `other`. It may be 10 at most, since the test compares single characters. The digit is
    // cast straight to E, so "5" becomes the enumerator numbered 5 and the enum's numbering is
    // part of the stored format.
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) < QLatin1Char(char('0' + count)))
        return E(text.at(0).unicode() - '0');
    return other;
}

// Three answers instead of a bool, so that a caller can tell a stored "no" from an empty or
// unknown cell and choose its own default for the latter.
YesNo yesNo(const QString &text, const QString &yes, const QString &no)
{
    if (text == yes)
        return YesNo::Yes;
    if (text == no)
        return YesNo::No;
    return YesNo::Other;
}

std::optional<int> decimals(const QString &text)
{
    // Each digit stands at the index equal to its value, so the position found is the number
    // itself: "2" is at index 2. Inserting or reordering entries would break that.
    static const QStringList digits = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("3")};
    const qsizetype i = digits.indexOf(text);
    // Text outside the list, such as "4", "02" or an empty cell, gives no value instead of 0,
    // which is a valid number of decimals.
    if (i < 0)
        return std::nullopt;
    return int(i);
}

// The word for a search by code is common to customers and products, but the word for a search by
// name differs, so the caller passes it in.
SearchStart searchStart(const QString &text, const QString &nameWord)
{
    if (text == w::SearchByCode)
        return SearchStart::Code;
    if (text == nameWord)
        return SearchStart::Name;
    return SearchStart::Other;
}

QString prefix(QuoteKind kind)
{
    return kind == QuoteKind::Estimate ? QStringLiteral("ku_") : QStringLiteral("bi_");
}

// The columns a writer may name, upper case, with their kind and width: the copy's columns
// and the integer my_money, which only the data initialisation writes.
const SessionColumn *findColumn(const QString &name)
{
    // Static because its address is returned. The width of 0 has no effect, as updateSettings cuts
    // only Text columns.
    static const SessionColumn money = {"MY_MONEY", SessionColumn::Integer, 0};
    // The column tables are in upper case while columnOf gives lower case, so names are compared
    // in upper case and callers may use either.
    const QString upper = name.toUpper();
    if (upper == QLatin1String(money.name))
        return &money;
    for (const SessionColumn &c : infoColumns())
        if (upper == QLatin1String(c.name))
            return &c;
    // updateSettings turns this null into an exception, so a misspelt column never reaches the
    // database.
    return nullptr;
}

// Expects the name in upper case. A new Credential has to be added to this list as well; otherwise
// updateSettings would treat its column as ordinary text, cutting it to width and accepting it
// unprotected.
bool isCredentialColumn(const QString &upper)
{
    for (Credential c : {Credential::SmtpPassword, Credential::SmilePassword, Credential::HiworksKey})
        if (upper == columnOf(c).toUpper())
            return true;
    return false;
}

} // namespace

// These are the stored column names, used for reading through Settings::option and available to
// writers, so they must match the table exactly. The old layouts' names follow no common pattern
// and cannot be derived from the enumerators.
QString columnOf(PrintOption option)
{
    switch (option) {
    case PrintOption::LedgerCustomer: return QStringLiteral("ki_custview");
    case PrintOption::LedgerMonthTotals: return QStringLiteral("ki_monthtotal");
    case PrintOption::LedgerRunningTotals: return QStringLiteral("ki_alltotal");
    case PrintOption::NewCode: return QStringLiteral("ga_newcode");
    case PrintOption::NewPrice: return QStringLiteral("ga_newprice");
    case PrintOption::NewSupply: return QStringLiteral("ga_newsupply");
    case PrintOption::NewDeposit: return QStringLiteral("ga_newdeposit");
    case PrintOption::NewPreviousBalance: return QStringLiteral("ga_newbremain");
    case PrintOption::NewPresentBalance: return QStringLiteral("ga_newcremain");
    case PrintOption::NewLineDate: return QStringLiteral("ga_newdate");
    case PrintOption::NewTopDate: return QStringLiteral("ga_newtopdate");
    case PrintOption::NewTopPerson: return QStringLiteral("ga_newtopperson");
    case PrintOption::NewBottomDateTime: return QStringLiteral("ga_newbottomdatetime");
    case PrintOption::NewMemo: return QStringLiteral("ga_newprnmemo");
    case PrintOption::OldCode: return QStringLiteral("ga_pr_code");
    case PrintOption::OldPrice: return QStringLiteral("ga_pr_dan");
    case PrintOption::OldSupply: return QStringLiteral("ga_pr_gum");
    case PrintOption::OldDeposit: return QStringLiteral("ga_dang");
    case PrintOption::OldReceivable: return QStringLiteral("ga_misu");
    case PrintOption::OldPresentBalance: return QStringLiteral("ga_hyun");
    case PrintOption::OldLineDate: return QStringLiteral("ga_pr_date");
    case PrintOption::InvoiceDate: return QStringLiteral("se_date");
    case PrintOption::InvoiceSerial: return QStringLiteral("se_bun");
    case PrintOption::InvoiceMemo: return QStringLiteral("se_memo_prn");
    case PrintOption::EstimateCode: return QStringLiteral("ku_code");
    case PrintOption::EstimateDate: return QStringLiteral("ku_date");
    case PrintOption::OrderCode: return QStringLiteral("bi_code");
    case PrintOption::OrderDate: return QStringLiteral("bi_date");
    }
    // Reached only by a value that has no case above. Leaving out a default lets the compiler warn
    // when a new enumerator is not handled.
    return {};
}

// These columns hold the words Use and DontUse, not the print words. The do_..._yes_no columns are
// the switches; the pictures themselves are in the columns that columnOf(Stamp) names.
QString columnOf(UseOption option)
{
    switch (option) {
    case UseOption::BarcodeEntry: return QStringLiteral("ki_prbarcode");
    case UseOption::StatementStamp: return QStringLiteral("do_myung_yes_no");
    case UseOption::InvoiceSeal: return QStringLiteral("do_tax_yes_no");
    case UseOption::EstimateStamp: return QStringLiteral("do_est_yes_no");
    }
    return {};
}

QString columnOf(Stamp stamp)
{
    switch (stamp) {
    case Stamp::Statement: return QStringLiteral("do_myung_stamp");
    case Stamp::TaxInvoice: return QStringLiteral("do_tax_stamp");
    case Stamp::Estimate: return QStringLiteral("do_est_stamp");
    }
    return {};
}

// readCredential puts this name into its SQL text as it stands, so it has to remain a bare column
// name.
QString columnOf(Credential credential)
{
    switch (credential) {
    case Credential::SmtpPassword: return QStringLiteral("my_smtppw");
    case Credential::SmilePassword: return QStringLiteral("smile_pw");
    case Credential::HiworksKey: return QStringLiteral("hiworks_no");
    }
    return {};
}

// Estimates and orders keep parallel sets of columns that differ in the prefix: "gubun" becomes
// "ku_gubun" for an estimate and "bi_gubun" otherwise.
QString quoteColumn(QuoteKind kind, const QString &suffix)
{
    return prefix(kind) + suffix;
}

// Gives the same two words that Settings::option tests for, so a stored answer reads back as
// YesNo::Yes or YesNo::No.
QString printWord(bool print)
{
    return print ? w::Print : w::DontPrint;
}

QString useWord(bool use)
{
    return use ? w::Use : w::DontUse;
}

// In this group v serves twice: its type selects the table and its value the row within it.
QString word(PriceSource v) { return wordIn(v, table(v)); }
QString word(InputLanguage v) { return wordIn(v, table(v)); }
QString word(ListOrder v) { return wordIn(v, table(v)); }
QString word(LedgerPeriod v) { return wordIn(v, table(v)); }
QString word(ETaxService v) { return wordIn(v, table(v)); }
QString word(TaxTypeSource v) { return wordIn(v, table(v)); }
QString word(Rounding v) { return wordIn(v, table(v)); }
QString word(HistoryScope v) { return wordIn(v, table(v)); }
QString word(AmountColumn v) { return wordIn(v, table(v)); }
QString word(PrintMethod v) { return wordIn(v, table(v)); }
QString word(InvoicePaper v) { return wordIn(v, table(v)); }
QString word(ReceiptOrClaim v) { return wordIn(v, table(v)); }
QString word(InvoiceLines v) { return wordIn(v, table(v)); }
QString word(AmountEntry v) { return wordIn(v, table(v)); }

// The counterpart of customerSearchStart. SearchStart::Other has no word of its own and gives an
// empty string.
QString customerSearchWord(SearchStart v)
{
    return v == SearchStart::Code ? w::SearchByCode : v == SearchStart::Name ? w::SearchByCustomerName : QString();
}

QString productSearchWord(SearchStart v)
{
    return v == SearchStart::Code ? w::SearchByCode : v == SearchStart::Name ? w::SearchByProductName : QString();
}

// Stores the enumerator's number as its digit, which statementLayout reads back with parseDigit:
// the layout numbered 3 is written as "3". Renumbering the enum would change the meaning of rows
// already stored.
QString word(StatementLayout v)
{
    return v == StatementLayout::Other ? QString() : QString::number(int(v));
}

QString word(QuoteLayout v)
{
    return v == QuoteLayout::Other ? QString() : QString::number(int(v));
}

// Relies on the order of the enum: whatever is declared from New14Plain to New40Form counts as
// new, so an old layout must not be placed between them.
bool isNewLayout(StatementLayout layout)
{
    return layout >= StatementLayout::New14Plain && layout <= StatementLayout::New40Form;
}

bool isDefaultPrinter(const QString &printerName)
{
    return printerName == w::DefaultPrinter;
}

// --- Settings ---------------------------------------------------------------------------------

std::optional<int> Settings::wholeNumber(const QString &column) const
{
    bool ok = false;
    // Blanks around the number are accepted, so " 12 " gives 12. An empty cell, "12.5", "1,000" or
    // a number too large for int fails the conversion and gives no value, which keeps these apart
    // from a stored 0.
    const int n = text(column).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

YesNo Settings::option(PrintOption option) const
{
    return yesNo(text(columnOf(option)), w::Print, w::DontPrint);
}

YesNo Settings::option(UseOption option) const
{
    return yesNo(text(columnOf(option)), w::Use, w::DontUse);
}

// No default is applied here; the caller decides what to do when the cell holds no digit from 0 to
// 3.
std::optional<int> Settings::quantityDecimals() const
{
    return decimals(text(QStringLiteral("ki_sosu_su")));
}

std::optional<int> Settings::priceDecimals() const
{
    return decimals(text(QStringLiteral("ki_sosu_dan")));
}

// Unknown or empty text counts as the registered price, so callers get one of the four sources and
// need no case for a missing setting.
PriceSource Settings::salePriceSource() const
{
    return parse(text(QStringLiteral("ki_maechul_dan")), table(PriceSource{}), PriceSource::Registered);
}

PriceSource Settings::purchasePriceSource() const
{
    return parse(text(QStringLiteral("ki_maeip_dan")), table(PriceSource{}), PriceSource::Registered);
}

// Unlike the price sources, unknown text is reported here as Other, leaving the choice to the
// caller.
InputLanguage Settings::customerSearchLanguage() const
{
    return parse(text(QStringLiteral("ki_cu_language")), table(InputLanguage{}), InputLanguage::Other);
}

InputLanguage Settings::productSearchLanguage() const
{
    return parse(text(QStringLiteral("ki_pr_language")), table(InputLanguage{}), InputLanguage::Other);
}

SearchStart Settings::customerSearchStart() const
{
    return searchStart(text(QStringLiteral("ki_cu_where")), w::SearchByCustomerName);
}

SearchStart Settings::productSearchStart() const
{
    return searchStart(text(QStringLiteral("ki_pr_where")), w::SearchByProductName);
}

ListOrder Settings::listOrder() const
{
    return parse(text(QStringLiteral("ki_orderby")), table(ListOrder{}), ListOrder::Other);
}

// Only the exact alarm word turns the warning on; an empty or unknown cell leaves it off.
bool Settings::warnsOnBalance() const
{
    return text(QStringLiteral("ki_customer_alarm")) == w::BalanceAlarm;
}

bool Settings::warnsOnStock() const
{
    return text(QStringLiteral("ki_product_alarm")) == w::StockAlarm;
}

QString Settings::backupFolder() const
{
    const QString folder = text(QStringLiteral("ki_backup"));
    // Only an empty cell takes the default folder. Other text is returned as stored, without a
    // check that the folder exists.
    return folder.isEmpty() ? w::DefaultBackupFolder : folder;
}

LedgerPeriod Settings::ledgerPeriod() const
{
    return parse(text(QStringLiteral("ki_viewdate")), table(LedgerPeriod{}), LedgerPeriod::Other);
}

// None has a word of its own and is also the fallback, so a caller cannot tell "no service chosen"
// from an unknown word.
ETaxService Settings::eTaxService() const
{
    return parse(text(QStringLiteral("ki_connected")), table(ETaxService{}), ETaxService::None);
}

TaxTypeSource Settings::taxTypeSource() const
{
    return parse(text(QStringLiteral("ki_vat_order")), table(TaxTypeSource{}), TaxTypeSource::Product);
}

Rounding Settings::amountRounding() const
{
    return parse(text(QStringLiteral("ki_total_handle")), table(Rounding{}), Rounding::Other);
}

Rounding Settings::vatRounding() const
{
    // VAT is never rounded up: the settings window offers only the other two.
    const Rounding r = parse(text(QStringLiteral("ki_vat_handle")), table(Rounding{}), Rounding::Other);
    // The rounding table is shared with amountRounding and knows the round-up word, so that word
    // has to be filtered out here after parsing.
    return r == Rounding::Up ? Rounding::Other : r;
}

QString Settings::priceLevelName(const QString &level) const
{
    static const QString letters = QStringLiteral("ABCDEF");
    // The length test is needed because contains() would also accept an empty string or a run such
    // as "AB". Case counts: "B" leads to the column ki_price_b, while "b" gives an empty name.
    if (level.size() != 1 || !letters.contains(level))
        return {};
    return text(QStringLiteral("ki_price_") + level.toLower());
}

HistoryScope Settings::chooserHistory() const
{
    return parse(text(QStringLiteral("ki_view_ip")), table(HistoryScope{}), HistoryScope::AllCustomers);
}

bool Settings::multiChoice() const
{
    return text(QStringLiteral("ki_multichoice")) == w::MultiChoice;
}

StatementLayout Settings::statementLayout() const
{
    // Eight layouts are stored as the digits "0" to "7"; a ninth needs this count raised too, or
    // it would read as Other.
    return parseDigit(text(QStringLiteral("ga_newpaper")), 8, StatementLayout::Other);
}

PrintMethod Settings::statementPrintMethod(bool newLayouts) const
{
    // The new and old layouts each keep their own print method, so the same flag has to match the
    // layout being printed. The fallback is the preview, so an unknown word does not start a
    // printout at once.
    const QString column = newLayouts ? QStringLiteral("ga_newmethod") : QStringLiteral("ga_preview");
    return parse(text(column), table(PrintMethod{}), PrintMethod::Preview);
}

AmountColumn Settings::statementAmountColumn(bool newLayouts) const
{
    const QString column = newLayouts ? QStringLiteral("ga_newamt") : QStringLiteral("ga_sum");
    return parse(text(column), table(AmountColumn{}), AmountColumn::Supply);
}

InvoicePaper Settings::invoicePaper() const
{
    return parse(text(QStringLiteral("se_texpaper")), table(InvoicePaper{}), InvoicePaper::Other);
}

PrintMethod Settings::invoicePrintMethod() const
{
    return parse(text(QStringLiteral("se_taxpreview")), table(PrintMethod{}), PrintMethod::Preview);
}

ReceiptOrClaim Settings::receiptOrClaim() const
{
    return parse(text(QStringLiteral("se_youngsu")), table(ReceiptOrClaim{}), ReceiptOrClaim::Other);
}

InvoiceLines Settings::invoiceLines() const
{
    return parse(text(QStringLiteral("se_bring")), table(InvoiceLines{}), InvoiceLines::LineByLine);
}

AmountEntry Settings::invoiceAmountEntry() const
{
    return parse(text(QStringLiteral("se_calc")), table(AmountEntry{}), AmountEntry::Other);
}

QuoteLayout Settings::quoteLayout(QuoteKind kind) const
{
    // Three layouts, stored as "0" to "2", for either kind of quote.
    return parseDigit(text(quoteColumn(kind, QStringLiteral("gubun"))), 3, QuoteLayout::Other);
}

bool Settings::splitsNameAndSpec(QuoteKind kind) const
{
    return text(quoteColumn(kind, QStringLiteral("split"))) == w::SplitNameAndSpec;
}

int Settings::separatorEvery(QuoteKind kind) const
{
    const QString column = quoteColumn(kind, QStringLiteral("line"));
    const int n = row_.integer(column);
    // Accepts only the listed intervals: 10 is returned as it is, while 4, 0 or an empty cell
    // gives 5.
    if (!row_.isEmpty(column) && (n == 1 || n == 2 || n == 3 || n == 5 || n == 10))
        return n;
    return 5;
}

// --- Writers ----------------------------------------------------------------------------------

void updateSettings(db::Database &db, const SettingValues &values)
{
    // Without this, an empty list would produce an update statement with no assignments, which is
    // invalid SQL.
    if (values.empty())
        return;
    QStringList assignments;
    db::Params params;
    // All names and values are checked before the transaction opens, so an exception from this
    // loop leaves the database unchanged, even when earlier entries were valid.
    for (const auto &[name, value] : values) {
        const SessionColumn *column = findColumn(name);
        if (!column)
            throw std::invalid_argument("myinfo has no column " + name.toStdString());
        // The SQL text is built from the table's own spelling of the name, and the value travels
        // as a bound parameter. MY_MONEY becomes "my_money = :p_my_money".
        const QString upper = QString::fromLatin1(column->name);
        const QString param = QStringLiteral("p_") + upper.toLower();
        // Integer and Binary values are bound as given; the steps below change only missing values
        // and text.
        QVariant bound = value;
        if (!value.isValid()) {
            // a typed null: the driver needs to know what kind of parameter it binds
            bound = column->kind == SessionColumn::Binary ? QVariant(QMetaType::fromType<QByteArray>())
                    : column->kind == SessionColumn::Integer ? QVariant(QMetaType::fromType<int>())
                                                             : QVariant(QMetaType::fromType<QString>());
        } else if (column->kind == SessionColumn::Text) {
            const QString text = value.toString();
            if (isCredentialColumn(upper)) {
                // An empty text is let through because it clears the credential; anything else
                // must already be in protected form.
                if (!text.isEmpty() && !CredentialVault::isProtected(text))
                    throw std::invalid_argument("a plain credential for " + name.toStdString());
                // Refused instead of cut: a shortened protected form could no longer be turned
                // back into the credential.
                if (text.size() > ProtectedWidth)
                    throw std::invalid_argument("a protected form too wide for " + name.toStdString());
                bound = text;
            } else {
                // The width counts CP949 bytes, in which a Hangul syllable takes two, so a column
                // of width 30 holds 15 syllables.
                bound = text::cutCp949(text, column->width);
            }
        }
        assignments << upper.toLower() + QStringLiteral(" = :") + param;
        params.emplace_back(param, bound);
    }
    // One statement sets all the columns together. It has no condition, as the settings are
    // treated as a single row. A Settings object that already exists is not updated here, so its
    // holder has to load the row again to see the new values.
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("update myinfo set ") + assignments.join(QStringLiteral(", ")), params);
    tx.commit();
}

void writeStamp(db::Database &db, Stamp which, const QByteArray &jpeg)
{
    // Empty picture data goes in as an invalid QVariant, which updateSettings binds as a typed
    // null, so passing an empty array removes the stamp.
    updateSettings(db, {{columnOf(which), jpeg.isEmpty() ? QVariant() : QVariant(jpeg)}});
}

// Limits for the credential as typed, in CP949 bytes. They are separate from ProtectedWidth, which
// limits the longer protected form that is actually stored.
int plainWidth(Credential which)
{
    return which == Credential::SmtpPassword ? 30 : 50;
}

QString protectedCredential(Credential which, const QString &plain, const CredentialVault &vault)
{
    QString cut = text::cutCp949(plain, plainWidth(which));
    // Characters outside CP949 count one byte there but up to four in UTF-8: keep the
    // protected form inside its column.
    const int maxBytes = CredentialVault::maxPlainBytes(ProtectedWidth);
    // Measures again in UTF-8 after each removal. For example, 50 characters outside CP949 pass
    // the first cut at width 50 but may take 150 bytes in UTF-8; if maxBytes were 120, ten of them
    // would be dropped. What is cut off is not reported to the caller.
    while (cut.toUtf8().size() > maxBytes) {
        cut.chop(1);
        // A character outside the basic plane is two UTF-16 units. Removing the last unit can
        // leave its first half behind, which is not valid text by itself, so that half goes too.
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return vault.protect(cut);
}

QString readCredential(db::Database &db, Credential which, const CredentialVault &vault, QString *problem)
{
    // Reads the current value from the table, so a credential saved a moment ago is found even if
    // the row in memory is older.
    const QString stored =
        db::scalarText(db, QStringLiteral("select %1 from myinfo").arg(columnOf(which)));
    // `problem` is handed on to the vault, so the caller learns of an unreadable credential there
    // and not from this function's own checks.
    return vault.reveal(stored, problem);
}

QString credentialUnreadable(Credential which)
{
    // Each text names the place where the user must enter the credential again, since the stored
    // form cannot be recovered on this computer. A new Credential needs its own text here, or the
    // message would be empty.
    switch (which) {
    case Credential::SmtpPassword:
        return QStringLiteral("저장된 메일 비밀번호를 이 컴퓨터에서 읽을 수 없습니다. 비밀번호를 다시 입력하고 "
                              "저장하세요.");
    case Credential::SmilePassword:
        return QStringLiteral("저장된 SmileEDI 비밀번호를 이 컴퓨터에서 읽을 수 없습니다. SmileEDI 연동 설정에서 "
                              "비밀번호를 다시 입력하고 저장하세요.");
    case Credential::HiworksKey:
        return QStringLiteral("저장된 Hiworks 연동 KEY를 이 컴퓨터에서 읽을 수 없습니다. Hiworks 연동 설정에서 "
                              "연동 KEY를 다시 입력하고 저장하세요.");
    }
    return {};
}

} // namespace kovantu::app
