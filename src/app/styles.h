#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

namespace kovantu::app {

// A row or cell look other windows borrow from the main window by name.
struct GridStyle {
    QColor background;   // invalid: the grid's own
    QColor text;         // invalid: the grid's own
    bool bold = false;
    int pixelSize = 0;   // 0: the grid's own size
};

// The shared grid styles. 굴림 is the application font.
struct GridStyles {
    GridStyle GridStyle_I{QColor(0xF2, 0xF2, 0xF2), {}};
    GridStyle GridStyle_M{QColor(0xFF, 0xFF, 0xE1), {}};
    GridStyle GridStyle_O{Qt::white, {}};
    GridStyle IOStyle_O{{}, Qt::red};
    GridStyle ZeroNo{QColor(0xF0, 0xF0, 0xF0), {}}; // button face
    GridStyle noticeStyle_Bold{{}, Qt::red, true, 12};
    GridStyle RedGrid{QColor(0xFF, 0x80, 0x80), Qt::black, false, 12};
    GridStyle BlueGrid{QColor(0x00, 0xAE, 0xF0), Qt::black, false, 12};
    GridStyle RedText{{}, Qt::red, false, 12};
    GridStyle BlackText{{}, Qt::black, false, 12};
    GridStyle BlueText{{}, Qt::blue};
    GridStyle SilverText{{}, QColor(0xC0, 0xC0, 0xC0)};
    GridStyle whiteText{{}, Qt::white};
    GridStyle BoldText{{}, Qt::black, true, 12};
    GridStyle EdtGrid{QColor(0xFF, 0xFB, 0xF0), {}}; // cream
    GridStyle EditedGrid{Qt::white, {}};
    GridStyle GridStyleChecked{QColor(0xE0, 0xEB, 0xF8), {}};
    GridStyle GrayGrid{QColor(0x80, 0x80, 0x80), {}};
    GridStyle DefaultGrid{};
};

// The grid print style every grid print uses ("표준1"): A4 landscape, 12.7 mm margins,
// 6.35 mm header and footer bands, page header 19 px bold, footer 12 px.
struct PrintStyle {
    QString caption = QStringLiteral("표준1");
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    QMarginsF marginsMm{12.7, 12.7, 12.7, 12.7};
    double headerBandMm = 6.35;
    double footerBandMm = 6.35;
    int headerPixelSize = 19;
    int footerPixelSize = 12;

    QPageLayout pageLayout() const
    {
        return QPageLayout(pageSize, orientation, marginsMm, QPageLayout::Millimeter);
    }
};

} // namespace kovantu::app
