#pragma once

// The band statement layouts: Tmyungse5_f (the supplier's copy above, the receiver's copy below,
// 15 rows each) and Tmyungse2_f (the receiver's copy alone, 45 rows), A4 portrait in
// millimetres. Each page is first laid out as a list of drawn items (texts, lines, the stamp)
// and then painted from it, so what a page shows can be read without pixels.

#include "documents/statements/bandstatement.h"
#include "platform/report/pages.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace kovantu::statements {

struct DrawItem {
    enum class Kind { Text, Line, Image };
    Kind kind = Kind::Text;
    QString name;  // the cell's name: "QRL_no", "o3", "lab_title", "my_name", "cu_name", …
    int copy = 0;  // 0 the upper (or only) copy, 1 the lower copy of Tmyungse5_f
    int row = -1;  // 0-based row of the page for the row cells
    QRectF rect;   // mm from the printable area's top-left corner
    QLineF line;   // Line
    QString text;
    double pointSize = 9;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor colour = Qt::black;
    double lineWidth = 0.2; // mm
    bool dashed = false;
    QImage image;
};

class BandStatementLayout : public report::PageSource {
public:
    explicit BandStatementLayout(BandStatement statement);

    // "Tmyungse5_f" or "Tmyungse2_f".
    virtual QString className() const = 0;
    const BandStatement &statement() const { return st_; }

    // A4 portrait; top ga_top1, bottom 20 − ga_top1, left ga_left1, right 10 mm.
    QPageLayout pageLayout() const override;
    int pageCount() const override { return int(st_.pages.size()); }
    void paintPage(int index, QPainter &painter) const override;

    // What the page shows, in drawing order. Preprinted paper ("1", "2") leaves out the form's
    // lines and captions on every page alike.
    std::vector<DrawItem> pageItems(int index) const;

protected:
    // Adds one copy of the statement whose top is at `top`: heading, boxes, column heads, the
    // page's rows, footer lines. Lower-copy row cells take the fixed names o/n/s/d/y/k + number.
    void addCopy(std::vector<DrawItem> &items, int page, int copy, double top, double headerMm,
                 double footerMm, bool receiversCopy, const QColor &colour) const;
    bool drawsForm() const;

    BandStatement st_;
};

class Tmyungse5_f : public BandStatementLayout {
public:
    using BandStatementLayout::BandStatementLayout;
    QString className() const override { return QStringLiteral("Tmyungse5_f"); }
    static constexpr double kHeaderMm = 42.6;
    static constexpr double kRowMm = 4.23;
};

class Tmyungse2_f : public BandStatementLayout {
public:
    using BandStatementLayout::BandStatementLayout;
    QString className() const override { return QStringLiteral("Tmyungse2_f"); }
    static constexpr double kHeaderMm = 52.4;
    static constexpr double kRowMm = 4.23;
};

// The layout class of the statement's BandLayout.
std::unique_ptr<BandStatementLayout> makeBandStatement(BandStatement statement);

// Statement captions and colours of the two copies.
inline const QColor kSupplierCopyColour(0xD0, 0x1C, 0x1C); // red
inline const QColor kReceiverCopyColour(0x00, 0x00, 0x80); // navy

} // namespace kovantu::statements
