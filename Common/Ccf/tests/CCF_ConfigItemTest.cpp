// Items against golden records written by hand from their layouts, and the
// typed template's get/activate protocol on a test configurator.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigSetConfig.h"
#include "Ccf/CCF_ConfigSetVersion.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfRecordImage.h"
#include "CcfTestConfigurator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace CCF;
using Bytes = CCF::TEST::RecordBytesT;
using CCF::TEST::recordImageOf;

// Appends exactly count two-byte units, low byte first, with zero units once the text has ended.
// "Roads" with 17 gives 34 bytes: 5 letters, then 12 zero units. The high byte is always 0, so the
// text must be plain ASCII, and a text of 17 or more letters would lose its terminator.
void appendWide(Bytes& bytes, const char* text, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char c = i < std::strlen(text) ? static_cast<unsigned char>(text[i]) : 0;
        bytes.push_back(c);
        bytes.push_back(0);
    }
}

TEST(ConfigItemLayout, ItemsEqualTheirGoldenRecordsAndReadThemBack)
{
    CCF::TEST::TestRootT root;
    CCF::TEST::TestConfiguratorC configurator;

    TimeConfigC time;
    time.setTimeZone(0x0115);
    // The zone follows the two format bytes low byte first, so 0x0115 becomes 0x15, 0x01. Both of
    // its bytes are non-zero and differ, so a swapped order would show.
    EXPECT_EQ(recordImageOf(time), (Bytes{0, 1, 0x15, 0x01}));
    TimeConfigC timeBack;
    ASSERT_EQ(timeBack.deserializeFromBuffer(4, Bytes{0, 1, 0x15, 0x01}.data()), CPI::RC_OK);
    EXPECT_EQ(timeBack.getTimeZone(), 0x0115);
    // Only the second format byte differs from the accepted record. This item refuses it, unlike
    // the name item further down, which ignores it and succeeds.
    EXPECT_EQ(timeBack.deserializeFromBuffer(4, Bytes{0, 2, 0, 0}.data()), CPI::RC_NOTOK);
    EXPECT_EQ(TimeConfigC().getTimeZone(), 16);

    ConfigSetConfigC selection;
    selection.setName(u"Roads");
    Bytes golden{0, 1};
    appendWide(golden, "Roads", 17);
    // 2 format bytes plus 17 units of 2 bytes: 2 + 34 = 36.
    ASSERT_EQ(golden.size(), 36u);
    EXPECT_EQ(recordImageOf(selection), golden);
    ConfigSetConfigC selectionBack;
    Bytes record = golden;
    // The call below claims CONFIG_BUFFER_SIZE bytes, so the vector must really own that many.
    // Resizing fills the rest with zeros.
    record.resize(CONFIG_BUFFER_SIZE);
    ASSERT_EQ(selectionBack.deserializeFromBuffer(CONFIG_BUFFER_SIZE, record.data()), CPI::RC_OK);
    EXPECT_EQ(std::u16string(selectionBack.getName()), u"Roads");
    record[1] = 2; // another format leaves the name alone and still succeeds
    ConfigSetConfigC untouched;
    untouched.setName(u"Keep");
    EXPECT_EQ(untouched.deserializeFromBuffer(CONFIG_BUFFER_SIZE, record.data()), CPI::RC_OK);
    EXPECT_EQ(std::u16string(untouched.getName()), u"Keep");

    InfoConfigC info;
    info.setName(u"Site A");
    info.setDescription(u"North");
    info.setCreatorText(u"Ann");
    info.setTimeStamp(1.5); // 0x3FF8000000000000
    info.setSetKind(InfoConfigC::SET_USER_DEFAULT);
    info.setConfigCreator(7); // replaced by the running user set's creator, 0
    Bytes infoGolden{0, 3};
    appendWide(infoGolden, "Site A", 17);
    appendWide(infoGolden, "North", 17);
    appendWide(infoGolden, "Ann", 17);
    // The double is expected low byte first, so the two non-zero bytes of the value, 0x3F and
    // 0xF8, come last.
    for (unsigned char b : {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}) {
        infoGolden.push_back(b);
    }
    infoGolden.push_back(2);
    infoGolden.push_back(0);
    // 2 format bytes, three texts of 34 and the 8-byte time stamp make 112. The set kind is
    // therefore at offset 112 and the creator at 113, 114 bytes in all.
    ASSERT_EQ(infoGolden.size(), 114u);
    EXPECT_EQ(recordImageOf(info), infoGolden);
    InfoConfigC infoBack;
    infoGolden.resize(CONFIG_BUFFER_SIZE);
    ASSERT_EQ(infoBack.deserializeFromBuffer(CONFIG_BUFFER_SIZE, infoGolden.data()), CPI::RC_OK);
    EXPECT_EQ(std::u16string(infoBack.getName()), u"Site A");
    EXPECT_EQ(std::u16string(infoBack.getCreatorText()), u"Ann");
    EXPECT_EQ(infoBack.getTimeStamp(), 1.5);
    EXPECT_EQ(infoBack.getSetKind(), 2);

    // Older formats: 1 lacks set kind and creator, 2 the creator.
    infoGolden[1] = 1;
    // The 9 sits where format 3 keeps the set kind, so a reader that wrongly used it in format 1
    // would give 9. As infoBack still holds kind 2 from the read before, the 0 also proves that a
    // missing field is reset and not left over.
    infoGolden[112] = 9;
    ASSERT_EQ(infoBack.deserializeFromBuffer(CONFIG_BUFFER_SIZE, infoGolden.data()), CPI::RC_OK);
    EXPECT_EQ(infoBack.getSetKind(), 0);
    EXPECT_EQ(infoBack.getConfigCreator(), 0);
    infoGolden[0] = 1;
    EXPECT_EQ(infoBack.deserializeFromBuffer(CONFIG_BUFFER_SIZE, infoGolden.data()), CPI::RC_NOTOK);

    // The room an item asks for is more than its record takes: 919 bytes are refused for a record
    // of 114, and 63 for one of 36. A caller must not size its buffer by the record length.
    unsigned short tooSmall = 919;
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    EXPECT_EQ(info.serialize2Buffer(tooSmall, buffer), CPI::RC_IVPARAM);
    tooSmall = 63;
    EXPECT_EQ(selection.serialize2Buffer(tooSmall, buffer), CPI::RC_IVPARAM);

    ConfigSetVersionC version(0, 1);
    unsigned short length = 2;
    ASSERT_EQ(version.serialize2Buffer(length, buffer), CPI::RC_OK);
    EXPECT_EQ(Bytes(buffer, buffer + length), (Bytes{0, 1}));
    // For the version record two bytes are exactly enough, and one is refused.
    length = 1;
    EXPECT_EQ(version.serialize2Buffer(length, buffer), CPI::RC_IVPARAM);
}

TEST(ConfigItemLayout, InfoItemsOrderByWideName)
{
    InfoConfigC a;
    InfoConfigC b;
    a.setName(u"Alpha");
    b.setName(u"Beta");
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // An item must not be less than itself, since sorting needs a strict order.
    EXPECT_FALSE(a < a);
}

class ConfigTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The system file has to exist before a test starts, because the direct store writes into
        // it. The recorder is attached only afterwards, so nothing from this save is counted.
        EXPECT_EQ(configurator.m_system.save(), CPI::RC_OK);
        configurator.getNewConfigSubject()->attach(&recorder);
    }
    void TearDown() override { recorder.detach(); }

    // Reads the zone from the file itself and not through an item, so a test can tell what is
    // stored from what is merely in force. It opens the file anew on each call.
    unsigned short storedZone()
    {
        CDT::SimpleIndexedFileC file(root.ramDisk("System/system.ffg").c_str());
        EXPECT_EQ(file.open(), CPI::RC_OK);
        unsigned char buffer[16];
        unsigned short length = sizeof buffer;
        EXPECT_EQ(file.read(TimeConfigC::ID, length, buffer), CPI::RC_OK);
        EXPECT_EQ(file.close(), CPI::RC_OK);
        // The zone is in bytes 2 and 3, low byte first: a stored 20 is {0, 1, 20, 0} and gives 20
        // | 0 << 8.
        return static_cast<unsigned short>(buffer[2] | buffer[3] << 8);
    }

    // Members are built in this order and destroyed in reverse, so the directory outlives the
    // configurator that works in it.
    CCF::TEST::TestRootT root;
    CCF::TEST::TestConfiguratorC configurator;
    CCF::TEST::RecorderC recorder;
};

TEST_F(ConfigTemplateTest, ActivationWritesTheCurrentSetStoresAndAnnounces)
{
    TimeConfigC time;
    time.setTimeZone(20);
    ASSERT_EQ(time.activate(true), CPI::RC_OK);

    TimeConfigC current;
    ASSERT_EQ(current.get(), CPI::RC_OK);
    EXPECT_EQ(current.getTimeZone(), 20);
    EXPECT_EQ(storedZone(), 20);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].first, TimeConfigC::ID);

    // With the direct store off the set changes and is announced, the file lags.
    configurator.enableDirectUserConfigStore(false);
    time.setTimeZone(21);
    // Passing false keeps the activation quiet: the count stays at the one event from above, while
    // the file still holds 20.
    ASSERT_EQ(time.activate(false), CPI::RC_OK);
    EXPECT_EQ(storedZone(), 20);
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(ConfigTemplateTest, RefusedActivationRestoresTheOldValuesAndAnnouncesOnce)
{
    TimeConfigC time;
    time.setTimeZone(20);
    // Sets the value to fall back to without an event, so the single event counted below belongs
    // to the refused activation.
    ASSERT_EQ(time.activate(false), CPI::RC_OK);

    TimeConfigC refused;
    refused.setTimeZone(300); // beyond the zone table
    EXPECT_EQ(refused.activate(true), CPI::RC_IVPARAM);

    TimeConfigC current;
    EXPECT_EQ(current.get(), CPI::RC_OK);
    EXPECT_EQ(current.getTimeZone(), 20);
    EXPECT_EQ(storedZone(), 20);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].first, TimeConfigC::ID);
}

TEST_F(ConfigTemplateTest, ARestoreThatFailsTooEndsWithoutRetrying)
{
    // The current set itself holds a value the system refuses.
    TimeConfigC broken;
    broken.setTimeZone(300);
    ConfigSetProxyPtrT active;
    configurator.getActiveConfigSetProxy(active);
    // Activating into a proxy accepts the 300 that a plain activation refuses. This is how the
    // current set gets a value that cannot be restored.
    ASSERT_EQ(broken.activate(active, true), CPI::RC_OK);

    TimeConfigC refused;
    refused.setTimeZone(301);
    // The result differs from the RC_IVPARAM of a refusal that was rolled back: it tells the
    // caller that the old value could not be put back either.
    EXPECT_EQ(refused.activate(true), CPI::RC_SET_INCOMPL);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ConfigTemplateTest, FailingDirectStoreIsReportedButTheItemIsApplied)
{
    std::filesystem::remove(root.ramDisk("System/system.ffg"));
    TimeConfigC time;
    time.setTimeZone(22);
    // An error here does not mean that nothing changed: the zone is 22 and one event went out,
    // only the file is missing.
    EXPECT_EQ(time.activate(true), CPI::RC_NOTOK);
    TimeConfigC current;
    EXPECT_EQ(current.get(), CPI::RC_OK);
    EXPECT_EQ(current.getTimeZone(), 22);
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(ConfigTemplateTest, ProxiesAndMasterCopies)
{
    ConfigSetProxyPtrT active;
    configurator.getActiveConfigSetProxy(active);

    ConfigSetProxyPtrT fresh;
    configurator.createConfigSetProxy(fresh);
    TimeConfigC time;
    time.setTimeZone(5);
    ASSERT_EQ(time.activate(fresh, true), CPI::RC_OK); // never announced, never stored
    EXPECT_TRUE(recorder.events.empty());
    TimeConfigC fromProxy;
    ASSERT_EQ(fromProxy.get(fresh), CPI::RC_OK);
    EXPECT_EQ(fromProxy.getTimeZone(), 5);
    TimeConfigC fromCurrent;
    EXPECT_EQ(fromCurrent.get(), CPI::RC_OK);
    // The fresh proxy has sets of its own: its 5 leaves the current zone at the default of 16.
    EXPECT_EQ(fromCurrent.getTimeZone(), 16);

    // The proxy of the running configuration answers RC_NA to these calls, whatever the argument.
    // A fresh proxy allows them but answers RC_NOTOK when the info item or the set type is
    // unusable.
    EXPECT_EQ(active->getActive(), CPI::RC_NA);
    EXPECT_EQ(active->setActive(CommonConfigSetProxyC::CCF_CONFIG_SET_ALL), CPI::RC_NA);
    EXPECT_EQ(active->load(nullptr), CPI::RC_NA);
    EXPECT_EQ(fresh->load(CommonConfigSetProxyC::CCF_CONFIG_SET_USER, nullptr), CPI::RC_NOTOK);
    EXPECT_EQ(fresh->load(CommonConfigSetProxyC::CCF_CONFIG_SET_ALL, nullptr), CPI::RC_NOTOK);
    EXPECT_EQ(fresh->setActive(static_cast<CommonConfigSetProxyC::CCF_COMMON_CONFIG_SET_TYPE>(3)), CPI::RC_NOTOK);
    EXPECT_TRUE(recorder.events.empty());
}

} // namespace
