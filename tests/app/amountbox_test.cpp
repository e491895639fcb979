// The amount and quantity box every window uses: only typing changes it, a number it cannot hold
// is refused with a sentence, and every window of the program makes its amount boxes of it.

#include "app/amountbox.h"
#include "platform/grid/grid.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "app/settingswindow.h"
#include "books/accounttitle.h"
#include "books/books.h"
#include "deals/entry/deal.h"
#include "deals/ledgers/dealmanagement.h"
#include "masters/customers/customer.h"
#include "masters/products/product.h"
#include "support/boxanswerer.h"
#include "support/testdb.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using app::AmountBox;

namespace {

class Box : public ::testing::Test {
protected:
    Box()
    {
        auto *l = new QVBoxLayout(&window);
        other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        box = new AmountBox(&window);
        l->addWidget(other);
        l->addWidget(box);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Types as a user does: into the box with its text selected.
    void type(const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // A wheel turn over the box; whether the box kept the event for itself.
    bool wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at = box->rect().center();
        QWheelEvent e(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &e);
        return e.isAccepted();
    }

    QWidget window;
    QWidget *other = nullptr;
    AmountBox *box = nullptr;
};

TEST_F(Box, NoWheelKeyOrButtonStepsIt)
{
    EXPECT_EQ(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
    box->setValue(6300);
    other->setFocus();
    QSignalSpy changed(box, &QDoubleSpinBox::valueChanged);
    // A wheel over a box that has no focus neither steps it nor takes the focus, and is left
    // for the window beneath to scroll.
    for (const auto &[delta, modifiers] : {std::pair{120, Qt::NoModifier}, std::pair{-120, Qt::NoModifier},
                                           std::pair{-360, Qt::ControlModifier}}) {
        EXPECT_FALSE(wheel(delta, modifiers)) << delta;
        EXPECT_EQ(box->value(), 6300) << delta;
    }
    EXPECT_NE(QApplication::focusWidget(), box);
    // With the focus: neither the wheel nor the step keys change it.
    box->setFocus();
    EXPECT_FALSE(wheel(120));
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
        QTest::keyClick(box, k);
    box->stepBy(5);
    EXPECT_EQ(box->value(), 6300);
    EXPECT_EQ(box->text(), QStringLiteral("6,300"));
    EXPECT_EQ(changed.count(), 0);
    // Typing does change it, at each key as before.
    type(QStringLiteral("909"));
    EXPECT_EQ(box->value(), 909);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(Box, AnEmptiedBoxHoldsZero)
{
    box->setValue(700);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    other->setFocus();
    EXPECT_EQ(box->value(), 0);
    EXPECT_EQ(box->text(), QStringLiteral("0"));
}

// A number beyond what the box holds is refused in a sentence naming the limit, and the box
// shows what it held before the typing; a number within reach is taken.
TEST_F(Box, ANumberItCannotHoldIsRefusedAndTheOldValueStays)
{
    const QString largest = QStringLiteral("입력할 수 있는 가장 큰 수는 9,999,999,999,999입니다.");
    const QString smallest = QStringLiteral("입력할 수 있는 가장 작은 수는 -9,999,999,999,999입니다.");
    const struct {
        const char *typed;
        double minimum, maximum;
        QStringList said;
        double value;
    } cases[] = {
        {"99999999999999", -app::kLargestAmount, app::kLargestAmount, {largest}, 1000},
        {"-99999999999999", -app::kLargestAmount, app::kLargestAmount, {smallest}, 1000},
        {"9999999999999", -app::kLargestAmount, app::kLargestAmount, {}, 9999999999999},
        {"-9999999999999", -app::kLargestAmount, app::kLargestAmount, {}, -9999999999999},
        // A box of a wider range still holds 13 digits at most.
        {"10000000000000", -1e13, 1e13, {largest}, 1000},
        // A box of a narrow range names its own limits.
        {"8", -9, 7, {QStringLiteral("입력할 수 있는 가장 큰 수는 7입니다.")}, 1000},
        {"-10", -9, 7, {QStringLiteral("입력할 수 있는 가장 작은 수는 -9입니다.")}, 1000},
        {"-9", -9, 7, {}, -9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        box->setRange(c.minimum, c.maximum);
        box->setValue(c.maximum >= 1000 ? 1000 : c.maximum);
        const double before = box->value();
        other->setFocus();
        test::BoxAnswerer boxes;
        type(QLatin1String(c.typed));
        EXPECT_EQ(boxes.texts(), c.said);
        EXPECT_EQ(box->value(), c.said.isEmpty() ? c.value : before);
    }
}

TEST_F(Box, APastedNumberItCannotHoldIsRefusedToo)
{
    box->setValue(1000);
    QApplication::clipboard()->setText(QStringLiteral("99,999,999,999,999"));
    box->setFocus();
    box->selectAll();
    test::BoxAnswerer boxes;
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("입력할 수 있는 가장 큰 수는 9,999,999,999,999입니다.")});
    EXPECT_EQ(box->value(), 1000);
    // A programme's own value beyond the limit is no typing: nothing is said.
    boxes.shown.clear();
    box->setRange(-1e13, 1e13);
    box->setValue(1e13);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Box, ItIsWideEnoughForThirteenDigitsWithSeparators)
{
    const QFontMetrics fm(box->font());
    EXPECT_GE(box->sizeHint().width(), fm.horizontalAdvance(QStringLiteral("-9,999,999,999,999")));
    EXPECT_GE(box->minimumSizeHint().width(), fm.horizontalAdvance(QStringLiteral("-9,999,999,999,999")));
    EXPECT_GT(grid::amountColumnWidth(box->font()), app::amountTextWidth(box->font()));
}

// Every window that has amount or quantity boxes makes them of the one box: a wheel or a step key
// on any of them changes nothing. (Date boxes are no amounts.)
TEST(EveryWindow, MakesItsNumberBoxesOfTheAmountBox)
{
    test::TestDatabase t;
    QTemporaryDir home;
    const app::ProgramFolder folder(home.path());
    app::Tdbmdl_f dm;
    dm.FDConnection1.open(t.settings());
    dm.InfoSetting();
    app::callerTags.DealOpenMode.clear(); // an empty deal entry
    const std::vector<std::pair<const char *, std::function<std::unique_ptr<QWidget>()>>> windows{
        {"settings", [&] { return std::make_unique<app::TSetting_f>(dm, folder); }},
        {"customers", [&] { return std::make_unique<app::Tcustomer_f>(dm, folder); }},
        {"products", [&] { return std::make_unique<app::TProduct_f>(dm, folder); }},
        {"books", [&] { return std::make_unique<app::TBooks_f>(dm, folder); }},
        {"titles", [&] { return std::make_unique<app::TAccountTitle_f>(dm, folder); }},
        {"deal entry", [&] { return std::make_unique<app::TDeal_f>(dm, folder); }},
        {"ledger by customer",
         [&] { return std::make_unique<ledgers::TDealManagement_f>(dm, folder, QDate(2024, 3, 5)); }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> w = make();
        w->show();
        QApplication::processEvents();
        int boxes = 0;
        for (QAbstractSpinBox *s : w->findChildren<QAbstractSpinBox *>()) {
            if (qobject_cast<QDateTimeEdit *>(s))
                continue;
            SCOPED_TRACE(s->objectName().toStdString());
            ++boxes;
            auto *amount = qobject_cast<AmountBox *>(s);
            ASSERT_NE(amount, nullptr) << "a number box of its own";
            // As when the window lets the user edit (a register's panel is locked until 수정).
            for (QWidget *p = amount; p; p = p->parentWidget())
                p->setEnabled(true);
            amount->setValue(std::clamp(6300.0, amount->minimum(), amount->maximum()));
            const double before = amount->value();
            const QPointF at = amount->rect().center();
            QWheelEvent e(at, amount->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(amount, &e);
            EXPECT_FALSE(e.isAccepted());
            for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp})
                QTest::keyClick(amount, k);
            EXPECT_EQ(amount->value(), before);
            if (amount->isVisibleTo(w.get())) {
                EXPECT_GE(amount->width(), amount->sizeHint().width()) << "wide enough for its largest value";
            }
        }
        EXPECT_GT(boxes, 0);
    }
}

} // namespace
