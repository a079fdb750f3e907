#include "records/document_preview.h"

#include "util/cp1252.h"

#include <QSet>
#include <QVector>

namespace tovik {

namespace {

// Groups whose text is not part of what the document shows.
bool isHiddenDestination(const QString& word) {
    // The set is built on the first call. A listed word hides its group only when it opens that
    // group, which controlWord checks through its groupStart argument.
    static const QSet<QString> hidden = {QStringLiteral("fonttbl"),
                                         QStringLiteral("colortbl"),
                                         QStringLiteral("stylesheet"),
                                         QStringLiteral("info"),
                                         QStringLiteral("pict"),
                                         QStringLiteral("object"),
                                         QStringLiteral("header"),
                                         QStringLiteral("headerl"),
                                         QStringLiteral("headerr"),
                                         QStringLiteral("headerf"),
                                         QStringLiteral("footer"),
                                         QStringLiteral("footerl"),
                                         QStringLiteral("footerr"),
                                         QStringLiteral("footerf"),
                                         QStringLiteral("footnote"),
                                         QStringLiteral("listtable"),
                                         QStringLiteral("listoverridetable"),
                                         QStringLiteral("rsidtbl"),
                                         QStringLiteral("generator"),
                                         QStringLiteral("xmlnstbl"),
                                         QStringLiteral("themedata"),
                                         QStringLiteral("latentstyles"),
                                         QStringLiteral("datastore"),
                                         QStringLiteral("fldinst"),
                                         QStringLiteral("filetbl"),
                                         QStringLiteral("revtbl"),
                                         QStringLiteral("pntext"),
                                         QStringLiteral("pntxta"),
                                         QStringLiteral("pntxtb"),
                                         QStringLiteral("bkmkstart"),
                                         QStringLiteral("bkmkend")};
    return hidden.contains(word);
}

struct GroupState {
    bool hidden = false;
    int unicodeSkip = 1; // characters that stand in for a \u character
};

class PlainTextReader {
public:
    explicit PlainTextReader(const QString& source)
        : m_source(source) {}

    // Each step moves m_at forward by at least one character, so the loop always ends once the
    // source is used up.
    QString read() {
        while (m_at < m_source.size())
            step();
        return m_text;
    }

private:
    void step() {
        const QChar ch = m_source.at(m_at++);
        if (ch == QLatin1Char('{')) {
            // A brace outside every group starts from the default state; otherwise the group
            // copies its parent. For example, a nested {\f0 ...} inside a hidden fonttbl group is
            // hidden as well.
            m_groups.append(m_groups.isEmpty() ? GroupState{} : m_groups.constLast());
            m_groupStart = true;
            return;
        }
        if (ch == QLatin1Char('}')) {
            // A closing brace with no open group is ignored instead of popping from an empty
            // stack.
            if (!m_groups.isEmpty())
                m_groups.removeLast();
            m_groupStart = false;
            return;
        }
        // Only the character right after '{' may open a destination, so whatever comes next clears
        // the flag, even plain text.
        const bool groupStart = std::exchange(m_groupStart, false);
        if (ch == QLatin1Char('\\')) {
            controlSequence(groupStart);
            return;
        }
        // Line breaks in the source only wrap the markup; visible breaks come from \par, \line and
        // \row.
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            return;
        append(ch);
    }

    void controlSequence(bool groupStart) {
        if (m_at >= m_source.size())
            return;
        const QChar next = m_source.at(m_at);
        // A backslash followed by a non-letter is a control symbol such as \' or \~, and it never
        // takes a parameter.
        if (!next.isLetter()) {
            ++m_at;
            controlSymbol(next);
            return;
        }
        const qsizetype wordStart = m_at;
        while (m_at < m_source.size() && m_source.at(m_at).isLetter())
            ++m_at;
        const QString word = m_source.mid(wordStart, m_at - wordStart);
        const std::optional<int> parameter = readParameter();
        // One space after a control word is its delimiter and is consumed with it. So "\par text"
        // gives a newline followed by "text" with no leading space.
        if (m_at < m_source.size() && m_source.at(m_at) == QLatin1Char(' '))
            ++m_at;
        controlWord(word, parameter, groupStart);
    }

    std::optional<int> readParameter() {
        const qsizetype start = m_at;
        if (m_at < m_source.size() && m_source.at(m_at) == QLatin1Char('-'))
            ++m_at;
        while (m_at < m_source.size() && m_source.at(m_at).isDigit())
            ++m_at;
        if (m_at == start || (m_at == start + 1 && m_source.at(start) == QLatin1Char('-'))) {
            m_at = start;
            return std::nullopt;
        }
        return m_source.mid(start, m_at - start).toInt();
    }

    void controlSymbol(QChar symbol) {
        switch (symbol.unicode()) {
        case '\'': {
            bool ok = false;
            // The two hex digits after \' form one byte, e.g. \'e9 gives 233, which is mapped
            // through code page 1252. Both characters are skipped even when they are not valid
            // hex.
            const int byte = m_source.mid(m_at, 2).toInt(&ok, 16);
            m_at += 2;
            if (ok)
                append(cp1252::toUnicode(static_cast<unsigned char>(byte)));
            return;
        }
        case '*':
            // \* marks a destination that readers may skip, so the whole enclosing group is
            // hidden.
            hideGroup();
            return;
        case '~':
            append(QChar(0x00A0));
            return;
        case '\\':
        case '{':
        case '}':
            append(symbol);
            return;
        default:
            return; // optional hyphens and the like show nothing
        }
    }

    void controlWord(const QString& word, std::optional<int> parameter, bool groupStart) {
        if (groupStart && isHiddenDestination(word)) {
            hideGroup();
            return;
        }
        if (word == QLatin1String("par") || word == QLatin1String("line") ||
            word == QLatin1String("row"))
            append(QLatin1Char('\n'));
        else if (word == QLatin1String("tab") || word == QLatin1String("cell"))
            append(QLatin1Char('\t'));
        else if (word == QLatin1String("uc") && parameter && !m_groups.isEmpty())
            m_groups.last().unicodeSkip = std::max(0, *parameter);
        else if (word == QLatin1String("u") && parameter)
            unicodeCharacter(*parameter);
    }

    void unicodeCharacter(int code) {
        // Code points above 32767 are written as negative numbers, so -3913 becomes 61623.
        append(QChar(static_cast<char16_t>(code < 0 ? code + 65536 : code)));
        // The stand-in characters that follow are for readers without \u.
        int skip = m_groups.isEmpty() ? 1 : m_groups.constLast().unicodeSkip;
        while (skip > 0 && m_at < m_source.size()) {
            const QChar ch = m_source.at(m_at);
            if (ch == QLatin1Char('{') || ch == QLatin1Char('}'))
                break;
            if (ch == QLatin1Char('\\') && m_source.mid(m_at + 1, 1) == QLatin1String("'"))
                m_at += 4;
            else
                ++m_at;
            --skip;
        }
    }

    void hideGroup() {
        if (!m_groups.isEmpty())
            m_groups.last().hidden = true;
    }

    void append(QChar ch) {
        // Text outside every group is always kept; otherwise the innermost group decides.
        if (m_groups.isEmpty() || !m_groups.constLast().hidden)
            m_text.append(ch);
    }

    // Only a reference is kept, so the source string must outlive the reader, which it does within
    // documentPlainText.
    const QString& m_source;
    qsizetype m_at = 0;
    QVector<GroupState> m_groups;
    bool m_groupStart = false;
    QString m_text;
};

} // namespace

QString documentPlainText(const QString& storedDocument) {
    // Text that does not start with {\rtf is taken as plain already and returned unchanged.
    if (!storedDocument.startsWith(QLatin1String("{\\rtf")))
        return storedDocument;
    QString text = PlainTextReader(storedDocument).read();
    // Trailing newlines left by final \par words are removed, so "a\par\par" reads as "a".
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace tovik
