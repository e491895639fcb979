// The deal import: the sheet's reading (signs by each row's own kind, dates, numbers), the
// grouping into deals through the deal core's writers, the checks that refuse a run, and its
// window over real workbooks.

#include "deals/entry/saleimport.h"

#include "app/dbmdl.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"
#include "support/xlsbuilder.h"
#include "support/importsheet.h"
#include "support/zipentry.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline std::ostream &operator<<(std::ostream &os, const QString &s) { return os << s.toStdString(); }
QT_END_NAMESPACE

using namespace kovantu;
using test::BoxAnswerer;

namespace {

using Sheet = test::ImportSheet;
const app::DealStamp kStamp = app::DealStamp::of(QDate(2026, 3, 9), QStringLiteral("clerk"));

// A sheet row (and, through previewRow, a preview row): group, kind, customer, product code and
// name, quantity, price, supply, VAT, total, tax word.
QVariantList sheetLine(const QVariant &group, const QString &kind, const QString &customer, const QString &product,
                       const QString &name, double su, double dan, double gum, double vat, double sum,
                       const QString &tax = QStringLiteral("별도"), const QVariant &date = "2024-01-05",
                       const QString &memo = QString())
{
    return {group, date, kind, customer, customer + QStringLiteral(" 상사"), QStringLiteral("E1"),
            QStringLiteral("김철수"), product, name, QStringLiteral("M8"), QStringLiteral("EA"), su, dan, gum, vat, sum,
            tax, memo};
}

app::ImportRow previewRow(const QVariantList &line)
{
    app::ImportRow r(line.begin(), line.end());
    r.resize(app::SaleSheetRow + 1);
    return r;
}

class SaleImport : public ::testing::Test {
protected:
    SaleImport()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        c1 = test::addCustomer(db(), QStringLiteral("C1"), 0);
        c2 = test::addCustomer(db(), QStringLiteral("C2"), 0);
        p1 = test::addProduct(db(), QStringLiteral("P1"), 100);
        e1 = db::insertReturningKey(db(),
                                    QStringLiteral("insert into damdang (da_code, da_name, da_inout) "
                                                   "values ('E1', '김철수', 'I')"),
                                    QStringLiteral("da_no"));
    }
    db::Database &db() { return dm.FDConnection1; }
    int count(const QString &sql) { return db::scalarInt(db(), sql); }
    app::ImportWriteResult import(const Sheet &lines)
    {
        std::vector<app::ImportRow> rows;
        for (const QVariantList &l : lines)
            rows.push_back(previewRow(l));
        return app::importSales(db(), rows, {}, kStamp);
    }
    // header: date kind customer employee detail supply vat total memo myung tax maech | lines
    // (product key, code, name, su, dan, gum, vat, sum, tax letter, kind), in key order.
    QStringList deals()
    {
        QSqlQuery h = db::exec(db(), QStringLiteral("select cs_no, cs_date, cs_gbcode_first, cs_cu_no, cs_da_no, "
                                                    "cs_detail, cs_supplyamt, cs_vatamt, cs_salesum, cs_memo, "
                                                    "cs_myung, cs_tax, coalesce(cs_maech, 'null'), cs_insid "
                                                    "from maechul_sum order by cs_no"));
        QStringList out;
        while (h.next()) {
            QStringList r;
            for (int i = 1; i < 14; ++i)
                r << db::asText(h.value(i));
            QSqlQuery l = db::exec(db(), QStringLiteral("select ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_salesu, "
                                                        "ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, "
                                                        "ch_gbcode_first, ch_date, ch_cu_no from maechul "
                                                        "where ch_dno = :n order by ch_no"),
                                   {{"n", h.value(0)}});
            while (l.next()) {
                QStringList d;
                for (int i = 0; i < 12; ++i)
                    d << db::asText(l.value(i));
                r << QLatin1Char('[') + d.join(QLatin1Char(' ')) + QLatin1Char(']');
            }
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    QString writeSheet(const char *name, const Sheet &rows)
    {
        return test::writeImportSheet(home.filePath(QLatin1String(name)), app::saleImportHeaders(), rows);
    }
    std::unique_ptr<app::Tsale_import_f> open()
    {
        auto w = std::make_unique<app::Tsale_import_f>(dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    static void read(app::ImportWindow &w, const QString &path)
    {
        w.chooseWorkbook = [path](QWidget *) { return path; };
        w.btn_call->click();
    }
    static QStringList preview(const app::ImportWindow &w)
    {
        QStringList out;
        for (const app::ImportRow &r : w.previewRows()) {
            QStringList cells;
            for (int c = 0; c < app::SaleSheetRow; ++c)
                cells << r[size_t(c)].toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    int c1 = 0, c2 = 0, p1 = 0, e1 = 0;
};

// A deal is a run of equal group texts, however the texts come back later.
TEST_F(SaleImport, EachRunOfEqualGroupsIsOneDeal)
{
    const struct {
        QStringList groups;
        std::vector<int> lines;
    } cases[] = {{{"1", "1", "1", "2", "2", "2", "2"}, {3, 4}}, {{"1", "2", "1"}, {1, 1, 1}}, {{"7"}, {1}}};
    for (const auto &c : cases) {
        db::execWrite(db(), QStringLiteral("delete from maechul"));
        db::execWrite(db(), QStringLiteral("delete from maechul_sum"));
        Sheet sheet;
        for (const QString &g : c.groups)
            sheet.push_back(sheetLine(g, "매출", "C1", "P1", "볼트", 1, 100, 100, 10, 110));
        ASSERT_TRUE(import(sheet).written);
        QSqlQuery q = db::exec(db(), QStringLiteral("select (select count(*) from maechul where ch_dno = cs_no) "
                                                    "from maechul_sum order by cs_no"));
        std::vector<int> lines;
        while (q.next())
            lines.push_back(db::asInt(q.value(0)));
        EXPECT_EQ(lines, c.lines) << c.groups.join(",").toStdString();
    }
}

// The header from the group's first row and the sums of its lines as the sheet gives them (not
// quantity times price); every line the sheet's texts and amounts, the header's date, kind and
// customer; the summary the first product's name with " 외 n"; the empty group key, no statement or
// invoice mark; the present values kept by the database.
TEST_F(SaleImport, AGroupIsWrittenAsTheSheetGivesIt)
{
    const QString longName = QString(50, QChar(0xAC00)); // 100 bytes
    const app::ImportWriteResult r = import({
        sheetLine("1", "매출", "C1", "P1", "볼트", 3, 1000, 3000, 300, 3300, "별도", "2024-01-05", "첫 거래"),
        sheetLine("1", "반입", "C2", "P1", "볼트", -2, 1000, -2000, -200, -2200, "포함", "2024-01-09", "무시"),
        sheetLine("1", "매출", "C2", "", "운임", 1, 500, 777, 0, 777, "면세"),
        sheetLine("2", "매입", "C2", "P9", longName, 10, 50, 500, 50, 550, "영세"),
        sheetLine("3", "반출", "C1", "P1", longName, -1, 50, -50, -5, -55, "없음"),
        sheetLine("3", "반출", "C1", "P1", "너트", -1, 50, -50, -5, -55, "없음"),
    });
    ASSERT_TRUE(r.written) << r.failure.toStdString();
    const QString c1s = QString::number(c1), c2s = QString::number(c2), e = QString::number(e1),
                  p = QString::number(p1);
    EXPECT_EQ(deals(),
              QStringList({"2024-01-05|A|" + c1s + "|" + e + "|볼트 외 2|1777|100|1877|첫 거래|N|N||clerk|[" + p +
                               " P1 볼트 3 1000 3000 300 3300 O A 2024-01-05 " + c1s + "]|[" + p +
                               " P1 볼트 -2 1000 -2000 -200 -2200 I A 2024-01-05 " + c1s + "]|[0  운임 1 500 777 0 777 N A "
                               "2024-01-05 " + c1s + "]",
                           "2024-01-05|B|" + c2s + "|" + e + "|" + longName + "|500|50|550||N|N||clerk|[0 P9 " +
                               QString(20, QChar(0xAC00)) + " 10 50 500 50 550 Z B 2024-01-05 " + c2s + "]",
                           "2024-01-05|C|" + c1s + "|" + e + "|" + QString(45, QChar(0xAC00)) +
                               " 외 1|-100|-10|-110||N|N||clerk|[" + p + " P1 " + QString(20, QChar(0xAC00)) +
                               " -1 50 -50 -5 -55 E C 2024-01-05 " + c1s + "]|[" + p +
                               " P1 너트 -1 50 -50 -5 -55 E C 2024-01-05 " + c1s + "]"}));
    EXPECT_EQ(test::customerBalance(db(), c1), 1877 - (-110));
    EXPECT_EQ(test::productStock(db(), p1), 100 - 3 - (-2) + (-1) * 2);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// A word outside the lists, a date not "yyyy-mm-dd", an unknown or empty customer code, an
// amount emptied in the preview: the run is refused before anything is written, naming the
// cell; the row is the refused one.
TEST_F(SaleImport, ABadCellRefusesTheRunBeforeAnyWrite)
{
    const struct {
        int column;
        QVariant value;
        const char *message;
        int row = 2; // the preview row given the value: the first of its group, or the one before
    } cases[] = {
        {app::SaleTax, "영세율", "과세구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : Q열 3행."},
        {app::SaleKind, "매출 ", "구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : C열 3행."},
        {app::SaleKind, "수금", "구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : C열 3행."},
        {app::SaleDate, "2024/1/5", "날짜 가져오기 중 오류가 발생했습니다.\n오류 위치 : B열 3행."},
        {app::SaleDate, "2024-02-30", "날짜 가져오기 중 오류가 발생했습니다.\n오류 위치 : B열 3행."},
        {app::SaleCustomerCode, "C9", "거래처코드 가져오기 중 오류가 발생했습니다.\n오류 위치 : D열 3행.\n입력 조건 : "
                                      "[필수입력], [코반투에 등록된 거래처코드]."},
        {app::SaleCustomerCode, "", "거래처코드 가져오기 중 오류가 발생했습니다.\n오류 위치 : D열 3행."},
        {app::SaleTotal, QVariant(), "합계액 가져오기 중 오류가 발생했습니다.\n오류 위치 : P열 3행."},
        {app::SaleQuantity, "다섯", "수량 가져오기 중 오류가 발생했습니다.\n오류 위치 : L열 3행."},
        // A group's later row signs its amounts by its own word, which must be one of the four.
        {app::SaleKind, "매출 ", "구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : C열 2행.", 1},
        {app::SaleKind, "환불", "구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : C열 2행.", 1},
    };
    for (const auto &c : cases) {
        std::vector<app::ImportRow> rows{previewRow(sheetLine("1", "매출", "C1", "P1", "볼트", 1, 10, 10, 1, 11)),
                                         previewRow(sheetLine("1", "매출", "C1", "P1", "볼트", 1, 10, 10, 1, 11)),
                                         previewRow(sheetLine("2", "매출", "C2", "P1", "볼트", 1, 10, 10, 1, 11))};
        rows[size_t(c.row)][size_t(c.column)] = c.value;
        rows[size_t(c.row)][app::SaleSheetRow] = c.row + 1;
        const app::ImportWriteResult r = app::importSales(db(), rows, {}, kStamp);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.failedRow, c.row);
        EXPECT_TRUE(r.failure.startsWith(QString::fromUtf8(c.message))) << r.failure;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(app::importSales(db(), {}, {}, kStamp).failure, app::kImportNothingToWrite);
}

// Reading: a return's quantity and amounts turn negative and its price positive by the row's
// own word; a date cell reads as its day; a number in a text column as its text; a word in a
// number column stops the reading there, keeping the cells before it. The same sheet as .xls
// and as .xlsx reads the same.
TEST_F(SaleImport, ReadingTurnsReturnsNegativeAndStopsAtAWordInANumberColumn)
{
    auto w = open();
    BoxAnswerer boxes;
    const Sheet sheet{sheetLine(1, "반입", "C1", "P1", "볼트", 5, -1000, 5000, 500, 5500),
                      sheetLine(1, "매출", "C1", "P1", "볼트", -3, 1000, -3000, -300, -3300),
                      sheetLine(" ", "매출", "C1", "P1", "건너뜀", 1, 1, 1, 1, 1)};
    read(*w, writeSheet("signs.xlsx", sheet));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("거래(매입, 매출, 반입, 반출) LIST 불러오기 완료.")});
    const QStringList expected{"1|2024-01-05|반입|C1|C1 상사|E1|김철수|P1|볼트|M8|EA|-5|1000|-5000|-500|-5500|별도|",
                               "1|2024-01-05|매출|C1|C1 상사|E1|김철수|P1|볼트|M8|EA|-3|1000|-3000|-300|-3300|별도|"};
    EXPECT_EQ(preview(*w), expected);

    // The same rows in an old workbook, the date a date cell.
    test::XlsBuilder xls;
    const QStringList headers = app::saleImportHeaders();
    for (int c = 0; c < headers.size(); ++c)
        xls.text(0, c, headers[c]);
    for (int r = 0; r < int(sheet.size()); ++r)
        for (int c = 0; c < sheet[size_t(r)].size(); ++c) {
            const QVariant v = sheet[size_t(r)][c];
            if (c == app::SaleDate)
                xls.number(r + 1, c, 45296, 14);
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                xls.number(r + 1, c, v.toDouble());
            else if (!v.toString().isEmpty())
                xls.text(r + 1, c, v.toString());
        }
    const QString old = home.filePath(QStringLiteral("signs.xls"));
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xls.file());
    f.close();
    read(*w, old);
    EXPECT_EQ(preview(*w), expected);

    read(*w, writeSheet("word.xlsx", {sheetLine("1", "매출", "C1", "P1", "볼트", 1, 1, 1, 1, 1),
                                      [] {
                                          QVariantList l = sheetLine("2", "매출", "C1", "P1", "볼트", 1, 1, 1, 1, 1);
                                          l[app::SaleQuantity] = QStringLiteral("다섯");
                                          return l;
                                      }(),
                                      sheetLine("3", "매출", "C1", "P1", "볼트", 1, 1, 1, 1, 1)}));
    ASSERT_EQ(boxes.texts().size(), 3);
    EXPECT_TRUE(boxes.texts()[2].startsWith(QStringLiteral("[오류 위치]\n엑셀 문서 3 열\n\n"))) << boxes.texts()[2];
    ASSERT_EQ(w->grid->recordCount(), 2);
    EXPECT_EQ(w->previewRows()[1][app::SaleUnit].toString(), QStringLiteral("EA"));
    EXPECT_TRUE(w->previewRows()[1][app::SaleQuantity].isNull());
}

// A number cell holding an error value or a formula whose result the workbook never stored stops
// the reading at that cell, which the box names: a total of 0 is never made up for it.
TEST_F(SaleImport, ReadingStopsAtANumberCellWithoutAValue)
{
    auto w = open();
    const std::vector<std::pair<const char *, QString>> cases{
        {"formula without its result", QStringLiteral(R"(<c r="P3"><f>N3+O3</f></c>)")},
        {"#DIV/0!", QStringLiteral(R"(<c r="P3" t="e"><f>N3/0</f><v>#DIV/0!</v></c>)")},
        {"#VALUE!", QStringLiteral(R"(<c r="P3" t="e"><v>#VALUE!</v></c>)")},
        {"text 1e400", QStringLiteral(R"(<c r="P3" t="inlineStr"><is><t>1e400</t></is></c>)")},
        {"text NaN", QStringLiteral(R"(<c r="P3" t="inlineStr"><is><t>NaN</t></is></c>)")},
    };
    for (const auto &[what, cell] : cases) {
        SCOPED_TRACE(what);
        const QString path = writeSheet("formula.xlsx", {sheetLine("1", "매출", "C1", "P1", "볼트", 1, 10, 10, 1, 11),
                                                         sheetLine("1", "매출", "C1", "P1", "볼트", 2, 10, 20, 2, 22)});
        ASSERT_TRUE(test::replaceSheetCells(path, {{QStringLiteral("P3"), cell}}));
        BoxAnswerer boxes;
        read(*w, path);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_EQ(boxes.texts()[0],
                  QStringLiteral("합계액 가져오기 중 오류가 발생했습니다.\n오류 위치 : P열 3행.\n입력 조건 : [숫자]."));
        ASSERT_EQ(w->grid->recordCount(), 2);
        EXPECT_TRUE(w->previewRows()[1][app::SaleTotal].isNull());
    }
}

// A database error in the second deal and a refused commit leave nothing written and no
// completion box; the preview stays with the failing deal's first row focused.
TEST_F(SaleImport, AFailureOnALineOrAtTheCommitWritesNothing)
{
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for maechul active before insert as "
                                        "begin if (new.ch_salesum = 13) then exception kv_test_refuse; end"));
    db::execDirect(db(), QStringLiteral("create trigger kv_test_commit active on transaction commit as begin "
                                        "if (exists(select 1 from maechul where ch_salesum = 14)) then "
                                        "exception kv_test_refuse; end"));
    auto w = open();
    BoxAnswerer boxes;
    read(*w, writeSheet("fail.xlsx", {sheetLine("1", "매출", "C1", "P1", "볼트", 1, 1, 1, 1, 1),
                                      sheetLine("1", "매출", "C1", "P1", "볼트", 1, 1, 1, 1, 1),
                                      sheetLine("2", "매출", "C2", "P1", "너트", 1, 1, 1, 1, 1),
                                      sheetLine("2", "매출", "C2", "P1", "와셔", 1, 1, 1, 1, 1),
                                      sheetLine("2", "매출", "C2", "P1", "핀", 1, 1, 1, 1, 13)}));
    ASSERT_EQ(w->grid->recordCount(), 5);
    w->btn_import->click();
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("[오류 위치]\n그룹 = 2\n품명 = 너트\n\n"))) << boxes.texts()[1];
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("refused by the test")));
    EXPECT_EQ(w->grid->currentRecord(), 2);
    EXPECT_EQ(w->grid->recordCount(), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_FALSE(db().inTransaction());

    w->grid->model().setValue(4, QStringLiteral("ctv1_sum"), 14.0);
    w->btn_import->click();
    ASSERT_EQ(boxes.texts().size(), 3);
    EXPECT_TRUE(boxes.texts()[2].startsWith(QStringLiteral("거래 등록을 완료하지 못하여"))) << boxes.texts()[2];
    EXPECT_EQ(w->grid->recordCount(), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// Through the window: read, correct a cell, write; the rows shaded by group and the kind cells
// coloured by their words.
TEST_F(SaleImport, WindowReadsCorrectsAndWrites)
{
    auto w = open();
    EXPECT_EQ(w->objectName(), QStringLiteral("Tsale_import_f"));
    BoxAnswerer boxes;
    read(*w, writeSheet("window.xlsx", {sheetLine(1, "매출", "C1", "P1", "볼트", 3, 1000, 3000, 300, 3300),
                                        sheetLine(1, "매출", "C1", "P1", "너트", 2, 500, 1000, 100, 1100),
                                        sheetLine(2, "반입", "C2", "P1", "볼트", 1, 1000, 1000, 100, 1100),
                                        sheetLine(3, "매입", "C2", "P1", "와셔", 10, 20, 200, 20, 220),
                                        sheetLine(4, "반출", "C1", "P1", "핀", 1, 10, 10, 1, 11)}));
    ASSERT_EQ(w->grid->recordCount(), 5);
    const grid::GridModel &m = w->grid->model();
    const int kind = m.columnIndex(QStringLiteral("ctv1_gbcodefirst"));
    EXPECT_EQ(m.styleOf(0, 0).background, QColor(Qt::white));
    EXPECT_EQ(m.styleOf(2, 0).background, QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(m.styleOf(0, kind).foreground, QColor(Qt::blue));
    EXPECT_EQ(m.styleOf(2, kind).background, QColor(0xFF, 0x80, 0x80));
    EXPECT_EQ(m.styleOf(3, kind).foreground, QColor(Qt::red));
    EXPECT_EQ(m.styleOf(4, kind).background, QColor(0x00, 0xAE, 0xF0));
    w->grid->model().setValue(1, QStringLiteral("ctv1_pummyung"), QStringLiteral("너트 M8"));
    w->resize(1200, 560);
    EXPECT_TRUE(w->grab().save(test::screenshotPath("saleimport.png")));
    w->btn_import->click();
    EXPECT_EQ(boxes.texts().value(1), app::kSaleImportDone);
    EXPECT_EQ(w->grid->recordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 4);
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select ch_pr_pummyung from maechul where ch_salesum = 1100 and "
                                                  "ch_gbcode_first = 'A'")),
              QStringLiteral("너트 M8"));
}

TEST_F(SaleImport, TheShippedTemplateHoldsTheLayout)
{
    ASSERT_TRUE(folder->ensure());
    auto w = open();
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(w->templatePath()));
    EXPECT_TRUE(w->templatePath().endsWith(QStringLiteral("exceldata/거래등록Ver7.0이상.xlsx")));
    QStringList header;
    for (int c = 0; c < reader.columnCount(); ++c)
        header << reader.cell(0, c).text;
    EXPECT_EQ(header, app::saleImportHeaders());
}

} // namespace
