// The road-name address search against a local HTTPS server answering with recorded replies,
// and its write-back into the window the caller tag names.
#include "web/postsearch.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/mainmenu.h"
#include "app/picking.h"
#include "app/settingswindow.h"
#include "masters/customers/customer.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/http/http.h"
#include "support/httpsserver.h"
#include "platform/ini/inifile.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/testdb.h"
#include "web/modal.h"
#include "web/windows.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace kovantu;
using namespace kovantu::test;
using web::Tpost_f;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The three records list their fields in different orders: zipNo comes last, first and in the
// middle, and only the first record has an engAddr. A parser that goes by position instead of by
// element name would put values in the wrong columns.
const QByteArray kThreeAddresses = R"(<?xml version="1.0" encoding="UTF-8"?>
<results>
  <common><totalCount>3</totalCount><currentPage>1</currentPage><countPerPage>50</countPerPage>
    <errorCode>0</errorCode><errorMessage>정상</errorMessage></common>
  <juso><roadAddr>서울특별시 종로구 세종대로 209 (세종로)</roadAddr><jibunAddr>서울특별시 종로구 세종로 1-91</jibunAddr>
    <engAddr>209 Sejong-daero</engAddr><zipNo>03171</zipNo></juso>
  <juso><zipNo>04524</zipNo><roadAddr>서울특별시 중구 세종대로 110 (태평로1가)</roadAddr>
    <jibunAddr>서울특별시 중구 태평로1가 31</jibunAddr></juso>
  <juso><roadAddr>세종특별자치시 한누리대로 2130</roadAddr><zipNo>30151</zipNo><jibunAddr>세종특별자치시 보람동 680</jibunAddr></juso>
</results>)";

// The service reports its own errors with HTTP 200 and a body without juso elements, so as a
// transfer this reply counts as a success.
const QByteArray kServiceError = R"(<?xml version="1.0" encoding="UTF-8"?>
<results><common><totalCount>0</totalCount><errorCode>E0001</errorCode>
<errorMessage>승인되지 않은 KEY 입니다.</errorMessage></common></results>)";

// A window of the ledger's shape, registered as the ledger's pick window.
struct FakeLedger : QWidget {
    // Each edit starts as "old", so a test can tell an edit that was left alone from one that was
    // filled or blanked. The object names are the only handle on these edits, here and for the
    // write-back.
    FakeLedger()
    {
        for (const char *name : {"edt_cpost", "edt_cadd1", "edt_cadd2"}) {
            auto *e = new QLineEdit(QStringLiteral("old"), this);
            e->setObjectName(QLatin1String(name));
        }
        // Caller tag "5" leads to the window registered under this name, so a test that expects a
        // write-back into the ledger needs a FakeLedger alive before the choice is made.
        app::setPickWindow(QStringLiteral("TDealManagement_f"), this);
    }
    // The name has to be one of the three set in the constructor; for another name findChild gives
    // null, which is dereferenced here.
    QString text(const char *name) const { return findChild<QLineEdit *>(QLatin1String(name))->text(); }
};

// Every test gets its own server, settings folder and reply. The HTTP options and the caller tags
// belong to the whole process, so SetUp sets them and TearDown puts them back to their defaults.
class AddressSearch : public ::testing::Test {
protected:
    // The environment variables are cleared so that values from the shell running the tests play
    // no part. The client is given the CA file of the local server, since no system store knows
    // that certificate, and a timeout of 2 seconds, which has to stay below the 4 seconds the
    // handler sleeps when status is 0.
    void SetUp() override
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        qunsetenv("KOVANTU_ADDRESS_API_HOST");
        qunsetenv("KOVANTU_ADDRESS_API_KEY");
        useService(server.base(), kKey);
        http::defaultOptions().caFile = server.caFile();
        http::defaultOptions().timeoutSeconds = 2;
        app::callerTags = {};
    }
    void TearDown() override
    {
        http::defaultOptions() = {};
        app::callerTags = {};
    }

    // Writes host and key to the user ini, so it has to run before the search that should use
    // them. The file is loaded first, and a second call in a test therefore changes what SetUp
    // saved. A failed ASSERT here leaves only this helper, not the test that called it.
    void useService(const QString &host, const QString &key)
    {
        ini::IniFile ini(folder.userIniPath());
        ini.load();
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("AddressApiHost"), host);
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("AddressApiKey"), key);
        ASSERT_TRUE(ini.save());
    }

    // Types the text, presses "찾기" and gives the grid's rows as "post|doro|dong".
    static QStringList search(Tpost_f &form, const QString &text)
    {
        // The click runs the search to its end, time-out and message box included, before it
        // returns, so the rows can be read straight afterwards without spinning an event loop.
        form.edt_find->setText(text);
        form.btn_find->click();
        return rows(form);
    }
    // Reads the grid's records by column name, so the result doesn't depend on the order of the
    // columns on screen. An empty grid gives an empty list.
    static QStringList rows(const Tpost_f &form)
    {
        QStringList shown;
        for (int r = 0; r < form.poGrid1->recordCount(); ++r)
            shown << QStringList{form.poGrid1->value(r, QStringLiteral("post")).toString(),
                                 form.poGrid1->value(r, QStringLiteral("doro")).toString(),
                                 form.poGrid1->value(r, QStringLiteral("dong")).toString()}
                         .join(QLatin1Char('|'));
        return shown;
    }

    // Holds "+", "/", "=", "&" and a Korean letter, which all have to be percent-encoded to come
    // through a query string unchanged.
    const QString kKey = u("U01TX0FVVEgyMDI0+/=&키");
    // reply and status are read anew for each request, so a test can change them between two
    // searches. They stand before the server because members are destroyed in reverse order: the
    // handler that reads them goes first.
    QByteArray reply = kThreeAddresses;
    int status = 200;
    // Status 0 is not an HTTP code but this fixture's sign for silence: the handler sleeps 4
    // seconds and writes nothing, so the client, which waits 2, gives up first.
    HttpsServer server{[this](const HttpRequest &, TlsStream &s) {
        if (status == 0)
            std::this_thread::sleep_for(std::chrono::seconds(4));
        else
            s.write(httpResponse(status, reply));
    }};
    // Has to stay above folder, which is built from its path.
    QTemporaryDir home;
    app::ProgramFolder folder{home.path()};
};

TEST_F(AddressSearch, ThreeJusoGiveThreeRowsInOrderAndTheQueryArrivesAsTyped)
{
    Tpost_f form(folder);
    form.show();
    // The blank and the signs after the number are there for the encoding check below.
    const QString typed = u("세종대로 209 +/=&");
    EXPECT_EQ(search(form, typed),
              (QStringList{u("03171|서울특별시 종로구 세종대로 209 (세종로)|서울특별시 종로구 세종로 1-91"),
                           u("04524|서울특별시 중구 세종대로 110 (태평로1가)|서울특별시 중구 태평로1가 31"),
                           u("30151|세종특별자치시 한누리대로 2130|세종특별자치시 보람동 680")}));
    EXPECT_EQ(form.poGrid1->currentRecord(), 0);
    // A null override cursor means that a wait cursor set for the search was taken off again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // An ASSERT, since the next line indexes the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    const QByteArray target = server.requests()[0].target();
    const QByteArray path = target.left(target.indexOf('?'));
    EXPECT_EQ(path, "/addrlink/addrLinkApi.do");
    // Split by hand: the values arrive percent-encoded, "+" included, and decode to what was typed.
    const QList<QByteArray> pairs = target.mid(target.indexOf('?') + 1).split('&');
    // A bare "&" would split a value. The key and the typed text hold one each, so sending both
    // unencoded would give 5 pairs instead of 3.
    ASSERT_EQ(pairs.size(), 3) << target.toStdString();
    EXPECT_EQ(pairs[0], "countPerPage=50");
    EXPECT_TRUE(pairs[1].startsWith("confmKey="));
    // 9 is the length of "confmKey=", and 8 below that of "keyword=". fromPercentEncoding leaves
    // "+" as it is, so a blank sent as "+" would not decode to the typed text.
    EXPECT_EQ(QUrl::fromPercentEncoding(pairs[1].mid(9)), kKey);
    EXPECT_TRUE(pairs[2].startsWith("keyword="));
    EXPECT_EQ(QUrl::fromPercentEncoding(pairs[2].mid(8)), typed);

    form.resize(760, 300);
    EXPECT_TRUE(form.grab().save(screenshotPath("post_search.png")));
}

TEST_F(AddressSearch, ReplyWithoutJusoSaysNothingFoundAndBlanksSendNothing)
{
    Tpost_f form(folder);
    form.show();
    // Fills the grid first, so that the empty result further down also shows that the rows of an
    // earlier search are cleared.
    search(form, u("세종대로"));
    ASSERT_EQ(form.poGrid1->recordCount(), 3);

    reply = kServiceError;
    {
        BoxAnswerer boxes;
        // An error reply from the service ends in the same message as a search without hits. The
        // BoxAnswerer lives in a block of its own, so its texts are those of this one search.
        EXPECT_TRUE(search(form, u("없는 주소")).isEmpty());
        EXPECT_EQ(boxes.texts(), QStringList{web::kAddressNotFound});
    }
    {
        BoxAnswerer boxes;
        search(form, QStringLiteral("   "));
        EXPECT_EQ(boxes.texts(), QStringList{web::kAddressBlank});
    }
    // One request for the first search and one for the error reply; the text of three blanks added
    // none.
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(AddressSearch, FailuresShowAMessageRestoreTheCursorAndKeepTheDialog)
{
    // One case for each way to fail: an answer that arrives but cannot be parsed, an HTTP error
    // status, and no answer at all. The last takes the full 2 seconds of the timeout.
    const struct {
        const char *what;
        int status;
        QByteArray body;
        QString starts;
    } cases[] = {
        {"not XML", 200, "<html><body>점검 중", web::kAddressReplyUnreadable},
        {"HTTP error", 503, "busy", web::kAddressRequestFailed},
        {"time-out", 0, "", web::kAddressRequestFailed},
    };
    for (const auto &c : cases) {
        status = c.status;
        reply = c.body;
        Tpost_f form(folder);
        form.show();
        BoxAnswerer boxes;
        EXPECT_TRUE(search(form, u("세종대로")).isEmpty()) << c.what;
        ASSERT_EQ(boxes.texts().size(), 1) << c.what;
        // Only the start of the message is fixed, because the reason behind it varies with the
        // failure. The size check below makes sure that some reason is there.
        EXPECT_TRUE(boxes.texts()[0].startsWith(c.starts)) << c.what << ": " << boxes.texts()[0].toStdString();
        EXPECT_GT(boxes.texts()[0].size(), c.starts.size()) << c.what << ": the component's reason follows";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what;
        EXPECT_TRUE(form.isVisible()) << c.what;
    }
}

TEST_F(AddressSearch, AnUnconfiguredServiceSaysSoAndSendsNothing)
{
    // Only the host is blank while the key stays set, so a missing host alone has to be enough to
    // hold the request back.
    useService(QString(), kKey);
    Tpost_f form(folder);
    form.show();
    BoxAnswerer boxes;
    search(form, u("세종대로"));
    EXPECT_EQ(boxes.texts(), QStringList{web::kAddressServiceMissing});
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AddressSearch, ChoosingBeforeAnySearchWritesNothing)
{
    FakeLedger ledger;
    // With the tag set and a ledger registered, a write-back would have somewhere to go; the
    // unchanged edits therefore show that an empty grid writes nothing, although the dialog still
    // ends as accepted.
    app::callerTags.AddressSearchCaller = QStringLiteral("5");
    Tpost_f form(folder);
    form.show();
    form.btn_choo->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ledger.text("edt_cpost"), QStringLiteral("old"));
    EXPECT_EQ(ledger.text("edt_cadd1"), QStringLiteral("old"));
}

TEST_F(AddressSearch, EnterInTheListChoosesTheFocusedRow)
{
    FakeLedger ledger;
    app::callerTags.AddressSearchCaller = QStringLiteral("5");
    Tpost_f form(folder);
    form.show();
    search(form, u("세종대로"));
    // Records count from 0, so this is the second one, 04524. Moving off the first matters: that
    // row is current after each search, and choosing it would not show that the focus counts.
    form.poGrid1->focusRecord(1);
    QTest::keyClick(form.poGrid1->view(), Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ledger.text("edt_cpost"), QStringLiteral("04524"));
    EXPECT_EQ(ledger.text("edt_cadd1"), u("서울특별시 중구 세종대로 110 (태평로1가)"));
    // The write-back covers the post code and the road address; the detail line is left for the
    // user to type.
    EXPECT_EQ(ledger.text("edt_cadd2"), QStringLiteral("old"));
}

// The three callers open, each window where it really is, with its own tag.
class AddressCallers : public AddressSearch {
protected:
    // The order matters: the employee row has to exist before EmployeeSetting looks up 'boss', and
    // its flags are 'Y' so that the buttons which open the search are enabled. The two hooks are
    // copied before registerWebWindows, so that TearDown can put back what stood there earlier.
    void SetUp() override
    {
        AddressSearch::SetUp();
        dm.FDConnection1.open(t.settings());
        db::execWrite(dm.FDConnection1,
                      QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_belong, da_type, "
                                     "da_permission, da_customer, da_customer_i, da_customer_e, da_customer_p, "
                                     "da_view, da_setting, da_setting_e) "
                                     "values ('boss', 'boss', 'I', 'H', 'A', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"));
        dm.InfoSetting();
        dm.EmployeeSetting(QStringLiteral("boss"));
        saved.addressSearch = app::customerWindowHooks().addressSearch;
        savedSettings = app::TSetting_f::openAddressSearch;
        web::registerWebWindows(folder);
    }
    // The hooks and the window registry outlive the fixture, so whatever registerWebWindows
    // installed for this test's folder is taken out again before the base class cleans up.
    void TearDown() override
    {
        app::customerWindowHooks().addressSearch = saved.addressSearch;
        app::TSetting_f::openAddressSearch = savedSettings;
        app::unregisterWindow(QStringLiteral("Tpost_f"));
        app::unregisterWindow(QStringLiteral("TRemortControl_f"));
        AddressSearch::TearDown();
    }

    // The next address search that opens: search, focus the second row, choose it.
    static void chooseSecondRow()
    {
        // Call this before the click that opens the search. That click returns only when the modal
        // dialog has closed, and it is the timer inside whenShown that operates the dialog
        // meanwhile.
        whenShown<Tpost_f>([](Tpost_f &form) {
            search(form, QString::fromUtf8("세종대로"));
            form.poGrid1->focusRecord(1);
            form.btn_choo->click();
        });
    }

    // Stands before dm, so the data module is destroyed, and its connection with it, while the
    // database is still there.
    TestDatabase t;
    app::Tdbmdl_f dm;
    // Only the addressSearch member is filled and put back.
    app::CustomerWindowHooks saved;
    std::function<void(QWidget *)> savedSettings;
};

TEST_F(AddressCallers, EachTagFillsOnlyItsOwnWindow)
{
    ASSERT_TRUE(app::isWindowRegistered(QStringLiteral("Tpost_f")));
    app::Tcustomer_f customers(dm, folder);
    customers.show();
    app::TSetting_f settings(dm, folder);
    settings.show();
    FakeLedger ledger;
    ledger.show();
    QApplication::processEvents();
    customers.btn_new->click(); // the address goes into a record being edited
    // The marks go in after btn_new, so that starting the new record cannot overwrite them.
    customers.edt_cpost->setText(QStringLiteral("old"));
    customers.edt_cadd1->setText(QStringLiteral("old"));
    settings.edt_post->setText(QStringLiteral("old"));
    settings.edt_add1->setText(QStringLiteral("old"));

    const QString post = QStringLiteral("04524"), road = u("서울특별시 중구 세종대로 110 (태평로1가)");
    // Post code and road address of the customer, settings and ledger windows, in that order.
    // Comparing all six after each step also catches a write into the wrong window.
    auto shown = [&] {
        return QStringList{customers.edt_cpost->text(), customers.edt_cadd1->text(), settings.edt_post->text(),
                           settings.edt_add1->text(), ledger.text("edt_cpost"), ledger.text("edt_cadd1")};
    };
    const QString old = QStringLiteral("old");

    ASSERT_TRUE(customers.ac_AddrFind->isEnabled());
    chooseSecondRow();
    customers.ac_AddrFind->trigger();
    EXPECT_EQ(app::callerTags.AddressSearchCaller, QStringLiteral("1"));
    EXPECT_EQ(shown(), (QStringList{post, road, old, old, old, old}));
    // focusWidget() gives the child that holds or would get the focus within its window, so the
    // check works even when that window is not the active one.
    EXPECT_EQ(customers.focusWidget(), customers.edt_cadd2);

    ASSERT_TRUE(settings.btn_post->isEnabled());
    chooseSecondRow();
    settings.btn_post->click();
    EXPECT_EQ(app::callerTags.AddressSearchCaller, QStringLiteral("3"));
    // The customer pair still holds the values from the first step, and only the settings pair is
    // new.
    EXPECT_EQ(shown(), (QStringList{post, road, post, road, old, old}));
    EXPECT_EQ(settings.focusWidget(), settings.edt_add2);

    // The ledger opens the search through the registry after setting its tag.
    customers.edt_cpost->setText(old);
    // Just the two post codes are reset, which is why the last comparison expects "old" next to
    // the road address in both of these windows.
    settings.edt_post->setText(old);
    app::callerTags.AddressSearchCaller = QStringLiteral("5");
    Tpost_f form(folder);
    form.show();
    search(form, u("세종대로"));
    // The third row, whose values none of the earlier steps wrote, so they can only come from this
    // choice. The form is shown without a modal loop here and can be driven directly.
    form.poGrid1->focusRecord(2);
    form.btn_choo->click();
    EXPECT_EQ(shown(), (QStringList{old, road, old, road, QStringLiteral("30151"), u("세종특별자치시 한누리대로 2130")}));
    EXPECT_EQ(ledger.focusWidget(), ledger.findChild<QLineEdit *>(QStringLiteral("edt_cadd2")));
}

} // namespace
