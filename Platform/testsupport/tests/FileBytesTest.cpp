// The whole-file helpers of the tests: what writeBytes and appendBytes put in
// a file, readBytes gives back byte for byte, whatever the file's size.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FileBytesTest, ReadBytesGivesBackWhatWasWrittenWhateverItsSize)
{
    TestSupport::TempDir dir("filebytes");
    const auto file = dir / "bytes";
    // Empty, one byte, and sizes around and well past the reader's block.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(65535), std::size_t(65536),
                                   std::size_t(65537), std::size_t(200001)}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = std::uint8_t(i * 131 + i / 251);
        }
        TestSupport::writeBytes(file, bytes);
        EXPECT_EQ(TestSupport::readBytes(file), bytes);
        TestSupport::appendBytes(file, bytes);
        std::vector<std::uint8_t> twice = bytes;
        twice.insert(twice.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(TestSupport::readBytes(file), twice);
    }
    EXPECT_THROW(TestSupport::readBytes(dir / "missing"), std::runtime_error);
}

} // namespace
