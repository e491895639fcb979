#pragma once

// The compound file that carries an .xls workbook: named streams in a tree of storages.

#include <QByteArray>
#include <QString>

#include <vector>

namespace kovantu::xls {

// One stream, or a storage when `children` is set; names of storages' streams follow theirs.
struct CompoundEntry {
    QString name;
    bool storage = false;
    QByteArray data;
    std::vector<CompoundEntry> children;
};

// Every entry of the file's root storage; false with the reason when it is no compound file.
bool readCompound(const QString &path, std::vector<CompoundEntry> *root, QString *error);
// Writes the entries as a new compound file at path (replacing it); false with the reason.
bool writeCompound(const QString &path, const std::vector<CompoundEntry> &root, QString *error);

} // namespace kovantu::xls
