/*
 * Lets the user look up a customer in a list and copies the chosen one into the window that asked
 * for it. The two searches build a select from a shared head, a visibility condition and an order,
 * and fill() turns its rows into grid records. On a choice, pickOf() reads the record back into a
 * CustomerPick, and writeCustomerPick() hands it to the writer that fits the caller tag. The
 * writers address the target's fields and variables by name through PickWriter, so those names
 * must match the target window. callerTags.CustomerPickCaller has to be set beforehand.
 */
#include "masters/customers/customerfind.h"

#include "masters/customers/customerrecord.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "app/styles.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace kovantu::app {

// ---------------------------------------------------------------- write-back

namespace {

// `found` tells a missing employee apart from one whose texts are empty. When it is false the
// other members keep 0 and empty strings, and the writers pass these on to clear the form.
struct EmployeeInCharge {
    bool found = false;
    int da_no = 0;
    QString da_code, da_name, da_hand, da_email;
};

// Reads the employee from the database at the moment of the choice, because the list row carries
// only the key and the name, not the phone and e-mail the forms need. A key without a matching row
// gives the empty result.
EmployeeInCharge employeeInCharge(Tdbmdl_f &dm, int daNo)
{
    QSqlQuery q = db::exec(dm.FDConnection1,
                           QStringLiteral("select da_no, da_code, da_name, da_hand, da_email from damdang "
                                          "where da_no = :dano"),
                           {{QStringLiteral("dano"), daNo}});
    EmployeeInCharge e;
    if (q.next()) {
        e.found = true;
        // The positions follow the column order of the select above; change both together.
        e.da_no = db::asInt(q.value(0));
        e.da_code = db::asText(q.value(1));
        e.da_name = db::asText(q.value(2));
        e.da_hand = db::asText(q.value(3));
        e.da_email = db::asText(q.value(4));
    }
    return e;
}

// Gives plain digits without group separators: 1234567 becomes "1234567".
QString whole(qint64 v)
{
    return QString::number(v);
}

// A stored letter outside its set leaves the caller's variable as it was.
void writeLevelAndTax(const PickWriter &w, const CustomerPick &p)
{
    if (kPriceLevelLetters.contains(p.cu_class))
        w.formValue(QStringLiteral("clas"), p.cu_class);
    // The word lookup serves as the validity test here: a letter that has no word is not handed
    // over.
    if (!taxTypeListWord(p.cu_tax).isEmpty())
        w.formValue(QStringLiteral("cutax"), p.cu_tax);
    // Runs after both letters are in place so that the form works with the new values. It is
    // called even when neither letter was written.
    w.call(QStringLiteral("ApplyTaxType"));
}

// The customer key and the two amounts go into the form's variables as numbers, and the amounts
// also into its boxes as text. Both have to be written, or the form would show one customer's
// amounts and hold another's.
void writeDeal(Tdbmdl_f &dm, const PickWriter &w, const CustomerPick &p)
{
    w.text(QStringLiteral("edt_customer"), p.cu_nick);
    w.text(QStringLiteral("edt_cucode"), p.cu_code);
    w.text(QStringLiteral("edt_cudamdang"), p.cu_cudamdang);
    w.text(QStringLiteral("edt_tel1"), p.cu_tel1);
    w.text(QStringLiteral("edt_handphon"), p.cu_handphon);
    w.text(QStringLiteral("edt_safewon"), whole(p.safewon));
    w.text(QStringLiteral("edt_lastjan"), whole(p.nowwon));
    w.text(QStringLiteral("med_saupcode"), p.cu_saupcode);
    w.text(QStringLiteral("edt_name"), p.cu_name);
    w.text(QStringLiteral("edt_daepyo"), p.cu_daepyo);
    w.text(QStringLiteral("edt_add1"), p.cu_cadd1);
    w.text(QStringLiteral("edt_add2"), p.cu_cadd2);
    w.text(QStringLiteral("edt_uptae"), p.cu_uptae);
    w.text(QStringLiteral("edt_jongmok"), p.cu_jongmok);
    w.formValue(QStringLiteral("cu_no"), p.cu_no);
    w.formValue(QStringLiteral("safewon"), p.safewon);
    w.formValue(QStringLiteral("LastJan"), p.nowwon);
    writeLevelAndTax(w, p);
    const EmployeeInCharge e = employeeInCharge(dm, p.cu_da_no);
    // Without an employee the key becomes 0 and the boxes below receive empty texts, so the
    // employee of the customer chosen before does not stay on the form.
    w.formValue(QStringLiteral("da_no"), e.found ? e.da_no : 0);
    w.text(QStringLiteral("edt_dacode"), e.da_code);
    w.text(QStringLiteral("edt_damdang"), e.da_name);
    w.text(QStringLiteral("edt_da_hand"), e.da_hand);
    focusDealByPage(w, dm);
}

// Serves the estimate and the order window alike, so both must offer the names used here.
void writeQuote(Tdbmdl_f &dm, const PickWriter &w, const CustomerPick &p)
{
    w.tick(QStringLiteral("cb_susin"), false);
    w.text(QStringLiteral("edt_susin"), p.cu_nick);
    w.formValue(QStringLiteral("cu_no"), p.cu_no);
    w.formValue(QStringLiteral("cucode"), p.cu_code);
    w.text(QStringLiteral("edt_tel1"), p.cu_tel1);
    w.text(QStringLiteral("edt_fax"), p.cu_fax);
    writeLevelAndTax(w, p);
    const EmployeeInCharge e = employeeInCharge(dm, p.cu_da_no);
    // The tick is cleared only when there is an employee, whereas the texts below are written
    // either way: a customer without one empties the boxes and leaves cb_damdang as it was.
    if (e.found)
        w.tick(QStringLiteral("cb_damdang"), false);
    w.text(QStringLiteral("edt_damdang"), e.da_name);
    w.text(QStringLiteral("edt_handphon"), e.da_hand);
    w.text(QStringLiteral("edt_mail"), e.da_email);
    w.formValue(QStringLiteral("da_no"), e.found ? e.da_no : 0);
    w.formValue(QStringLiteral("dacode"), e.da_code);
    w.focus(QStringLiteral("edt_reference"));
}

void writePaperInvoice(const PickWriter &w, const CustomerPick &p)
{
    w.formValue(QStringLiteral("cu_no"), p.cu_no);
    w.text(QStringLiteral("ced_cu"), p.cu_name);
    // The registration number is split over several boxes that are numbered from 1, so part 0 goes
    // to edt_saup1. Only as many boxes are written as there are parts.
    const QStringList boxes = registrationNumberBoxes(p.cu_saupcode);
    for (int i = 0; i < boxes.size(); ++i)
        w.text(QStringLiteral("edt_saup%1").arg(i + 1), boxes.at(i));
    w.text(QStringLiteral("edt_name"), p.cu_name);
    w.text(QStringLiteral("edt_captain"), p.cu_daepyo);
    w.text(QStringLiteral("edt_add1"), p.cu_cadd1);
    w.text(QStringLiteral("edt_add2"), p.cu_cadd2);
    w.text(QStringLiteral("edt_uptae"), p.cu_uptae);
    w.text(QStringLiteral("edt_jongmok"), p.cu_jongmok);
    w.focus(QStringLiteral("edt_jaepum"));
    // This goes into the shared callerTags, not into the target window, so it stays set after the
    // pick is done.
    callerTags.InvoiceEntryMode = QStringLiteral("button");
}

void writeElectronicInvoice(const PickWriter &w, const CustomerPick &p)
{
    w.formValue(QStringLiteral("cu_no"), p.cu_no);
    w.text(QStringLiteral("edt_Rconumber"), registrationNumberText(p.cu_saupcode));
    w.text(QStringLiteral("edt_Rsconumber"), p.cu_subcode);
    w.text(QStringLiteral("ced_Rconame"), p.cu_name);
    w.text(QStringLiteral("edt_Rceo"), p.cu_daepyo);
    // One box takes both address parts with a space between them.
    w.text(QStringLiteral("edt_Raddress"), p.cu_cadd1 + QLatin1Char(' ') + p.cu_cadd2);
    w.text(QStringLiteral("edt_Rcondition"), p.cu_uptae);
    w.text(QStringLiteral("edt_Ritem"), p.cu_jongmok);
    // A contact is ticked exactly when it has an e-mail address. Its name and mobile number are
    // written in either case, and the same holds for the second contact below.
    w.tick(QStringLiteral("cb_RTperson1"), !p.cu_email.isEmpty());
    w.text(QStringLiteral("edt_Remail1"), p.cu_email);
    w.text(QStringLiteral("edt_Rpename1"), p.cu_cudamdang);
    w.text(QStringLiteral("edt_Rtel1"), p.cu_handphon);
    w.tick(QStringLiteral("cb_RTperson2"), !p.cu_email2.isEmpty());
    w.text(QStringLiteral("edt_Remail2"), p.cu_email2);
    w.text(QStringLiteral("edt_Rpename2"), p.cu_cudamdang2);
    w.text(QStringLiteral("edt_Rtel2"), p.cu_handphon2);
}

void writeInvoiceSelect(const PickWriter &w, const CustomerPick &p)
{
    w.formValue(QStringLiteral("cu_no"), p.cu_no);
    w.text(QStringLiteral("edt_cuno"), QString::number(p.cu_no));
    w.text(QStringLiteral("edt_cu"), p.cu_nick);
    w.text(QStringLiteral("med_saupcode"), p.cu_saupcode);
    w.text(QStringLiteral("edt_name"), p.cu_name);
    w.text(QStringLiteral("edt_daepyo"), p.cu_daepyo);
    w.text(QStringLiteral("edt_add1"), p.cu_cadd1);
    w.text(QStringLiteral("edt_add2"), p.cu_cadd2);
    w.text(QStringLiteral("edt_uptae"), p.cu_uptae);
    w.text(QStringLiteral("edt_jongmok"), p.cu_jongmok);
    w.text(QStringLiteral("edt_tel1"), p.cu_tel1);
    w.text(QStringLiteral("edt_fax"), p.cu_fax);
    // The employee's name comes from the list row, so no query is needed here, unlike in
    // writeDeal() and writeQuote(), which also want the phone.
    w.text(QStringLiteral("edt_employee"), p.da_name);
    w.text(QStringLiteral("edt_email"), p.cu_email);
    w.text(QStringLiteral("edt_email2"), p.cu_email2);
    w.text(QStringLiteral("edt_code"), p.cu_code);
    // The sums, and the list emptied at the end, belong to the customer chosen before. Without the
    // reset they would stand beside the new customer's name.
    for (const char *sum : {"ced_sum", "ced_sumgum", "ced_sumvat", "ced_susum"})
        w.text(QLatin1String(sum), QStringLiteral("0"));
    w.text(QStringLiteral("edt_balance"), whole(p.nowwon));
    w.text(QStringLiteral("edt_lbalance"), QStringLiteral("0"));
    w.emptyList(QStringLiteral("cxGrid1TV1"));
}

// Choosing the start also moves the end to the same customer: picking code 0010 as start gives the
// range 0010 to 0010 until an end is picked. Choosing the end leaves the start alone. The list is
// emptied in both cases because its rows belong to the former range.
void writeBalanceBound(const PickWriter &w, const CustomerPick &p, bool start)
{
    if (start) {
        w.formValue(QStringLiteral("StartCode"), p.cu_code);
        w.formValue(QStringLiteral("EndCode"), p.cu_code);
        w.text(QStringLiteral("startcustomer"), p.cu_nick);
    } else {
        w.formValue(QStringLiteral("EndCode"), p.cu_code);
    }
    w.text(QStringLiteral("endcustomer"), p.cu_nick);
    w.emptyList(QStringLiteral("cxGrid1TV1"));
}

// Caller tag -> the window class it names.
QString customerTargetClass(const QString &tag)
{
    // Several tags may share a class, as the two balance bounds do, so the tag and not the class
    // must decide what is written. A tag that is not listed yields an empty string, which
    // writeCustomerPick() takes as "no target".
    static const QHash<QString, QString> classes{
        {QStringLiteral("Deal"), QStringLiteral("TDeal_f")},
        {QStringLiteral("Estimate"), QStringLiteral("TEstimate_f")},
        {QStringLiteral("Order"), QStringLiteral("TOrder_f")},
        {QStringLiteral("Tax_0"), QStringLiteral("TTax_f")},
        {QStringLiteral("TaxE_0"), QStringLiteral("TTaxE_f")},
        {QStringLiteral("Hiworks0"), QStringLiteral("THiworks_f")},
        {QStringLiteral("HiworksE0"), QStringLiteral("THiworksE_f")},
        {QStringLiteral("InvoiceSelect"), QStringLiteral("TInvoiceSelect_f")},
        {QStringLiteral("PresentBalanceStart"), QStringLiteral("TPresentBalance_f")},
        {QStringLiteral("PresentBalanceEnd"), QStringLiteral("TPresentBalance_f")},
    };
    return classes.value(tag);
}

} // namespace

bool writeCustomerPick(Tdbmdl_f &dm, const QString &tag, const CustomerPick &pick)
{
    const QString cls = customerTargetClass(tag);
    QWidget *window = cls.isEmpty() ? nullptr : pickWindow(cls);
    // Covers both an unknown tag and a known one for which pickWindow() has no window; nothing has
    // been written at this point.
    if (!window)
        return false;
    const PickWriter w(window);
    // The last branch is reached by the two PresentBalance tags only, since the class lookup has
    // already turned unknown tags away. A tag added to that lookup needs its own branch here, or
    // it would be treated as the end of a balance range.
    if (tag == QLatin1String("Deal"))
        writeDeal(dm, w, pick);
    else if (tag == QLatin1String("Estimate") || tag == QLatin1String("Order"))
        writeQuote(dm, w, pick);
    else if (tag == QLatin1String("Tax_0") || tag == QLatin1String("TaxE_0"))
        writePaperInvoice(w, pick);
    else if (tag == QLatin1String("Hiworks0") || tag == QLatin1String("HiworksE0"))
        writeElectronicInvoice(w, pick);
    else if (tag == QLatin1String("InvoiceSelect"))
        writeInvoiceSelect(w, pick);
    else
        writeBalanceBound(w, pick, tag == QLatin1String("PresentBalanceStart"));
    return true;
}

// ---------------------------------------------------------------- the window

namespace {

// customerColumns() defines the columns under these names, and the styles and pickOf() read cells
// by them. A renamed field must be changed here and not at the places of use.
const QString F_NO = QStringLiteral("cfGrid1TV1NO");
const QString F_CODE = QStringLiteral("cfGrid1TV1CODE");
const QString F_NICK = QStringLiteral("cfGrid1TV1NICK");
const QString F_TEL1 = QStringLiteral("cfGrid1TV1TEL1");
const QString F_NOWWON = QStringLiteral("cfGrid1TV1NOWWON");
const QString F_SAFEWON = QStringLiteral("cfGrid1TV1SAFEWON");
const QString F_CLASS = QStringLiteral("cfGrid1TV1CLASS");
const QString F_TAX = QStringLiteral("cfGrid1TV1TAX");
const QString F_GUBUN = QStringLiteral("cfGrid1TV1GUBUN");
const QString F_DANO = QStringLiteral("cfGrid1TV1DANO");
const QString F_DANAME = QStringLiteral("cfGrid1TV1DANAME");
// The stored letters behind the two word columns, handed over on a choice.
const QString F_CLASSCODE = QStringLiteral("cfGrid1TV1CLASSCODE");
const QString F_TAXCODE = QStringLiteral("cfGrid1TV1TAXCODE");

// Grid field, caption, source column, width.
struct ColumnDef {
    const char *field;
    const char *caption;
    // Looked up by name in the query result by fill(), so it must be a column the select returns.
    // The grid knows the value only under `field`.
    const char *source;
    int width;
};
// The plain text columns after the word columns, in list order.
const ColumnDef textColumns[] = {
    {"cfGrid1TV1SAUPCODE", "사업자번호", "cu_saupcode", 100},
    {"cfGrid1TV1SUBCODE", "종사업장번호", "cu_subcode", 90},
    {"cfGrid1TV1NAME", "상호", "cu_name", 140},
    {"cfGrid1TV1DAEPYO", "대표", "cu_daepyo", 80},
    {"cfGrid1TV1POST", "우편번호", "cu_cpost", 70},
    {"cfGrid1TV1ADD1", "주소1", "cu_cadd1", 200},
    {"cfGrid1TV1ADD2", "주소2", "cu_cadd2", 140},
    {"cfGrid1TV1UPTAE", "업태", "cu_uptae", 90},
    {"cfGrid1TV1JONGMOK", "종목", "cu_jongmok", 90},
    {"cfGrid1TV1TEL2", "전화2", "cu_tel2", 100},
    {"cfGrid1TV1FAX", "팩스", "cu_fax", 100},
    {"cfGrid1TV1CUDAMDANG", "담당1", "cu_cudamdang", 80},
    {"cfGrid1TV1HANDPHON", "휴대폰1", "cu_handphon", 100},
    {"cfGrid1TV1EMAIL", "E-MAIL", "cu_email", 140},
    {"cfGrid1TV1CUDAMDANG2", "담당2", "cu_cudamdang2", 80},
    {"cfGrid1TV1HANDPHON2", "휴대폰2", "cu_handphon2", 100},
    {"cfGrid1TV1EMAIL2", "E-MAIL2", "cu_email2", 140},
};

grid::GridColumn textColumn(const QString &field, const QString &caption, int width)
{
    return PickerDialog::listColumn(field, caption, width);
}

grid::GridColumn hiddenColumn(const QString &field, const QString &caption = {})
{
    return PickerDialog::keyColumn(field, caption);
}

// Starts from the text column and overrides its kind and format. The matching cells in fill() are
// doubles, not strings.
grid::GridColumn wholeNumberColumn(const QString &field, const QString &caption)
{
    grid::GridColumn c = textColumn(field, caption, 90);
    c.kind = grid::ColumnKind::Number;
    c.numberFormat = text::NumberFormat::format_0;
    return c;
}

// The order must match the one in which fill() adds values: nine fixed columns, then textColumns,
// then employee key, employee name and the two letters. A column added on one side only would
// shift everything after it. Entries of textColumns are safe to add, because both sides loop over
// that array.
std::vector<grid::GridColumn> customerColumns()
{
    std::vector<grid::GridColumn> cols{
        hiddenColumn(F_NO, QStringLiteral("순번")),
        textColumn(F_CODE, QStringLiteral("코드"), 80),
        textColumn(F_NICK, QStringLiteral("거래처명"), 150),
        textColumn(F_TEL1, QStringLiteral("전화번호1"), 100),
        wholeNumberColumn(F_NOWWON, QStringLiteral("잔액")),
        wholeNumberColumn(F_SAFEWON, QStringLiteral("적정잔액")),
        textColumn(F_CLASS, QStringLiteral("출고등급"), 70),
        textColumn(F_TAX, QStringLiteral("과세구분"), 70),
        textColumn(F_GUBUN, QStringLiteral("거래처구분"), 80),
    };
    for (const ColumnDef &d : textColumns)
        cols.push_back(textColumn(QLatin1String(d.field), QString::fromUtf8(d.caption), d.width));
    cols.push_back(hiddenColumn(F_DANO));
    cols.push_back(textColumn(F_DANAME, QStringLiteral("담당사원"), 80));
    cols.push_back(hiddenColumn(F_CLASSCODE));
    cols.push_back(hiddenColumn(F_TAXCODE));
    return cols;
}

grid::CellStyle cellStyleOf(const GridStyle &s)
{
    return grid::CellStyle{s.background, s.text, s.bold};
}

} // namespace

// The position of an entry matters: acFiindPartExecute() passes the chosen index to
// customerSearchColumns(), so the box must show the modes in just this order.
QStringList TCustomerFind_f::searchModes()
{
    return kCustomerSearchModes;
}

// The base class receives the columns and builds the grid, so list() can be used once the base
// initialiser has run. cfGrid1 is a second name for that same grid.
TCustomerFind_f::TCustomerFind_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : PickerDialog(dm, folder,
                   {QStringLiteral("CustomerFind_f"), QStringLiteral("거래처 찾기"), QStringLiteral("cfGrid1"),
                    QStringLiteral("CustomerFind.ini"), 200, QSize(900, 520)},
                   customerColumns(), parent),
      cfGrid1(list())
{
    // The search mode stands between the search box and 찾기, on screen and in the tab order.
    cmb_find = new QComboBox(this);
    cmb_find->setObjectName(QStringLiteral("cmb_find"));
    cmb_find->addItems(searchModes());
    searchBar()->insertWidget(searchBar()->indexOf(edt_find) + 1, cmb_find);
    setTabOrder(edt_find, cmb_find);

    const GridStyles styles;
    const grid::CellStyle rowI = cellStyleOf(styles.GridStyle_I), rowM = cellStyleOf(styles.GridStyle_M),
                          rowO = cellStyleOf(styles.GridStyle_O), red = cellStyleOf(styles.RedText),
                          black = cellStyleOf(styles.BlackText);
    // The lambda copies the styles because the grid calls it long after the constructor's locals
    // are gone. It compares the displayed words, so these must equal what customerKindWord()
    // returns; a row with any other word gets the default style.
    cfGrid1->model().setRowStyle([=](const grid::GridModel &m, int row) {
        const QString kind = m.value(row, F_GUBUN).toString();
        if (kind == QStringLiteral("매입처"))
            return rowI;
        if (kind == QStringLiteral("혼합처"))
            return rowM;
        if (kind == QStringLiteral("매출처"))
            return rowO;
        return grid::CellStyle{};
    });
    // Looked up once and copied into the lambda, which spares a search by name for each cell
    // drawn.
    const int nowCol = cfGrid1->columnIndex(F_NOWWON);
    cfGrid1->model().setCellStyle([=](const grid::GridModel &m, int row, int column) {
        if (column != nowCol)
            return grid::CellStyle{};
        // Only amounts below zero turn red: -1 is red, 0 is black.
        return m.value(row, column).toDouble() < 0 ? red : black;
    });
}

void TCustomerFind_f::prepareShow()
{
    // Any setting other than SearchByCode leads to the search by name. Both words must be entries
    // of the box, because setCurrentText() on a box that is not editable ignores a text it does
    // not list.
    cmb_find->setCurrentText(dm_.setting(QStringLiteral("ki_cu_where")) == settingwords::SearchByCode
                                 ? QStringLiteral("코드로")
                                 : QStringLiteral("거래처명으로"));
    // This only states a preference to the input method; it does not restrict what can be typed.
    edt_find->setInputMethodHints(dm_.setting(QStringLiteral("ki_cu_language")) == settingwords::English
                                      ? Qt::ImhPreferLatin
                                      : Qt::ImhNone);
}

// Opens the where clause, so callers must add further tests with "and". The parameter is added
// together with the text that names it, which keeps the two in step.
QString TCustomerFind_f::visibilityCondition(db::Params &params) const
{
    QString where = QStringLiteral(" where c.cu_inout = 'I'");
    // An employee whose da_view is N sees only the customers in their own charge. The test against
    // 0 matters when the employee's own number is 0: without it, the customers with no one in
    // charge would all match.
    if (dm_.employee(QStringLiteral("da_view")) == QLatin1String("N")) {
        where += QStringLiteral(" and c.cu_da_no = :own and c.cu_da_no <> 0");
        params.emplace_back(QStringLiteral("own"), dm_.EmployeeData1.integer(QStringLiteral("da_no")));
    }
    return where;
}

namespace {
// The left join keeps customers whose cu_da_no matches no employee; an inner join would drop them
// from the list. The text ends without a space, so each part appended to it must begin with one.
const QString listSelect = QStringLiteral("select c.*, d.da_name from customer c "
                                          "left join damdang d on c.cu_da_no = d.da_no");
}

// Ignores the search box. The statement must be built before fill() is called, because building it
// is what puts the visibility parameter into params.
void TCustomerFind_f::acFindAllExecute()
{
    db::Params params;
    const QString sql = listSelect + visibilityCondition(params) + customerListOrder(Settings(dm_.InfoData1));
    fill(sql, params);
}

void TCustomerFind_f::acFiindPartExecute()
{
    if (cmb_find->currentIndex() < 0)
        return; // no search mode chosen: nothing to search by
    db::Params params;
    QString sql = listSelect + visibilityCondition(params);
    QStringList tests;
    // A mode can cover several columns, and a match in one of them is enough. Two columns a and b
    // give " and (a containing :text or b containing :text)".
    for (const QString &c : customerSearchColumns(cmb_find->currentIndex()))
        tests << c + QStringLiteral(" containing :text");
    // The parentheses are essential: "and" binds tighter than "or", so without them a match in the
    // second column would also list customers that the visibility condition excludes.
    sql += QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
    // The one value serves each place where :text appears. "containing" finds it anywhere in the
    // column regardless of case, and a typed % or _ has no special meaning.
    params.emplace_back(QStringLiteral("text"), edt_find->text());
    // The balance report's bounds are a code range: its pickers list by code whenever the
    // setting names an order.
    const QString tag = callerTags.CustomerPickCaller;
    const bool codeRange = tag == QLatin1String("PresentBalanceStart") || tag == QLatin1String("PresentBalanceEnd");
    const QString order = customerListOrder(Settings(dm_.InfoData1));
    // The && is evaluated before the ?:, so both conditions together select the code order.
    // Otherwise the configured order is appended, and an empty one leaves the statement without an
    // order.
    sql += codeRange && !order.isEmpty() ? QStringLiteral(" order by c.cu_code") : order;
    fill(sql, params);
}

// Hands fillList() a function that runs the query and returns the records. It refers to sql and
// params by reference, so it must be run before this call returns.
void TCustomerFind_f::fill(const QString &sql, const db::Params &params)
{
    fillList([&] {
        const db::RowSet q = db::readRows(dm_.FDConnection1, sql, params);
        // The select takes c.*, which promises no column order, so positions are found by name.
        // This happens once, ahead of the row loop.
        auto idx = [&q](const char *name) { return q.columnIndex(QLatin1String(name)); };
        const int iNo = idx("cu_no"), iCode = idx("cu_code"), iNick = idx("cu_nick"), iTel1 = idx("cu_tel1"),
                  iNow = idx("cu_nowwon"), iSafe = idx("cu_safewon"), iClass = idx("cu_class"),
                  iTax = idx("cu_tax"), iGubun = idx("cu_gubun"), iDaNo = idx("cu_da_no"),
                  iDaName = idx("da_name");
        std::vector<int> textIdx;
        for (const ColumnDef &d : textColumns)
            textIdx.push_back(idx(d.source));
        const Settings settings(dm_.InfoData1);
        std::vector<grid::Record> rows;
        rows.reserve(size_t(q.rowCount()));
        for (int at = 0; at < q.rowCount(); ++at) {
            const QString cls = q.string(at, iClass);
            const QString tax = q.string(at, iTax);
            // Values go in by position, in the order of customerColumns(). The amounts are rounded
            // here, so a stored 1999.5 is listed, and later handed over, as 2000. Level, tax type
            // and kind are stored as words for display.
            grid::Record r{int(q.integer(at, iNo)),
                           q.string(at, iCode),
                           q.string(at, iNick),
                           q.string(at, iTel1),
                           double(std::llround(q.real(at, iNow))),
                           double(std::llround(q.real(at, iSafe))),
                           settings.priceLevelName(cls),
                           taxTypeListWord(tax),
                           customerKindWord(q.string(at, iGubun))};
            for (int i : textIdx)
                r.push_back(q.string(at, i));
            r.push_back(int(q.integer(at, iDaNo)));
            r.push_back(q.string(at, iDaName));
            // The raw letters follow in the last two fields, because the words shown above cannot
            // be handed to the target forms.
            r.push_back(cls);
            r.push_back(tax);
            rows.push_back(std::move(r));
        }
        return rows;
    });
}

// Rebuilds the customer from the grid record without a query, so the pick is as recent as the last
// search. Fields are fetched by name and must be among those in customerColumns().
CustomerPick TCustomerFind_f::pickOf(int record) const
{
    const auto text = [&](const QString &field) { return cfGrid1->value(record, field).toString(); };
    const auto textOf = [&](const char *field) { return text(QLatin1String(field)); };
    CustomerPick p;
    p.cu_no = cfGrid1->value(record, F_NO).toInt();
    p.cu_code = text(F_CODE);
    p.cu_nick = text(F_NICK);
    p.cu_tel1 = text(F_TEL1);
    // The cell is already a whole number held as a double; llround() only brings it back to an
    // integer type.
    p.nowwon = std::llround(cfGrid1->value(record, F_NOWWON).toDouble());
    p.safewon = std::llround(cfGrid1->value(record, F_SAFEWON).toDouble());
    p.cu_saupcode = textOf("cfGrid1TV1SAUPCODE");
    p.cu_subcode = textOf("cfGrid1TV1SUBCODE");
    p.cu_name = textOf("cfGrid1TV1NAME");
    p.cu_daepyo = textOf("cfGrid1TV1DAEPYO");
    p.cu_cpost = textOf("cfGrid1TV1POST");
    p.cu_cadd1 = textOf("cfGrid1TV1ADD1");
    p.cu_cadd2 = textOf("cfGrid1TV1ADD2");
    p.cu_uptae = textOf("cfGrid1TV1UPTAE");
    p.cu_jongmok = textOf("cfGrid1TV1JONGMOK");
    p.cu_tel2 = textOf("cfGrid1TV1TEL2");
    p.cu_fax = textOf("cfGrid1TV1FAX");
    p.cu_cudamdang = textOf("cfGrid1TV1CUDAMDANG");
    p.cu_handphon = textOf("cfGrid1TV1HANDPHON");
    p.cu_email = textOf("cfGrid1TV1EMAIL");
    p.cu_cudamdang2 = textOf("cfGrid1TV1CUDAMDANG2");
    p.cu_handphon2 = textOf("cfGrid1TV1HANDPHON2");
    p.cu_email2 = textOf("cfGrid1TV1EMAIL2");
    p.cu_da_no = cfGrid1->value(record, F_DANO).toInt();
    p.da_name = text(F_DANAME);
    // Taken from the letter fields and not from F_CLASS and F_TAX, because writeLevelAndTax()
    // checks and passes on letters.
    p.cu_class = text(F_CLASSCODE);
    p.cu_tax = text(F_TAXCODE);
    return p;
}

// The caller tag is read when the choice is made, not when the window opens, so it must still name
// the window that asked.
void TCustomerFind_f::choose(int record)
{
    cu_SelLine = record;
    writeCustomerPick(dm_, callerTags.CustomerPickCaller, pickOf(record));
}

} // namespace kovantu::app
