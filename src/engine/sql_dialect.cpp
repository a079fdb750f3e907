/*
 * Translates the program's SQL dialect into SQLite text. The input is tokenized and handed to
 * Translator, which keeps every token in place and changes only its text, prefix and suffix, so
 * the output keeps the input's layout; text() joins these back together. prepare checks
 * parentheses, recording the depths and matching pairs that later steps rely on, and checks
 * semicolons. translateCommon applies the rewrites shared by whole statements and filter
 * conditions, and translateStatementParts then handles SELECT ... INTO and works out whether a
 * statement reads one table. The free functions at the end quote literals, identifiers and LIKE
 * patterns.
 */
#include "engine/sql_dialect.h"

#include "engine/sql_tokenizer.h"
#include "engine/text_functions.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

namespace tovik::engine {

namespace {

const QString kMemoryPrefix = QStringLiteral("\\memory\\");

QString at(const Token& token) {
    // Positions reported to the user count from 1.
    return QString::number(token.position + 1);
}

bool isMemoryReference(const Token& token) {
    return token.kind == TokenKind::QuotedIdentifier && token.text.startsWith(u'"') &&
           quotedIdentifierValue(token).startsWith(kMemoryPrefix, Qt::CaseInsensitive);
}

QString memoryName(const Token& token) {
    return quotedIdentifierValue(token).mid(kMemoryPrefix.size());
}

// ---- date-time literals -------------------------------------------------------------------

int hourFrom12(int hour, QStringView meridiem) {
    // 12 am maps to 0, 12 pm stays 12 and 1 pm becomes 13. An hour outside 1..12 gives -1, which
    // timeText then rejects.
    if (hour < 1 || hour > 12)
        return -1;
    const bool pm = meridiem.startsWith(u'p', Qt::CaseInsensitive);
    return (hour % 12) + (pm ? 12 : 0);
}

QString timeText(int hour, int minute, int second) {
    // Minutes and seconds come from digit groups, so they cannot be negative and only upper bounds
    // need checking.
    if (hour < 0 || hour > 23 || minute > 59 || second > 59)
        return {};
    return QStringLiteral("%1:%2:%3")
        .arg(hour, 2, 10, QChar(u'0'))
        .arg(minute, 2, 10, QChar(u'0'))
        .arg(second, 2, 10, QChar(u'0'));
}

// The time part "hh:mm[:ss][ am|pm]" captured from groups first..first+3, in 24-hour form, or
// empty when the numbers are out of range.
QString normalisedTime(const QRegularExpressionMatch& match, int first) {
    int hour = match.captured(first).toInt();
    const int minute = match.captured(first + 1).toInt();
    // An absent seconds group gives an empty capture that becomes 0, so 07:05 pm yields 19:05:00.
    const int second = match.captured(first + 2).toInt();
    const QString meridiem = match.captured(first + 3);
    if (!meridiem.isEmpty())
        hour = hourFrom12(hour, meridiem);
    return timeText(hour, minute, second);
}

// The stored form of a date-time literal, or an empty text when the value is not one.
QString normalisedDateTime(const QString& value) {
    // Accepts a date with an optional time in 24-hour or am/pm form. The time-only pattern
    // requires am or pm, so a bare 19:05 is left as ordinary text.
    static const QRegularExpression dateTime(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2})(?::(\\d{2}))?(?: ?([aApP][mM]))?)?$"));
    static const QRegularExpression timeOnly(
        QStringLiteral("^(\\d{2}):(\\d{2})(?::(\\d{2}))? ?([aApP][mM])$"));
    if (const auto match = dateTime.match(value); match.hasMatch()) {
        // QDate rejects a month of 13 or a day past the month's end, and such a value stays an
        // ordinary string.
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).toInt());
        if (!date.isValid())
            return {};
        const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
        if (match.captured(4).isEmpty())
            return dateText;
        const QString time = normalisedTime(match, 4);
        return time.isEmpty() ? QString() : dateText + u' ' + time;
    }
    if (const auto match = timeOnly.match(value); match.hasMatch())
        return normalisedTime(match, 1);
    return {};
}

// ---- the translator -------------------------------------------------------------------------

// Rewrites a token list in place: each token keeps its place and gets a replacement text, with
// optional text before and after, so whitespace and line breaks of the input survive.
class Translator {
public:
    // Every per-token list is sized to the token count. checkParentheses fills m_depth and
    // m_match, and m_significant holds the token indices that the later steps walk.
    explicit Translator(QList<Token> tokens)
        : m_tokens(std::move(tokens))
        , m_text(m_tokens.size())
        , m_prefix(m_tokens.size())
        , m_suffix(m_tokens.size())
        , m_depth(m_tokens.size(), 0)
        , m_match(m_tokens.size(), -1) {
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            // A comment becomes a blank: a "--" inside a condition would hide what follows it.
            const bool comment = m_tokens[i].kind == TokenKind::Comment;
            m_text[i] = comment ? QStringLiteral(" ") : m_tokens[i].text;
            if (m_tokens[i].isSignificant())
                m_significant.append(i);
        }
    }

    Result<void> prepare(bool allowTrailingSemicolon);
    Result<void> translateCommon();
    Result<void> translateStatementParts(TranslatedStatement& statement);
    QString text() const;
    bool empty() const { return m_significant.isEmpty(); }

private:
    // Positions in m_significant ("s" indices) and in m_tokens ("t" indices).
    const Token& sig(qsizetype s) const { return m_tokens[m_significant[s]]; }
    bool sigIsWord(qsizetype s, QStringView word) const {
        return s >= 0 && s < m_significant.size() && sig(s).isWord(word);
    }
    bool sigIsKind(qsizetype s, TokenKind kind) const {
        return s >= 0 && s < m_significant.size() && sig(s).kind == kind;
    }
    int sigDepth(qsizetype s) const { return m_depth[m_significant[s]]; }
    qsizetype sigIndexOfToken(qsizetype t) const { return m_significant.indexOf(t); }
    // The s index after a paren group starting at s, or s + 1 for any other token.
    qsizetype skipGroup(qsizetype s) const;
    qsizetype findWordAtDepth(QStringView word, int depth, qsizetype from = 0) const;

    void remove(qsizetype t);
    void replaceSpaced(qsizetype t, const QString& replacement);

    Result<void> checkParentheses();
    Result<void> checkSemicolons(bool allowTrailing);
    Result<void> translateMemoryNames();
    Result<void> translateLiterals();
    void translateConcatenation();
    void translateBooleans();
    void translateNullComparisons();
    Result<void> translateExtract();
    Result<void> translateOrderBy();
    Result<void> translateOrderList(qsizetype first, qsizetype end);
    Result<void> translateInto(TranslatedStatement& statement);
    void describeSource(TranslatedStatement& statement) const;
    bool hasAggregateDistinctGroupOrUnion() const;
    bool hasSubquery() const;
    bool sigIsClause(qsizetype s) const;
    bool inUpdateAssignments(qsizetype s) const;

    QList<Token> m_tokens;
    // m_text is each token's output text, with m_prefix and m_suffix added around it. m_depth is
    // each token's parenthesis nesting, and m_match gives each parenthesis the index of its
    // partner, or -1 for other tokens.
    QList<QString> m_text;
    QList<QString> m_prefix;
    QList<QString> m_suffix;
    QList<int> m_depth;
    QList<qsizetype> m_match;
    QList<qsizetype> m_significant;
};

QString Translator::text() const {
    QString result;
    for (qsizetype i = 0; i < m_tokens.size(); ++i)
        result += m_prefix[i] + m_text[i] + m_suffix[i];
    // Trimming drops blanks left at either end, such as the space standing in for a leading
    // comment.
    return result.trimmed();
}

qsizetype Translator::skipGroup(qsizetype s) const {
    if (sig(s).kind != TokenKind::LeftParen)
        return s + 1;
    // Needs checkParentheses to have run, since m_match is what links the two ends of a group.
    return sigIndexOfToken(m_match[m_significant[s]]) + 1;
}

qsizetype Translator::findWordAtDepth(QStringView word, int depth, qsizetype from) const {
    for (qsizetype s = from; s < m_significant.size(); ++s) {
        if (sigDepth(s) == depth && sig(s).isWord(word))
            return s;
    }
    return -1;
}

// Drops a token together with the blank before it, so "a NOCASE" leaves "a".
void Translator::remove(qsizetype t) {
    m_text[t].clear();
    if (t > 0 && m_tokens[t - 1].kind == TokenKind::Whitespace)
        m_text[t - 1].clear();
}

// Replaces an operator by a word, adding blanks where the neighbours touch it ("a=NULL").
void Translator::replaceSpaced(qsizetype t, const QString& replacement) {
    const bool blankBefore = t > 0 && m_tokens[t - 1].kind == TokenKind::Whitespace;
    const bool blankAfter =
        t + 1 < m_tokens.size() && m_tokens[t + 1].kind == TokenKind::Whitespace;
    // In a=NULL the = has no blanks beside it, so it becomes " IS " and the text reads a IS NULL;
    // in a = NULL only the word is put in.
    m_text[t] = (blankBefore ? QString() : QStringLiteral(" ")) + replacement +
                (blankAfter ? QString() : QStringLiteral(" "));
}

Result<void> Translator::checkParentheses() {
    QList<qsizetype> open;
    for (qsizetype t = 0; t < m_tokens.size(); ++t) {
        // A token's depth is the number of parentheses open before it. A closing parenthesis is
        // set back to the depth of its opening one, so both ends of a pair share a depth.
        m_depth[t] = int(open.size());
        const Token& token = m_tokens[t];
        if (token.kind == TokenKind::LeftParen) {
            open.append(t);
        } else if (token.kind == TokenKind::RightParen) {
            if (open.isEmpty()) {
                return fail(QStringLiteral("The SQL text has a closing parenthesis \")\" at "
                                           "position %1 without an opening one.")
                                .arg(at(token)));
            }
            const qsizetype opening = open.takeLast();
            m_match[opening] = t;
            m_match[t] = opening;
            m_depth[t] = int(open.size());
        }
    }
    if (!open.isEmpty()) {
        return fail(QStringLiteral("The SQL text has an opening parenthesis \"(\" at position %1 "
                                   "that is never closed.")
                        .arg(at(m_tokens[open.last()])));
    }
    return {};
}

Result<void> Translator::checkSemicolons(bool allowTrailing) {
    for (qsizetype s = 0; s < m_significant.size(); ++s) {
        if (sig(s).kind != TokenKind::Semicolon)
            continue;
        // Only the last significant token may be a semicolon. It is blanked and taken out of
        // m_significant, so no later step sees it.
        if (allowTrailing && s == m_significant.size() - 1) {
            m_text[m_significant[s]].clear();
            m_significant.removeLast();
            return {};
        }
        return fail(QStringLiteral("The SQL text has a \";\" at position %1; only one statement "
                                   "can be run at a time.")
                        .arg(at(sig(s))));
    }
    return {};
}

Result<void> Translator::prepare(bool allowTrailingSemicolon) {
    // Parentheses are checked first because skipGroup and every depth test rely on m_match and
    // m_depth.
    if (auto checked = checkParentheses(); !checked)
        return checked;
    return checkSemicolons(allowTrailingSemicolon);
}

Result<void> Translator::translateMemoryNames() {
    for (const qsizetype t : m_significant) {
        const Token& token = m_tokens[t];
        if (!isMemoryReference(token))
            continue;
        const QString name = memoryName(token);
        if (name.isEmpty()) {
            return fail(QStringLiteral("The in-memory table name %1 at position %2 has no table "
                                       "name after \"\\memory\\\".")
                            .arg(token.text, at(token)));
        }
        // The quoted name "\memory\Totals" becomes main."Totals", a table in the connection's main
        // schema.
        m_text[t] = QStringLiteral("main.") + sqlIdentifier(name);
    }
    return {};
}

Result<void> Translator::translateLiterals() {
    for (const qsizetype t : m_significant) {
        const Token& token = m_tokens[t];
        if (token.kind == TokenKind::String) {
            // Only strings that parse as a date, a date-time or an am/pm time are rewritten, into
            // their normalised quoted form; other strings keep their text.
            const QString normal = normalisedDateTime(stringTokenValue(token));
            if (!normal.isEmpty())
                m_text[t] = sqlQuote(normal);
        } else if (token.kind == TokenKind::CharCode) {
            bool ok = false;
            // The number is the text after the token's first character. 0 and values past
            // 0x10FFFF, the largest Unicode code point, are refused, while code 65 becomes
            // char(65).
            const uint code = token.text.mid(1).toUInt(&ok);
            if (!ok || code == 0 || code > 0x10FFFF) {
                return fail(QStringLiteral("The character code %1 at position %2 is not a valid "
                                           "character.")
                                .arg(token.text, at(token)));
            }
            m_text[t] = QStringLiteral("char(%1)").arg(code);
        }
    }
    return {};
}

// The dialect joins texts with "+"; SQLite would add them as numbers.
void Translator::translateConcatenation() {
    const auto isText = [this](qsizetype s) {
        return sigIsKind(s, TokenKind::String) || sigIsKind(s, TokenKind::CharCode);
    };
    for (qsizetype s = 0; s < m_significant.size(); ++s) {
        // Only a + with a string or character-code literal beside it becomes ||; a + b between two
        // columns stays an addition.
        if (sig(s).isOperator(u"+") && (isText(s - 1) || isText(s + 1)))
            m_text[m_significant[s]] = QStringLiteral("||");
    }
}

void Translator::translateBooleans() {
    for (qsizetype s = 0; s < m_significant.size(); ++s) {
        const Token& token = sig(s);
        const bool isTrue = token.isWord(u"true");
        if (!isTrue && !token.isWord(u"false"))
            continue;
        // A qualified name such as t.true, or a true followed by ( or ., is left as written, while
        // a bare TRUE becomes 1.
        const bool qualified = s > 0 && sig(s - 1).isOperator(u".");
        const bool call = sigIsKind(s + 1, TokenKind::LeftParen) ||
                          (s + 1 < m_significant.size() && sig(s + 1).isOperator(u"."));
        if (!qualified && !call)
            m_text[m_significant[s]] = isTrue ? QStringLiteral("1") : QStringLiteral("0");
    }
}

// "SET a = NULL" of an UPDATE assigns rather than compares.
bool Translator::inUpdateAssignments(qsizetype s) const {
    // True only for a top-level token of an UPDATE that lies after its depth-0 SET and before the
    // following depth-0 WHERE, or anywhere after SET when there is no WHERE.
    if (!sigIsWord(0, u"update") || sigDepth(s) != 0)
        return false;
    const qsizetype set = findWordAtDepth(u"set", 0);
    if (set < 0 || s < set)
        return false;
    const qsizetype where = findWordAtDepth(u"where", 0, set);
    return where < 0 || s < where;
}

void Translator::translateNullComparisons() {
    const auto comparison = [this](qsizetype s) -> QString {
        if (s < 0 || s >= m_significant.size() || inUpdateAssignments(s))
            return {};
        const Token& token = sig(s);
        if (token.isOperator(u"=") || token.isOperator(u"=="))
            return QStringLiteral("IS");
        if (token.isOperator(u"<>") || token.isOperator(u"!="))
            return QStringLiteral("IS NOT");
        return {};
    };
    for (qsizetype s = 0; s < m_significant.size(); ++s) {
        if (!sig(s).isWord(u"null"))
            continue;
        // The operator before NULL is tried first, then the one after, so a = NULL becomes a IS
        // NULL and NULL <> a becomes NULL IS NOT a.
        for (const qsizetype op : {s - 1, s + 1}) {
            const QString replacement = comparison(op);
            if (!replacement.isEmpty()) {
                replaceSpaced(m_significant[op], replacement);
                break;
            }
        }
    }
}

Result<void> Translator::translateExtract() {
    static const QList<std::pair<QString, QString>> parts = {
        {QStringLiteral("year"), QStringLiteral("%Y")},
        {QStringLiteral("month"), QStringLiteral("%m")},
        {QStringLiteral("day"), QStringLiteral("%d")},
        {QStringLiteral("hour"), QStringLiteral("%H")},
        {QStringLiteral("minute"), QStringLiteral("%M")},
        {QStringLiteral("second"), QStringLiteral("%S")},
    };
    for (qsizetype s = 0; s < m_significant.size(); ++s) {
        if (!sig(s).isWord(u"extract") || !sigIsKind(s + 1, TokenKind::LeftParen))
            continue;
        QString format;
        for (const auto& [name, pattern] : parts) {
            if (sigIsWord(s + 2, name))
                format = pattern;
        }
        // Needs the shape extract ( part from value ). An unknown part, a missing FROM or an empty
        // value fails.
        if (format.isEmpty() || !sigIsWord(s + 3, u"from") ||
            sigIsKind(s + 4, TokenKind::RightParen)) {
            return fail(QStringLiteral("Extract at position %1 must read Extract(Year from "
                                       "value), with Year, Month, Day, Hour, Minute or Second.")
                            .arg(at(sig(s))));
        }
        // Traced: Extract(Year from d) becomes CAST(strftime('%Y', d) AS INTEGER). FROM and the
        // blank before it give way to a comma, and the suffix goes after the matching closing
        // parenthesis.
        const qsizetype open = m_significant[s + 1];
        m_text[m_significant[s]] = QStringLiteral("CAST(strftime");
        m_text[m_significant[s + 2]] = sqlQuote(format);
        remove(m_significant[s + 3]);
        m_text[m_significant[s + 3]] = QStringLiteral(",");
        m_suffix[m_match[open]] += QStringLiteral(" AS INTEGER)");
    }
    return {};
}

Result<void> Translator::translateOrderBy() {
    for (qsizetype s = 0; s + 1 < m_significant.size(); ++s) {
        if (!sig(s).isWord(u"order") || !sig(s + 1).isWord(u"by"))
            continue;
        const int depth = sigDepth(s);
        qsizetype end = s + 2;
        static const QStringList stops = {QStringLiteral("limit"), QStringLiteral("offset"),
                                          QStringLiteral("union"), QStringLiteral("intersect"),
                                          QStringLiteral("except")};
        // The list runs at the ORDER BY's own depth until a closing parenthesis, LIMIT, OFFSET or
        // a compound word. Nested groups are stepped over whole, so their words do not end the
        // list.
        while (end < m_significant.size() && sigDepth(end) == depth &&
               sig(end).kind != TokenKind::RightParen &&
               !(sig(end).kind == TokenKind::Identifier &&
                 stops.contains(sig(end).text, Qt::CaseInsensitive)))
            end = skipGroup(end);
        if (auto done = translateOrderList(s + 2, end); !done)
            return done;
    }
    return {};
}

// One ORDER BY list, significant tokens [first, end). A NOCASE ending the whole list makes
// every term case-insensitive; one ending a single term makes that term so.
Result<void> Translator::translateOrderList(qsizetype first, qsizetype end) {
    struct Term {
        qsizetype start;           // s index where the term begins (its first token or the end)
        QList<qsizetype> elements; // s indices of the term's top-level tokens
        bool nocase = false;
    };
    QList<Term> terms{Term{first, {}, false}};
    // A comma starts a new term. A parenthesised group counts as one element, stored by its
    // opening parenthesis.
    for (qsizetype s = first; s < end; s = skipGroup(s)) {
        if (sig(s).kind == TokenKind::Comma)
            terms.append(Term{s + 1, {}, false});
        else
            terms.last().elements.append(s);
    }
    // A trailing NOCASE, unless it names a collation ("COLLATE NOCASE").
    const auto takeNocase = [this](QList<qsizetype>& elements) {
        const qsizetype n = elements.size();
        if (n < 2 || !sig(elements[n - 1]).isWord(u"nocase") ||
            sig(elements[n - 2]).isWord(u"collate"))
            return false;
        remove(m_significant[elements.takeLast()]);
        return true;
    };
    const auto isDirection = [this](qsizetype s) {
        return sig(s).isWord(u"asc") || sig(s).isWord(u"desc");
    };
    bool wholeList = false;
    // In ORDER BY a, b DESC NOCASE the NOCASE ends the last term, so wholeList makes both a and b
    // case-insensitive; in ORDER BY a NOCASE, b only a is. A NOCASE placed before DESC marks only
    // its own term.
    for (qsizetype i = 0; i < terms.size(); ++i) {
        Term& term = terms[i];
        term.nocase = takeNocase(term.elements);
        // wholeList is set afresh for every term, so only the last term's trailing NOCASE can
        // leave it true.
        wholeList = term.nocase && i == terms.size() - 1;
        QList<qsizetype> expression = term.elements;
        // The direction is split off so that a NOCASE before it can be found and the collation can
        // go before it.
        if (!expression.isEmpty() && isDirection(expression.last())) {
            expression.removeLast();
            term.nocase = takeNocase(expression) || term.nocase;
        }
        if (expression.isEmpty()) {
            const QString where = term.start < m_significant.size()
                                      ? QStringLiteral("position ") + at(sig(term.start))
                                      : QStringLiteral("the end of the text");
            return fail(QStringLiteral("The ORDER BY list has an empty term at %1.").arg(where));
        }
        term.elements = expression;
    }
    for (const Term& term : std::as_const(terms)) {
        if (!term.nocase && !wholeList)
            continue;
        // The COLLATE goes after the expression's last token, or after the closing parenthesis
        // when that element is a group, and so it comes before any ASC or DESC.
        qsizetype last = m_significant[term.elements.last()];
        if (m_tokens[last].kind == TokenKind::LeftParen)
            last = m_match[last];
        m_suffix[last] += QStringLiteral(" COLLATE ") + QLatin1String(kNocaseCollation);
    }
    return {};
}

Result<void> Translator::translateCommon() {
    // Each step tests token kinds, not rewritten texts, so a literal already rewritten by
    // translateLiterals still counts as a string for the concatenation rule.
    if (auto done = translateMemoryNames(); !done)
        return done;
    if (auto done = translateLiterals(); !done)
        return done;
    translateConcatenation();
    translateBooleans();
    translateNullComparisons();
    if (auto done = translateExtract(); !done)
        return done;
    return translateOrderBy();
}

Result<void> Translator::translateInto(TranslatedStatement& statement) {
    // Only a depth-0 INTO is taken; one inside a parenthesised part is left as written.
    const qsizetype into = findWordAtDepth(u"into", 0);
    if (into < 0)
        return {};
    if (into + 1 >= m_significant.size() || !isMemoryReference(sig(into + 1))) {
        return fail(QStringLiteral("SELECT ... INTO at position %1 must name an in-memory table "
                                   "written as \"\\memory\\Name\".")
                        .arg(at(sig(into))));
    }
    statement.intoMemoryTable = memoryName(sig(into + 1));
    remove(m_significant[into]);
    remove(m_significant[into + 1]);
    // SELECT * INTO "\memory\T" FROM a becomes CREATE TABLE main."T" AS SELECT * FROM a, with the
    // prefix put before the first significant token.
    m_prefix[m_significant[0]] =
        QStringLiteral("CREATE TABLE main.%1 AS ").arg(sqlIdentifier(statement.intoMemoryTable));
    return {};
}

bool Translator::hasSubquery() const {
    for (qsizetype s = 0; s + 1 < m_significant.size(); ++s) {
        if (sig(s).kind == TokenKind::LeftParen && sig(s + 1).isWord(u"select"))
            return true;
    }
    return false;
}

bool Translator::hasAggregateDistinctGroupOrUnion() const {
    // The listed words count at any depth, so a DISTINCT inside a subquery also counts. Aggregate
    // names count only when a ( follows them.
    static const QStringList aggregates = {QStringLiteral("count"),       QStringLiteral("min"),
                                           QStringLiteral("max"),         QStringLiteral("sum"),
                                           QStringLiteral("avg"),         QStringLiteral("total"),
                                           QStringLiteral("group_concat")};
    static const QStringList words = {QStringLiteral("distinct"),  QStringLiteral("group"),
                                      QStringLiteral("having"),    QStringLiteral("union"),
                                      QStringLiteral("intersect"), QStringLiteral("except")};
    for (qsizetype s = 0; s < m_significant.size(); ++s) {
        const Token& token = sig(s);
        if (token.kind != TokenKind::Identifier)
            continue;
        if (words.contains(token.text, Qt::CaseInsensitive))
            return true;
        if (aggregates.contains(token.text, Qt::CaseInsensitive) &&
            sigIsKind(s + 1, TokenKind::LeftParen))
            return true;
    }
    return false;
}

bool Translator::sigIsClause(qsizetype s) const {
    static const QStringList clauses = {QStringLiteral("where"),     QStringLiteral("order"),
                                        QStringLiteral("group"),     QStringLiteral("having"),
                                        QStringLiteral("limit"),     QStringLiteral("union"),
                                        QStringLiteral("intersect"), QStringLiteral("except")};
    return sigIsKind(s, TokenKind::Identifier) &&
           clauses.contains(sig(s).text, Qt::CaseInsensitive);
}

// Finds the one table after FROM when nothing else is joined to it.
void Translator::describeSource(TranslatedStatement& statement) const {
    const qsizetype from = findWordAtDepth(u"from", 0);
    // A subquery anywhere in the statement means no single source is reported.
    if (from < 0 || hasSubquery())
        return;
    const qsizetype tableIndex = from + 1;
    if (!sigIsKind(tableIndex, TokenKind::Identifier) &&
        !sigIsKind(tableIndex, TokenKind::QuotedIdentifier))
        return;
    qsizetype next = tableIndex + 1;
    // After the table, an alias may follow as AS x, as a bare word that is not a clause word, or
    // as a quoted name; then the text must end or reach a clause word. FROM t x WHERE gives t,
    // while FROM a, b and FROM a JOIN b give none.
    if (sigIsWord(next, u"as"))
        next += 2;
    else if ((sigIsKind(next, TokenKind::Identifier) && !sigIsClause(next)) ||
             sigIsKind(next, TokenKind::QuotedIdentifier))
        next += 1;
    if (next < m_significant.size() && !sigIsClause(next))
        return;
    const Token& table = sig(tableIndex);
    statement.singleTableIsMemory = isMemoryReference(table);
    if (statement.singleTableIsMemory)
        statement.singleTable = memoryName(table);
    else if (table.kind == TokenKind::QuotedIdentifier)
        statement.singleTable = quotedIdentifierValue(table);
    else
        statement.singleTable = table.text;
}

Result<void> Translator::translateStatementParts(TranslatedStatement& statement) {
    // Only the first word decides the kind. INTO is looked for only in a SELECT, and a source only
    // in a SELECT or DELETE.
    statement.isSelect = sigIsWord(0, u"select");
    statement.isDelete = sigIsWord(0, u"delete");
    if (statement.isSelect) {
        if (auto done = translateInto(statement); !done)
            return done;
    }
    if (statement.isSelect || statement.isDelete)
        describeSource(statement);
    // Live editing needs one plain table, so an INTO, an aggregate, DISTINCT, grouping or a
    // compound rules it out.
    statement.liveCapable = statement.isSelect && !statement.singleTable.isEmpty() &&
                            statement.intoMemoryTable.isEmpty() &&
                            !hasAggregateDistinctGroupOrUnion();
    return {};
}

Result<Translator> prepared(QStringView text, bool allowTrailingSemicolon) {
    auto tokens = tokenizeSql(text);
    if (!tokens)
        return tokens.failure();
    Translator translator(std::move(tokens).value());
    if (auto ready = translator.prepare(allowTrailingSemicolon); !ready)
        return ready.failure();
    return translator;
}

} // namespace

Result<TranslatedStatement> translateStatement(QStringView dialectSql) {
    auto translator = prepared(dialectSql, true);
    if (!translator)
        return translator.failure();
    // Input of only blanks, comments or a lone semicolon leaves nothing significant, and it fails
    // here.
    if (translator->empty())
        return fail(QStringLiteral("The SQL text is empty."));
    TranslatedStatement statement;
    if (auto done = translator.value().translateCommon(); !done)
        return done.failure();
    if (auto done = translator.value().translateStatementParts(statement); !done)
        return done.failure();
    statement.sql = translator->text();
    return statement;
}

Result<QString> translateCondition(QStringView filterExpression) {
    // A filter condition may not contain any semicolon, and it gets only the shared rewrites,
    // without INTO handling or source detection.
    auto translator = prepared(filterExpression, false);
    if (!translator)
        return translator.failure();
    if (auto done = translator.value().translateCommon(); !done)
        return done.failure();
    return translator->text();
}

QString memoryTableReference(QStringView name) {
    return sqlIdentifier(kMemoryPrefix + name.toString());
}

QString sqlQuote(QStringView text) {
    QString quoted = text.toString();
    // Single quotes are doubled: it's becomes 'it''s'.
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString sqlLikeEscaped(QStringView text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // Each backslash, % and _ gets a backslash before it, so 50% becomes 50\%, for a LIKE
        // whose escape character is a backslash.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString sqlIdentifier(QStringView name) {
    QString quoted = name.toString();
    // Embedded double quotes are doubled: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString attachedTable(QStringView name) {
    // Gives "T"."T": the table named T inside the file attached under the same name.
    const QString identifier = sqlIdentifier(name);
    return identifier + QLatin1Char('.') + identifier;
}

} // namespace tovik::engine
