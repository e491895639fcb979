/*
 * Parses INI text into an ordered list of sections, each an ordered list of lines, and writes it
 * back. Entry 0 of sections_ is the nameless head before the first header, so searches by name
 * start at 1. Comments and blank lines are stored as lines with an empty key, which lookups skip
 * and toText writes back as they were. Edits change only memory until save is called.
 */
#include "platform/ini/inifile.h"

#include "platform/text/cp949.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <iterator>
#include <utility>

namespace kovantu::ini {
namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::load()
{
    // Cleared first, so a missing or unreadable file leaves no settings from an earlier load.
    sections_.clear();
    QFile f(path_);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // Older installations wrote their settings in the Korean ANSI code page; read as UTF-8,
    // every Korean path or name in them would turn into replacement characters.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError has a meaning only after it.
    // Stateless makes a sequence cut off at the end of the file count as an error too.
    const QString text = utf8(bytes);
    fromText(utf8.hasError() ? text::fromCp949(bytes) : text);
    return true;
}

bool IniFile::save() const
{
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false and leaves the old file in place.
    f.write(toText().toUtf8());
    return f.commit();
}

void IniFile::fromText(const QString &text)
{
    sections_.clear();
    // The head must exist before the first line is read, since lines go to sections_.back().
    sections_.push_back({});
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Splitting "a=1\n" gives "a=1" and an empty piece; keeping that piece would add a blank
        // line at each load and save.
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the newline that ends the file
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            sections_.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        // The first "=" divides the line, so "Filter=a=b" has the key "Filter" and the value
        // "a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))
            || trimmed.startsWith(QLatin1Char('#')) || eq < 0) {
            // The untrimmed line is kept, so an indented comment keeps its indent.
            sections_.back().lines.push_back({QString(), line});
            continue;
        }
        sections_.back().lines.push_back({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

QString IniFile::toText() const
{
    QString out;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section &sec = sections_[s];
        if (s > 0)
            out += QLatin1Char('[') + sec.name + QLatin1String("]\n");
        for (const Line &l : sec.lines)
            out += (l.key.isEmpty() ? l.value : l.key + QLatin1Char('=') + l.value)
                   + QLatin1Char('\n');
    }
    return out;
}

// The first section of that name wins. The pointer refers into sections_ and is invalid once a
// section is added or erased.
IniFile::Section *IniFile::findSection(const QString &name)
{
    for (std::size_t s = 1; s < sections_.size(); ++s)
        if (sameName(sections_[s].name, name))
            return &sections_[s];
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

// The first of several equal keys wins. A key present with an empty value gives the empty string,
// not the fallback; contains tells the two cases apart.
QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    if (const Section *sec = findSection(section))
        for (const Line &l : sec->lines)
            if (!l.key.isEmpty() && sameName(l.key, key))
                return l.value;
    return fallback;
}

// A missing key reads as an empty string, which fails to convert just as "12px" does; both give
// the fallback.
int IniFile::intValue(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    const int v = value(section, key).toInt(&ok);
    return ok ? v : fallback;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    if (const Section *sec = findSection(section))
        for (const Line &l : sec->lines)
            if (!l.key.isEmpty() && sameName(l.key, key))
                return true;
    return false;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // sections_ is empty after default construction or loading a missing file. Without a head, the
    // new section would land at index 0, where findSection never looks and toText writes no
    // header.
    if (sections_.empty())
        sections_.push_back({});
    Section *sec = findSection(section);
    if (!sec) {
        sections_.push_back({section, {}});
        sec = &sections_.back();
    }
    for (Line &l : sec->lines)
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            l.value = value;
            return;
        }
    // Keep trailing blank lines after the new key so sections stay visually apart.
    auto pos = sec->lines.end();
    // With the lines "a=1", "", "" the position moves back twice, and the new key lands right
    // after "a=1".
    while (pos != sec->lines.begin() && std::prev(pos)->key.isEmpty()
           && std::prev(pos)->value.trimmed().isEmpty())
        --pos;
    sec->lines.insert(pos, {key, value});
}

void IniFile::setValue(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

// Removes every line with the key, so that a later duplicate does not become the value once the
// first is gone.
void IniFile::remove(const QString &section, const QString &key)
{
    if (Section *sec = findSection(section))
        std::erase_if(sec->lines,
                      [&](const Line &l) { return !l.key.isEmpty() && sameName(l.key, key); });
}

void IniFile::removeSection(const QString &section)
{
    // Runs backwards so that erasing does not shift the entries still to be visited. With 3
    // entries it visits 2 and 1, never the head.
    for (std::size_t s = sections_.size(); s-- > 1;)
        if (sameName(sections_[s].name, section))
            sections_.erase(sections_.begin() + std::ptrdiff_t(s));
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (std::size_t s = 1; s < sections_.size(); ++s)
        out << sections_[s].name;
    return out;
}

// Covers only the first section of that name, the same one value reads from.
QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *sec = findSection(section))
        for (const Line &l : sec->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

} // namespace kovantu::ini
