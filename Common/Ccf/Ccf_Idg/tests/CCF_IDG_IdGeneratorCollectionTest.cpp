// The identifier template collection on a real RAM-disk directory, with a
// real data controller holding the categories' live generators.
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdCollectionController.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using CCF::IDG::IdCollectionControllerC;
using CCF::IDG::IdGeneratorCollectionC;
using CDT::IDG::IdGeneratorC;
using Bytes = std::vector<unsigned char>;

// Null pointers leave out the attributes not wanted. The buffer holds 16 characters and the
// terminator.
std::u16string currentText(IdGeneratorC& generator)
{
    char16_t id[17] = {};
    generator.GetIdGeneratorAttributes(id, nullptr, nullptr, nullptr, nullptr);
    return id;
}

std::u16string latestOf(IdGeneratorC& generator)
{
    char16_t id[17] = {};
    generator.GetLatestOriginalId(id);
    return id;
}

std::u16string nextOf(IdGeneratorC* generator)
{
    char16_t id[17] = {};
    (void)generator->GetNextId(id, nullptr); // the id handed out is what the tests compare
    return id;
}

// Writes ASCII as two-byte units, low byte first, and pads with zeros up to count: 'P' becomes
// 0x50, 0x00.
void appendWide(Bytes& bytes, const char* text, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char c = i < std::char_traits<char>::length(text) ? static_cast<unsigned char>(text[i]) : 0;
        bytes.push_back(c);
        bytes.push_back(0);
    }
}

// Low byte first, so 0xFFFFFFFB (-5) becomes FB FF FF FF.
void appendWord(Bytes& bytes, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<unsigned char>(word >> shift));
    }
}

// Runs the collection through its controller, so start, connection and stop happen in the order
// the collection needs.
class IdTemplateCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file must exist before connect(), which makes the built-in templates current only if
        // it is available.
        controller.init(BSS::TSK::StartModeT{});
        controller.connect(&datController);
    }
    void TearDown() override { controller.stop(BSS::TSK::StopModeT{}); }

    IdGeneratorCollectionC& collection() { return *controller.getIdGeneratorCollection(); }
    std::string filePath() const { return root.ramDisk("System/IdTempl.idg"); }
    // The file's record in `slot`, read while the collection has it closed.
    Bytes storedRecord(unsigned short slot)
    {
        // Stopping saves the current templates first, so the bytes read below include live
        // progress.
        controller.stop(BSS::TSK::StopModeT{});
        CDT::SimpleIndexedFileC file(filePath().c_str());
        EXPECT_EQ(file.open(), CPI::RC_OK);
        unsigned char buffer[256] = {};
        // Room in the buffer before the read, length of the record after it: 1 for the mark, 92
        // for a template.
        unsigned short length = sizeof buffer;
        const long rc = file.read(slot, length, buffer);
        EXPECT_EQ(file.close(), CPI::RC_OK);
        // Opens the collection again for the rest of the test. No second connect() is needed,
        // since the data controller and the current handles are kept.
        controller.init(BSS::TSK::StartModeT{});
        return rc == CPI::RC_OK ? Bytes(buffer, buffer + length) : Bytes{};
    }

    // Declared first and so destroyed last: the directory outlives the controllers that work in
    // it.
    CCF::TEST::TestRootT root;
    CDT::DatControllerC datController;
    IdCollectionControllerC controller;
};

TEST_F(IdTemplateCollectionTest, FreshRamDiskGetsTheBuiltInTemplates)
{
    EXPECT_TRUE(std::filesystem::exists(filePath()));
    IdGeneratorC generator;
    EXPECT_EQ(collection().First(&generator), 1);
    EXPECT_EQ(collection().Next(1, &generator), 2);
    // Only two templates exist, so the walk ends with -1 behind handle 2.
    EXPECT_EQ(collection().Next(2, &generator), -1);
    EXPECT_EQ(collection().First(nullptr), -1);
    EXPECT_EQ(storedRecord(0), Bytes{IdGeneratorCollectionC::VALID_MARK});

    // The built-in templates cannot be deleted; others can.
    EXPECT_TRUE(collection().Delete(1));
    // True although nothing is removed; the walk at the end of the test shows that handles 1 and 2
    // are still there.
    EXPECT_TRUE(collection().Delete(2));
    // The lowest free slot is taken, which is 3 behind the two built-in templates.
    EXPECT_EQ(collection().CreateNew(u"X1", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0), 3);
    EXPECT_TRUE(collection().Delete(3));
    EXPECT_EQ(collection().First(&generator), 1);
    EXPECT_EQ(collection().Next(1, &generator), 2);
    EXPECT_EQ(collection().Next(2, &generator), -1);
}

// Follows one template through creation, lookup by unique id, the stored bytes, a restart and a
// copy. A negative step and a cursor other than zero show that both survive the record format.
TEST_F(IdTemplateCollectionTest, TemplateRecordBytesAndReadBack)
{
    const long handle = collection().CreateNew(u"P0010", CPI::ID_INC_NUMERIC, -5, CPI::ID_MODE_RUNNING, 3);
    ASSERT_EQ(handle, 3);
    IdGeneratorC read;
    ASSERT_TRUE(collection().GetAt(handle, &read));
    unsigned long unique[2] = {};
    read.GetUniqueGeneratorId(unique);
    EXPECT_EQ(collection().GetHandle(unique), handle);
    // Differs in the first word only, so a lookup that compared just the second would wrongly
    // succeed.
    const unsigned long unknown[2] = {unique[0] + 1, unique[1]};
    EXPECT_EQ(collection().GetHandle(unknown), -1);

    // Built by hand from the expected layout, not with the collection's own encoder, so a changed
    // field order or width shows up: 34 + 34 + 6 * 4 = 92 bytes.
    Bytes golden;
    appendWide(golden, "P0010", 17); // template text
    appendWide(golden, "P0010", 17); // latest original id
    appendWord(golden, 1);           // numeric
    appendWord(golden, 0xFFFFFFFB);  // -5
    appendWord(golden, 3);           // cursor in the first byte
    appendWord(golden, 0);           // running
    appendWord(golden, static_cast<uint32_t>(unique[0]));
    appendWord(golden, static_cast<uint32_t>(unique[1]));
    ASSERT_EQ(golden.size(), 92u);
    EXPECT_EQ(storedRecord(static_cast<unsigned short>(handle)), golden);

    // Reopened, not rebuilt: the template is still there, as it was given.
    IdGeneratorC back;
    ASSERT_TRUE(collection().GetAt(handle, &back));
    char16_t text[17] = {};
    CPI::eIdTemplateIncType type{};
    long increment = 0;
    unsigned char cursor = 0;
    // Starts with a value other than the expected one, so the check below fails if the mode is not
    // filled in.
    CPI::eIdTemplateMode mode = CPI::ID_MODE_INDIVIDUAL;
    back.GetIdGeneratorAttributes(text, &type, &increment, &cursor, &mode);
    EXPECT_EQ(std::u16string(text), u"P0010");
    EXPECT_EQ(type, CPI::ID_INC_NUMERIC);
    EXPECT_EQ(increment, -5);
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(mode, CPI::ID_MODE_RUNNING);
    unsigned long backUnique[2] = {};
    back.GetUniqueGeneratorId(backUnique);
    EXPECT_EQ(backUnique[0], unique[0]);
    EXPECT_EQ(backUnique[1], unique[1]);

    // A template read from another handle or written back keeps its bytes.
    IdGeneratorC copy;
    ASSERT_EQ(collection().CreateNew(back), 4); // with a unique id of its own
    // Only the unique id sets the copy apart, because createNew() gives each new template its own.
    ASSERT_NE(storedRecord(4), golden);
    // SetAt() writes the unique id of the generator it is given, so slot 4 now holds the same
    // bytes as slot 3.
    ASSERT_TRUE(collection().SetAt(4, back));
    Bytes again = storedRecord(4);
    EXPECT_EQ(again, golden);
    EXPECT_FALSE(collection().SetAt(49, back)); // no template there
    EXPECT_FALSE(collection().GetAt(49, &copy));
    // Cut to 16 bits this would be 4464; the handle is refused before that can happen.
    EXPECT_FALSE(collection().GetAt(70000, &copy));
}

// Changes the mark to a wrong value to force a rebuild, then fills the new file to its last slot.
TEST_F(IdTemplateCollectionTest, ForeignFileIsReplacedAndAFullFileRefusesMore)
{
    // The collection has to let go of the file before the test opens it directly.
    controller.stop(BSS::TSK::StopModeT{});
    {
        CDT::SimpleIndexedFileC file(filePath().c_str());
        ASSERT_EQ(file.open(), CPI::RC_OK);
        const unsigned char foreign = 4;
        // Any byte but 3 will do; init() compares the mark for equality.
        ASSERT_EQ(file.update(0, 1, &foreign), CPI::RC_OK);
        EXPECT_EQ(file.close(), CPI::RC_OK);
    }
    controller.init(BSS::TSK::StartModeT{});
    EXPECT_EQ(storedRecord(0), Bytes{IdGeneratorCollectionC::VALID_MARK});

    // Starting at 3 shows that the rebuilt file holds just the two built-in templates. The 47
    // created here use up slots 3 to 49.
    for (long expected = 3; expected <= 49; ++expected) {
        ASSERT_EQ(collection().CreateNew(u"L1", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0), expected);
    }
    EXPECT_EQ(collection().CreateNew(u"L1", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0), -1);
}

// Keeps each notification as a pair of event and parameter, so a test can check both number and
// content.
class RecorderC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

// Moves templates between categories and checks where the progress is found each time: in the live
// generator, in a template read while current, and in the file after leaving it or stopping.
TEST_F(IdTemplateCollectionTest, CurrentTemplatesFollowTheCategoriesProgress)
{
    const CPI::eIdTemplateCategory categories[] = {CPI::ID_CAT_SURVEY_POINTS, CPI::ID_CAT_AUTO_POINTS,
                                                   CPI::ID_CAT_AUXILIARY_POINTS, CPI::ID_CAT_LINES,
                                                   CPI::ID_CAT_AREAS};
    const long builtIn[] = {1, 2, 1, 1, 1};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(collection().GetHandleCurrentObjects(categories[c]), builtIn[c]);
        EXPECT_EQ(datController.GetIdGeneratorSubject(categories[c]) != nullptr, true);
    }

    const long handle = collection().CreateNew(u"A100", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0);
    RecorderC recorder;
    // Attached after connect(), so the start-up notifications are not recorded and exactly one is
    // expected below.
    datController.GetIdGeneratorSubject(CPI::ID_CAT_SURVEY_POINTS)->attach(&recorder);
    ASSERT_EQ(collection().SetCurrent(handle, CPI::ID_CAT_SURVEY_POINTS), CPI::RC_OK);
    EXPECT_EQ(recorder.events, (std::vector<std::pair<unsigned short, unsigned long>>{{0, handle}}));
    IdGeneratorC* live = datController.getCurrentIdGenerator(CPI::ID_CAT_SURVEY_POINTS);
    // Survey points count on from the template's text, so the first id is A101 and not A100. Only
    // automatic points may hand out the text itself.
    EXPECT_EQ(nextOf(live), u"A101");
    EXPECT_EQ(nextOf(live), u"A102");

    // The template read while current carries the live progress.
    IdGeneratorC present;
    ASSERT_TRUE(collection().GetAt(handle, &present));
    // The file still holds the record as created; A102 comes from the synchronisation with the
    // live generator.
    EXPECT_EQ(latestOf(present), u"A102");
    long currentHandle = 0;
    IdGeneratorC copy;
    collection().GetCurrent(CPI::ID_CAT_SURVEY_POINTS, &copy, &currentHandle);
    EXPECT_EQ(currentHandle, handle);
    // The live generator's own text has moved on with the ids handed out.
    EXPECT_EQ(currentText(copy), u"A102");

    // Leaving the template writes the progress into the file; the automatic
    // points then go on from where the series stands.
    ASSERT_EQ(collection().SetCurrent(1, CPI::ID_CAT_SURVEY_POINTS), CPI::RC_OK);
    // The latest id A102 was saved when survey points went back to handle 1. It differs from the
    // template's text, so the series goes on with A103.
    ASSERT_EQ(collection().SetCurrent(handle, CPI::ID_CAT_AUTO_POINTS), CPI::RC_OK);
    EXPECT_EQ(nextOf(datController.getCurrentIdGenerator(CPI::ID_CAT_AUTO_POINTS)), u"A103");

    // A template whose series has not moved hands out its own id once.
    const long fresh = collection().CreateNew(u"K7", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0);
    ASSERT_EQ(collection().SetCurrent(fresh, CPI::ID_CAT_AUTO_POINTS), CPI::RC_OK);
    IdGeneratorC* autoPoints = datController.getCurrentIdGenerator(CPI::ID_CAT_AUTO_POINTS);
    // Here latest id and text are equal, so K7 comes out once before counting begins.
    EXPECT_EQ(nextOf(autoPoints), u"K7");
    EXPECT_EQ(nextOf(autoPoints), u"K8");

    // The stop writes the progress into the file (latest original id at 34).
    const Bytes stored = storedRecord(static_cast<unsigned short>(fresh));
    ASSERT_EQ(stored.size(), 92u);
    // The first text takes 17 * 2 = 34 bytes, so the latest id starts there. K8 was the last id
    // handed out, and the zero unit behind it ends the text.
    EXPECT_EQ(Bytes(stored.begin() + 34, stored.begin() + 40), (Bytes{'K', 0, '8', 0, 0, 0}));
    EXPECT_EQ(collection().SetCurrent(40, CPI::ID_CAT_LINES), CPI::RC_NOTOK); // no such template
    // The failed call leaves the category with the template it had.
    EXPECT_EQ(collection().GetHandleCurrentObjects(CPI::ID_CAT_LINES), 1);
    // The recorder ends with this function, while the subject lives on in the fixture and must not
    // keep a pointer to it.
    datController.GetIdGeneratorSubject(CPI::ID_CAT_SURVEY_POINTS)->detach(&recorder);
}

// Tries cursors on both sides of the limit. Creation accepts them all; the refusal comes when the
// record is read.
TEST_F(IdTemplateCollectionTest, ARecordWhoseCursorLiesBeyondTheIdIsNotReadAsATemplate)
{
    // The record keeps the cursor it is given; only one within the id's 16
    // characters (16: behind the last one) reads back as a template.
    const struct {
        unsigned char cursor;
        bool read;
    } cases[] = {{16, true}, {17, false}, {255, false}};
    for (const auto& c : cases) {
        const long handle = collection().CreateNew(u"P0010", CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, c.cursor);
        // Creation succeeds even for cursors 17 and 255, so the failures below come from reading.
        ASSERT_GT(handle, 2);
        IdGeneratorC read;
        // A recognisable text in the generator beforehand, so that "left as it was" can be told
        // from "cleared".
        ASSERT_TRUE(read.SetNewId(u"Q5"));
        EXPECT_EQ(collection().GetAt(handle, &read), c.read) << int(c.cursor);
        // A generator the record cannot fill is left as it was.
        EXPECT_EQ(currentText(read), c.read ? u"P0010" : u"Q5") << int(c.cursor);
        EXPECT_EQ(collection().SetCurrent(handle, CPI::ID_CAT_LINES), c.read ? CPI::RC_OK : CPI::RC_NOTOK)
            << int(c.cursor);
        // After a refusal Lines still has handle 1, the one it got from connect() or from the end
        // of the previous round.
        EXPECT_EQ(collection().GetHandleCurrentObjects(CPI::ID_CAT_LINES), c.read ? handle : 1) << int(c.cursor);
        // Puts Lines back on handle 1, so each case starts from the same state.
        ASSERT_EQ(collection().SetCurrent(1, CPI::ID_CAT_LINES), CPI::RC_OK);
    }
}

// Checks that time mode goes with the handle: template 2 gives ids that begin with the instrument
// id, template 1 does not.
TEST_F(IdTemplateCollectionTest, HandleTwoGivesTimeAndDateIdsOfTheInstrument)
{
    collection().setIntrumentId(u"AB12");
    IdGeneratorC timeTemplate;
    ASSERT_TRUE(collection().GetAt(2, &timeTemplate));
    char16_t id[17] = {};
    ASSERT_TRUE(timeTemplate.GetNextId(id, nullptr));
    EXPECT_EQ(std::u16string(id).substr(0, 4), u"AB12");
    // The instrument id takes 4 of the 16 characters; the rest fills the id to its full length.
    EXPECT_EQ(std::u16string(id).size(), 16u);
    IdGeneratorC running;
    ASSERT_TRUE(collection().GetAt(1, &running));
    running.GetCurrentRunningId(id, nullptr);
    // The buffer still held the 16 characters from above, so an empty text shows that it was
    // written. The built-in running template has no text of its own.
    EXPECT_EQ(std::u16string(id), u"");
}

} // namespace
