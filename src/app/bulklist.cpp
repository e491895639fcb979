/*
 * Supplies the shared building blocks of windows that list records in a grid and act on the ticked
 * ones. A window makes its actions, buttons, columns and layout here, fills the grid with
 * tickableRows, and gets the chosen keys back from tickedShownKeys; both rely on the tick column
 * "CHOICE". For editing, readColumns keeps what a row held when read and takeWritten brings that
 * copy up to date after a save. The work itself runs through confirmAndRun or runOrShowFailure,
 * which turn database and user errors into message boxes and a false result.
 */
#include "app/bulklist.h"

#include "app/registerwindow.h"
#include "app/styles.h"
#include "platform/apptitle.h"
#include "platform/db/database.h"
#include "platform/db/recordupdate.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace kovantu::app {

BulkActions bulkActions(QWidget *window)
{
    BulkActions a{new QAction(QStringLiteral("적용"), window), new QAction(QStringLiteral("닫기"), window)};
    a.save->setObjectName(QStringLiteral("ac_sav"));
    a.close->setObjectName(QStringLiteral("ac_ext"));
    return a;
}

BulkButtons bulkButtons(QWidget *window, const BulkActions &actions)
{
    BulkButtons b{new QPushButton(actions.save->text(), window), new QPushButton(actions.close->text(), window)};
    b.save->setObjectName(QStringLiteral("btn_sav"));
    b.close->setObjectName(QStringLiteral("btn_ext"));
    for (QPushButton *button : {b.save, b.close}) {
        // In a dialog an auto-default button can be pressed by Enter, a key that
        // enterMovesToNextCell uses for moving through the list.
        button->setAutoDefault(false);
        button->setMinimumSize(80, 28);
    }
    // The buttons trigger the actions instead of having handlers of their own, so a window
    // connects its work once, to the action. The caption was copied when the button was made and
    // does not follow later changes.
    QObject::connect(b.save, &QPushButton::clicked, actions.save, &QAction::trigger);
    QObject::connect(b.close, &QPushButton::clicked, actions.close, &QAction::trigger);
    return b;
}

// The menu belongs to the window, but QMenu::addAction takes no ownership of an existing action,
// so the two actions stay with their owner.
QMenu *bulkLayoutMenu(grid::Grid &list, const grid::RegisterLayout &layout, QWidget *window)
{
    auto *menu = new QMenu(window);
    menu->addAction(layout.saveAction());
    menu->addAction(layout.removeAction());
    list.setContextMenu(menu);
    return menu;
}

grid::RegisterLayout *bulkDeleteLayout(grid::Grid &list, const QString &path, QWidget *window)
{
    const GridStyle edited = GridStyles().EditedGrid;
    auto *layout = new grid::RegisterLayout(&list, path, grid::LayoutMessages::boxes(),
                                            grid::CellStyle{edited.background, edited.text, edited.bold});
    bulkLayoutMenu(list, *layout, window)->setObjectName(QStringLiteral("PopupMenu1"));
    return layout;
}

void showListFeatures(grid::Grid &list)
{
    list.setFilterRowVisible(true);
    list.setGroupByBoxVisible(true);
    list.setFooterVisible(true);
    list.setGroupFootersVisible(true);
    list.setColumnMoving(true);
    list.setSortingEnabled(true);
    list.setGroupingEnabled(true);
}

// The saved layout is restored last, so that switching the features on cannot override what it
// sets.
void showBulkList(QWidget &window, grid::Grid &list, grid::RegisterLayout &layout)
{
    window.setWindowTitle(applicationTitle());
    showListFeatures(list);
    layout.restoreOnShow();
}

QLabel *boldTitle(QWidget *parent, const QString &objectName, const QString &text, int pixelSize)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont big = parent->font();
    big.setPixelSize(pixelSize);
    big.setBold(true);
    label->setFont(big);
    return label;
}

// The rule outlives this call, so it holds its own copy of the style, and it reads the tick from
// the model it is given. Unticked rows get a default CellStyle.
void markTickedRows(grid::Grid &list)
{
    const GridStyle checked = GridStyles().GridStyleChecked;
    const grid::CellStyle style{checked.background, checked.text, checked.bold};
    list.model().setRowStyle([style](const grid::GridModel &m, int row) {
        return m.isTicked(row, QStringLiteral("CHOICE")) ? style : grid::CellStyle{};
    });
}

namespace {

// Being a child of the grid, the filter is deleted with it, which keeps the list_ reference valid
// for as long as events arrive. Returning true swallows the Enter press, so the view does not act
// on it as well.
class NextCellOnEnter : public QObject {
public:
    explicit NextCellOnEnter(grid::Grid &list) : QObject(&list), list_(list) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (isEnterPress(event)) {
            list_.focusNextCell();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    grid::Grid &list_;
};

} // namespace

void enterMovesToNextCell(grid::Grid &list)
{
    list.view()->installEventFilter(new NextCellOnEnter(list));
}

std::vector<int> tickedShownKeys(const grid::Grid &list, const QString &keyField)
{
    std::vector<int> records = list.tickedRecords(QStringLiteral("CHOICE"), true);
    // Record numbers follow the order of loading, not the sorting on screen: ticks reported as 7,
    // 2, 5 yield the keys of records 2, 5, 7.
    std::sort(records.begin(), records.end());
    std::vector<int> keys;
    for (int r : records)
        keys.push_back(list.value(r, keyField).toInt());
    return keys;
}

// A column missing from the read keeps its slot as an empty value, so the later ones stay in
// place: for columns A, B, C without B, a record is false, A, empty, C. The grid's columns must
// therefore be in this same order, with "CHOICE" first.
std::vector<grid::Record> tickableRows(const db::RowSet &rows, std::span<const char *const> columns)
{
    std::vector<int> at;
    for (const char *c : columns)
        at.push_back(rows.columnIndex(QLatin1String(c)));
    std::vector<grid::Record> out(std::size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        grid::Record &record = out[std::size_t(r)];
        record.reserve(at.size() + 1);
        record.emplace_back(false);
        for (int c : at)
            record.push_back(c < 0 ? QVariant() : rows.value(r, c));
    }
    return out;
}

// ---------------------------------------------------------------- the bulk edit windows

grid::GridColumn bulkDeleteColumn(const char *field, const QString &caption, int band, int width)
{
    grid::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.band = band;
    c.width = width;
    c.focusable = false;
    return c;
}

grid::GridColumn bulkDeleteHiddenColumn(const char *field, int band, const QString &caption)
{
    // Building on bulkDeleteColumn makes the key column unfocusable too.
    grid::GridColumn c = bulkDeleteColumn(field, caption.isEmpty() ? QString::fromLatin1(field) : caption, band, 40);
    c.hiddenKey = true;
    c.visible = false;
    c.customizable = false;
    return c;
}

grid::GridColumn bulkEditColumn(const QString &field, const QString &caption, int band, int width, bool editable)
{
    grid::GridColumn c;
    c.field = field;
    c.caption = caption;
    c.band = band;
    c.width = width;
    c.editable = editable;
    return c;
}

grid::GridColumn bulkHiddenColumn(const QString &field)
{
    grid::GridColumn c;
    c.field = field;
    c.hiddenKey = true;
    c.visible = false;
    c.customizable = false;
    return c;
}

// The returned layout has no parent yet; the caller must add it to the window's layout, which then
// owns it. The title grows by 1.4, from 10 to 14 points for example.
QHBoxLayout *bulkEditHeader(QWidget *window, const QString &title, QWidget *sync, const BulkActions &actions)
{
    auto *header = new QLabel(title, window);
    header->setObjectName(QStringLiteral("lbl_header"));
    QFont hf = header->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    header->setFont(hf);
    auto toolButton = [window](QAction *a) {
        auto *b = new QToolButton(window);
        // Unlike the push buttons of bulkButtons, a tool button with a default action follows that
        // action's text and enabled state.
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(70);
        return b;
    };
    auto *top = new QHBoxLayout;
    top->addWidget(header);
    top->addSpacing(20);
    top->addWidget(sync);
    top->addStretch();
    top->addWidget(toolButton(actions.save));
    top->addWidget(toolButton(actions.close));
    return top;
}

// `at` must have an entry for each name, in the same order. A negative entry gives an empty value
// under that name, so the result has as many pairs as there are names.
db::Params readColumns(const db::RowSet &rows, int row, const QStringList &names, const std::vector<int> &at)
{
    db::Params read;
    read.reserve(std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        read.emplace_back(names[i], at[std::size_t(i)] < 0 ? QVariant() : rows.value(row, at[std::size_t(i)]));
    return read;
}

// Call this only after the write has succeeded. If a price was read as 100 and saved as 120, the
// copy becomes 120, and the next save compares with that instead of 100. Written columns that were
// not in the read are ignored.
void takeWritten(db::Params &read, const std::vector<db::ColumnChange> &written)
{
    for (const db::ColumnChange &c : written)
        for (auto &[column, value] : read)
            if (column == c.column)
                value = c.wanted;
}

// ---------------------------------------------------------------- the failure path

void showFailure(QWidget *parent, QMessageBox::Icon icon, const QString &sentence, const QString &details)
{
    QMessageBox box(icon, applicationTitle(), sentence, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}

// Only DbError and UserError are handled; any other exception passes on to the caller. A UserError
// already carries its sentence for the user, so `failed` is not used for it.
bool runOrShowFailure(QWidget *parent, const std::function<void()> &run, const QString &failed)
{
    try {
        run();
    } catch (const db::DbError &e) {
        showFailure(parent, QMessageBox::Warning, db::failureMessage(e, failed), e.text());
        return false;
    } catch (const UserError &e) {
        QMessageBox::warning(parent, applicationTitle(), e.message());
        return false;
    }
    return true;
}

bool confirmAndRun(QWidget *parent, const QString &question, const std::function<void()> &run,
                   const QString &failed)
{
    // Closing the question without choosing Yes counts as No. The caller gets false both for a
    // refusal and for a failed run; only the failure has shown a message.
    if (QMessageBox::question(parent, applicationTitle(), question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    return runOrShowFailure(parent, run, failed);
}

// The background text goes into the style sheet as it is, so it must be a colour that Qt style
// sheets accept, such as "#FFFFFF".
QLabel *choiceCell(QWidget *parent, const QString &text, const char *background, bool bold)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(26);
    l->setContentsMargins(8, 2, 8, 2);
    l->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #B0B0B0;%2")
                         .arg(QLatin1String(background), bold ? QStringLiteral(" font-weight: bold;") : QString()));
    return l;
}

} // namespace kovantu::app
