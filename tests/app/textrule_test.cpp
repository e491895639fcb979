// A control character is refused wherever text is saved: the registers name the box, the
// imports the column and sheet row, and nothing is written.

#include "app/textrule.h"

#include "app/dbmdl.h"
#include "app/importwindow.h"
#include "masters/products/product.h"
#include "masters/products/productimport.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/importsheet.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using test::BoxAnswerer;

TEST(TextRule, ControlsAreFoundAndLineBreaksPassOnlyInAMemo)
{
    struct Case {
        QString text;
        bool multiLine;
        std::optional<char32_t> found;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("볼트 M8"), false, std::nullopt},
        {QString(), false, std::nullopt},
        {QStringLiteral("가") + QChar(0x01) + QStringLiteral("나"), false, 0x01},
        {QStringLiteral("a") + QChar(0x00), true, 0x00},
        {QStringLiteral("a") + QChar(0x1F), true, 0x1F},
        {QStringLiteral("a") + QChar(0x7F), true, 0x7F},
        {QStringLiteral("a") + QChar(0xFFFE), false, 0xFFFE},
        {QStringLiteral("a") + QChar(0xFFFF), true, 0xFFFF},
        {QStringLiteral("줄\r\n둘\t셋"), true, std::nullopt},
        {QStringLiteral("줄\n둘"), false, u'\n'},
        {QStringLiteral("a\tb"), false, u'\t'},
        {QStringLiteral("😀"), false, std::nullopt}, // a surrogate pair is a character
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::firstControlCharacter(c.text, c.multiLine), c.found) << c.text.toStdString();
}

namespace {

class ControlCharacters : public ::testing::Test {
protected:
    ControlCharacters()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
    }
    int count(const QString &sql) { return db::scalarInt(dm.FDConnection1, sql); }

    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

} // namespace

// The product register edited with a control character typed into the size box: the save names
// the box and the character, nothing is stored, the panel keeps what was typed.
TEST_F(ControlCharacters, RegisterSaveRefusesNamingTheBox)
{
    test::addProduct(dm.FDConnection1, QStringLiteral("R01"), 0);
    db::execWrite(dm.FDConnection1,
                  QStringLiteral("update product set pr_pummyung = '볼트', pr_gukuk = 'M8', pr_tex = 'I'"));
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
    auto *name = w->findChild<QLineEdit *>(QStringLiteral("edt_gukuk"));
    ASSERT_NE(name, nullptr);
    const QString typed = QStringLiteral("M") + QChar(0x01) + QStringLiteral("10");
    name->setText(typed);
    const qsizetype before = boxes.texts().size();
    w->btn_sav->click();
    // The register's question whether to pass the changed name and size to the deals may come first.
    ASSERT_GT(boxes.texts().size(), before);
    EXPECT_EQ(boxes.texts().last(),
              QStringLiteral("'규격'에 입력할 수 없는 제어 문자(U+0001)가 있으므로 저장하지 않았습니다."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from product where pr_gukuk <> 'M8'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from product where pr_gukuk = 'M8'")), 1);
    EXPECT_EQ(name->text(), typed);
    EXPECT_TRUE(w->btn_sav->isEnabled());
}

// A workbook whose name cell holds a control character, escaped or raw: the run is refused
// before anything is written, naming column B and the sheet row.
TEST_F(ControlCharacters, ImportRefusesTheRunNamingColumnAndSheetRow)
{
    auto row = [](const QString &code, const QString &name) {
        QVariantList r(18);
        r[0] = code;
        r[1] = name;
        r[14] = QStringLiteral("I");
        return r;
    };
    for (const QString &bad : {QStringLiteral("볼_x0001_트"), QStringLiteral("볼") + QChar(0x01) + QStringLiteral("트")}) {
        const int before = count(QStringLiteral("select count(*) from product"));
        auto w = std::make_unique<app::Tproduct_import_f>(dm, *folder);
        w->show();
        QApplication::processEvents();
        BoxAnswerer boxes;
        const QString path = test::writeImportSheet(home.filePath(QStringLiteral("control.xlsx")),
                                                    QStringList(18, QStringLiteral("제목")),
                                                    {row(QStringLiteral("P1"), QStringLiteral("너트")),
                                                     row(QStringLiteral("P2"), bad)});
        w->chooseWorkbook = [path](QWidget *) { return path; };
        w->btn_call->click();
        ASSERT_EQ(w->grid->recordCount(), 2) << boxes.texts().join('|').toStdString();
        const qsizetype read = boxes.texts().size();
        w->btn_import->click();
        const QStringList shown = boxes.texts().mid(read);
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("오류 위치 : B열 3행."))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("제어 문자(U+0001)"))) << shown[0].toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from product")), before);
        EXPECT_EQ(w->grid->currentRecord(), 1);
    }
}

// The write without its window refuses the same row before writing any.
TEST_F(ControlCharacters, MasterImportWriteRefusesWithoutItsWindow)
{
    app::ImportRow good(19);
    good[0] = QStringLiteral("P1");
    good[1] = QStringLiteral("너트");
    good[14] = QStringLiteral("I");
    for (size_t c : {size_t(4), size_t(5), size_t(11), size_t(12), size_t(13)})
        good[c] = 0.0;
    for (size_t c = 0; c < good.size(); ++c)
        if (good[c].isNull())
            good[c] = QString();
    good[18] = 2;
    app::ImportRow bad = good;
    bad[0] = QStringLiteral("P2");
    bad[2] = QStringLiteral("M") + QChar(0x7F);
    bad[18] = 3;
    const int before = count(QStringLiteral("select count(*) from product"));
    const app::ImportWriteResult r = app::importProducts(dm.FDConnection1, {good, bad});
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.failure.contains(QStringLiteral("오류 위치 : C열 3행."))) << r.failure.toStdString();
    EXPECT_TRUE(r.failure.contains(QStringLiteral("U+007F"))) << r.failure.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from product")), before);

    // A cell's line breaks (Alt+Enter) were always taken and still are.
    app::ImportRow broken = good;
    broken[0] = QStringLiteral("P3");
    broken[2] = QStringLiteral("M\nL");
    const app::ImportWriteResult taken = app::importProducts(dm.FDConnection1, {broken});
    EXPECT_TRUE(taken.written) << taken.failure.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from product")), before + 1);
}
