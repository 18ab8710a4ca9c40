// The identifier-generator item: its record, and its activation making the
// remembered templates of the configurator's collection current.
#include "Ccf/CCF_IdGeneratorConfig.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdCollectionController.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfTestConfigurator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace CCF;
using Bytes = std::vector<unsigned char>;

TEST(IdGeneratorConfig, GoldenRecordAndRoundTrip)
{
    TEST::TestRootT root;
    TEST::TestConfiguratorC configurator;
    IdGeneratorConfigC item;
    // All eight bytes differ, so a swapped byte or word would show up in the golden record.
    const unsigned long survey[2] = {0x04030201, 0x08070605};
    const unsigned long areas[2] = {0xA0B0C0D0, 0x00000011};
    item.SetUniqueIdSurveyPoint(survey);
    item.SetUniqueIdAreas(areas);
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    // The length goes in as the buffer's capacity and comes back as the number of bytes written.
    unsigned short length = sizeof buffer;
    ASSERT_EQ(item.serialize2Buffer(length, buffer), CPI::RC_OK);
    // Two leading bytes are followed by five 8-byte ids, each as two little-endian words. Survey
    // points take bytes 2 to 9, the three unset ids stay zero up to byte 33, and areas fill 34 to
    // 41.
    Bytes golden{0, 3, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    golden.resize(2 + 4 * 8, 0); // auto points, auxiliary points, lines
    golden.insert(golden.end(), {0xD0, 0xC0, 0xB0, 0xA0, 0x11, 0, 0, 0});
    ASSERT_EQ(golden.size(), 42u);
    EXPECT_EQ(Bytes(buffer, buffer + length), golden);

    IdGeneratorConfigC back;
    ASSERT_EQ(back.deserializeFromBuffer(length, buffer), CPI::RC_OK);
    unsigned long id[2] = {};
    back.GetUniqueIdSurveyPoint(id);
    EXPECT_EQ(id[0], survey[0]);
    EXPECT_EQ(id[1], survey[1]);
    back.GetUniqueIdAreas(id);
    EXPECT_EQ(id[0], areas[0]);
    EXPECT_EQ(id[1], areas[1]);
    back.GetUniqueIdLines(id);
    // Ids that were not set come back as zero; the OR is zero only if both words are.
    EXPECT_EQ(id[0] | id[1], 0u);

    // Capacity is checked against more than the record needs: 63 is refused although the record
    // takes 42 bytes.
    unsigned short small = 63;
    EXPECT_EQ(item.serialize2Buffer(small, buffer), CPI::RC_IVPARAM);
    EXPECT_EQ(back.deserializeFromBuffer(41, buffer), CPI::RC_IVPARAM); // cut short
    // A changed second byte gives a different code from a wrong length, so the two failures can be
    // told apart.
    buffer[1] = 1;
    EXPECT_EQ(back.deserializeFromBuffer(length, buffer), CPI::RC_NOTOK);
}

// Runs the id collection controller around each test and gives activation a user set file to write
// to.
class IdGeneratorConfigActivationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controller is initialised before the data controller is connected, and both happen
        // before a test touches the collection.
        configurator.getIdCollectionController()->init(BSS::TSK::StartModeT{});
        configurator.getIdCollectionController()->connect(&datController);
        // A user set file to store the activated item in.
        ASSERT_EQ(configurator.m_user.save(), CPI::RC_OK);
        // The set must have been saved before it can be loaded by name; the first test later reads
        // this same file directly.
        ASSERT_EQ(configurator.m_user.load("SafeConfig"), CPI::RC_OK);
    }
    void TearDown() override { configurator.getIdCollectionController()->stop(BSS::TSK::StopModeT{}); }
    IDG::IdGeneratorCollectionC& collection() { return *configurator.getIdGeneratorCollection(); }

    TEST::TestRootT root;
    // Its address is handed to the id controller in SetUp, so it is declared before the
    // configurator and outlives it.
    CDT::DatControllerC datController;
    TEST::TestConfiguratorC configurator;
};

TEST_F(IdGeneratorConfigActivationTest, RememberedTemplatesBecomeCurrentAndUnknownOnesGiveWay)
{
    const long lines = collection().CreateNew(u"L1", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0);
    const long other = collection().CreateNew(u"Q1", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0);
    CDT::IDG::IdGeneratorC generator;
    ASSERT_TRUE(collection().GetAt(lines, &generator));
    unsigned long linesId[2] = {};
    generator.GetUniqueGeneratorId(linesId);
    // These categories are moved to Q1 first, so that a fallback to a default handle is visible as
    // a change.
    for (auto category : {CPI::ID_CAT_SURVEY_POINTS, CPI::ID_CAT_AUTO_POINTS, CPI::ID_CAT_AREAS}) {
        ASSERT_EQ(collection().SetCurrent(other, category), CPI::RC_OK);
    }

    IdGeneratorConfigC item;
    item.SetUniqueIdLines(linesId);
    // This id matches no template. That is not an error: the category falls back to its default
    // and the activation still succeeds.
    const unsigned long gone[2] = {1, 2};
    item.SetUniqueIdAreas(gone);
    ASSERT_EQ(item.activate(false), CPI::RC_OK);
    // Indexed by category value. Handles 1 and 2 are the defaults for categories whose id is zero
    // or unknown; the remembered lines template is kept, and Q1 is current nowhere.
    const long expected[] = {1, 2, 1, lines, 1};
    for (int c = 0; c < CPI::ID_CATEGORY_COUNT; ++c) {
        EXPECT_EQ(collection().GetHandleCurrentObjects(static_cast<CPI::eIdTemplateCategory>(c)), expected[c]) << c;
    }

    // The activation stored the item in the user set's file, slot 11.
    CDT::SimpleIndexedFileC file(root.ramDisk("Config/SafeConfig.ffg").c_str());
    ASSERT_EQ(file.open(), CPI::RC_OK);
    unsigned char stored[CONFIG_BUFFER_SIZE] = {};
    unsigned short length = sizeof stored;
    ASSERT_EQ(file.read(IdGeneratorConfigC::ID - 2000, length, stored), CPI::RC_OK);
    IdGeneratorConfigC back;
    ASSERT_EQ(back.deserializeFromBuffer(length, stored), CPI::RC_OK);
    unsigned long id[2] = {};
    back.GetUniqueIdLines(id);
    EXPECT_EQ(id[0], linesId[0]);
    EXPECT_EQ(id[1], linesId[1]);
}

TEST_F(IdGeneratorConfigActivationTest, ARememberedTemplateThatCannotBeReadFailsTheActivation)
{
    // A record whose cursor lies beyond the id holds no template.
    const long broken = collection().CreateNew(u"L1", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 17);
    // Handles 1 and 2 serve as defaults, so the broken template has to be a different one for the
    // test to mean anything.
    ASSERT_GT(broken, 2);
    // The controller is stopped before the test opens the template file itself, and started again
    // once the block below has closed it.
    configurator.getIdCollectionController()->stop(BSS::TSK::StopModeT{});
    unsigned char record[IDG::IdGeneratorCollectionC::RECORD_SIZE] = {};
    {
        CDT::SimpleIndexedFileC file(root.ramDisk("System/IdTempl.idg").c_str());
        ASSERT_EQ(file.open(), CPI::RC_OK);
        unsigned short length = sizeof record;
        ASSERT_EQ(file.read(static_cast<unsigned short>(broken), length, record), CPI::RC_OK);
        EXPECT_EQ(file.close(), CPI::RC_OK);
    }
    configurator.getIdCollectionController()->init(BSS::TSK::StartModeT{});
    const auto word = [&record](int at) {
        // The top byte is widened before the shift, since a value of 0x80 or more shifted by 24
        // would not fit a signed int.
        return static_cast<unsigned long>(record[at] | record[at + 1] << 8 | record[at + 2] << 16 |
                                          static_cast<unsigned long>(record[at + 3]) << 24);
    };
    const unsigned long brokenId[2] = {word(84), word(88)}; // the record's unique generator id
    // The id is still found by lookup, so the failure below comes from reading the template and
    // not from an unknown id, which would have succeeded.
    ASSERT_EQ(collection().GetHandle(brokenId), broken);

    IdGeneratorConfigC item;
    item.SetUniqueIdLines(brokenId);
    EXPECT_EQ(item.activate(false), CPI::RC_NOTOK);
    // The failed activation leaves lines on the default and does not make the broken template
    // current.
    EXPECT_EQ(collection().GetHandleCurrentObjects(CPI::ID_CAT_LINES), 1);
}

} // namespace
