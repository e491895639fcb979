#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kovantu::ini {

// An INI file in UTF-8 whose section and key names compare without regard to case, as the
// program's settings and layout files always have. Order and spelling of what is read are
// kept on save; comments (';' or '#') survive too. A file that is not valid UTF-8 is read as
// CP949, as older installations wrote it, and saved as UTF-8.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(QString path);

    // Reads the file; a missing file is an empty one. False only when it exists but cannot be read.
    bool load();
    // Writes atomically (a crash never leaves half a file). False when it cannot be written.
    bool save() const;

    const QString &path() const { return path_; }

    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    int intValue(const QString &section, const QString &key, int fallback = 0) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void setValue(const QString &section, const QString &key, int value);
    void remove(const QString &section, const QString &key);
    void removeSection(const QString &section);

    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;

    QString toText() const;
    void fromText(const QString &text);

private:
    struct Line {
        QString key;   // empty for a comment or blank line
        QString value; // or the raw comment text
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString path_;
    std::vector<Section> sections_; // first entry is the unnamed head of the file
};

} // namespace kovantu::ini
