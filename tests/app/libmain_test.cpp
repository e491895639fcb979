/*
 * Checks the shared helpers of libmain, from text conversions to rights, the tax invoice service,
 * printers, saved files, folders and MDI children. The pure functions run through tables of inputs
 * and results, and the helpers that read settings get a data module on a test database. Where a
 * helper would ask the user, the tests pass a fake prompt or a callback that records the question,
 * or let a timer answer the real box. The chosen printer, the noted file and the registered
 * settings dialogs outlive a single call, so the steps within those tests depend on their order.
 */
#include "app/libmain.h"

#include "app/dbmdl.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>

using namespace kovantu;
using namespace kovantu::app;

namespace probe {
// Small classes for the FindMDIChild test. Q_OBJECT gives each its own class name and link to its
// base, and the namespace makes that name "probe::TList_f", so lookups by bare and by qualified
// name can both be tried.
class TList_f : public QWidget {
    Q_OBJECT
};
class TSubList_f : public TList_f {
    Q_OBJECT
};
class TOther_f : public QWidget {
    Q_OBJECT
};
} // namespace probe

namespace {

// The whole refusal text, since the rights test compares it word for word.
const QString kRefused = QStringLiteral("사용 권한이 제한 되어있습니다. 선택한 기능을 사용할 수 없습니다.");

// ---- AmountInKoreanWords ----

struct WordsCase {
    std::int64_t amount;
    const char *words;
};

// Runs once for each entry of the table below, and a failure prints the amount.
class AmountWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountWords, WritesTheAmountInKoreanNumerals)
{
    EXPECT_EQ(AmountInKoreanWords(GetParam().amount), QString::fromUtf8(GetParam().words))
        << GetParam().amount;
}

// Digits are grouped by four, and a group of zeros is left out together with its unit:
// 1000000010000 is 일조 and 일만 with no 억. A one is written out before every unit, so 10 is 일십, and 0
// gives an empty text. The smallest 64-bit value is included because its magnitude,
// 9223372036854775808, does not fit the same type, so it cannot simply be negated.
INSTANTIATE_TEST_SUITE_P(
    Table, AmountWords,
    ::testing::Values(
        WordsCase{0, ""}, WordsCase{1, "일"}, WordsCase{10, "일십"}, WordsCase{11, "일십일"},
        WordsCase{101, "일백일"}, WordsCase{1010, "일천일십"}, WordsCase{10000, "일만"},
        WordsCase{12345, "일만이천삼백사십오"}, WordsCase{100000, "일십만"}, WordsCase{110000, "일십일만"},
        WordsCase{20000001, "이천만일"}, WordsCase{100000000, "일억"}, WordsCase{100000001, "일억일"},
        WordsCase{100010000, "일억일만"}, WordsCase{1000000000, "일십억"},
        WordsCase{1000000010000, "일조일만"}, WordsCase{10000000000000000, "일경"},
        WordsCase{1234567890123456789, "일백이십삼경사천오백육십칠조팔천구백일억이천삼백사십오만육천칠백팔십구"},
        WordsCase{-12345, "마이너스일만이천삼백사십오"},
        WordsCase{std::numeric_limits<std::int64_t>::min(),
                  "마이너스구백이십이경삼천삼백칠십이조삼백육십팔억오천사백칠십칠만오천팔백팔"}));

// ---- ZeroPadLeft ----

struct PadCase {
    const char *text;
    int n;
    const char *expected;
};

class ZeroPad : public ::testing::TestWithParam<PadCase> {};

// The text is put behind thirteen zeros and the last n characters are taken, so the result can be
// shorter than n and can also cut the text.
TEST_P(ZeroPad, PadsFromThirteenZerosAndKeepsTheLastNCharacters)
{
    const PadCase &c = GetParam();
    EXPECT_EQ(ZeroPadLeft(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.expected))
        << c.text << " n=" << c.n;
}

// "12345" with 4 loses its first digit, and "10000" with 4 becomes "0000", the same as an empty
// text. "5" with 20 gives only 14 characters, because thirteen zeros and one digit are all there
// is to take from.
INSTANTIATE_TEST_SUITE_P(Table, ZeroPad,
                         ::testing::Values(PadCase{"7", 2, "07"}, PadCase{"123", 2, "23"},
                                           PadCase{"12345", 4, "2345"}, PadCase{"10000", 4, "0000"},
                                           PadCase{"", 4, "0000"}, PadCase{"42", 6, "000042"},
                                           PadCase{"5", 13, "0000000000005"},
                                           PadCase{"5", 14, "00000000000005"},
                                           PadCase{"5", 20, "00000000000005"}, PadCase{"5", 0, ""}));

// ---- TimestampText ----

TEST(TimestampText, JoinsDateTimeAndTheLastTwoMillisecondDigits)
{
    // The milliseconds are written with three digits and the first is dropped: 123 gives 23, 7
    // gives 07, and 100 gives 00, the same as a moment with no milliseconds at all.
    const struct {
        QDateTime moment;
        const char *expected;
    } cases[] = {
        {QDateTime(QDate(2024, 10, 30), QTime(14, 5, 9, 123)), "20241030-14050923"},
        {QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 7)), "20240102-03040507"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)), "20241231-23595999"},
        {QDateTime(QDate(2025, 7, 1), QTime(0, 0, 0, 100)), "20250701-00000000"},
        {QDateTime(QDate(2025, 7, 1), QTime(12, 0, 0, 10)), "20250701-12000010"},
    };
    for (const auto &c : cases) {
        const QString stamp = TimestampText(c.moment);
        EXPECT_EQ(stamp, QLatin1String(c.expected));
        // Eight digits of date, a hyphen, six of time and two of milliseconds make 17.
        EXPECT_EQ(stamp.size(), 17);
    }
}

// ---- DigitsOnly ----

TEST(DigitsOnly, KeepsOnlyTheAsciiDigitBytesOfTheCp949Text)
{
    // Signs and decimal points go as well, so "-12.5" becomes "125": the result is a run of digits
    // and no longer the amount.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"123-45-67890", "1234567890"},
        {"사업자번호 : 123 45 67890", "1234567890"},
        {"(주)코반투 2호점", "2"},
        {"-12.5", "125"},
        {"１２３4", "4"},  // full-width digits are double-byte characters in CP949
        {"٣٤5", "5"},     // Arabic-Indic digits have no CP949 form
        {"똠방각하 9", "9"}, // an extension syllable: its trail byte is a letter, never a digit
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DigitsOnly(QString::fromUtf8(c.text)), QLatin1String(c.expected)) << c.text;
}

// ---- ReplaceAllText ----

TEST(ReplaceAllText, RemovesEveryOccurrenceIncludingThoseItsRemovalForms)
{
    // The search repeats until the text is gone, unless the replacement contains it. "aabb" with
    // "ab" to "a" becomes "aab" and then "aa". With "a" to "aa" a repeat would never end, so that
    // case stops after one pass. An empty search text changes nothing.
    const struct {
        const char *text, *find, *replacement, *expected;
    } cases[] = {
        {"123-45-67890", "-", "", "1234567890"},
        {"서울 서초구 서초동", "서", "", "울 초구 초동"},
        {"사 업 자", " ", "", "사업자"},
        {"aabb", "ab", "", ""},  // removing the middle "ab" joins a new one
        {"aabb", "ab", "a", "aa"},
        {"abc", "", "x", "abc"}, // nothing to search for
        {"aXa", "a", "aa", "aaXaa"}, // a replacement holding the text ends after one pass
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceAllText(QString::fromUtf8(c.text), QString::fromUtf8(c.find),
                                 QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected))
            << c.text << " / " << c.find;
}

// ---- CheckPermission ----

struct FlagCase {
    // A QString and not a char pointer, so that the table can hold a null string beside an empty
    // one.
    QString flag;
    bool passes;
};

class RightsGate : public ::testing::TestWithParam<FlagCase> {};

TEST_P(RightsGate, PassesOnlyAnExplicitY)
{
    const FlagCase &c = GetParam();
    if (c.passes) {
        EXPECT_NO_THROW(CheckPermission(c.flag));
        return;
    }
    // Written as try and catch because the message is checked too; reaching ADD_FAILURE means that
    // nothing was thrown.
    try {
        CheckPermission(c.flag);
        ADD_FAILURE() << "passed for \"" << c.flag.toStdString() << "\"";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), kRefused);
    }
}

// The comparison is exact: a small letter, a leading blank or a longer word starting with Y is
// refused just like "N", an empty and a null string.
INSTANTIATE_TEST_SUITE_P(Table, RightsGate,
                         ::testing::Values(FlagCase{QStringLiteral("Y"), true},
                                           FlagCase{QStringLiteral("N"), false},
                                           FlagCase{QStringLiteral(""), false}, FlagCase{QString(), false},
                                           FlagCase{QStringLiteral("y"), false},
                                           FlagCase{QStringLiteral("n"), false},
                                           FlagCase{QStringLiteral(" Y"), false},
                                           FlagCase{QStringLiteral("YES"), false}));

class WithDataModule : public ::testing::Test {
protected:
    // Each test gets a fresh database. The data module is declared after it and is therefore
    // destroyed first.
    void SetUp() override { dm.FDConnection1.open(t.settings()); }
    test::TestDatabase t;
    Tdbmdl_f dm;
};

TEST_F(WithDataModule, CheckPermissionReadsTheSignedInEmployeesRightColumn)
{
    // One employee covers three kinds of column value: 'Y', 'N' and null.
    db::exec(dm.FDConnection1,
             QStringLiteral("insert into damdang (da_code, da_name, da_customer, da_customer_i, da_setting) "
                            "values ('kim', '김철수', 'Y', 'N', null)"));
    // Nobody signed in: every right is refused.
    EXPECT_THROW(CheckPermission(dm, QStringLiteral("da_customer")), UserError);

    dm.EmployeeSetting(QStringLiteral("kim"));
    EXPECT_NO_THROW(CheckPermission(dm, QStringLiteral("da_customer")));
    EXPECT_NO_THROW(CheckPermission(dm, QStringLiteral("DA_CUSTOMER"))) << "column names in any case";
    EXPECT_THROW(CheckPermission(dm, QStringLiteral("da_customer_i")), UserError);
    EXPECT_THROW(CheckPermission(dm, QStringLiteral("da_setting")), UserError) << "NULL refuses";
    // A right whose column does not exist is refused with the same error type as one that was not
    // granted.
    EXPECT_THROW(CheckPermission(dm, QStringLiteral("da_no_such_right")), UserError);
}

// ---- GetElecTaxState ----

class FakePrompt : public ElecTaxPrompt {
public:
    // What informYes returns, as if the user had or had not agreed to go on to the settings.
    bool answer = true;
    QStringList messages;
    int smileDialogs = 0, hiworksDialogs = 0;
    // Runs while a settings dialog counts as open, so a test can save new details before
    // GetElecTaxState returns.
    std::function<void()> onDialog;

    bool informYes(const QString &message) override
    {
        messages << message;
        return answer;
    }
    void openSmileEdiSettings() override
    {
        ++smileDialogs;
        if (onDialog)
            onDialog();
    }
    void openHiworksSettings() override
    {
        ++hiworksDialogs;
        if (onDialog)
            onDialog();
    }
};

const QString kSmileMissing = QStringLiteral(
    "SmileEDI를 이용한 전자세금계산서 발급을 선택하였으나, SmileEDI연동 정보가 설정 되어 있지 않습니다.\n\n"
    "SmileEDI연동 정보 입력창으로 이동합니다.");
const QString kHiworksMissing = QStringLiteral(
    "Hiworks를 이용한 전자세금계산서 발급을 선택하였으나, Hiworks연동 정보가 설정 되어 있지 않습니다.\n\n"
    "Hiworks연동 정보 입력창으로 이동합니다.");

TEST(GetElecTaxState, AnswersByTheChosenServiceAndItsAccountDetails)
{
    // The details after the service name are the SmileEDI id and password, then the three Hiworks
    // values. Only those of the chosen service count, and each of them must be non-empty. Missing
    // details give the "_Setting" state whatever the answer is; the answer decides only whether
    // the dialog opens. An unknown service name gives "Setting" with no message.
    const struct {
        ElecTaxLink link;
        bool answer;
        const char *state;
        QString message;
        int smileDialogs, hiworksDialogs;
    } cases[] = {
        {{"SmileEDI", "id", "pw", "", "", ""}, true, "SmileEDI", {}, 0, 0},
        {{"SmileEDI", " ", " ", "", "", ""}, true, "SmileEDI", {}, 0, 0}, // blanks count as present
        {{"SmileEDI", "id", "", "d", "i", "n"}, true, "SmileEDI_Setting", kSmileMissing, 1, 0},
        {{"SmileEDI", "", "pw", "", "", ""}, false, "SmileEDI_Setting", kSmileMissing, 0, 0},
        {{"Hiworks", "", "", "d", "i", "n"}, true, "Hiworks", {}, 0, 0},
        {{"Hiworks", "id", "pw", "d", "i", ""}, true, "Hiworks_Setting", kHiworksMissing, 0, 1},
        {{"Hiworks", "", "", "", "i", "n"}, false, "Hiworks_Setting", kHiworksMissing, 0, 0},
        {{"", "id", "pw", "d", "i", "n"}, true, "Setting", {}, 0, 0},
        {{"smileedi", "id", "pw", "", "", ""}, true, "Setting", {}, 0, 0}, // compared exactly
        {{"HIWORKS", "", "", "d", "i", "n"}, true, "Setting", {}, 0, 0},
        {{"Setting", "", "", "", "", ""}, true, "Setting", {}, 0, 0},
    };
    for (const auto &c : cases) {
        // A new prompt for each case, so its messages and counters start from nothing.
        FakePrompt prompt;
        prompt.answer = c.answer;
        EXPECT_EQ(GetElecTaxState(c.link, prompt), QLatin1String(c.state)) << c.link.ki_connected.toStdString();
        // An empty message in the table means that the user must not be asked at all.
        EXPECT_EQ(prompt.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(prompt.smileDialogs, c.smileDialogs);
        EXPECT_EQ(prompt.hiworksDialogs, c.hiworksDialogs);
    }
}

TEST_F(WithDataModule, GetElecTaxStateStopsEvenWhenTheDialogSavesCompleteDetails)
{
    // The id is present and the password empty, which is enough to count as incomplete.
    db::exec(dm.FDConnection1,
             QStringLiteral("update myinfo set ki_connected = 'SmileEDI', smile_id = 'shop', smile_pw = ''"));
    dm.InfoSetting();

    FakePrompt prompt;
    // Stands in for a user who completes the details in the dialog: it stores the password and
    // reloads the settings while GetElecTaxState is still running.
    prompt.onDialog = [this] {
        db::exec(dm.FDConnection1, QStringLiteral("update myinfo set smile_pw = 'secret'"));
        dm.InfoSetting();
    };
    // The state was decided by the details found before the dialog opened, so saving the missing
    // password does not let this call through.
    EXPECT_EQ(GetElecTaxState(ElecTaxLink::of(dm), prompt), QStringLiteral("SmileEDI_Setting"));
    EXPECT_EQ(prompt.smileDialogs, 1);
    // The next issue finds the saved details.
    EXPECT_EQ(GetElecTaxState(ElecTaxLink::of(dm), prompt), QStringLiteral("SmileEDI"));
}

// Answers the next modal message box with the given button, from inside its event loop.
void answerNextBox(QMessageBox::StandardButton button, QString *text)
{
    // Polls every 10 ms, because the box blocks the code that opened it. Call this before the box
    // appears, and keep `text` alive until then.
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, button, text] {
        // Another kind of modal window casts to null and is passed over until a message box is in
        // front. Its text is read before the click that closes it.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *text = box->text();
        box->button(button)->click();
        timer->deleteLater();
    });
    timer->start(10);
}

TEST_F(WithDataModule, GetElecTaxStateShowsItsBoxAndOpensTheRegisteredDialog)
{
    db::exec(dm.FDConnection1,
             QStringLiteral("update myinfo set ki_connected = 'Hiworks', hiworks_domain = 'shop.kr', "
                            "hiworks_id = '', hiworks_no = 'A1234'"));
    dm.InfoSetting();
    int opened = 0;
    // A copy of the registered dialogs, put back at the end so that the handler with its reference
    // to the local counter does not outlive this test.
    const ElecTaxSettingsDialogs saved = elecTaxSettingsDialogs();
    elecTaxSettingsDialogs().hiworks = [&opened](QWidget *) { ++opened; };

    QString shown;
    answerNextBox(QMessageBox::Yes, &shown);
    // This overload takes the data module itself and asks through a real message box, which the
    // timer answers with Yes.
    EXPECT_EQ(GetElecTaxState(dm), QStringLiteral("Hiworks_Setting"));
    EXPECT_EQ(shown, kHiworksMissing);
    EXPECT_EQ(opened, 1);
    elecTaxSettingsDialogs() = saved;
}

// ---- SelectReportPrinter ----

TEST(SelectReportPrinter, ChoosesByNameInAnyCaseAndFallsBackToTheDefault)
{
    const QStringList installed{QStringLiteral("HP_LaserJet"), QStringLiteral("Brother-HL")};
    const QString fallback = QStringLiteral("Brother-HL");
    QStringList shown;
    // What the message callback returns: true if the box was closed with OK.
    bool closedWithOk = true;
    const auto inform = [&](const QString &message) {
        shown << message;
        return closedWithOk;
    };

    // 기본프린터 is not in the installed list, yet it gives the fallback without a message: it asks for
    // the default printer and is not taken as a missing one.
    EXPECT_EQ(SelectReportPrinter(QStringLiteral("기본프린터"), installed, fallback, inform), fallback);
    // The answer has the spelling of the installed printer and not the one that was asked for.
    EXPECT_EQ(SelectReportPrinter(QStringLiteral("hp_laserjet"), installed, fallback, inform),
              QStringLiteral("HP_LaserJet"));
    // The choice is remembered after the call, and the last step of this test relies on that.
    EXPECT_EQ(SelectedReportPrinter(), QStringLiteral("HP_LaserJet"));
    EXPECT_TRUE(shown.isEmpty());

    // A name that is not installed gives one message and then, as it is closed with OK, the
    // fallback.
    EXPECT_EQ(SelectReportPrinter(QStringLiteral("Canon"), installed, fallback, inform), fallback);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(),
              QStringLiteral("지정된 프린터 정보를 찾을수 없습니다.\n상단 [P/G관리]-[환경설정]창을 열어 "
                             "[종합2]-[11. 프린터]항목에서 출력할 프린터를 변경하거나 프린터 설정을 살펴보세요."));

    // Closed otherwise than with OK: the earlier choice stays.
    SelectReportPrinter(QStringLiteral("HP_LaserJet"), installed, fallback, inform);
    // HP_LaserJet was chosen again just before this. It differs from the fallback, so the result
    // shows which of the two was kept.
    closedWithOk = false;
    EXPECT_EQ(SelectReportPrinter(QStringLiteral("Canon"), installed, fallback, inform),
              QStringLiteral("HP_LaserJet"));
}

// ---- OfferOpenSavedFile ----

TEST(OfferOpenSavedFile, OffersOnlyAFileWhoseSaveSucceededAndOnlyOnce)
{
    // The file really has to exist, since a noted path with no file behind it is not offered.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("거래처.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    QStringList asked, opened;
    bool yes = true;
    const auto ask = [&](const QString &q) {
        asked << q;
        return yes;
    };
    const auto open = [&](const QString &p) { opened << p; };

    // A file lying at the dialog's path without a save of this run is not offered.
    OfferOpenSavedFile(ask, open);
    // The file is there, but NoteSavedFile has not been called for it.
    EXPECT_TRUE(asked.isEmpty());

    // Noting a path is good for one offer: the next OfferOpenSavedFile uses it up, whatever the
    // answer.
    NoteSavedFile(path);
    OfferOpenSavedFile(ask, open);
    EXPECT_EQ(asked, QStringList{QStringLiteral("지금 저장한 엑셀파일을 열어보시겠습니까?")});
    EXPECT_EQ(opened, QStringList{path});

    // A later export that was cancelled does not offer the earlier file again.
    OfferOpenSavedFile(ask, open);
    EXPECT_EQ(asked.size(), 1);

    // The question is still asked, so `asked` grows to 2 while `opened` stays at 1.
    yes = false;
    NoteSavedFile(path);
    OfferOpenSavedFile(ask, open);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(opened.size(), 1) << "No opens nothing";

    // Noted but never created, as if the file had been removed after the save.
    NoteSavedFile(dir.filePath(QStringLiteral("gone.xlsx")));
    OfferOpenSavedFile(ask, open);
    EXPECT_EQ(asked.size(), 2) << "a missing file is not offered";
}

// ---- ForceFolder ----

TEST(ForceFolder, CreatesEveryMissingLevelAndLeavesShortPathsAlone)
{
    QTemporaryDir dir;
    // Three missing levels and a trailing slash, which must not get in the way.
    const QString deep = dir.path() + QStringLiteral("/TableConf/a/b/");
    ForceFolder(deep);
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/TableConf/a/b")).isDir());

    ForceFolder(deep); // already there: nothing to do, no error
    EXPECT_TRUE(QFileInfo(deep).isDir());

    // A file in the way: ignored, the caller's write reports it.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // A plain file called "file" makes it impossible to create a folder at "file/sub".
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_NO_THROW(ForceFolder(dir.filePath(QStringLiteral("file/sub"))));
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("file/sub"))).exists());

    // Relative paths are resolved against the current folder, so the test moves into its temporary
    // one and goes back before that is deleted.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Paths of one or two characters are left alone: neither "ab" nor "x/" may appear, and "/"
    // must do no harm.
    ForceFolder(QStringLiteral("ab"));
    ForceFolder(QStringLiteral("x/"));
    ForceFolder(QStringLiteral("/"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("ab")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));
    QDir::setCurrent(before);
}

// ---- FindMDIChild ----

TEST(FindMDIChild, FindsAnOpenChildOfTheClassOrOfADerivedClass)
{
    QMdiArea area;
    // Added first, so the search has to go past a child that does not match. The area owns the
    // subwindow, and the subwindow owns the widget.
    area.addSubWindow(new probe::TOther_f);
    auto *list = new probe::TSubList_f;
    QMdiSubWindow *sub = area.addSubWindow(list);

    EXPECT_EQ(FindMDIChild(area, probe::TSubList_f::staticMetaObject), list);
    EXPECT_EQ(FindMDIChild(area, probe::TList_f::staticMetaObject), list) << "derived class";
    EXPECT_EQ(FindMDIChild<probe::TList_f>(area), list);
    // A class name may be given bare or with its namespace, and base classes count as well. It has
    // to match as a whole, so the mere ending "List_f" finds nothing.
    EXPECT_EQ(FindMDIChild(area, "TList_f"), list);
    EXPECT_EQ(FindMDIChild(area, "probe::TList_f"), list);
    EXPECT_EQ(FindMDIChild(area, "List_f"), nullptr);
    EXPECT_EQ(FindMDIChild(area, QMdiArea::staticMetaObject), nullptr);

    // Deleting the subwindow also deletes the list inside it, so `list` must not be used from here
    // on.
    delete sub;
    EXPECT_EQ(FindMDIChild<probe::TList_f>(area), nullptr);
    // The other child is still found, so the null above means that the list is gone and not that
    // the search stopped working.
    EXPECT_NE(FindMDIChild<probe::TOther_f>(area), nullptr);
}

} // namespace

#include "libmain_test.moc"
