/*
 * Reads and writes comma-separated UTF-8 text. readCsv drops one leading byte-order mark and runs
 * CsvParser, which splits rows and fields at the byte level, counts physical lines for its
 * messages, decodes each value and stops at the first failure with a message naming the line.
 * csvLine writes one row, quoting only values that need it and doubling the quotes inside them,
 * and ends it with CRLF.
 */
#include "transfer/csv_reader.h"

#include <QStringDecoder>

namespace tovik::transfer {

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
const QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

Failure atLine(int line, const QString& text) {
    return fail(QStringLiteral("line %1: %2.").arg(line).arg(text));
}

// Walks the bytes once; the separators are ASCII, so a UTF-8 text can be split as bytes and
// each value decoded afterwards.
class CsvParser {
public:
    explicit CsvParser(QByteArrayView bytes)
        : m_bytes(bytes) {}

    Result<QList<CsvRow>> run() {
        while (m_at < m_bytes.size()) {
            // The first failure ends the read, and the rows read so far are dropped.
            if (auto row = readRow(); !row)
                return row.failure();
        }
        return std::move(m_rows);
    }

private:
    char peek(qsizetype ahead = 0) const {
        const qsizetype at = m_at + ahead;
        // Past the end, peek gives '\0'.
        return at < m_bytes.size() ? m_bytes[at] : '\0';
    }
    bool atEnd() const { return m_at >= m_bytes.size(); }

    // Consumes a line end when one stands here.
    bool takeLineEnd() {
        // "\r\n", a lone "\r" and a lone "\n" each count as one line end.
        if (peek() == '\r') {
            ++m_at;
            if (peek() == '\n')
                ++m_at;
            ++m_line;
            return true;
        }
        if (peek() == '\n') {
            ++m_at;
            ++m_line;
            return true;
        }
        return false;
    }

    Result<void> readRow() {
        CsvRow row;
        row.line = m_line;
        // An empty line yields no row at all, not a row with one empty value.
        if (takeLineEnd())
            return {}; // a blank line
        for (;;) {
            QByteArray raw;
            if (auto field = readField(raw, row.line); !field)
                return field;
            Result<QString> text = decode(raw, row.line);
            if (!text)
                return text.failure();
            row.fields.append(std::move(text.value()));
            // Checked after the append, so the limit plus one values fails.
            if (row.fields.size() > kMaxCsvColumns)
                return atLine(
                    row.line,
                    QStringLiteral("the row has more than %1 values").arg(kMaxCsvColumns));
            // "a,b,\r\n" gives three values, "a", "b" and "", because the trailing comma starts
            // one more plain field that ends at once.
            if (peek() == kComma && !atEnd()) {
                ++m_at;
                continue;
            }
            if (atEnd() || takeLineEnd())
                break;
        }
        m_rows.append(std::move(row));
        return {};
    }

    Result<void> readField(QByteArray& raw, int rowLine) {
        if (peek() != kQuote || atEnd())
            return readPlainField(raw, rowLine);
        // The line where the quote opened, for the message when it is never closed.
        const int opened = m_line;
        ++m_at;
        for (;;) {
            if (atEnd())
                return atLine(opened, QStringLiteral("a quoted value is never closed (is the "
                                                     "file cut short?)"));
            const char c = m_bytes[m_at];
            if (c == kQuote) {
                // A doubled quote inside quotes is one quote character: "say ""hi""" gives say
                // "hi".
                if (peek(1) == kQuote) {
                    raw += kQuote;
                    m_at += 2;
                    continue;
                }
                ++m_at;
                break;
            }
            // Line ends inside a quoted value still count lines: CRLF is counted once, at its LF.
            if (c == '\n' || (c == '\r' && peek(1) != '\n'))
                ++m_line;
            raw += c;
            ++m_at;
            if (raw.size() > kMaxCsvFieldBytes)
                return tooLong(rowLine);
        }
        // After the closing quote only a comma, a line end or the end of the text may follow:
        // "ab"c fails.
        if (!atEnd() && peek() != kComma && peek() != '\r' && peek() != '\n')
            return atLine(m_line, QStringLiteral("text follows the closing quote of a value"));
        return {};
    }

    Result<void> readPlainField(QByteArray& raw, int rowLine) {
        const qsizetype start = m_at;
        // A plain value runs to the next comma or line end, and a quote inside it is kept as a
        // byte: a"b gives a"b.
        while (!atEnd() && peek() != kComma && peek() != '\r' && peek() != '\n')
            ++m_at;
        // The length is checked once the whole value has been scanned.
        if (m_at - start > kMaxCsvFieldBytes)
            return tooLong(rowLine);
        raw = m_bytes.sliced(start, m_at - start).toByteArray();
        return {};
    }

    static Failure tooLong(int line) {
        return atLine(line,
                      QStringLiteral("a value is longer than %1 bytes").arg(kMaxCsvFieldBytes));
    }

    static Result<QString> decode(const QByteArray& raw, int line) {
        // A byte-order mark within the text is a character of a value, kept as it is.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(raw);
        // Invalid UTF-8 fails the read instead of giving replacement characters.
        if (decoder.hasError())
            return atLine(line, QStringLiteral("the text is not valid UTF-8"));
        return text;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    int m_line = 1;
    QList<CsvRow> m_rows;
};

bool needsQuotes(const QString& value) {
    // An empty value is written as nothing between the commas and reads back as an empty plain
    // value.
    if (value.isEmpty())
        return false;
    return value.contains(QLatin1Char(kComma)) || value.contains(QLatin1Char(kQuote)) ||
           value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
           value.front().isSpace() || value.back().isSpace() ||
           value.front() == QChar(QChar::ByteOrderMark); // else read as the file's mark
}

} // namespace

Result<QList<CsvRow>> readCsv(QByteArrayView bytes) {
    // Only one leading mark is removed; a second one becomes part of the first value.
    if (bytes.startsWith(kByteOrderMark))
        bytes = bytes.sliced(kByteOrderMark.size());
    return CsvParser(bytes).run();
}

QByteArray csvLine(const QStringList& fields) {
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += kComma;
        const QString& value = fields.at(i);
        if (!needsQuotes(value)) {
            line += value.toUtf8();
            continue;
        }
        QString quoted = value;
        // Doubles each quote, so it reads back as a single quote inside the quoted value.
        quoted.replace(QLatin1Char(kQuote), QStringLiteral("\"\""));
        line += kQuote + quoted.toUtf8() + kQuote;
    }
    // Each row ends with CRLF, which the reader takes as one line end.
    return line + "\r\n";
}

} // namespace tovik::transfer
