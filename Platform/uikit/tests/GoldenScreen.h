#pragma once
// The screen held against a stored image: the frame buffer's screenshot
// (GuiScreenShot, a 320x240 BMP) compared byte for byte with a gzip'd BMP
// kept beside the tests. On a difference the screen is kept in the build
// folder (FS_BINARY_DIR, else the system's temporary folder) as
// <keptName>-actual.bmp.gz for a look, and the test fails.
#include "uikit/GUI_GuiHost.h"

#include "TestSupport.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ScreenTest {

inline std::vector<uint8_t> Gunzip(const std::filesystem::path& file)
{
    std::vector<uint8_t> bytes;
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) {
        return bytes;
    }
    uint8_t buffer[65536];
    int got = 0;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    gzclose(in);
    return bytes;
}

inline void GzipTo(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    gzFile out = gzopen(file.c_str(), "wb9");
    ASSERT_NE(out, nullptr) << file;
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
}

// The screenshot `shot` (taken already) against the stored image.
inline void ExpectShotLikeGolden(const std::filesystem::path& shot, const std::filesystem::path& golden,
                                 const std::string& keptName)
{
    const std::vector<uint8_t> actual = TestSupport::readBytes(shot);
    ASSERT_FALSE(actual.empty()) << "no screenshot " << shot;
    if (actual != Gunzip(golden)) {
        const char* build = std::getenv("FS_BINARY_DIR");
        const std::filesystem::path kept =
            (build != nullptr ? std::filesystem::path(build) : std::filesystem::temp_directory_path()) /
            (keptName + "-actual.bmp.gz");
        GzipTo(kept, actual);
        ADD_FAILURE() << "the screen differs from the stored image " << golden << "; it is kept as " << kept;
    }
}

// Takes the screenshot now and holds it against the stored image.
inline void ExpectScreenLikeGolden(const std::filesystem::path& golden, const std::string& keptName)
{
    TestSupport::TempDir dir("golden-screen");
    const std::filesystem::path shot = dir / "screen.bmp";
    ASSERT_EQ(GUI::GuiScreenShot(shot.c_str()), 0);
    ExpectShotLikeGolden(shot, golden, keptName);
}

} // namespace ScreenTest
