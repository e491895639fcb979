/*
 * Fills and empties the state behind the deal entry: customer, employee and book boxes, the three
 * grids with their totals, and the editors. Apart from the tax box lookup, the functions all
 * change the one DealEntryState passed in. The grid loaders take their header key from that state,
 * replace the rows and recompute the totals, so the key must be in place before the call.
 * LoadCustomer likewise starts from the state's cu_no and returns the customer's employee and book
 * keys, which LoadCustomerEmployee and LoadCustomerBook take as arguments.
 */
#include "deals/entry/dealloaders.h"

#include "app/codewords.h"
#include "deals/entry/lineamount.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"

#include <QSqlQuery>

namespace kovantu::app {

using db::asDouble;
using db::asInt;
using db::asText;

// The tax letter and the tax box keep their values here; LoadCustomer sets them itself after
// calling this.
void ClearCustomer(DealEntryState &s)
{
    s.cu_no = 0;
    s.clas = QStringLiteral("A");
    s.LastJan = 0;
    s.safewon = 0;
    for (QString *box : {&s.edt_customer, &s.edt_cucode, &s.edt_cudamdang, &s.edt_tel1, &s.edt_tel2, &s.edt_handphon,
                         &s.edt_fax, &s.med_saupcode, &s.edt_subcode, &s.edt_name, &s.edt_daepyo, &s.edt_add1,
                         &s.edt_add2, &s.edt_uptae, &s.edt_jongmok})
        box->clear();
    s.edt_safewon = 0;
    s.edt_lastjan = 0;
}

void ClearEmployee(DealEntryState &s)
{
    s.da_no = 0;
    s.edt_dacode.clear();
    s.edt_damdang.clear();
    s.edt_da_hand.clear();
}

// Puts the editor back to entering a new line; the grid and its totals are not touched.
void ClearLineEditor(DealEntryState &s)
{
    s.MaContentInputState = QStringLiteral("ins");
    s.pr_no = 0;
    for (QString *box : {&s.edt_prbarcode, &s.edt_code, &s.edt_pummyung, &s.edt_gukuk, &s.edt_danwi})
        box->clear();
    s.ced_salesu = s.ced_saledan = s.ced_salegum = s.ced_salevat = s.ced_salesum = 0;
}

void ClearMoneyEditor(DealEntryState &s)
{
    s.SuContentInputState = QStringLiteral("ins");
    s.bo_no = 0;
    s.edt_bookscode.clear();
    s.edt_books.clear();
    s.ced_won = 0;
}

void ClearDiscountEditor(DealEntryState &s)
{
    s.HaContentInputState = QStringLiteral("ins");
    s.cmb_hal_jong = 0;
    s.ced_hal_won = 0;
}

// Zeroes MaSelectNO too, so a caller that goes on to load a deal sets the key after this call.
// MaEditCheck is left to ResetEntryState.
void ClearGoodsPart(DealEntryState &s)
{
    s.MaSelectNO = 0;
    s.MaInsDate.clear();
    s.MaInsID.clear();
    s.MaEdtDate.clear();
    s.MaEdtID.clear();
    s.MaDelLine = 0;
    s.maGrid1TV1.clear();
    ClearLineEditor(s);
    s.edt_maememo.clear();
    // With the grid empty the totals are 0, the same values SumGoodsLines would give.
    s.ced_sumgum = s.ced_sumvat = s.ced_mae_sum = 0;
}

void ClearMoneyPart(DealEntryState &s)
{
    s.SuSelectNO = 0;
    s.SuInsDate.clear();
    s.SuInsID.clear();
    s.SuEdtDate.clear();
    s.SuEdtID.clear();
    s.suGrid1TV1.clear();
    // This drops the book as well, so a customer's book that should stay in the editor has to be
    // loaded after this call.
    ClearMoneyEditor(s);
    s.edt_sumemo.clear();
    s.ced_su_sum = 0;
}

// Discounts have a header key of their own, HaSelectNO, so this part can be emptied without
// touching the money part.
void ClearDiscountPart(DealEntryState &s)
{
    s.HaSelectNO = 0;
    s.HaInsDate.clear();
    s.HaInsID.clear();
    s.HaEdtDate.clear();
    s.HaEdtID.clear();
    s.haGrid1TV1.clear();
    ClearDiscountEditor(s);
    s.edt_halmemo.clear();
    s.ced_hal_sum = 0;
}

// Resets only what belongs to the deal as a whole. Rows, header keys, customer and editors stay,
// so starting a fresh deal also takes the three part functions.
void ResetEntryState(DealEntryState &s, const QString &kiDiscount)
{
    s.InputState = QStringLiteral("ins");
    s.MaEditCheck = s.SuEditCheck = s.HaEditCheck = QStringLiteral("no");
    s.maech.clear();
    s.edt_discount = kiDiscount;
    s.pnl_discountVisible = false;
    s.chb_myung = false;
    s.chb_tax = false;
}

// Each total adds its own column; the grand total comes from the lines' stored sums, not from
// amount plus tax. Lines of 1000/100/1100 and 500/50/550 give 1500, 150 and 1650; an empty grid
// gives 0.
void SumGoodsLines(DealEntryState &s)
{
    double gum = 0, vat = 0, sum = 0;
    for (const GoodsLine &l : s.maGrid1TV1) {
        gum += l.gum;
        vat += l.vat;
        sum += l.sum;
    }
    s.ced_sumgum = gum;
    s.ced_sumvat = vat;
    s.ced_mae_sum = sum;
}

void SumMoneyRows(DealEntryState &s)
{
    double sum = 0;
    for (const MoneyRow &r : s.suGrid1TV1)
        sum += r.sum;
    s.ced_su_sum = sum;
}

void SumDiscountRows(DealEntryState &s)
{
    double sum = 0;
    for (const DiscountRow &r : s.haGrid1TV1)
        sum += r.sum;
    s.ced_hal_sum = sum;
}

void LoadGoodsLines(db::Database &db, DealEntryState &s)
{
    // Emptied before the read, so if the read throws, no lines of an earlier deal stay under the
    // new key.
    s.maGrid1TV1.clear();
    // The loop below reads by position, so a column added to or moved in this select shifts the
    // indexes there. Ordering by ch_no keeps the lines in the same order on every load.
    const db::RowSet q = db::readRows(db,
                                      QStringLiteral("select ch_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, "
                                                     "ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, ch_salevat, "
                                                     "ch_salesum, ch_gbcode_first, ch_vat, ch_dno, ch_maech from maechul "
                                                     "where ch_dno = :dno order by ch_no"),
                                      {{"dno", s.MaSelectNO}});
    std::vector<GoodsLine> lines(size_t(q.rowCount()));
    for (int i = 0; i < q.rowCount(); ++i) {
        GoodsLine &l = lines[size_t(i)];
        l.id = int(q.integer(i, 0));
        l.prno = int(q.integer(i, 1));
        l.code = q.string(i, 2);
        l.pummyung = q.string(i, 3);
        l.gukuk = q.string(i, 4);
        l.danwi = q.string(i, 5);
        l.su = q.real(i, 6);
        l.dan = q.real(i, 7);
        l.gum = q.real(i, 8);
        l.vat = q.real(i, 9);
        l.sum = q.real(i, 10);
        // The index jumps from 10 to 12 because ch_gbcode_first at 11 is not kept in the line.
        l.prvat = q.string(i, 12);
    }
    s.maGrid1TV1 = std::move(lines);
    SumGoodsLines(s);
}

void LoadMoneyRows(db::Database &db, DealEntryState &s)
{
    s.suGrid1TV1.clear();
    const db::RowSet q = db::readRows(db,
                                      QStringLiteral("select su_no, su_bo_no, su_bocode, su_boname, su_won from sugum "
                                                     "where su_dno = :dno order by su_no"),
                                      {{"dno", s.SuSelectNO}});
    std::vector<MoneyRow> rows;
    // The values follow the order of MoneyRow's members, not of the select, which is why su_bo_no
    // at 1 comes last. su_no serves only for sorting and is not kept.
    for (int i = 0; i < q.rowCount(); ++i)
        rows.push_back({q.string(i, 2), q.string(i, 3), q.real(i, 4), int(q.integer(i, 1))});
    s.suGrid1TV1 = std::move(rows);
    SumMoneyRows(s);
}

// Reads the same table as LoadMoneyRows; only the header key, HaSelectNO instead of SuSelectNO,
// tells discounts from money rows.
void LoadDiscountRows(db::Database &db, DealEntryState &s)
{
    s.haGrid1TV1.clear();
    const db::RowSet q = db::readRows(db,
                                      QStringLiteral("select su_no, su_won, su_gbcode_first, su_gbcode_last from sugum "
                                                     "where su_dno = :dno order by su_no"),
                                      {{"dno", s.HaSelectNO}});
    std::vector<DiscountRow> rows;
    for (int i = 0; i < q.rowCount(); ++i) {
        // The code is kept beside the word made from it, so the row still holds the stored value
        // and not just its display text.
        const QString code = q.string(i, 3);
        rows.push_back({discountKindWord(code), q.real(i, 1), int(q.integer(i, 0)), code});
    }
    s.haGrid1TV1 = std::move(rows);
    SumDiscountRows(s);
}

// Changing the order of the box's entries or of the tax types alone would make this select the
// wrong entry.
int taxBoxIndex(const QString &letter)
{
    // The box lists the tax types in the order of their letters.
    return int(taxTypeOfLetter(letter));
}

LoadedCustomer LoadCustomer(db::Database &db, DealEntryState &s, TaxTypeSource source)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select cu_code, cu_nick, cu_saupcode, cu_name, cu_daepyo, cu_cadd1, cu_cadd2, "
                                          "cu_uptae, cu_jongmok, cu_da_no, cu_bo_no, cu_tax, cu_cudamdang, cu_tel1, "
                                          "cu_tel2, cu_handphon, cu_fax, cu_safewon, cu_nowwon, cu_class "
                                          "from customer where cu_no = :no"),
                           {{"no", s.cu_no}});
    LoadedCustomer out;
    QString tax;
    if (q.next()) {
        s.edt_cucode = asText(q.value(0));
        s.edt_customer = asText(q.value(1));
        s.med_saupcode = asText(q.value(2));
        s.edt_name = asText(q.value(3));
        s.edt_daepyo = asText(q.value(4));
        s.edt_add1 = asText(q.value(5));
        s.edt_add2 = asText(q.value(6));
        s.edt_uptae = asText(q.value(7));
        s.edt_jongmok = asText(q.value(8));
        out.cu_da_no = asInt(q.value(9));
        out.cu_bo_no = asInt(q.value(10));
        tax = asText(q.value(11));
        s.edt_cudamdang = asText(q.value(12));
        s.edt_tel1 = asText(q.value(13));
        s.edt_tel2 = asText(q.value(14));
        s.edt_handphon = asText(q.value(15));
        s.edt_fax = asText(q.value(16));
        // The customer's figures go both into a plain field and into its box, so the two start out
        // equal; the next line does the same for the balance.
        s.safewon = s.edt_safewon = asDouble(q.value(17));
        s.LastJan = s.edt_lastjan = asDouble(q.value(18));
        s.clas = asText(q.value(19));
    } else {
        // ClearCustomer also zeroes cu_no, so the key is saved and put back: a customer that is
        // not found leaves empty boxes but keeps the key asked for.
        const int no = s.cu_no;
        ClearCustomer(s);
        s.cu_no = no;
    }
    // Runs for a missing customer as well. With TaxTypeSource::Customer the letter is the stored
    // one, or empty when no row was found; any other source gives "I" whatever the customer holds.
    s.cutax = source == TaxTypeSource::Customer ? tax : QStringLiteral("I");
    s.cmb_tax = taxBoxIndex(s.cutax);
    return out;
}

void LoadCustomerEmployee(db::Database &db, DealEntryState &s, int da_no)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select da_no, da_code, da_name, da_hand from damdang where da_no = :no"),
                           {{"no", da_no}});
    // Cleared only after the query, so if that throws, the former employee stays. When no row is
    // found the boxes stay empty and da_no is 0.
    ClearEmployee(s);
    if (!q.next())
        return;
    s.da_no = asInt(q.value(0));
    s.edt_dacode = asText(q.value(1));
    s.edt_damdang = asText(q.value(2));
    s.edt_da_hand = asText(q.value(3));
}

void LoadCustomerBook(db::Database &db, DealEntryState &s, int bo_no)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select bo_no, bo_code, bo_name from books where bo_no = :bono"),
                           {{"bono", bo_no}});
    // Clears just the book fields. ClearMoneyEditor would also reset the amount and the input
    // state, which a change of book must leave alone.
    s.bo_no = 0;
    s.edt_bookscode.clear();
    s.edt_books.clear();
    if (!q.next())
        return;
    s.bo_no = asInt(q.value(0));
    s.edt_bookscode = asText(q.value(1));
    s.edt_books = asText(q.value(2));
}

} // namespace kovantu::app
