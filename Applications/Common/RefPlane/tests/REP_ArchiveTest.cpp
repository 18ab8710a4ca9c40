// The reference plane's archives against their bytes written out by hand:
// the settings record (10035, 0), the task and plane (10035, 1), the
// measuring page (10035, 3) and the new/edit page (10035, 4); and what a
// record that is not there or is too long leaves.
#include "RefPlaneJob.h"

#include "REP_ConfigController.h"
#include "REP_PlaneNewEdit.h"
#include "REP_RefPlaneModel.h"

#include "Cpi/CPI_Archive.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace RepTest;

// The data of a loaded archive, its header and checksum left out.
std::vector<unsigned char> dataOf(CPI::ArchiveC& archive)
{
    EXPECT_TRUE(archive.Load()) << archive.GetLoadFailureReason();
    std::vector<unsigned char> image;
    archive.appendRecordTo(image);
    return image.size() < 20 ? std::vector<unsigned char>{}
                             : std::vector<unsigned char>{image.begin() + 18, image.end() - 2};
}

class RefPlaneArchiveTest : public RefPlaneJobTest {};

TEST_F(RefPlaneArchiveTest, TheSettingsRecordHasItsItemsThenTheFrameworksTail)
{
    {
        REP::ConfigControllerC config;
        REP::ConfigModelC* model = config.GetConfigModel();
        EXPECT_DOUBLE_EQ(model->GetDistanceLimit(), 0.3) << "no record: the defaults";
        EXPECT_DOUBLE_EQ(model->GetSecondLimit(), 0.3);
        EXPECT_EQ(model->GetSliceWidthMode(), 0);
        model->SetDistanceLimit(0.25);
        model->SetSliceWidthMode(1);
        model->SetSliceWidth(0.5);
        ASSERT_TRUE(config.StoreConfigData());
    }
    CPI::ConfigSetArchiveC archive(10035, 0);
    const std::vector<unsigned char> expected = {
        0x02, 0x02, 0x00, 0x00, 0x00,                         // display mask ""
        0x05, 0x00,                                           // flag
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F, // limit 0.25
        0x0B, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xD3, 0x3F, // second limit 0.3
        0x08, 0x01, 0x00, 0x00, 0x00,                         // slice width mode 1
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, // slice width 0.5
        0x05, 0x00,                                           // no log file
        0x02, 0x02, 0x00, 0x00, 0x00,                         // log file name ""
        0x02, 0x02, 0x00, 0x00, 0x00,                         // format file name ""
    };
    EXPECT_EQ(dataOf(archive), expected);
    REP::ConfigControllerC again;
    EXPECT_DOUBLE_EQ(again.GetConfigModel()->GetDistanceLimit(), 0.25) << "read back";
    EXPECT_DOUBLE_EQ(again.GetConfigModel()->GetSliceWidth(), 0.5);
}

TEST_F(RefPlaneArchiveTest, TheTaskAndPlaneAreKeptBetweenRuns)
{
    {
        REP::GPS::RefPlaneModelC model;
        EXPECT_EQ(model.GetTask(), 0u) << "no record: the defaults";
        EXPECT_EQ(model.GetPlaneMode(), 1u);
        model.SetPlaneMode(0);
    }
    CPI::ConfigSetArchiveC archive(10035, 1);
    const std::vector<unsigned char> expected = {
        0x09, 0x00, 0x00, 0x00, 0x00, // task 0
        0x09, 0x00, 0x00, 0x00, 0x00, // plane mode 0
        0x02, 0x02, 0x00, 0x00, 0x00, // plane id ""
    };
    EXPECT_EQ(dataOf(archive), expected);
    unsigned long version = 0;
    EXPECT_TRUE(archive.GetVersionNumber(&version));
    EXPECT_EQ(version, 1u);

    // A plane id longer than the archive's string limit is not read into
    // the model's buffer: the model keeps its empty id.
    {
        CPI::ConfigSetArchiveC longer(10035, 1, 1);
        const std::u16string id(600, u'x');
        longer << 0ul << 1ul << id.c_str();
        ASSERT_TRUE(longer.Store());
    }
    REP::GPS::RefPlaneModelC model;
    EXPECT_EQ(model.GetPlaneMode(), 1u);
    EXPECT_TRUE(model.GetPlaneId().IsEmpty());
}

TEST_F(RefPlaneArchiveTest, TheEditScreenKeepsItsPageAsOneByte)
{
    StoreDefinitionPoints();
    auto stored = NewPlane(u"Wall");
    ASSERT_TRUE(stored->StorePlane());
    m_cursor.reset();
    const ODM::DbFeatureRefC plane = stored->GetPlaneRef();
    auto* editor = new REP::PlaneNewEditTabbedControllerC(m_job, &plane);
    OpenScreen(editor);
    ASSERT_TRUE(editor->SelectPage(REP::PlaneNewEditTabbedControllerC::PAGE_ORIGIN));
    Press({GUI::KEY_ESC});
    CPI::TemporaryArchiveC archive(10035, 4);
    EXPECT_EQ(dataOf(archive), (std::vector<unsigned char>{0x04, 0x02})) << "page 2";

    auto* again = new REP::PlaneNewEditTabbedControllerC(m_job, &plane);
    OpenScreen(again);
    EXPECT_EQ(again->GetActivePage(), REP::PlaneNewEditTabbedControllerC::PAGE_ORIGIN) << "reopened on it";
    Press({GUI::KEY_ESC});
    auto* fresh = new REP::PlaneNewEditTabbedControllerC(m_job, nullptr);
    OpenScreen(fresh);
    EXPECT_EQ(fresh->GetActivePage(), REP::PlaneNewEditTabbedControllerC::PAGE_GENERAL) << "a new plane: general";
}

} // namespace
