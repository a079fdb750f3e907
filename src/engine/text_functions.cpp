#include "engine/text_functions.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <memory>
#include <sqlite3.h>

namespace tovik::engine {

namespace {

// Each character compares by a weight: its small letter without accents, doubled so that ñ can
// sit between n and o. Combining accents (U+0300-U+036F) weigh nothing, so a decomposed "á"
// equals the composed one. Bytes that are not valid UTF-8 weigh above every character.
constexpr quint32 kIgnored = 0;
constexpr quint32 kInvalidBase = 0x110000u * 2u;

bool isCombiningAccent(char32_t c) {
    return c >= 0x300 && c <= 0x36F;
}

// The character without its accents: follows canonical decompositions whose other characters
// are all combining marks (so Hangul syllables, which decompose into letters, stay whole).
char32_t stripAccents(char32_t c) {
    for (int guard = 0; guard < 4; ++guard) {
        if (QChar::decompositionTag(c) != QChar::Canonical)
            return c;
        const QString parts = QChar::decomposition(c);
        const QList<uint> codes = parts.toUcs4();
        if (codes.size() < 2)
            return c;
        for (qsizetype i = 1; i < codes.size(); ++i) {
            if (QChar::category(char32_t(codes[i])) != QChar::Mark_NonSpacing)
                return c;
        }
        c = char32_t(codes.first());
    }
    return c;
}

quint32 computeWeight(char32_t c) {
    if (isCombiningAccent(c))
        return kIgnored;
    const char32_t lower = QChar::toLower(c);
    if (lower == U'ñ')
        return quint32(U'n') * 2 + 1;
    return quint32(stripAccents(lower)) * 2;
}

// Weights of the Basic Multilingual Plane, built once; other planes are computed on the way.
class WeightTable {
public:
    WeightTable() {
        for (quint32 c = 0; c < m_weights.size(); ++c)
            m_weights[c] = computeWeight(char32_t(c));
    }
    quint32 weight(char32_t c) const {
        return c < m_weights.size() ? m_weights[c] : computeWeight(c);
    }

private:
    std::array<quint32, 0x10000> m_weights{};
};

const WeightTable& weights() {
    static const auto table = std::make_unique<const WeightTable>();
    return *table;
}

// Reads one UTF-8 sequence at i and returns its weight, moving i past it.
quint32 nextWeight(const unsigned char* text, qsizetype size, qsizetype& i,
                   const WeightTable& table) {
    const unsigned char lead = text[i];
    if (lead < 0x80) {
        ++i;
        return quint32(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead) * 2;
    }
    int length = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    }
    if (length == 0 || i + length > size) {
        ++i;
        return kInvalidBase + lead;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = text[i + k];
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kInvalidBase + lead;
        }
        code = (code << 6) | (next & 0x3F);
    }
    i += length;
    return table.weight(code);
}

// Skips characters that weigh nothing; returns false at the end of the text.
bool nextSignificant(const unsigned char* text, qsizetype size, qsizetype& i, quint32& weight,
                     const WeightTable& table) {
    while (i < size) {
        weight = nextWeight(text, size, i, table);
        if (weight != kIgnored)
            return true;
    }
    return false;
}

int collate(void*, int leftSize, const void* left, int rightSize, const void* right) {
    return compareNocase(QByteArrayView(static_cast<const char*>(left), leftSize),
                         QByteArrayView(static_cast<const char*>(right), rightSize));
}

template <QString (QString::*Convert)() const&, QByteArray (QByteArray::*ConvertAscii)() const&>
void convertCase(sqlite3_context* context, int, sqlite3_value** arguments) {
    sqlite3_value* const value = arguments[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    // Plain ASCII text (most names) needs no trip through UTF-16: filters call this on every row.
    const QByteArrayView bytes(text, size);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const QByteArray converted = ascii ? (bytes.toByteArray().*ConvertAscii)()
                                       : (QString::fromUtf8(text, size).*Convert)().toUtf8();
    sqlite3_result_text(context, converted.constData(), int(converted.size()), SQLITE_TRANSIENT);
}

Result<void> check(sqlite3* db, int code, const char* what) {
    if (code == SQLITE_OK)
        return {};
    return fail(QStringLiteral("The text function %1 could not be installed on the database "
                               "connection: %2.")
                    .arg(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db))),
                code);
}

} // namespace

int compareNocase(QByteArrayView left, QByteArrayView right) {
    const auto* a = reinterpret_cast<const unsigned char*>(left.data());
    const auto* b = reinterpret_cast<const unsigned char*>(right.data());
    const WeightTable& table = weights();
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        // ASCII fast path: letters compare by their small form, everything else as it is.
        while (i < left.size() && j < right.size() && a[i] < 0x80 && b[j] < 0x80) {
            const unsigned char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
            const unsigned char y = b[j] >= 'A' && b[j] <= 'Z' ? b[j] + 32 : b[j];
            if (x != y)
                return x < y ? -1 : 1;
            ++i;
            ++j;
        }
        quint32 x = 0;
        quint32 y = 0;
        const bool hasLeft = nextSignificant(a, left.size(), i, x, table);
        const bool hasRight = nextSignificant(b, right.size(), j, y, table);
        if (!hasLeft || !hasRight)
            return hasLeft ? 1 : (hasRight ? -1 : 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
}

Result<void> registerTextFunctions(sqlite3* db) {
    weights(); // build the table now rather than inside the first sort
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (auto done = check(db,
                          sqlite3_create_collation_v2(db, kNocaseCollation, SQLITE_UTF8, nullptr,
                                                      collate, nullptr),
                          kNocaseCollation);
        !done)
        return done;
    if (auto done =
            check(db,
                  sqlite3_create_function_v2(db, "upper", 1, flags, nullptr,
                                             convertCase<&QString::toUpper, &QByteArray::toUpper>,
                                             nullptr, nullptr, nullptr),
                  "upper");
        !done)
        return done;
    return check(db,
                 sqlite3_create_function_v2(db, "lower", 1, flags, nullptr,
                                            convertCase<&QString::toLower, &QByteArray::toLower>,
                                            nullptr, nullptr, nullptr),
                 "lower");
}

} // namespace tovik::engine
