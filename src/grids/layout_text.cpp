/*
 * Turns a grid view's layout, or any other control's layout, into INI-style text and back. Writing
 * goes through Writer, which escapes every key and value, while each section name is escaped by
 * the caller as it is built. Reading runs parseSections first, which yields raw sections with
 * unescaped entries and rejects duplicates. A Reader then pulls typed values out of one section
 * and keeps only the first problem, so a whole section can be read before it fails.
 * parseViewLayout accepts only the section names that its header's counts predict, while
 * parseControlLayout accepts any uniquely named sub-section under the header.
 */
#include "grids/layout_text.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <optional>

namespace tovik::grids {

namespace {

// ---- escaping -------------------------------------------------------------------------------

// Characters that a key or a value escapes: the ones that would end a line, split a key from its
// value or start a section.
const QString kEntrySpecials = QStringLiteral("\\=[]");
// A section name escapes the separators of its parts too.
const QString kNameSpecials = QStringLiteral("\\=[]./");

// Control characters become \xHH with two lowercase hex digits, so a tab is written as "\x09".
// Newline and carriage return get the short forms \n and \r. A special character gets a backslash
// in front, so "a=b" becomes "a\=b".
QString escaped(const QString& text, const QString& specials) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else if (specials.contains(c)) {
            out += u'\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses escaped(). It gives nullopt for a lone trailing backslash or for a \x without two valid
// hex digits after it. An unknown escape gives the character itself, so "\=" becomes "=" and "\q"
// becomes "q".
std::optional<QString> unescaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text is rejected.
        if (++i >= text.size())
            return std::nullopt;
        const QChar next = text[i];
        if (next == u'n') {
            out += u'\n';
        } else if (next == u'r') {
            out += u'\r';
        } else if (next == u'x') {
            bool ok = false;
            const uint code = text.mid(i + 1, 2).toUInt(&ok, 16);
            // i is at the 'x', so the two digits sit at i+1 and i+2, and i+2 must still be inside
            // the text.
            if (!ok || i + 2 >= text.size())
                return std::nullopt;
            out += QChar(char16_t(code));
            // Steps over the two digits; the loop's ++i then moves past the second one.
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

// The position of the first occurrence of `c` that no backslash escapes, or -1.
qsizetype plainIndexOf(QStringView text, QChar c) {
    // A backslash skips the character after it, so for "a\=b=c" the search for '=' returns 4, not
    // 2.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == c)
            return i;
    }
    return -1;
}

// ---- the raw text ---------------------------------------------------------------------------

struct RawSection {
    QString name; // as written, still escaped
    QList<std::pair<QString, QString>> entries;
};

Failure damaged(const QString& why) {
    return fail(QStringLiteral("The stored layout is damaged: %1").arg(why));
}

// The key is everything before the first unescaped '=' and the value everything after it, so a
// value may hold further '='. An empty key is rejected, but an empty value is accepted. number is
// 1-based and only appears in the message.
Result<std::pair<QString, QString>> parseEntry(QStringView line, int number) {
    const qsizetype equals = plainIndexOf(line, u'=');
    if (equals < 0)
        return damaged(QStringLiteral("line %1 has no \"=\".").arg(number));
    const auto key = unescaped(line.left(equals));
    const auto value = unescaped(line.mid(equals + 1));
    if (!key || !value || key->isEmpty())
        return damaged(QStringLiteral("line %1 is not a valid entry.").arg(number));
    return std::pair{*key, *value};
}

Result<QList<RawSection>> parseSections(const QString& text) {
    QList<RawSection> sections;
    QSet<QString> names;
    // Lines ending in CRLF are accepted too: the stray '\r' is dropped below.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            // The shortest section line is "[x]", so "[]" and a '[' line without a closing ']' are
            // both damaged.
            if (!line.endsWith(u']') || line.size() < 3)
                return damaged(QStringLiteral("line %1 is not a section name.").arg(i + 1));
            // Names stay escaped, so the duplicate check compares the raw text as written.
            const QString name = line.mid(1, line.size() - 2).toString();
            if (names.contains(name))
                return damaged(QStringLiteral("the section [%1] appears twice.").arg(name));
            names.insert(name);
            sections.append(RawSection{name, {}});
            continue;
        }
        // Entries before the first section have no owner; blank lines are the only thing allowed
        // there.
        if (sections.isEmpty())
            return damaged(QStringLiteral("the text does not begin with its header section."));
        Result<std::pair<QString, QString>> entry = parseEntry(line, i + 1);
        if (!entry)
            return entry.failure();
        // A key may appear only once per section, which lets Reader take the first match without
        // ambiguity.
        for (const auto& [key, value] : std::as_const(sections.last().entries)) {
            if (key == entry->first) {
                return damaged(QStringLiteral("the key %1 appears twice in [%2].")
                                   .arg(key, sections.last().name));
            }
        }
        sections.last().entries.append(std::move(entry).value());
    }
    // An empty or all-blank text is damaged as well.
    if (sections.isEmpty())
        return damaged(QStringLiteral("the text has no header section."));
    return sections;
}

// The header "[Form.Control]" split into its two names.
Result<std::pair<QString, QString>> headerNames(const RawSection& header) {
    // The first unescaped '.' splits the window from the control, so the control's name may hold
    // escaped dots. With no dot, dot is -1 and the window part is taken as empty.
    const qsizetype dot = plainIndexOf(header.name, u'.');
    const auto form = unescaped(QStringView(header.name).left(qMax<qsizetype>(dot, 0)));
    const auto control = unescaped(QStringView(header.name).mid(dot + 1));
    // dot <= 0 rejects both a missing dot and an empty window name. An unescaped '/' marks a
    // sub-section, so it cannot appear in a header.
    if (dot <= 0 || !form || !control || control->isEmpty() || plainIndexOf(header.name, u'/') >= 0)
        return damaged(QStringLiteral("the header [%1] does not name a window and a control.")
                           .arg(header.name));
    return std::pair{*form, *control};
}

QString headerName(const QString& formName, const QString& controlName) {
    // Escaping '.' and '/' in both names keeps headerNames' split unambiguous. A window named
    // "A.B" is written as "A\.B".
    return escaped(formName, kNameSpecials) + u'.' + escaped(controlName, kNameSpecials);
}

class Writer {
public:
    // rawName goes in unchanged; callers pass names that headerName or escaped() have already
    // escaped.
    void section(const QString& rawName) { m_text += u'[' + rawName + QStringLiteral("]\n"); }
    void entry(const QString& key, const QString& value) {
        m_text += escaped(key, kEntrySpecials) + u'=' + escaped(value, kEntrySpecials) + u'\n';
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Reads the entries of one section by key, noting the first problem found.
class Reader {
public:
    // Holds a reference, so the section must outlive the Reader.
    Reader(const RawSection& section)
        : m_section(section) {}

    // A missing key records a problem and gives an empty string, so the caller can keep reading
    // and check problem() once at the end.
    QString text(const QString& key) {
        for (const auto& [k, v] : m_section.entries)
            if (k == key)
                return v;
        missing(key);
        return {};
    }
    // Unlike text(), a missing key here is not a problem.
    QString optionalText(const QString& key, const QString& otherwise) const {
        for (const auto& [k, v] : m_section.entries)
            if (k == key)
                return v;
        return otherwise;
    }
    // A missing key or a value that is not an integer records a problem and gives 0.
    int number(const QString& key) {
        const QString value = text(key);
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok)
            bad(key, value);
        return n;
    }
    // Only the exact words "true" and "false" are accepted; any other value records a problem and
    // reads as false.
    bool flag(const QString& key) {
        const QString value = text(key);
        if (value != QLatin1String("true") && value != QLatin1String("false"))
            bad(key, value);
        return value == QLatin1String("true");
    }
    // The index of the value in names, as an enum.
    template <class E>
    E choice(const QString& key, const QStringList& names) {
        const QString value = text(key);
        const qsizetype at = names.indexOf(value);
        if (at < 0)
            bad(key, value);
        // An unknown word records a problem and falls back to the enum's first value. For example,
        // SortOrder "Up" gives index -1, so the result is None.
        return static_cast<E>(qMax<qsizetype>(at, 0));
    }
    void bad(const QString& key, const QString& value) {
        // Only the first problem is kept, so the message names the earliest bad key read.
        if (!m_problem)
            m_problem = damaged(
                QStringLiteral("[%1] %2 has the value \"%3\".").arg(m_section.name, key, value));
    }
    const std::optional<Failure>& problem() const { return m_problem; }

private:
    void missing(const QString& key) {
        if (!m_problem)
            m_problem = damaged(QStringLiteral("[%1] has no %2.").arg(m_section.name, key));
    }

    const RawSection& m_section;
    std::optional<Failure> m_problem;
};

// ---- names of the enumerations -------------------------------------------------------------

const QStringList& kindNames() {
    static const QStringList names = {QStringLiteral("Table"), QStringLiteral("Banded"),
                                      QStringLiteral("Card"), QStringLiteral("Chart")};
    return names;
}

const QStringList& sortNames() {
    static const QStringList names = {QStringLiteral("None"), QStringLiteral("Ascending"),
                                      QStringLiteral("Descending")};
    return names;
}

const QStringList& summaryNames() {
    static const QStringList names = {QStringLiteral("None"), QStringLiteral("Count"),
                                      QStringLiteral("Sum"),  QStringLiteral("Min"),
                                      QStringLiteral("Max"),  QStringLiteral("Average")};
    return names;
}

const QStringList& alignmentNames() {
    // Alignments are stored as the digits of their enum values.
    static const QStringList names = {QStringLiteral("0"), QStringLiteral("1"),
                                      QStringLiteral("2")};
    return names;
}

const QStringList& operatorNames() {
    static const QStringList names = {
        QStringLiteral("Equal"),      QStringLiteral("NotEqual"),
        QStringLiteral("Less"),       QStringLiteral("LessOrEqual"),
        QStringLiteral("Greater"),    QStringLiteral("GreaterOrEqual"),
        QStringLiteral("Contains"),   QStringLiteral("DoesNotContain"),
        QStringLiteral("BeginsWith"), QStringLiteral("EndsWith"),
        QStringLiteral("Blank"),      QStringLiteral("NonBlank"),
        QStringLiteral("Between"),    QStringLiteral("InList")};
    return names;
}

const QStringList& joinNames() {
    static const QStringList names = {QStringLiteral("And"), QStringLiteral("Or")};
    return names;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// ---- filter values keep their type ------------------------------------------------------------

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
// Both formats keep milliseconds, so a stored time or date-time compares equal to the one written.
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");

// Each value is written as type:body so that typedValue can rebuild the same variant type;
// QVariant(42) becomes "int:42". Unsigned and long types all come back as qlonglong, and float
// comes back as double.
QString typedValueText(const QVariant& value) {
    // A null variant of any type is checked first and written as "null:", with an empty body.
    if (value.isNull())
        return QStringLiteral("null:");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("bool:") + boolText(value.toBool());
    case QMetaType::Int:
        return QStringLiteral("int:") + QString::number(value.toInt());
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QStringLiteral("long:") + QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits let a double read back to the same value.
        return QStringLiteral("double:") + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return QStringLiteral("date:") + value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return QStringLiteral("time:") + value.toTime().toString(kTimeFormat);
    case QMetaType::QDateTime:
        return QStringLiteral("datetime:") + value.toDateTime().toString(kDateTimeFormat);
    default:
        return QStringLiteral("string:") + value.toString();
    }
}

// Splits at the first colon only, so "string:a:b" gives "a:b". Gives nullopt for a missing colon,
// an unknown type word, a body that does not parse, or "null:" with a body.
std::optional<QVariant> typedValue(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString type = text.left(colon);
    const QString body = text.mid(colon + 1);
    bool ok = true;
    QVariant value;
    if (type == QLatin1String("null")) {
        ok = body.isEmpty();
    } else if (type == QLatin1String("string")) {
        value = body;
    } else if (type == QLatin1String("bool")) {
        ok = body == QLatin1String("true") || body == QLatin1String("false");
        // ok was already set on the line above; this only turns the word into the bool.
        value = body == QLatin1String("true");
    } else if (type == QLatin1String("int")) {
        value = body.toInt(&ok);
    } else if (type == QLatin1String("long")) {
        value = body.toLongLong(&ok);
    } else if (type == QLatin1String("double")) {
        value = body.toDouble(&ok);
    } else if (type == QLatin1String("date")) {
        value = QDate::fromString(body, Qt::ISODate);
        ok = value.toDate().isValid();
    } else if (type == QLatin1String("time")) {
        value = QTime::fromString(body, kTimeFormat);
        ok = value.toTime().isValid();
    } else if (type == QLatin1String("datetime")) {
        value = QDateTime::fromString(body, kDateTimeFormat);
        ok = value.toDateTime().isValid();
    } else {
        ok = false;
    }
    if (!ok)
        return std::nullopt;
    return value;
}

// ---- the view layout ------------------------------------------------------------------------

const QString kProperties = QStringLiteral("/Properties");

// A column's section name is its index appended to the header, for example "[F.V/Column0]".
QString columnSection(int i) {
    return QStringLiteral("/Column%1").arg(i);
}

QString conditionSection(int i) {
    return QStringLiteral("/Condition%1").arg(i);
}

void writeColumn(Writer& out, const ColumnLayout& c) {
    out.entry(QStringLiteral("Name"), c.name);
    out.entry(QStringLiteral("FieldName"), c.fieldName);
    // The field name is written under both keys, and readColumn prefers NombreColumna when
    // reading.
    out.entry(QStringLiteral("NombreColumna"), c.fieldName);
    out.entry(QStringLiteral("Caption"), c.caption);
    out.entry(QStringLiteral("Width"), QString::number(c.width));
    out.entry(QStringLiteral("Position"), QString::number(c.position));
    out.entry(QStringLiteral("Visible"), boolText(c.visible));
    out.entry(QStringLiteral("Alignment"), alignmentNames().at(int(c.alignment)));
    out.entry(QStringLiteral("FooterAlignmentHorz"), alignmentNames().at(int(c.footerAlignment)));
    out.entry(QStringLiteral("SortOrder"), sortNames().at(int(c.sortOrder)));
    out.entry(QStringLiteral("SortIndex"), QString::number(c.sortIndex));
    out.entry(QStringLiteral("GroupIndex"), QString::number(c.groupIndex));
    out.entry(QStringLiteral("FooterSummary"), summaryNames().at(int(c.footerSummary)));
}

Result<ColumnLayout> readColumn(const RawSection& section) {
    Reader in(section);
    ColumnLayout c;
    c.name = in.text(QStringLiteral("Name"));
    // The stored field binding wins over the plain field name: the column is re-bound to it.
    c.fieldName =
        in.optionalText(QStringLiteral("NombreColumna"), in.text(QStringLiteral("FieldName")));
    c.caption = in.text(QStringLiteral("Caption"));
    c.width = in.number(QStringLiteral("Width"));
    c.position = in.number(QStringLiteral("Position"));
    c.visible = in.flag(QStringLiteral("Visible"));
    c.alignment = in.choice<HorizontalAlignment>(QStringLiteral("Alignment"), alignmentNames());
    c.footerAlignment =
        in.choice<HorizontalAlignment>(QStringLiteral("FooterAlignmentHorz"), alignmentNames());
    c.sortOrder = in.choice<SortOrder>(QStringLiteral("SortOrder"), sortNames());
    c.sortIndex = in.number(QStringLiteral("SortIndex"));
    c.groupIndex = in.number(QStringLiteral("GroupIndex"));
    c.footerSummary = in.choice<SummaryKind>(QStringLiteral("FooterSummary"), summaryNames());
    // A negative width is damage even though it parsed as a number.
    if (c.width < 0)
        in.bad(QStringLiteral("Width"), QString::number(c.width));
    if (in.problem())
        return *in.problem();
    // Checked after the other problems so that a missing Name is reported as missing, not as
    // empty.
    if (c.name.isEmpty())
        return damaged(QStringLiteral("[%1] has an empty column name.").arg(section.name));
    return c;
}

// Values are numbered Value0 onward after a count, and each keeps its type through typedValueText.
void writeCondition(Writer& out, const FilterCondition& condition) {
    out.entry(QStringLiteral("Field"), condition.fieldName);
    out.entry(QStringLiteral("Operator"), operatorNames().at(int(condition.op)));
    out.entry(QStringLiteral("Values"), QString::number(condition.values.size()));
    for (int i = 0; i < condition.values.size(); ++i)
        out.entry(QStringLiteral("Value%1").arg(i), typedValueText(condition.values.at(i)));
}

Result<FilterCondition> readCondition(const RawSection& section) {
    Reader in(section);
    FilterCondition condition;
    condition.fieldName = in.text(QStringLiteral("Field"));
    condition.op = in.choice<FilterOperator>(QStringLiteral("Operator"), operatorNames());
    const int count = in.number(QStringLiteral("Values"));
    // Stops at the first problem; the null placeholder appended for a bad value is dropped,
    // because problem() fails the read below.
    for (int i = 0; i < count && !in.problem(); ++i) {
        const QString key = QStringLiteral("Value%1").arg(i);
        const QString text = in.text(key);
        const std::optional<QVariant> value = typedValue(text);
        if (!value)
            in.bad(key, text);
        condition.values.append(value.value_or(QVariant()));
    }
    // With a negative count the loop does not run, so the count itself is reported here.
    if (count < 0)
        in.bad(QStringLiteral("Values"), QString::number(count));
    if (in.problem())
        return *in.problem();
    return condition;
}

// What the header section carries: the window name, the view's name, kind and filter settings, and
// how many column and condition sections must follow.
struct ViewHeader {
    QString formName;
    ViewLayout layout;
    int columns = 0;
    int conditions = 0;
};

Result<ViewHeader> readViewHeader(const RawSection& header) {
    Result<std::pair<QString, QString>> names = headerNames(header);
    if (!names)
        return names.failure();
    Reader in(header);
    ViewHeader result;
    result.formName = names->first;
    result.layout.viewName = names->second;
    result.layout.kind = in.choice<ViewKind>(QStringLiteral("Kind"), kindNames());
    result.columns = in.number(QStringLiteral("Columns"));
    result.conditions = in.number(QStringLiteral("Conditions"));
    result.layout.filter.active = in.flag(QStringLiteral("FilterActive"));
    result.layout.filter.join = in.choice<FilterJoin>(QStringLiteral("FilterJoin"), joinNames());
    if (result.columns < 0 || result.conditions < 0)
        in.bad(QStringLiteral("Columns"), QString::number(result.columns));
    if (in.problem())
        return *in.problem();
    return result;
}

} // namespace

// A missing key and an empty value both give an empty string.
QString LayoutSection::value(const QString& key) const {
    for (const auto& [k, v] : entries)
        if (k == key)
            return v;
    return {};
}

// An existing key keeps its position in entries; a new key goes at the end.
void LayoutSection::setValue(const QString& key, const QString& value) {
    for (auto& [k, v] : entries) {
        if (k == key) {
            v = value;
            return;
        }
    }
    entries.append({key, value});
}

const LayoutSection* ControlLayout::section(const QString& name) const {
    for (const LayoutSection& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

// The reference points into sections, so appending another section may leave it dangling.
LayoutSection& ControlLayout::sectionOrAppend(const QString& name) {
    for (LayoutSection& s : sections)
        if (s.name == name)
            return s;
    sections.append(LayoutSection{name, {}});
    return sections.last();
}

// kind must be one of the four listed values, because it indexes kindNames directly.
QString viewKindName(ViewKind kind) {
    return kindNames().at(int(kind));
}

// Sections are written in this order: header, Properties, each column in list order, then each
// condition. Every sub-section name is the escaped header plus a suffix, which is exactly what
// parseViewLayout predicts.
QString serialiseViewLayout(const QString& formName, const ViewLayout& layout) {
    const QString header = headerName(formName, layout.viewName);
    Writer out;
    out.section(header);
    out.entry(QStringLiteral("Kind"), viewKindName(layout.kind));
    out.entry(QStringLiteral("Columns"), QString::number(layout.columns.size()));
    out.entry(QStringLiteral("Conditions"), QString::number(layout.filter.conditions.size()));
    out.entry(QStringLiteral("FilterActive"), boolText(layout.filter.active));
    out.entry(QStringLiteral("FilterJoin"), joinNames().at(int(layout.filter.join)));
    out.section(header + kProperties);
    for (auto it = layout.properties.begin(); it != layout.properties.end(); ++it)
        out.entry(it.key(), it.value());
    for (int i = 0; i < layout.columns.size(); ++i) {
        out.section(header + columnSection(i));
        writeColumn(out, layout.columns.at(i));
    }
    for (int i = 0; i < layout.filter.conditions.size(); ++i) {
        out.section(header + conditionSection(i));
        writeCondition(out, layout.filter.conditions.at(i));
    }
    return out.text();
}

Result<StoredLayout<ViewLayout>> parseViewLayout(const QString& text) {
    Result<QList<RawSection>> sections = parseSections(text);
    if (!sections)
        return sections.failure();
    Result<ViewHeader> header = readViewHeader(sections->first());
    if (!header)
        return header.failure();
    // The prefix is the header's name still escaped, which matches how serialiseViewLayout builds
    // its sub-section names.
    const QString prefix = sections->first().name;
    // The index in expected decides the role: 0 is the header, 1 is Properties, the next `columns`
    // entries are columns, and the rest are conditions. With 2 columns and 1 condition,
    // "P/Column1" is at index 3 and is read as a column.
    QStringList expected{prefix, prefix + kProperties};
    for (int i = 0; i < header->columns; ++i)
        expected.append(prefix + columnSection(i));
    for (int i = 0; i < header->conditions; ++i)
        expected.append(prefix + conditionSection(i));
    QSet<QString> columnNames;
    ViewLayout& layout = header->layout;
    // Sections are read in text order, so columns and conditions are appended in the order their
    // sections appear, not by the number in their names.
    for (const RawSection& section : std::as_const(*sections)) {
        const qsizetype at = expected.indexOf(section.name);
        if (at < 0)
            return damaged(QStringLiteral("the section [%1] does not belong.").arg(section.name));
        if (at == 1) {
            for (const auto& [key, value] : section.entries)
                layout.properties.insert(key, value);
        } else if (at >= 2 && at < 2 + header->columns) {
            Result<ColumnLayout> column = readColumn(section);
            if (!column)
                return column.failure();
            // Column names are compared in lower case, so "Nombre" and "nombre" count as the same
            // column.
            if (columnNames.contains(column->name.toLower()))
                return damaged(QStringLiteral("the column %1 appears twice.").arg(column->name));
            columnNames.insert(column->name.toLower());
            layout.columns.append(std::move(column).value());
        } else if (at >= 2 + header->columns) {
            Result<FilterCondition> condition = readCondition(section);
            if (!condition)
                return condition.failure();
            layout.filter.conditions.append(std::move(condition).value());
        }
    }
    // parseSections has already rejected duplicate names, so matching counts mean every predicted
    // column and condition section was present. A missing Properties section is allowed.
    if (layout.columns.size() != header->columns ||
        layout.filter.conditions.size() != header->conditions)
        return damaged(QStringLiteral("sections are missing."));
    return StoredLayout<ViewLayout>{header->formName, std::move(layout)};
}

// Sub-section names are escaped with the name specials, so a '/' or '.' inside a name cannot split
// it.
QString serialiseControlLayout(const QString& formName, const ControlLayout& layout) {
    const QString header = headerName(formName, layout.controlName);
    Writer out;
    out.section(header);
    out.entry(QStringLiteral("Kind"), layout.kind);
    for (const LayoutSection& section : layout.sections) {
        out.section(header + u'/' + escaped(section.name, kNameSpecials));
        for (const auto& [key, value] : section.entries)
            out.entry(key, value);
    }
    return out.text();
}

// The header section supplies only Kind, and any other keys in it are ignored. Each later section
// must be the header plus '/' plus one escaped name.
Result<StoredLayout<ControlLayout>> parseControlLayout(const QString& text) {
    Result<QList<RawSection>> sections = parseSections(text);
    if (!sections)
        return sections.failure();
    Result<std::pair<QString, QString>> names = headerNames(sections->first());
    if (!names)
        return names.failure();
    Reader header(sections->first());
    StoredLayout<ControlLayout> result;
    result.formName = names->first;
    result.layout.controlName = names->second;
    result.layout.kind = header.text(QStringLiteral("Kind"));
    if (header.problem())
        return *header.problem();
    if (result.layout.kind.isEmpty())
        return damaged(QStringLiteral("the kind of control is empty."));
    // The prefix is the raw header name, because the sub-section names are still escaped at this
    // point.
    const QString prefix = sections->first().name + u'/';
    QSet<QString> sectionNames;
    for (qsizetype i = 1; i < sections->size(); ++i) {
        const RawSection& raw = sections->at(i);
        const auto name = raw.name.startsWith(prefix)
                              ? unescaped(QStringView(raw.name).mid(prefix.size()))
                              : std::nullopt;
        // An unescaped '/' in the remainder would mean a deeper level than this format has, so the
        // section is rejected.
        if (!name || name->isEmpty() || plainIndexOf(raw.name.mid(prefix.size()), u'/') >= 0)
            return damaged(QStringLiteral("the section [%1] does not belong.").arg(raw.name));
        // Names are compared after unescaping, so "\a" and "a", which parseSections sees as
        // different raw names, still count as duplicates here.
        if (sectionNames.contains(*name))
            return damaged(QStringLiteral("the section [%1] appears twice.").arg(raw.name));
        sectionNames.insert(*name);
        result.layout.sections.append(LayoutSection{*name, raw.entries});
    }
    return result;
}

} // namespace tovik::grids
