// The determination's shared helpers on a real drive tree: geoid and grid
// files found on the system memory before the PC card, stored file names
// refused when they would leave the drive's folder or not fit the path;
// and the marks of the residual list as one table.
#include "DET_CheckResidPanel.h"
#include "DET_Utilities.h"

#include "GblConfigScreenFixture.h"

#include "Cpi/CPI_Sensor.h"
#include "SDI_Position.h"
#include "testsupport/TestSupport.h"
#include "uikit/GUI_Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace DetUtilitiesTests {

// The receiver's interface that gives the drives' folders.
class DriveSensorC : public CPI::SensorImplC {
public:
    DriveSensorC() { m_poSensor = this; }
    bool Activate() override { return true; }
    void Deactivate() override {}
    void* GetMeasSubject() override { return nullptr; }
    unsigned short GetMeasHandleLast() override { return 0; }
    bool GetPosition(unsigned short, SDI::PositionC&) override { return false; }
};

class DetUtilitiesTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        m_sensor = new DriveSensorC;
    }
    void TearDown() override
    {
        m_sensor->Cleanup(); // ends the sensor
        ConfigScreenFixture::TearDown();
    }
    DriveSensorC* m_sensor = nullptr;

    static std::filesystem::path Folder(unsigned char device, unsigned char kind)
    {
        char path[776] = {};
        EXPECT_TRUE(CPI::SensorC::GetInstance()->GetPath(device, kind, path));
        std::filesystem::create_directories(path);
        return path;
    }
    static void Touch(const std::filesystem::path& file)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "model";
    }
};

TEST_F(DetUtilitiesTest, FilesAreFoundOnTheSystemMemoryBeforeTheCard)
{
    const DET::UtilitiesC utilities;
    const std::filesystem::path memory = Folder(CPI::deviceSystemMemory, CPI::ftGeoid);
    const std::filesystem::path card = Folder(CPI::devicePcCard, CPI::ftGeoid);
    const std::filesystem::path grids = Folder(CPI::devicePcCard, CPI::ftTESSEL);
    ASSERT_NE(memory, card);
    Touch(memory / "both.gem");
    Touch(card / "both.gem");
    Touch(card / "card.gem");
    Touch(grids / "grid.tsl");
    char path[DET::UtilitiesC::PATH_CHARS + 1] = "stale";
    EXPECT_TRUE(utilities.FindGeoidFile("both.gem", path));
    EXPECT_EQ(std::filesystem::path(path), memory / "both.gem");
    EXPECT_TRUE(utilities.FindGeoidFile("card.gem", path));
    EXPECT_EQ(std::filesystem::path(path), card / "card.gem");
    EXPECT_TRUE(utilities.FindGeoidFile("card.gem", nullptr)) << "no buffer wanted";
    EXPECT_FALSE(utilities.FindGeoidFile("grid.tsl", path)) << "a grid file is no geoid file";
    EXPECT_STREQ(path, "");
    EXPECT_TRUE(utilities.FindTESSELFile("grid.tsl", path));
    EXPECT_EQ(std::filesystem::path(path), grids / "grid.tsl");
    EXPECT_FALSE(utilities.FindTESSELFile("missing.tsl", path));
    EXPECT_STREQ(path, "");
}

// A stored name is outside input: every name that would leave the drive's
// folder, or give a path longer than the callers' buffer, is not found -
// also when the file it would name exists.
TEST_F(DetUtilitiesTest, NamesLeavingTheFolderOrTooLongAreRefused)
{
    const DET::UtilitiesC utilities;
    const std::filesystem::path memory = Folder(CPI::deviceSystemMemory, CPI::ftGeoid);
    const std::filesystem::path card = Folder(CPI::devicePcCard, CPI::ftGeoid);
    Touch(memory.parent_path() / "x");
    Touch(memory / "sub" / "inner.gem");
    TestSupport::TempDir outside("det-outside");
    Touch(outside / "secret.gem");
    std::filesystem::create_symlink(outside.path(), memory / "link");
    std::filesystem::create_symlink(outside.path() / "secret.gem", card / "file.gem");
    const std::string long400(400, 'a');
    struct CaseT {
        std::string name;
        bool found;
    };
    const CaseT cases[] = {
        {"../x", false},
        {"a/../../b", false},
        {"sub/../../x", false},
        {(outside / "secret.gem").string(), false},
        {"C:secret.gem", false},
        {"link/secret.gem", false},
        {"file.gem", false},
        {long400, false},
        {"sub/inner.gem", true},
        {"sub\\inner.gem", true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 60));
        char path[DET::UtilitiesC::PATH_CHARS + 1] = "stale";
        EXPECT_EQ(utilities.FindGeoidFile(c.name.c_str(), path), c.found);
        if (!c.found) {
            EXPECT_STREQ(path, "");
        }
    }
}

// The marks, in metres: largest within 0.0001 of the maximum when that is
// at least 0.0005; over the limit only when not the largest and strictly
// above; the number in the user's unit.
TEST_F(DetUtilitiesTest, ResidualMarksAsOneTable)
{
    DET::DetCrdSysModelC* model = new DET::DetCrdSysModelC(nullptr);
    model->AddRef();
    const DET::ResidualsDynListCtrlC list(10030, model);
    const std::u16string largest(1, DET::ResidualsDynListCtrlC::MARK_LARGEST);
    const std::u16string over(1, DET::ResidualsDynListCtrlC::MARK_OVER_LIMIT);
    struct CaseT {
        double residual, maximum, limit;
        long unit;
        std::u16string text;
    };
    const CaseT cases[] = {
        {0.0004, 0.0004, 0.0003, 0, u"0.000" + over},      // 0.0004 is never the largest
        {0.0004, 0.0004, 0.05, 0, u"0.000"},
        {0.0005, 0.0005, 0.05, 0, u"0.001" + largest},     // from 0.0005 on
        {-0.0523, 0.0523, 0.01, 0, u"-0.052" + largest},   // the largest is not also over
        {0.05222, 0.0523, 0.01, 0, u"0.052" + largest},    // within 0.0001: both largest
        {0.0521, 0.0523, 0.01, 0, u"0.052" + over},
        {0.05, 0.07, 0.05, 0, u"0.050"},                   // the limit itself is not over
        {0.0501, 0.07, 0.05, 0, u"0.050" + over},
        {0.0456, 0.07, 0.05, 5, u"0.000"},                 // kilometres
        {0.0456, 0.07, 0.05, 3, u"0.150"},                 // international feet
        {0.0456, 0.07, 0.05, 1, u"0.150"},                 // US survey feet
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.residual) + " unit " + std::to_string(c.unit));
        GUI::ConfigC::SetUnitDistance(c.unit);
        EXPECT_EQ(list.ResidualText(c.residual, c.maximum, c.limit).View(), c.text);
    }
    GUI::ConfigC::SetUnitDistance(0);
    (void)model->Release();
}

} // namespace DetUtilitiesTests
