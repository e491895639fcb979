/*
 * Each test starts from a fresh fixture whose constructor fills the database and sets the
 * program-wide open mode. The test then calls open() to build a form over dm and folder, drives it
 * with type(), enter(), key() or typeLine(), and checks the outcome through w(), focused() and
 * count(). Apart from the constructor, settings(), count() and storeDocument(), the helpers work
 * on window, and those that dereference it need open() to have run. storeDocument() puts the same
 * document in the tables and in a fake list, so that a form can be opened on an existing record.
 */
#pragma once

// A test database with one customer and one product, an estimate or purchase-order entry form
// opened over it as its opener leaves it, and the helpers that type into the form.

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "deals/entry/fakeopeners.h"
#include "deals/entry/lineentry.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "quotes/quoteentry.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QString itself, which these macros supply when Qt is built with one. Failed comparisons then
// show readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kovantu::test {

class QuoteFixture : public ::testing::Test {
protected:
    QuoteFixture()
    {
        // The connection has to be open before anything else here, because settings() and the
        // inserts below all run SQL through it.
        dm.FDConnection1.open(t.settings());
        settings("ki_prbarcode = '사용함', ki_pr_where = '제품', ki_sosu_su = '0', ki_sosu_dan = '0', "
                 "ki_total_handle = '반올림', ki_vat_handle = '반올림', ki_vat_order = '제품', "
                 "ki_maechul_dan = '등록단가', ku_msg1 = '견적 유효기간 30일', bi_msg1 = '납기 엄수'");
        folder = std::make_unique<app::ProgramFolder>(home.path());
        customer = addCustomer(db(), QStringLiteral("C1"), 0);
        // The row from addCustomer() is completed here; the product below gets three different
        // prices (1000, 850, 600), so a test can tell which column a value came from.
        db::exec(db(), QStringLiteral("update customer set cu_nick = '한빛상사', cu_name = '한빛상사', cu_class = 'C', "
                                      "cu_tax = 'O', cu_tel1 = '02-123-4567' where cu_no = :c"),
                 {{"c", customer}});
        product = addProduct(db(), QStringLiteral("P1"), 0);
        db::exec(db(), QStringLiteral("update product set pr_pummyung = '볼트', pr_gukuk = 'M8', pr_danwi = 'EA', "
                                      "pr_outprice = 1000, pr_outprice_c = 850, pr_inprice = 600, pr_tex = 'I', "
                                      "pr_barcode = '8801' where pr_no = :p"),
                 {{"p", product}});
        app::callerTags.DocOpenMode = QStringLiteral("ins");
    }
    ~QuoteFixture() override
    {
        // The form goes first, while the hooks, dm and folder it may use still exist. The two
        // resets after it clear state that outlives the fixture, so callbacks set by one test
        // don't reach the next.
        window.reset();
        app::productChooserOpener() = nullptr;
        quotes::quotePrintHooks() = {};
    }

    db::Database &db() { return dm.FDConnection1; }
    // Takes a comma-separated list of SQL assignments, pasted in as it stands. There is no where
    // clause, so every row of myinfo changes, and InfoSetting() runs afterwards so that dm follows
    // the table.
    void settings(const char *assignments)
    {
        db::exec(db(), QStringLiteral("update myinfo set ") + QString::fromUtf8(assignments));
        dm.InfoSetting();
    }
    int count(const QString &sql, const db::Params &p = {}) { return db::scalarInt(db(), sql, p); }

    template <typename Form = quotes::TEstimate_f>
    quotes::TQuoteEntry &open(const QString &mode = QStringLiteral("ins"))
    {
        // Without this reset the old form would live until the assignment below, after the new one
        // was constructed. References and widget pointers from an earlier open() are dead from
        // here on.
        window.reset();
        // Set before construction, so that the mode is already in place when the form's
        // constructor runs.
        app::callerTags.DocOpenMode = mode;
        window = std::make_unique<Form>(dm, *folder);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    // A missing name or a wrong T records a test failure but still returns null, so a caller that
    // dereferences the result crashes after the message.
    template <typename T = QWidget>
    T *w(const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void activate()
    {
        // Does nothing if there is no form, or if it is hidden or already active; otherwise it
        // waits until the window has activation back, for example after another window took it.
        if (window && window->isVisible() && !window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
    }
    // Types as a user does; Hangul goes in as the input method puts it.
    void type(QWidget *box, const QString &text)
    {
        activate();
        box->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(box)) {
            // Selecting everything makes the new text replace the old. An empty text sends no
            // keys, so the old contents stay.
            e->selectAll();
            // One character above 0x7F sends the whole text through insert(): "볼트 M8" goes in at
            // once without key events, while "P1" is typed key by key.
            if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; })) {
                e->insert(text);
                return;
            }
        } else if (auto *s = qobject_cast<QAbstractSpinBox *>(box)) {
            s->selectAll();
        }
        QTest::keyClicks(box, text);
    }
    void enter(QWidget *box)
    {
        // Unlike type(), this leaves focus alone and sends Return straight to the box.
        activate();
        QTest::keyClick(box, Qt::Key_Return);
    }
    void key(QKeyCombination k)
    {
        activate();
        // The key goes to whichever widget holds focus in the form, or to the form itself if none
        // does, so the result depends on what the previous step focused.
        QWidget *f = window->focusWidget();
        QTest::keyClick(f ? f : window.get(), k.key(), k.keyboardModifiers());
    }
    QWidget *focused() { return window->focusWidget(); }

    // A product typed by hand (cb_pummyung), its quantity, price and tax choice, saved with F3.
    void typeLine(const QString &name, const QString &su, const QString &dan, int tax = 0)
    {
        window->findChild<QCheckBox *>(QStringLiteral("cb_pummyung"))->setChecked(true);
        type(w("edt_pummyung"), name);
        // Setting the index in code emits currentIndexChanged but not activated, unlike a choice
        // made by the user.
        w<QComboBox>("cmb_tax")->setCurrentIndex(tax);
        type(w("ced_salesu"), su);
        type(w("ced_saledan"), dan);
        key(Qt::Key_F3);
    }

    // A stored estimate or order of `n` lines as the list shows it: written straight into the
    // tables and handed to the fake list as its focused row.
    int storeDocument(const quotes::QuoteSide &side, FakeQuoteList &list, int n, const QString &headerState = "N",
                      const QString &lineState = "N")
    {
        // The side supplies the table name and column prefix, so one statement serves both
        // document kinds. The literals here are repeated in list.document below; change both
        // together.
        const int key = db::insertReturningKey(
            db(),
            QStringLiteral("insert into %1 (%2date, %2delivery, %2cu_no, %2cucode, %2susin, %2reference, %2tel, %2fax, "
                           "%2da_no, %2dacode, %2damdang, %2handphon, %2mail, %2gum, %2msg1, %2msg2, %2msg3, %2msg4, "
                           "%2state) values ('2025-03-01', '2025-03-10', :cu, 'C1', '한빛상사', '김과장', '02-1', "
                           "'02-2', 0, '', '박대리', '010-1', 'p@x.kr', 12345, 'm1', 'm2', 'm3', 'm4', :state)")
                .arg(side.header, side.h),
            side.key(), {{"cu", customer}, {"state", headerState}});
        list.SelectNO = key;
        list.cu_no = customer;
        list.document = {};
        list.document.cucode = QStringLiteral("C1");
        list.document.susin = QStringLiteral("한빛상사");
        list.document.date = QStringLiteral("2025-03-01");
        list.document.delivery = QStringLiteral("2025-03-10");
        list.document.kind = side.estimate ? QStringLiteral("견적서") : QString();
        list.document.reference = QStringLiteral("김과장");
        list.document.tel = QStringLiteral("02-1");
        list.document.fax = QStringLiteral("02-2");
        list.document.msg1 = QStringLiteral("m1");
        list.document.msg2 = QStringLiteral("m2");
        list.document.msg3 = QStringLiteral("m3");
        list.document.msg4 = QStringLiteral("m4");
        // A fixed figure, not the total of the lines: with n = 3 the line sums are 100 + 200 + 300
        // = 600, yet the amount stays 12345.
        list.document.amount = 12345;
        list.document.employee = app::QuoteEmployee{0, {}, QStringLiteral("박대리"), QStringLiteral("010-1"),
                                                    QStringLiteral("p@x.kr")};
        // Lets a test pass the same list again without keeping lines of the previous document.
        list.lines.clear();
        for (int i = 0; i < n; ++i) {
            app::QuoteLine l;
            l.code = QStringLiteral("P1");
            l.pummyung = QStringLiteral("볼트 %1").arg(i + 1);
            // Quantities rise with the line so that lines can be told apart: the second has
            // quantity 2, price 100 and sum 200, with tax 0 in the table.
            l.su = i + 1;
            l.dan = 100;
            l.gum = 100 * (i + 1);
            l.sum = 100 * (i + 1);
            l.prvat = QStringLiteral("N");
            l.prno = product;
            l.bigo = QStringLiteral("비고%1").arg(i + 1);
            // The table stores the raw state letter while the list carries the word: "Y" becomes
            // 완료 and any other value 안함. Only "Y" also gets a delivery date. headerState reaches
            // the table alone.
            l.state = lineState == QLatin1String("Y") ? QStringLiteral("완료") : QStringLiteral("안함");
            l.nabdate = lineState == QLatin1String("Y") ? QStringLiteral("2025-03-05") : QString();
            // The header key obtained above ties the line to its document, and the line's own new
            // key is kept in l.no, so the list entry points at a real row.
            l.no = db::insertReturningKey(
                db(),
                QStringLiteral("insert into %1 (%2dno, %2date, %2pr_no, %2prcode, %2pummyung, %2su, %2dan, %2salegum, "
                               "%2salevat, %2salesum, %2vat, %2message, %2state, %2nab_date) values (:dno, "
                               "'2025-03-01', :pr, 'P1', :name, :su, 100, :sum, 0, :sum, 'N', :note, :state, :nab)")
                    .arg(side.detail, side.d),
                side.dc("no"),
                {{"dno", key},
                 {"pr", product},
                 {"name", l.pummyung},
                 {"su", l.su},
                 {"sum", l.sum},
                 {"note", l.bigo},
                 {"state", lineState},
                 {"nab", l.nabdate}});
            list.lines.push_back(l);
        }
        return key;
    }

    // Members are destroyed in reverse order, so the database declared first outlasts dm, and
    // window, declared last, goes before everything it was built on. Keep this order when adding
    // members.
    TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    int customer = 0, product = 0;
    std::unique_ptr<quotes::TQuoteEntry> window;
};

} // namespace kovantu::test
