// Export job and ASCII input items: records written by hand from their
// layouts, the port-use rule between them, and activation, which replaces
// their kind of data interface on the serial ports.
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_ExportJobConfig.h"
#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfItemTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace CCF;
using CCF::TEST::Bytes;
using CCF::TEST::recordImageOf;

// Appends exactly field bytes: the text first, then zeros. "Temp" in a field of 20 gives 4 letters
// and 16 zeros; a text of 20 or more characters is cut there and gets no terminator.
void serviceConfigAppendText(Bytes& bytes, const char* text, size_t field)
{
    for (size_t i = 0; i < field; ++i) {
        bytes.push_back(i < std::strlen(text) ? static_cast<unsigned char>(text[i]) : 0);
    }
}

ExportJobConfigItemC jobOn(unsigned char port, bool active = true)
{
    ExportJobConfigItemC item;
    item.setActive(active);
    item.setPort(port);
    return item;
}

TEST(ExportJobConfig, RecordHoldsOneItemAndMoreAreRefused)
{
    ExportJobConfigC empty;
    // An item without jobs still writes six bytes. One active job on port 3 changes bytes 2, 3 and
    // 5 from 0, 0, 0 to 1, 1, 3.
    EXPECT_EQ(recordImageOf(empty), (Bytes{0, 1, 0, 0, 1, 0}));

    ExportJobConfigC item;
    item.getItems().push_back(jobOn(3));
    const Bytes golden{0, 1, 1, 1, 1, 3};
    EXPECT_EQ(recordImageOf(item), golden);

    ExportJobConfigC back;
    // An inactive job on port 1 is already held, so the job that is read has to land at index 1
    // and leave index 0 alone.
    back.getItems().push_back(jobOn(1, false));
    // Byte 3 is 7 where the writer puts 1, and the job must still read as active.
    ASSERT_EQ(back.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record({0, 1, 1, 7, 1, 3}).data()),
              CPI::RC_OK);
    ASSERT_EQ(back.getItems().size(), 2u); // appended as read
    EXPECT_TRUE(back.getItems()[1].isActive());
    EXPECT_EQ(back.getItems()[1].getPort(), 3);
    // The record itself takes six bytes, yet a stated length of 7 is refused: the minimum is
    // larger than this record.
    EXPECT_EQ(back.deserializeFromBuffer(7, golden.data()), CPI::RC_IVPARAM);
    EXPECT_EQ(back.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record({0, 2, 0}).data()), CPI::RC_NOTOK);

    // Two jobs can be held in memory but not written. Their ports differ, so their number alone
    // causes both refusals below.
    item.getItems().push_back(jobOn(4));
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    EXPECT_EQ(item.serialize2Buffer(length, buffer), CPI::RC_IVPARAM);
    // The consistency check also looks at the current sets, so a configurator has to exist by now;
    // the record calls above do without one.
    CCF::TEST::ItemTestBedT bed;
    EXPECT_EQ(item.checkConsistency(), CPI::RC_NOTOK);
}

// Six leading bytes, then four patterns of 43 bytes: active flag 1, label 20, expression 20, and
// two closing bytes. That makes 6 + 4 * 43 = 178. The last 1 in the opening list is already the
// active flag of the first pattern, and the resize adds the three unused patterns as zeros.
Bytes asciiRecord()
{
    Bytes bytes{0, 1, 1, 2, 5, 4, 1};
    serviceConfigAppendText(bytes, "Temp", 20);
    serviceConfigAppendText(bytes, "T=([0-9.]+)", 20);
    bytes.insert(bytes.end(), {1, 7});
    bytes.resize(bytes.size() + 3 * 43);
    return bytes;
}

TEST(AsciiInputConfig, RecordAndCountsBeyondFour)
{
    AsciiInputConfigC item;
    item.setEnabled(true);
    item.setPort(2);
    item.setTrigger(5);
    // Patterns are numbered from 1, so this one fills the first slot of the record.
    item.setPattern(1, true, "Temp", "T=([0-9.]+)", true, 7);
    const Bytes golden = asciiRecord();
    ASSERT_EQ(golden.size(), AsciiInputConfigC::SERIAL_SIZE);
    EXPECT_EQ(recordImageOf(item), golden);

    Bytes six = CCF::TEST::record(golden);
    six[5] = 6; // four patterns are read all the same
    six[6] = 9; // any non-zero byte is true
    AsciiInputConfigC back;
    ASSERT_EQ(back.deserializeFromBuffer(CONFIG_BUFFER_SIZE, six.data()), CPI::RC_OK);
    // Writing normalises both altered bytes: the count 6 goes out as 4 and the flag 9 as 1, so the
    // image equals golden again.
    EXPECT_EQ(recordImageOf(back), golden);
    EXPECT_STREQ(back.getPattern(1).regex, "T=([0-9.]+)");

    EXPECT_EQ(back.deserializeFromBuffer(AsciiInputConfigC::ROOM - 1, six.data()), CPI::RC_IVPARAM);
    six[1] = 2;
    EXPECT_EQ(back.deserializeFromBuffer(CONFIG_BUFFER_SIZE, six.data()), CPI::RC_NOTOK);
    unsigned char buffer[AsciiInputConfigC::ROOM];
    unsigned short length = AsciiInputConfigC::ROOM - 1;
    EXPECT_EQ(item.serialize2Buffer(length, buffer), CPI::RC_IVPARAM);

    // Thirty characters go into a field of 20: 19 are kept and the last byte is left for the
    // terminator.
    item.setPattern(2, true, "a label of thirty characters!!", "x", false, 0);
    EXPECT_STREQ(item.getPattern(2).label, "a label of thirty c");
}

TEST(ServiceConfig, ExportJobAndAsciiInputKeepOffEachOthersPort)
{
    CCF::TEST::ItemTestBedT bed;
    AsciiInputConfigC ascii;
    ascii.setEnabled(true);
    ascii.setPort(2);
    // The port claim has to be in the current set first, because the checks below compare a
    // candidate item with what is active there.
    ASSERT_EQ(ascii.activate(CCF::TEST::activeProxy(bed), false), CPI::RC_OK);
    EXPECT_EQ(bed.configurator.m_user.IsPortUsed(2), AsciiInputConfigC::PORT_USE_BIT);

    ExportJobConfigC jobs;
    jobs.getItems().push_back(jobOn(2));
    // The job collides on port 2 before it was ever activated. Moved to port 3 it passes, and its
    // activation claims that port for the reverse check.
    EXPECT_EQ(jobs.checkConsistency(), CPI::RC_NOTOK);
    jobs.getItems().front().setPort(3);
    ASSERT_EQ(jobs.activate(CCF::TEST::activeProxy(bed), false), CPI::RC_OK);

    ascii.setPort(3);
    EXPECT_EQ(ascii.checkConsistency(), CPI::RC_NOTOK);
    // The port stays at 3, which the active job still holds; a disabled input passes because it
    // claims nothing.
    ascii.setEnabled(false);
    EXPECT_EQ(ascii.checkConsistency(), CPI::RC_OK);
    // An inactive job claims no port.
    jobs.getItems().front().setActive(false);
    EXPECT_EQ(jobs.IsPortUsed(3), 0u);
}

TEST(ServiceConfig, ActivationReplacesTheInterfacesOfItsKind)
{
    CCF::TEST::ItemTestBedT bed;
    ExportJobConfigC jobs;
    jobs.getItems().push_back(jobOn(3));
    // Activation without a proxy goes through to the interface controller, so its result can be
    // read from the test bed.
    ASSERT_EQ(jobs.activate(false), CPI::RC_OK);
    ASSERT_EQ(bed.interfaces.onPorts(ExportJobConfigC::INTERFACE_KIND).size(), 1u);
    EXPECT_EQ(bed.interfaces.onPorts(ExportJobConfigC::INTERFACE_KIND)[0].first, 3);

    jobs.getItems().front().setPort(4);
    ASSERT_EQ(jobs.activate(false), CPI::RC_OK);
    // The count stays at 1 because the interface on port 3 is removed before the one on port 4 is
    // looked for; without that step both would be listed.
    ASSERT_EQ(bed.interfaces.onPorts(ExportJobConfigC::INTERFACE_KIND).size(), 1u);
    EXPECT_EQ(bed.interfaces.onPorts(ExportJobConfigC::INTERFACE_KIND)[0].first, 4);

    AsciiInputConfigC ascii;
    ascii.setEnabled(true);
    ascii.setPort(1);
    ascii.setTrigger(2);
    ascii.setPattern(3, true, "Depth", "D([0-9]+)", false, 4);
    ascii.setPattern(4, false, "Off", "O", false, 0);
    ASSERT_EQ(ascii.activate(false), CPI::RC_OK);
    auto inputs = bed.interfaces.onPorts(AsciiInputConfigC::INTERFACE_KIND);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].first, 1);
    // The cast rests on the kind filter above: what activation attaches under this kind is an
    // ASCII input controller.
    auto* input = static_cast<CDV::ASC::AsciiInputControllerC*>(inputs[0].second);
    EXPECT_EQ(input->getPort(), 1);
    EXPECT_STREQ(input->getLabel(3), "Depth");
    // Pattern 4 was set but is inactive, so the controller has no label for it.
    EXPECT_EQ(input->getLabel(4), nullptr);
    EXPECT_EQ(bed.interfaces.onPorts(ExportJobConfigC::INTERFACE_KIND).size(), 1u); // the other kind stays

    // Enabled without an active pattern: the old input goes, none comes.
    ascii.getPattern(3).active = false;
    // This deletes the controller that input points to, so input must not be used from here on.
    ASSERT_EQ(ascii.activate(false), CPI::RC_OK);
    EXPECT_TRUE(bed.interfaces.onPorts(AsciiInputConfigC::INTERFACE_KIND).empty());
}

TEST(ServiceConfig, FailedAttachmentIsReportedAndTheSetKeepsItsItem)
{
    CCF::TEST::ItemTestBedT bed;
    bed.interfaces.attachFails = true;
    ExportJobConfigC jobs;
    jobs.getItems().push_back(jobOn(3));
    EXPECT_EQ(jobs.activate(false), CPI::RC_NOTOK);
    EXPECT_TRUE(bed.interfaces.onPorts(ExportJobConfigC::INTERFACE_KIND).empty());
    // A fresh item filled from the current set shows whether the failed activation was stored
    // there; no job may appear.
    ExportJobConfigC current;
    ASSERT_EQ(current.get(), CPI::RC_OK);
    EXPECT_TRUE(current.getItems().empty());

    AsciiInputConfigC ascii;
    ascii.setEnabled(true);
    ascii.setPattern(1, true, "A", "A", false, 0);
    EXPECT_EQ(ascii.activate(false), CPI::RC_NOTOK);

    // An expression that does not compile is refused, not dropped silently.
    bed.interfaces.attachFails = false;
    // The expression has an unclosed group and bracket. Attachment works again by now, so
    // RC_IVPARAM can come only from the expression, while the failed attachment above gave
    // RC_NOTOK.
    ascii.setPattern(1, true, "A", "([", false, 0);
    EXPECT_EQ(ascii.activate(false), CPI::RC_IVPARAM);
    EXPECT_TRUE(bed.interfaces.onPorts(AsciiInputConfigC::INTERFACE_KIND).empty());
}

} // namespace
