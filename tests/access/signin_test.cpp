// The start of work: location, schema gate, first user, passwords, waiting accounts, the login
// log and its purge, the approval windows, and the rights copy the session keeps.
#include "app/credentials.h"
#include "app/dbmdl.h"
#include "app/settings.h"
#include "app/libmain.h"
#include "app/main.h"
#include "access/passwords.h"
#include "app/programfolder.h"
#include "access/rights.h"
#include "access/signin.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/ini/inifile.h"
#include "platform/text/cp949.h"
#include "schema.h"
#include "platform/db/creator.h"
#include "support/brokenfiles.h"
#include "support/privateserver.h"
#include "support/testdb.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <chrono>

using namespace kovantu;

namespace {

// Stands in for the windows of the sign-in. Each call is noted in a list in the order it came, so
// a test checks both what was shown and that nothing else was. The two calls that need an answer
// get a fixed one: question declines and newPassword returns chosenPassword.
struct FakeUi : app::SignInUi {
    QStringList said;       // every information, error and question text, in order
    QStringList windows;    // "troubleshooting", "notice", "approval", "password"
    QStringList reasons;    // what the troubleshooting window was given to show
    QStringList details;    // what an explanation keeps under "자세히"
    QStringList started;
    bool ended = false;
    // The answer newPassword gives. Resetting it to an empty optional plays a user who closes the
    // window without choosing one.
    std::optional<QString> chosenPassword = QStringLiteral("secret77");

    void information(const QString &text) override { said << text; }
    // The prefix keeps errors apart from information in the shared list: a failed module update
    // arrives as "error:module busy".
    void error(const QString &text) override { said << QStringLiteral("error:") + text; }
    // Declines every question, so a step that waits for a yes is not taken in these tests.
    bool question(const QString &text) override
    {
        said << text;
        return false;
    }
    void troubleshooting(const QString &reason) override
    {
        windows << QStringLiteral("troubleshooting");
        reasons << reason;
    }
    // The main text goes to said and the detail to details, so a test can require the plain
    // wording in one and the engine's own words in the other.
    void explain(const QString &text, const QString &detail) override
    {
        windows << QStringLiteral("explain");
        said << text;
        details << detail;
    }
    void approvalNotice() override { windows << QStringLiteral("notice"); }
    void approvalList() override { windows << QStringLiteral("approval"); }
    std::optional<QString> newPassword(const QString &) override
    {
        windows << QStringLiteral("password");
        return chosenPassword;
    }
    void startProgram(const QString &path) override { started << path; }
    void quit() override { ended = true; }
};

// Gives each test its own database, program folder, data module and main form. Repeated sign-ins
// within one test share dm, form and the ini file, so what one sign-in leaves behind is there for
// the next, as several tests rely on.
class SignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before writeIni can save the user ini into it.
        ASSERT_TRUE(folder.ensure());
        // "4321" is the initial password for the tests below; the first account of an empty
        // database is opened with it.
        writeIni({{"User", "Datalocation", t.path()}, {"Installation", "InitialPassword", "4321"}});
        // LoginItem is global and outlives a test, so the address is set again each time. It comes
        // back as log_notice in the login row.
        app::LoginItem.InternalIP = QStringLiteral("10.0.0.7");
    }

    // Loads the file before setting the given values, so keys written earlier stay: a test that
    // changes only Datalocation still has InitialPassword from SetUp.
    void writeIni(std::initializer_list<std::array<QString, 3>> values)
    {
        ini::IniFile ini(folder.userIniPath());
        ini.load();
        for (const auto &v : values)
            ini.setValue(v[0], v[1], v[2]);
        // A failed save ends only this helper and marks the test as failed; the calling test still
        // runs on with the old file.
        ASSERT_TRUE(ini.save());
    }

    // Runs one whole sign-in with a fresh SignIn object on the shared dm and form. The clock and
    // the two SmileEDI hooks are replaced, so dates are fixed and no real module is called.
    app::SignInOutcome signIn(const QString &id, const QString &password, FakeUi &ui)
    {
        app::SignIn s(dm, folder, ui, &form);
        // The lambda reads now when it is called, so a test could move the time between two
        // sign-ins.
        s.clock = [this] { return now; };
        s.smileEdiUpdate = [this](const QByteArray &channel, const QByteArray &number) {
            // Channel and number are joined with a bar, which lets one string comparison check
            // both values and their order.
            smileCalls << QString::fromLatin1(channel + '|' + number);
            return smileAnswer;
        };
        // The text the sign-in reports when smileAnswer is false.
        s.smileEdiMessage = [] { return QByteArray("module busy"); };
        return s.ConnectAndSignIn(id, password);
    }

    // Reads through the fixture's own connection, not the program's, so it shows what really
    // reached the database and works after dm has closed.
    int count(const QString &sql) { return db::scalarInt(t.db(), sql); }
    QString text(const QString &sql) { return db::scalarText(t.db(), sql); }

    // Adds an account with a hashed password and the customer right set to 'Y'. An empty type
    // makes a plain employee record with no login role; inout 'I' is an active employee and 'O' a
    // retired one.
    void addEmployee(const QString &code, const QString &password, const QString &type, const QString &belong,
                     const QString &permission, const QString &inout = QStringLiteral("I"))
    {
        db::exec(t.db(),
                 QStringLiteral("insert into damdang (da_code, da_name, da_bimil, da_type, da_belong, da_permission, "
                                "da_inout, da_customer) values (:c, :n, :b, :t, :h, :p, :i, 'Y')"),
                 {{"c", code}, {"n", code + QStringLiteral(" 님")}, {"b", app::hashPassword(password)}, {"t", type},
                  {"h", belong}, {"p", permission}, {"i", inout}});
    }

    test::TestDatabase t;
    QTemporaryDir home;
    // Built from home.path(), so it must stay declared after home: members are initialised in the
    // order of declaration. The same holds for form, which takes dm and folder.
    app::ProgramFolder folder{home.path()};
    app::Tdbmdl_f dm;
    app::Tmain_f form{dm, folder};
    // A leap day on purpose: twelve months earlier there is no 29 February, so the purge has to
    // settle on 2023-02-28.
    QDateTime now{QDate(2024, 2, 29), QTime(9, 30, 5)};
    QStringList smileCalls;
    bool smileAnswer = true;
};

TEST(SignInInput, EmptyAndOverlongIdsAndEmptyPasswordsAreRefusedBeforeAnythingIsOpened)
{
    // An empty expected text means the input is accepted; a default QString compares equal to an
    // empty one.
    struct Case {
        const char *id, *password;
        QString expected;
    };
    // The limit of 20 counts bytes, not characters. Twenty Latin letters pass and 21 do not; a
    // Hangul syllable counts as two, so ten pass and eleven, at 22 bytes, are too long. An ID of
    // blanks alone counts as empty.
    const Case cases[] = {
        {"kim", "x", {}},
        {"", "x", app::kEmptyLoginId},
        {"   ", "x", app::kEmptyLoginId},
        {"abcdefghijklmnopqrst", "x", {}},           // 20 bytes
        {"abcdefghijklmnopqrstu", "x", app::kLongLoginId},
        {"가나다라마바사아자차", "x", {}},           // 10 syllables, 20 bytes
        {"가나다라마바사아자차카", "x", app::kLongLoginId},
        {"kim", "", app::kEmptyPassword},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::loginInputProblem(QString::fromUtf8(c.id), QString::fromUtf8(c.password)), c.expected)
            << c.id;
}

TEST(Passwords, AreStoredSaltedAndVerifiedOlderClearValuesStillSignIn)
{
    // Hashing the same password twice must give two different values, so equal passwords cannot be
    // recognised by comparing rows.
    const QString a = app::hashPassword(QStringLiteral("secret77"));
    const QString b = app::hashPassword(QStringLiteral("secret77"));
    EXPECT_NE(a, b) << "a salt per row";
    EXPECT_FALSE(a.contains(QStringLiteral("secret77")));
    EXPECT_LE(a.size(), 200);
    EXPECT_TRUE(app::verifyPassword(QStringLiteral("secret77"), a));
    EXPECT_FALSE(app::verifyPassword(QStringLiteral("secret78"), a));
    EXPECT_FALSE(app::verifyPassword(QString(), a));
    // Cuts the end off the stored hash. The right password must then fail, rather than match on
    // the part that is left.
    QString damaged = a;
    damaged.chop(3);
    EXPECT_FALSE(app::verifyPassword(QStringLiteral("secret77"), damaged));
    // clear text as older databases hold it
    EXPECT_TRUE(app::verifyPassword(QStringLiteral("1234"), QStringLiteral("1234")));
    // Clear values are compared in full, so a single different digit is refused.
    EXPECT_FALSE(app::verifyPassword(QStringLiteral("1235"), QStringLiteral("1234")));
    EXPECT_FALSE(app::verifyPassword(QString(), QString())) << "no password set lets nobody in";

    // Four cases in turn: five characters are too few, the repeat differs, the new password equals
    // the initial one, and six characters typed twice the same way are accepted.
    EXPECT_FALSE(app::newPasswordProblem(QStringLiteral("abc12"), QStringLiteral("abc12"), QStringLiteral("4321")).isEmpty());
    EXPECT_FALSE(app::newPasswordProblem(QStringLiteral("abc123"), QStringLiteral("abc124"), QStringLiteral("4321")).isEmpty());
    EXPECT_FALSE(app::newPasswordProblem(QStringLiteral("432100"), QStringLiteral("432100"), QStringLiteral("432100")).isEmpty());
    EXPECT_TRUE(app::newPasswordProblem(QStringLiteral("abc123"), QStringLiteral("abc123"), QStringLiteral("4321")).isEmpty());
}

// The stored form of password with salt and the given iteration count, made without the program.
QString storedWith(const QString &password, int iterations)
{
    // A fixed salt is enough here, because the tests compare against a value they build themselves
    // and need it to come out the same each time.
    const QByteArray salt("0123456789abcdef");
    const QByteArray pw = password.toUtf8();
    // 32 bytes is the full output of SHA-256; the length passed to the derivation below has to
    // match this buffer.
    QByteArray hash(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()), iterations, EVP_sha256(), 32, reinterpret_cast<unsigned char *>(hash.data()));
    // Four parts joined by '$': scheme, iteration count, salt and hash. Base64 contains no '$', so
    // splitting at that sign gives the parts back, with the count at index 1. The count is filled
    // in first, then salt and hash together.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

TEST(Passwords, AStoredIterationCountOutsideTheSaneRangeIsRefusedWithoutComputingIt)
{
    const QString pw = QStringLiteral("secret77");
    // Counts the program never writes but may meet in an older or altered row still verify.
    EXPECT_TRUE(app::verifyPassword(pw, storedWith(pw, 1)));
    // The count is read from the stored value, so rows written with different counts verify side
    // by side.
    EXPECT_TRUE(app::verifyPassword(pw, storedWith(pw, 5000)));
    // Right hash, count just above ten times the program's own: invalid all the same.
    EXPECT_FALSE(app::verifyPassword(pw, storedWith(pw, 2100001)));
    // Built with only 1000 rounds and before the timer starts, so that preparing it does not count
    // towards the time measured below.
    const QString valid = storedWith(pw, 1000);
    const auto started = std::chrono::steady_clock::now();
    // Zero, negative, the largest 32-bit value, one too large for 32 bits, exponent notation and
    // nothing at all. The hash belongs to 1000 rounds, so a mismatch alone would also give false;
    // it is the time limit that shows the count was turned down first.
    for (const char *count : {"0", "-5", "2147483647", "99999999999", "1e9", ""}) {
        QStringList parts = valid.split(QLatin1Char('$'));
        // Replaces only the count; salt and hash stay intact, so nothing else in the value gives a
        // reason to refuse it.
        parts[1] = QString::fromLatin1(count);
        EXPECT_FALSE(app::verifyPassword(pw, parts.join(QLatin1Char('$')))) << count;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "the refusal computes nothing";
}

TEST(LogPurge, TheCutOffIsTwelveCalendarMonthsBackWithTheDayLimitedToTheMonth)
{
    // 29 February has no counterpart in 2023 and becomes the 28th, 31 March keeps its day, and 1
    // January steps into the year before.
    EXPECT_EQ(app::logPurgeCutoff(QDate(2024, 2, 29)), QStringLiteral("2023-02-28"));
    EXPECT_EQ(app::logPurgeCutoff(QDate(2024, 3, 31)), QStringLiteral("2023-03-31"));
    EXPECT_EQ(app::logPurgeCutoff(QDate(2025, 1, 1)), QStringLiteral("2024-01-01"));
}

TEST_F(SignInTest, TheFirstUserBecomesTopAdministratorAndMustReplaceTheInitialPassword)
{
    // The table of users is empty, so this attempt creates the account before its password is
    // judged. A wrong password is refused but leaves kim in place with full rights and the initial
    // password.
    FakeUi wrong;
    EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("9999"), wrong), app::SignInOutcome::PasswordRefused);
    EXPECT_EQ(wrong.said, QStringList{app::kPasswordRefused});
    EXPECT_EQ(count(QStringLiteral("select count(*) from damdang where da_code = 'kim' and da_type = 'A' and "
                                   "da_belong = 'H' and da_permission = 'Y' and da_inout = 'I'")),
              1)
        << "the account stays after a wrong password";
    // A refused sign-in leaves no login row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from log")), 0);
    QString rights;
    for (const QString &c : app::rightColumns())
        rights += text(QStringLiteral("select %1 from damdang where da_code = 'kim'").arg(c));
    // Joining the value of each right column checks two things at once: there are 74 of them, and
    // every one is 'Y'.
    EXPECT_EQ(rights, QString(74, QLatin1Char('Y')));
    const QString stored = text(QStringLiteral("select da_bimil from damdang where da_code = 'kim'"));
    // The initial password from the ini is not written as clear text either; its hash goes into
    // da_bimil.
    EXPECT_TRUE(app::isHashedPassword(stored));
    EXPECT_TRUE(app::verifyPassword(QStringLiteral("4321"), stored));

    // The right initial password now gets in, but only by way of the new-password window, where
    // the fake answers "secret77".
    FakeUi first;
    EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), first), app::SignInOutcome::SignedIn);
    EXPECT_EQ(first.windows, QStringList{QStringLiteral("password")});
    EXPECT_TRUE(first.said.isEmpty()) << first.said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.statusPanels[0]->text(), QStringLiteral("사업장 : ") + dm.setting(QStringLiteral("my_name")));
    EXPECT_EQ(form.statusPanels[1]->text(), QStringLiteral("사용자 : kim"));
    EXPECT_EQ(form.statusPanels[2]->text(), QStringLiteral("로그인 유형 : 최고 관리자"));
    // Date and time come from the fixed clock and the address from LoginItem, so the whole row can
    // be matched exactly.
    EXPECT_EQ(count(QStringLiteral("select count(*) from log where log_gubun = 'Login' and log_kind = 'P' and "
                                   "log_da_code = 'kim' and log_da_name = 'kim' and log_notice = '10.0.0.7' and "
                                   "log_date = '2024-02-29' and log_time = '09:30:05'")),
              1);
    // One row in total: the refused attempt before it added none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from log")), 1);
    EXPECT_EQ(app::LoginItem.customerID, QStringLiteral("kim"));

    // From now on only the chosen password opens the account.
    FakeUi initial, chosen;
    // "4321" worked a moment ago and is refused now, because the chosen password has replaced its
    // hash.
    EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), initial), app::SignInOutcome::PasswordRefused);
    EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("secret77"), chosen), app::SignInOutcome::SignedIn);
    EXPECT_TRUE(chosen.windows.isEmpty());
    // Four sign-ins with the same ID still leave a single account.
    EXPECT_EQ(count(QStringLiteral("select count(*) from damdang")), 1);
}

TEST_F(SignInTest, AnOverlongOrEmptyIdCreatesNoAccount)
{
    // The database has no users, so an ID that slipped past the input check would become the first
    // administrator. Both IDs must be stopped before the account step, each with exactly one
    // message.
    for (const QString &id : {QStringLiteral("abcdefghijklmnopqrstu"), QString()}) {
        FakeUi ui;
        EXPECT_EQ(signIn(id, QStringLiteral("4321"), ui), app::SignInOutcome::PasswordRefused);
        EXPECT_EQ(ui.said.size(), 1);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from damdang")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from log")), 0);
}

TEST_F(SignInTest, GivingUpTheNewPasswordLeavesTheInitialOneAndWritesNoLoginRow)
{
    FakeUi ui;
    // An empty optional means the window was closed without a choice. The sign-in then counts as
    // refused, though "4321" was right, and the account keeps that password for the next try.
    ui.chosenPassword.reset();
    EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), ui), app::SignInOutcome::PasswordRefused);
    EXPECT_EQ(count(QStringLiteral("select count(*) from log")), 0);
    EXPECT_TRUE(app::verifyPassword(QStringLiteral("4321"),
                                    text(QStringLiteral("select da_bimil from damdang where da_code = 'kim'"))));
}

TEST_F(SignInTest, AnUnknownIdWaitsWithoutRightsAndTheNextAdministratorSignInShowsTheApprovalList)
{
    // An administrator has to exist already, or lee would be the first user and get full rights
    // instead of waiting.
    addEmployee(QStringLiteral("boss"), QStringLiteral("bosspass"), QStringLiteral("A"), QStringLiteral("H"),
                QStringLiteral("Y"));
    FakeUi stranger;
    // What an unknown ID types as its password is not compared with anything. The user chooses a
    // new one, sees the notice, and the program ends.
    EXPECT_EQ(signIn(QStringLiteral("lee"), QStringLiteral("anything"), stranger), app::SignInOutcome::Ended);
    EXPECT_EQ(stranger.windows, (QStringList{QStringLiteral("password"), QStringLiteral("notice")}));
    EXPECT_TRUE(stranger.ended);
    // The waiting state is da_permission 'N' with role 'U'; every right column is checked for 'N'
    // below.
    EXPECT_EQ(count(QStringLiteral("select count(*) from damdang where da_code = 'lee' and da_type = 'U' and "
                                   "da_belong = 'H' and da_permission = 'N' and da_inout = 'I'")),
              1);
    for (const QString &c : app::rightColumns())
        EXPECT_EQ(text(QStringLiteral("select %1 from damdang where da_code = 'lee'").arg(c)), QStringLiteral("N"))
            << c.toStdString();
    EXPECT_TRUE(app::verifyPassword(QStringLiteral("secret77"),
                                    text(QStringLiteral("select da_bimil from damdang where da_code = 'lee'"))));
    // The waiting account's first visit is logged even though it did not get into the program.
    EXPECT_EQ(count(QStringLiteral("select count(*) from log where log_da_code = 'lee'")), 1);

    // The list appears because lee is still waiting. It opens during an otherwise normal sign-in,
    // which still ends as SignedIn.
    FakeUi boss;
    EXPECT_EQ(signIn(QStringLiteral("boss"), QStringLiteral("bosspass"), boss), app::SignInOutcome::SignedIn);
    EXPECT_EQ(boss.windows, QStringList{QStringLiteral("approval")});

    // A user with role "U" is never shown the approval list.
    addEmployee(QStringLiteral("clerk"), QStringLiteral("clerkpass"), QStringLiteral("U"), QStringLiteral("H"),
                QStringLiteral("Y"));
    // lee has not been approved in between, so the empty window list comes from the clerk's role
    // and not from a lack of waiting accounts.
    FakeUi clerk;
    EXPECT_EQ(signIn(QStringLiteral("clerk"), QStringLiteral("clerkpass"), clerk), app::SignInOutcome::SignedIn);
    EXPECT_TRUE(clerk.windows.isEmpty());
    EXPECT_EQ(form.statusPanels[2]->text(), QStringLiteral("로그인 유형 : 권한 사용자"));
}

TEST_F(SignInTest, AnEmployeeRecordSigningInWithItsCodeWaitsWithoutRights)
{
    addEmployee(QStringLiteral("boss"), QStringLiteral("bosspass"), QStringLiteral("A"), QStringLiteral("H"),
                QStringLiteral("Y"));
    // A record with no role, belonging 'P' and the initial password, but with permission and the
    // customer right already 'Y'. Both must be taken away when it turns into a login account.
    addEmployee(QStringLiteral("000007"), QStringLiteral("4321"), QString(), QStringLiteral("P"), QStringLiteral("Y"));
    FakeUi ui;
    EXPECT_EQ(signIn(QStringLiteral("000007"), QStringLiteral("4321"), ui), app::SignInOutcome::Ended);
    EXPECT_EQ(ui.windows, (QStringList{QStringLiteral("password"), QStringLiteral("notice")}));
    EXPECT_EQ(text(QStringLiteral("select da_type || da_belong || da_permission || da_inout || da_customer from "
                                  "damdang where da_code = '000007'")),
              QStringLiteral("UHNIN"));
    EXPECT_EQ(text(QStringLiteral("select da_name from damdang where da_code = '000007'")), QStringLiteral("000007 님"));
}

TEST_F(SignInTest, RetiredEmployeesAndWrongPasswordsAreRefusedAndWriteNothing)
{
    addEmployee(QStringLiteral("boss"), QStringLiteral("bosspass"), QStringLiteral("A"), QStringLiteral("H"),
                QStringLiteral("Y"));
    addEmployee(QStringLiteral("gone"), QStringLiteral("gonepass"), QStringLiteral("A"), QStringLiteral("H"),
                QStringLiteral("Y"), QStringLiteral("O"));
    // The retired counterpart of the employee record in the test before: same password and
    // belonging, but 'O'.
    addEmployee(QStringLiteral("oldrec"), QStringLiteral("4321"), QString(), QStringLiteral("P"), QStringLiteral("Y"),
                QStringLiteral("O"));
    struct Case {
        const char *id, *password;
        QString message;
    };
    // The password is judged before retirement: "gone" is told about retirement only with the
    // right password, and gets the ordinary refusal with a wrong one. "BOSSPASS" shows that case
    // matters.
    for (const Case &c : {Case{"gone", "gonepass", app::kRetiredRefused}, Case{"gone", "nope", app::kPasswordRefused},
                          Case{"boss", "BOSSPASS", app::kPasswordRefused},
                          Case{"oldrec", "4321", app::kRetiredRefused}}) {
        FakeUi ui;
        EXPECT_EQ(signIn(QString::fromLatin1(c.id), QString::fromLatin1(c.password), ui),
                  app::SignInOutcome::PasswordRefused)
            << c.id;
        EXPECT_EQ(ui.said, QStringList{c.message}) << c.id;
        // A refusal has to close the program's connection again, so the next attempt starts from
        // the beginning.
        EXPECT_FALSE(dm.FDConnection1.isOpen());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from log")), 0);
    // The retired record keeps belonging 'P' and 'O'; it is refused before it could be turned into
    // a waiting account.
    EXPECT_EQ(text(QStringLiteral("select da_belong || da_inout from damdang where da_code = 'oldrec'")),
              QStringLiteral("PO"));
}

TEST_F(SignInTest, AClearPasswordOfAnOlderDatabaseSignsInAndIsStoredHashed)
{
    // Inserted directly because addEmployee would hash the password, and this row must hold it in
    // clear.
    db::exec(t.db(), QStringLiteral("insert into damdang (da_code, da_name, da_bimil, da_type, da_belong, "
                                    "da_permission, da_inout) values ('park', '박', 'oldpass1', 'A', 'H', 'Y', 'I')"));
    FakeUi ui;
    EXPECT_EQ(signIn(QStringLiteral("park"), QStringLiteral("oldpass1"), ui), app::SignInOutcome::SignedIn);
    // Read after the sign-in: the same password is still valid, but the row now holds its hash.
    const QString stored = text(QStringLiteral("select da_bimil from damdang where da_code = 'park'"));
    EXPECT_TRUE(app::isHashedPassword(stored));
    EXPECT_TRUE(app::verifyPassword(QStringLiteral("oldpass1"), stored));
}

TEST_F(SignInTest, RightsComeFromTheSignInCopyUntilTheNextSignIn)
{
    addEmployee(QStringLiteral("boss"), QStringLiteral("bosspass"), QStringLiteral("A"), QStringLiteral("H"),
                QStringLiteral("Y"));
    FakeUi ui;
    ASSERT_EQ(signIn(QStringLiteral("boss"), QStringLiteral("bosspass"), ui), app::SignInOutcome::SignedIn);
    EXPECT_NO_THROW(app::CheckPermission(dm, QStringLiteral("da_customer")));
    // Changes the row behind the running session. The next check still passes, since
    // CheckPermission works from the copy taken at sign-in; only a new sign-in picks up the 'N'.
    db::exec(t.db(), QStringLiteral("update damdang set da_customer = 'N' where da_code = 'boss'"));
    EXPECT_NO_THROW(app::CheckPermission(dm, QStringLiteral("da_customer")));
    ASSERT_EQ(signIn(QStringLiteral("boss"), QStringLiteral("bosspass"), ui), app::SignInOutcome::SignedIn);
    EXPECT_THROW(app::CheckPermission(dm, QStringLiteral("da_customer")), UserError);
}

TEST_F(SignInTest, TheLoginPurgeKeepsTwelveMonthsToTheDay)
{
    addEmployee(QStringLiteral("boss"), QStringLiteral("bosspass"), QStringLiteral("A"), QStringLiteral("H"),
                QStringLiteral("Y"));
    // With the clock at 2024-02-29 the cut-off is 2023-02-28. Rows dated earlier go, the cut-off
    // day itself stays. The rows are of kind 'Delete', so the purge is not limited to login rows.
    for (const char *date : {"2023-02-27", "2023-02-28", "2022-12-31", "2023-06-01"})
        db::exec(t.db(), QStringLiteral("insert into log (log_date, log_gubun, log_kind) values (:d, 'Delete', 'P')"),
                 {{"d", QString::fromLatin1(date)}});
    FakeUi ui;
    ASSERT_EQ(signIn(QStringLiteral("boss"), QStringLiteral("bosspass"), ui), app::SignInOutcome::SignedIn);
    QSqlQuery q = db::exec(t.db(), QStringLiteral("select log_date from log order by log_date"));
    QStringList left;
    while (q.next())
        left << q.value(0).toString();
    // The two older dates, 2023-02-27 and 2022-12-31, are gone. The last entry is the login row
    // this sign-in wrote itself.
    EXPECT_EQ(left, (QStringList{QStringLiteral("2023-02-28"), QStringLiteral("2023-06-01"), QStringLiteral("2024-02-29")}));
}

TEST_F(SignInTest, AnOlderSchemaGenerationShowsOnlyItsUpgradeMessageAndWritesNothing)
{
    struct Case {
        QStringList drops;
        const char *version;
    };
    // The drops build on each other: each case lacks what the one before lacks and one thing more.
    // The gate must therefore name the oldest generation that fits, not stop at the first missing
    // item, or the third case would report 7.4 instead of 7.2.
    const Case cases[] = {
        {{QStringLiteral("alter table tex drop te_doctype")}, "7.4"},
        {{QStringLiteral("alter table tex drop te_doctype"), QStringLiteral("drop table sendmail")}, "7.3"},
        {{QStringLiteral("alter table tex drop te_doctype"), QStringLiteral("drop table sendmail"),
          QStringLiteral("drop table assignmentprice")},
         "7.2"},
    };
    for (const Case &c : cases) {
        test::TestDatabase old;
        for (const QString &sql : c.drops)
            db::execDirect(old.db(), sql);
        // The test lets go of the file before the sign-in opens it and opens it again afterwards
        // to count the rows.
        old.db().close();
        writeIni({{"User", "Datalocation", old.path()}});
        FakeUi ui;
        EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), ui), app::SignInOutcome::Ended);
        const QString version = QString::fromLatin1(c.version);
        EXPECT_EQ(ui.said, QStringList{app::upgradeMessage(QLatin1Char('v') + version)});
        // The dot is dropped from the version for the file name, so 7.4 starts
        // KovantuUpgrade74.exe. A copy is edited because remove changes the string in place.
        EXPECT_EQ(ui.started,
                  QStringList{folder.filePath(QStringLiteral("KovantuUpgrade%1.exe").arg(QString(version).remove(QLatin1Char('.'))))});
        EXPECT_TRUE(ui.ended);
        old.db().open(old.settings());
        // With no users in the table, kim would have become the first administrator, so a count of
        // zero shows that the gate comes before the account step.
        EXPECT_EQ(db::scalarInt(old.db(), QStringLiteral("select count(*) from damdang")), 0);
        EXPECT_EQ(db::scalarInt(old.db(), QStringLiteral("select count(*) from log")), 0);
    }
}

TEST_F(SignInTest, ALocationThatDoesNotOpenShowsTheTroubleshootingWindow)
{
    // Two ways to fail: a host whose port 1 should have nobody listening, and a protocol that gets
    // an empty host name.
    for (const auto &where : {std::array<QString, 2>{QStringLiteral("1"), QStringLiteral("127.0.0.1/1")},
                              std::array<QString, 2>{QStringLiteral("2"), QString()}}) {
        writeIni({{"User", "Protocol", where[0]}, {"User", "Hostname", where[1]}});
        FakeUi ui;
        EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), ui), app::SignInOutcome::Stopped);
        EXPECT_EQ(ui.windows, QStringList{QStringLiteral("troubleshooting")});
    }
    // Datalocation still names the fixture's database, so zero users also shows that a failed
    // connection does not fall back to the local file.
    EXPECT_EQ(count(QStringLiteral("select count(*) from damdang")), 0);
}

TEST_F(SignInTest, ADatabaseCutShortStopsWithTheDamageMessageAndIsLeftAsItWas)
{
    QTemporaryDir dir;
    // Cuts from nearly everything down to the last hundredth, where the start of the file is still
    // in order. 100 is the control: a complete copy must sign in, which shows that the cut causes
    // the refusal and not the copying.
    for (const int percent : {5, 50, 90, 99, 100}) {
        const QString path = test::cutCopy(dir.filePath(QStringLiteral("cut%1.fdb").arg(percent)), percent);
        ASSERT_FALSE(path.isEmpty());
        // Taken before the sign-in, so the comparison at the end of the loop catches any page the
        // program wrote.
        const QByteArray before = test::pagesHash(path);
        writeIni({{"User", "Datalocation", path}});
        FakeUi ui;
        const app::SignInOutcome outcome = signIn(QStringLiteral("kim"), QStringLiteral("4321"), ui);
        // Signing in writes an account and a login row to the intact copy, so the unchanged-file
        // check below cannot apply to it.
        if (percent == 100) {
            EXPECT_EQ(outcome, app::SignInOutcome::SignedIn) << "an intact copy signs in";
            continue;
        }
        EXPECT_EQ(outcome, app::SignInOutcome::Stopped) << percent;
        ASSERT_EQ(ui.said.size(), 1) << percent << ui.said.join(QLatin1Char('|')).toStdString();
        // With an empty reason the message gives only its fixed opening. The real text must start
        // with that and be longer, which checks that a reason was added without tying the test to
        // its wording.
        const QString expected = QStringLiteral("error:") + app::damagedDatabaseMessage(path, QString());
        EXPECT_TRUE(ui.said[0].startsWith(expected)) << percent << ui.said[0].toStdString();
        EXPECT_GT(ui.said[0].size(), expected.size()) << "the reason follows";
        EXPECT_TRUE(ui.started.isEmpty()) << percent;
        EXPECT_TRUE(ui.windows.isEmpty()) << percent;
        EXPECT_FALSE(ui.ended) << "another location can be chosen";
        EXPECT_FALSE(dm.FDConnection1.isOpen());
        EXPECT_EQ(test::pagesHash(path), before) << percent << " %: the damaged file was written to";
    }
}

TEST_F(SignInTest, AFileThatIsNoDatabaseShowsWhyBelowTheChecklistOneHeldElsewhereIsExplained)
{
    QTemporaryDir dir;
    // Random bytes are not a damaged database but no database at all, so this case leads to the
    // troubleshooting window and not to the damage message.
    const QString random = test::randomFile(dir.filePath(QStringLiteral("random.idb")), 256 * 1024);
    ASSERT_FALSE(random.isEmpty());
    writeIni({{"User", "Datalocation", random}});
    FakeUi foreign;
    EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), foreign), app::SignInOutcome::Stopped);
    EXPECT_EQ(foreign.windows, QStringList{QStringLiteral("troubleshooting")});
    ASSERT_EQ(foreign.reasons.size(), 1);
    EXPECT_TRUE(foreign.reasons[0].contains(random)) << foreign.reasons[0].toStdString();
    // The two failures must not be confused: a foreign file is not reported as one in use.
    EXPECT_FALSE(foreign.reasons[0].startsWith(app::kDatabaseInUse));
    EXPECT_TRUE(foreign.said.isEmpty());
    EXPECT_EQ(QFileInfo(random).size(), 256 * 1024) << "nothing was created over it";

    writeIni({{"User", "Datalocation", t.path()}});
    // The fixture's own connection has to be gone before another process can take the file for
    // itself.
    t.db().close();
    test::HeldByAnotherProcess holder;
    // hold returns an empty text on success and otherwise the reason, which the assertion then
    // prints.
    ASSERT_EQ(holder.hold(t.settings()), QString());
    FakeUi held;
    EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), held), app::SignInOutcome::Stopped);
    // A second copy of the program: the Korean explanation, the engine's words under its detail.
    EXPECT_EQ(held.windows, QStringList{QStringLiteral("explain")});
    EXPECT_EQ(held.said, QStringList{app::kDatabaseInUse});
    ASSERT_EQ(held.details.size(), 1);
    // The engine's message names the file, so finding the path in the detail shows that its words
    // were passed on.
    EXPECT_TRUE(held.details[0].contains(t.path())) << held.details[0].toStdString();
    EXPECT_FALSE(dm.FDConnection1.isOpen());
}

TEST_F(SignInTest, AnOlderUserIniInTheKoreanAnsiCodePageOpensItsKoreanDataLocation)
{
    // The file as an older installation wrote it: CP949, Windows line ends.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("코반투 자료")));
    // Korean letters and a blank in both folder and file name, so a wrong decoding of the ini
    // would lead to a path that does not exist.
    const QString location = dir.filePath(QStringLiteral("코반투 자료/우리회사 장부.idb"));
    ASSERT_TRUE(QFile::copy(test::templateDatabasePath(), location));
    // A copy takes over the permissions of its source. Write access is set explicitly, since the
    // sign-in has to add an account to this file.
    QFile::setPermissions(location, QFile::ReadOwner | QFile::WriteOwner);
    {
        // Written byte by byte, because saving through IniFile would produce UTF-8 and there would
        // be no old encoding left to read. Truncate also drops what SetUp wrote.
        QFile ini(folder.userIniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text::toCp949(QStringLiteral("[User]\r\nProtocol=1\r\nHostname=\r\nDatalocation=%1\r\n"
                                               "[Installation]\r\nInitialPassword=4321\r\n")
                                    .arg(location)));
    }

    FakeUi ui;
    ASSERT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), ui), app::SignInOutcome::SignedIn)
        << ui.reasons.join(QLatin1Char('|')).toStdString();
    // The decoded path has to match the original letter for letter, not just open some file.
    EXPECT_EQ(dm.FDConnection1.settings().location, location);
    EXPECT_EQ(db::scalarInt(dm.FDConnection1, QStringLiteral("select count(*) from damdang where da_code = 'kim'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from damdang")), 0) << "not the fixture's own database";

    // Any save writes it back as UTF-8, the path unchanged.
    writeIni({{"Setting", "NameCheck", "Y"}});
    QFile saved(folder.userIniPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The decoder keeps note of invalid bytes, so hasError means something only after the whole
    // file has gone through it.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString body = utf8(saved.readAll());
    EXPECT_FALSE(utf8.hasError());
    EXPECT_TRUE(body.contains(QStringLiteral("Datalocation=") + location)) << body.toStdString();
}

TEST_F(SignInTest, TheETaxLinkSetsTheMenusAndOnlySmileEdiUpdatesItsModule)
{
    addEmployee(QStringLiteral("boss"), QStringLiteral("bosspass"), QStringLiteral("A"), QStringLiteral("H"),
                QStringLiteral("Y"));
    // Channel and business number are the two values handed to the module; the number is stored
    // with dashes and must arrive as digits only, so '123-45-67890' becomes 1234567890.
    writeIni({{"Installation", "SmileEdiChannel", "123"}});
    db::exec(t.db(), QStringLiteral("update myinfo set my_saup = '123-45-67890'"));
    struct Case {
        const char *connected;
        bool smile, hiworks, nothing;
        int calls;
    };
    // Each link enables only its own menu. "Setting" and an empty value both count as no link and
    // bring up MEdiNothing instead. The module update runs for SmileEDI alone.
    for (const Case &c : {Case{"Hiworks", false, true, false, 0}, Case{"SmileEDI", true, false, false, 1},
                          Case{"Setting", false, false, true, 0}, Case{"", false, false, true, 0}}) {
        db::exec(t.db(), QStringLiteral("update myinfo set ki_connected = :k"), {{"k", QString::fromLatin1(c.connected)}});
        // The list belongs to the fixture and would otherwise carry the SmileEDI call over into
        // the cases after it.
        smileCalls.clear();
        FakeUi ui;
        ASSERT_EQ(signIn(QStringLiteral("boss"), QStringLiteral("bosspass"), ui), app::SignInOutcome::SignedIn);
        EXPECT_EQ(form.MSmileEDI01->isEnabled(), c.smile) << c.connected;
        EXPECT_EQ(form.MHiworks01->isEnabled(), c.hiworks) << c.connected;
        EXPECT_EQ(form.MEdiNothing->isVisible(), c.nothing) << c.connected;
        EXPECT_EQ(smileCalls.size(), c.calls) << c.connected;
        if (c.calls) {
            EXPECT_EQ(smileCalls, QStringList{QStringLiteral("123|1234567890")});
        }
    }
    // The last case had no link, yet the number is filled in: it does not depend on which service
    // is chosen.
    EXPECT_EQ(form.e_compnum, QStringLiteral("1234567890"));

    // The menus keep the sign-in's states when the settings change during the run.
    db::exec(t.db(), QStringLiteral("update myinfo set ki_connected = 'Hiworks'"));
    {
        FakeUi ui;
        ASSERT_EQ(signIn(QStringLiteral("boss"), QStringLiteral("bosspass"), ui), app::SignInOutcome::SignedIn);
    }
    db::exec(t.db(), QStringLiteral("update myinfo set ki_connected = 'SmileEDI'"));
    // Reads the changed settings into dm again. The menus still show Hiworks, because only a
    // sign-in sets them.
    dm.InfoSetting();
    EXPECT_FALSE(form.MSmileEDI01->isEnabled());
    EXPECT_TRUE(form.MHiworks01->isEnabled());
    EXPECT_FALSE(form.MEdiNothing->isVisible());

    // A module update that fails says why and the sign-in goes on.
    db::exec(t.db(), QStringLiteral("update myinfo set ki_connected = 'SmileEDI'"));
    // From here the replaced hook reports failure, and the text from smileEdiMessage reaches the
    // user as an error without stopping the sign-in.
    smileAnswer = false;
    FakeUi ui;
    EXPECT_EQ(signIn(QStringLiteral("boss"), QStringLiteral("bosspass"), ui), app::SignInOutcome::SignedIn);
    EXPECT_EQ(ui.said, QStringList{QStringLiteral("error:module busy")});
}

TEST_F(SignInTest, AnUnreachableUpdateServerIsSilentAndQuick)
{
    // I_Close carries the port behind a slash, so this points at port 1 of the own machine, where
    // no server is expected.
    writeIni({{"Ftp_Server", "Ip", "127.0.0.1"}, {"Ftp_Server", "I_Open", ""}, {"Ftp_Server", "I_Close", "/1"}});
    FakeUi ui;
    // Built directly instead of through signIn, so that the two update calls are tested on their
    // own.
    app::SignIn s(dm, folder, ui, &form);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.CheckForUpdate());
    s.RecordLoginCount(QStringLiteral("kim"));
    // The limit covers both calls together, so neither may sit out a long connection timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(ui.said.isEmpty());
    EXPECT_FALSE(dm.UDConnection1.isOpen());
}

TEST_F(SignInTest, TheUpdateServerCountsSignInsAndOffersAnInstallerOfTheRunningVersion)
{
    test::PrivateServer server;
    // start returns the reason when no server can be run. The test is then skipped, not failed, as
    // the machine may have no Firebird server.
    if (const QString why = server.start(); !why.isEmpty())
        GTEST_SKIP() << "no Firebird server for this test: " << why.toStdString();
    const db::ConnectionSettings update = server.settings(QStringLiteral("update.fdb"));
    db::createDatabaseWithSchema(update, schema::updateScripts());
    {
        // The inner block ends the setup object before the program connects to the same database.
        db::Database ud(QStringLiteral("update-setup"));
        ud.open(update);
        db::exec(ud, QStringLiteral("insert into gsupdate (ex_ver, server_give, server_take, memo) values "
                                    "('7.4.1', 'https://example.invalid/k.exe', 'k.exe', '새 버전')"));
    }
    writeIni({{"Ftp_Server", "Ip", "127.0.0.1"},
              {"Ftp_Server", "I_Open", ""},
              {"Ftp_Server", "I_Close", QStringLiteral("/%1").arg(server.port())},
              {"Ftp_Server", "Path", server.folder() + QStringLiteral("/update.fdb")},
              {"UpdateDatabase", "User", "SYSDBA"},
              {"UpdateDatabase", "Password", server.password()},
              {"Setting", "Ver", "7.4.1"}});
    FakeUi ui;
    app::SignIn s(dm, folder, ui, &form);
    // The offer depends on a row whose ex_ver equals the running version from the ini, here 7.4.1
    // on both sides.
    ASSERT_TRUE(s.CheckForUpdate());
    // Read after the check has already closed its connection: the found row must stay available in
    // UD_Query1 for whoever offers the installer.
    EXPECT_EQ(dm.UD_Query1.textValue(QStringLiteral("server_give")), QStringLiteral("https://example.invalid/k.exe"));
    EXPECT_FALSE(dm.UDConnection1.isOpen());
    s.RecordLoginCount(QStringLiteral("kim"));
    s.RecordLoginCount(QStringLiteral("lee"));
    // No row carries 7.4.0, so nothing is offered, although the table does hold an entry for
    // 7.4.1.
    writeIni({{"Setting", "Ver", "7.4.0"}});
    EXPECT_FALSE(s.CheckForUpdate());

    db::Database ud(QStringLiteral("update-check"));
    ud.open(update);
    // Sorted by lc_no, so the rows come back in the order of the two calls: each call adds a row
    // of its own.
    QSqlQuery q = db::exec(ud, QStringLiteral("select lc_memberid, lc_membername, lc_ver from login_count order by lc_no"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1/%2/%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("kim/1/7"), QStringLiteral("lee/1/7")}));
    EXPECT_TRUE(ui.said.isEmpty());
}

TEST_F(SignInTest, TheSmileEdiPasswordSavedOnAnotherComputerOpensAtSignIn)
{
    // A second program folder plays the other computer; the two share only the database.
    QTemporaryDir otherHome;
    const app::ProgramFolder other(otherHome.path());
    // Must outlive vault, which is built on this connection.
    std::unique_ptr<db::Database> computerB = t.openAnother();
    const app::CredentialVault vault(*computerB, other);
    // The password is encrypted with the other folder's vault. The sign-in below uses the
    // fixture's folder, so opening it must not need anything that exists only in the other one.
    db::exec(t.db(), QStringLiteral("update myinfo set smile_id = 'smile', smile_pw = :pw"),
             {{"pw", app::protectedCredential(app::Credential::SmilePassword, QStringLiteral("스마일-pw"), vault)}});
    FakeUi ui;
    EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), ui), app::SignInOutcome::SignedIn);
    EXPECT_EQ(form.e_passwd, QStringLiteral("스마일-pw"));
    // The Korean phrase is the "cannot be read" message; its absence shows the password opened
    // without complaint.
    EXPECT_FALSE(ui.said.join(QLatin1Char('|')).contains(QStringLiteral("읽을 수 없습니다")));
}

TEST_F(SignInTest, ASmileEdiPasswordThatDoesNotOpenIsToldInKorean)
{
    // The "enc1:" prefix marks the value as encrypted, but what follows was never produced by
    // encryption, so it cannot be opened.
    db::exec(t.db(), QStringLiteral("update myinfo set smile_id = 'smile', smile_pw = :pw"),
             {{"pw", QStringLiteral("enc1:") + QString(60, QLatin1Char('A'))}});
    FakeUi ui;
    EXPECT_EQ(signIn(QStringLiteral("kim"), QStringLiteral("4321"), ui), app::SignInOutcome::SignedIn);
    // The field stays empty; the unreadable stored text must not be passed on as if it were the
    // password.
    EXPECT_EQ(form.e_passwd, QString());
    // Looks only for this message, so other texts in the same sign-in do not matter, but it may
    // appear just once and must name SmileEDI.
    const QStringList told = ui.said.filter(QStringLiteral("읽을 수 없습니다"));
    ASSERT_EQ(told.size(), 1) << ui.said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("SmileEDI")));
}

} // namespace
