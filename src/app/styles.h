#pragma once

#include <QColor>
#include <QFont>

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

} // namespace kovantu::app
