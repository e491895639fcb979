// An amount no balance can sum (1e15 or more, or not a number) is refused by every writer with
// the same sentence, and nothing of the write is stored.

#include "app/amountrule.h"

#include "app/dbmdl.h"
#include "app/formbinding.h"
#include "app/importwindow.h"
#include "books/accounttitleimport.h"
#include "books/booksimport.h"
#include "cashbook/cashrules.h"
#include "masters/customers/customerimport.h"
#include "masters/products/product.h"
#include "masters/products/productimport.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "quotes/quotesave.h"
#include "stock/specialprice.h"
#include "stock/stockcount.h"
#include "support/boxanswerer.h"
#include "support/importsheet.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using test::BoxAnswerer;

namespace {

QVariantList productRow(const QString &code, const QVariant &inprice, const QVariant &priceA)
{
    QVariantList r(18);
    r[0] = code;
    r[1] = QStringLiteral("볼트");
    r[4] = inprice;
    r[5] = priceA;
    r[14] = QStringLiteral("I");
    return r;
}

QVariantList customerRow(const QString &code, const QVariant &won)
{
    QVariantList r(28);
    r[0] = code;
    r[1] = QStringLiteral("가나");
    r[2] = QStringLiteral("가나상사");
    r[11] = QStringLiteral("O");
    r[12] = QStringLiteral("A");
    r[13] = QStringLiteral("I");
    r[14] = won;
    return r;
}

class AmountRule : public ::testing::Test {
protected:
    AmountRule()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
    }
    int count(const QString &table)
    {
        return db::scalarInt(dm.FDConnection1, QStringLiteral("select count(*) from ") + table);
    }

    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

TEST(AmountLimit, FiniteAndBelowAThousandTrillion)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {0.0, 1.0, -1.0, 999'999'999'999'999.0, -999'999'999'999'999.0})
        EXPECT_TRUE(app::storableAmount(v)) << v;
    for (double v : {1e15, -1e15, 1e300, -1e308, inf, -inf, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(app::storableAmount(v)) << v;
}

// Each import reads a good row and then one with an amount too large; the write refuses the
// whole preview with the one sentence, stores nothing and keeps the preview on the bad row.
TEST_F(AmountRule, EveryImportRefusesTheWholeRunForOneAmount)
{
    struct Case {
        const char *name;
        std::function<std::unique_ptr<app::ImportWindow>()> open;
        QStringList headers;
        test::ImportSheet rows;
        QString table;
    };
    const QStringList productHeaders(18, QStringLiteral("제목"));
    const std::vector<Case> cases = {
        {"product price",
         [&] { return std::make_unique<app::Tproduct_import_f>(dm, *folder); },
         productHeaders,
         {productRow("P1", 100, 110), productRow("P2", 1e300, 120)},
         "product"},
        {"product negative sale price",
         [&] { return std::make_unique<app::Tproduct_import_f>(dm, *folder); },
         productHeaders,
         {productRow("P1", 100, 110), productRow("P2", 100, -1e300)},
         "product"},
        {"product at the limit",
         [&] { return std::make_unique<app::Tproduct_import_f>(dm, *folder); },
         productHeaders,
         {productRow("P1", 100, 110), productRow("P2", 1e15, 120)},
         "product"},
        {"customer balance",
         [&] { return std::make_unique<app::Tcustomer_import_f>(dm, *folder); },
         app::customerImportTemplateHeaders(),
         {customerRow("C1", 500), customerRow("C2", -1e300)},
         "customer"},
        {"book balance",
         [&] { return std::make_unique<app::TBooksImport_f>(dm, *folder); },
         {"코드", "장부명", "기초잔액", "장부구분", "메모"},
         {{"N1", "새 장부", 300, "통장"}, {"N2", "큰 장부", 1e300, "현금"}},
         "books"},
        {"title opening amount",
         [&] { return std::make_unique<app::TAccountTitleImport_f>(dm, *folder); },
         {"코드", "항목", "기초금액"},
         {{"T1", "식대", 8000}, {"T2", "교통비", 1e308}},
         "acount"},
    };
    for (const Case &c : cases) {
        const int before = count(c.table);
        std::unique_ptr<app::ImportWindow> w = c.open();
        w->show();
        QApplication::processEvents();
        BoxAnswerer boxes;
        const QString path = test::writeImportSheet(home.filePath(QStringLiteral("amount.xlsx")), c.headers, c.rows);
        w->chooseWorkbook = [path](QWidget *) { return path; };
        w->btn_call->click();
        ASSERT_EQ(w->grid->recordCount(), 2) << c.name << boxes.texts().join('|').toStdString();
        const qsizetype read = boxes.texts().size();
        w->btn_import->click();
        EXPECT_EQ(boxes.texts().mid(read), QStringList{app::kDealAmountRefused}) << c.name;
        EXPECT_EQ(count(c.table), before) << c.name;
        EXPECT_EQ(w->grid->recordCount(), 2) << c.name;
        EXPECT_EQ(w->grid->currentRecord(), 1) << c.name;
    }
}

// The write of a master import, called without its window, refuses a cell edited to no number
// or to a number too large, naming nothing written.
TEST_F(AmountRule, MasterImportWriteRefusesWithoutItsWindow)
{
    const int before = count(QStringLiteral("product"));
    for (double v : {std::numeric_limits<double>::quiet_NaN(), -1e300}) {
        app::ImportRow good(19), bad;
        const QVariantList cells = productRow(QStringLiteral("P1"), 100, 110);
        for (int c = 0; c < cells.size(); ++c)
            good[size_t(c)] = cells[c].isNull() ? QVariant(QString()) : cells[c];
        for (size_t c : {size_t(4), size_t(5), size_t(11), size_t(12), size_t(13)})
            good[c] = 0.0;
        bad = good;
        bad[0] = QStringLiteral("P2");
        bad[5] = v;
        const app::ImportWriteResult r = app::importProducts(dm.FDConnection1, {good, bad});
        EXPECT_FALSE(r.written) << v;
        EXPECT_EQ(r.failure, app::kDealAmountRefused) << v;
        EXPECT_EQ(r.failedRow, 1) << v;
    }
    EXPECT_EQ(count(QStringLiteral("product")), before);
}

// The binding table refuses a number box or a numeric form variable beyond the limit in the
// values an insert writes and in the changes an update writes; a text column is no amount.
TEST(AmountBinding, ValuesAndChangesRefuseAnUnstorableFigure)
{
    QDoubleSpinBox box;
    box.setRange(-1e308, 1e308);
    double variable = 0;
    QString code = QStringLiteral("1e300");
    app::FormBinding binding({app::FieldBinding::number(&box, QStringLiteral("pr_inprice")),
                              app::FieldBinding::value(
                                  QStringLiteral("cu_won"), [&] { return QVariant(variable); },
                                  [&](const QVariant &v) { variable = v.toDouble(); }),
                              app::FieldBinding::value(
                                  QStringLiteral("pr_code"), [&] { return QVariant(code); },
                                  [&](const QVariant &v) { code = v.toString(); })});
    QSqlRecord stored;
    for (const char *c : {"pr_inprice", "cu_won", "pr_code"})
        stored.append(QSqlField(QLatin1String(c), QMetaType(QMetaType::Double)));
    stored.setValue(0, 5.0);
    stored.setValue(1, 7.0);
    stored.setValue(2, 0.0);
    binding.load(stored);
    code = QStringLiteral("1e300");
    EXPECT_NO_THROW(binding.values());
    EXPECT_EQ(binding.changes().size(), 1u);

    const auto refused = [&](const char *what) {
        try {
            binding.values();
            ADD_FAILURE() << what << ": values";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), app::kDealAmountRefused) << what;
        }
        EXPECT_THROW(binding.changes(), UserError) << what;
    };
    box.setValue(1e15);
    refused("box at the limit");
    box.setValue(-1e300);
    refused("box far below");
    box.setValue(999'999'999'999'999.0);
    EXPECT_NO_THROW(binding.changes());
    variable = std::numeric_limits<double>::infinity();
    refused("variable not finite");
}

// The product register saved with a 입고가 its box was made to hold beyond the limit: the one
// sentence, nothing stored, the panel still editing what was typed.
TEST_F(AmountRule, RegisterSaveRefusesAndKeepsThePanel)
{
    const int pr = test::addProduct(dm.FDConnection1, QStringLiteral("R01"), 0);
    db::execWrite(dm.FDConnection1, QStringLiteral("update product set pr_pummyung = '볼트', pr_tex = 'I'"));
    db::execWrite(dm.FDConnection1,
                  QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, da_permission, "
                                 "da_product, da_product_i, da_product_e, da_product_p) "
                                 "values ('boss', '김사장', 'I', 'H', 'U', 'Y', 'Y', 'Y', 'Y', 'Y')"));
    dm.EmployeeSetting(QStringLiteral("boss"));
    BoxAnswerer boxes(QMessageBox::Yes);
    auto w = std::make_unique<app::TProduct_f>(dm, *folder);
    w->show();
    QApplication::processEvents();
    const int r = w->prGrid1->model().findRecord(QStringLiteral("pr_code"), QStringLiteral("R01"));
    ASSERT_GE(r, 0);
    emit w->prGrid1->recordClicked(r);
    w->btn_edt->click();
    w->ced_inprice->setRange(-1e308, 1e308);
    w->ced_inprice->setValue(1e300);
    const qsizetype before = boxes.texts().size();
    ASSERT_TRUE(w->btn_sav->isEnabled());
    ASSERT_EQ(w->ced_inprice->value(), 1e300);
    w->btn_sav->click();
    EXPECT_EQ(boxes.texts().mid(before), QStringList{app::kDealAmountRefused});
    EXPECT_EQ(db::scalarInt(dm.FDConnection1, QStringLiteral("select count(*) from product where pr_inprice <> 0 "
                                                             "and pr_no = :n"), {{"n", pr}}),
              0);
    EXPECT_EQ(w->ced_inprice->value(), 1e300);
    EXPECT_TRUE(w->btn_sav->isEnabled());
}

// The writers outside the binding table and the imports: each refuses with the sentence before
// anything is written.
TEST_F(AmountRule, OtherWritersRefuseBeforeWriting)
{
    db::Database &db = dm.FDConnection1;
    const int pr = test::addProduct(db, QStringLiteral("W01"), 0);
    const int cu = test::addCustomer(db, QStringLiteral("C01"), 0);
    const int book = db::scalarInt(db, QStringLiteral("select min(bo_no) from books"));
    const int title = db::scalarInt(db, QStringLiteral("select min(ac_no) from acount"));
    struct Case {
        const char *name;
        QString table;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"special price", "assignmentprice",
         [&] {
             stock::SpecialPrice p;
             p.pr_no = pr;
             p.side = QStringLiteral("A");
             p.taxLetter = QStringLiteral("I");
             p.qty = 1;
             p.price = 1e300;
             stock::saveSpecialPrices(db, cu, {p});
         }},
        {"stock adjustment", "product_edit",
         [&] {
             stock::StockAdjustment a;
             a.pr_no = pr;
             a.code = QStringLiteral("W01");
             a.su = -1e300;
             stock::writeStockAdjustments(db, QStringLiteral("2026-01-05"), {a});
         }},
        {"cash entry", "sugum",
         [&] {
             cashbook::CashEntry e;
             e.date = QStringLiteral("2026-01-05");
             e.bookNo = book;
             cashbook::CashLine ok;
             ok.acbono = title;
             ok.won = 100;
             cashbook::CashLine big = ok;
             big.won = 1e300;
             e.lines = {ok, big};
             db::withTransaction(db, [&] { cashbook::writeCashEntry(db, e, 0); });
         }},
        {"estimate line", "estimate",
         [&] {
             quotes::QuoteSaveInput in;
             in.InputState = QStringLiteral("ins");
             quotes::QuoteLineRow line;
             line.su = 1;
             line.dan = 1e300;
             line.gum = line.sum = 1e300;
             in.lines = {line};
             in.total = 1e300;
             quotes::SaveDocument(db, quotes::estimateSide(), in);
         }},
    };
    for (const Case &c : cases) {
        const int before = count(c.table);
        try {
            c.write();
            ADD_FAILURE() << c.name << ": written";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), app::kDealAmountRefused) << c.name;
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
        EXPECT_EQ(count(c.table), before) << c.name;
    }
}

} // namespace
