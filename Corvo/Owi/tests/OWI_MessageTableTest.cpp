// The message table's vocabulary (which request selects which slot and
// message id), its answers while no output message class is available, and
// the records it removes from the port configuration store.
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "OwiTestSupport.h"

#include <gtest/gtest.h>

namespace OWI {
namespace {

using namespace CPI;

constexpr unsigned char PORT = 1;

// A request at rate code 4 (every second).
MsgRequestT request(bool binary, unsigned char msgClass, unsigned char subClass, const char* code = "")
{
    return TEST::MsgRequestBuilderC(msgClass, subClass).binary(binary).code(code).rate(4);
}

// Member order carries the setup: the store's path is built from dir, the port needs the
// container, and the table needs the port. Reordering them would use a member before it is
// constructed.
class MessageTableTest : public testing::Test {
protected:
    // The constructor body runs after all the members exist, so the port and the table are built
    // while the container has no store set. The destructor body clears the pointer again before
    // any member is destroyed.
    MessageTableTest() { container.setConfigStore(&store); }
    ~MessageTableTest() override { container.setConfigStore(nullptr); }

    TEST::RamDiskT disk;
    TestSupport::TempDir dir;
    ConfigC store{(dir.path() / "owi.ffg").string()};
    SubControllerContainerC container;
    TEST::NullWriterC writer;
    // The port gets a null reader, so these tests look at result codes, flags and stored records
    // instead of sent bytes.
    SubControllerC port{container, nullptr, writer, PORT};
    MessageTableC table{port};
};

TEST(MessageTableSlotsTest, RequestsSelectSlotsAndMessageIds)
{
    struct CaseT {
        MsgRequestT request;
        int slot;
        unsigned msgId;
    };
    // The binary flag is part of the key: 250/2 gives slot 0 with id 129 as binary, but slot 21
    // with id 130 as text. The class 0 rows differ in their code, so RTD lands in slot 27 and the
    // unknown XYZ gives -1.
    const CaseT cases[] = {
        {request(1, 250, 2), 0, 129},   {request(0, 250, 2), 21, 130},  {request(1, 250, 160), 1, 0},
        {request(0, 5, 0), 23, 0},      {request(1, 6, 0), 3, 0},       {request(0, 13, 0), 31, 3},
        {request(0, 136, 0), 5, 153},   {request(1, 4, 0), 6, 148},     {request(0, 16, 0), 8, 0},
        {request(0, 250, 7), 29, 143},  {request(1, 250, 8), 10, 144},  {request(1, 0, 0, "RTD"), 27, 154},
        {request(0, 0, 0, "MSG"), 32, 156}, {request(1, 0, 0, "RTP"), 33, 155},
        {request(1, 0, 0, "XYZ"), -1, 0}, {request(1, 250, 3), -1, 0}, {request(1, 241, 0), -1, 0},
    };
    for (const CaseT& c : cases) {
        unsigned char msgId = 0;
        EXPECT_EQ(MessageTableC::findOutputSlot(c.request, &msgId), c.slot)
            << int(c.request.msgClass) << "/" << int(c.request.subClass) << " " << c.request.code;
        // The id is compared only when a slot was found; the 0 in the -1 rows is a filler.
        if (c.slot >= 0) {
            EXPECT_EQ(msgId, c.msgId) << int(c.request.msgClass) << "/" << int(c.request.subClass);
        }
    }

    struct NmeaT {
        unsigned sentence;
        int slot;
        unsigned msgId;
    };
    // Slots do not follow the sentence numbers: 17 gives slot 53, while 18 gives 43. Numbers
    // without a slot, such as 7, give -1.
    for (const NmeaT& c : {NmeaT{5, 42, 131}, NmeaT{9, 47, 1}, NmeaT{16, 52, 140}, NmeaT{17, 53, 141},
                           NmeaT{18, 43, 132}, NmeaT{7, -1, 0}, NmeaT{15, -1, 0}, NmeaT{1, -1, 0}}) {
        unsigned char msgId = 0;
        EXPECT_EQ(MessageTableC::findNmeaSlot(static_cast<unsigned char>(c.sentence), &msgId), c.slot) << c.sentence;
        if (c.slot >= 0) {
            EXPECT_EQ(msgId, c.msgId) << c.sentence;
        }
    }
    EXPECT_EQ(MessageTableC::findConfiguredNmeaSlot(12), 46);
    EXPECT_EQ(MessageTableC::findConfiguredNmeaSlot(11), -1);
}

TEST_F(MessageTableTest, AnswersWithoutOutputClasses)
{
    // A slot whose message class the table was not given.
    MessageTableC bare{port, {}};
    // The two failures differ: 250/2 resolves to slot 0 but this table was given no class to fill
    // it, while 250/200 below is not a known request even for the fixture's table.
    EXPECT_EQ(bare.configureOutput(request(1, 250, 2), true), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(table.configureOutput(request(1, 250, 200), true), RESULT_UNKNOWN);
    NmeaRequestT nmea = TEST::nmeaRequest("", 3, 4);
    EXPECT_EQ(table.configureNmeaOutput(nmea, true), RESULT_OUT_OF_RANGE) << "passes its check, has no slot";
    nmea.sentence = 9;
    EXPECT_EQ(table.configureNmeaOutput(nmea, false), RESULT_DONE) << "the NMEA sentences have their classes";
    nmea.rate = RATE_OFF;
    EXPECT_EQ(table.removeNmeaOutput(nmea), RESULT_DONE);
    UsrRequestT usr;
    usr.rate = 200;
    EXPECT_EQ(table.setUserDefinedOutput(usr), RESULT_NOT_AVAILABLE);
    usr.rate = 0;
    // Rate 0 succeeds although no definition was ever set, and the getter below still finds none.
    EXPECT_EQ(table.setUserDefinedOutput(usr), RESULT_DONE);
    EXPECT_FALSE(table.getUserDefinedDefinition(true, 1, usr));

    // Nothing was stored for the requests that could not be carried out.
    unsigned char handle = 0;
    MsgRequestT stored;
    EXPECT_EQ(store.readFirstOutputRecord(PORT, handle, stored), RC_NA);

    // The terminal's request sets the session flag; its removal clears it.
    EXPECT_EQ(table.configureOutput(request(1, 241, 0), true), RESULT_DONE);
    EXPECT_TRUE(port.isTerminalSession());
    EXPECT_EQ(table.removeRequestedOutput(request(1, 241, 0)), RESULT_DONE);
    EXPECT_FALSE(port.isTerminalSession());
}

TEST_F(MessageTableTest, RemovingOutputsDeletesTheirRecords)
{
    const MsgRequestT position = request(1, 250, 2);
    // The records go straight into the store and no output is configured, so the removals below
    // must work from the stored records alone.
    ASSERT_EQ(store.storeOutputRecord(PORT, 0, position), RC_OK);
    ASSERT_EQ(store.storeOutputRecord(PORT, 21, request(0, 250, 2)), RC_OK);
    NmeaRequestT zda = TEST::nmeaRequest("ZDA", 9, 4);
    ASSERT_EQ(store.storeNmeaRecord(PORT, 47, zda), RC_OK);
    // The same request is stored under a second slot. Removal goes by the slot its sentence
    // selects, so sentence 9 deletes the record in slot 47 and leaves this one in 42.
    ASSERT_EQ(store.storeNmeaRecord(PORT, 42, zda), RC_OK);

    EXPECT_EQ(table.removeRequestedOutput(request(1, 250, 200)), RESULT_UNKNOWN);
    EXPECT_EQ(table.removeRequestedOutput(position), RESULT_DONE);
    unsigned char handle = 0;
    MsgRequestT left;
    ASSERT_EQ(store.readFirstOutputRecord(PORT, handle, left), RC_OK);
    EXPECT_EQ(left.binary, 0) << "the text form's record stays";
    EXPECT_EQ(store.readNextOutputRecord(handle, left), RC_NA);
    // A read that began with RC_OK is ended even after the next record came back as RC_NA; a first
    // read that finds nothing is not ended.
    EXPECT_EQ(store.endRead(handle), RC_OK);

    zda.sentence = 9;
    EXPECT_EQ(table.removeNmeaOutput(zda), RESULT_DONE);
    NmeaRequestT nmeaLeft;
    ASSERT_EQ(store.readFirstNmeaRecord(PORT, handle, nmeaLeft), RC_OK) << "slot 42 stays";
    EXPECT_EQ(store.endRead(handle), RC_OK);
    // This rate widens the removal to the whole port: the sentence is still 9, but the record in
    // slot 42 goes too.
    zda.rate = RATE_OFF_PORT;
    EXPECT_EQ(table.removeNmeaOutput(zda), RESULT_DONE);
    EXPECT_EQ(store.readFirstNmeaRecord(PORT, handle, nmeaLeft), RC_NA);

    // Only the text record of slot 21 is left by now, so removing the text group leaves the port
    // without output records.
    table.removeOutputs(MessageTableC::GROUP_TEXT);
    EXPECT_EQ(store.readFirstOutputRecord(PORT, handle, left), RC_NA);
}

} // namespace
} // namespace OWI
