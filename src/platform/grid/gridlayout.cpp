/*
 * Saves a grid's arrangement to an ini file, puts it back, and ties both to the actions and
 * buttons of a window. Grid::saveLayout() and Grid::restoreLayout() do the file work;
 * RegisterLayout and ReportLayout call them with their path, and the presence of that file decides
 * whether a shown window gets a stored arrangement. ReportLayout lets its radio buttons drive the
 * grid: checking one by code runs the same handler as a click. The splitter classes do similar
 * work for a divider, with the heights kept in an ini object passed in by the caller.
 */
#include "platform/grid/gridlayout.h"

#include "platform/apptitle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRadioButton>
#include <QSplitter>

namespace kovantu::grid {

// ---- the layout file ----
//
// [GridLayout]           Order: every column's field in visual order; Sort: field:A|D, ...;
//                        Grouping: fields, outermost first
// [Column.<field>]       Width, Visible
// [Band.<band key>]      Visible

namespace {

const QString kLayoutSection = QStringLiteral("GridLayout");

QString columnSection(const QString &field)
{
    return QStringLiteral("Column.") + field;
}

QString bandSection(const QString &key)
{
    return QStringLiteral("Band.") + key;
}

// Parts are trimmed and blank ones dropped: "a, ,b" gives a and b, and empty text gives an empty
// list. A comma always separates, so a field name must not contain one.
QStringList splitList(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

} // namespace

bool Grid::hasLayout(const QString &path)
{
    return QFileInfo(path).isFile();
}

bool Grid::saveLayout(const QString &path, QString *error) const
{
    ini::IniFile file(path); // not loaded: the file is written anew
    file.setValue(kLayoutSection, QStringLiteral("Version"), 1);
    file.setValue(kLayoutSection, QStringLiteral("Order"), columnOrder().join(QLatin1Char(',')));
    QStringList sortText;
    for (const SortKey &k : sort_)
        sortText << k.field + (k.order == Qt::AscendingOrder ? QStringLiteral(":A") : QStringLiteral(":D"));
    file.setValue(kLayoutSection, QStringLiteral("Sort"), sortText.join(QLatin1Char(',')));
    file.setValue(kLayoutSection, QStringLiteral("Grouping"), grouping_.join(QLatin1Char(',')));
    // The column's own flag is stored here and the band's flag in a section of its own below, so
    // each is restored independently of the other.
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn &col = model_->column(c);
        file.setValue(columnSection(col.field), QStringLiteral("Width"), columnWidth(col.field));
        file.setValue(columnSection(col.field), QStringLiteral("Visible"), col.visible ? 1 : 0);
    }
    for (const GridBand &b : model_->bands())
        file.setValue(bandSection(b.key()), QStringLiteral("Visible"), b.visible ? 1 : 0);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!file.save()) {
        if (error)
            *error = QStringLiteral("%1 파일을 저장할 수 없습니다.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool Grid::restoreLayout(const QString &path)
{
    // Both early returns come before the grid is touched, so a missing or unreadable file leaves
    // the present arrangement as it is.
    if (!hasLayout(path))
        return false;
    ini::IniFile file(path);
    if (!file.load())
        return false;
    viewModel_->beginUpdate();
    // The model stays silent while widths and visibility are set one by one. The earlier blocking
    // state is kept and put back below, so a caller that had already blocked the signals does not
    // find them switched on.
    const bool blocked = model_->blockSignals(true);

    setColumnOrder(splitList(file.value(kLayoutSection, QStringLiteral("Order"))));
    for (int c = 0; c < model_->columnCount(); ++c) {
        const QString section = columnSection(model_->column(c).field);
        if (!file.hasSection(section))
            continue; // a column the file does not know keeps its designed state
        // A missing width reads as 0, and only a positive one is applied, so the column then keeps
        // its present width.
        const int width = file.intValue(section, QStringLiteral("Width"), 0);
        if (width > 0)
            setColumnWidth(model_->column(c).field, width);
        if (file.contains(section, QStringLiteral("Visible")))
            model_->setColumnVisible(c, file.intValue(section, QStringLiteral("Visible"), 1) != 0);
    }
    for (int b = 0; b < int(model_->bands().size()); ++b) {
        const QString section = bandSection(model_->bands()[size_t(b)].key());
        if (file.contains(section, QStringLiteral("Visible")))
            model_->setBandVisible(b, file.intValue(section, QStringLiteral("Visible"), 1) != 0);
    }
    model_->blockSignals(blocked);

    std::vector<SortKey> keys;
    for (const QString &item : splitList(file.value(kLayoutSection, QStringLiteral("Sort")))) {
        // The last colon splits the item, so "a:b:D" is field a:b, descending. Without a colon, or
        // with anything but D after it, the order is ascending.
        const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
        const QString field = colon > 0 ? item.left(colon) : item;
        const bool descending = colon > 0 && item.mid(colon + 1).trimmed().toUpper() == QLatin1String("D");
        keys.push_back({field, descending ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    // Sort and grouping are set once the model's signals are back in their earlier state but still
    // inside the update bracket. Both get an empty list when the file names no fields.
    setSort(keys); // unknown fields are dropped there
    setGrouping(splitList(file.value(kLayoutSection, QStringLiteral("Grouping"))));
    viewModel_->endUpdate();
    applyColumnStates();
    return true;
}

// ---- messages ----

LayoutMessages LayoutMessages::boxes()
{
    LayoutMessages m;
    m.inform = [](QWidget *parent, const QString &text) {
        QMessageBox::information(parent, applicationTitle(), text, QMessageBox::Ok);
    };
    m.ask = [](QWidget *parent, const QString &text) {
        return QMessageBox::question(parent, applicationTitle(), text,
                                     QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    return m;
}

// ---- register shape ----

RegisterLayout::RegisterLayout(Grid *grid, QString path, LayoutMessages messages, CellStyle edited, Shape shape)
    : QObject(grid), grid_(grid), path_(std::move(path)), messages_(std::move(messages)), edited_(edited)
{
    const bool picker = shape == Shape::Picker;
    save_ = new QAction(picker ? QStringLiteral("셋팅저장") : QStringLiteral("형식 저장"), this);
    save_->setObjectName(picker ? QStringLiteral("acSettingSave") : QStringLiteral("ac_SettingSave"));
    remove_ = new QAction(picker ? QStringLiteral("원래대로") : QStringLiteral("형식 제거"), this);
    remove_->setObjectName(picker ? QStringLiteral("acSettingOriginal") : QStringLiteral("ac_SettingOriginal"));
    // The lambda keeps the bool of triggered away from save(), whose only parameter is an error
    // pointer.
    connect(save_, &QAction::triggered, this, [this] { save(); });
    connect(remove_, &QAction::triggered, this, [this] { remove(); });
}

bool RegisterLayout::restoreOnShow()
{
    // The indicator is marked only after a successful restore, so its look does not announce a
    // layout that failed to load.
    if (!grid_ || !Grid::hasLayout(path_) || !grid_->restoreLayout(path_))
        return false;
    grid_->setIndicatorStyle(edited_);
    return true;
}

bool RegisterLayout::save(QString *error)
{
    return grid_ && grid_->saveLayout(path_, error);
}

bool RegisterLayout::remove()
{
    if (!QFileInfo(path_).isFile())
        return false;
    // The notice follows only a real deletion. If the grid is already gone, the box is shown
    // without a parent.
    if (!QFile::remove(path_))
        return false;
    if (messages_.inform)
        messages_.inform(grid_ ? grid_->window() : nullptr, kLayoutRemovedNotice);
    return true;
}

// ---- report shape ----

namespace {
// These captions also serve as state: the click handler of the button compares its text with
// kCaptionRemove to choose between removing and saving. Setting any other text on the button makes
// a click save.
const QString kCaptionSave = QStringLiteral("저장");
const QString kCaptionRemove = QStringLiteral("제거");
} // namespace

ReportLayout::ReportLayout(Grid *grid, QString path, Buttons buttons, std::vector<int> extendedBands,
                           LayoutMessages messages, CellStyle edited)
    : QObject(grid), grid_(grid), path_(std::move(path)), buttons_(buttons),
      extendedBands_(std::move(extendedBands)), messages_(std::move(messages)), edited_(edited)
{
    save_ = new QAction(QStringLiteral("형식 저장"), this);
    save_->setObjectName(QStringLiteral("ac_SettingSave"));
    remove_ = new QAction(QStringLiteral("형식 제거"), this);
    remove_->setObjectName(QStringLiteral("ac_SettingOriginal"));
    connect(save_, &QAction::triggered, this, &ReportLayout::saveLayout);
    connect(remove_, &QAction::triggered, this, &ReportLayout::removeLayout);
    if (buttons_.userGrid) {
        buttons_.userGrid->setText(kCaptionSave);
        connect(buttons_.userGrid, &QAbstractButton::clicked, this, [this] {
            if (buttons_.userGrid->text() == kCaptionRemove)
                removeLayout();
            else
                saveLayout();
        });
    }
    // toggled also fires when a button loses its check, so each of these three handlers acts only
    // on the change to checked. Otherwise one switch between two buttons would run both of their
    // handlers.
    if (buttons_.simple)
        connect(buttons_.simple, &QAbstractButton::toggled, this, [this](bool on) {
            if (on)
                basicChosen();
        });
    if (buttons_.detail)
        connect(buttons_.detail, &QAbstractButton::toggled, this, [this](bool on) {
            if (on)
                detailChosen();
        });
    if (buttons_.user)
        connect(buttons_.user, &QAbstractButton::toggled, this, [this](bool on) {
            if (on)
                userChosen();
        });
}

void ReportLayout::show()
{
    QRadioButton *chosen = Grid::hasLayout(path_) ? buttons_.user : buttons_.simple;
    if (!chosen)
        return;
    // setChecked(true) on a button already checked emits no toggled signal, so the handler is
    // called directly here; in the other branch the signal runs it.
    if (chosen->isChecked()) {
        if (chosen == buttons_.user)
            userChosen();
        else
            basicChosen();
    } else {
        chosen->setChecked(true);
    }
}

void ReportLayout::basicChosen()
{
    if (!grid_)
        return;
    // Hiding comes after showing everything, so that the second step is not undone by the first.
    // With no extended bands this gives the same result as detailChosen().
    grid_->showAllColumns();
    for (int b : extendedBands_)
        grid_->setBandVisible(b, false);
}

void ReportLayout::detailChosen()
{
    if (grid_)
        grid_->showAllColumns();
}

void ReportLayout::userChosen()
{
    if (!grid_)
        return;
    // A file that exists but cannot be restored is treated like no file: the notice, all columns,
    // and the customization window for building a layout. The caption changes only on success.
    if (Grid::hasLayout(path_) && grid_->restoreLayout(path_)) {
        grid_->setIndicatorStyle(edited_);
        if (buttons_.userGrid)
            buttons_.userGrid->setText(kCaptionRemove);
        return;
    }
    if (messages_.inform)
        messages_.inform(grid_->window(), kNoUserLayoutNotice);
    grid_->showAllColumns();
    grid_->openCustomization();
}

void ReportLayout::saveLayout()
{
    // Without an ask function the answer counts as No, and nothing is written.
    if (!grid_ || !messages_.ask || !messages_.ask(grid_->window(), kAskSaveUserLayout))
        return;
    // After a failed save the radio buttons and the caption stay as they were.
    if (!grid_->saveLayout(path_))
        return;
    if (buttons_.user && !buttons_.user->isChecked())
        buttons_.user->setChecked(true); // restores the layout just saved
    // Set here as well because userChosen() does not run when the user button is absent or was
    // already checked.
    if (buttons_.userGrid)
        buttons_.userGrid->setText(kCaptionRemove);
}

void ReportLayout::removeLayout()
{
    if (!grid_ || !messages_.ask || !messages_.ask(grid_->window(), kAskRemoveUserLayout))
        return;
    if (QFileInfo(path_).isFile())
        QFile::remove(path_);
    // The file is deleted before this check, which runs basicChosen() through the toggled signal.
    // If the basic button is already checked, the grid is left as it stands.
    if (buttons_.simple && !buttons_.simple->isChecked())
        buttons_.simple->setChecked(true);
    if (buttons_.userGrid)
        buttons_.userGrid->setText(kCaptionSave);
}

// ---- divider ----

namespace {
const QString kSplitterSection = QStringLiteral("Splitter");
}

int SplitterPositions::defaultHeight(const QString &key)
{
    static const std::pair<const char *, int> table[] = {
        {"DealManagement", 88},      {"PeriodManagement", 88},   {"TaxManagement", 170},
        {"TaxEManagement", 170},     {"OrderManagement", 208},   {"EstimateManagement", 208},
    };
    // Whole names are compared without regard to case: "ordermanagement" gives 208, while "Order"
    // matches nothing and gives 0.
    for (const auto &[name, height] : table)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return height;
    return 0;
}

int SplitterPositions::height(const QString &key) const
{
    const QString text = ini_.value(kSplitterSection, key).trimmed();
    bool ok = false;
    const int h = text.toInt(&ok);
    // A stored 0 is a valid height and is kept, while "-5" or "88.5" falls back to the default.
    return ok && h >= 0 ? h : defaultHeight(key);
}

bool SplitterPositions::setHeight(const QString &key, int height)
{
    ini_.setValue(kSplitterSection, key, QString::number(height));
    return ini_.save();
}

SplitterKeeper::SplitterKeeper(QSplitter *splitter, QWidget *pnl_list, QString key, ini::IniFile *userIni,
                               LayoutMessages messages)
    : QObject(splitter), splitter_(splitter), panel_(pnl_list), key_(std::move(key)), ini_(userIni),
      messages_(std::move(messages))
{
    // A drag can report many moves, so each one only sets the flag; the question waits for the
    // mouse button to be released. The splitter must not be null and must already hold its parts,
    // because only the handles present now are watched.
    connect(splitter, &QSplitter::splitterMoved, this, [this] { moved_ = true; });
    // Handle 0 is skipped because QSplitter always keeps it hidden.
    for (int i = 1; i < splitter->count(); ++i)
        splitter->handle(i)->installEventFilter(this);
    // The panel keeps its height when the window grows; the other part takes the change.
    const int at = splitter->indexOf(pnl_list);
    for (int i = 0; i < splitter->count(); ++i)
        splitter->setStretchFactor(i, i == at ? 0 : 1);
}

bool SplitterKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // Clearing the flag on press means that a click on the handle without a drag asks nothing.
    if (event->type() == QEvent::MouseButtonPress)
        moved_ = false;
    if (event->type() == QEvent::MouseButtonRelease && moved_) {
        // The flag is cleared before dropped(), because a modal question runs its own event loop
        // and more events may arrive during it.
        moved_ = false;
        dropped();
    }
    return QObject::eventFilter(watched, event);
}

void SplitterKeeper::apply()
{
    if (ini_)
        setPanelHeight(SplitterPositions(*ini_).height(key_));
}

void SplitterKeeper::setPanelHeight(int height)
{
    if (!splitter_ || !panel_)
        return;
    const int at = splitter_->indexOf(panel_);
    if (at < 0)
        return;
    QList<int> sizes = splitter_->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    // The sizes can all be 0 before the splitter is first laid out; its own extent then stands in
    // for the total.
    if (total <= 0)
        total = splitter_->orientation() == Qt::Vertical ? splitter_->height() : splitter_->width();
    const int others = int(sizes.size()) - 1;
    const int rest = std::max(0, total - height);
    // The panel gets its height and the other parts share the rest equally: with a total of 800
    // and a height of 88, one other part gets 712 and two get 356 each. A height above the total
    // leaves them 0, and QSplitter then fits the sizes to the room it has.
    for (int i = 0; i < sizes.size(); ++i)
        sizes[i] = i == at ? height : (others > 0 ? rest / others : 0);
    splitter_->setSizes(sizes);
}

void SplitterKeeper::dropped()
{
    // The question comes last in the chain, so the user is asked only when there is a panel to
    // measure and an ini object to store the answer in.
    if (!splitter_ || !panel_ || !ini_ || !messages_.ask || !messages_.ask(splitter_->window(), kAskSaveDivider))
        return;
    // In a horizontal splitter the stored "height" is the panel's width, matching the direction in
    // which setPanelHeight() applies it.
    const int height = splitter_->orientation() == Qt::Vertical ? panel_->height() : panel_->width();
    SplitterPositions(*ini_).setHeight(key_, height);
}

} // namespace kovantu::grid
