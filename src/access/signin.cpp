#include "access/signin.h"

#include "app/credentials.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "access/passwords.h"
#include "app/programfolder.h"
#include "access/rights.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/db/indexstatistics.h"
#include "platform/db/integrity.h"
#include "platform/db/location.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/etax/smileedi.h"
#include "platform/ini/inifile.h"
#include "platform/text/cp949.h"
#include "schemaupgrade.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QTcpSocket>

#include <algorithm>

namespace kovantu::app {
namespace {

const QString kDefaultDatalocation = QStringLiteral("c:\\Kovantu\\data\\kovantu_data.idb");
constexpr int kUpdateServerTimeoutMs = 2000;
constexpr int kFirebirdPort = 3050;

// An error no step handles: it ends the sign-in with the troubleshooting window.
struct Unhandled {
    QString reason;
};

// A refusal the user is told in Korean, with the engine's own words kept for "자세히".
struct Explained {
    QString text;
    QString detail;
};

// A database that is damaged or cannot be read: the sign-in stops before it writes anything.
struct Damaged {
    QString file;
    QString reason;
};

QString shortfallReason(const db::PageCheck &pages)
{
    const QString cause = QStringLiteral("\n복사가 중간에 끊겼거나 디스크가 가득 찼을 수 있습니다.");
    if (pages.endsMidPage())
        return QStringLiteral("파일 길이 %1바이트가 쪽 크기 %2바이트로 나누어떨어지지 않습니다. 파일의 끝이 잘려 "
                              "있습니다.")
                   .arg(pages.fileBytes)
                   .arg(pages.pageSize)
               + cause;
    return QStringLiteral("파일에는 %1쪽(쪽당 %2바이트)이 있으나 데이터베이스는 %3쪽을 쓰고 있습니다. 파일의 끝이 "
                          "잘려 있습니다.")
               .arg(pages.wholePages())
               .arg(pages.pageSize)
               .arg(pages.pagesInUse)
           + cause;
}

// A read of the settings or the employee that the engine could not do is a damaged file;
// an empty answer in its place would create accounts in it.
template <typename Read>
auto unlessUnreadable(const QString &file, Read &&read)
{
    try {
        return read();
    } catch (const db::DbError &e) {
        if (db::isUnreadable(e))
            throw Damaged{file, e.text()};
        throw;
    }
}

// Opens the business database and makes sure the file holds every page it uses before
// anything is read from it.
void connectBusinessDatabase(Tdbmdl_f &dm, const db::ConnectionSettings &settings)
{
    dm.FDConnection1.close();
    const db::Location where = db::Location::parse(settings.location);
    if (where.isRemote()) {
        dm.FDConnection1.open(settings);
    } else {
        try {
            openBusinessDatabase(dm, settings);
        } catch (const UserError &e) {
            if (!QFileInfo::exists(where.path))
                throw;
            const db::OpenDiagnosis why = db::diagnoseOpen(settings);
            switch (why.kind) {
            case db::OpenFailure::Damaged:
                throw Damaged{settings.location, why.text};
            case db::OpenFailure::InUse:
                throw Explained{kDatabaseInUse, why.text};
            case db::OpenFailure::NotADatabase:
            case db::OpenFailure::Other:
                throw Unhandled{why.text.isEmpty() ? e.message() : why.text};
            }
        }
    }
    try {
        if (const std::optional<db::PageCheck> pages = db::checkPages(dm.FDConnection1); pages && !pages->sound())
            throw Damaged{settings.location, shortfallReason(*pages)};
    } catch (const db::DbError &e) {
        throw Damaged{settings.location, e.text()};
    }
}

} // namespace

QString upgradeMessage(const QString &version)
{
    return QStringLiteral("현재 접속한 데이터는 업그레이드가 필요합니다. %1 업그레이드 프로그램이 실행되면 방금 "
                          "로그인한 아이디로 다시 로그인해 업그레이드를 진행하세요.")
        .arg(version);
}

SignInHooks &signInHooks()
{
    static SignInHooks hooks;
    return hooks;
}

QString newerDatabaseMessage(int databaseStep, int programStep)
{
    return QStringLiteral("이 데이터는 이 프로그램보다 새 버전의 프로그램으로 업그레이드되어 있어 열 수 없습니다"
                          "(데이터 %1단계, 프로그램 %2단계).\n데이터는 바꾸지 않았습니다. 프로그램을 새 버전으로 "
                          "업데이트한 뒤 다시 로그인하세요.")
        .arg(databaseStep)
        .arg(programStep);
}

QString missingObjectMessage(int databaseStep, const schema::SchemaObject &missing)
{
    using Kind = schema::SchemaObject::Kind;
    const QString kind = missing.kind == Kind::Table     ? QStringLiteral("테이블")
                         : missing.kind == Kind::Index   ? QStringLiteral("인덱스")
                         : missing.kind == Kind::Trigger ? QStringLiteral("트리거")
                                                         : QStringLiteral("시퀀스");
    return QStringLiteral("이 데이터는 기록된 %1단계의 데이터 구조를 다 갖추지 못하여 로그인을 중단합니다(없는 %2: %3).\n"
                          "데이터는 바꾸지 않았습니다. 백업한 데이터를 복원하거나 관리자에게 문의하세요.")
        .arg(databaseStep)
        .arg(kind, missing.name);
}

QString upgradeBackupFailedMessage(const QString &why)
{
    return QStringLiteral("데이터 구조를 업그레이드하기 전에 데이터를 백업하지 못하여 업그레이드하지 않고 로그인을 "
                          "중단합니다. 데이터는 바꾸지 않았습니다.\n데이터가 있는 컴퓨터에서 다시 로그인하세요. "
                          "그래도 같으면 아래의 까닭을 확인하세요.\n\n%1")
        .arg(why);
}

QString upgradeFailedMessage(int failedStep, int reached, const QString &backup, const QString &why)
{
    return QStringLiteral("데이터 구조를 업그레이드하던 중 %1단계에서 오류가 발생하여 로그인을 중단합니다.\n데이터는 "
                          "마지막으로 마친 %2단계에 그대로 있으며, 업그레이드 전의 데이터는 %3에 백업되어 있습니다."
                          "\n\n%4")
        .arg(failedStep)
        .arg(reached)
        .arg(backup, why);
}

QString upgradeDoneMessage(int from, int reached, const QString &backup)
{
    return QStringLiteral("데이터 구조를 이 프로그램에 맞게 업그레이드하였습니다(%1단계에서 %2단계로).\n업그레이드 "
                          "전의 데이터는 %3에 백업되어 있습니다.")
        .arg(from)
        .arg(reached)
        .arg(backup);
}

QString damagedDatabaseMessage(const QString &file, const QString &reason)
{
    return QStringLiteral("데이터 파일이 손상되었거나 읽을 수 없어 로그인을 중단합니다.\n%1\n\n%2").arg(file, reason);
}

QString loginInputProblem(const QString &loginId, const QString &password)
{
    if (loginId.trimmed().isEmpty())
        return kEmptyLoginId;
    if (text::cp949Width(loginId) > 20)
        return kLongLoginId;
    if (password.isEmpty())
        return kEmptyPassword;
    return {};
}

QString logPurgeCutoff(const QDate &today)
{
    // QDate limits the day to the length of the target month: 2024-02-29 gives 2023-02-28.
    return today.addMonths(-12).toString(QStringLiteral("yyyy-MM-dd"));
}

SignIn::SignIn(Tdbmdl_f &dm, const ProgramFolder &folder, SignInUi &ui, Tmain_f *mainForm)
    : dm_(dm), folder_(folder), ui_(ui), main_(mainForm)
{
    smileEdiUpdate = [](const QByteArray &channel, const QByteArray &number) {
        return etax::SmAutoUpdateH(channel, number);
    };
    smileEdiMessage = [] { return etax::SmGetMessage(); };
}

void SignIn::setStatusPanel(int panel, const QString &text)
{
    if (main_)
        main_->statusPanels[panel]->setText(text);
}

SignInOutcome SignIn::ConnectAndSignIn(const QString &loginId, const QString &password)
{
    QString reason;
    try {
        return run(loginId, password);
    } catch (const Damaged &d) {
        dm_.FDConnection1.close();
        ui_.error(damagedDatabaseMessage(d.file, d.reason));
        return SignInOutcome::Stopped;
    } catch (const Explained &e) {
        dm_.FDConnection1.close();
        ui_.explain(e.text, e.detail);
        return SignInOutcome::Stopped;
    } catch (const db::DbError &e) {
        reason = e.text();
    } catch (const UserError &e) {
        reason = e.message();
    } catch (const Unhandled &e) {
        reason = e.reason;
    }
    ui_.troubleshooting(reason);
    return SignInOutcome::Stopped;
}

void SignIn::insertAccount(const QString &loginId, bool approved)
{
    // A first user is an approved top administrator. Anyone else who types an ID nobody has
    // only asks for an account: it waits, and it may do nothing until an approver grants rights.
    const QString flag = approved ? QStringLiteral("Y") : QStringLiteral("N");
    QStringList columns{QStringLiteral("da_code"),   QStringLiteral("da_name"),   QStringLiteral("da_bimil"),
                        QStringLiteral("da_tel"),    QStringLiteral("da_hand"),   QStringLiteral("da_email"),
                        QStringLiteral("da_inout"),  QStringLiteral("da_type"),   QStringLiteral("da_belong"),
                        QStringLiteral("da_permission")};
    db::Params params{{"da_code", text::cutCp949(loginId, 20)},
                      {"da_name", text::cutCp949(LoginItem.customername, 30)},
                      {"da_bimil", hashPassword(install_.initialPassword)},
                      {"da_tel", QString()},
                      {"da_hand", QString()},
                      {"da_email", QString()},
                      {"da_inout", QStringLiteral("I")},
                      {"da_type", approved ? kRoleAdministrator : kRoleUser},
                      {"da_belong", QStringLiteral("H")},
                      {"da_permission", flag}};
    for (const QString &c : rightColumns()) {
        columns << c;
        params.emplace_back(c, flag);
    }
    QStringList binds;
    for (const QString &c : columns)
        binds << QLatin1Char(':') + c;
    const QString sql = QStringLiteral("insert into damdang (%1) values (%2)")
                            .arg(columns.join(QStringLiteral(", ")), binds.join(QStringLiteral(", ")));
    try {
        db::withTransaction(dm_.FDConnection1, [&] { db::execWrite(dm_.FDConnection1, sql, params); }, 1);
    } catch (const db::DbError &) {
        // Rolled back; the reload that follows finds what the database holds.
    }
}

bool SignIn::upgradeSchema(int from)
{
    // The gauge counts the backup as one part and every step as one more.
    const int parts = 1 + int(std::count_if(upgradeSteps.begin(), upgradeSteps.end(),
                                            [&](const schema::UpgradeStep &s) { return s.number > from; }));
    const auto stop = [&](const QString &message) {
        ui_.progress(QString(), parts, parts);
        dm_.FDConnection1.close();
        ui_.error(message);
        return false;
    };
    ui_.progress(kUpgradeBackingUp, 0, parts);
    UpgradeBackup backup;
    if (signInHooks().backupBeforeUpgrade)
        backup = signInHooks().backupBeforeUpgrade(dm_, folder_);
    else
        backup.why = QStringLiteral("이 프로그램에서는 백업을 할 수 없습니다.");
    if (!backup.ok)
        return stop(upgradeBackupFailedMessage(backup.why));

    ui_.progress(kUpgrading, 1, parts);
    schema::UpgradeOutcome outcome;
    try {
        outcome = schema::upgradeDatabase(dm_.FDConnection1, upgradeSteps,
                                          [&](int done, int) { ui_.progress(kUpgrading, 1 + done, parts); });
    } catch (const db::DbError &e) {
        outcome = {from, from, from + 1, e.text()};
    }
    if (!outcome.ok())
        return stop(upgradeFailedMessage(outcome.failedStep, outcome.reached, backup.file, outcome.error));
    ui_.progress(QString(), parts, parts);
    ui_.information(upgradeDoneMessage(outcome.from, outcome.reached, backup.file));
    return true;
}

SignInOutcome SignIn::run(const QString &loginId, const QString &password)
{
    // An ID that damdang cannot hold would be stored cut and then never found again.
    if (const QString problem = loginInputProblem(loginId, password); !problem.isEmpty()) {
        ui_.refused(problem);
        return SignInOutcome::PasswordRefused;
    }
    ini::IniFile userIni(folder_.userIniPath());
    userIni.load();
    install_ = installationSettings(userIni);
    LoginItem.protocol = userIni.value(QStringLiteral("User"), QStringLiteral("Protocol"));
    LoginItem.hostname = userIni.value(QStringLiteral("User"), QStringLiteral("Hostname"));
    LoginItem.datalocation = userIni.value(QStringLiteral("User"), QStringLiteral("Datalocation"));
    if (LoginItem.datalocation.isEmpty())
        LoginItem.datalocation = kDefaultDatalocation;
    LoginItem.customerID = loginId;
    LoginItem.customername = loginId;

    // 1. Connection. Only this computer's own file is created when it is missing: a server
    // without the database is a wrong location, not a new business.
    const db::ConnectionSettings settings = businessConnection(userIni, folder_);
    if (settings.location.isEmpty())
        throw Unhandled{};
    connectBusinessDatabase(dm_, settings);
    db::Database &db = dm_.FDConnection1;
    const QString &file = settings.location;

    // 2. Schema gate: the first generation missing names the upgrade; nothing is written.
    // Only answers the catalogue really gave count: a failed read is no old schema.
    QString generation;
    try {
        generation = schemaGeneration(db);
    } catch (const db::DbError &e) {
        throw Damaged{file, e.text()};
    }
    if (generation != kCurrentSchemaGeneration) {
        const QString version = generation.isEmpty()            ? QStringLiteral("7.2")
                                : generation == QLatin1String("7.2") ? QStringLiteral("7.3")
                                                                     : QStringLiteral("7.4");
        ui_.information(upgradeMessage(QLatin1Char('v') + version));
        ui_.startProgram(folder_.mapWindowsPath(
            QStringLiteral("c:\\Kovantu\\KovantuUpgrade%1.exe").arg(QString(version).remove(QLatin1Char('.')))));
        dm_.FDConnection1.close();
        ui_.quit();
        return SignInOutcome::Ended;
    }

    // Upgrade steps of our own, after the generation gate: a database of a newer program is
    // refused as it is; an older one is backed up and brought up to the program's step.
    int step = 0;
    std::optional<schema::SchemaObject> missing;
    const int programStep = schema::lastStep(upgradeSteps);
    try {
        step = schema::databaseStep(db);
        // A record ahead of what the database holds (a file put together by hand, a restore
        // cut short) would otherwise sign in and fail later on a missing table.
        if (step <= programStep)
            missing = schema::firstMissingObject(db, upgradeSteps, step);
    } catch (const db::DbError &e) {
        throw Damaged{file, e.text()};
    }
    if (step > programStep) {
        dm_.FDConnection1.close();
        ui_.error(newerDatabaseMessage(step, programStep));
        return SignInOutcome::Stopped;
    } else if (missing) {
        dm_.FDConnection1.close();
        ui_.error(missingObjectMessage(step, *missing));
        return SignInOutcome::Stopped;
    } else if (step < programStep && !upgradeSchema(step)) {
        return SignInOutcome::Stopped;
    }

    // 3. Settings.
    try {
        unlessUnreadable(file, [&] { dm_.InfoSetting(); });
    } catch (const db::DbError &) {
        ui_.information(kSettingsFailed);
        ui_.quit();
        return SignInOutcome::Ended;
    }

    // 4.–6. Status bar, e-tax fields and menus.
    setStatusPanel(0, businessPanelText(dm_.setting(QStringLiteral("my_name"))));
    const QString connected = dm_.setting(QStringLiteral("ki_connected"));
    if (main_) {
        main_->e_channel = QString::fromLatin1(install_.smileEdiChannel);
        main_->e_compnum = ReplaceAllText(dm_.setting(QStringLiteral("my_saup")), QStringLiteral("-"), QString());
        main_->e_userid = dm_.setting(QStringLiteral("smile_id"));
        main_->Hiworks_Partner_no = QString::fromLatin1(install_.hiworksPartnerNo);
        main_->MSmileEDI01->setEnabled(connected == QLatin1String("SmileEDI"));
        main_->MHiworks01->setEnabled(connected == QLatin1String("Hiworks"));
        main_->MEdiNothing->setVisible(connected != QLatin1String("SmileEDI") && connected != QLatin1String("Hiworks"));
    }
    if (connected == QLatin1String("SmileEDI")) {
        const QByteArray number =
            ReplaceAllText(dm_.setting(QStringLiteral("my_saup")), QStringLiteral("-"), QString()).toLocal8Bit();
        if (!smileEdiUpdate(install_.smileEdiChannel, number))
            ui_.error(QString::fromLocal8Bit(smileEdiMessage()));
    }

    // 7. The first user of an empty database becomes its top administrator.
    const auto loadEmployee = [&] { unlessUnreadable(file, [&] { dm_.EmployeeSetting(loginId); }); };
    if (unlessUnreadable(file, [&] { return db::scalarInt(db, QStringLiteral("select count(*) from damdang")); }) == 0)
        insertAccount(loginId, true);

    // 8.–9. The employee row and the password.
    loadEmployee();
    int loaded = dm_.EmployeeQuery1.recordCount();
    bool mustChoosePassword = false;
    if (loaded == 1) {
        const QString stored = dm_.employee(QStringLiteral("da_bimil"));
        if (!verifyPassword(password, stored)) {
            dm_.FDConnection1.close();
            ui_.refused(kPasswordRefused);
            return SignInOutcome::PasswordRefused;
        }
        if (dm_.employee(QStringLiteral("da_inout")) == QLatin1String("O")) {
            dm_.FDConnection1.close();
            ui_.refused(kRetiredRefused);
            return SignInOutcome::PasswordRefused;
        }
        mustChoosePassword = password == install_.initialPassword;
        if (!mustChoosePassword && !isHashedPassword(stored)) {
            // A password an older database keeps in clear is stored hashed from now on.
            try {
                db::withTransaction(db, [&] {
                    db::execWrite(db, QStringLiteral("update damdang set da_bimil = :bimil where da_no = :no"),
                                  {{"bimil", hashPassword(password)},
                                   {"no", dm_.EmployeeData1.integer(QStringLiteral("da_no"))}});
                }, 1);
            } catch (const db::DbError &) {
            }
        }
    }

    // 10. Accounts that ask for approval.
    if (loaded == 0) {
        insertAccount(loginId, false);
        loadEmployee();
        loaded = dm_.EmployeeQuery1.recordCount();
        mustChoosePassword = true;
    } else if (loaded == 1 && dm_.employee(QStringLiteral("da_belong")) == QLatin1String("P")) {
        // An employee record signing in with its code becomes a login account that waits; like
        // a new ID it may do nothing until an approver grants rights.
        QStringList sets{QStringLiteral("da_inout = 'I'"), QStringLiteral("da_type = :datype"),
                         QStringLiteral("da_belong = 'H'"), QStringLiteral("da_permission = 'N'")};
        db::Params params{{"datype", kRoleUser}, {"dacode", loginId}};
        for (const QString &c : rightColumns())
            sets << c + QStringLiteral(" = 'N'");
        try {
            db::withTransaction(db, [&] {
                db::execWrite(db, QStringLiteral("update damdang set %1 where da_code = :dacode")
                                      .arg(sets.join(QStringLiteral(", "))),
                              params);
            }, 1);
        } catch (const db::DbError &) {
            return SignInOutcome::Stopped;
        }
        loadEmployee();
        loaded = dm_.EmployeeQuery1.recordCount();
    }

    // 11.
    if (loaded == 0) {
        ui_.information(kLoadFailed);
        ui_.quit();
        return SignInOutcome::Ended;
    }
    if (loaded > 1) {
        ui_.information(kDuplicateId);
        ui_.quit();
        return SignInOutcome::Ended;
    }

    // One initial password for every account must not let anyone in as anyone: whoever holds
    // it chooses an own password before working.
    if (mustChoosePassword) {
        const std::optional<QString> chosen = ui_.newPassword(install_.initialPassword);
        if (!chosen) {
            dm_.FDConnection1.close();
            return SignInOutcome::PasswordRefused;
        }
        try {
            db::withTransaction(db, [&] {
                db::execWrite(db, QStringLiteral("update damdang set da_bimil = :bimil where da_no = :no"),
                              {{"bimil", hashPassword(*chosen)},
                               {"no", dm_.EmployeeData1.integer(QStringLiteral("da_no"))}});
            }, 1);
        } catch (const db::DbError &) {
            dm_.FDConnection1.close();
            ui_.refused(kPasswordNotSaved);
            return SignInOutcome::PasswordRefused;
        }
    }

    // 12. The login row, then the purge of rows older than twelve months.
    const QDateTime now = clock();
    try {
        db::withTransaction(db, [&] {
            db::execWrite(db,
                          QStringLiteral("insert into log (log_date, log_time, log_da_code, log_da_name, log_gubun, "
                                         "log_kind, log_notice) values (:d, :t, :code, :name, 'Login', 'P', :ip)"),
                          {{"d", now.date().toString(QStringLiteral("yyyy-MM-dd"))},
                           {"t", now.time().toString(QStringLiteral("HH:mm:ss"))},
                           {"code", dm_.employee(QStringLiteral("da_code"))},
                           {"name", dm_.employee(QStringLiteral("da_name"))},
                           {"ip", LoginItem.InternalIP}});
        }, 1);
    } catch (const db::DbError &) {
    }
    try {
        db::withTransaction(db, [&] {
            db::execWrite(db, QStringLiteral("delete from log where log_date < :cutoff"),
                          {{"cutoff", logPurgeCutoff(now.date())}});
        }, 1);
    } catch (const db::DbError &) {
    }

    // Lists and ledgers plan by the indexes' selectivities, which an empty new database never had.
    db::refreshStaleIndexStatistics(db);

    // 13. Status bar.
    const QString role = dm_.employee(QStringLiteral("da_type"));
    setStatusPanel(1, QStringLiteral("사용자 : ") + dm_.employee(QStringLiteral("da_name")));
    if (const QString text = roleStatusText(role); !text.isEmpty())
        setStatusPanel(2, text);

    // 14. Approval windows.
    if (dm_.employee(QStringLiteral("da_permission")) == QLatin1String("N")) {
        ui_.approvalNotice();
        ui_.quit();
        return SignInOutcome::Ended;
    }
    if (role == kRoleAdministrator
        && db::scalarInt(db,
                         QStringLiteral("select count(*) from damdang where (da_inout = 'I') and "
                                        "(da_permission = :dapermission) and (da_belong = :dabelong)"),
                         {{"dapermission", QStringLiteral("N")}, {"dabelong", QStringLiteral("H")}})
               > 0)
        ui_.approvalList();

    // The SmileEDI password of the e-tax fields opens only once the sign-in has passed, so a
    // refused one neither reads the business's key nor hears of it.
    if (main_) {
        QString problem;
        main_->e_passwd =
            CredentialVault(db, folder_).reveal(dm_.setting(columnOf(Credential::SmilePassword)), &problem);
        if (!problem.isEmpty())
            ui_.information(credentialUnreadable(Credential::SmilePassword));
    }
    return SignInOutcome::SignedIn;
}

bool SignIn::openUpdateDatabase()
{
    ini::IniFile userIni(folder_.userIniPath());
    userIni.load();
    install_ = installationSettings(userIni);
    const QString server = userIni.value(QStringLiteral("Ftp_Server"), QStringLiteral("I_Open"))
                           + userIni.value(QStringLiteral("Ftp_Server"), QStringLiteral("Ip"))
                           + userIni.value(QStringLiteral("Ftp_Server"), QStringLiteral("I_Close"));
    if (server.trimmed().isEmpty())
        return false; // no update server for this installation
    db::ConnectionSettings settings = updateCredentials(userIni);
    settings.location = server + QLatin1Char(':') + install_.updateDatabasePath;
    // The Firebird client waits long for a computer that does not answer; a short probe of the
    // port keeps the sign-in window from hanging on an unreachable update server.
    const db::Location where = db::Location::parse(settings.location);
    if (!where.isRemote())
        return false;
    QTcpSocket probe;
    probe.connectToHost(where.host, quint16(where.port ? where.port : kFirebirdPort));
    if (!probe.waitForConnected(kUpdateServerTimeoutMs))
        return false;
    probe.abort();
    dm_.UDConnection1.close();
    dm_.UDConnection1.open(settings);
    return true;
}

void SignIn::RecordLoginCount(const QString &loginId)
{
    try {
        if (!openUpdateDatabase())
            return;
        db::Database &ud = dm_.UDConnection1;
        try {
            db::withTransaction(ud, [&] {
                db::execWrite(ud,
                              QStringLiteral("insert into login_count (lc_memberid, lc_membercode, lc_membername, "
                                             "lc_ver) values (:id, :code, '1', 7)"),
                              {{"id", loginId}, {"code", QString()}});
            }, 1);
        } catch (const db::DbError &) {
        }
        ud.close();
    } catch (const db::DbError &) {
        dm_.UDConnection1.close();
    }
}

bool SignIn::CheckForUpdate()
{
    try {
        if (!openUpdateDatabase())
            return false;
        dm_.UD_Query1.close();
        dm_.UD_Query1.clear();
        dm_.UD_Query1.add(QStringLiteral("select * from gsupdate"));
        dm_.UD_Query1.add(QStringLiteral("where ex_ver = :ver"));
        // A fresh folder has no stored version: the running program's own is the one to update.
        dm_.UD_Query1.bind(QStringLiteral("ver"), programVersion(folder_));
        dm_.UD_Query1.open();
        const bool found = dm_.UD_Query1.recordCount() == 1;
        dm_.UDConnection1.close();
        return found;
    } catch (const db::DbError &) {
        dm_.UDConnection1.close();
        return false;
    }
}

} // namespace kovantu::app
