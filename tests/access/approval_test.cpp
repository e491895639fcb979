/*
 * Tests the rights panel, the window that approves or refuses waiting accounts, and the notice
 * that lists the administrators to ask. Every test gets its own database through DamdangFixture,
 * puts in damdang rows by plain SQL and reads them back from the database after acting on the
 * widgets. Message boxes are modal, so a BoxAnswerer has to exist before the click that raises
 * one; it answers the box and records its text. Windows run with exec() are driven by timers, with
 * a late one that ends a hanging loop with a result of its own. The last tests save screenshots
 * after checking that no text is cut off.
 */
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "access/approval.h"
#include "app/dbmdl.h"
#include "access/rights.h"
#include "access/rightspanel.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kovantu;
using app::RightsPanel;

namespace {

using kovantu::test::screenshotPath;
using kovantu::test::BoxAnswerer;

// The font decides the widths that the clipped-text checks measure, and the title is what the
// message boxes and the notice are compared with, so both are fixed before a window is built.
void useProgramFont()
{
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    setApplicationTitle(QStringLiteral("Kovantu v1.0"));
}

// Maps the record to its row in the view and clicks the middle of its first column. visualRect()
// is in viewport coordinates, so the click has to go to the viewport and not to the view. A failed
// ASSERT leaves only this helper; the calling test goes on.
void clickRecord(grid::Grid *g, int record)
{
    const QModelIndex i = g->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(0));
    ASSERT_TRUE(i.isValid());
    const QRect r = g->view()->visualRect(i);
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, r.center());
}

int recordOf(grid::Grid *g, const QString &code)
{
    // The result is a position in the grid's records, not a da_no; choose() takes a negative one
    // as "not listed".
    return g->model().findRecord(QStringLiteral("da_code"), code);
}

QStringList listedCodes(grid::Grid *g)
{
    // Codes are collected in record order, so comparing the list checks the order of the grid as
    // well as its contents.
    QStringList codes;
    for (int r = 0; r < g->recordCount(); ++r)
        codes << g->value(r, QStringLiteral("da_code")).toString();
    return codes;
}

// Every right "Y", as the sign-in creates a new account.
db::Params everyRight(const QString &value = QStringLiteral("Y"))
{
    db::Params p;
    for (const QString &c : app::rightColumns())
        p.emplace_back(c, value);
    return p;
}

class DamdangFixture {
protected:
    DamdangFixture()
    {
        useProgramFont();
        // Opened in the constructor, so the connection is ready when a derived fixture's SetUp()
        // inserts its rows.
        dm.FDConnection1.open(t.settings());
    }

    // One damdang row by plain SQL; `rights` names further columns with their values (a null
    // QVariant stores NULL).
    int addEmployee(const QString &code, const QString &type, const QString &belong, const QString &permission,
                    const QString &inout = QStringLiteral("I"), const db::Params &rights = {})
    {
        QString cols = QStringLiteral("da_code, da_name, da_inout, da_type, da_belong, da_permission");
        QString vals = QStringLiteral(":code, :name, :inout, :type, :belong, :permission");
        db::Params p{{"code", code},     {"name", code + QStringLiteral(" 이름")},
                     {"inout", inout},   {"type", type},
                     {"belong", belong}, {"permission", permission}};
        // Column names are spliced into the text while values are bound under the same name: a
        // further column da_tel adds ", da_tel" to the first list and ", :da_tel" to the second. A
        // name given here must not repeat one of the six fixed columns.
        for (const auto &[column, value] : rights) {
            cols += QStringLiteral(", ") + column;
            vals += QStringLiteral(", :") + column;
            p.emplace_back(column, value);
        }
        return db::insertReturningKey(db(), QStringLiteral("insert into damdang (%1) values (%2)").arg(cols, vals),
                                      QStringLiteral("da_no"), p);
    }
    QString column(int daNo, const QString &col)
    {
        // The column name cannot be a bound parameter, so it goes into the text; callers pass
        // names of real columns.
        return db::scalarText(db(), QStringLiteral("select %1 from damdang where da_no = :no").arg(col), {{"no", daNo}});
    }
    bool exists(int daNo)
    {
        return db::scalarInt(db(), QStringLiteral("select count(*) from damdang where da_no = :no"), {{"no", daNo}}) == 1;
    }
    db::Database &db() { return dm.FDConnection1; }

    // The order matters: members are destroyed in reverse, so dm and its open connection go before
    // the database they use.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
};

// ---------------------------------------------------------------- the rights panel

class approvalRightsPanel : public ::testing::Test, public DamdangFixture {};

// One column's stored value, the state it must show and the value it must save. The two kinds of
// column fall back in opposite directions. A check box is ticked only by exactly "Y", so NULL, ""
// and "y" all save "N". A single flag takes its N choice only for exactly "N", so NULL, "" and "n"
// all save "Y".
struct MappingCase {
    const char *column;
    QVariant stored;    // null: NULL in the database
    bool ticked;        // box ticked, or the "Y" choice of a single flag selected
    const char *saved;
};

TEST_F(approvalRightsPanel, ShowsAndSavesEveryValueByTheOneRule)
{
    const MappingCase cases[] = {
        {"da_customer_i", QStringLiteral("Y"), true, "Y"},
        {"da_customer_e", QStringLiteral("N"), false, "N"},
        {"da_rptprofit_p", QStringLiteral(""), false, "N"}, // read in mixed case by the old panel
        {"da_mobile", QVariant(), false, "N"},
        {"da_setting_e", QStringLiteral("y"), false, "N"}, // only exactly "Y" ticks
        {"da_rpttax", QStringLiteral("Y"), true, "Y"},
        {"da_view", QStringLiteral("N"), false, "N"},
        {"da_total", QStringLiteral(""), true, "Y"},
        {"da_purchaseprice", QVariant(), true, "Y"},
        {"da_specification", QStringLiteral("n"), true, "Y"}, // only exactly "N" takes the N choice
    };
    db::Params stored, primer;
    for (const MappingCase &c : cases) {
        stored.emplace_back(QString::fromLatin1(c.column), c.stored);
        // The opposite state first, so that showing the row has to change every widget.
        const bool flag = app::isSingleFlag(QString::fromLatin1(c.column));
        primer.emplace_back(QString::fromLatin1(c.column),
                            (c.ticked != flag) ? QStringLiteral("N") : QStringLiteral("Y"));
    }
    const int shownNo = addEmployee(QStringLiteral("shown"), QStringLiteral("A"), QStringLiteral("H"),
                                    QStringLiteral("Y"), QStringLiteral("I"), stored);
    // This row has role U and the one shown after it role A, so the role check at the end of the
    // test also proves that the second show() replaced the role of the first.
    const int primerNo = addEmployee(QStringLiteral("primer"), QStringLiteral("U"), QStringLiteral("H"),
                                     QStringLiteral("Y"), QStringLiteral("I"), primer);

    RightsPanel panel(RightsPanel::Variant::Approval);
    panel.show(app::readEmployeeRow(db(), primerNo));
    panel.show(app::readEmployeeRow(db(), shownNo));
    const QHash<QString, QString> values = panel.values();
    for (const MappingCase &c : cases) {
        const QString col = QString::fromLatin1(c.column);
        SCOPED_TRACE(c.column);
        // A single flag is a pair of radio buttons named after the column with _Y and _N; any
        // other column in the table is one check box with the column's own name.
        if (app::isSingleFlag(col)) {
            auto *yes = panel.findChild<QRadioButton *>(col + QStringLiteral("_Y"));
            auto *no = panel.findChild<QRadioButton *>(col + QStringLiteral("_N"));
            ASSERT_TRUE(yes && no);
            EXPECT_EQ(yes->isChecked(), c.ticked);
            EXPECT_EQ(no->isChecked(), !c.ticked);
        } else {
            auto *box = panel.findChild<QCheckBox *>(col);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->isChecked(), c.ticked);
        }
        EXPECT_EQ(values.value(col), QLatin1String(c.saved));
    }
    EXPECT_EQ(panel.role(), QStringLiteral("A"));
}

// The three da_specification columns with a suffix have no widgets of their own. Clicking either
// choice of da_specification must therefore give all four columns the same value in values(); N is
// tried first and Y second, so the copies have to follow in both directions.
TEST_F(approvalRightsPanel, StatementCopiesAreSavedWithTheValueOfTheStatementRight)
{
    RightsPanel panel(RightsPanel::Variant::Editor);
    for (const char *choice : {"da_specification_N", "da_specification_Y"}) {
        SCOPED_TRACE(choice);
        panel.findChild<QRadioButton *>(QLatin1String(choice))->click();
        const QHash<QString, QString> v = panel.values();
        // The expected value is the last letter of the button's name.
        const QString expected = QLatin1String(choice).endsWith(QLatin1Char('N')) ? QStringLiteral("N")
                                                                                   : QStringLiteral("Y");
        for (const char *copy : {"da_specification", "da_specification_i", "da_specification_e",
                                 "da_specification_p"})
            EXPECT_EQ(v.value(QLatin1String(copy)), expected) << copy;
    }
}

// Only exactly "A" or "U" moves the role. Anything else leaves the choice that stood before: "A"
// followed by "" stays "A", "U" followed by "a" stays "U", and a cleared panel given "X" stays
// without a role.
TEST_F(approvalRightsPanel, RoleIsSetOnlyForAOrU)
{
    struct Case {
        const char *before; // "" cleared
        const char *stored;
        const char *after;
    };
    const Case cases[] = {{"U", "A", "A"}, {"A", "U", "U"}, {"A", "", "A"},
                          {"U", "a", "U"}, {"", "X", ""}};
    RightsPanel panel;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + "->" + c.stored);
        // Removes what the previous case left, so that an empty `before` really starts without a
        // role.
        panel.clear();
        panel.selectRole(QLatin1String(c.before));
        panel.show({{QStringLiteral("da_type"), QLatin1String(c.stored)}});
        EXPECT_EQ(panel.role(), QLatin1String(c.after));
        EXPECT_EQ(panel.rdo_admin->isChecked(), QLatin1String(c.after) == QLatin1String("A"));
        EXPECT_EQ(panel.rdo_user->isChecked(), QLatin1String(c.after) == QLatin1String("U"));
    }
}

TEST_F(approvalRightsPanel, ValuesHoldExactlyTheRightColumnsAndClearEmptiesEveryChoice)
{
    RightsPanel panel;
    // Every shown column has its named widget.
    for (const QString &c : app::rightColumns()) {
        // These columns take their value from da_specification and have no widget to look for.
        if (app::isStatementCopy(c))
            continue;
        SCOPED_TRACE(c.toStdString());
        if (app::isSingleFlag(c)) {
            EXPECT_TRUE(panel.findChild<QRadioButton *>(c + QStringLiteral("_Y")));
            EXPECT_TRUE(panel.findChild<QRadioButton *>(c + QStringLiteral("_N")));
        } else {
            EXPECT_TRUE(panel.findChild<QCheckBox *>(c));
        }
    }
    QHash<QString, QString> all;
    for (const QString &c : app::rightColumns())
        all.insert(c, QStringLiteral("N"));
    // The role travels in the same map as the rights on the way in, but on the way out it is read
    // with role() and is not among the keys of values().
    all.insert(QStringLiteral("da_type"), QStringLiteral("U"));
    panel.show(all);
    const QHash<QString, QString> shown = panel.values();
    QStringList keys = shown.keys();
    QStringList expected = app::rightColumns();
    // A QHash has no defined order, so both lists are sorted before they are compared.
    keys.sort();
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(shown.value(QStringLiteral("da_view")), QStringLiteral("N"));

    panel.clear();
    EXPECT_EQ(panel.role(), QString());
    for (QRadioButton *b : panel.findChildren<QRadioButton *>())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // With no button chosen, values() still answers for every column: a single flag and the
    // statement copies give "Y", a check box gives "N". An unchosen flag is thus saved as granted
    // and an unticked box as refused.
    const QHash<QString, QString> cleared = panel.values();
    for (const auto &[column, value] : cleared.asKeyValueRange())
        EXPECT_EQ(value, app::isSingleFlag(column) || app::isStatementCopy(column) ? QStringLiteral("Y")
                                                                                    : QStringLiteral("N"))
            << column.toStdString();
}

// The captions of a tab's rows, top to bottom.
QStringList rowCaptions(RightsPanel &panel, int tab)
{
    // Reads the captions as they appear on screen and not in the order they were created. The
    // labels need their final positions for that, so the panel must be shown and laid out, with
    // this tab in front, before the call.
    QWidget *page = panel.pgc_rights->widget(tab);
    std::vector<QLabel *> labels;
    for (QLabel *l : page->findChildren<QLabel *>())
        if (!(l->alignment() & Qt::AlignHCenter)) // not a column heading
            labels.push_back(l);
    // findChildren() follows the order of creation, which says nothing about the layout; the
    // vertical position does.
    std::stable_sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
    QStringList captions;
    for (QLabel *l : labels)
        captions << l->text();
    return captions;
}

// Both variants show the same ten rows with the three flags in third to fifth place. They differ
// in the order of the rows after the flags and in one caption, which ends in "발급" in the editor
// and in "발행" in the approval window.
TEST_F(approvalRightsPanel, EachVariantOrdersTheDealRowsItsOwnWay)
{
    struct Case {
        RightsPanel::Variant variant;
        QStringList rows;
    };
    const QStringList flags = {QStringLiteral("거래처 보기"), QStringLiteral("거래장 집계"),
                               QStringLiteral("매출 입력시 입고가")};
    const Case cases[] = {
        {RightsPanel::Variant::Editor,
         QStringList{QStringLiteral("거래장"), QStringLiteral("거래명세서 발급")} + flags
             + QStringList{QStringLiteral("금전출납장"), QStringLiteral("견적서"), QStringLiteral("발주서"),
                           QStringLiteral("[세금]계산서"), QStringLiteral("재고조정")}},
        {RightsPanel::Variant::Approval,
         QStringList{QStringLiteral("거래장"), QStringLiteral("거래명세서 발행")} + flags
             + QStringList{QStringLiteral("재고조정"), QStringLiteral("금전출납장"), QStringLiteral("[세금]계산서"),
                           QStringLiteral("견적서"), QStringLiteral("발주서")}},
    };
    for (const Case &c : cases) {
        RightsPanel panel(c.variant);
        panel.resize(520, 460);
        // The tab is brought to the front before showing, since a page that is hidden has not been
        // given its final geometry.
        panel.pgc_rights->setCurrentIndex(1);
        // The panel's own show() takes a row of values and hides the inherited one, so the widget
        // is shown by naming QWidget.
        panel.QWidget::show();
        QApplication::processEvents();
        EXPECT_EQ(rowCaptions(panel, 1), c.rows);
        // The box in the row of "재고조정" is the stock adjustment's.
        QLabel *stock = nullptr;
        for (QLabel *l : panel.pgc_rights->widget(1)->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("재고조정"))
                stock = l;
        ASSERT_TRUE(stock);
        const QWidget *box = panel.findChild<QCheckBox *>(QStringLiteral("da_inventory_i"));
        ASSERT_TRUE(box);
        // Comparing the captions alone would miss boxes that kept their places while the captions
        // moved. The centres of box and caption must lie less than 6 pixels apart, which puts them
        // on one row.
        EXPECT_LT(std::abs(box->geometry().center().y() - stock->geometry().center().y()), 6);
    }
}

// Makes the same three clicks on both variants. The choices must take effect in each, but only the
// editor may emit hintRequested, once for the user role and once for hiding the purchase price, in
// the order of the clicks.
TEST_F(approvalRightsPanel, OnlyTheEditorHintsOnRelease)
{
    for (const auto variant : {RightsPanel::Variant::Editor, RightsPanel::Variant::Approval}) {
        const bool editor = variant == RightsPanel::Variant::Editor;
        SCOPED_TRACE(editor ? "editor" : "approval");
        RightsPanel panel(variant);
        panel.resize(520, 460);
        panel.QWidget::show();
        QSignalSpy hints(&panel, &RightsPanel::hintRequested);
        QTest::mouseClick(panel.rdo_user, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(panel.rdo_user->isChecked()) << "the choice is made all the same";
        // The button sits on the second tab; the page must be in front and laid out before a mouse
        // click can land on it.
        panel.pgc_rights->setCurrentIndex(1);
        QApplication::processEvents();
        auto *hide = panel.findChild<QRadioButton *>(QStringLiteral("da_purchaseprice_N"));
        QTest::mouseClick(hide, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(hide->isChecked());
        // A choice without a hint says nothing.
        QTest::mouseClick(panel.rdo_admin, Qt::LeftButton);
        QApplication::processEvents();
        QStringList texts;
        // The spy keeps one argument list per emission, and the hint text is the first argument.
        for (const QList<QVariant> &h : hints)
            texts << h.at(0).toString();
        const QStringList expected =
            editor ? QStringList{app::kHintUserRole, app::kHintHidePurchasePrice} : QStringList();
        EXPECT_EQ(texts, expected);
    }
}

TEST_F(approvalRightsPanel, ReadOnlyShowsButCannotBeChanged)
{
    RightsPanel panel(RightsPanel::Variant::Approval, true);
    panel.resize(520, 460);
    panel.QWidget::show();
    // Filling in values by code must still work on a read-only panel; only the user's clicks have
    // to be without effect.
    panel.show({{QStringLiteral("da_type"), QStringLiteral("A")}, {QStringLiteral("da_customer"), QStringLiteral("Y")}});
    QSignalSpy hints(&panel, &RightsPanel::hintRequested);
    // These go through mouse events, the way a user's click arrives, and aim at a role and a right
    // that would both change if the panel accepted them.
    QTest::mouseClick(panel.rdo_user, Qt::LeftButton);
    QTest::mouseClick(panel.box(QStringLiteral("da_customer")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(panel.role(), QStringLiteral("A"));
    EXPECT_TRUE(panel.box(QStringLiteral("da_customer"))->isChecked());
    EXPECT_EQ(hints.count(), 0);
}

// ---------------------------------------------------------------- the approval window

class approvalUserConfirm : public ::testing::Test, public DamdangFixture {
protected:
    void SetUp() override
    {
        // An account waits when it is a login account (da_belong "H"), in service (da_inout "I")
        // and not yet approved (da_permission "N"). The administrator is already approved, so only
        // kim and lee are waiting. Both have every right "Y", so a click on a box in the panel
        // takes that right away.
        admin = addEmployee(QStringLiteral("admin"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("Y"));
        kim = addEmployee(QStringLiteral("kim"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("N"),
                          QStringLiteral("I"), everyRight());
        lee = addEmployee(QStringLiteral("lee"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("N"),
                          QStringLiteral("I"), everyRight());
        // Neither of these waits in the list: retired, and an employee record.
        addEmployee(QStringLiteral("gone"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("N"),
                    QStringLiteral("O"));
        addEmployee(QStringLiteral("clerk"), QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("N"));
    }
    void choose(app::TUserConfirm_f &form, const QString &code)
    {
        // The position is looked up anew each time, because a reload after an approval or a
        // refusal moves the remaining accounts.
        const int r = recordOf(form.daGrid1, code);
        ASSERT_GE(r, 0) << code.toStdString();
        clickRecord(form.daGrid1, r);
    }
    // The whole row as text, to prove nothing was written.
    QStringList snapshot(int daNo)
    {
        QStringList row;
        const QHash<QString, QString> all = app::readEmployeeRow(db(), daNo);
        for (const auto &[k, v] : all.asKeyValueRange())
            row << k + QLatin1Char('=') + v;
        // The row comes from a QHash, whose order may differ between two reads of the same data;
        // sorting makes two snapshots comparable.
        row.sort();
        return row;
    }
    int admin = 0, kim = 0, lee = 0;
};

TEST_F(approvalUserConfirm, ListsTheWaitingLoginAccountsAndChoosesOnClick)
{
    app::TUserConfirm_f form(dm);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("사용 승인"));
    EXPECT_EQ(listedCodes(form.daGrid1), (QStringList{QStringLiteral("kim"), QStringLiteral("lee")}));
    // The key column is in the grid but hidden from the user.
    EXPECT_FALSE(form.daGrid1->isColumnShown(QStringLiteral("no")));
    // 0 stands for "nobody chosen"; a click on a record puts that account's da_no here, and the
    // buttons act on it.
    EXPECT_EQ(form.no, 0);
    EXPECT_EQ(form.pnl_rights->role(), QString()) << "the panel starts cleared";
    EXPECT_EQ(form.pnl_rights->pgc_rights->currentIndex(), 0);

    choose(form, QStringLiteral("lee"));
    EXPECT_EQ(form.no, lee);
    EXPECT_EQ(form.da_SelLine, recordOf(form.daGrid1, QStringLiteral("lee")));
    EXPECT_EQ(form.pnl_rights->role(), QStringLiteral("A"));
    EXPECT_TRUE(form.pnl_rights->box(QStringLiteral("da_rpttax_p"))->isChecked());
}

// Approves the two waiting accounts one after the other. The first approval must write what the
// panel shows to that account alone and leave the window open for the second; the second empties
// the list, and the window closes by itself.
TEST_F(approvalUserConfirm, ApproveWritesExactlyThePanelAndClosesWhenNobodyWaits)
{
    app::TUserConfirm_f form(dm);
    form.show();
    choose(form, QStringLiteral("kim"));
    RightsPanel &p = *form.pnl_rights;
    // The account starts as an administrator with every right "Y", so each of these clicks turns
    // something to "U" or "N", and an approval that ignored the panel would leave the old values
    // behind.
    p.rdo_user->click();
    p.box(QStringLiteral("da_customer_i"))->click();
    p.box(QStringLiteral("da_rptmonth_p"))->click();
    p.choice(QStringLiteral("da_view"), false)->click();
    p.choice(QStringLiteral("da_specification"), false)->click();
    // Taken before the approval, so the comparison does not depend on what the panel shows once
    // the account has left the list.
    const QHash<QString, QString> chosen = p.values();
    const QStringList leeBefore = snapshot(lee);
    {
        // The box is answered with No and the approval is written all the same: it is a notice and
        // not a question.
        BoxAnswerer boxes(QMessageBox::No);
        QTest::mouseClick(form.btn_approve, Qt::LeftButton);
        // Stops the test here when the number of boxes is wrong, as the next lines index the first
        // one.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, app::kApproveDone);
        EXPECT_EQ(boxes.shown[0].title, applicationTitle());
    }
    EXPECT_EQ(column(kim, QStringLiteral("da_permission")), QStringLiteral("Y"));
    EXPECT_EQ(column(kim, QStringLiteral("da_type")), QStringLiteral("U"));
    for (const QString &c : app::rightColumns())
        EXPECT_EQ(column(kim, c), chosen.value(c)) << c.toStdString();
    EXPECT_EQ(column(kim, QStringLiteral("da_customer_i")), QStringLiteral("N"));
    // Nobody clicked this column; its "N" comes from the choice made for da_specification.
    EXPECT_EQ(column(kim, QStringLiteral("da_specification_p")), QStringLiteral("N"));
    EXPECT_EQ(snapshot(lee), leeBefore) << "only the chosen account is written";

    EXPECT_EQ(form.no, 0);
    EXPECT_EQ(listedCodes(form.daGrid1), QStringList{QStringLiteral("lee")});
    EXPECT_TRUE(form.isVisible());

    choose(form, QStringLiteral("lee"));
    {
        BoxAnswerer boxes(QMessageBox::No);
        QTest::mouseClick(form.btn_approve, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{app::kApproveDone}) << "the message comes before the close";
    }
    EXPECT_EQ(column(lee, QStringLiteral("da_permission")), QStringLiteral("Y"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// Both buttons must stop at their own message while form.no is 0. The boxes are answered with Yes,
// so a question raised by mistake would be confirmed and the change would show up in the snapshot
// or the list.
TEST_F(approvalUserConfirm, WithoutAChosenAccountNothingIsWritten)
{
    struct Case {
        const char *button;
        QString message;
    };
    const Case cases[] = {{"btn_approve", app::kApproveNoChoice}, {"btn_refuse", app::kRefuseNoChoice}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        app::TUserConfirm_f form(dm);
        form.show();
        const QStringList before = snapshot(kim);
        BoxAnswerer boxes(QMessageBox::Yes);
        QTest::mouseClick(form.findChild<QPushButton *>(QLatin1String(c.button)), Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        EXPECT_EQ(snapshot(kim), before);
        EXPECT_EQ(listedCodes(form.daGrid1), (QStringList{QStringLiteral("kim"), QStringLiteral("lee")}));
    }
}

// An approval resets the choice. If it did not, the refusal that follows, confirmed here with Yes,
// would hit the account that was approved a moment ago.
TEST_F(approvalUserConfirm, RefusingRightAfterAnApprovalNeedsANewChoice)
{
    app::TUserConfirm_f form(dm);
    form.show();
    choose(form, QStringLiteral("kim"));
    {
        BoxAnswerer ok(QMessageBox::No);
        QTest::mouseClick(form.btn_approve, Qt::LeftButton);
    }
    // Taken after the approval, since it is the approved state that has to survive the second
    // button.
    const QStringList approved = snapshot(kim);
    BoxAnswerer boxes(QMessageBox::Yes);
    QTest::mouseClick(form.btn_refuse, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{app::kRefuseNoChoice});
    EXPECT_EQ(snapshot(kim), approved);
}

// A refused account without deals is deleted. One that a deal header names in cs_da_no is kept,
// but turned into an approved employee record (da_belong "P", da_permission "Y"), so the deal
// keeps its person and the account no longer waits.
TEST_F(approvalUserConfirm, RefusalDeletesTheAccountOrKeepsItAsAnEmployeeRecordOfItsDeals)
{
    for (const bool hasDeals : {false, true}) {
        SCOPED_TRACE(hasDeals ? "with deal headers" : "without deal headers");
        const int who = addEmployee(hasDeals ? QStringLiteral("park") : QStringLiteral("choi"), QStringLiteral("A"),
                                    QStringLiteral("H"), QStringLiteral("N"), QStringLiteral("I"), everyRight());
        // One row in maechul_sum that points at the account is enough to make the refusal keep it.
        if (hasDeals)
            db::execWrite(db(), QStringLiteral("insert into maechul_sum (cs_date, cs_da_no) values ('2024-03-02', :no)"),
                          {{"no", who}});
        app::TUserConfirm_f form(dm);
        form.show();
        choose(form, hasDeals ? QStringLiteral("park") : QStringLiteral("choi"));
        // Edited but refused: the rights of a kept row stay as they were.
        form.pnl_rights->box(QStringLiteral("da_customer"))->click();
        form.pnl_rights->rdo_user->click();
        {
            BoxAnswerer boxes(QMessageBox::Yes);
            QTest::mouseClick(form.btn_refuse, Qt::LeftButton);
            EXPECT_EQ(boxes.texts(), QStringList{app::kRefuseQuestion}) << "no message follows";
        }
        if (hasDeals) {
            ASSERT_TRUE(exists(who));
            EXPECT_EQ(column(who, QStringLiteral("da_belong")), QStringLiteral("P"));
            EXPECT_EQ(column(who, QStringLiteral("da_permission")), QStringLiteral("Y"));
            // The panel was switched to the user role and the customer box cleared before the
            // refusal; the stored "A" and "Y" show that a refusal writes none of this.
            EXPECT_EQ(column(who, QStringLiteral("da_type")), QStringLiteral("A"));
            EXPECT_EQ(column(who, QStringLiteral("da_customer")), QStringLiteral("Y"));
        } else {
            EXPECT_FALSE(exists(who));
        }
        EXPECT_EQ(form.no, 0);
        // The kept account is missing from the list as well, because an employee record does not
        // wait for approval.
        EXPECT_EQ(listedCodes(form.daGrid1), (QStringList{QStringLiteral("kim"), QStringLiteral("lee")}));
        EXPECT_TRUE(exists(kim) && exists(lee));
    }
}

TEST_F(approvalUserConfirm, NoToTheRefusalQuestionReloadsButKeepsTheChoice)
{
    app::TUserConfirm_f form(dm);
    form.show();
    choose(form, QStringLiteral("kim"));
    form.pnl_rights->rdo_user->click();
    const QStringList before = snapshot(kim);
    // Inserted behind the open window's back: the account can only turn up in the list if the
    // window reads the database again.
    addEmployee(QStringLiteral("moon"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("N"));
    {
        BoxAnswerer boxes(QMessageBox::No);
        QTest::mouseClick(form.btn_refuse, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{app::kRefuseQuestion});
    }
    EXPECT_EQ(snapshot(kim), before);
    // The reload must not drop the choice, neither the account nor the edits in the panel, because
    // the user only said No to the refusal and may still approve.
    EXPECT_EQ(form.no, kim);
    EXPECT_EQ(form.pnl_rights->role(), QStringLiteral("U")) << "the panel keeps what was chosen";
    EXPECT_EQ(listedCodes(form.daGrid1),
              (QStringList{QStringLiteral("kim"), QStringLiteral("lee"), QStringLiteral("moon")}));

    // The kept choice is still the one "승인" acts on.
    {
        BoxAnswerer boxes(QMessageBox::No);
        QTest::mouseClick(form.btn_approve, Qt::LeftButton);
    }
    EXPECT_EQ(column(kim, QStringLiteral("da_permission")), QStringLiteral("Y"));
    EXPECT_EQ(column(kim, QStringLiteral("da_type")), QStringLiteral("U"));
}

TEST_F(approvalUserConfirm, AFailedWriteRollsBackKeepsTheChoiceAndDoesNotReload)
{
    // The trigger raises an exception whenever kim's row is updated or deleted, so approval and
    // refusal both fail inside the database. Rows with another code are not touched by it, which
    // lets the test add and remove accounts freely and approve lee at the end.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_APPROVAL_TEST 'blocked by the test'"));
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER T_APPROVAL_TEST FOR damdang ACTIVE BEFORE UPDATE OR DELETE "
                                        "POSITION 0 AS BEGIN IF (OLD.da_code = 'kim') THEN EXCEPTION "
                                        "E_APPROVAL_TEST; END"));
    struct Case {
        const char *button;
        QString message;
    };
    const Case cases[] = {{"btn_approve", app::kApproveFailed}, {"btn_refuse", app::kRefuseFailed}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        app::TUserConfirm_f form(dm);
        form.show();
        choose(form, QStringLiteral("kim"));
        const int line = form.da_SelLine;
        const QStringList before = snapshot(kim);
        // Added after the window has read its list. Unlike after a No to the question, it must
        // stay absent below, which shows that a failed write does not reload.
        const int late = addEmployee(QLatin1String(c.button) + QStringLiteral("_late"), QStringLiteral("A"),
                                     QStringLiteral("H"), QStringLiteral("N"));
        {
            BoxAnswerer boxes(QMessageBox::Yes);
            QTest::mouseClick(form.findChild<QPushButton *>(QLatin1String(c.button)), Qt::LeftButton);
            // Only the last box is compared, because a refusal asks its question first and then
            // reports the failure, while an approval reports at once.
            EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), c.message);
        }
        EXPECT_FALSE(db().inTransaction()) << "rolled back";
        EXPECT_EQ(snapshot(kim), before);
        EXPECT_EQ(form.no, kim);
        EXPECT_EQ(form.da_SelLine, line);
        EXPECT_EQ(listedCodes(form.daGrid1), (QStringList{QStringLiteral("kim"), QStringLiteral("lee")}))
            << "not reloaded";
        EXPECT_TRUE(form.isVisible());
        // Removes the extra account, so that the next case's window starts with kim and lee only.
        db::execWrite(db(), QStringLiteral("delete from damdang where da_no = :no"), {{"no", late}});
    }
    // The connection is usable again.
    app::approveAccount(db(), lee, QStringLiteral("U"), RightsPanel().values());
    EXPECT_EQ(column(lee, QStringLiteral("da_permission")), QStringLiteral("Y"));
}

TEST_F(approvalUserConfirm, ClosesAtOnceWhenNobodyWaits)
{
    // Approves everyone before the window is built, so it has nothing to list from the start.
    db::execWrite(db(), QStringLiteral("update damdang set da_permission = 'Y'"));
    app::TUserConfirm_f form(dm);
    // A hang (the window hidden while its loop runs on) would end here.
    QTimer::singleShot(3000, &form, [&form] { form.show(); form.done(99); });
    // A normal close gives Rejected, while the timer's fallback gives 99, so a hang fails the test
    // instead of blocking it. The fallback shows the window first because done() leaves the loop
    // by hiding the window, and hiding one that is already hidden has no effect.
    EXPECT_EQ(form.exec(), int(QDialog::Rejected));
}

TEST_F(approvalUserConfirm, ButtonClosesAndKeepsTheRestWaiting)
{
    app::TUserConfirm_f form(dm);
    // exec() does not return until the window closes, so the click is queued beforehand and
    // delivered from inside its loop.
    QTimer::singleShot(100, &form, [&form] { QTest::mouseClick(form.btn_ext, Qt::LeftButton); });
    QTimer::singleShot(3000, &form, [&form] { form.show(); form.done(99); });
    EXPECT_EQ(form.exec(), int(QDialog::Rejected));
    // Leaving by the button writes nothing: the account is still waiting.
    EXPECT_EQ(column(kim, QStringLiteral("da_permission")), QStringLiteral("N"));
}

// ---------------------------------------------------------------- the notice

class approvalAskApproval : public ::testing::Test, public DamdangFixture {};

TEST_F(approvalAskApproval, ListsOnlyApprovedInServiceAdministratorsAndIgnoresClose)
{
    const db::Params contact{{"da_tel", QStringLiteral("02-123-4567")}, {"da_hand", QStringLiteral("010-1111-2222")}};
    // boss2 goes in before boss1, yet the list must show boss1 first, so the order of insertion
    // cannot pass for the right one.
    addEmployee(QStringLiteral("boss2"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("Y"));
    addEmployee(QStringLiteral("boss1"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("Y"),
                QStringLiteral("I"), contact);
    // This row and the next three each miss exactly one condition: not approved, no longer in
    // service, an employee record, not an administrator.
    addEmployee(QStringLiteral("asking"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("N"));
    addEmployee(QStringLiteral("retired"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("Y"),
                QStringLiteral("O"));
    addEmployee(QStringLiteral("record"), QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("Y"));
    addEmployee(QStringLiteral("user"), QStringLiteral("U"), QStringLiteral("H"), QStringLiteral("Y"));

    app::TAskApproval_f form(dm);
    form.show();
    EXPECT_EQ(form.windowTitle(), applicationTitle());
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                                       | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint));
    EXPECT_EQ(listedCodes(form.daGrid1), (QStringList{QStringLiteral("boss1"), QStringLiteral("boss2")}));
    EXPECT_EQ(form.daGrid1->value(0, QStringLiteral("da_tel")).toString(), QStringLiteral("02-123-4567"));
    EXPECT_EQ(form.daGrid1->value(0, QStringLiteral("da_hand")).toString(), QStringLiteral("010-1111-2222"));
    EXPECT_FALSE(form.findChild<QLabel *>(QStringLiteral("lab_nodata"))->isVisible());

    // close() returns false when the window refuses the close event. Escape and Alt+F4 are the
    // keyboard's ways out and must fail in the same manner.
    EXPECT_FALSE(form.close());
    QTest::keyClick(&form, Qt::Key_Escape);
    QTest::keyClick(form.btn_ok, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(form.isVisible());
    // Hidden by code, so that exec() below starts from a window that is not yet on screen.
    form.hide();

    // Under exec, only "확인" ends it, and it accepts.
    QTimer::singleShot(50, &form, [&form] {
        form.close();
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::mouseClick(form.btn_ok, Qt::LeftButton);
    });
    QTimer::singleShot(3000, &form, [&form] { form.show(); form.done(99); });
    // The result tells which attempt ended the loop: Accepted comes from the button, Rejected
    // would come from the close or Escape before it, and 99 from the fallback timer.
    EXPECT_EQ(form.exec(), int(QDialog::Accepted));
}

// ---------------------------------------------------------------- screenshots

// Texts that do not fit their widget.
QStringList clippedTexts(QWidget *window)
{
    QStringList clipped;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Widgets on the tabs at the back have not been laid out, and their sizes would give false
        // alarms; each tab is checked while it is in front.
        if (!w->isVisible())
            continue;
        // A label on one line needs the width of its size hint and the height of its font, and a
        // button needs the width of its hint. A label that wraps fails this first condition and
        // reaches the last branch, where its height must suffice for its text at the present
        // width.
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap() && !l->text().isEmpty()
                                                 && l->objectName() != QLatin1String("lab_nodata")) {
            if (l->width() < l->sizeHint().width() || l->height() < l->fontMetrics().height())
                clipped << l->text();
        } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty()) {
            if (b->width() < b->sizeHint().width())
                clipped << b->text();
        } else if (auto *ll = qobject_cast<QLabel *>(w); ll && ll->wordWrap()) {
            if (ll->height() < ll->heightForWidth(ll->width()))
                clipped << ll->text();
        }
    }
    return clipped;
}

TEST_F(approvalUserConfirm, ScreenshotsShowEveryTextWhole)
{
    app::TUserConfirm_f form(dm);
    form.show();
    choose(form, QStringLiteral("kim"));
    form.pnl_rights->choice(QStringLiteral("da_view"), false)->click();
    const char *names[] = {"approval_basic.png", "approval_deals.png", "approval_reports.png",
                           "approval_mobile.png"};
    for (int tab = 0; tab < 4; ++tab) {
        // The page has to be in front and its layout events handled before it is measured and
        // grabbed.
        form.pnl_rights->pgc_rights->setCurrentIndex(tab);
        QApplication::processEvents();
        EXPECT_EQ(clippedTexts(&form), QStringList()) << names[tab];
        EXPECT_TRUE(form.grab().save(screenshotPath(names[tab])));
    }

    RightsPanel editor(RightsPanel::Variant::Editor);
    // The editor variant has its own captions on the deals tab, so it is checked at the size the
    // panel has in the approval window.
    editor.resize(form.pnl_rights->size());
    editor.pgc_rights->setCurrentIndex(1);
    editor.QWidget::show();
    QApplication::processEvents();
    EXPECT_EQ(clippedTexts(&editor), QStringList());
    EXPECT_TRUE(editor.grab().save(screenshotPath("rightspanel_editor_deals.png")));
}

TEST_F(approvalAskApproval, ScreenshotsShowEveryTextWhole)
{
    addEmployee(QStringLiteral("boss"), QStringLiteral("A"), QStringLiteral("H"), QStringLiteral("Y"),
                QStringLiteral("I"),
                {{"da_tel", QStringLiteral("02-123-4567")}, {"da_hand", QStringLiteral("010-1111-2222")}});
    {
        app::TAskApproval_f form(dm);
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(clippedTexts(&form), QStringList());
        EXPECT_TRUE(form.grab().save(screenshotPath("approval_notice.png")));
    }
    // With the whole table empty there is no administrator to list, and the notice must show its
    // "no data" label instead. The first form has gone out of scope by now, so the second one
    // reads the empty table afresh.
    db::execWrite(db(), QStringLiteral("delete from damdang"));
    app::TAskApproval_f empty(dm);
    empty.show();
    QApplication::processEvents();
    auto *note = empty.findChild<QLabel *>(QStringLiteral("lab_nodata"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), app::kNoDataText);
    EXPECT_TRUE(empty.grab().save(screenshotPath("approval_notice_empty.png")));
}

} // namespace
