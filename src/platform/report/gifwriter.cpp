/*
 * Encodes a QImage as a single-frame GIF with giflib, streaming the bytes into a QIODevice.
 * writeGif converts the image to 32-bit pixels, has paletteFor choose the colours, then writes the
 * header, the global colour table and one line of palette indexes at a time. The palette works in
 * one of two ways: an exact table when the image has at most 256 colours, or a fixed set of
 * colours with a precomputed nearest-colour lookup. Failures at any stage end in a false return
 * with a reason.
 */
#include "platform/report/gifwriter.h"

#include <QHash>
#include <QIODevice>

#include <gif_lib.h>

#include <array>
#include <memory>
#include <vector>

namespace kovantu::report {

namespace {

// giflib calls this for its output; a count other than `length`, including the -1 of a failed
// write, makes it report a write error.
int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

// A colour's position in `colours` is its index in the GIF. Just one of `exact` and `lookup` is
// filled, and an empty `lookup` selects `exact`.
struct Palette {
    std::vector<QRgb> colours;
    // Exact colours by value while the image has few; otherwise a 5-bit-per-channel lookup.
    QHash<QRgb, quint8> exact;
    std::vector<quint8> lookup;

    // The exact way holds only for pixels of the image the palette was made from. The lookup joins
    // the top five bits of each channel: (255, 128, 0) gives 31, 16 and 0, so cell 31 * 1024 + 16
    // * 32 = 32256.
    quint8 indexOf(QRgb c) const
    {
        if (lookup.empty())
            return exact.value(c & 0xFFFFFF);
        return lookup[size_t((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3))];
    }
};

// The image's own colours, while it has no more than 256.
bool exactPalette(const QImage &image, Palette &p)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The top byte is not colour and would split equal colours, so it is cut off here and
            // in indexOf.
            const QRgb c = line[x] & 0xFFFFFF;
            if (p.exact.contains(c))
                continue;
            // Reached at the 257th different colour. The palette stays half filled, and the caller
            // has to empty it.
            if (p.colours.size() == 256)
                return false;
            p.exact.insert(c, quint8(p.colours.size()));
            p.colours.push_back(c);
        }
    }
    return true;
}

Palette paletteFor(const QImage &image)
{
    Palette p;
    if (exactPalette(image, p))
        return p;
    p.colours.clear();
    p.exact.clear();
    // 6 x 6 x 6 cube and 40 greys between its own six.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.colours.push_back(qRgb(r * 51, g * 51, b * 51));
    // The cube has 216 colours, so i runs from 0 to 39 and the levels from 6 to 248; black and
    // white are already in the cube.
    for (int i = 0; p.colours.size() < 256; ++i) {
        const int level = 255 * (i + 1) / 41;
        p.colours.push_back(qRgb(level, level, level));
    }
    p.lookup.resize(32 * 32 * 32);
    for (int r = 0; r < 32; ++r)
        for (int g = 0; g < 32; ++g)
            for (int b = 0; b < 32; ++b) {
                // Repeats the high bits in the low ones so that the range stays full: 0 becomes 0,
                // 16 becomes 132 and 31 becomes 255.
                const int cr = r << 3 | r >> 2, cg = g << 3 | g >> 2, cb = b << 3 | b >> 2;
                int best = 0;
                long bestDistance = -1;
                for (size_t i = 0; i < p.colours.size(); ++i) {
                    const long dr = qRed(p.colours[i]) - cr, dg = qGreen(p.colours[i]) - cg, db = qBlue(p.colours[i]) - cb;
                    const long d = dr * dr + dg * dg + db * db;
                    // On equal distance the earlier entry stays, so the cube wins over the added
                    // greys.
                    if (bestDistance < 0 || d < bestDistance) {
                        bestDistance = d;
                        best = int(i);
                    }
                }
                p.lookup[size_t(r << 10 | g << 5 | b)] = quint8(best);
            }
    return p;
}

} // namespace

bool writeGif(const QImage &source, QIODevice &device, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (source.isNull())
        return fail(QStringLiteral("빈 그림은 GIF로 저장할 수 없습니다."));
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const Palette palette = paletteFor(image);

    // A GIF colour table has a power of two as its size: 5 colours need 3 bits, and the 3 spare
    // entries stay black.
    int bits = 1;
    while ((1 << bits) < int(palette.colours.size()))
        ++bits;
    std::vector<GifColorType> entries(size_t(1) << bits, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.colours.size(); ++i)
        entries[i] = GifColorType{GifByteType(qRed(palette.colours[i])), GifByteType(qGreen(palette.colours[i])),
                                  GifByteType(qBlue(palette.colours[i]))};

    int code = 0;
    GifFileType *gif = EGifOpen(&device, writeToDevice, &code);
    if (!gif)
        return fail(QStringLiteral("GIF 파일을 만들 수 없습니다: %1").arg(QString::fromUtf8(GifErrorString(code))));
    ColorMapObject *map = GifMakeMapObject(1 << bits, entries.data());
    // The order is the file's own: screen and global table first, then the image, which has no
    // table of its own. A failed step skips the rest and the line loop.
    bool ok = map && EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(image.width()));
    for (int y = 0; ok && y < image.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[size_t(x)] = palette.indexOf(pixels[x]);
        ok = EGifPutLine(gif, line.data(), image.width()) == GIF_OK;
    }
    // Read before closing, because EGifCloseFile frees `gif`.
    const int failure = gif->Error;
    // giflib made its own copy for the screen, so this one is still ours to free.
    GifFreeMapObject(map);
    int closeCode = 0;
    // Closing writes the end of the file and can fail by itself; it also runs after an earlier
    // failure, to release `gif`.
    const bool closed = EGifCloseFile(gif, &closeCode) == GIF_OK;
    if (!ok)
        return fail(QStringLiteral("GIF 파일을 쓸 수 없습니다: %1").arg(QString::fromUtf8(GifErrorString(failure))));
    if (!closed)
        return fail(QStringLiteral("GIF 파일을 쓸 수 없습니다: %1").arg(QString::fromUtf8(GifErrorString(closeCode))));
    return true;
}

} // namespace kovantu::report
