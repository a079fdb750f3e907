/*
 * Parses INI text into a list of sections, each a name plus its raw lines, and writes them back in
 * the same order. The first section is nameless and holds the lines before any header. Each header
 * line starts a new section, and every other line, including comments and blanks, is stored
 * verbatim. value and setValue find a section by case-insensitive name, and a key line by its text
 * before the first '='. setValue appends a missing section at the end and puts a missing key
 * before the section's trailing blank lines.
 */
#include "options/ini_text.h"

namespace tovik {

namespace {

// A header is any trimmed line that starts with '[' and ends with ']'. "[ Main ]" gives "Main",
// and "[]" gives an empty name, which findSection and sectionFor never match.
std::optional<QString> headerName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('[')) ||
        !trimmed.endsWith(QLatin1Char(']')))
        return std::nullopt;
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key of a "key=value" line, or nothing for other lines.
std::optional<QString> keyOf(const QString& line) {
    // equals <= 0 rejects lines with no '=' (-1) and lines that start with one, so "=x" has no
    // key. A ';' comment is skipped even when it holds '='.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return std::nullopt;
    return line.left(equals).trimmed();
}

} // namespace

IniText IniText::parse(const QString& text) {
    IniText ini;
    // The nameless first section always exists, so the lines before any header have a home and
    // m_sections.last() below is never taken on an empty list.
    ini.m_sections.append(Section{});
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // Without this, "a\n" would split into "a" and "", and toText would add one extra blank line
    // on every round trip.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines) {
        if (const auto name = headerName(line))
            ini.m_sections.append(Section{*name, {}});
        else
            ini.m_sections.last().lines.append(line);
    }
    return ini;
}

QString IniText::toText() const {
    QString text;
    for (const Section& section : m_sections) {
        // The nameless section gets no header line, so text before the first header comes back
        // unchanged.
        if (!section.name.isEmpty())
            text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
        for (const QString& line : section.lines)
            text += line + QLatin1Char('\n');
    }
    return text;
}

std::optional<QString> IniText::value(const QString& section, const QString& key) const {
    const Section* found = findSection(section);
    if (!found)
        return std::nullopt;
    for (const QString& line : found->lines) {
        const auto lineKey = keyOf(line);
        if (lineKey && sameName(*lineKey, key))
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return std::nullopt;
}

void IniText::removeSection(const QString& section) {
    // Every matching named section goes, so duplicated headers are removed together. The nameless
    // section never matches.
    m_sections.removeIf([&section](const Section& candidate) {
        return !candidate.name.isEmpty() && sameName(candidate.name, section);
    });
}

void IniText::setValue(const QString& section, const QString& key, const QString& value) {
    Section& target = sectionFor(section);
    const QString line = key + QLatin1Char('=') + value;
    for (QString& existing : target.lines) {
        const auto lineKey = keyOf(existing);
        if (lineKey && sameName(*lineKey, key)) {
            existing = line;
            return;
        }
    }
    // New keys go before the blank lines that separate this section from the next.
    qsizetype at = target.lines.size();
    // Example: the lines {"a=1", "", ""} stop at = 1, so "b=2" lands after "a=1" and the two blank
    // lines still end the section.
    while (at > 0 && target.lines.at(at - 1).trimmed().isEmpty())
        --at;
    target.lines.insert(at, line);
}

const IniText::Section* IniText::findSection(const QString& name) const {
    // Only the first section with a matching name is found, so a later duplicate is read by
    // neither value nor setValue.
    for (const Section& section : m_sections) {
        if (!section.name.isEmpty() && sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

IniText::Section& IniText::sectionFor(const QString& name) {
    for (Section& section : m_sections) {
        if (!section.name.isEmpty() && sameName(section.name, name))
            return section;
    }
    // A new section goes at the very end, after any blank lines of the previous last section.
    m_sections.append(Section{name, {}});
    return m_sections.last();
}

} // namespace tovik
