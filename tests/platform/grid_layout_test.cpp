/*
 * Checks that a grid's arrangement survives in a file and comes back in a new grid, and that
 * divider heights do the same through an ini file. Each test works in its own temporary folder,
 * changes a grid or splitter, saves through the layout object, then builds fresh objects on the
 * same path and compares them with what was saved. Dialogs are replaced by callbacks that note
 * each text and give a preset answer, so a test can check both the wording and what a refusal
 * does.
 */
#include "grid_fixture.h"

#include "platform/grid/gridlayout.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kovantu::grid;
using namespace kovantu::grid::test;

namespace {

// Messages that record what was shown and answer with a set reply.
struct Recorder {
    QStringList shown;
    QStringList asked;
    bool answer = true;
    // The callbacks keep a pointer to this Recorder, so it must outlive the layout objects that
    // hold them. The answer is read when a question is asked, so a test may change it after
    // handing the messages over.
    LayoutMessages messages()
    {
        LayoutMessages m;
        m.inform = [this](QWidget *, const QString &t) { shown << t; };
        m.ask = [this](QWidget *, const QString &t) {
            asked << t;
            return answer;
        };
        return m;
    }
};

void writeText(const QString &path, const QString &text)
{
    // QFile does not create folders, so the parent has to exist before the open. A failed ASSERT
    // here leaves only this helper; the calling test runs on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

TEST(GridLayout, SavedLayoutComesBackInANewWindow)
{
    QTemporaryDir dir;
    // The folder and its parent do not exist yet: "형식 저장" creates them.
    const QString path = dir.filePath("Kovantu/TableConf/Customer1.ini");
    Recorder rec;
    QStringList order;
    {
        // This grid and its layout object end with the block, so whatever the second grid shows
        // later can only have come from the file.
        auto g = customerGrid(true);
        g->show();
        QHeaderView *h = g->header();
        // The logical index stays with a column while sections move. moveSection wants positions
        // on screen instead, so its arguments go through visualIndex as well.
        auto logical = [&](const char *field) { return GridViewModel::viewColumn(g->columnIndex(field)); };
        // As a user does it: move a column inside its band, widen one, hide one, hide a band.
        h->moveSection(h->visualIndex(logical("cu_saupcode")), h->visualIndex(logical("kind")));
        h->resizeSection(logical("cu_nick"), 155);
        g->setColumnVisible("cu_tel1", false);
        g->setBandVisible(2, false);
        g->setSort({{"cu_code", Qt::DescendingOrder}, {"cu_nick", Qt::AscendingOrder}});
        g->setGrouping({"da_name", "kind"});
        order = g->columnOrder();
        RegisterLayout layout(g.get(), path, rec.messages());
        EXPECT_EQ(layout.saveAction()->objectName(), "ac_SettingSave");
        EXPECT_EQ(layout.saveAction()->text(), "형식 저장");
        layout.saveAction()->trigger();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_TRUE(rec.shown.isEmpty()); // no question and no message
        EXPECT_TRUE(rec.asked.isEmpty());
    }

    auto g = customerGrid(true);
    // Shows that the designed order differs from the saved one; otherwise the comparison after the
    // restore would prove nothing.
    EXPECT_NE(g->columnOrder(), order);
    RegisterLayout layout(g.get(), path, rec.messages());
    // Building the layout object leaves the grid's style alone; the white background checked below
    // appears only after restoreOnShow.
    EXPECT_FALSE(g->indicatorStyle().background.isValid());
    ASSERT_TRUE(layout.restoreOnShow());
    g->show();
    EXPECT_EQ(g->columnOrder(), order);
    EXPECT_EQ(g->columnWidth("cu_nick"), 155);
    EXPECT_EQ(g->columnWidth("cu_code"), 70);
    // Visible is the column's own switch, while shown also needs its band to be visible. cu_tel1
    // fails both, while cu_nowwon keeps its switch on and is hidden by band 2 alone.
    EXPECT_FALSE(g->isColumnVisible("cu_tel1"));
    EXPECT_FALSE(g->isColumnShown("cu_tel1"));
    EXPECT_FALSE(g->isBandVisible(2));
    EXPECT_FALSE(g->isColumnShown("cu_nowwon")); // its band is hidden
    EXPECT_TRUE(g->isColumnVisible("cu_nowwon"));
    EXPECT_EQ(g->sort(), (std::vector<SortKey>{{"cu_code", Qt::DescendingOrder}, {"cu_nick", Qt::AscendingOrder}}));
    EXPECT_EQ(g->grouping(), QStringList({"da_name", "kind"}));
    EXPECT_EQ(g->indicatorStyle().background, QColor(Qt::white)); // EditedGrid
    // Grouping comes before the sort: da_name, then kind, then cu_code descending. The first
    // da_name group holds A002 under one kind and C005, 000123 under the next; D006 is a group of
    // its own, and B003 and C004 differ in kind.
    EXPECT_EQ(codesInOrder(*g), QStringList({"A002", "C005", "000123", "D006", "B003", "C004"}));
}

TEST(GridLayout, RemoveDeletesTheFileAndTellsSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("TableConf/Employee1.ini");
    Recorder rec;
    auto g = customerGrid();
    RegisterLayout layout(g.get(), path, rec.messages());
    EXPECT_EQ(layout.removeAction()->objectName(), "ac_SettingOriginal");
    EXPECT_EQ(layout.removeAction()->text(), "형식 제거");

    // Without a file: nothing happens and nothing is shown.
    EXPECT_FALSE(layout.remove());
    EXPECT_TRUE(rec.shown.isEmpty());

    // The grouping gives the file something visible, so a layout still restored after the removal
    // would show up in the reopened grid.
    g->setGrouping({"kind"});
    ASSERT_TRUE(layout.save());
    layout.removeAction()->trigger();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(rec.shown, QStringList({"셋팅을 완료 하였습니다. 열려있는 창을 닫았다 다시 열면 원래 화면이 적용됩니다."}));
    // The grid on screen keeps its arrangement until the window is opened again.
    EXPECT_EQ(g->grouping(), QStringList({"kind"}));
    // A new grid on the same path stands for the reopened window. With the file gone,
    // restoreOnShow reports false and the grouping stays empty.
    auto reopened = customerGrid();
    RegisterLayout again(reopened.get(), path, rec.messages());
    EXPECT_FALSE(again.restoreOnShow());
    EXPECT_TRUE(reopened->grouping().isEmpty());

    // The pickers' names for the same actions.
    RegisterLayout picker(g.get(), path, rec.messages(), editedGridStyle(), RegisterLayout::Shape::Picker);
    EXPECT_EQ(picker.saveAction()->objectName(), "acSettingSave");
    EXPECT_EQ(picker.saveAction()->text(), "셋팅저장");
    EXPECT_EQ(picker.removeAction()->text(), "원래대로");
}

TEST(GridLayout, FileWithUnknownAndWithoutNewColumnsRestores)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Customer1.ini");
    // Written by an older program: it knows a column that is gone and lacks two new ones.
    writeText(path, "[GridLayout]\n"
                    "Version=1\n"
                    "Order=cu_nick,gone_column,cu_code,cu_tel1,cu_nowwon,kind,da_name,cu_no\n"
                    "Sort=gone_column:A,cu_nick:D\n"
                    "Grouping=gone_column,kind\n"
                    "[Column.cu_nick]\nWidth=200\nVisible=1\n"
                    "[Column.gone_column]\nWidth=50\nVisible=0\n"
                    "[Column.cu_tel1]\nVisible=0\n"
                    "[Column.cu_no]\nVisible=1\n");
    auto g = customerGrid();
    ASSERT_TRUE(g->restoreLayout(path));
    // Known columns follow the file's order with gone_column skipped; the two columns the file
    // does not name come after them in their designed order.
    EXPECT_EQ(g->columnOrder(), QStringList({"cu_nick", "cu_code", "cu_tel1", "cu_nowwon", "kind", "da_name", "cu_no",
                                             "cu_saupcode", "cu_date"}));
    // The file's 200 replaces the designed 120. Settings are taken one by one: cu_tel1 has only a
    // Visible entry, and a column without a section keeps its designed values.
    EXPECT_EQ(g->columnWidth("cu_nick"), 200);
    EXPECT_FALSE(g->isColumnVisible("cu_tel1"));
    EXPECT_TRUE(g->isColumnVisible("cu_saupcode"));
    EXPECT_EQ(g->columnWidth("cu_saupcode"), 100); // designed
    EXPECT_FALSE(g->isColumnShown("cu_no"));       // a hidden key stays hidden whatever the file says
    // The letter after the colon is the direction, D for descending. The unknown first key is
    // dropped, so cu_nick moves up to be the only one.
    EXPECT_EQ(g->sort(), (std::vector<SortKey>{{"cu_nick", Qt::DescendingOrder}}));
    EXPECT_EQ(g->grouping(), QStringList({"kind"}));

    // A missing file and a file of rubbish change nothing.
    EXPECT_FALSE(g->restoreLayout(dir.filePath("none.ini")));
    writeText(path, "this is not\x01 an ini [file");
    // The first grid already carries the restored layout, so an untouched one is needed to show
    // that nothing changes. The return value for rubbish is not checked, only the order and
    // grouping.
    auto fresh = customerGrid();
    const QStringList designed = fresh->columnOrder();
    fresh->restoreLayout(path);
    EXPECT_EQ(fresh->columnOrder(), designed);
    EXPECT_TRUE(fresh->grouping().isEmpty());
}

TEST(GridLayout, ReportShapeSwitchesBetweenBasicAndUser)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("TableConf/MailList.ini");
    Recorder rec;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *simple = new QRadioButton("기본", &window);
    auto *user = new QRadioButton("사용자", &window);
    auto *button = new QPushButton(&window);
    simple->setChecked(true); // as designed
    auto *g = new Grid(customerColumns(true), customerBands(), &window);
    g->setRows(customerRows());
    for (QWidget *w : std::initializer_list<QWidget *>{simple, user, button, g})
        layout->addWidget(w);
    window.resize(900, 500);
    window.show();

    // The list {1} names the band that the basic shape hides. The report works on widgets owned by
    // the window, which is declared earlier and so is destroyed after it.
    ReportLayout report(g, path, {simple, user, button, nullptr}, {1}, rec.messages());
    // Hidden on purpose before show(), so that the basic shape has something to put back.
    g->setColumnVisible("cu_code", false);
    report.show(); // no file: "기본", which runs even though it was checked at design
    EXPECT_TRUE(simple->isChecked());
    EXPECT_FALSE(g->isBandVisible(1)); // the extended band
    EXPECT_TRUE(g->isColumnVisible("cu_code"));
    EXPECT_EQ(button->text(), "저장");

    // "사용자" without a file: the notice, everything visible, the chooser open.
    user->click();
    // An ASSERT, because the next line reads the first element and would go out of range on an
    // empty list.
    ASSERT_EQ(rec.shown.size(), 1);
    EXPECT_TRUE(rec.shown[0].startsWith("등록된 사용자 형식이 없습니다.\n\n표 왼쪽 상단 열의"));
    EXPECT_TRUE(g->isBandVisible(1));
    ASSERT_NE(g->customizationPopup(), nullptr);
    EXPECT_TRUE(g->customizationPopup()->isVisible());
    g->customizationPopup()->hide();
    EXPECT_EQ(button->text(), "저장");

    // Saving asks; No keeps everything as it is.
    g->setColumnVisible("cu_saupcode", false);
    rec.answer = false;
    button->click();
    EXPECT_EQ(rec.asked, QStringList({"변경한 사용자 형식을 저장하겠습니까?"}));
    EXPECT_FALSE(QFileInfo::exists(path));
    rec.answer = true;
    button->click();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(user->isChecked());
    // The button's caption follows the file: it offers saving while there is none and removal once
    // one exists, so the same click later takes the other path.
    EXPECT_EQ(button->text(), "제거");

    // A new window starts in "사용자" with the file's layout.
    {
        QWidget second;
        auto *s2 = new QRadioButton(&second);
        auto *u2 = new QRadioButton(&second);
        auto *b2 = new QPushButton(&second);
        // Starts on the basic choice, so finding u2 checked after show() proves that the existing
        // file made the switch.
        s2->setChecked(true);
        auto *g2 = new Grid(customerColumns(true), customerBands(), &second);
        ReportLayout r2(g2, path, {s2, u2, b2, nullptr}, {1}, rec.messages());
        r2.show();
        EXPECT_TRUE(u2->isChecked());
        EXPECT_FALSE(g2->isColumnVisible("cu_saupcode"));
        EXPECT_TRUE(g2->isBandVisible(1));
        EXPECT_EQ(g2->indicatorStyle().background, QColor(Qt::white));
        EXPECT_EQ(b2->text(), "제거");
    }

    // Removing asks, deletes, and falls back to "기본".
    rec.asked.clear();
    button->click();
    EXPECT_EQ(rec.asked, QStringList({"등록된 사용자 형식을 제거하겠습니까?"}));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(simple->isChecked());
    EXPECT_TRUE(g->isColumnVisible("cu_saupcode"));
    EXPECT_FALSE(g->isBandVisible(1));
    EXPECT_EQ(button->text(), "저장");
}

TEST(GridLayout, DividerHeightsFromUserIni)
{
    QTemporaryDir dir;
    kovantu::ini::IniFile ini(dir.filePath("User.ini"));
    ini.setValue("Splitter", "DealManagement", "300");
    ini.setValue("Splitter", "TaxManagement", "");
    ASSERT_TRUE(ini.save());

    // Three cases: a stored number is used as it is (300), an empty entry gives the default for
    // that name (170), and so does a missing entry (208).
    SplitterPositions positions(ini);
    EXPECT_EQ(positions.height("DealManagement"), 300);
    EXPECT_EQ(positions.height("TaxManagement"), 170); // empty: the default
    EXPECT_EQ(positions.height("EstimateManagement"), 208);
    EXPECT_EQ(SplitterPositions::defaultHeight("PeriodManagement"), 88);
    EXPECT_EQ(SplitterPositions::defaultHeight("TaxEManagement"), 170);
    EXPECT_EQ(SplitterPositions::defaultHeight("OrderManagement"), 208);

    QSplitter splitter(Qt::Vertical);
    auto *pnl_list = new QWidget(&splitter);
    pnl_list->setObjectName("pnl_list");
    new QWidget(&splitter);
    splitter.resize(400, 600);
    splitter.show();
    Recorder rec;
    SplitterKeeper keeper(&splitter, pnl_list, "DealManagement", &ini, rec.messages());
    keeper.apply();
    EXPECT_EQ(pnl_list->height(), 300);
    splitter.resize(400, 700); // the list panel keeps its height when the window grows
    EXPECT_EQ(pnl_list->height(), 300);

    // Dropping the divider asks; Yes stores the present height.
    QSplitterHandle *handle = splitter.handle(1);
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, start + QPoint(0, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, 40));
    ASSERT_EQ(rec.asked, QStringList({"변경된 가름 선의 위치를 저장하겠습니까?"}));
    // The drag moved the divider down by 40, so the panel went from 300 to 340.
    EXPECT_EQ(pnl_list->height(), 340);
    // A second IniFile reads the disk again, which shows that the height was written out and not
    // just kept in memory.
    kovantu::ini::IniFile reread(dir.filePath("User.ini"));
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.value("Splitter", "DealManagement"), "340");

    // A refused drop leaves the file alone: the panel is set to 250 and dropped() is called
    // directly, yet the stored value remains 340.
    rec.answer = false;
    keeper.setPanelHeight(250);
    keeper.dropped();
    reread.load();
    EXPECT_EQ(reread.value("Splitter", "DealManagement"), "340");

    // The empty entry again, this time through a keeper: apply() moves the panel from its present
    // height to the default of 170.
    SplitterKeeper empty(&splitter, pnl_list, "TaxManagement", &ini, rec.messages());
    empty.apply();
    EXPECT_EQ(pnl_list->height(), 170);
}
