// Feeds arbitrary bytes to the readers of other password managers' files, in every format and
// as auto. A reader either fails with one line or gives entries whose lines lie within the input;
// CSV text the writer makes reads back as the same values.
#include "transfer/csv_reader.h"
#include "transfer/transfer_readers.h"

#include <cstdio>
#include <cstdlib>

using namespace tovik::transfer;

namespace {

void require(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_transfer_readers: %s\n", what);
    std::abort();
}

void checkRead(const QByteArray& input, TransferFormat format) {
    const tovik::Result<ReadEntries> read = readEntries(input, format);
    if (!read) {
        require(!read.message().isEmpty(), "failure without a message");
        require(!read.message().contains(QLatin1Char('\n')), "failure of several lines");
        return;
    }
    const int lines = int(input.count('\n') + input.count('\r') + 1);
    for (const TransferEntry& entry : read->entries)
        require(entry.line >= 1 && entry.line <= lines, "entry outside the input");
    for (const SkippedRow& row : read->skipped)
        require(row.line >= 1 && row.line <= lines, "skipped row outside the input");
}

void checkCsvRoundTrip(const QByteArray& input) {
    const tovik::Result<QList<CsvRow>> rows = readCsv(input);
    if (!rows)
        return;
    QByteArray written;
    for (const CsvRow& row : *rows)
        written += csvLine(row.fields);
    const tovik::Result<QList<CsvRow>> again = readCsv(written);
    require(again.ok(), "written CSV does not read back");
    // Rows of one empty value are blank lines, which the reader leaves out.
    QList<QStringList> expected;
    for (const CsvRow& row : *rows) {
        if (row.fields != QStringList{QString()})
            expected.append(row.fields);
    }
    QList<QStringList> actual;
    for (const CsvRow& row : *again)
        actual.append(row.fields);
    require(actual == expected, "written CSV reads back different values");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const TransferFormat format :
         {TransferFormat::Auto, TransferFormat::KeepassxcCsv, TransferFormat::BitwardenCsv,
          TransferFormat::ChromeCsv, TransferFormat::FirefoxCsv, TransferFormat::KeepassXml})
        checkRead(input, format);
    checkCsvRoundTrip(input);
    return 0;
}
