/*
 * Holds the helpers that the program's windows share: rights checks, printer choice, offering a
 * saved file, the electronic invoice state, text and amount formatting, finding MDI children, and
 * opening addresses. Much of it comes in pairs, where a decision routine takes its prompts as
 * callbacks or an interface and a thin overload supplies message boxes. State that outlives a call
 * sits in the two global records or in function-local statics reached through accessors that
 * return references, so every caller sees the same selected printer, noted save, settings dialogs
 * and opener. Refused rights leave as a UserError exception, while an address that cannot be
 * opened is explained in a box and reported as false.
 */
#include "app/libmain.h"

#include "app/dbmdl.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "platform/ini/inifile.h"
#include "platform/report/savedialog.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace kovantu::app {

dbLoginItem LoginItem;
CallerTags callerTags;


// ---- rights gate ----

bool setCallerTag(const QString &name, const QString &value)
{
    // Pairs each accepted name with a pointer to its member, so one loop serves all tags. A new
    // CallerTags member can be set by name only after it gets a row here.
    static const std::pair<const char *, QString CallerTags::*> tags[] = {
        {"MailKind", &CallerTags::MailKind},
        {"DealOpenMode", &CallerTags::DealOpenMode},
        {"PrintCallerMode", &CallerTags::PrintCallerMode},
        {"SettingTabSelector", &CallerTags::SettingTabSelector},
        {"EdocCaller", &CallerTags::EdocCaller},
        {"CustomerPickCaller", &CallerTags::CustomerPickCaller},
        {"ProductFindCaller", &CallerTags::ProductFindCaller},
        {"EmployeeFindCaller", &CallerTags::EmployeeFindCaller},
        {"BooksFindCaller", &CallerTags::BooksFindCaller},
        {"ProductGroupFindCaller", &CallerTags::ProductGroupFindCaller},
        {"DealLoadCaller", &CallerTags::DealLoadCaller},
        {"ProductPickMode", &CallerTags::ProductPickMode},
        {"InvoiceSelectCaller", &CallerTags::InvoiceSelectCaller},
        {"EdocFormMode", &CallerTags::EdocFormMode},
        {"AddressSearchCaller", &CallerTags::AddressSearchCaller},
        {"InvoiceEntryMode", &CallerTags::InvoiceEntryMode},
        {"DocOpenMode", &CallerTags::DocOpenMode},
    };
    // The comparison is exact, including letter case: "MailKind" is found, "mailkind" is not. An
    // unknown name leaves every tag as it was.
    for (const auto &[tagName, member] : tags)
        if (name == QLatin1String(tagName)) {
            callerTags.*member = value;
            return true;
        }
    return false;
}

void CheckPermission(const QString &flag)
{
    // Only an explicit grant passes: an empty or NULL flag is a right nobody granted.
    if (flag != QLatin1String("Y"))
        throw UserError(kPermissionRefused);
}

void CheckPermission(const Tdbmdl_f &dm, const QString &column)
{
    // Tests for the column first, so a name the employee row lacks ends in the same refusal as a
    // right that was not granted, whatever reading it would give.
    if (!dm.EmployeeData1.has(column))
        throw UserError(kPermissionRefused);
    CheckPermission(dm.employee(column));
}

QPushButton *actionButton(const QString &name, QAction *action, QWidget *parent)
{
    // The text is copied once: a later change of the action's text does not reach the button,
    // unlike its enabled state. The parent owns the button; without one the caller does.
    auto *b = new QPushButton(action->text(), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    // The signal connected next reports only later changes, so the present state has to be copied
    // here. Without this line a button made for a disabled action would start out enabled.
    b->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, b, &QPushButton::setEnabled);
    return b;
}

void CheckTopAdministrator(const Tdbmdl_f &dm)
{
    // Compares the role itself and not a right column, so a "Y" in any right does not open these
    // windows.
    if (dm.employee(QStringLiteral("da_type")) != QLatin1String("A"))
        throw UserError(kPermissionRefused);
}

// ---- folders ----

void ForceFolder(const QString &path)
{
    // Works on forward slashes only, so the search for the last separator below finds it in native
    // paths too.
    QString dir = QDir::fromNativeSeparators(path);
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    // Ends the recursion at a folder that exists or at a root. "C:/a/b" asks for "C:/a/", which
    // asks for "C:/"; that is cut to "C:", two characters, and returns. The folders are then made
    // on the way back, "C:/a" before "C:/a/b".
    if (dir.size() < 3 || QFileInfo(dir).isDir())
        return;
    const qsizetype cut = dir.lastIndexOf(QLatin1Char('/'));
    if (cut >= 0)
        ForceFolder(dir.left(cut + 1));
    // mkdir makes a single level and needs the parent to exist, which is why the recursive call
    // comes first.
    QDir().mkdir(dir); // a failure shows when the caller writes into it
}

// ---- printers ----

namespace {

// The one place the choice is kept, for the whole process and not per window. It is handed out by
// reference so that the selection below can write to it.
QString &selectedPrinter()
{
    static QString name;
    return name;
}

const QString kUnknownPrinter = QStringLiteral(
    "지정된 프린터 정보를 찾을수 없습니다.\n상단 [P/G관리]-[환경설정]창을 열어 [종합2]-[11. 프린터]항목에서 "
    "출력할 프린터를 변경하거나 프린터 설정을 살펴보세요.");

} // namespace

QString SelectReportPrinter(const QString &name, const QStringList &installed, const QString &defaultPrinter,
                            const std::function<bool(const QString &)> &inform)
{
    // The word for the default printer is matched exactly and before the list, so an installed
    // printer of that same name could not be chosen by it.
    if (name == kDefaultPrinterWord) {
        selectedPrinter() = defaultPrinter;
        return selectedPrinter();
    }
    for (const QString &printer : installed) {
        if (printer.compare(name, Qt::CaseInsensitive) == 0) {
            // Stores the system's spelling and not the caller's: asking for "laser" with "LASER"
            // installed selects "LASER".
            selectedPrinter() = printer;
            return selectedPrinter();
        }
    }
    // When inform returns false the earlier selection stays and is what gets returned, so the
    // result may be a printer other than the one asked for, or empty if none was ever selected.
    if (inform(kUnknownPrinter))
        selectedPrinter() = defaultPrinter;
    return selectedPrinter();
}

QString SelectReportPrinter(const QString &name, QWidget *parent)
{
    // Asked afresh every time, so a printer installed while the program runs is found.
    return SelectReportPrinter(name, QPrinterInfo::availablePrinterNames(), DefaultPrinterName(),
                               [parent](const QString &message) {
                                   return QMessageBox::information(parent, applicationTitle(), message,
                                                                   QMessageBox::Ok) == QMessageBox::Ok;
                               });
}

QString SelectedReportPrinter()
{
    return selectedPrinter();
}

QString DefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

// ---- the just-saved file ----

namespace {

// Holds at most one path: a second save noted before the offer replaces the first.
QString &notedSave()
{
    static QString path;
    return path;
}

} // namespace

void NoteSavedFile(const QString &path)
{
    notedSave() = path;
}

void OfferOpenSavedFile(const std::function<bool(const QString &)> &ask,
                        const std::function<void(const QString &)> &open)
{
    // Taken away before asking: a later cancelled or failed save must not offer this file again.
    const QString path = std::exchange(notedSave(), QString());
    // Also ends here when the path now names a folder, since isFile is true for files only.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (ask(QStringLiteral("지금 저장한 엑셀파일을 열어보시겠습니까?")))
        open(path);
}

void OfferOpenSavedFile(QWidget *parent)
{
    // Opening goes through openOrExplain, so a file that no program takes is explained to the user
    // and not silently dropped.
    OfferOpenSavedFile(
        [parent](const QString &question) {
            return QMessageBox::question(parent, applicationTitle(), question, QMessageBox::Yes | QMessageBox::No) ==
                   QMessageBox::Yes;
        },
        [parent](const QString &path) { openOrExplain(QUrl::fromLocalFile(path), parent); });
}

// ---- electronic tax invoice link ----

ElecTaxLink ElecTaxLink::of(const Tdbmdl_f &dm)
{
    // Copies the values out of the settings row, so the decision made on them cannot shift while a
    // settings dialog is open.
    ElecTaxLink link;
    link.ki_connected = dm.setting(QStringLiteral("ki_connected"));
    link.smile_id = dm.setting(QStringLiteral("smile_id"));
    link.smile_pw = dm.setting(QStringLiteral("smile_pw"));
    link.hiworks_domain = dm.setting(QStringLiteral("hiworks_domain"));
    link.hiworks_id = dm.setting(QStringLiteral("hiworks_id"));
    link.hiworks_no = dm.setting(QStringLiteral("hiworks_no"));
    return link;
}

ElecTaxSettingsDialogs &elecTaxSettingsDialogs()
{
    static ElecTaxSettingsDialogs dialogs;
    return dialogs;
}

const QString kSmileEdiNotSetUp = QStringLiteral(
    "SmileEDI를 이용한 전자세금계산서 발급을 선택하였으나, SmileEDI연동 정보가 설정 되어 있지 "
    "않습니다.\n\nSmileEDI연동 정보 입력창으로 이동합니다.");
const QString kHiworksNotSetUp = QStringLiteral(
    "Hiworks를 이용한 전자세금계산서 발급을 선택하였으나, Hiworks연동 정보가 설정 되어 있지 "
    "않습니다.\n\nHiworks연동 정보 입력창으로 이동합니다.");

QString GetElecTaxState(const ElecTaxLink &link, ElecTaxPrompt &prompt)
{
    // A blank is a character: only the empty text counts as missing.
    if (link.ki_connected == QLatin1String("SmileEDI")) {
        // An incomplete account gives the "_Setting" result whether or not the notice was answered
        // with Yes and whatever the dialog did. The user has to start the action again after
        // filling in the details.
        if (link.smileEdiComplete())
            return QStringLiteral("SmileEDI");
        if (prompt.informYes(kSmileEdiNotSetUp))
            prompt.openSmileEdiSettings();
        return QStringLiteral("SmileEDI_Setting");
    }
    if (link.ki_connected == QLatin1String("Hiworks")) {
        if (link.hiworksComplete())
            return QStringLiteral("Hiworks");
        if (prompt.informYes(kHiworksNotSetUp))
            prompt.openHiworksSettings();
        return QStringLiteral("Hiworks_Setting");
    }
    // Reached for any other value of ki_connected, an empty one or one in different letter case
    // included; no prompt is shown.
    return QStringLiteral("Setting");
}

namespace {

// Answers GetElecTaxState with real message boxes and the registered dialogs. It only borrows the
// parent widget, which must outlive the call.
class MessageBoxElecTaxPrompt : public ElecTaxPrompt {
public:
    explicit MessageBoxElecTaxPrompt(QWidget *parent) : parent_(parent) {}
    bool informYes(const QString &message) override
    {
        return QMessageBox::information(parent_, applicationTitle(), message, QMessageBox::Yes) == QMessageBox::Yes;
    }
    void openSmileEdiSettings() override
    {
        // An std::function that nobody has set is empty, and calling it would throw
        // std::bad_function_call. Without a registered dialog the notice is shown and nothing
        // opens.
        if (elecTaxSettingsDialogs().smileEdi)
            elecTaxSettingsDialogs().smileEdi(parent_);
    }
    void openHiworksSettings() override
    {
        if (elecTaxSettingsDialogs().hiworks)
            elecTaxSettingsDialogs().hiworks(parent_);
    }

private:
    QWidget *parent_;
};

} // namespace

QString GetElecTaxState(const Tdbmdl_f &dm, QWidget *parent)
{
    MessageBoxElecTaxPrompt prompt(parent);
    return GetElecTaxState(ElecTaxLink::of(dm), prompt);
}

// ---- texts ----

QString ZeroPadLeft(const QString &text, int n)
{
    // Needed for negative n, because QString::right returns the whole string for a negative count.
    if (n <= 0)
        return QString();
    // With n = 2, "7" becomes "07" and "123" becomes "23". With n = 20, "7" gives only fourteen
    // characters, as thirteen zeros are all there are.
    return (QStringLiteral("0000000000000") + text).right(n);
}

QString ReplaceAllText(const QString &text, const QString &find, const QString &replacement)
{
    QString result = text;
    if (find.isEmpty())
        return result;
    // QString::replace does not look again at text it has inserted, so the single pass ends: "a"
    // to "aa" turns "aba" into "aabaa".
    if (replacement.contains(find))
        return result.replace(find, replacement);
    // Everything before the first occurrence holds none, so the next search may start where a
    // new occurrence could first be formed by the replacement and what precedes it.
    qsizetype at = result.indexOf(find);
    while (at >= 0) {
        result.replace(at, find.size(), replacement);
        // Steps back by one less than the length of find. In "aabb" without "ab" the match is at
        // 1, leaving "ab"; the next search starts at 1 - 2 + 1 = 0 and finds the pair that the
        // removal brought together.
        at = result.indexOf(find, std::max<qsizetype>(0, at - find.size() + 1));
    }
    return result;
}

QString DocumentsFolder()
{
    return report::documentsFolder();
}

QString DigitsOnly(const QString &text)
{
    // On the CP949 bytes: no trail byte of a double-byte character lies in '0'..'9', and a
    // full-width or other non-ASCII digit is never an ASCII digit byte.
    QString digits;
    for (const char byte : text::toCp949(text))
        if (byte >= '0' && byte <= '9')
            digits.append(QLatin1Char(byte));
    return digits;
}

QStringList registrationNumberBoxes(const QString &number)
{
    const QString digits = DigitsOnly(number);
    QStringList boxes;
    // mid past the end gives an empty text, so the list has ten entries for any input: "123-45"
    // fills five boxes and leaves five empty. Digits after the tenth are dropped.
    for (int i = 0; i < 10; ++i)
        boxes << digits.mid(i, 1);
    return boxes;
}

QString registrationNumberText(const QString &number)
{
    const QString digits = DigitsOnly(number);
    if (digits.size() > 10)
        return digits;
    // "1234567890" gives "123-45-67890" and "1234" gives "123-4-". Both hyphens stay for short
    // numbers, so the groups keep their positions.
    return digits.left(3) + QLatin1Char('-') + digits.mid(3, 2) + QLatin1Char('-') + digits.mid(5);
}

QString TimestampText(const QDateTime &moment)
{
    // The padding also cuts: millisecond 7 gives "07" and 123 gives "23", which keeps the length
    // fixed.
    return moment.toString(QStringLiteral("yyyyMMdd-hhmmss")) +
           ZeroPadLeft(QString::number(moment.time().msec()), 2);
}

QString AmountInKoreanWords(std::int64_t amount)
{
    // The underscore fills index 0 so that a digit is its own index. It is never written, because
    // zeros skip the branch that reads this array.
    static const char16_t numerals[] = u"_일이삼사오육칠팔구";
    static const QString places[] = {QString(), QStringLiteral("십"), QStringLiteral("백"), QStringLiteral("천")};
    static const QString groups[] = {QString(), QStringLiteral("만"), QStringLiteral("억"), QStringLiteral("조"),
                                     QStringLiteral("경")};

    // The magnitude as unsigned, so the smallest 64-bit amount has one too.
    const std::uint64_t magnitude =
        amount < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    const QString digits = magnitude == 0 ? QString() : QString::number(magnitude);

    QString words;
    // True while the current group of four digits has written a numeral but not yet its group
    // word. 100000 writes 일십 at place 5, and the zero at place 4 then adds 만. In 100000000 the
    // group of places 7 to 4 is all zeros, so no 만 follows 일억.
    bool openGroup = false;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // The place counted from the right, 0 for the units. A 64-bit magnitude has at most 19
        // digits, so p / 4 reaches 4 at most, the last entry of groups.
        const qsizetype p = digits.size() - 1 - i;
        const int d = digits.at(i).digitValue();
        if (d != 0) {
            openGroup = true;
            words += QChar(numerals[d]);
            if (p % 4 == 0) {
                words += groups[p / 4];
                openGroup = false;
            } else {
                words += places[p % 4];
            }
        } else if (p % 4 == 0 && openGroup) {
            words += groups[p / 4];
            openGroup = false;
        }
    }
    return amount < 0 ? QStringLiteral("마이너스") + words : words;
}

// ---- MDI children ----

namespace {

QWidget *findChild(const QMdiArea &area, const std::function<bool(const QMetaObject *)> &matches)
{
    for (QMdiSubWindow *sub : area.subWindowList()) {
        // Tests the widget inside the frame, or the frame itself when it holds none; whichever was
        // tested is what the caller gets.
        QWidget *w = sub->widget() ? sub->widget() : sub;
        // Climbs from the object's own class to its bases, which is how a derived window matches.
        // The first match in the area's window list wins when several are open.
        for (const QMetaObject *mo = w->metaObject(); mo; mo = mo->superClass())
            if (matches(mo))
                return w;
    }
    return nullptr;
}

} // namespace

QWidget *FindMDIChild(const QMdiArea &area, const QMetaObject &cls)
{
    // Compares addresses, as a class has one static meta-object. The template in the header relies
    // on this for its cast, so T needs its own Q_OBJECT: without it T::staticMetaObject is the
    // base's and other windows would match.
    return findChild(area, [&cls](const QMetaObject *mo) { return mo == &cls; });
}

QWidget *FindMDIChild(const QMdiArea &area, const char *className)
{
    const QString wanted = QString::fromLatin1(className);
    return findChild(area, [&wanted](const QMetaObject *mo) {
        const QString name = QString::fromLatin1(mo->className());
        // The "::" keeps whole names apart: "Form" matches "app::Form" but not "OrderForm".
        return name == wanted || name.endsWith(QStringLiteral("::") + wanted);
    });
}

QUrl helpPageUrl(const ProgramFolder &folder, const QString &page)
{
    QString base = qEnvironmentVariable("KOVANTU_HELP_URL");
    // The environment variable wins, and User.ini is not even read while it is set.
    if (base.isEmpty()) {
        ini::IniFile userIni(folder.userIniPath());
        userIni.load();
        base = userIni.value(QStringLiteral("Installation"), QStringLiteral("HelpUrl")).trimmed();
    }
    // Base and page are joined as they are, so the configured base must end with whatever
    // separates it from the page.
    return base.isEmpty() ? QUrl() : QUrl(base + page);
}

QString homeTaxPortalAddress(const ProgramFolder &folder)
{
    ini::IniFile userIni(folder.userIniPath());
    userIni.load();
    return userIni.value(QStringLiteral("WebPages"), QStringLiteral("HomeTaxPortalAddress")).trimmed();
}

// Returns the stored function by reference; assigning to it changes the opener for the whole
// process until it is assigned again.
std::function<bool(const QUrl &)> &desktopOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool openOrExplain(const QUrl &url, QWidget *parent)
{
    // Stays empty as long as nothing has failed, and that emptiness is the success test at the
    // end.
    QString why;
    if (url.isEmpty() || !url.isValid()) {
        why = QStringLiteral("열 주소가 설정되어 있지 않습니다.");
    } else if (url.isLocalFile()) {
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        // Checked before the opener is called, so a missing file and a file without a program get
        // different messages.
        if (!QFileInfo::exists(url.toLocalFile()))
            why = QStringLiteral("파일이 없어 열 수 없습니다: %1").arg(path);
        else if (!desktopOpener()(url))
            why = QStringLiteral("이 파일을 열 프로그램이 없어 열지 못했습니다: %1").arg(path);
    } else if (!desktopOpener()(url)) {
        why = QStringLiteral("이 주소를 열 웹 브라우저가 없어 열지 못했습니다: %1").arg(url.toString());
    }
    if (why.isEmpty())
        return true;
    QMessageBox::information(dialogOwner(parent), applicationTitle(), why);
    return false;
}

bool openHelpPage(const ProgramFolder &folder, const QString &page, QWidget *parent)
{
    const QUrl url = helpPageUrl(folder, page);
    if (!url.isValid()) {
        QMessageBox::information(dialogOwner(parent), applicationTitle(), kHelpAddressMissing);
        return false;
    }
    return openThroughMainWindow(url, parent);
}

bool openThroughMainWindow(const QUrl &url, QWidget *parent)
{
    // The main window's way tells why when nothing opens the address.
    if (Tmain_f *main = programMainWindow(); main && main->openUrl) {
        main->openUrl(url);
        return true;
    }
    return openOrExplain(url, parent);
}

QWidget *dialogOwner(QWidget *opener, QWidget *fallback)
{
    if (opener)
        return opener->window();
    // Comes before the fallback, so a dialog raised while a modal window is open belongs to that
    // window and not to one it blocks.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return fallback ? fallback->window() : nullptr;
}

QString compiledVersion()
{
    return QStringLiteral(KOVANTU_VERSION);
}

QString programVersion(const ProgramFolder &folder)
{
    ini::IniFile userIni(folder.userIniPath());
    userIni.load();
    const QString stored = userIni.value(QStringLiteral("Setting"), QStringLiteral("Ver")).trimmed();
    return stored.isEmpty() ? compiledVersion() : stored;
}

namespace {

// Qt's file list writes its dates in the system's locale, which is rarely Korean on Linux;
// this gives them in the program's own format.
class KoreanFileDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Column 3 of QFileSystemModel is the modification date. Only its displayed text is
        // replaced; the other roles and columns pass through unchanged.
        if (index.column() == 3 && role == Qt::DisplayRole)
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)),
                                          QStringLiteral("yyyy-MM-dd AP h:mm"));
        return QIdentityProxyModel::data(index, role);
    }
};

// Watches the whole application for file dialogs being shown and gives each the date model. A
// dialog that already has a proxy model keeps it, so showing one again does not stack a second.
// The dialog owns the model it is given.
class FileDialogDates : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched); dialog && !dialog->proxyModel())
                dialog->setProxyModel(new KoreanFileDates(dialog));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool installKoreanLocale(QTranslator &qtTranslator)
{
    // Has to come before the load below and before any date is formatted, since both use the
    // default-constructed QLocale, which is this one.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    static FileDialogDates *dates = nullptr;
    // Guards against a second filter on a repeated call. The filter belongs to the application
    // object, which must therefore exist before this function is called.
    if (!dates) {
        dates = new FileDialogDates(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(dates);
    }
    if (!qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Qt does not take ownership, so the caller's translator must stay alive for as long as the
    // translated texts are wanted. When loading failed above, the locale and the date filter
    // remain in effect.
    QCoreApplication::installTranslator(&qtTranslator);
    return true;
}

} // namespace kovantu::app
