/*
 * Splits dialect SQL into a flat token list that keeps whitespace and comments, each token holding
 * its exact text and 0-based offset. tokenizeSql walks the text, and at each offset scanToken
 * picks a kind from the first character and returns a length. A negative length marks an unclosed
 * string, quoted name or block comment. A zero length means no token starts there. Both fail with
 * a 1-based position. stringTokenValue and quotedIdentifierValue then strip delimiters from
 * finished tokens and undo doubled quotes.
 */
#include "engine/sql_tokenizer.h"

namespace tovik::engine {

namespace {

bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isIdentifierPart(QChar c) {
    // Identifiers start only with a letter or '_', but later characters may also be digits, '$' or
    // non-spacing marks such as combining accents.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.category() == QChar::Mark_NonSpacing;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Messages count from 1, so offset 0 is reported as position 1.
QString positionText(qsizetype offset) {
    return QString::number(offset + 1);
}

// Reads a token that ends with the closing character; a doubled closing character stands for
// one. Returns the length, or -1 when the text ends first.
qsizetype quotedLength(QStringView sql, qsizetype start, QChar close, bool doubledEscapes) {
    // For the text 'it''s' (7 characters), the scan skips the doubled quote at offsets 3–4 and
    // returns 7. For '[' names no doubling applies, so the first ']' ends the token.
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] != close) {
            ++i;
            continue;
        }
        if (doubledEscapes && i + 1 < sql.size() && sql[i + 1] == close) {
            i += 2;
            continue;
        }
        return i + 1 - start;
    }
    return -1;
}

qsizetype numberLength(QStringView sql, qsizetype start) {
    qsizetype i = start;
    while (i < sql.size() && isDigit(sql[i]))
        ++i;
    // A '.' is consumed even with no digits after it, so "3." is one number token of length 2.
    if (i < sql.size() && sql[i] == u'.') {
        ++i;
        while (i < sql.size() && isDigit(sql[i]))
            ++i;
    }
    // An exponent is taken only when digits follow it. "1e" gives length 1 and leaves "e" to be
    // read as an identifier, while "2.5E-3" gives 6.
    if (i < sql.size() && (sql[i] == u'e' || sql[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < sql.size() && (sql[j] == u'+' || sql[j] == u'-'))
            ++j;
        if (j < sql.size() && isDigit(sql[j])) {
            while (j < sql.size() && isDigit(sql[j]))
                ++j;
            i = j;
        }
    }
    return i - start;
}

qsizetype operatorLength(QStringView sql, qsizetype start) {
    // Two-character operators are tried first, so "<>" or "||" is never split into two
    // one-character tokens.
    static constexpr QStringView twoCharacter[] = {u"<>", u"!=", u"<=", u">=",
                                                   u"||", u"==", u"<<", u">>"};
    const QStringView rest = sql.mid(start);
    for (const QStringView op : twoCharacter) {
        if (rest.startsWith(op))
            return 2;
    }
    static constexpr QStringView oneCharacter = u"=<>+-*/%.?:~&|@";
    // A character in neither list yields 0, which tokenizeSql reports as an unexpected character.
    return oneCharacter.contains(sql[start]) ? 1 : 0;
}

struct Scan {
    TokenKind kind;
    qsizetype length; // -1: unterminated
};

Scan scanComment(QStringView sql, qsizetype i) {
    if (sql.mid(i).startsWith(u"--")) {
        // The line comment stops before the newline, which then becomes whitespace. Without a
        // newline it runs to the end of the text.
        const qsizetype end = sql.indexOf(u'\n', i);
        return {TokenKind::Comment, (end < 0 ? sql.size() : end) - i};
    }
    const qsizetype end = sql.indexOf(u"*/", i + 2);
    return {TokenKind::Comment, end < 0 ? -1 : end + 2 - i};
}

// The kind and length of the token at i; length 0 means no token starts there.
Scan scanToken(QStringView sql, qsizetype i) {
    const QChar c = sql[i];
    if (c.isSpace()) {
        qsizetype j = i;
        while (j < sql.size() && sql[j].isSpace())
            ++j;
        return {TokenKind::Whitespace, j - i};
    }
    if (sql.mid(i).startsWith(u"--") || sql.mid(i).startsWith(u"/*"))
        return scanComment(sql, i);
    if (c == u'\'')
        return {TokenKind::String, quotedLength(sql, i, u'\'', true)};
    if (c == u'"')
        return {TokenKind::QuotedIdentifier, quotedLength(sql, i, u'"', true)};
    if (c == u'[')
        return {TokenKind::QuotedIdentifier, quotedLength(sql, i, u']', false)};
    // '#' needs at least one digit after it: "#13" is a three-character CharCode, while a lone "#"
    // gives 0 and an error.
    if (c == u'#') {
        qsizetype j = i + 1;
        while (j < sql.size() && isDigit(sql[j]))
            ++j;
        return {TokenKind::CharCode, j > i + 1 ? j - i : 0};
    }
    // '.' starts a number only before a digit, as in ".5". Otherwise it falls through as an
    // operator.
    if (isDigit(c) || (c == u'.' && i + 1 < sql.size() && isDigit(sql[i + 1])))
        return {TokenKind::Number, numberLength(sql, i)};
    if (isIdentifierStart(c)) {
        qsizetype j = i + 1;
        while (j < sql.size() && isIdentifierPart(sql[j]))
            ++j;
        return {TokenKind::Identifier, j - i};
    }
    if (c == u'(')
        return {TokenKind::LeftParen, 1};
    if (c == u')')
        return {TokenKind::RightParen, 1};
    if (c == u',')
        return {TokenKind::Comma, 1};
    if (c == u';')
        return {TokenKind::Semicolon, 1};
    return {TokenKind::Operator, operatorLength(sql, i)};
}

QString unterminatedMessage(TokenKind kind, qsizetype position) {
    switch (kind) {
    case TokenKind::String:
        return QStringLiteral("The SQL text has a string literal starting at position %1 that is "
                              "never closed with a single quote.")
            .arg(positionText(position));
    case TokenKind::QuotedIdentifier:
        return QStringLiteral("The SQL text has a quoted name starting at position %1 that is "
                              "never closed.")
            .arg(positionText(position));
    default:
        return QStringLiteral("The SQL text has a comment starting at position %1 that is never "
                              "closed with */.")
            .arg(positionText(position));
    }
}

} // namespace

Result<QList<Token>> tokenizeSql(QStringView sql) {
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < sql.size()) {
        const Scan scan = scanToken(sql, i);
        if (scan.length < 0)
            return fail(unterminatedMessage(scan.kind, i));
        if (scan.length == 0) {
            return fail(QStringLiteral("The SQL text has the unexpected character \"%1\" at "
                                       "position %2.")
                            .arg(sql[i])
                            .arg(positionText(i)));
        }
        tokens.append(Token{scan.kind, sql.mid(i, scan.length).toString(), i});
        i += scan.length;
    }
    return tokens;
}

QString stringTokenValue(const Token& token) {
    // Only called on complete tokens, so the first and last characters are the quotes.
    QString value = token.text.mid(1, token.text.size() - 2);
    value.replace(QStringLiteral("''"), QStringLiteral("'"));
    return value;
}

QString quotedIdentifierValue(const Token& token) {
    QString value = token.text.mid(1, token.text.size() - 2);
    // Bracketed names keep any ']' inside unchanged, matching quotedLength, which never treats
    // "]]" as an escape.
    if (token.text.startsWith(u'"'))
        value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return value;
}

} // namespace tovik::engine
