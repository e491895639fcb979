#pragma once

#include "platform/apptitle.h"
#include "platform/grid/gridhelpers.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QAction;
class QMdiArea;
class QTranslator;
class QPushButton;
class QUrl;
class QWidget;
struct QMetaObject;

namespace kovantu::app {

using kovantu::applicationTitle;
using kovantu::setApplicationTitle;

// The grid helpers every window calls by these names live with the grid.
using grid::CollapseToLevel;
using grid::SetGridsReadOnly;


class Tdbmdl_f;
class ProgramFolder;

// The sign-in record. Every field is empty when the program starts; the sign-in and the main
// window fill it and nothing clears it before the program ends.
struct dbLoginItem {
    QString protocol;     // "2": network form of the database location
    QString hostname;     // empty, or "\\" + the name of the computer holding the database
    QString datalocation; // the database file on that computer
    QString customername; // the name the start of work gives to an account it creates
    QString customerID;   // the login ID as typed
    QString InternalIP;   // this computer's IPv4 address
};
extern dbLoginItem LoginItem;

// How a window tells the window it is about to open who opened it and in which mode. The
// opener sets a tag immediately before it creates that window; the opened window reads it and
// never clears it, so a tag keeps its last value until the next opener sets it.
struct CallerTags {
    QString MailKind;               // "A" ledger print, "B" statement, "C" estimate, "D" order
    QString DealOpenMode;           // who opened the deal entry, in which mode
    QString PrintCallerMode;        // who asked for a statement or invoice print; preview or print
    QString SettingTabSelector;     // the tab the settings window opens on
    QString EdocCaller;             // who opened a tax invoice or bill form
    QString CustomerPickCaller;     // the window and fields the customer picker fills
    QString ProductFindCaller;      // the window and line the product picker fills
    QString EmployeeFindCaller;     // the window the employee picker fills
    QString BooksFindCaller;        // the window the money-book picker fills
    QString ProductGroupFindCaller; // the window the product-group picker fills
    QString DealLoadCaller;         // the invoice form the deal-line picker fills
    QString ProductPickMode;        // the window and tab of the product chooser
    QString InvoiceSelectCaller;    // the ledger that opened the selective statement issue
    QString EdocFormMode;           // "ins" new e-tax document, "edt" edit a stored one
    QString AddressSearchCaller;    // "1" customer register, "3" settings, "5" ledger by customer
    QString InvoiceEntryMode;       // paper invoice entry: new, edit or copy
    QString DocOpenMode;            // estimate or order entry: new, edit or copy from a document
};
extern CallerTags callerTags;
// Sets the tag of that name (a member name of CallerTags); false for a name it does not know.
bool setCallerTag(const QString &name, const QString &value);

// The refusal of the rights gate.
inline const QString kPermissionRefused =
    QStringLiteral("사용 권한이 제한 되어있습니다. 선택한 기능을 사용할 수 없습니다.");

// The rights gate: passes only when the right flag is exactly "Y" and raises UserError with
// kPermissionRefused for anything else ("N", "", a null text, "y", any other word), so a right
// that was never granted explicitly is refused. Callers check before they change anything.
void CheckPermission(const QString &flag);
// The same gate on a right column of the signed-in employee, read by name from the in-memory
// employee row (dm.employee). A column the row does not have, or whose value is NULL, refuses.
void CheckPermission(const Tdbmdl_f &dm, const QString &column);
// A push button that runs the action and follows its enabled state; it is never a dialog's
// automatic default, so Enter in a box does not press it.
QPushButton *actionButton(const QString &name, QAction *action, QWidget *parent);

// The gate of the top administrator's windows: the signed-in employee's role is exactly "A".
void CheckTopAdministrator(const Tdbmdl_f &dm);

// Makes sure the folder and all its missing parents exist, outermost first. A trailing
// separator is ignored (the system's native one too); a path of fewer than three characters
// (a root, a drive) is left alone. A folder that cannot be created is ignored: the caller's
// later file write reports the failure.
void ForceFolder(const QString &path);

// The name given to SelectReportPrinter that stands for the default printer.
inline const QString kDefaultPrinterWord = QStringLiteral("기본프린터");

// Chooses the printer the grid printing uses (read back by SelectedReportPrinter): the default
// printer for "기본프린터", otherwise the installed printer of that name in any letter case.
// An unknown name shows an information box and, once it is closed with OK, selects the default
// printer. Returns the selected name.
QString SelectReportPrinter(const QString &name, QWidget *parent = nullptr);
// The same choice over a given printer list; inform shows the message and tells whether it was
// closed with OK. Nothing is selected when it was not.
QString SelectReportPrinter(const QString &name, const QStringList &installed,
                            const QString &defaultPrinter,
                            const std::function<bool(const QString &message)> &inform);
// The printer last selected; empty before the first selection.
QString SelectedReportPrinter();

// An export calls NoteSavedFile with the path it wrote, and only once the write succeeded.
// OfferOpenSavedFile then asks whether to open that file and on Yes opens it with the desktop's
// default program. Nothing is offered when no save succeeded since the last offer (a cancelled
// or failed save) or when the file is gone. Each noted save is offered once.
void NoteSavedFile(const QString &path);
void OfferOpenSavedFile(QWidget *parent = nullptr);
// The same with the question and the opening supplied by the caller.
void OfferOpenSavedFile(const std::function<bool(const QString &question)> &ask,
                        const std::function<void(const QString &path)> &open);

// The state of the electronic tax invoice link: "SmileEDI", "Hiworks", "Setting",
// "SmileEDI_Setting" or "Hiworks_Setting". Callers go on for the first three and stop for the
// two ending in "_Setting".
struct ElecTaxLink {
    QString ki_connected;
    QString smile_id, smile_pw;
    QString hiworks_domain, hiworks_id, hiworks_no;
    // The values of the in-memory settings row.
    static ElecTaxLink of(const Tdbmdl_f &dm);
    bool smileEdiComplete() const { return !smile_id.isEmpty() && !smile_pw.isEmpty(); }
    bool hiworksComplete() const
    {
        return !hiworks_domain.isEmpty() && !hiworks_id.isEmpty() && !hiworks_no.isEmpty();
    }
};
// The notices shown when a chosen service lacks its account details.
extern const QString kSmileEdiNotSetUp;
extern const QString kHiworksNotSetUp;
// What GetElecTaxState may show when a chosen service lacks its account details.
class ElecTaxPrompt {
public:
    virtual ~ElecTaxPrompt() = default;
    // An information box with the single button Yes; true when answered with Yes.
    virtual bool informYes(const QString &message) = 0;
    // The service settings dialogs, modal; they do not reload the in-memory settings row.
    virtual void openSmileEdiSettings() = 0;
    virtual void openHiworksSettings() = 0;
};
// The service settings dialogs the message boxes lead to; set by the window that provides them.
struct ElecTaxSettingsDialogs {
    std::function<void(QWidget *parent)> smileEdi;
    std::function<void(QWidget *parent)> hiworks;
};
ElecTaxSettingsDialogs &elecTaxSettingsDialogs();

// Decided on the values as they were before any dialog: a dialog's save never turns a
// "_Setting" result into a go-ahead.
QString GetElecTaxState(const ElecTaxLink &link, ElecTaxPrompt &prompt);
// On the in-memory settings row, with message boxes and the registered settings dialogs.
QString GetElecTaxState(const Tdbmdl_f &dm, QWidget *parent = nullptr);

// "0000000000000" followed by text, cut to its last n characters: shorter texts are padded on
// the left, longer ones lose their leading characters, at most thirteen zeros are added.
// n of 0 or less gives the empty text.
QString ZeroPadLeft(const QString &text, int n);

// Replaces the first occurrence of find again and again, each time searching from the start,
// until none is left ("aabb" without "ab" gives ""). An empty find changes nothing; a
// replacement that contains find is replaced in one pass instead of looping for ever.
QString ReplaceAllText(const QString &text, const QString &find, const QString &replacement);

// The name of the system's default printer; empty when there is none.
QString DefaultPrinterName();

// The user's documents folder without a trailing separator; empty when the system cannot tell.
QString DocumentsFolder();

// The address of a help page: the installation's base address (KOVANTU_HELP_URL, else User.ini
// [Installation] HelpUrl) followed by the page identifier; invalid when there is none.
QUrl helpPageUrl(const ProgramFolder &folder, const QString &page);

// The national tax service's HomeTax portal, User.ini [WebPages] HomeTaxPortalAddress: opened by
// the electronic invoice windows and the registers, named by the HomeTax export's guide.
QString homeTaxPortalAddress(const ProgramFolder &folder);

// What hands an address or a file to the desktop's program; false when nothing took it.
// QDesktopServices::openUrl unless a test puts its own in.
std::function<bool(const QUrl &)> &desktopOpener();
// Opens a web address or a local file with the desktop's program. When that cannot be done
// it says why in one sentence that names the address (an empty address: that none is set)
// and returns false, so no button ever does nothing without a word.
bool openOrExplain(const QUrl &url, QWidget *parent);
// An address or a file through the main window's opener where there is one (true once handed
// over), else openOrExplain.
bool openThroughMainWindow(const QUrl &url, QWidget *parent);
// A help page of the installation through openThroughMainWindow, or the notice that no help
// address is configured.
bool openHelpPage(const ProgramFolder &folder, const QString &page, QWidget *parent);
inline const QString kHelpAddressMissing =
    QStringLiteral("도움말 주소가 설정되어 있지 않아 도움말을 열 수 없습니다.");

// The window a dialog should belong to: the opener when the caller knows it, else the modal
// window in front (a register's export runs from inside it), else the fallback.
QWidget *dialogOwner(QWidget *opener, QWidget *fallback = nullptr);

// The program's own version, as the build states it.
QString compiledVersion();
// User.ini [Setting] Ver, or the program's own version where the folder has none.
QString programVersion(const ProgramFolder &folder);

// Korean for Qt's own texts and formats: the default locale Korean (South Korea), the dates of
// every file dialog's list in it, and Qt's translation qtbase_ko loaded into the given
// translator, which is installed. False when the translation file is missing (Qt's dialogs then
// keep their English words).
bool installKoreanLocale(QTranslator &qtTranslator);

// The open child of the MDI area whose widget is an instance of the class or of a class derived
// from it; nullptr when none is. The class name may be written with or without its namespace.
QWidget *FindMDIChild(const QMdiArea &area, const QMetaObject &cls);
QWidget *FindMDIChild(const QMdiArea &area, const char *className);
template <typename T>
T *FindMDIChild(const QMdiArea &area)
{
    return static_cast<T *>(FindMDIChild(area, T::staticMetaObject));
}

// The text in its CP949 bytes with every byte other than "0" to "9" removed: Hangul, blanks,
// hyphens, signs and full-width digits all disappear, the ASCII digits keep their order.
QString DigitsOnly(const QString &text);

// A business registration number is read by its digits, whatever separators it was typed
// with. The ten boxes of the paper forms: one digit each, empty past the last digit.
QStringList registrationNumberBoxes(const QString &number);
// The number as shown and stored: digits 1-3, "-", 4-5, "-", 6-10, a shorter number giving
// shorter or empty groups ("--" for none). More than ten digits is no business number (a
// resident number): its digits as they are, so that nothing of it is lost.
QString registrationNumberText(const QString &number);

// yyyyMMdd-hhmmss followed by the last two digits of the millisecond count: 17 characters,
// sortable, for file names.
QString TimestampText(const QDateTime &moment);

// The amount in Korean numerals: 일 before every place and group word (10 일십, 100000
// 일십만), groups 만, 억, 조, 경; 0 gives the empty text. A negative amount gives "마이너스"
// followed by the words of its magnitude.
QString AmountInKoreanWords(std::int64_t amount);

} // namespace kovantu::app
