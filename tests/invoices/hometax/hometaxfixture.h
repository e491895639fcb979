/*
 * Sets up a test database that already holds a business and an employee, and lets tests add
 * documents to it, script the answers of an export run and read the written workbook back.
 * HomeTaxFixture fills settings and employee through the same connection the tests reach with
 * db(). addDoc stores a document with its lines and returns its key, which methodOf takes to see
 * how the document is marked. ScriptedPrompts stands in for the dialogs and records each message
 * and proposed name, and uploadSheet picks one sheet out of what readBack returns.
 */
#pragma once

// A business with its settings and a signed-in employee who may export, sales and purchase
// tax invoices and bills stored as the entry windows store them, and xlrd's reading of a
// written workbook.

#include "app/dbmdl.h"
#include "app/settings.h"
#include "invoices/hometax/exportrun.h"
#include "invoices/hometax/uploadrecord.h"
#include "platform/db/query.h"
#include "support/testdb.h"
#include "support/xlrdread.h"

#include <QJsonObject>
#include <QDir>

#include <gtest/gtest.h>

#include <optional>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to stand in QString's
// own namespace. The macros open that namespace when Qt is built inside one and are empty
// otherwise. Without it a failed comparison would not show the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kovantu::test {

// The defaults describe an ordinary sales invoice of March 2024, so a test sets just the members
// it is about.
struct StoredDoc {
    QString date = QStringLiteral("2024-03-05");
    QString gubun = QStringLiteral("매출");
    QString method = QStringLiteral("N");
    QString doctype = QStringLiteral("01");
    QString saup = QStringLiteral("123-45-67890");
    QString name = QStringLiteral("받는상사");
    QString add2 = QStringLiteral("2층");
    double gum = 100000, vat = 10000;
    std::optional<double> moneycheck = 0; // nullopt: NULL
    QString yc = QStringLiteral("c");
};

struct StoredLine {
    QString product;
    double su = 1, dan = 0, gum = 0, vat = 0;
    QString il = QStringLiteral("05");
};

class HomeTaxFixture : public ::testing::Test {
protected:
    // The order matters: the connection is opened before db() is used, the settings are stored
    // before InfoSetting, and the row 'boss' exists before EmployeeSetting is called with that
    // code.
    HomeTaxFixture()
    {
        dm.FDConnection1.open(t.settings());
        app::updateSettings(db(), {{"my_saup", "220-81-62517"},
                                   {"my_subcode", "0001"},
                                   {"my_name", "코반투상사"},
                                   {"my_daepyo", "김대표"},
                                   {"my_add1", "서울특별시 중구 세종대로 110"},
                                   {"my_add2", "3층"},
                                   {"my_uptae", "도소매"},
                                   {"my_jongmok", "공구"},
                                   {"my_email", "shop@example.com"}});
        dm.InfoSetting();
        db::execWrite(db(), QStringLiteral("insert into damdang (da_code, da_name, da_tax, da_tax_i, da_tax_e, da_tax_p)"
                                           " values ('boss', '김사장', 'Y', 'Y', 'Y', 'Y')"));
        dm.EmployeeSetting(QStringLiteral("boss"));
    }

    db::Database &db() { return dm.FDConnection1; }

    // Stores the document first, because each line needs its generated key in bd_dno or de_dno.
    // For a bill d.gum goes into bi_salesum, and the vat of document and lines is left out.
    int addDoc(const StoredDoc &d, const std::vector<StoredLine> &lines = {}, bool bill = false)
    {
        const QString sql = bill
            ? QStringLiteral("insert into bil (bi_date, bi_gubun, bi_method, bi_doctype, bi_saup, bi_name, bi_captain,"
                             " bi_add1, bi_add2, bi_salesum, bi_moneycheck, bi_yc, bi_bigo) values (:date, :gubun,"
                             " :method, :doctype, :saup, :name, '박상무', '부산광역시 해운대구', :add2, :gum, :mc, :yc,"
                             " '비고')")
            : QStringLiteral("insert into tex (te_date, te_gubun, te_method, te_doctype, te_saup, te_name, te_captain,"
                             " te_add1, te_add2, te_salegum, te_salevat, te_salesum, te_moneycheck, te_yc, te_bigo)"
                             " values (:date, :gubun, :method, :doctype, :saup, :name, '박상무', '부산광역시 해운대구',"
                             " :add2, :gum, :vat, :sum, :mc, :yc, '비고')");
        // A missing moneycheck is bound as a null QVariant that still carries the type double, so
        // the column receives NULL and not 0.
        db::Params p{{"date", d.date}, {"gubun", d.gubun}, {"method", d.method}, {"doctype", d.doctype},
                     {"saup", d.saup},  {"name", d.name},   {"add2", d.add2},     {"gum", d.gum},
                     {"mc", d.moneycheck ? QVariant(*d.moneycheck) : QVariant(QMetaType(QMetaType::Double))},
                     {"yc", d.yc}};
        // These two placeholders occur in the tex statement alone. The total is derived here: the
        // defaults 100000 and 10000 store a te_salesum of 110000.
        if (!bill) {
            p.push_back({"vat", d.vat});
            p.push_back({"sum", d.gum + d.vat});
        }
        const int no = db::insertReturningKey(db(), sql, bill ? QStringLiteral("bi_no") : QStringLiteral("te_no"), p);
        for (const StoredLine &l : lines) {
            if (bill)
                db::execWrite(db(), QStringLiteral("insert into bildetail (bd_dno, bd_il, bd_product, bd_gukuk, bd_su,"
                                                   " bd_dan, bd_salesum, bd_bigo) values (:dno, :il, :p, '10mm', :su,"
                                                   " :dan, :gum, '메모')"),
                              {{"dno", no}, {"il", l.il}, {"p", l.product}, {"su", l.su}, {"dan", l.dan}, {"gum", l.gum}});
            else
                db::execWrite(db(), QStringLiteral("insert into texdetail (de_dno, de_il, de_product, de_gukuk, de_su,"
                                                   " de_dan, de_salegum, de_salevat, de_bigo) values (:dno, :il, :p,"
                                                   " '10mm', :su, :dan, :gum, :vat, '메모')"),
                              {{"dno", no}, {"il", l.il}, {"p", l.product}, {"su", l.su}, {"dan", l.dan}, {"gum", l.gum},
                               {"vat", l.vat}});
        }
        return no;
    }
    // Reads the mark straight from the table, so a test sees what was stored and not what a loaded
    // list still holds.
    QString methodOf(int no, bool bill = false)
    {
        return db::scalarText(db(), bill ? QStringLiteral("select bi_method from bil where bi_no = :n")
                                         : QStringLiteral("select te_method from tex where te_no = :n"),
                              {{"n", no}});
    }

    // Declared before dm, so it is constructed first and destroyed last: the connection in dm is
    // closed while the test database still exists.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
};

// Answers of a run: the save dialog's choice per file (empty: cancel), and what was asked.
class ScriptedPrompts : public invoices::hometax::ExportPrompts {
public:
    explicit ScriptedPrompts(QString folder) : folder_(std::move(folder)) {}
    void inform(const QString &m) override { informed << m; }
    void warn(const QString &m) override { warned << m; }
    QString savePath(const QString &proposed) override
    {
        // The name is noted before the check, so the list's size is the one-based number of the
        // current question. With cancel = {2} the second question gets the empty answer and the
        // third is answered again.
        proposedNames << proposed;
        if (cancel.contains(int(proposedNames.size())))
            return {};
        return QDir(folder_).filePath(proposed + QStringLiteral(".xls"));
    }
    void offerOpen() override { ++offers; }
    QStringList informed, warned, proposedNames;
    QList<int> cancel;
    int offers = 0;

private:
    QString folder_;
};


// The upload sheet of a written workbook as xlrd reads it.
inline QJsonObject uploadSheet(const QString &path)
{
    // A missing sheet yields an empty object and not an error, so a test notices it by the values
    // it expects.
    return readBack(path).value(QStringLiteral("data")).toObject().value(QStringLiteral("엑셀업로드양식")).toObject();
}

} // namespace kovantu::test
