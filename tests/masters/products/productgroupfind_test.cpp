/*
 * Exercises the product group picker against a test database, checking which groups it lists and
 * what it writes back. Groups are inserted straight into pr_bunryu, and a fake register stands
 * where the chosen name and key should land. The picker is either opened through the installed
 * hook, which blocks until it closes, or built directly and shown, so its actions can be triggered
 * from the test body. The caller tag and the window hooks are global, so the fixture resets them
 * around each test. A change to the sort setting in myinfo is followed by InfoSetting() before the
 * next listing.
 */
#include "masters/products/productgroupfind.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "masters/products/productgroup.h"
#include "masters/products/producthooks.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace kovantu;
using app::TProductGroupFind_f;

namespace {

const QString F_CODE = QStringLiteral("pfGrid1TV1code");

// Stands in for the product register: its group box, its purchase price and the form
// variables a picker sets.
class FakeProductRegister : public QWidget, public app::PickTarget {
public:
    FakeProductRegister()
    {
        auto *layout = new QVBoxLayout(this);
        // The "?" is a sentinel: a test that still finds it knows that no group name was written
        // here.
        edt_bunryu = new QLineEdit(QStringLiteral("?"), this);
        edt_bunryu->setObjectName(QStringLiteral("edt_bunryu"));
        ced_inprice = new QDoubleSpinBox(this);
        ced_inprice->setObjectName(QStringLiteral("ced_inprice"));
        layout->addWidget(edt_bunryu);
        layout->addWidget(ced_inprice);
        // Registers this widget under the register's name, so even a picker built without the hook
        // has a target it could write to. The checks that nothing was written depend on that.
        app::setPickWindow(QStringLiteral("TProduct_f"), this);
    }
    void setFormValue(const QString &name, const QVariant &value) override { values[name] = value; }
    void callMethod(const QString &name) override { calls << name; }

    QLineEdit *edt_bunryu;
    QDoubleSpinBox *ced_inprice;
    std::map<QString, QVariant> values;
    QStringList calls;
};

class GroupPicker : public ::testing::Test {
protected:
    GroupPicker()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // Has to come before the update below, because db() hands out this same connection.
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // Code order is the starting point for each test. The setting is stored first and then
        // loaded by InfoSetting().
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순'"));
        dm.InfoSetting();
        app::callerTags = {};
    }
    ~GroupPicker() override
    {
        // The hooks were installed with this fixture's dm and folder. Clearing them here, before
        // the members are destroyed, leaves no hook behind that refers to them.
        app::callerTags = {};
        app::productWindowHooks() = {};
    }
    db::Database &db() { return dm.FDConnection1; }
    int addGroup(const QString &code, const QString &name)
    {
        // Returns the generated pb_no, the key a picker is expected to hand over as PbNo.
        return db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values (:c, :n)"),
                                      QStringLiteral("pb_no"), {{"c", code}, {"n", name}});
    }
    // Collects the codes in display order, so a comparison checks both the filter and the sorting.
    static QStringList listed(const TProductGroupFind_f &p)
    {
        QStringList codes;
        for (int r : p.pfGrid1->filteredRecords())
            codes << p.pfGrid1->value(r, F_CODE).toString();
        return codes;
    }
    // Opens the picker through the register's hook, hands it to `inside` while it is shown,
    // and runs it until it closes.
    void runThroughHook(const QString &typed, const std::function<void(TProductGroupFind_f &)> &inside)
    {
        app::installProductGroupHooks(dm, *folder);
        // Queued before the hook is called, since that call does not return until the picker
        // closes. The timer then fires inside the picker's own event loop, while the locals
        // captured by reference are still alive.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TProductGroupFind_f *>(w); p && p->isVisible()) {
                    inside(*p);
                    // A picker left open by `inside` would keep the hook call below from
                    // returning.
                    if (p->isVisible())
                        p->reject();
                    return;
                }
            ADD_FAILURE() << "the picker did not open";
        });
        app::productWindowHooks().groupFind(&target, typed);
    }

    // Members are destroyed in reverse order, so the test database outlives dm and its connection.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    FakeProductRegister target;
};

// Of the four groups, 식품 and 음식료 contain 식 in their names. The first is current on opening, so one
// Down moves to 음식료 and Return picks it and closes the picker.
TEST_F(GroupPicker, TypedTextListsTheGroupsContainingItAndEnterWritesNameAndKey)
{
    addGroup(QStringLiteral("0001"), QStringLiteral("식품"));
    const int drinks = addGroup(QStringLiteral("0002"), QStringLiteral("음식료"));
    addGroup(QStringLiteral("0003"), QStringLiteral("잡화"));
    addGroup(QStringLiteral("식01"), QStringLiteral("문구")); // a code holding the text is not searched
    target.show();
    QStringList shown;
    runThroughHook(QStringLiteral("식"), [&](TProductGroupFind_f &p) {
        EXPECT_EQ(p.windowTitle(), QStringLiteral("제품 대분류 찾기"));
        EXPECT_EQ(p.edt_find->text(), QStringLiteral("식"));
        shown = listed(p);
        EXPECT_EQ(p.pfGrid1->currentRecord(), p.pfGrid1->filteredRecords().front());
        QTest::keyClick(p.pfGrid1->view(), Qt::Key_Down);
        QTest::keyClick(p.pfGrid1->view(), Qt::Key_Return);
        EXPECT_FALSE(p.isVisible());
        EXPECT_EQ(p.pg_SelLine, p.pfGrid1->currentRecord());
    });
    EXPECT_EQ(shown, (QStringList{"0001", "0002"}));
    // The fixture cleared the tag, so this value was set on the way through the hook.
    EXPECT_EQ(app::callerTags.ProductGroupFindCaller, QStringLiteral("product"));
    // Indexing a name that was not set adds an empty value, which reads as 0 instead of failing.
    EXPECT_EQ(target.values[QStringLiteral("PbNo")].toInt(), drinks);
    EXPECT_EQ(target.edt_bunryu->text(), QStringLiteral("음식료")); // the name, not the code
    // focusWidget() gives the child that last received setFocus(), even when the window is not
    // active.
    EXPECT_EQ(target.focusWidget(), target.ced_inprice);
}

TEST_F(GroupPicker, TheGroupHookOpensTheRegisterOverTheCaller)
{
    app::installProductGroupHooks(dm, *folder);
    QWidget *opened = nullptr;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<app::TProductGroup_f *>(w); r && r->isVisible()) {
                // The parent is noted before the register is closed. If no register appears,
                // opened stays null and the final check fails.
                opened = r->parentWidget();
                r->reject();
            }
    });
    app::productWindowHooks().groupRegister(&target);
    EXPECT_EQ(opened, &target);
}

TEST_F(GroupPicker, WildcardsMatchLiterallyAndAnEmptyTextListsEveryGroupInTheSettingsOrder)
{
    addGroup(QStringLiteral("0001"), QStringLiteral("잡화"));
    addGroup(QStringLiteral("0002"), QStringLiteral("100% 면"));
    addGroup(QStringLiteral("0003"), QStringLiteral("A_B"));
    addGroup(QStringLiteral("0004"), QStringLiteral("AxB"));
    TProductGroupFind_f p(dm, *folder);
    p.show();
    QApplication::processEvents();
    EXPECT_EQ(listed(p), (QStringList{"0001", "0002", "0003", "0004"}));
    // Taken as LIKE patterns, "%" and "_" would match all four names and "a_b" would match AxB
    // too. That "a_b" finds A_B also shows that case is ignored.
    for (auto [text, codes] : {std::pair{"%", QStringList{"0002"}}, std::pair{"_", QStringList{"0003"}},
                               std::pair{"a_b", QStringList{"0003"}}}) {
        SCOPED_TRACE(text);
        p.edt_find->setText(QString::fromUtf8(text));
        p.acFiindPart->trigger();
        EXPECT_EQ(listed(p), codes);
    }
    // Switches to name order, giving 100% 면, A_B, AxB, 잡화. The search text was last set to "a_b",
    // yet acFindAll lists all four groups.
    db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '제품순'"));
    dm.InfoSetting();
    p.acFindAll->trigger();
    EXPECT_EQ(listed(p), (QStringList{"0002", "0003", "0004", "0001"}));
    p.resize(440, 300);
    EXPECT_TRUE(p.grab().save(test::screenshotPath("productgroupfind.png")));
}

TEST_F(GroupPicker, OtherTagsAnEmptyListOrClosingWriteNothing)
{
    addGroup(QStringLiteral("0001"), QStringLiteral("식품"));
    {
        SCOPED_TRACE("another tag");
        app::callerTags.ProductGroupFindCaller = QStringLiteral("other");
        TProductGroupFind_f p(dm, *folder);
        p.show();
        QApplication::processEvents();
        // Choosing under a foreign tag still closes the picker, but the registered target keeps
        // its "?" and receives no form value.
        p.acChoice->trigger();
        EXPECT_FALSE(p.isVisible());
        EXPECT_EQ(target.edt_bunryu->text(), QStringLiteral("?"));
        EXPECT_TRUE(target.values.empty());
    }
    {
        SCOPED_TRACE("an empty list stays open");
        app::callerTags.ProductGroupFindCaller = QStringLiteral("product");
        TProductGroupFind_f p(dm, *folder);
        // Set before the picker is shown, so the first listing is already filtered by it and comes
        // up empty without a search being triggered.
        p.edt_find->setText(QStringLiteral("없는"));
        p.show();
        QApplication::processEvents();
        EXPECT_EQ(p.pfGrid1->recordCount(), 0);
        // The tag is "product" here, so the missing record alone keeps the choice from writing and
        // from closing the picker.
        p.acChoice->trigger();
        EXPECT_TRUE(p.isVisible());
        p.acExit->trigger();
        EXPECT_FALSE(p.isVisible());
        EXPECT_TRUE(target.values.empty());
    }
}

TEST_F(GroupPicker, LayoutIsKeptInItsOwnFile)
{
    addGroup(QStringLiteral("0001"), QStringLiteral("식품"));
    const QString path = folder->filePath(QStringLiteral("TableConf/ProductGroupFind.ini"));
    {
        // The inner scope destroys this picker before the next one is built, so the width found
        // later can only have come from the saved file.
        TProductGroupFind_f p(dm, *folder);
        EXPECT_EQ(p.layoutPath(), path);
        p.show();
        QApplication::processEvents();
        p.pfGrid1->setColumnWidth(QStringLiteral("pfGrid1TV1name"), 321);
        p.acSettingSave->trigger();
        EXPECT_TRUE(QFile::exists(path));
    }
    TProductGroupFind_f again(dm, *folder);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.pfGrid1->columnWidth(QStringLiteral("pfGrid1TV1name")), 321);
    // Must exist before the action is triggered, because resetting the layout shows one message
    // box that has to be answered.
    test::BoxAnswerer boxes;
    again.acSettingOriginal->trigger();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(boxes.texts().size(), 1);
}

} // namespace
