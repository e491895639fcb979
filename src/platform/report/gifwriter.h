#pragma once

#include <QImage>
#include <QString>

class QIODevice;

namespace kovantu::report {

// Writes an image as a GIF of one frame. Colours are mapped to a palette of at most 256: the
// image's own colours when it has that few, otherwise a colour cube with a run of greys, which
// keeps the black, white and greys of a printed page exact. False with a reason on failure.
bool writeGif(const QImage &image, QIODevice &device, QString *error = nullptr);

} // namespace kovantu::report
