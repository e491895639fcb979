#pragma once

#include <QString>

#include <vector>

namespace kovantu::app {

// DiscountKind of a discount row (`su_gbcode_last`): the one table of codes and words.
struct DiscountKind {
    QString code; // "1", "2", "3"
    QString word; // 에누리, 장려금, 지원금
};
const std::vector<DiscountKind> &discountKinds();
// The word of a stored code; empty for a code outside the table.
QString discountKindWord(const QString &code);
// The code of a word; empty for a word outside the table.
QString discountKindCode(const QString &word);

// CP949 byte widths the deal writers cut to, and the character count of the login stamps.
namespace dealwidth {
inline constexpr int Memo = 100;
inline constexpr int CustomerCode = 20;
inline constexpr int CustomerName = 40;
inline constexpr int EmployeeCode = 20;
inline constexpr int EmployeeName = 30;
inline constexpr int ProductCode = 20;
inline constexpr int ProductName = 40;
inline constexpr int ProductSize = 30;
inline constexpr int Unit = 30;
inline constexpr int BookCode = 20;
inline constexpr int BookName = 30;
inline constexpr int LoginIdCharacters = 20;
} // namespace dealwidth

// One row of the goods grid `maGrid1TV1`, members named after its columns.
struct GoodsLine {
    QString code;     // CODE, ch_pr_code
    QString pummyung; // PUMMYUNG, ch_pr_pummyung
    QString gukuk;    // GUKUK, ch_pr_gukuk
    QString danwi;    // DANWI, ch_pr_danwi
    double su = 0;    // SU, ch_salesu
    double dan = 0;   // DAN, ch_saledan
    double gum = 0;   // GUM, ch_salegum
    double vat = 0;   // VAT, ch_salevat
    double sum = 0;   // SUM, ch_salesum
    int id = 0;       // ID (hidden): ch_no of a loaded line, never written
    QString prvat = QStringLiteral("I"); // PRVAT (hidden): TaxType letter, ch_vat
    int prno = 0;     // PRNO (hidden): product key, 0 for one typed by hand
    int edno = 0;     // EDNO (hidden): ed_no or bad_no the line came from, 0 for none
};

// One row of the money grid `suGrid1TV1`.
struct MoneyRow {
    QString bookscode; // bookscode, su_bocode
    QString books;     // books, su_boname
    double sum = 0;    // sum, su_won
    int bono = 0;      // bono (hidden), su_bo_no
};

// One row of the discount grid `haGrid1TV1`.
struct DiscountRow {
    QString jong;        // JONG: the kind's word, empty for a code outside the table
    double sum = 0;      // SUM, su_won
    int id = 0;          // ID (hidden): su_no of a loaded row
    QString gbcodefirst; // GBCODEFIRST (hidden): the DiscountKind code, written to su_gbcode_last
};

// The summary (`cs_detail`) of a part: the first row's name, with " 외 n" for n further rows.
QString goodsSummary(const std::vector<GoodsLine> &lines);
QString moneySummary(const std::vector<MoneyRow> &rows);
QString discountSummary(const std::vector<DiscountRow> &rows);

// The deal being entered in the deal entry window, without the window: its entry-state
// fields, the boxes a save or a loader reads or writes, and the rows of the three grids.
// The window shows these values; the rules (save, resets, totals, loaders) work on them.
class DealEntryState {
public:
    // Entry state
    QString WorkKind;
    QString InputState = QStringLiteral("ins"); // "ins" new deal, "edt" stored deal
    QString MaEditCheck = QStringLiteral("no");
    QString SuEditCheck = QStringLiteral("no");
    QString HaEditCheck = QStringLiteral("no");
    QString MaContentInputState = QStringLiteral("ins");
    QString SuContentInputState = QStringLiteral("ins");
    QString HaContentInputState = QStringLiteral("ins");
    int MaSelectNO = 0;
    int SuSelectNO = 0;
    int HaSelectNO = 0;
    QString MaInsDate, MaInsID, MaEdtDate, MaEdtID;
    QString SuInsDate, SuInsID, SuEdtDate, SuEdtID;
    QString HaInsDate, HaInsID, HaEdtDate, HaEdtID;
    QString OldDate, OldCucode, OldCunick, OldDacode, OldDaname;
    bool OldMyung = false;
    bool OldTax = false;
    QString OldMaMemo, OldSuMemo, OldHaMemo;
    QString maech;
    QString DealKind;
    QString mae_gerae, su_gerae, hal_gerae;
    int cu_no = 0;
    int da_no = 0;
    int pr_no = 0;
    int bo_no = 0;
    int SelectNO = 0;
    QString clas = QStringLiteral("A");
    QString cutax;
    double LastJan = 0;
    double safewon = 0;
    int MaDelLine = 0;

    // Header boxes
    QString dte_date; // "yyyy-mm-dd"
    QString edt_cucode, edt_customer, edt_dacode, edt_damdang;
    QString edt_da_hand; // hidden
    // Customer area
    QString edt_cudamdang, edt_tel1, edt_tel2, edt_handphon, edt_fax, med_saupcode, edt_subcode,
        edt_name, edt_daepyo, edt_add1, edt_add2, edt_uptae, edt_jongmok;
    double edt_safewon = 0;
    double edt_lastjan = 0;
    // Memos, issued boxes, totals
    QString edt_maememo, edt_sumemo, edt_halmemo;
    bool chb_myung = false;
    bool chb_tax = false;
    double ced_sumgum = 0, ced_sumvat = 0, ced_mae_sum = 0, ced_su_sum = 0, ced_hal_sum = 0;
    // Line editor of the goods tab; cmb_tax is the index of the tax box (0 포함 … 4 없음)
    QString edt_prbarcode, edt_code, edt_pummyung, edt_gukuk, edt_danwi;
    double ced_salesu = 0, ced_saledan = 0, ced_salegum = 0, ced_salevat = 0, ced_salesum = 0;
    int cmb_tax = 0;
    // Money and discount editors; cmb_hal_jong is the index into discountKinds()
    QString edt_bookscode, edt_books;
    double ced_won = 0;
    int cmb_hal_jong = 0;
    double ced_hal_won = 0;
    // Discount rate
    QString edt_discount;
    bool pnl_discountVisible = false;

    // The token the latest save attempt wrote on its headers; and whether that attempt's
    // connection broke before its outcome was known, so the next save looks the token up first.
    QString saveToken;
    bool saveUnconfirmed = false;

    // Grids
    std::vector<GoodsLine> maGrid1TV1;
    std::vector<MoneyRow> suGrid1TV1;
    std::vector<DiscountRow> haGrid1TV1;

    // Date, customer and employee boxes hold what was loaded or last saved (exact texts).
    bool headerUnchanged() const;
};

} // namespace kovantu::app
