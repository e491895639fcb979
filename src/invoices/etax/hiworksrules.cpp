/*
 * Turns quantities, prices and typed figures into the row amounts, totals, serials and messages of
 * an electronic tax invoice or bill. Most functions work on plain values, with the document's kind
 * passed in as the flags bill and zeroRated; three take a database, to test a serial, read a
 * customer or store the document. Rows begin in dealRows or are calculated by calcInGrid, the two
 * edit functions bring the other amounts into line after a typed one, and calcTaxAll adds them up.
 * Checks return a sentence to show, and an empty one means passed. The only shared state is the
 * constant texts.
 */
#include "invoices/etax/hiworksrules.h"

#include "app/libmain.h"
#include "deals/entry/lineamount.h"
#include "invoices/paper/invoiceamounts.h"
#include "platform/db/query.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace kovantu::invoices::etax {

// The extern declarations in the header give these constants external linkage; a namespace-level
// const would otherwise be private to this source file, and users elsewhere would fail to link.
const QString kNoRows = QStringLiteral("[거래불러오기] 또는 [품목추가]버튼을 눌러 거래 내용을 입력하세요.");
const QString kNoItemName = QStringLiteral("품목을 입력하세요.");
const QString kNoSupplyAndVat = QStringLiteral("공급가액과 세액을 입력하세요.");
const QString kNoBillSupply = QStringLiteral("공급가액을 입력하세요.");
// The 16 is written out in this text and in kTooManyDealLines, while the code compares against
// kMaxRows. A change of the limit has to touch all three.
const QString kRowLimit =
    QStringLiteral("더이상 품목을 추가할 수 없습니다. 품목은 최대 16개까지 추가 가능 합니다. ");
const QString kAskDelete = QStringLiteral("정말로 삭제 하시겠습니까?");
const QString kSaved = QStringLiteral("저장 완료.");
const QString kNoServiceSaved =
    QStringLiteral("전자 세금계산서 연계사업자가 선택되지 않아 발급 내역을 저장하였습니다.\r"
                   "저장된 내역은 홈택스 일괄 발급 양식(Excel)으로 출력하여 홈택스에서 일괄 발급할 수 있습니다.");
const QString kMonthChanged = QStringLiteral("발급 리스트의 [월], [일]를 확인하세요\r\r"
                                             "발급 리스트의 [월]을 작성일자의 월로 변경합니다. "
                                             "발급 리스트의 [일]도 확인하여 알맞게 변경하세요.");
const QString kForeignerNote = QStringLiteral("외국인일 경우 외국인등록번호 또는 여권번호를 비고란에 입력하세요.\r\r"
                                              "주민등록번호란에는 \"9999999999999\"로 자동 입력됩니다.");
const QString kTooManyDealLines =
    QStringLiteral("한 번에 발급 가능한 품목의 최대 개수 16개를 초과해 \"..외\"로 기재합니다.\r\r"
                   "품목을 모두 기재하여 발급하려면, [거래불러오기]를 클릭하여 나누어 발급하세요.");

// Takes the two roundings as they stand at the call. A RowRule kept by the caller does not follow
// later changes of the settings.
RowRule RowRule::of(const app::Settings &settings)
{
    return {settings.amountRounding(), settings.vatRounding()};
}

// Amounts are written only when calcLineAmounts yields a result; without one the row keeps its
// earlier figures.
void calcInGrid(GridRow &row, bool zeroRated, bool bill, const RowRule &rule)
{
    // Calculating as zero-rated gives a supply without VAT, whatever the row's tax word. Only gum
    // is taken over; vat and sum are not touched.
    if (bill) {
        if (const auto a = app::calcLineAmounts(row.su, row.dan, app::TaxType::ZeroRated,
                                                app::paperInvoiceRule(rule.amount, rule.vat)))
            row.gum = a->supply;
        return;
    }
    // The document's zero rating wins over the row's own word, so a "포함" row in a zero-rated
    // document is still calculated as ZeroRated. An unknown or empty word leaves before any amount
    // is written.
    std::optional<app::TaxType> type;
    if (zeroRated)
        type = app::TaxType::ZeroRated;
    else if (row.taxType == u"포함")
        type = app::TaxType::Included;
    else if (row.taxType == u"별도")
        type = app::TaxType::Excluded;
    else
        return;
    app::LineRule lineRule = app::dealEntryRule(rule.amount, rule.vat);
    lineRule.zeroRatedExact = true;
    if (const auto a = app::calcLineAmounts(row.su, row.dan, type, lineRule)) {
        row.gum = a->supply;
        row.vat = a->vat;
        row.sum = a->total;
    }
}

// Here the supply is the given figure and the VAT follows from it, the reverse of "포함" pricing in
// calcInGrid; su and dan are not consulted, so gum need not equal their product afterwards.
void applySupplyEdit(GridRow &row, bool zeroRated, const RowRule &rule)
{
    if (zeroRated) {
        row.sum = row.gum;
        return;
    }
    // Both signs round by magnitude, so a return mirrors its sale. With 12345 the tenth is 1234.5:
    // Down gives 1234, any other setting floor(1235.0) = 1235. With -12345, ceil gives -1234 and
    // -1235. Using floor for negatives too would turn Down into -1235.
    const double s = row.gum;
    const bool down = rule.vat == app::Rounding::Down;
    // s / 10 is correctly rounded, so whole supply values give their exact tenth.
    if (s > 0)
        row.vat = down ? std::floor(s / 10) : std::floor(s / 10 + 0.5);
    else if (s < 0)
        row.vat = down ? std::ceil(s / 10) : std::ceil(s / 10 - 0.5);
    else
        row.gum = row.vat = 0;
    row.sum = app::correctedTotal(row.gum, row.vat);
}

void applyVatEdit(GridRow &row, bool zeroRated)
{
    // In a zero-rated document a typed VAT does not enter the total, which stays the supply alone.
    row.sum = zeroRated ? row.gum : app::correctedTotal(row.gum, row.vat);
}

// The VAT total is the sum of the rows' VAT, not a tenth of the supply total. Two rows of supply
// 15 rounded half up carry 2 each and total 4, while a tenth of 30 would be 3. Plain addition of
// doubles could also leave binary residue, as 0.1 + 0.2 does.
Totals calcTaxAll(const std::vector<GridRow> &rows)
{
    std::vector<double> gum, vat, sum;
    for (const GridRow &r : rows) {
        gum.push_back(r.gum);
        vat.push_back(r.vat);
        sum.push_back(r.sum);
    }
    return {decimalSum(gum), decimalSum(vat), decimalSum(sum)};
}

// Item name and amounts are examined only when the document has exactly one row; with two or more
// the answer is empty without looking into them. The first failing check decides the sentence, the
// name before the amounts.
QString checkRows(const std::vector<GridRow> &rows, bool bill)
{
    if (rows.empty())
        return kNoRows;
    if (rows.size() != 1)
        return {};
    const GridRow &r = rows.front();
    if (r.pummyung.isEmpty())
        return kNoItemName;
    if (bill && r.gum == 0)
        return kNoBillSupply;
    // Either amount alone is enough for a tax invoice: supply 0 with VAT 500 passes, while a bill
    // with supply 0 has been refused above.
    if (!bill && r.gum == 0 && r.vat == 0)
        return kNoSupplyAndVat;
    return {};
}

namespace {

// Compares with '0' to '9' instead of using QChar::isDigit, which also accepts digits of other
// scripts, such as full-width ones. receiverNumberProblem relies on this to refuse them.
QString asciiDigits(const QString &text)
{
    QString d;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}

} // namespace

// Rebuilds the text from its digits at each call, so hyphens already placed are dropped and set
// again, and formatting a finished number changes nothing. With too few digits for a hyphen the
// text comes back as typed, letters included.
QString typedRegistration(const QString &text, ReceiverKind kind)
{
    const QString d = asciiDigits(text);
    switch (kind) {
    case ReceiverKind::Company:
        // 1234567890 becomes 123-45-67890, and mid(5, 5) cuts whatever follows the tenth digit.
        // With three to five digits only the first hyphen is placed: 1234 becomes 123-4.
        if (d.size() >= 6)
            return d.left(3) + QLatin1Char('-') + d.mid(3, 2) + QLatin1Char('-') + d.mid(5, 5);
        if (d.size() >= 3)
            return d.left(3) + QLatin1Char('-') + d.mid(3, 2);
        return text;
    case ReceiverKind::Person:
        // The hyphen appears with the sixth digit, and mid(6, 7) ends the number at thirteen
        // digits.
        if (d.size() >= 6)
            return d.left(6) + QLatin1Char('-') + d.mid(6, 7);
        return text;
    case ReceiverKind::Foreigner: break;
    }
    return text;
}

// Tests the count and kind of characters, not a check digit. A foreigner is held to the same 13
// digits as a person and gets the same sentence; the filler of thirteen nines passes.
QString receiverNumberProblem(const QString &number, ReceiverKind kind)
{
    const int wanted = kind == ReceiverKind::Company ? 10 : 13;
    QString rest = number.trimmed();
    rest.remove(QLatin1Char('-'));
    // Both conditions are needed: "123-45-6789a" has ten characters without hyphens but only nine
    // digits, so the comparison refuses it.
    if (rest.size() == wanted && asciiDigits(rest) == rest)
        return {};
    if (kind == ReceiverKind::Company)
        return QStringLiteral("공급받는자의 사업자등록번호를 숫자 10자리로 입력하세요.");
    return QStringLiteral("공급받는자의 주민등록번호를 숫자 13자리로 입력하세요.");
}

// "0012" stepped by 1 gives "0013"; "9999" stepped up and "0001" stepped down stay where they are.
// An empty box fails toInt and is returned unchanged.
QString steppedSerial(const QString &bun2, int step)
{
    bool ok = false;
    const int n = bun2.trimmed().toInt(&ok);
    if (!ok)
        return bun2;
    return app::ZeroPadLeft(QString::number(std::clamp(n + step, 1, 9999)), 4);
}

QString issueMethodOf(const QString &state)
{
    if (state == u"SmileEDI")
        return QStringLiteral("S");
    if (state == u"Hiworks")
        return QStringLiteral("H");
    return QStringLiteral("N");
}

// With proposed false only stored documents make a serial count as taken; the month's counter is
// consulted just for a serial the window proposed itself.
std::optional<QString> serialTakenMeanwhile(db::Database &db, const QString &bun1, const QString &bun2,
                                            bool proposed)
{
    // Tax invoices and bills share one series of serials, so a number found in either table is in
    // use. rdb$database is Firebird's one-row table and makes the sum a single value.
    const auto storedByDocument = [&](const QString &b2) {
        const db::Params p{{QStringLiteral("b1"), bun1}, {QStringLiteral("b2"), b2}};
        return db::scalarInt(db,
                             QStringLiteral("select (select count(*) from tex where te_bun1 = :b1 and te_bun2 = :b2)"
                                            " + (select count(*) from bil where bi_bun1 = :b1 and bi_bun2 = :b2)"
                                            " from rdb$database"),
                             p)
               > 0;
    };
    bool taken = storedByDocument(bun2);
    if (!taken && proposed) {
        // The '#' keeps an existing counter row with a null or empty serial apart from no row at
        // all. mid(1) strips it, and an empty rest reads as 0. With the counter at 0012, serial
        // 0012 is taken and 0013 is free.
        const QString counter = db::scalarText(
            db, QStringLiteral("select '#' || coalesce(sc_bun2, '') from serial_count where sc_bun1 = :b1"),
            {{QStringLiteral("b1"), bun1}});
        taken = !counter.isEmpty() && counter.mid(1).trimmed().toInt() >= bun2.toInt();
    }
    if (!taken)
        return std::nullopt;
    // The counter's proposal may itself belong to a stored document, so the search moves on from
    // it one by one. The stop at 9999 keeps the serial within four digits and the loop finite.
    QString next = nextSerial(db, bun1);
    while (storedByDocument(next) && next != u"9999")
        next = app::ZeroPadLeft(QString::number(next.toInt() + 1), 4);
    return next;
}

QString serialChangedNotice(const QString &bun1, const QString &was, const QString &now)
{
    return QStringLiteral("일련번호 %1-%2은(는) 다른 곳에서 먼저 사용되어 %1-%3(으)로 바꾸었습니다. "
                          "확인 후 다시 발급하세요.")
        .arg(bun1, was, now);
}

namespace {

// Gives the sentence for a line that dealRows did not take. An empty result, as for an unknown
// letter, means the line is left out without a notice.
QString taxNotice(const QString &letter, DealSource source, bool bill)
{
    const bool deal = source == DealSource::DealEntry;
    if (bill) {
        if (letter == u"I" || letter == u"O")
            return QStringLiteral("[과세(포함, 별도)]품목 거래는 [전자세금계산서]에서 발급하세요.");
        if (letter == u"Z")
            return QStringLiteral("[영세율]품목 거래는 [전자세금계산서]창 상단 [영세율]을 선택하신뒤 [거래 불러오기]를 "
                                  "사용하여 발급하세요.");
        if (letter == u"E")
            return QStringLiteral("[ 없음 ]품목 거래는 세금계산서나 계산서를 발급할 수 없습니다.");
        return {};
    }
    if (letter == u"Z") {
        if (deal)
            return QStringLiteral("[영세율]품목 거래는 [전자세금계산서]창 상단 [영세율]을 선택하신뒤 [거래 불러오기]를 "
                                  "사용하여 발급하세요.");
        if (source == DealSource::CustomerLedger)
            return QStringLiteral("[영세율]제품 거래는 [전자세금계산서 발행]창 상단 [영세율]을 선택하신뒤 "
                                  "[거래 불러오기]를 사용하여 발급세요.");
        return QStringLiteral("[영세율]제품 거래는 [전자세금계산서 발행]창 상단 [영세율]을 선택하신뒤 "
                              "[거래 불러오기]를 사용하여 발급하세요.");
    }
    if (letter == u"N")
        return deal ? QStringLiteral("[ 면세 ]품목 거래는 [전자계산서]창으로 이동하여 발급하세요.")
                    : QStringLiteral("[ 면세 ]제품 거래는 [계산서 발행]창으로 이동하여 발급하세요.");
    if (letter == u"E")
        return deal ? QStringLiteral("[ 없음 ]품목 거래는 세금계산서나 계산서를 발급할 수 없습니다.")
                    : QStringLiteral("[ 없음 ]제품 거래는 세금계산서나 계산서를 발급할 수 없습니다.");
    return {};
}

} // namespace

// Sorts the lines first, collecting notices for those left out, and then builds rows from the
// taken ones. The pointers in taken refer into lines, so they are good only during this call.
DealRows dealRows(const std::vector<app::GoodsLine> &lines, DealSource source, bool bill, bool summaryMode,
                  const QDate &writingDate)
{
    DealRows out;
    std::vector<const app::GoodsLine *> taken;
    QString lead;
    // The notices in their order of the box: the other classes, then 없음.
    QString first, second, third;
    for (const app::GoodsLine &g : lines) {
        const QString &t = g.prvat;
        const bool mine = bill ? t == u"N" : (t == u"I" || t == u"O");
        if (mine) {
            taken.push_back(&g);
            lead = bill ? (source == DealSource::DealEntry ? QStringLiteral("[ 면세 ]품목 거래만 표시 됩니다.")
                                                           : QStringLiteral("[ 면세 ]품목 거래만 표시됩니다."))
                        : QStringLiteral("[과세(포함, 별도)]품목 거래만 표시 됩니다.");
            continue;
        }
        const QString n = taxNotice(t, source, bill);
        if (n.isEmpty())
            continue;
        // Each class has its own slot, so many lines of one class give its sentence once, and the
        // order in the box does not depend on the order of the lines.
        if (bill ? (t == u"I" || t == u"O") : t == u"Z")
            first = n;
        else if (bill ? t == u"Z" : t == u"N")
            second = n;
        else
            third = n;
    }
    // Empty slots keep their '\r', so the box has the same four places each time; lead is empty
    // when no line was taken.
    if (!first.isEmpty() || !second.isEmpty() || !third.isEmpty())
        out.notice = lead + QLatin1Char('\r') + first + QLatin1Char('\r') + second + QLatin1Char('\r') + third;
    const qsizetype k = qsizetype(taken.size());
    out.taken = k > 0;
    if (k == 0)
        return out;
    const QString month = writingDate.toString(QStringLiteral("MM"));
    const QString day = writingDate.toString(QStringLiteral("dd"));
    const auto taxWord = [bill](const QString &letter) {
        return bill ? QStringLiteral("면세") : letter == u"I" ? QStringLiteral("포함") : QStringLiteral("별도");
    };
    // In summary mode two lines already fold; otherwise 16 are listed and 17 fold. Only the second
    // case sets folded, since a chosen summary needs no explanation.
    const bool fold = summaryMode ? k >= 2 : k > kMaxRows;
    out.folded = !summaryMode && k > kMaxRows;
    if (!fold) {
        for (const app::GoodsLine *g : taken) {
            GridRow r;
            r.wol = month;
            r.il = day;
            r.pummyung = g->pummyung;
            r.gukuk = g->gukuk;
            r.su = g->su;
            r.dan = g->dan;
            r.taxType = taxWord(g->prvat);
            // Amounts are copied from the deal and not recalculated, so the document agrees with
            // the deal even where its figures were typed.
            r.gum = g->gum;
            if (!bill) {
                r.vat = g->vat;
                r.sum = g->sum;
            }
            out.rows.push_back(r);
        }
        return out;
    }
    std::vector<double> s, v, t;
    for (const app::GoodsLine *g : taken) {
        s.push_back(g->gum);
        v.push_back(g->vat);
        t.push_back(g->sum);
    }
    GridRow r;
    r.wol = month;
    r.il = day;
    // Seventeen lines beginning with "A" become "A 외16". Quantity and price stay 0, as one pair
    // cannot stand for several items.
    r.pummyung = taken.front()->pummyung + QStringLiteral(" 외") + QString::number(k - 1);
    r.taxType = taxWord(taken.front()->prvat);
    r.gum = decimalSum(s);
    if (!bill) {
        r.vat = decimalSum(v);
        r.sum = decimalSum(t);
    }
    out.rows.push_back(r);
    return out;
}

std::optional<PartnerParty> customerPartner(db::Database &db, int cu_no)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select cu_saupcode, cu_subcode, cu_name, cu_daepyo, cu_cadd1, cu_cadd2,"
                                          " cu_uptae, cu_jongmok, cu_cudamdang, cu_email, cu_handphon,"
                                          " cu_cudamdang2, cu_email2, cu_handphon2 from customer where cu_no = :cu"),
                           {{QStringLiteral("cu"), cu_no}});
    if (!q.next())
        return std::nullopt;
    // Columns are read by position, so a change to the select list must be carried through every
    // index below. The contacts take mobile before e-mail, hence 10 before 9 and 13 before 12.
    const auto v = [&q](int i) { return db::asText(q.value(i)); };
    PartnerParty p;
    p.number = app::registrationNumberText(v(0));
    p.subNumber = v(1);
    p.name = v(2);
    p.ceo = v(3);
    p.address = v(4) + QLatin1Char(' ') + v(5);
    p.condition = v(6);
    p.item = v(7);
    p.contact1 = {v(8), v(10), v(9), !v(9).isEmpty()};
    p.contact2 = {v(11), v(13), v(12), !v(12).isEmpty()};
    return p;
}

SaveResult saveElectronic(db::Database &db, const ElectronicSave &save, const QStringList &taxList)
{
    // roundLines is off because the grid's amounts are already settled by calcInGrid or an edit;
    // rounding them again could store other figures than the window showed.
    SaveOptions options;
    options.updateKey = save.editKey;
    options.roundLines = false;
    options.roundTotalOnUpdate = true;
    options.updateMemoAndKind = true;
    options.everyLine = true;
    return writeInvoice(db, save.doc, taxList, options);
}

} // namespace kovantu::invoices::etax
