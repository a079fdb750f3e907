/*
 * Table-driven checks of the archive codecs, each test slot fed by its _data twin. They cover
 * LZRW1-KH blocks that decode and blocks that must be refused, and the DOS date-time packing in
 * both directions. They also cover change-record names, packing a chunk into a zlib or stored
 * block and reading it back, and zlib streams that inflateBlock must refuse.
 */
#include "archive_bytes.h"
#include "backup/archive_blocks.h"
#include "backup/archive_names.h"
#include "backup/dos_date_time.h"
#include "backup/lzrw1kh.h"

#include <QTest>

using namespace tovik;
using namespace tovik::archive;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int value : values)
        out.append(char(value));
    return out;
}

} // namespace

class TstArchiveCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lzrw1khBlocks_data() {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("stored") << (bytes({0x80}) + "as it is") << QByteArray("as it is");
        QTest::newRow("stored, empty") << bytes({0x80}) << QByteArray();
        QTest::newRow("literals") << (bytes({0x40, 0x00, 0x00}) + "hi") << QByteArray("hi");
        // "ab", then a copy of 6 from 2 back: it reads what it is writing.
        QTest::newRow("copy overlapping its output")
            << (bytes({0x40, 0x20, 0x00}) + "ab" + bytes({0x00, 0x23})) << QByteArray("abababab");
        QTest::newRow("copy of one byte, repeated")
            << (bytes({0x40, 0x40, 0x00}) + "x" + bytes({0x00, 0x1F})) << QByteArray(19, 'x');
        QTest::newRow("copy from 16 back") << (bytes({0x40, 0x00, 0x00}) + "0123456789abcdef" +
                                               bytes({0x80, 0x00}) + bytes({0x01, 0x01}))
                                           << QByteArray("0123456789abcdef0123");
        QTest::newRow("run") << bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 'z'})
                             << QByteArray(20, 'z');
        QTest::newRow("long run") << bytes({0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, '-'})
                                  << QByteArray(4111, '-');
        QTest::newRow("second control word")
            << (bytes({0x40, 0x00, 0x00}) + "0123456789abcdef" + bytes({0x80, 0x00}) +
                bytes({0x00, 0x00, 0x00, '#'}))
            << (QByteArray("0123456789abcdef") + QByteArray(16, '#'));
        QTest::newRow("control word at the very end")
            << (bytes({0x40, 0x00, 0x00}) + "0123456789abcdef" + bytes({0x00, 0x00}))
            << QByteArray("0123456789abcdef");
    }

    void lzrw1khBlocks() {
        QFETCH(QByteArray, block);
        QFETCH(QByteArray, expected);
        // A limit of 65536 is far above every expected output in the table, so only a block's own
        // content can make a row fail.
        const std::optional<QByteArray> out = lzrw1khDecompress(block, 65536);
        QVERIFY(out);
        QCOMPARE(*out, expected);
    }

    void lzrw1khRefusals_data() {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("maxOutput");
        // An empty block is refused, unlike the stored row with no data, which decodes to an empty
        // array.
        QTest::newRow("empty") << QByteArray() << 100;
        QTest::newRow("flag without control word") << bytes({0x40}) << 100;
        QTest::newRow("control word cut short") << bytes({0x40, 0x00}) << 100;
        QTest::newRow("copy before the start") << bytes({0x40, 0x80, 0x00, 0x00, 0x13}) << 100;
        QTest::newRow("copy reaching before the start")
            << (bytes({0x40, 0x20, 0x00}) + "ab" + bytes({0x00, 0x30})) << 100;
        QTest::newRow("code cut short") << bytes({0x40, 0x80, 0x00, 0x01}) << 100;
        QTest::newRow("run cut short") << bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04}) << 100;
        QTest::newRow("second control word cut short")
            << (bytes({0x40, 0x00, 0x00}) + "0123456789abcdef" + bytes({0x80})) << 100;
        // Each limit row reuses a block that decodes in the table above, with a limit just under
        // its output: the run gives 20 bytes against 19, the one-byte copy 19 against 10, and
        // three literal or stored bytes against 2.
        QTest::newRow("run beyond the limit")
            << bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 'z'}) << 19;
        QTest::newRow("copy beyond the limit")
            << (bytes({0x40, 0x40, 0x00}) + "x" + bytes({0x00, 0x1F})) << 10;
        QTest::newRow("literal beyond the limit") << (bytes({0x40, 0x00, 0x00}) + "abc") << 2;
        QTest::newRow("stored beyond the limit") << (bytes({0x80}) + "abc") << 2;
    }

    void lzrw1khRefusals() {
        QFETCH(QByteArray, block);
        QFETCH(int, maxOutput);
        QVERIFY(!lzrw1khDecompress(block, maxOutput));
    }

    void dosDateTime_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<quint32>("packed");
        QTest::addColumn<QDateTime>("back");
        const QDateTime sample(QDate(2024, 3, 5), QTime(10, 30, 14));
        QTest::newRow("sample") << sample << test::kSampleTime << sample;
        // Packing keeps the seconds halved, so 10:30:15 packs like 10:30:14 and comes back as
        // 10:30:14.
        QTest::newRow("odd seconds round down") << sample.addSecs(1) << test::kSampleTime << sample;
        QTest::newRow("first moment") << QDateTime(QDate(1980, 1, 1), QTime(0, 0)) << 0x00210000u
                                      << QDateTime(QDate(1980, 1, 1), QTime(0, 0));
        // Moments outside the packable range are clamped. Anything before 1980 packs as the first
        // moment, 0x00210000, which is day 1 of month 1 in year 0.
        QTest::newRow("before 1980") << QDateTime(QDate(1970, 6, 1), QTime(12, 0)) << 0x00210000u
                                     << QDateTime(QDate(1980, 1, 1), QTime(0, 0));
        // The last moment has every field at its largest: year field 127 (2107), month 12, day 31,
        // hour 23, minute 59 and a seconds field of 29, which is 58 seconds.
        QTest::newRow("after 2107") << QDateTime(QDate(2200, 1, 1), QTime(0, 0)) << 0xFF9FBF7Du
                                    << QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    }

    void dosDateTime() {
        QFETCH(QDateTime, moment);
        QFETCH(quint32, packed);
        QFETCH(QDateTime, back);
        QCOMPARE(toDosDateTime(moment), packed);
        QCOMPARE(fromDosDateTime(packed), back);
    }

    void invalidDosDateTimes_data() {
        QTest::addColumn<quint32>("packed");
        QTest::newRow("zero") << 0u;
        QTest::newRow("month 13") << ((44u << 25) | (13u << 21) | (1u << 16));
        // 2024 is a leap year, so 29 February would be valid, and 30 is the first invalid day.
        QTest::newRow("30 February") << ((44u << 25) | (2u << 21) | (30u << 16));
        QTest::newRow("hour 24") << ((44u << 25) | (1u << 21) | (1u << 16) | (24u << 11));
        QTest::newRow("minute 60") << ((44u << 25) | (1u << 21) | (1u << 16) | (60u << 5));
        // A seconds field of 30 stands for 60 seconds.
        QTest::newRow("second 60") << ((44u << 25) | (1u << 21) | (1u << 16) | 30u);
    }

    void invalidDosDateTimes() {
        QFETCH(quint32, packed);
        QVERIFY(!fromDosDateTime(packed).isValid());
    }

    void packedTimesOrderLikeMoments() {
        const QDateTime earlier(QDate(2023, 12, 31), QTime(23, 59, 58));
        // Two more seconds carry the moment into 1 January 2024, so this passes only if the year
        // field outranks every lower field and packed values order numerically.
        QVERIFY(toDosDateTime(earlier) < toDosDateTime(earlier.addSecs(2)));
        QVERIFY(toDosDateTime(earlier) < toDosDateTime(earlier.addYears(60)));
    }

    void changeRecords_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("volume"); // 0: not a change record
        QTest::newRow("second") << QByteArray("NEXT:DISK002") << 2;
        QTest::newRow("last") << QByteArray("NEXT:DISK999") << 999;
        QTest::newRow("two digits") << QByteArray("NEXT:DISK02") << 0;
        QTest::newRow("four digits") << QByteArray("NEXT:DISK0002") << 0;
        QTest::newRow("sign") << QByteArray("NEXT:DISK-02") << 0;
        QTest::newRow("space") << QByteArray("NEXT:DISK 02") << 0;
        QTest::newRow("lower case") << QByteArray("next:disk002") << 0;
    }

    void changeRecords() {
        QFETCH(QByteArray, record);
        QFETCH(int, volume);
        // value_or(0) turns "not a change record" into the table's 0. A valid record must also be
        // rebuilt byte for byte from its volume number, so the number is written as exactly three
        // digits.
        QCOMPARE(changeRecordVolume(record).value_or(0), volume);
        if (volume)
            QCOMPARE(changeRecord(volume), record);
    }

    void blocksRoundTrip_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("stored");
        // A level of -1 is zlib's default level.
        QTest::newRow("text, default") << test::prose(16384) << -1 << false;
        QTest::newRow("noise, default") << test::noise(16384, 1) << -1 << true;
        // At level 0 a full 16384-byte chunk would become a 16395-byte stream, more than a chunk,
        // so the block is stored instead.
        QTest::newRow("full chunk, level 0") << test::prose(16384) << 0 << true;
        // A level-0 stream of 100 bytes takes 111 bytes, well within a chunk, so the block stays
        // zlib.
        QTest::newRow("short chunk, level 0") << test::prose(100) << 0 << false;
        // A stored stream costs 11 bytes more than its chunk.
        QTest::newRow("largest that fits, level 0") << test::noise(16373, 2) << 0 << false;
        QTest::newRow("one byte more, level 0") << test::noise(16374, 2) << 0 << true;
        // A one-byte chunk still packs as zlib although its stream is longer than one byte. Across
        // the rows, storing follows from passing 16384 bytes, not from failing to shrink.
        QTest::newRow("one byte, level 9") << QByteArray("x") << 9 << false;
    }

    void blocksRoundTrip() {
        QFETCH(QByteArray, chunk);
        QFETCH(int, level);
        QFETCH(bool, stored);
        const std::optional<PackedBlock> block = packChunk(chunk, level);
        QVERIFY(block);
        QCOMPARE(block->stored, stored);
        // Every block, stored or zlib, must fit in one 16384-byte chunk.
        QVERIFY(block->data.size() <= 16384);
        if (stored) {
            QCOMPARE(block->data, chunk);
            return;
        }
        const std::optional<QByteArray> back = inflateBlock(block->data);
        QVERIFY(back);
        QCOMPARE(*back, chunk);
    }

    void inflateRefusals_data() {
        QTest::addColumn<QByteArray>("data");
        const QByteArray stream = test::zlibStream(test::prose(5000));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("not a zlib stream");
        // Dropping the first two bytes removes the zlib header and leaves raw deflate data.
        QTest::newRow("raw deflate without header") << stream.mid(2);
        QTest::newRow("cut short") << stream.left(stream.size() - 1);
        QTest::newRow("bytes after the end") << stream + "x";
        // Flipping one bit of the last byte spoils the Adler-32 checksum that ends a zlib stream,
        // while the compressed data stays intact.
        QTest::newRow("wrong checksum") << stream.left(stream.size() - 1) + char(stream.back() ^ 1);
        // 16385 bytes inflate to one byte more than a chunk, so this well-formed stream must still
        // be refused.
        QTest::newRow("yields more than a chunk") << test::zlibStream(QByteArray(16385, 'a'));
    }

    void inflateRefusals() {
        QFETCH(QByteArray, data);
        QVERIFY(!inflateBlock(data));
    }
};

QTEST_GUILESS_MAIN(TstArchiveCodec)
#include "tst_archive_codec.moc"
