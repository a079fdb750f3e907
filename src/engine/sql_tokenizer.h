#pragma once

#include "util/result.h"

#include <QList>
#include <QString>
#include <QStringView>

// Splits SQL text of the program's dialect into tokens. Every character of the input belongs to
// exactly one token, so joining the token texts gives the input back.
namespace tovik::engine {

enum class TokenKind {
    Whitespace,
    Comment,          // -- to the end of the line, or /* ... */
    Identifier,       // a bare word: keyword, table, column or function name
    QuotedIdentifier, // "name" (with "" inside) or [name]
    String,           // 'text' with '' inside
    Number,           // 12, 1.5, .5, 1e3
    CharCode,         // #13: one character given by its code
    Operator,         // = <> != < > <= >= + - * / % || . ? : ~ & | << >>
    LeftParen,
    RightParen,
    Comma,
    Semicolon,
};

struct Token {
    TokenKind kind = TokenKind::Whitespace;
    QString text;           // exactly as written
    qsizetype position = 0; // 0-based offset in the input

    bool isSignificant() const {
        return kind != TokenKind::Whitespace && kind != TokenKind::Comment;
    }
    // A bare word equal to the keyword, in any case.
    bool isWord(QStringView keyword) const {
        return kind == TokenKind::Identifier && text.compare(keyword, Qt::CaseInsensitive) == 0;
    }
    bool isOperator(QStringView op) const { return kind == TokenKind::Operator && text == op; }
};

// The tokens of the text, or a failure naming the first character that cannot start a token
// (or the unterminated string, name or comment) and its position.
Result<QList<Token>> tokenizeSql(QStringView sql);

// The content of a string token: quotes removed and '' made single.
QString stringTokenValue(const Token& token);

// The name a quoted identifier token stands for: quotes or brackets removed, "" made single.
QString quotedIdentifierValue(const Token& token);

} // namespace tovik::engine
