#pragma once

#include "app/credentials.h"
#include "app/dbmdl.h"
#include "platform/db/database.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>

namespace kovantu::app {

// The stored words of the settings row `myinfo`, spelled here only. Readers compare a setting
// with them exactly and case-sensitively; writers store them.
namespace settingwords {
// yes/no options
inline const QString Use = QStringLiteral("사용함");
inline const QString DontUse = QStringLiteral("사용안함");
inline const QString Print = QStringLiteral("인쇄함");
inline const QString DontPrint = QStringLiteral("인쇄안함");
// ki_maechul_dan, ki_maeip_dan (PriceSource)
inline const QString RegisteredPrice = QStringLiteral("등록단가");
inline const QString PreviousPrice = QStringLiteral("이전단가");
inline const QString SpecialPrice = QStringLiteral("전용단가");
inline const QString SearchedPrice = QStringLiteral("검색단가");
// ki_cu_language, ki_pr_language
inline const QString Korean = QStringLiteral("한국어");
inline const QString English = QStringLiteral("영어");
// ki_cu_where, ki_pr_where
inline const QString SearchByCode = QStringLiteral("코드");
inline const QString SearchByCustomerName = QStringLiteral("거래처");
inline const QString SearchByProductName = QStringLiteral("제품");
// ki_orderby
inline const QString OrderByCode = QStringLiteral("코드순");
inline const QString OrderByName = QStringLiteral("제품순");
// ki_customer_alarm, ki_product_alarm
inline const QString NoAlarm = QStringLiteral("알리지 않음");
inline const QString BalanceAlarm = QStringLiteral("적정잔액 초과시");
inline const QString StockAlarm = QStringLiteral("적정재고 초과시");
// ki_backup: the folder the backup window uses while the setting is empty
inline const QString DefaultBackupFolder = QStringLiteral("C:\\Kovantu\\backup");
// ki_viewdate
inline const QString PeriodAll = QStringLiteral("모두");
inline const QString PeriodThisYear = QStringLiteral("올해");
inline const QString PeriodLast6Months = QStringLiteral("최근6개월");
inline const QString PeriodLast1Year = QStringLiteral("최근1년");
inline const QString PeriodLast2Years = QStringLiteral("최근2년");
inline const QString PeriodLast3Years = QStringLiteral("최근3년");
inline const QString PeriodLast4Years = QStringLiteral("최근4년");
inline const QString PeriodLast5Years = QStringLiteral("최근5년");
inline const QString PeriodThisQuarter = QStringLiteral("이번분기");
inline const QString PeriodThisMonth = QStringLiteral("이번달");
// ki_printer, ga_newprinter, ku_printer, bi_printer
inline const QString DefaultPrinter = QStringLiteral("기본프린터");
// ki_connected
inline const QString SmileEDI = QStringLiteral("SmileEDI");
inline const QString Hiworks = QStringLiteral("Hiworks");
inline const QString NoETaxService = QStringLiteral("Setting");
// ki_vat_order
inline const QString TaxTypeFromProduct = QStringLiteral("제품");
inline const QString TaxTypeFromCustomer = QStringLiteral("거래처");
// ki_total_handle, ki_vat_handle
inline const QString RoundHalfUp = QStringLiteral("반올림");
inline const QString RoundUp = QStringLiteral("올림");
inline const QString RoundDown = QStringLiteral("버림");
// ki_view_ip
inline const QString HistoryCurrentCustomer = QStringLiteral("현재");
inline const QString HistoryAllCustomers = QStringLiteral("모두");
// ki_multichoice
inline const QString SingleChoice = QStringLiteral("N");
inline const QString MultiChoice = QStringLiteral("Y");
// ga_newamt, ga_sum
inline const QString TotalAmount = QStringLiteral("합계액");
inline const QString SupplyAmount = QStringLiteral("공급가액");
// ga_newmethod, ga_preview, se_taxpreview
inline const QString Preview = QStringLiteral("미리보기");
inline const QString PrintAtOnce = QStringLiteral("바로인쇄");
// se_texpaper
inline const QString PlainPaper = QStringLiteral("가용지");
inline const QString FormPaper = QStringLiteral("나용지");
inline const QString ReceiverFormPaper = QStringLiteral("다용지");
// se_youngsu (ReceiptOrClaim)
inline const QString Receipt = QStringLiteral("영수");
inline const QString Claim = QStringLiteral("청구");
// se_bring
inline const QString SummaryLine = QStringLiteral("..외");
inline const QString LineByLine = QStringLiteral("LIST");
// se_calc
inline const QString VatIncluded = QStringLiteral("세액포함");
inline const QString VatExcluded = QStringLiteral("세액별도");
// ku_split, bi_split
inline const QString SplitNameAndSpec = QStringLiteral("나눔");
inline const QString JoinNameAndSpec = QStringLiteral("합침");
} // namespace settingwords

// A yes/no option as stored. Most readers act only on the yes word, a few only on the no word
// (the invoice date is left out only on "인쇄안함"), and the settings window chooses nothing
// for any other text: so a third state.
enum class YesNo { Yes, No, Other };

// The "인쇄함"/"인쇄안함" columns.
enum class PrintOption {
    LedgerCustomer,      // ki_custview
    LedgerMonthTotals,   // ki_monthtotal
    LedgerRunningTotals, // ki_alltotal
    NewCode,             // ga_newcode
    NewPrice,            // ga_newprice
    NewSupply,           // ga_newsupply
    NewDeposit,          // ga_newdeposit
    NewPreviousBalance,  // ga_newbremain
    NewPresentBalance,   // ga_newcremain
    NewLineDate,         // ga_newdate
    NewTopDate,          // ga_newtopdate
    NewTopPerson,        // ga_newtopperson
    NewBottomDateTime,   // ga_newbottomdatetime
    NewMemo,             // ga_newprnmemo
    OldCode,             // ga_pr_code
    OldPrice,            // ga_pr_dan
    OldSupply,           // ga_pr_gum
    OldDeposit,          // ga_dang
    OldReceivable,       // ga_misu
    OldPresentBalance,   // ga_hyun
    OldLineDate,         // ga_pr_date
    InvoiceDate,         // se_date
    InvoiceSerial,       // se_bun
    InvoiceMemo,         // se_memo_prn
    EstimateCode,        // ku_code
    EstimateDate,        // ku_date
    OrderCode,           // bi_code
    OrderDate,           // bi_date
};

// The "사용함"/"사용안함" columns.
enum class UseOption {
    BarcodeEntry,   // ki_prbarcode
    StatementStamp, // do_myung_yes_no
    InvoiceSeal,    // do_tax_yes_no
    EstimateStamp,  // do_est_yes_no (estimates and purchase orders)
};

// Out of list: the registered price, as the settings window and the product chooser read it.
enum class PriceSource { Registered, Previous, Special, Searched };
// Readers start in Latin input only on English; the settings window chooses nothing for Other.
enum class InputLanguage { Korean, English, Other };
// Readers start on the code only on Code.
enum class SearchStart { Code, Name, Other };
// Other adds no order to a list.
enum class ListOrder { ByCode, ByName, Other };
enum class LedgerPeriod {
    All, ThisYear, Last6Months, Last1Year, Last2Years, Last3Years, Last4Years, Last5Years,
    ThisQuarter, ThisMonth,
    Other // the period boxes stay as they are
};
// "Setting" and every other word: no e-tax service, documents go to the HomeTax workbook.
enum class ETaxService { SmileEDI, Hiworks, None };
// Out of list: from the product.
enum class TaxTypeSource { Product, Customer };
// Other: the rounding readers give 0 (or leave the amount); "올림" is Other for VAT.
enum class Rounding { HalfUp, Up, Down, Other };
// Out of list: all customers.
enum class HistoryScope { CurrentCustomer, AllCustomers };
// ga_newpaper "0" to "7"; Other opens no statement window.
enum class StatementLayout {
    Old15Plain, Old15Form, OldRetired, Old45Plain, New14Plain, New14Form, New40Plain, New40Form,
    Other
};
// Out of list: supply value and VAT.
enum class AmountColumn { Total, Supply };
// Out of list: preview.
enum class PrintMethod { Preview, PrintAtOnce };
// Other: the invoice page changes nothing (as plain paper); the settings window chooses nothing.
enum class InvoicePaper { Plain, Form, ReceiverForm, Other };
// Other: neither 영수 nor 청구 is chosen.
enum class ReceiptOrClaim { Receipt, Claim, Other };
// Out of list: line by line (the program writes "LIST").
enum class InvoiceLines { Summary, LineByLine };
// Other: the entry keeps its design state.
enum class AmountEntry { VatIncluded, VatExcluded, Other };
// ku_gubun, bi_gubun "0" to "2"; Other chooses no layout.
enum class QuoteLayout { WithNotes, WithTotals, WithTotalsAndNotes, Other };

enum class QuoteKind { Estimate, PurchaseOrder }; // ku_, bi_
enum class Stamp { Statement, TaxInvoice, Estimate }; // do_myung_stamp, do_tax_stamp, do_est_stamp
enum class Credential { SmtpPassword, SmilePassword, HiworksKey }; // my_smtppw, smile_pw, hiworks_no

QString columnOf(PrintOption option);
QString columnOf(UseOption option);
QString columnOf(Stamp stamp);
QString columnOf(Credential credential);
QString quoteColumn(QuoteKind kind, const QString &suffix); // "ku_" / "bi_" + suffix

// The word a writer stores for a choice.
QString printWord(bool print);
QString useWord(bool use);
QString word(PriceSource v);
QString word(InputLanguage v);   // empty for Other
QString customerSearchWord(SearchStart v);
QString productSearchWord(SearchStart v);
QString word(ListOrder v);
QString word(LedgerPeriod v);
QString word(ETaxService v);
QString word(TaxTypeSource v);
QString word(Rounding v);
QString word(HistoryScope v);
QString word(StatementLayout v); // "0" to "7"
QString word(AmountColumn v);
QString word(PrintMethod v);
QString word(InvoicePaper v);
QString word(ReceiptOrClaim v);
QString word(InvoiceLines v);
QString word(AmountEntry v);
QString word(QuoteLayout v); // "0" to "2"

bool isNewLayout(StatementLayout layout); // "4" to "7"
bool isDefaultPrinter(const QString &printerName);

// Typed reading of the in-memory settings copy (`InfoData1`), as every window reads it: a
// missing row or a null column is the empty text, which like any text outside a column's
// words falls to the case the reader states for such values.
class Settings {
public:
    explicit Settings(const SessionRecord &row) : row_(row) {}

    QString text(const QString &column) const { return row_.text(column); }
    // The offsets and stamp sizes: whole millimetres as text; nullopt when not a number.
    std::optional<int> wholeNumber(const QString &column) const;

    YesNo option(PrintOption option) const;
    YesNo option(UseOption option) const;
    bool prints(PrintOption o) const { return option(o) == YesNo::Yes; }
    bool uses(UseOption o) const { return option(o) == YesNo::Yes; }

    // ki_sosu_su, ki_sosu_dan: 0 to 3; nullopt keeps a column's own format.
    std::optional<int> quantityDecimals() const;
    std::optional<int> priceDecimals() const;
    PriceSource salePriceSource() const;     // ki_maechul_dan
    PriceSource purchasePriceSource() const; // ki_maeip_dan
    InputLanguage customerSearchLanguage() const; // ki_cu_language
    InputLanguage productSearchLanguage() const;  // ki_pr_language
    SearchStart customerSearchStart() const;      // ki_cu_where
    SearchStart productSearchStart() const;       // ki_pr_where
    ListOrder listOrder() const;                  // ki_orderby
    bool warnsOnBalance() const; // ki_customer_alarm is "적정잔액 초과시"
    bool warnsOnStock() const;   // ki_product_alarm is "적정재고 초과시"
    // ki_backup, or the default folder while it is empty (in Windows form: map it with
    // ProgramFolder::mapWindowsPath).
    QString backupFolder() const;
    LedgerPeriod ledgerPeriod() const;   // ki_viewdate
    ETaxService eTaxService() const;     // ki_connected
    TaxTypeSource taxTypeSource() const; // ki_vat_order
    Rounding amountRounding() const;     // ki_total_handle
    Rounding vatRounding() const;        // ki_vat_handle
    // ki_price_a to ki_price_f for the PriceLevel letter "A" to "F"; empty for another letter.
    QString priceLevelName(const QString &level) const;
    HistoryScope chooserHistory() const; // ki_view_ip
    bool multiChoice() const;            // ki_multichoice is "Y"

    StatementLayout statementLayout() const; // ga_newpaper
    // ga_newmethod for the new layouts, ga_preview for the old ones.
    PrintMethod statementPrintMethod(bool newLayouts) const;
    // ga_newamt for the new layouts, ga_sum for the old ones.
    AmountColumn statementAmountColumn(bool newLayouts) const;

    InvoicePaper invoicePaper() const;         // se_texpaper
    PrintMethod invoicePrintMethod() const;    // se_taxpreview
    ReceiptOrClaim receiptOrClaim() const;     // se_youngsu
    InvoiceLines invoiceLines() const;         // se_bring
    AmountEntry invoiceAmountEntry() const;    // se_calc

    QuoteLayout quoteLayout(QuoteKind kind) const;     // ku_gubun, bi_gubun
    bool splitsNameAndSpec(QuoteKind kind) const;      // ku_split, bi_split is "나눔"
    // ku_line, bi_line: 1, 2, 3, 5 or 10; any other value is 5.
    int separatorEvery(QuoteKind kind) const;

    // The JPEG bytes of a stamp, empty when there is none.
    QByteArray stamp(Stamp which) const { return row_.binary(columnOf(which)); }
    // A stored credential is there (a blank counts); says nothing about whether it opens.
    bool hasCredential(Credential which) const { return !text(columnOf(which)).isEmpty(); }

private:
    const SessionRecord &row_;
};

// Column -> value for one save of settings columns. Texts are cut to the column's width in
// CP949 bytes; an invalid QVariant writes NULL; a credential column takes only its protected
// form (protectedCredential) or the empty text.
using SettingValues = std::map<QString, QVariant>;

// The one write of settings: a single "update myinfo set ..." of exactly the given columns,
// each a bound parameter, inside a transaction (joined when one is active). Columns nobody
// named keep what is stored, whatever this computer's copy holds, so a save never undoes
// another computer's change to a different setting. An empty map writes nothing. Throws
// std::invalid_argument for an unknown column or a plain credential, db::DbError on failure.
// The caller reloads the copy (`InfoSetting`) when other windows should see the change.
void updateSettings(db::Database &db, const SettingValues &values);

// A stamp button's write, at once: the JPEG bytes, or NULL for empty bytes.
void writeStamp(db::Database &db, Stamp which, const QByteArray &jpeg);

// The plain widths a writer keeps of a credential (30, 50, 50 bytes) and the width of its
// protected form in the table.
int plainWidth(Credential which);
constexpr int ProtectedWidth = 200;

// The value to store for a typed credential: cut to its plain width, then protected.
QString protectedCredential(Credential which, const QString &plain, const CredentialVault &vault);

// The plain credential, read from the row when it is handed to the mail server or a service
// library (the in-memory copy keeps texts only to their plain widths). A value that does not
// open reads as empty and is reported through problem.
QString readCredential(db::Database &db, Credential which, const CredentialVault &vault,
                       QString *problem = nullptr);

// What a computer that cannot open a stored credential tells its user.
QString credentialUnreadable(Credential which);

} // namespace kovantu::app
