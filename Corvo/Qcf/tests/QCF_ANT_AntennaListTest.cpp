// The receiver's antenna list on a real list file: the built-in antennas,
// lookup, the default antenna, changes through proxies, the active rover
// and the refusal to remove an active antenna.
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Csc/CSC_SatelliteStatus.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyIterator.h"
#include "Qcf/Qcf_Ant/QCF_ANT_BuiltInAntennas.h"
#include "QcfTestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace {

using namespace QCF::ANT;
using CDT::FIL::AntennaHeaderT;
using CDT::FIL::AntennaT;

// Gives every test a list file in a directory named by the path map, and a proxy collection that
// starts unconnected. Connecting the collection to an empty list fills that list with the 21
// built-in antennas, so most tests connect first. Changes then go in through proxies and are
// checked on the list itself. The status controller of the reference test is connected to the same
// collection, which passes on the antenna it chooses. Whatever is connected has to be disconnected
// before it is destroyed.
class AntennaListTest : public ::testing::Test {
protected:
    AntennaListTest()
    {
        // Only EXPECT is used in this constructor, since the fatal ASSERT macros return from the
        // function in a way a constructor does not allow.
        char path[CDT::FIL::PathMapC::PATH_CAPACITY];
        EXPECT_TRUE(CDT::FIL::PathMapC::getPath(2, 101, path));
        m_directory = path;
        std::filesystem::create_directories(m_directory);
        // The file name is appended without a separator, so the path from getPath has to end in
        // one.
        EXPECT_TRUE(m_list.setup((m_directory + "list.ant").c_str()));
    }
    // Runs before any member is destroyed, while list and collection both still exist. One test
    // never connects the list, so disconnect has to accept that too.
    ~AntennaListTest() override { m_collection.disconnect(&m_list); }

    std::vector<AntennaHeaderT> headers()
    {
        std::vector<AntennaHeaderT> all;
        m_list.getAntennaHeader(all);
        return all;
    }

    // Members are destroyed in reverse order: the collection goes before the task and the list it
    // was given pointers to, and the drive root goes last.
    QCF::TEST::DriveRootT m_root;
    std::string m_directory;
    CDT::FIL::AntennaListC m_list;
    BSS::TSK::CommandTaskC m_task{16, 48};
    AntennaProxyCollectionC m_collection{&m_task};
};

TEST_F(AntennaListTest, EmptyListIsFilledWithTheBuiltInAntennas)
{
    m_collection.connect(&m_list);
    const auto all = headers();
    ASSERT_EQ(all.size(), 21u);
    std::set<int> types;
    for (const AntennaHeaderT& h : all) {
        types.insert(h.type);
        // Creator 1 belongs to the built-in records; a clone carries 0, as the proxy test below
        // checks.
        EXPECT_EQ(h.creator, 1);
        EXPECT_TRUE(h.isAvailablePCCorrection());
    }
    // 21 different whole numbers with 1 as the smallest and 21 as the largest can only be 1 to 21,
    // so no type is missing or doubled.
    EXPECT_EQ(types.size(), 21u);
    EXPECT_EQ(*types.begin(), 1);
    EXPECT_EQ(*types.rbegin(), 21);
    // Filling the list must leave no file of this name behind in the directory.
    EXPECT_FALSE(std::filesystem::exists(m_directory + AntennaProxyCollectionC::BUILT_IN_LIST_NAME));

    AntennaProxyPtrT null = m_collection.findByName(u"ADVNULLANTENNA");
    ASSERT_TRUE(null);
    EXPECT_EQ(null->getAntennaInformation().type, 16);
    EXPECT_STREQ(null->getAntennaInformation().text2, "GPPNULLANTENNA");
    for (const char16_t* name : {BUILT_IN_POLE_ANTENNA, BUILT_IN_TRIPOD_ANTENNA, BUILT_IN_PILLAR_ANTENNA}) {
        EXPECT_TRUE(m_collection.findByName(name));
    }
    AntennaProxyPtrT tripod = m_collection.findByName(BUILT_IN_TRIPOD_ANTENNA);
    ASSERT_NE(tripod->getData(), nullptr);
    EXPECT_FLOAT_EQ(tripod->getData()->getRecord()->offset.height1, 0.36f);
    EXPECT_EQ(tripod->getData()->getRecord()->phaseCenter.variations.elevations, 19);
    // The type 19 antenna is the default.
    EXPECT_EQ(m_collection.getDefault()->getAntennaInformation().type, 19);
}

// Neither case holds type 19, the usual default. In the first, "SX11 Pole" sorts after "AX30 Pole"
// and is still passed over, so the rule is not simply the last name.
TEST_F(AntennaListTest, DefaultFallsBackToTheLastDualFrequencyThenToTheFirst)
{
    struct CaseT {
        const char* file;
        std::set<int> types;
        int defaultType;
    };
    const CaseT cases[] = {
        {"dual.ant", {2, 3, 5, 7}, 5},  // "AX30 Pole" (5) comes after "AX20 Pole" (3)
        {"single.ant", {2, 7}, 2},       // "SX11 Pole" is the first
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.file);
        CDT::FIL::AntennaListC list;
        ASSERT_TRUE(list.setup((m_directory + c.file).c_str()));
        // The list is filled before the collection is connected: an empty one would receive all
        // built-in antennas, type 19 among them, and the fallback would not be reached.
        for (const AntennaT& a : builtInAntennas()) {
            if (c.types.count(a.header.type) != 0) {
                ASSERT_EQ(list.insertAntenna(a, false), CPI::RC_OK);
            }
        }
        AntennaProxyCollectionC collection(&m_task);
        collection.connect(&list);
        ASSERT_TRUE(collection.getDefault());
        EXPECT_EQ(collection.getDefault()->getAntennaInformation().type, c.defaultType);
        collection.disconnect(&list);
    }
}

// As the position engine takes them, the built-in phase centres lie a few
// centimetres above the reference point (L2 below L1) and within a
// millimetre of the antenna's axis; the zero-offset antennas have none.
TEST(BuiltInAntennas, PhaseCentresLieOnTheAxisAboveTheReferencePoint)
{
    for (const AntennaT& a : builtInAntennas()) {
        SCOPED_TRACE("type " + std::to_string(a.header.type));
        POS_ANT_INFO info{};
        CSC::convertAntennaToPosAntenna(a, info);
        ASSERT_NE(info.flags & POS_ANT_PCO_VALID, 0);
        // Offsets are in metres, so the limit of 0.001 is one millimetre either way.
        const float horizontal[4] = {info.l1_pco_e, info.l1_pco_n, info.l2_pco_e, info.l2_pco_n};
        for (float h : horizontal) {
            EXPECT_LE(std::fabs(h), 0.001f);
        }
        // These two types must be exactly zero, hence no tolerance; the limits further down would
        // fail for them.
        if (a.header.type == 15 || a.header.type == 16) {
            EXPECT_EQ(info.l1_pco_up, 0.0f);
            EXPECT_EQ(info.l2_pco_up, 0.0f);
            EXPECT_TRUE(std::all_of(std::begin(horizontal), std::end(horizontal), [](float h) { return h == 0.0f; }));
            continue;
        }
        // L1 has to lie between 4 and 10 cm up, and L2 between 4 cm and the L1 height of the same
        // antenna.
        EXPECT_GT(info.l1_pco_up, 0.04f);
        EXPECT_LT(info.l1_pco_up, 0.10f);
        EXPECT_GT(info.l2_pco_up, 0.04f);
        EXPECT_LT(info.l2_pco_up, info.l1_pco_up);
    }
}

TEST_F(AntennaListTest, ProxiesInsertChangeAndRemove)
{
    m_collection.connect(&m_list);
    AntennaProxyPtrT copy = m_collection.clone(m_collection.findByName(BUILT_IN_POLE_ANTENNA));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isNewAntenna());
    EXPECT_EQ(copy->getData()->getRecord()->header.creator, 0);
    const char16_t name[] = u"Site pole";
    // The end of the array lies behind its terminating zero, so the zero is copied too and cuts
    // off the rest of a longer name.
    std::copy(std::begin(name), std::end(name), copy->getData()->getRecord()->header.name);
    ASSERT_EQ(m_collection.insert(copy), CPI::RC_OK);
    EXPECT_FALSE(copy->isNewAntenna());
    // A successful insert turned the proxy into one for a stored antenna, so a second insert of it
    // is refused and the count stays at 22.
    EXPECT_EQ(m_collection.insert(copy), CPI::RC_NOTOK);
    EXPECT_EQ(headers().size(), 22u);

    // This alters only the record the proxy holds; change() is what carries it into the list, and
    // so the value is read back from the list.
    copy->getData()->getRecord()->offset.height1 = 0.125f;
    ASSERT_EQ(m_collection.change(copy), CPI::RC_OK);
    AntennaT stored;
    ASSERT_EQ(m_list.getAntenna(copy->getAntennaInformation(), stored), CPI::RC_OK);
    EXPECT_FLOAT_EQ(stored.offset.height1, 0.125f);

    ASSERT_EQ(m_collection.remove(copy), CPI::RC_OK);
    EXPECT_EQ(headers().size(), 21u);
    EXPECT_EQ(copy->getData() != nullptr, true); // loaded before: kept
    // The proxy still has its data, yet a clone needs the antenna to be in the list and comes back
    // null.
    AntennaProxyPtrT gone = m_collection.clone(copy);
    EXPECT_FALSE(gone);
}

TEST_F(AntennaListTest, ActiveRoverCannotBeRemoved)
{
    m_collection.connect(&m_list);
    AntennaProxyPtrT rover = m_collection.findByName(BUILT_IN_PILLAR_ANTENNA);
    ASSERT_EQ(m_collection.setActiveRover(rover), CPI::RC_OK);
    EXPECT_EQ(m_collection.remove(rover), AntennaProxyCollectionC::RC_ANT_IN_USE);
    EXPECT_EQ(headers().size(), 21u);

    AntennaT unknown;
    const char16_t name[] = u"Nowhere";
    std::copy(std::begin(name), std::end(name), unknown.header.name);
    // Built by hand from a header that the list does not hold, to reach the not-found result.
    AntennaProxyPtrT missing(new AntennaProxyC(&m_collection, unknown.header));
    EXPECT_EQ(m_collection.setActiveRover(missing), AntennaProxyCollectionC::RC_ANT_NOT_FOUND);
}

TEST_F(AntennaListTest, ChangesWithoutAListAreFatal)
{
    AntennaProxyPtrT proxy(new AntennaProxyC(&m_collection, AntennaHeaderT()));
    // With no list connected the result is RC_FATAL, distinct from the RC_NOTOK of a refused
    // insert.
    EXPECT_EQ(m_collection.insert(proxy), CPI::RC_FATAL);
    EXPECT_EQ(m_collection.change(proxy), CPI::RC_FATAL);
    EXPECT_EQ(m_collection.remove(proxy), CPI::RC_FATAL);
    EXPECT_FALSE(m_collection.getDefault());
}

TEST_F(AntennaListTest, IteratorWalksEveryAntennaOnce)
{
    m_collection.connect(&m_list);
    AntennaProxyIteratorC iterator(&m_collection);
    size_t count = 0;
    std::u16string previous;
    for (AntennaProxyPtrT p = iterator.first(); p; p = iterator.next()) {
        const std::u16string name = p->getAntennaInformation().name;
        // The comparison is strict, so a name met twice would fail as well as one out of order.
        // The first name is compared with an empty string and only has to be non-empty.
        EXPECT_LT(previous, name);
        previous = name;
        ++count;
    }
    EXPECT_EQ(count, 21u);
}

TEST_F(AntennaListTest, ReceivedReferenceParametersChooseTheReferenceAntenna)
{
    m_collection.connect(&m_list);
    // A user antenna with the built-in pole's descriptor but a serial number and set-up of its own.
    AntennaProxyPtrT own = m_collection.clone(m_collection.findByName(BUILT_IN_POLE_ANTENNA));
    ASSERT_TRUE(own);
    AntennaT& record = *own->getData()->getRecord();
    const char16_t name[] = u"ZZ site pole";
    std::copy(std::begin(name), std::end(name), record.header.name);
    // The text and value of the header are what the received serial number and set-up number are
    // matched against.
    std::strcpy(record.header.text, "X1");
    record.header.value = 3;
    ASSERT_EQ(m_collection.insert(own), CPI::RC_OK);

    BSS::TSK::CommandTaskC statusTask(48, 8);
    QSC::STA::CorvoStatusControllerC status(statusTask);
    m_collection.connect(&status);
    POS::REF::init();
    struct CaseT {
        const char* serial;
        uint8_t setup;
        std::u16string chosen;
    };
    const CaseT cases[] = {
        {"X1", 3, u"ZZ site pole"}, // descriptor, serial and set-up all match
        {"X9", 3, u"MX62 Pillar"},  // only the descriptor: its first antenna
    };
    for (const CaseT& c : cases) {
        POS_REF_PARAMETERS received{};
        std::strcpy(received.antenna.szAntName, "ARVMX62         NONE");
        std::strcpy(received.antenna.szAntNo, c.serial);
        received.antenna.setup = c.setup;
        received.station_id = 4711;
        received.rcv_type = 5;
        ASSERT_EQ(POS_REF_NewParameters(received), CPI::RC_OK);
        // A null proxy with code 0 asks for the automatic choice from the parameters just
        // received, so those have to be handed over first.
        ASSERT_EQ(m_collection.setActiveReferenceParameters(AntennaProxyPtrT(), 0), CPI::RC_OK);
        AntennaT reference;
        unsigned char code = 0;
        status.getReferenceParameters(&reference, &code);
        EXPECT_EQ(std::u16string(reference.header.name), c.chosen) << c.serial;
        CSC::RcvdRefParametersT converted;
        ASSERT_EQ(status.getRcvdRefParameters(converted), CPI::RC_OK);
        EXPECT_EQ(code, converted.receiverType); // the received code follows too
    }
    // A chosen antenna and code switch the automatic choice off.
    AntennaProxyPtrT tripod = m_collection.findByName(BUILT_IN_TRIPOD_ANTENNA);
    // The parameters of the last case are still in place, so tripod and code 2 show that the
    // explicit choice wins over them.
    ASSERT_EQ(m_collection.setActiveReferenceParameters(tripod, 2), CPI::RC_OK);
    AntennaT reference;
    unsigned char code = 0;
    status.getReferenceParameters(&reference, &code);
    EXPECT_EQ(std::u16string(reference.header.name), BUILT_IN_TRIPOD_ANTENNA);
    EXPECT_EQ(code, 2);
    // The active reference antenna is protected from removal just as the active rover is.
    EXPECT_EQ(m_collection.remove(tripod), AntennaProxyCollectionC::RC_ANT_IN_USE);
    // The controller is local and dies before the fixture's collection, which must not keep a
    // pointer to it.
    m_collection.disconnect(&status);
}

} // namespace
