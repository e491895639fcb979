#pragma once

// The grid's own widgets. Only grid.cpp puts them together; windows use Grid.

#include "platform/grid/grid.h"

#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <vector>

class QLineEdit;
class QCheckBox;

namespace kovantu::grid {

inline const QString kFieldMime = QStringLiteral("application/x-kovantu-grid-field");

// Colours of the grid's own parts, in the quiet greys of a business grid.
struct GridPalette {
    static QColor lines() { return QColor(0xD4, 0xD8, 0xDE); }
    static QColor headerText() { return QColor(0x20, 0x20, 0x20); }
    static QColor groupRow() { return QColor(0xE6, 0xEC, 0xF3); }
    static QColor groupFooter() { return QColor(0xF3, 0xF5, 0xF8); }
    static QColor indent() { return QColor(0xF4, 0xF5, 0xF7); }
    static QColor footer() { return QColor(0xEE, 0xF0, 0xF3); }
    static QColor box() { return QColor(0xDD, 0xE2, 0xE9); }
    static QColor filterActive() { return QColor(0xFF, 0xFB, 0xE0); }
};

// Column header with up to three tiers: band captions, column captions, filter editors.
class BandHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandHeader(Grid *grid);
    int bandHeight() const;
    int captionHeight() const;
    int filterHeight() const;
    QSize sizeHint() const override;
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const { return filterRow_; }
    void rebuildEditors();
    void placeEditors();
    void setEditorText(int column, const QString &text);
    QWidget *filterEditor(int column) const;
    // The visual runs of each band: (band, first visual, last visual), shown sections only.
    struct BandRun {
        int band;
        int firstVisual;
        int lastVisual;
    };
    std::vector<BandRun> bandRuns() const;
    void keepBandsTogether(int logical, int oldVisual, int newVisual);

signals:
    void sortClicked(int column, Qt::KeyboardModifiers modifiers);
    void tickHeaderClicked(int column);
    void menuRequested(int column, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void paintCell(QPainter *painter, const QRect &rect, const QString &text, bool pressedLook) const;
    Grid *grid_;
    bool filterRow_ = false;
    std::vector<QPointer<QWidget>> editors_; // per source column
    QPoint pressPos_;
    int pressLogical_ = -1;
    bool pressInCaption_ = false;
    bool suppressClick_ = false;
    bool dragging_ = false;
    bool fixingBands_ = false;
};

class GridTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit GridTreeView(Grid *grid);
    // A cell of a fixed band is always in sight sideways: only the rows scroll to it.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void geometryUpdated();

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    bool isFocusableCell(const QModelIndex &index) const;
    // The index on the same row in a column the cursor may enter: the preferred view column
    // when it may, else the first one.
    QModelIndex focusableSibling(const QModelIndex &index, int preferred) const;
    void drawGroupRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawFooterRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawSummaries(QPainter *painter, int y, int height, const QModelIndex &index, int fromX,
                       const QColor &pen) const;
    void drawGridLines(QPainter *painter, const QRect &row, int fromX) const;
    int indentLeft() const;
    // Detail level: the rows of a master record's detail, and the box that opens them.
    void drawDetailRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect detailBox(const QModelIndex &dataRow, int y, int height) const;
    Grid *grid_;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(Grid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Added to the font's line spacing for a row's height, in pixels.
    static constexpr int kRowPadding = 4;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // One column's cell in its rectangle (a two-line record paints each line by it).
    void paintOne(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    Grid *grid_;
};

// The box above the headers that shows the grouping; headers are dropped into it.
class GroupByBox : public QWidget {
    Q_OBJECT
public:
    explicit GroupByBox(Grid *grid);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    std::vector<QRect> chipRects() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int chipAt(const QPoint &pos) const;
    int insertPosition(const QPoint &pos) const;
    Grid *grid_;
    int pressed_ = -1;
    QPoint pressPos_;
    int dropAt_ = -1;
};

class FooterBar : public QWidget {
    Q_OBJECT
public:
    explicit FooterBar(Grid *grid);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Grid *grid_;
};

// The find panel above the grid: a text box, "찾기" and "지우기", and in the manual mode a close
// button. The grid applies its text.
class FindPanel : public QWidget {
    Q_OBJECT
public:
    explicit FindPanel(Grid *grid);
    QLineEdit *edit() const { return edit_; }
    void setClosable(bool closable);

private:
    Grid *grid_;
    QLineEdit *edit_;
    QWidget *close_;
};

// The row indicator column at the left; its top is the corner button of the chooser.
class IndicatorStrip : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorStrip(Grid *grid);
    QSize sizeHint() const override;
    static int stripWidth() { return 16; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Grid *grid_;
};

} // namespace kovantu::grid
