#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The decompressor of the blocks of the old archive sections (LZRW1-KH). It never reads
// outside the block, never copies from before the start of its output, and refuses a block
// whose output would grow beyond maxOutput bytes.
namespace tovik::archive {

// Nothing when the block is malformed: too short for its codes, a copy from before the start,
// or more output than allowed.
std::optional<QByteArray> lzrw1khDecompress(QByteArrayView block, qsizetype maxOutput);

} // namespace tovik::archive
