/*
 * Checks how engine file names are mapped onto a card folder and how the files are read line by
 * line. A temporary directory stands in for the CF card: its path goes to the drive map before
 * each test and is withdrawn afterwards, so the names given to openEngineFile resolve below it.
 * One test reads files that exist; the other passes names that must be refused and then uses the
 * null handle that results.
 */
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Pos/Pos_Cal/POS_CAL_EngineFile.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

class EngineFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_card / "DBG/NSW");
        std::ofstream(m_card / "DBG/RIZ_UZIV.DEF") << "first\nsecond\n";
        std::ofstream(m_card / "DBG/NSW/table.txt") << "nsw\n";
        std::ofstream(m_card / "secret.txt") << "outside\n";
        BSS::HAL::PathMapC::setCFCardPath(m_card.slashed().c_str());
    }
    void TearDown() override
    {
        // Back to the drive map's own default.
        BSS::HAL::PathMapC::setCFCardPath(nullptr);
    }

    TestSupport::TempDir m_card{"engine_file"};
};

TEST_F(EngineFileTest, ConfigurationAndNamesBelowTheNswFolder)
{
    std::FILE* file = nullptr;
    ASSERT_EQ(POS::CAL::openEngineFile(POS::CAL::ENGINE_CONFIG_NAME, "r", &file), 0);
    char line[32];
    int lines = 0;
    // The buffer is longer than either line, so one call reads one line. Reading on to the null
    // result also brings the file to the end state checked below.
    while (POS::CAL::readEngineLine(line, sizeof line, file) != nullptr) {
        ++lines;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(POS::CAL::isEngineFileEnd(file));
    std::fclose(file);

    ASSERT_EQ(POS::CAL::openEngineFile("table.txt", "r", &file), 0);
    ASSERT_NE(POS::CAL::readEngineLine(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "nsw\n");
    std::fclose(file);
}

TEST_F(EngineFileTest, NamesThatLeaveTheFolderAreNotOpened)
{
    const std::string absolute = (m_card / "secret.txt").string();
    for (const char* name : {absolute.c_str(), "../../secret.txt", "..\\..\\secret.txt", "missing.txt", "\\x"}) {
        // A junk non-null handle shows that a failed open itself writes null.
        std::FILE* file = reinterpret_cast<std::FILE*>(1);
        EXPECT_EQ(POS::CAL::openEngineFile(name, "r", &file), 1) << name;
        EXPECT_EQ(file, nullptr);
        // A loop over a file that failed to open ends at once.
        EXPECT_TRUE(POS::CAL::isEngineFileEnd(file));
        char line[8];
        EXPECT_EQ(POS::CAL::readEngineLine(line, sizeof line, file), nullptr);
    }
    // Two dots inside a name are no step to the parent folder, so this name is accepted.
    std::FILE* file = nullptr;
    EXPECT_EQ(POS::CAL::openEngineFile("a..b.txt", "w", &file), 0);
    std::fclose(file);
}
