/*
 * Tests for the fixed-size binary OptionsRecord and its field table. One table pins the offset and
 * size of chosen fields. The named fields plus listed reserved gaps must tile the whole record
 * with no hole or overlap, and the connection fields must tile their block. Other cases check the
 * byte form of each field kind: little-endian numbers, a byte read as a boolean, length-prefixed
 * CP1252 texts clipped to their field, fonts, and fixed-size blocks. Raw bytes are planted with
 * putRaw to mimic files written elsewhere.
 */
#include "options/options_record.h"
#include "options/record_bytes.h"

#include <QtTest>
#include <algorithm>
#include <vector>

using namespace tovik;

namespace {

// Linear search by exact name over allFields; nullopt when absent, which the caller reports with
// the name.
std::optional<opt::FieldSpan> findField(const QString& name) {
    for (const opt::FieldSpan& span : opt::allFields()) {
        if (name == QLatin1String(span.name))
            return span;
    }
    return std::nullopt;
}

QByteArray rawBytes(const OptionsRecord& record, int offset, int size) {
    // Reads back through the serialised bytes, so the checks see what would be written to a file.
    return record.toByteArray().mid(offset, size);
}

// Stores raw bytes at an offset, as a file written by another program might hold them.
void putRaw(OptionsRecord& record, int offset, const QByteArray& bytes) {
    // Writes straight into bytes(), bypassing the typed setters; offset plus size must stay within
    // the record.
    std::copy(bytes.begin(), bytes.end(), record.bytes().begin() + offset);
}

} // namespace

class TestOptionsRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fieldOffsets_data();
    void fieldOffsets();
    void layoutCoversRecordExactly();
    void connectionFieldsCoverBlock();
    void numbersAreLittleEndian_data();
    void numbersAreLittleEndian();
    void anyNonZeroByteReadsTrue();
    void textsAreBounded_data();
    void textsAreBounded();
    void textWriteZeroesTail();
    void fontRecordLayout();
    void blocksAreCutAndPadded();
};

void TestOptionsRecord::fieldOffsets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    // Texts are a length byte plus their characters, so sVersion is 1+4=5 bytes and the 256-byte
    // folder fields hold 255 characters.
    const std::vector<std::tuple<const char*, int, int>> rows = {
        {"sVersion", 0, 5},
        {"fClaveSeguridad", 9, 1},
        {"iNumArranques", 10, 4},
        {"dHoraUltimoArranque", 26, 8},
        {"fHayClave", 34, 1},
        {"dFechaUltimoBackup", 163, 8},
        {"iMinutosClaveCampos", 197, 1},
        {"idleLockMinutes", 198, 1},
        {"iInicioProg", 698, 1},
        {"fPosicionVentanas", 699, 1},
        {"iDiasBackup", 715, 4},
        {"fWrapToolBars", 720, 1},
        {"rFontImp", 978, 116},
        {"connection", 1350, 312},
        {"sDirIconos", 1662, 256},
        {"sTextoUsrPieInformes", 2227, 51},
        {"cTextoResaltado", 2790, 4},
        {"cCamposConFoco", 2806, 4},
        {"rFontForms", 3310, 116},
        {"rFontMemoImp", 3890, 116},
        {"sDirBackup", 4006, 256},
        {"rFontEdicionMemo", 4262, 116},
        {"iHeight", 4391, 4},
        {"iVentanaIni", 4445, 4},
        {"richTextEditor", 4449, 1378},
        {"unusedWord6110", 6110, 4},
        {"iUltimaPagina", 6114, 4},
        {"sDirDocumentos", 6202, 256},
        {"spreadsheetFolder", 7629, 256},
        {"recordsModule", 7885, 596},
        {"iSkin", 8487, 4},
        {"navigator", 8977, 571},
        {"fPresentarNavegadorInicio", 9548, 1},
        {"passwordGenerator", 10033, 595},
    };
    for (const auto& [name, offset, size] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << offset << size;
}

void TestOptionsRecord::fieldOffsets() {
    QFETCH(QString, name);
    QFETCH(int, offset);
    QFETCH(int, size);
    const auto span = findField(name);
    QVERIFY2(span, qPrintable(name));
    QCOMPARE(span->offset, offset);
    QCOMPARE(span->size, size);
}

// The named fields and the reserved gaps of the layout must tile the record with no overlap
// and no hole; a slipped offset shows up as one or the other.
void TestOptionsRecord::layoutCoversRecordExactly() {
    // Reserved spans that no named field owns, given as offset and size.
    std::vector<std::pair<int, int>> spans = {
        {14, 4},     {35, 128},   {171, 8},   {179, 15},  {199, 499},  {721, 256}, {1094, 256},
        {2278, 512}, {2810, 500}, {4395, 50}, {6127, 74}, {6458, 596}, {10628, 1},
    };
    for (const opt::FieldSpan& span : opt::allFields())
        spans.emplace_back(span.offset, span.size);
    // Sorted by offset, each span must start exactly where the previous one ended. The last gap,
    // 10628+1, makes the walk finish at 10629, which must equal kSize.
    std::sort(spans.begin(), spans.end());
    int end = 0;
    for (const auto& [offset, size] : spans) {
        QVERIFY2(offset == end, qPrintable(QStringLiteral("hole or overlap at %1").arg(offset)));
        end = offset + size;
    }
    QCOMPARE(end, OptionsRecord::kSize);
}

void TestOptionsRecord::connectionFieldsCoverBlock() {
    // The block runs from 1350 for 312 bytes, ending at 1662; its last three bytes, 1659 to 1662,
    // are reserved.
    std::vector<std::pair<int, int>> spans = {{1659, 3}}; // the reserved end of the block
    for (const opt::FieldSpan& span : opt::connectionFields())
        spans.emplace_back(span.offset, span.size);
    std::sort(spans.begin(), spans.end());
    int end = opt::connection.offset;
    for (const auto& [offset, size] : spans) {
        QCOMPARE(offset, end);
        end = offset + size;
    }
    QCOMPARE(end, opt::connection.offset + opt::connection.size());
}

void TestOptionsRecord::numbersAreLittleEndian_data() {
    // kind picks the typed field wrapper; the value is carried as a double and cast per kind.
    QTest::addColumn<int>("kind"); // 0 int32, 1 colour, 2 byte, 3 date
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("negative int32")
        << 0 << -1.0 << opt::iUltimaPagina.offset << QByteArray::fromHex("ffffffff");
    // 12019 is 0x2EF3, so the low byte comes first: f3 2e 00 00.
    QTest::newRow("int32 12019") << 0 << 12019.0 << opt::conn::number.offset
                                 << QByteArray::fromHex("f32e0000");
    QTest::newRow("colour") << 1 << double(0xFFF9FF) << opt::cEspecialGrids.offset
                            << QByteArray::fromHex("fff9ff00");
    QTest::newRow("byte") << 2 << 200.0 << opt::iMinutosClaveCampos.offset
                          << QByteArray::fromHex("c8");
    // 1.5 as an IEEE double is 0x3FF8000000000000, stored low byte first.
    QTest::newRow("date 1.5") << 3 << 1.5 << opt::dFechaUltimoBackup.offset
                              << QByteArray::fromHex("000000000000f83f");
}

void TestOptionsRecord::numbersAreLittleEndian() {
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(int, offset);
    QFETCH(QByteArray, raw);
    OptionsRecord record;
    switch (kind) {
    case 0:
        // The wrappers are built from a bare offset, so any offset from the data rows can be
        // tested.
        record.set(opt::Int32Field{offset}, static_cast<qint32>(value));
        QCOMPARE(record.get(opt::Int32Field{offset}), static_cast<qint32>(value));
        break;
    case 1:
        record.set(opt::ColourField{offset}, static_cast<quint32>(value));
        QCOMPARE(record.get(opt::ColourField{offset}), static_cast<quint32>(value));
        break;
    case 2:
        record.set(opt::ByteField{offset}, static_cast<quint8>(value));
        QCOMPARE(record.get(opt::ByteField{offset}), static_cast<quint8>(value));
        break;
    default:
        record.set(opt::DateField{offset}, value);
        QCOMPARE(record.get(opt::DateField{offset}), value);
    }
    QCOMPARE(rawBytes(record, offset, raw.size()), raw);
}

void TestOptionsRecord::anyNonZeroByteReadsTrue() {
    OptionsRecord record;
    // 0x7f is neither 0 nor 1; any non-zero byte reads as true, and writing true stores exactly
    // 01.
    putRaw(record, opt::fHayClave.offset, QByteArray::fromHex("7f"));
    QVERIFY(record.get(opt::fHayClave));
    record.set(opt::fHayClave, true);
    QCOMPARE(rawBytes(record, opt::fHayClave.offset, 1), QByteArray::fromHex("01"));
}

void TestOptionsRecord::textsAreBounded_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("expected");
    // Only the length byte and four characters are planted, so the length 255 is clipped to the
    // field's 4 characters.
    QTest::newRow("length 255 in a 4-char field") << 0 << 4
                                                  << QByteArray("\xff"
                                                                "1.60XYZ")
                                                  << QStringLiteral("1.60");
    // The length is clipped to 255, and the bytes past "abc" are the record's initial zeros, read
    // back as NUL characters.
    QTest::newRow("length 255 in the last text field")
        << opt::spreadsheetFolder.offset << 255
        << QByteArray("\xff"
                      "abc")
        << QStringLiteral("abc") + QString(252, QChar(0));
    // 0x33 is 51, one more than the field allows, so 50 characters are read.
    QTest::newRow("length 51 in a 50-char field")
        << opt::sTextoUsrCabInformes.offset << 50 << QByteArray("\x33") + QByteArray(51, 'a')
        << QString(50, QLatin1Char('a'));
    // The bytes decode as CP1252: 0x80 is the euro sign and 0xE9 is é.
    QTest::newRow("CP1252 euro and e acute")
        << opt::sDirImagenes.offset << 255 << QByteArray("\x02\x80\xe9") << QStringLiteral(u"€é");
}

void TestOptionsRecord::textsAreBounded() {
    QFETCH(int, offset);
    QFETCH(int, maxChars);
    QFETCH(QByteArray, raw);
    QFETCH(QString, expected);
    OptionsRecord record;
    // Plants at most the length byte plus maxChars, so nothing spills into the next field.
    putRaw(record, offset, raw.left(maxChars + 1));
    QCOMPARE(record.get(opt::TextField{offset, maxChars}), expected);
}

void TestOptionsRecord::textWriteZeroesTail() {
    OptionsRecord record;
    putRaw(record, opt::sVersion.offset,
           QByteArray("\x04"
                      "9.99"));
    // The text is cut to the field's 4 characters and the length byte says 4.
    record.set(opt::sVersion, u"1.601234");
    QCOMPARE(rawBytes(record, 0, 5), QByteArray("\x04"
                                                "1.60"));
    record.set(opt::sVersion, u"7");
    // Writing the shorter "7" zeroes the rest of the field. The sixth byte, just past the field,
    // stays zero, so the write does not run over.
    QCOMPARE(rawBytes(record, 0, 6), QByteArray("\x01"
                                                "7\0\0\0\0",
                                                6));

    record.set(opt::sTextoUsrPieInformes, QStringLiteral(u"Ωmega €"));
    // Ω has no CP1252 byte and is stored as '?', while € survives.
    QCOMPARE(record.get(opt::sTextoUsrPieInformes), QStringLiteral(u"?mega €"));
    QVERIFY(!recordbytes::textFits(u"Ωmega", 50));
    QVERIFY(!recordbytes::textFits(u"12345", 4));
    // textFits checks both the encoding and the length: Ω fails, five characters exceed four, and
    // the euro and e acute fit in two.
    QVERIFY(recordbytes::textFits(u"€é", 2));
}

void TestOptionsRecord::fontRecordLayout() {
    FontRecord font;
    font.name = QString(60, QLatin1Char('N'));
    font.size = 9;
    font.style = FontRecord::Bold | FontRecord::StrikeOut;
    font.colour = 0x800000;
    font.charset = 1;
    OptionsRecord record;
    // Pre-filling with 0x55 shows that set rewrites all 116 bytes, zeroing every byte it does not
    // fill.
    putRaw(record, opt::rFontInfo.offset, QByteArray(FontRecord::kSize, '\x55'));
    record.set(opt::rFontInfo, font);

    const QByteArray raw = rawBytes(record, opt::rFontInfo.offset, FontRecord::kSize);
    QByteArray expected(FontRecord::kSize, '\0');
    // The name is length-prefixed and cut to 50 characters in bytes 1 to 50. The size is an int32
    // at 52, and the style flags are a byte at 56 (Bold with StrikeOut gives 0x09). The colour is
    // little-endian at 60, and the charset is at 64.
    expected[0] = 50;
    expected.replace(1, 50, QByteArray(50, 'N'));
    expected.replace(52, 4, QByteArray::fromHex("09000000"));
    expected[56] = 0x09;
    expected.replace(60, 4, QByteArray::fromHex("00008000"));
    expected[64] = 1;
    QCOMPARE(raw, expected);

    // The read-back font carries the 50-character name that was actually stored.
    font.name = font.name.left(50);
    QCOMPARE(record.get(opt::rFontInfo), font);
}

void TestOptionsRecord::blocksAreCutAndPadded() {
    OptionsRecord record;
    record.set(opt::imagePrintDialog, QByteArray(500, '\x01'));
    // A 500-byte value is cut to the block's 112 bytes, and the next field, fCambiarVentanaInfo,
    // stays zero.
    QCOMPARE(record.get(opt::imagePrintDialog), QByteArray(112, '\x01'));
    QCOMPARE(rawBytes(record, opt::fCambiarVentanaInfo.offset, 1), QByteArray(1, '\0'));
    record.set(opt::imagePrintDialog, QByteArray("\x02\x03"));
    // A short value is padded with zeros, replacing the 0x01 bytes from the earlier write.
    QCOMPARE(record.get(opt::imagePrintDialog), QByteArray("\x02\x03") + QByteArray(110, '\0'));
}

QTEST_GUILESS_MAIN(TestOptionsRecord)
#include "tst_options_record.moc"
