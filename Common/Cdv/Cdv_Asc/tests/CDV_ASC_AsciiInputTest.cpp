/*
 * Runs the ASCII input from end to end: text written to the fixture's line passes through the
 * port, the line processor and the device data controller, and comes back as an announcement to an
 * observer. Tests set their patterns first, then create the observer and only then connect the
 * reader, so that no announcement is missed. Because announcements arrive asynchronously, each
 * test that sends text waits for a count before it looks at the records. The last test calls the
 * line processor directly, without a port.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputController.h"
#include "Cdv/Cdv_Asc/CDV_ASC_StdProc.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>
#include <vector>

namespace CDV::ASC {
namespace {

// Keeps each announcement with the record the device data controller holds
// at that moment.
class AnnouncementsC : public BSS::TSK::ObserverC {
public:
    explicit AnnouncementsC(DeviceDataControllerC& data) : m_data(data) { attach(data.getAsciiInputSubject()); }
    ~AnnouncementsC() override { detach(); }

    struct SeenT {
        unsigned short port;
        unsigned long value;
        AsciiInputDataT record;
    };
    // Reads the record back during the announcement itself, because the controller's copy changes
    // with the next matching slot. The record is fetched before the lock is taken, so the mutex
    // covers only the list.
    void update(unsigned short event, unsigned long param) override
    {
        SeenT seen{event, param, {}};
        m_data.getAsciiInputData(seen.record);
        std::lock_guard lock(m_mutex);
        m_seen.push_back(seen);
        m_changed.notify_all();
    }
    // The predicate is tested before the first wait, so announcements that came earlier count too.
    // False means the bound ran out.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_seen.size() >= count; });
    }
    // Returns a copy, so the test can go through it without the lock while further announcements
    // may still arrive.
    std::vector<SeenT> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    DeviceDataControllerC& m_data;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SeenT> m_seen;
};

class AsciiInputTest : public CDV::COM::TEST::SerialLineFixture {
protected:
    void SetUp() override
    {
        SerialLineFixture::SetUp();
        m_input = std::make_unique<AsciiInputControllerC>(PORT_NO, &m_data);
    }
    // The input controller was given the fixture's port as its reader, so it goes before the
    // fixture takes its own parts down.
    void TearDown() override
    {
        m_input.reset();
        SerialLineFixture::TearDown();
    }
    long pattern(unsigned char slot, const char* regex, const char* label, bool withLabel, unsigned char value)
    {
        return m_input->SetRegex(slot, const_cast<char*>(regex), const_cast<char*>(label), withLabel, value);
    }

    // Declared before m_input, which keeps its address, and so destroyed after it.
    DeviceDataControllerC m_data;
    std::unique_ptr<AsciiInputControllerC> m_input;
};

TEST_F(AsciiInputTest, AMatchingLineIsReportedLabelledWithItsSlotsValue)
{
    ASSERT_EQ(CPI::RC_OK, pattern(1, "T=[0-9]+", "TMP", true, 7));
    AnnouncementsC announcements(m_data);
    m_input->setReader(m_port.get());
    // The line without a match is sent first: if it were reported, it would be in the list before
    // the awaited one, and the count of one would fail.
    m_pty.write("P=1013\r\nT=21.5\r\n");
    ASSERT_TRUE(announcements.waitFor(1));
    const auto seen = announcements.seen();
    ASSERT_EQ(1u, seen.size()) << "the line without a match is not reported";
    EXPECT_EQ(PORT_NO, seen[0].port);
    EXPECT_EQ(7u, seen[0].value);
    EXPECT_STREQ("@TMP@T=21.5", seen[0].record.text[0]);
    EXPECT_EQ(1, seen[0].record.anyMatch);
    EXPECT_EQ(PORT_NO, seen[0].record.source);
    EXPECT_GT(seen[0].record.time.getTotalMs(), 0) << "stamped with the time of reception";
}

TEST_F(AsciiInputTest, EachMatchingSlotAnnouncesTheLineWithTheEarlierSlotsKept)
{
    // For "D 12.5m", slot 1 matches at the line start, slot 3 finds "5m" at the end and slot 4
    // fails, which leaves two announcements in slot order.
    ASSERT_EQ(CPI::RC_OK, pattern(1, "^D", "", false, 1));
    ASSERT_EQ(CPI::RC_OK, pattern(3, "[0-9]+m$", "DST", true, 3));
    ASSERT_EQ(CPI::RC_OK, pattern(4, "^X", "", false, 4));
    AnnouncementsC announcements(m_data);
    m_input->setReader(m_port.get());
    m_pty.write("D 12.5m\n");
    ASSERT_TRUE(announcements.waitFor(2));
    const auto seen = announcements.seen();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(1u, seen[0].value);
    EXPECT_EQ(3u, seen[1].value);
    const AsciiInputDataT& second = seen[1].record;
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0}),
              (std::vector<int>{second.matched[0], second.matched[1], second.matched[2], second.matched[3]}));
    EXPECT_STREQ("D 12.5m", second.text[0]);
    EXPECT_STREQ("@DST@D 12.5m", second.text[2]);
}

// The line decoder keeps the last 255 bytes of a line, its line end
// included.
TEST_F(AsciiInputTest, AnOverlongLineIsJudgedByItsLastBytes)
{
    ASSERT_EQ(CPI::RC_OK, pattern(2, "^y+$", "", false, 2));
    AnnouncementsC announcements(m_data);
    m_input->setReader(m_port.get());
    // Of these 402 bytes the last 255 are kept, which are 253 times y, CR and LF. The pattern is
    // anchored at both ends, so it matches only if all the x are gone and the line end is
    // stripped.
    m_pty.write(std::string(100, 'x') + std::string(300, 'y') + "\r\n");
    ASSERT_TRUE(announcements.waitFor(1));
    EXPECT_EQ(std::string(253, 'y'), announcements.seen()[0].record.text[1]);
}

TEST_F(AsciiInputTest, SlotsOutsideOneToFourAndBrokenPatternsAreRefused)
{
    EXPECT_EQ(CPI::RC_IVPARAM, pattern(0, "a", "", false, 0));
    EXPECT_EQ(CPI::RC_IVPARAM, pattern(5, "a", "", false, 0));
    EXPECT_EQ(CPI::RC_IVPARAM, pattern(1, "a**", "", false, 0));
    EXPECT_EQ(nullptr, m_input->getLabel(1)) << "the slot stays unused";
    EXPECT_EQ(CPI::RC_OK, pattern(1, "a", "A label longer than twenty", true, 0));
    // Exactly 20 characters, the last one a space: the label field holds 21 bytes with its closing
    // zero.
    EXPECT_STREQ("A label longer than ", m_input->getLabel(1));
    EXPECT_EQ(CPI::RC_OK, m_input->SetTrigger(9));
    EXPECT_EQ(CPI::RC_OK, m_input->SetNMEAReply(4, 1));
    EXPECT_EQ(CPI::RC_IVPARAM, m_input->SetNMEAReply(5, 1));
}

// The line processor itself keeps to its four slots, whoever calls it.
TEST(StdProcTest, SlotsOutsideOneToFourAreRefusedWithoutTouchingTheOthers)
{
    // No data controller is needed, since no line is processed here.
    StdProcC proc(0, nullptr);
    for (unsigned char slot : {1, 4}) {
        EXPECT_TRUE(proc.setSlot(slot, "a", "in range", true, slot)) << int(slot);
    }
    // The numbers just outside the range, and the largest an unsigned char can hold.
    for (unsigned char slot : {0, 5, 255}) {
        EXPECT_FALSE(proc.setSlot(slot, "b", "outside", true, slot)) << int(slot);
        EXPECT_EQ(nullptr, proc.getLabel(slot)) << int(slot);
    }
    EXPECT_STREQ("in range", proc.getLabel(1));
    EXPECT_STREQ("in range", proc.getLabel(4));
    EXPECT_EQ(nullptr, proc.getLabel(2));
}

} // namespace
} // namespace CDV::ASC
