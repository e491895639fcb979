/*
 * Looks up road-name addresses at a web service and writes the chosen one into the window that
 * asked for it. A search reads host and key from the user's ini file, builds the request address,
 * fetches the reply, parses the XML into rows and fills the grid. Choosing a row looks up the
 * shared caller tag in kWriteBacks to find the window and its fields. The tag must therefore be
 * set before a row is chosen. Request and parse failures are shown as messages and leave the
 * dialog open.
 */
#include "web/postsearch.h"

#include "app/dbsettings.h"
#include "app/libmain.h"
#include "app/picking.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/http/http.h"
#include "platform/ini/inifile.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace kovantu::web {

namespace {

// One caller of the dialog: its tag, its window name and the object names of the fields to fill
// and to focus. The names are plain strings, so renaming a field in the window needs the same
// change here.
struct WriteBack {
    const char *tag;
    const char *window;
    const char *post, *address, *focus;
};
constexpr WriteBack kWriteBacks[] = {
    {"1", "Tcustomer_f", "edt_cpost", "edt_cadd1", "edt_cadd2"},
    {"3", "TSetting_f", "edt_post", "edt_add1", "edt_add2"},
    {"5", "TDealManagement_f", "edt_cpost", "edt_cadd1", "edt_cadd2"},
};

// The wait cursor for the length of one request, whichever way it ends.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt keeps override cursors on a stack, so each set must be matched by exactly one restore.
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Expects the reader on the start of a juso element and leaves it on that element's end, so the
// caller's loop goes on with the next sibling. Each branch must use up its child completely for
// this to hold. A field missing from the reply stays empty.
AddressRow readJuso(QXmlStreamReader &xml)
{
    AddressRow row;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        // Child elements are included because the default behaviour raises an error on any markup
        // inside the text.
        if (name == QLatin1String("zipNo"))
            row.zipNo = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (name == QLatin1String("roadAddr"))
            row.roadAddr = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (name == QLatin1String("jibunAddr"))
            row.jibunAddr = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    return row;
}

} // namespace

QString addressSearchUrl(const QString &host, const QString &approvalKey, const QString &keyword)
{
    // The host may be typed with or without a scheme and with trailing slashes. One without "://"
    // gets https, and the slashes are cut so that the path below does not begin with a double one.
    QString base = host.trimmed();
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("https://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Key and keyword are percent-encoded, since a space, "&" or Korean text in them would
    // otherwise break the query apart.
    return base + QStringLiteral("/addrlink/addrLinkApi.do?countPerPage=50&confmKey=") + http::percentEncode(approvalKey)
           + QStringLiteral("&keyword=") + http::percentEncode(keyword);
}

std::vector<AddressRow> readAddressReply(const QByteArray &reply)
{
    std::vector<AddressRow> rows;
    QXmlStreamReader xml(reply);
    // The root's name is not checked; only its direct children named juso become rows, and others
    // are skipped with all they contain.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("juso"))
                rows.push_back(readJuso(xml));
            else
                xml.skipCurrentElement();
        }
    }
    // Reading on to the end catches what follows the root as well.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    // A reply cut off halfway throws here, so the rows read up to that point are never returned as
    // if they were the full result. An empty reply is an XML error as well.
    if (xml.hasError())
        throw UserError(kAddressReplyUnreadable + QLatin1Char('\n') + xml.errorString());
    return rows;
}

Tpost_f::Tpost_f(const app::ProgramFolder &folder, QWidget *parent) : QDialog(parent), folder_(folder)
{
    setObjectName(QStringLiteral("Tpost_f"));
    setWindowTitle(QStringLiteral("도로명 주소 찾기"));
    resize(760, 460);

    ac_find = new QAction(QStringLiteral("찾기"), this);
    ac_find->setObjectName(QStringLiteral("ac_find"));
    ac_choo = new QAction(QStringLiteral("선택"), this);
    ac_choo->setObjectName(QStringLiteral("ac_choo"));
    ac_exit = new QAction(QStringLiteral("닫기"), this);
    ac_exit->setObjectName(QStringLiteral("ac_exit"));
    connect(ac_find, &QAction::triggered, this, &Tpost_f::ac_findExecute);
    connect(ac_choo, &QAction::triggered, this, &Tpost_f::ac_chooExecute);
    connect(ac_exit, &QAction::triggered, this, &QDialog::reject);

    edt_find = new QLineEdit(this);
    edt_find->setObjectName(QStringLiteral("edt_find"));
    edt_find->setPlaceholderText(QStringLiteral("검색어를 입력하세요. (예: 세종대로 209, 국립중앙박물관, 상암동 1595)"));
    connect(edt_find, &QLineEdit::returnPressed, this, &Tpost_f::ac_findExecute);
    btn_find = app::actionButton(QStringLiteral("btn_find"), ac_find, this);
    btn_choo = app::actionButton(QStringLiteral("btn_choo"), ac_choo, this);
    btn_exit = app::actionButton(QStringLiteral("btn_exit"), ac_exit, this);

    // ac_chooExecute reads the cells back by these column names, and ac_findExecute fills them by
    // position, so both depend on this list.
    poGrid1 = new grid::Grid({app::PickerDialog::listColumn(QStringLiteral("post"), QStringLiteral("우편번호"), 70),
                              app::PickerDialog::listColumn(QStringLiteral("doro"), QStringLiteral("도로명 주소"), 320),
                              app::PickerDialog::listColumn(QStringLiteral("dong"), QStringLiteral("지번 주소"), 320)},
                             {}, this);
    poGrid1->setObjectName(QStringLiteral("poGrid1"));
    poGrid1->view()->setObjectName(QStringLiteral("poGrid1TV1"));
    poGrid1->setGroupByBoxVisible(false);
    poGrid1->setIndicatorVisible(true);
    poGrid1->setReadOnly(true);
    poGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets eventFilter see Enter in the list before the view does.
    poGrid1->view()->installEventFilter(this);
    // One click on a record already chooses it and closes the dialog.
    connect(poGrid1, &grid::Grid::recordClicked, this, [this] { ac_chooExecute(); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(edt_find, 1);
    bar->addWidget(btn_find);
    bar->addWidget(btn_choo);
    bar->addWidget(btn_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(poGrid1, 1);
    edt_find->setFocus();
}

void Tpost_f::inform(const QString &text)
{
    QMessageBox::information(this, applicationTitle(), text);
}

void Tpost_f::ac_findExecute()
{
    if (edt_find->text().trimmed().isEmpty()) {
        inform(kAddressBlank);
        edt_find->setFocus();
        return;
    }
    // The file is read again for each search, so changed service settings apply without reopening
    // the dialog.
    ini::IniFile userIni(folder_.userIniPath());
    userIni.load();
    const app::InstallationSettings installation = app::installationSettings(userIni);
    if (installation.addressApiHost.trimmed().isEmpty() || installation.addressApiKey.isEmpty()) {
        inform(kAddressServiceMissing);
        return;
    }

    std::vector<AddressRow> found;
    // The message is only stored inside the block and shown after it, when the wait cursor is
    // gone. On a failure the previous list stays in the grid.
    QString failure;
    {
        WaitCursor wait;
        try {
            found = readAddressReply(http::get(
                addressSearchUrl(installation.addressApiHost, installation.addressApiKey, edt_find->text())));
        } catch (const http::HttpError &e) {
            failure = kAddressRequestFailed + QLatin1Char('\n') + e.message();
        } catch (const UserError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        inform(failure);
        return;
    }

    std::vector<grid::Record> rows;
    rows.reserve(found.size());
    for (const AddressRow &a : found)
        rows.push_back({a.zipNo, a.roadAddr, a.jibunAddr});
    // Set before the check for an empty result, so a search that finds nothing also clears the
    // rows of the one before.
    poGrid1->setRows(std::move(rows));
    if (found.empty()) {
        inform(kAddressNotFound);
        edt_find->setFocus();
        return;
    }
    poGrid1->focusFirstShown();
    poGrid1->view()->setFocus();
}

void Tpost_f::ac_chooExecute()
{
    // With no record to take, nothing is written, but the dialog still closes as accepted.
    const int record = poGrid1->recordCount() > 0 ? poGrid1->currentRecord() : -1;
    if (record >= 0) {
        for (const WriteBack &w : kWriteBacks) {
            if (app::callerTags.AddressSearchCaller != QLatin1String(w.tag))
                continue;
            // If pickWindow gives no window, the write is skipped. Only the postal code and the
            // road address are carried over; the dong column is for display.
            if (QWidget *window = app::pickWindow(QString::fromLatin1(w.window))) {
                const app::PickWriter target(window);
                target.text(QString::fromLatin1(w.post), poGrid1->value(record, QStringLiteral("post")).toString());
                target.text(QString::fromLatin1(w.address), poGrid1->value(record, QStringLiteral("doro")).toString());
                target.focus(QString::fromLatin1(w.focus));
            }
        }
    }
    accept();
}

bool Tpost_f::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == poGrid1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ac_chooExecute();
            // Returning true ends the key press here, so neither the view nor the dialog's own
            // Enter handling acts on it after the dialog has been accepted.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kovantu::web
