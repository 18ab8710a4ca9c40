// The point-message manager on a receiver of its own: a configurator with
// its current set, the firmware's system controller and its NV-RAM. One
// occupation at a time, the reference position deciding its kind, the
// reference requests kept in NV-RAM and applied again after a restart.
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Owi/Nmea/tests/OWI_NMEA_MsgTestSupport.h"
#include "Owi/OWI_ManagerPointMessage.h"
#include "Owi/OWI_MsgPointOccupation.h"
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qcf/tests/QcfTestRoot.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "Owi/tests/OWI_RequestRecorder.h"
#include "OwiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace OWI;
using OWI::TEST::BodyC;

namespace {

// Ids handed to readUserDefData and writeUserDefData. They must match the ids the manager stores
// under, because the tests look at its NV-RAM records directly and also plant records for it to
// restore. The flag block and the request block work as a pair: the flag decides whether the
// request is applied after a restart.
constexpr unsigned char REFERENCE_FLAG_BLOCK = 2;
constexpr unsigned char OCCUPATION_MARK_BLOCK = 3;
constexpr unsigned char REFERENCE_REQUEST_BLOCK = 5;
constexpr unsigned char OCCUPATION_RUNNING_BLOCK = 6;
constexpr double MANAGER_POINT_MESSAGE_DEG = M_PI / 180.0;

// Angles are in radians and the height in metres. coordinateKind keeps its default, so the
// geodetic fields count; the Cartesian test overrides it. The id is copied without a length check
// and must fit pointId with its terminator.
PprRequestT geodeticReference(const char* id, double latitude, double longitude, double height)
{
    PprRequestT request;
    request.binary = 1;
    request.set = 1;
    std::strcpy(request.pointId, id);
    request.accuracyClass = 2;
    request.geodetic[0] = latitude;
    request.geodetic[1] = longitude;
    request.geodetic[2] = height;
    return request;
}

// Only the link kind varies between callers. The other values reappear in the record packed by
// hand in the restart test, so a change here should be compared with it. The 13-character point id
// is longer than 8 on purpose: it shows where the short id is cut.
RtkRequestT rtkReference(unsigned char kind)
{
    RtkRequestT request;
    request.binary = 1;
    request.linkKind = kind;
    request.format = 13;
    request.port = 2;
    request.stationId = 517;
    std::strcpy(request.pointId, "BASE-NORTH-01");
    request.referencePosition[0] = 47.5 * MANAGER_POINT_MESSAGE_DEG;
    request.referencePosition[1] = 9.25 * MANAGER_POINT_MESSAGE_DEG;
    request.referencePosition[2] = 455.125;
    request.accuracyClass = 1;
    request.rates[0] = 4;
    request.rtcm3Option = 3;
    return request;
}

// An occupation run like a remote one whose position the test sets.
class HeldOccupationC : public QSC::SVY::OccupationC {
public:
    // Gives the occupation its position straight through the inherited storePosition, so no
    // measuring has to run before an end or a query.
    void hold(const POS::PositionC& position, const POS::GPSMeasDataC& meas) { storePosition(position, meas); }
};

// Runs the real begin, end and endWithReplies of MsgOccupationBaseC on an occupation the test
// controls. The tests use it directly, without going through the manager, since they need to call
// hold between begin and end.
class HeldPointOccupationC : public MsgOccupationBaseC {
public:
    explicit HeldPointOccupationC(SubControllerContainerC* container) : MsgOccupationBaseC(container) {}
    HeldOccupationC occupation;

protected:
    QSC::SVY::OccupationC& getOccupation() override { return occupation; }
    // Left empty so that beginning and ending switch no devices through this hook.
    void switchDevices(bool) override {}
};

// Stands in for the application side's point store: keeps each point it
// is handed and refuses it on request.
class PointStoreSideC : public BSS::TSK::ObserverC {
public:
    // A copy of the values taken while the point is on offer, so the tests can check them after
    // the exchange is over.
    struct StoredT {
        std::string pointId;
        float value;
        unsigned char flag;
        double latitude;
    };
    // Keeps a reference to the exchange and observes its subject, so the exchange must outlive
    // this object. Tests therefore declare the exchange first.
    explicit PointStoreSideC(CSC::AXC::AblExchangeControllerC& exchange) : m_exchange(exchange)
    {
        attach(&exchange.getXChangeSubject());
    }
    ~PointStoreSideC() override { detach(); }

    void update(unsigned short event, unsigned long) override
    {
        if (event == CSC::AXC::AblExchangeControllerC::EVENT_POINT_OCCUPATION) {
            if (CSC::AXC::ExchangePointOccupationC* point = m_exchange.getPointOccupation()) {
                // The point is recorded before the verdict is given, so a refused point counts in
                // offered just as an accepted one does.
                offered.push_back({point->getPointId(), point->getValue(), point->getFlag(),
                                   point->getPosition().getCoords().getOrd1()});
                // 1 refuses the point and 0 accepts it. The result is set before signalAnswer
                // below, so it is already in the point when the answer goes out.
                point->setResult(refuse ? 1 : 0);
            }
        }
        // Sent for other events too, and also when there is no point, so no exchange is left
        // without an answer from this side.
        m_exchange.signalAnswer(0);
    }

    std::vector<StoredT> offered;
    bool refuse = false;

private:
    CSC::AXC::AblExchangeControllerC& m_exchange;
};

// Everything that stands for the receiver lives for the whole test, while the container and its
// port can be thrown away and rebuilt. A restart is played by resetting the port, replacing the
// container and, where wanted, calling restoreReference.
class ManagerPointMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        POS::CTL::initControl();
        POS::SAT::init();
        m_configurator = std::make_unique<QCF::CorvoConfiguratorC>();
        QCF::USR::CorvoUserConfigSetC* current = nullptr;
        m_configurator->getCorvoConfigSet(current);
        // The set is saved first so that there is a file for the load below, which takes its name
        // from the set's own info.
        ASSERT_EQ(current->save(), CPI::RC_OK);
        CCF::InfoConfigC info;
        current->getInfoConfig(info);
        ASSERT_EQ(current->load(info.getFileName()), CPI::RC_OK);
        QCF::AntennaConfigC antenna;
        // This height comes back as the antenna height of the reference output position;
        // referenceOutput checks for the same 1.75.
        antenna.setStaticHeight({1.75f, true});
        ASSERT_EQ(antenna.activate(false), CPI::RC_OK);
        // NV-RAM is made ready before the container is built, as the manager reads and writes its
        // blocks there.
        m_nvRam.initNvRam(&m_backup, nullptr);
        m_container = makeContainer();
        m_port = std::make_unique<SubControllerC>(*m_container, nullptr, m_writer, 1);
    }
    void TearDown() override
    {
        // The port was built on a reference to the container, so it goes first; NV-RAM is cleaned
        // up last, when no manager is left to use it.
        m_port.reset();
        m_container.reset();
        m_nvRam.cleanup(BSS::TSK::StopModeT{});
    }

    // The interface as it starts after a restart: a new container on the
    // same receiver.
    std::unique_ptr<SubControllerContainerC> makeContainer()
    {
        // The container gets plain pointers to fixture members, which stay the owners. Whatever a
        // new manager knows of an earlier one can come only from what these members kept, above
        // all the NV-RAM blocks.
        auto container = std::make_unique<SubControllerContainerC>();
        container->setConfigurator(m_configurator.get());
        container->setSystemController(&m_system);
        container->setCorvoHardwareController(&m_receiver);
        return container;
    }
    // Looked up on each call so that it follows m_container. A reference kept from here dangles
    // once the container is replaced.
    ManagerPointMessageC& manager() { return m_container->getPointMessageManager(); }
    // A phase-fixed position at 46.75 N, 7.5 E, 612.5 m, as an occupation holds it.
    static void occupiedPosition(POS::PositionC& position, POS::GPSMeasDataC& meas)
    {
        POS_POINT point{};
        point.epoch_time = BSS::TIM::GpsC(2100, 100000);
        point.valid1 = POS_V1_COORDS;
        point.coords = POS_COORDS{{46.75 * MANAGER_POINT_MESSAGE_DEG, 7.5 * MANAGER_POINT_MESSAGE_DEG, 612.5}};
        // This is what the GGA reply later shows as quality 4.
        point.solution = 0x08; // phase fixed
        CSC::convertPointToPositionAndMeas(point, position, &meas);
    }

    // The block's bytes; nullopt when it cannot be read.
    std::optional<std::vector<unsigned char>> block(unsigned char id)
    {
        std::vector<unsigned char> bytes(QSS::HAL::CorvoNvRamControllerC::BLOCK_SIZE);
        // Holds the buffer's room on the way in and the record's length on the way out; the resize
        // below cuts the buffer to it. Comparing the result therefore checks length and content
        // together.
        unsigned short size = static_cast<unsigned short>(bytes.size());
        if (m_nvRam.readUserDefData(id, bytes.data(), &size) != CPI::RC_OK) {
            return std::nullopt;
        }
        bytes.resize(size);
        return bytes;
    }
    // The reference output position's latitude, longitude and height.
    std::vector<double> referenceOutput()
    {
        // Angles come back in radians. An empty vector means that the reference occupation has no
        // output position, which the restart test uses as its sign that nothing was restored.
        ODM::PositionC position;
        float antennaHeight = 0.0f;
        bool vertical = false;
        if (manager().getRefOccupation().getRefOutPosition(position, antennaHeight, vertical) != CPI::RC_OK) {
            return {};
        }
        EXPECT_FLOAT_EQ(antennaHeight, 1.75f);
        const ODM::CoordinatePointC& c = position.getCoords();
        return {c.getOrd1(), c.getOrd2(), c.getOrd3()};
    }

    // Declared as the first member so that its constructor makes sure of the task manager before
    // the other members are built.
    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } m_tasks;
    QCF::TEST::DriveRootT m_root;
    std::unique_ptr<QCF::CorvoConfiguratorC> m_configurator;
    QSC::CorvoSystemControllerC m_system;
    BSS::HAL::FlashBackupC m_backup{nullptr};
    QSS::HAL::HardwareControllerC m_receiver;
    // Bound to the controller inside m_receiver, so it has to be declared after it.
    QSS::HAL::CorvoNvRamControllerC& m_nvRam = *m_receiver.getNvRamController();
    std::unique_ptr<SubControllerContainerC> m_container;
    TEST::NullWriterC m_writer;
    // Declared after the container and the writer it refers to, so that it is also destroyed
    // before them.
    std::unique_ptr<SubControllerC> m_port;
};

} // namespace

TEST_F(ManagerPointMessageTest, OneOccupationRunsAtATimeAndItsMarksFollowIt)
{
    const PoeRequestT end;
    EXPECT_EQ(manager().endOccupation(end), RESULT_REFUSED) << "none runs";
    EXPECT_EQ(manager().queryOccupation(PoqRequestT{}, *m_port), RESULT_REFUSED);

    ASSERT_EQ(manager().beginOccupation(PobRequestT{}, false), RESULT_DONE);
    // Both blocks hold a single byte, 1 while the occupation runs and 0 after its end. They part
    // ways only when a begin is made while restoring, as at the end of this test.
    EXPECT_EQ(block(OCCUPATION_MARK_BLOCK), std::vector<unsigned char>{1});
    EXPECT_EQ(block(OCCUPATION_RUNNING_BLOCK), std::vector<unsigned char>{1});
    EXPECT_TRUE(manager().isOccupationRunning());

    // A second begin is refused and the running occupation goes on.
    EXPECT_EQ(manager().beginOccupation(PobRequestT{}, false), RESULT_REFUSED);
    EXPECT_TRUE(manager().isOccupationRunning());
    EXPECT_EQ(block(OCCUPATION_MARK_BLOCK), std::vector<unsigned char>{1});

    // The fixture sets no exchange controller, so the end succeeds here without a point store
    // being asked.
    EXPECT_EQ(manager().endOccupation(end), RESULT_DONE);
    EXPECT_FALSE(manager().isOccupationRunning());
    EXPECT_EQ(block(OCCUPATION_MARK_BLOCK), std::vector<unsigned char>{0});
    EXPECT_EQ(block(OCCUPATION_RUNNING_BLOCK), std::vector<unsigned char>{0});
    EXPECT_EQ(manager().endOccupation(end), RESULT_REFUSED);

    // A begin while restoring leaves the mark as it is.
    ASSERT_EQ(manager().beginOccupation(PobRequestT{}, true), RESULT_DONE);
    // The mark still holds the 0 from the end above although a new occupation has just begun,
    // which is what the true argument changes.
    EXPECT_EQ(block(OCCUPATION_MARK_BLOCK), std::vector<unsigned char>{0});
}

TEST_F(ManagerPointMessageTest, TheReferencePositionDecidesTheKindOfOccupation)
{
    const QSC::SVY::RefOccupationC& reference = manager().getRefOccupation();
    const PprRequestT set = geodeticReference("PILLAR-7", 46.75 * MANAGER_POINT_MESSAGE_DEG, 7.5 * MANAGER_POINT_MESSAGE_DEG, 612.5);
    ASSERT_EQ(manager().setPostProcessingReference(set, false), RESULT_DONE);
    EXPECT_TRUE(manager().isReferenceSet());
    // Compared exactly: geodetic input is passed on without conversion, so the doubles must come
    // back bit for bit.
    EXPECT_EQ(referenceOutput(), (std::vector<double>{46.75 * MANAGER_POINT_MESSAGE_DEG, 7.5 * MANAGER_POINT_MESSAGE_DEG, 612.5}));
    EXPECT_EQ(block(REFERENCE_FLAG_BLOCK), std::vector<unsigned char>{1});
    ASSERT_TRUE(block(REFERENCE_REQUEST_BLOCK));
    // Length and first byte tell this record from a real-time one, which takes 62 bytes and starts
    // with 147 in the restart test.
    EXPECT_EQ(block(REFERENCE_REQUEST_BLOCK)->size(), 70u);
    EXPECT_EQ(block(REFERENCE_REQUEST_BLOCK)->front(), 175);

    // No real-time input: the occupation is the reference occupation, which
    // a query ends.
    ASSERT_EQ(manager().beginOccupation(PobRequestT{}, false), RESULT_DONE);
    // Attachment is how the test sees which occupation the manager chose: the reference occupation
    // is attached only when it is the one running.
    EXPECT_TRUE(reference.isAttached());
    EXPECT_EQ(manager().queryOccupation(PoqRequestT{}, *m_port), RESULT_DONE);
    EXPECT_FALSE(reference.isAttached());
    EXPECT_FALSE(manager().isOccupationRunning());
    EXPECT_EQ(block(OCCUPATION_MARK_BLOCK), std::vector<unsigned char>{0});

    // Cleared: a point occupation, the reference untouched. The stored
    // request stays; the flag block stops its restore.
    PprRequestT clear;
    // The set field is left at its default, which makes this request clear the reference instead
    // of setting it.
    clear.binary = 1;
    ASSERT_EQ(manager().setPostProcessingReference(clear, false), RESULT_DONE);
    EXPECT_FALSE(manager().isReferenceSet());
    EXPECT_EQ(block(REFERENCE_FLAG_BLOCK), std::vector<unsigned char>{0});
    EXPECT_EQ(block(REFERENCE_REQUEST_BLOCK)->front(), 175);
    ASSERT_EQ(manager().beginOccupation(PobRequestT{}, false), RESULT_DONE);
    EXPECT_FALSE(reference.isAttached());
    EXPECT_TRUE(manager().isOccupationRunning());
    EXPECT_EQ(manager().endOccupation(PoeRequestT{}), RESULT_DONE);
}

TEST_F(ManagerPointMessageTest, CartesianReferenceIsConvertedAndBadOnesAreRefused)
{
    // 0 N 90 E on the ellipsoid, 100 m up: X 0, Y a + 100, Z 0.
    PprRequestT cartesian = geodeticReference("EQ", 0.0, 0.0, 0.0);
    // Selects the Cartesian fields; the zero geodetic values given above are then not used.
    cartesian.coordinateKind = 1;
    cartesian.cartesian[1] = 6378137.0 + 100.0;
    ASSERT_EQ(manager().setPostProcessingReference(cartesian, false), RESULT_DONE);
    const std::vector<double> converted = referenceOutput();
    ASSERT_EQ(converted.size(), 3u);
    // With X and Z zero and Y positive, the latitude is 0, the longitude 90 degrees and the height
    // Y minus the semi-major axis, 6378237 - 6378137 = 100. An angle tolerance of 1e-9 rad is
    // about 6 mm on the ground; the height is held to 0.1 mm.
    EXPECT_NEAR(converted[0], 0.0, 1e-9);
    EXPECT_NEAR(converted[1], 90.0 * MANAGER_POINT_MESSAGE_DEG, 1e-9);
    EXPECT_NEAR(converted[2], 100.0, 1e-4);

    // An accuracy class outside the table sets nothing and keeps the
    // stored request.
    const std::vector<unsigned char> stored = *block(REFERENCE_REQUEST_BLOCK);
    PprRequestT unknownClass = geodeticReference("X", 0.1, 0.1, 1.0);
    // The class is the only thing wrong with this request; the same builder's class 2 is accepted
    // elsewhere.
    unknownClass.accuracyClass = 4;
    EXPECT_EQ(manager().setPostProcessingReference(unknownClass, false), RESULT_REFUSED);
    EXPECT_EQ(block(REFERENCE_REQUEST_BLOCK), stored);
    // Still the longitude of the Cartesian reference, not the 0.1 rad of the refused request.
    EXPECT_NEAR(referenceOutput().at(1), 90.0 * MANAGER_POINT_MESSAGE_DEG, 1e-9);
}

TEST_F(ManagerPointMessageTest, RealTimeReferenceByLinkKind)
{
    struct CaseT {
        unsigned char kind;
        unsigned char result;
        bool referenceSet;
        std::optional<std::vector<unsigned char>> flagBlock;
    };
    // Kinds 2, 10, 12 and 13 leave everything alone; 0 and 3 set the
    // reference; others only store the flag (still clear) and no request.
    const CaseT cases[] = {
        {2, RESULT_DONE, false, std::nullopt},      {10, RESULT_DONE, false, std::nullopt},
        {12, RESULT_DONE, false, std::nullopt},     {13, RESULT_DONE, false, std::nullopt},
        {1, RESULT_DONE, false, std::vector<unsigned char>{0}},
        {3, RESULT_DONE, true, std::vector<unsigned char>{1}},
    };
    // The order of the cases matters because NV-RAM is shared between rounds. The kinds that write
    // nothing come first, while the flag block is still unreadable; then kind 1 writes 0, and kind
    // 3 writes 1 together with the request. A setting kind placed earlier would leave blocks
    // behind for the rest.
    for (const CaseT& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        m_port.reset();
        m_container = makeContainer();
        m_port = std::make_unique<SubControllerC>(*m_container, nullptr, m_writer, 1);
        EXPECT_EQ(manager().setRtkReference(rtkReference(c.kind), false), c.result);
        EXPECT_EQ(manager().isReferenceSet(), c.referenceSet);
        EXPECT_EQ(block(REFERENCE_FLAG_BLOCK), c.flagBlock);
        EXPECT_EQ(block(REFERENCE_REQUEST_BLOCK).has_value(), c.referenceSet);
    }
    QSC::SVY::RefCMRExtraInfoT cmr;
    // The last round's container is still in place, so this reads the kind 3 reference. The long
    // id is whole and the short one is its first 8 characters.
    ASSERT_EQ(manager().getRefOccupation().getCMRExtraInfo(&cmr), CPI::RC_OK);
    EXPECT_STREQ(cmr.longId, "BASE-NORTH-01");
    EXPECT_STREQ(cmr.shortId, "BASE-NOR");
    EXPECT_TRUE(cmr.flag1);
}

TEST_F(ManagerPointMessageTest, StoredReferenceIsAppliedAgainAfterARestartWithoutRewritingIt)
{
    // The real-time link request as block 5 holds it, packed by hand, with
    // two spare bytes: a rewrite would leave 62.
    BodyC packed;
    // The sizes add up as 5 single bytes, 2 for the station id and 13 + 4 for the padded point id,
    // making 24; then 5 bytes, three doubles of 8 and 11 bytes: 24 + 5 + 24 + 11 = 64. The last
    // two, 0xEE, are the spare ones.
    packed.u8(147).u8(1).u8(0).u8(13).u8(2).u16(517).chars("BASE-NORTH-01").fill(4, 0);
    packed.u8(0).u8(0).u8(0).u8(0).u8(0);
    packed.f64(47.5 * MANAGER_POINT_MESSAGE_DEG).f64(9.25 * MANAGER_POINT_MESSAGE_DEG).f64(455.125);
    packed.u8(1).u8(0).u8(4).u8(0).u8(0).u8(0).u8(0).u8(0).u8(3).u8(0xEE).u8(0xEE);
    ASSERT_EQ(packed.bytes().size(), 64u);
    ASSERT_EQ(m_nvRam.writeUserDefData(REFERENCE_REQUEST_BLOCK, packed.bytes().data(), 64), CPI::RC_OK);

    struct CaseT {
        std::vector<unsigned char> flagBlock;
        bool restored;
    };
    // Only a record of exactly one byte with the value 1 allows the restore: a 0, a 2 or a second
    // byte prevents it. The restoring case stands last so that the checks after the loop find its
    // reference in place.
    const CaseT cases[] = {{{0}, false}, {{1, 1}, false}, {{2}, false}, {{1}, true}};
    for (const CaseT& c : cases) {
        // Only the flag is written anew in each round; the request planted above stays and has to
        // survive all four restarts.
        ASSERT_EQ(m_nvRam.writeUserDefData(REFERENCE_FLAG_BLOCK, c.flagBlock.data(),
                                           static_cast<unsigned short>(c.flagBlock.size())),
                  CPI::RC_OK);
        m_port.reset();
        m_container = makeContainer();
        m_port = std::make_unique<SubControllerC>(*m_container, nullptr, m_writer, 1);
        manager().restoreReference();
        EXPECT_EQ(manager().isReferenceSet(), c.restored) << c.flagBlock.size() << "/" << int(c.flagBlock[0]);
        EXPECT_EQ(referenceOutput().empty(), !c.restored);
    }
    EXPECT_EQ(referenceOutput(), (std::vector<double>{47.5 * MANAGER_POINT_MESSAGE_DEG, 9.25 * MANAGER_POINT_MESSAGE_DEG, 455.125}));
    // All 64 bytes, the two spare ones included, are still there, so the restore read the request
    // without storing it again.
    EXPECT_EQ(block(REFERENCE_REQUEST_BLOCK), packed.bytes());
    EXPECT_EQ(block(REFERENCE_FLAG_BLOCK), std::vector<unsigned char>{1});
}

TEST_F(ManagerPointMessageTest, QueryRepliesWithTheOccupationsPositionAsGgaAndLlk)
{
    NMEA::TEST::CaptureWriterC line;
    // A second port on the same container whose output is captured; the fixture's own port writes
    // to a NullWriterC.
    SubControllerC port(*m_container, nullptr, line, 2);
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    occupiedPosition(position, meas);

    // In flags, 2 asks for GGA and 4 for LLK, so 6 asks for both, sent in that order. The value 1
    // is used in the next test, where it stores the point.
    struct CaseT {
        unsigned long flags;
        bool held;
        std::vector<std::string> sent;
    };
    const CaseT cases[] = {
        {0, true, {}},           {2, true, {"GGA"}},      {4, true, {"LLK"}},
        {6, true, {"GGA", "LLK"}}, {6, false, {}}, // no position: nothing to reply with
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + (c.held ? " held" : " none"));
        // A new occupation for each case, so the last one really has no position and does not
        // inherit one from the case before.
        HeldPointOccupationC occupation(m_container.get());
        ASSERT_EQ(occupation.begin(), RESULT_DONE);
        if (c.held) {
            occupation.occupation.hold(position, meas);
        }
        PoqRequestT query;
        query.flags = c.flags;
        // The query succeeds and ends the occupation even when no position is held; only the
        // replies are missing.
        EXPECT_EQ(occupation.endWithReplies(query, port), RESULT_DONE);
        EXPECT_EQ(block(OCCUPATION_RUNNING_BLOCK), std::vector<unsigned char>{0});
        const std::string text = line.take();
        const std::vector<NMEA::TEST::ParsedT> parsed =
            text.empty() ? std::vector<NMEA::TEST::ParsedT>() : NMEA::TEST::parseIndependently(text);
        // An ASSERT, since the loop below indexes c.sent by the number of parsed sentences.
        ASSERT_EQ(parsed.size(), c.sent.size()) << text;
        for (size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_NE(parsed[i].status, "error") << text;
            EXPECT_EQ(parsed[i].type, c.sent[i]);
        }
        // Skipped for flags 4, where the first sentence is LLK. The position was given in radians
        // and is expected in degrees here.
        if (!parsed.empty() && parsed[0].type == "GGA") {
            EXPECT_NEAR(parsed[0].number("latitude"), 46.75, 1e-9);
            EXPECT_NEAR(parsed[0].number("longitude"), 7.5, 1e-9);
            EXPECT_EQ(parsed[0].at("gps_qual"), "4");
        }
    }
}

// Ending an occupation hands the point to the application side with the
// client's point id and values, and answers what the store made of it: a
// refused point (2) leaves the occupation running, so that nothing measured
// is lost and the client can end it again.
TEST_F(ManagerPointMessageTest, EndingStoresThePointWithItsIdAndAnswersTheStoresResult)
{
    CSC::AXC::AblExchangeControllerC exchange;
    // The container only gets a pointer to this local object and outlives it, which is why the
    // pointer is set back to null at the end of the test.
    m_container->setExchangeController(&exchange);
    PointStoreSideC store(exchange);
    NMEA::TEST::CaptureWriterC line;
    SubControllerC port(*m_container, nullptr, line, 2);
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    occupiedPosition(position, meas);

    PoeRequestT poe;
    std::strcpy(poe.pointId, "PT-1001");
    poe.value = 1.5f;
    poe.flag = 3;
    {
        HeldPointOccupationC occupation(m_container.get());
        ASSERT_EQ(occupation.begin(), RESULT_DONE);
        occupation.occupation.hold(position, meas);
        store.refuse = true;
        EXPECT_EQ(occupation.end(poe), 2);
        EXPECT_EQ(block(OCCUPATION_RUNNING_BLOCK), std::vector<unsigned char>{1}) << "still running";
        store.refuse = false;
        // The same request succeeds on the second try without a new begin or a new position, so
        // the refusal cost the occupation nothing.
        EXPECT_EQ(occupation.end(poe), RESULT_DONE);
        EXPECT_EQ(block(OCCUPATION_RUNNING_BLOCK), std::vector<unsigned char>{0});
    }
    // One entry for the refused try and one for the accepted one; index 1 is the accepted one.
    ASSERT_EQ(store.offered.size(), 2u);
    EXPECT_EQ(store.offered[1].pointId, "PT-1001");
    EXPECT_EQ(store.offered[1].value, 1.5f);
    EXPECT_EQ(store.offered[1].flag, 3);
    EXPECT_NEAR(store.offered[1].latitude, 46.75 * MANAGER_POINT_MESSAGE_DEG, 1e-12);

    // The query stores with its own id when asked to, a full 16-character
    // id included, and not otherwise.
    PoqRequestT query;
    // Copied by size rather than as a string so that the field is filled to its end. The point
    // must arrive with the 16 characters A to P and nothing after them.
    std::memcpy(query.pointId, "ABCDEFGHIJKLMNOPQ", POINT_ID_SIZE);
    query.value = -2.25f;
    query.flag = 1;
    // Both rounds end with RESULT_DONE, so the result does not tell whether a point was stored.
    // The count does: 2 entries from before plus 1 for flags 1 makes 3, and storing on flags 0 as
    // well would make it 4.
    for (const unsigned long flags : {0ul, 1ul}) {
        HeldPointOccupationC occupation(m_container.get());
        ASSERT_EQ(occupation.begin(), RESULT_DONE);
        occupation.occupation.hold(position, meas);
        query.flags = flags;
        EXPECT_EQ(occupation.endWithReplies(query, port), RESULT_DONE);
    }
    ASSERT_EQ(store.offered.size(), 3u);
    EXPECT_EQ(store.offered[2].pointId, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(store.offered[2].value, -2.25f);
    EXPECT_EQ(store.offered[2].flag, 1);
    m_container->setExchangeController(nullptr);
}

// A reference request that NV-RAM cannot keep is refused, and the flag is
// never written ahead of its request: here the stored real-time request
// (62 bytes) cannot grow into a post-processing one (70) in a full block.
// Had the flag gone first, a restart would bring back the older real-time
// reference.
TEST_F(ManagerPointMessageTest, ReferenceThatNvRamCannotKeepIsRefusedAndLeavesTheFlag)
{
    // Leaves a 62-byte real-time request in NV-RAM. The clear that follows sets only the flag to
    // 0, so an old request now lies behind a clear flag.
    ASSERT_EQ(manager().setRtkReference(rtkReference(0), false), RESULT_DONE);
    PprRequestT clear;
    clear.binary = 1;
    ASSERT_EQ(manager().setPostProcessingReference(clear, false), RESULT_DONE);
    ASSERT_EQ(block(REFERENCE_FLAG_BLOCK), std::vector<unsigned char>{0});
    const std::vector<unsigned char> stored = *block(REFERENCE_REQUEST_BLOCK);
    ASSERT_EQ(stored.size(), 62u);

    // The largest record that still fits takes the block's room.
    constexpr unsigned char FILLER_BLOCK = 99;
    const std::vector<unsigned char> filler(QSS::HAL::CorvoNvRamControllerC::BLOCK_SIZE, 0x5A);
    unsigned short size = static_cast<unsigned short>(filler.size());
    // Tries from the full block size down, one byte at a time, so the first accepted size leaves
    // too little room for the 8 bytes by which the request would have to grow. The test on size
    // stops the count at 0 before it can wrap around.
    while (size > 0 && m_nvRam.writeUserDefData(FILLER_BLOCK, filler.data(), size) != CPI::RC_OK) {
        --size;
    }
    // Were no filler accepted, the block would not be full and the refusal below would prove
    // nothing.
    ASSERT_GT(size, 0u);

    // A sound request by its content, like the one accepted in the reference position test, so
    // lack of room is what gets it refused.
    EXPECT_EQ(manager().setPostProcessingReference(geodeticReference("PILLAR-7", 0.8, 0.1, 500.0), false),
              RESULT_REFUSED);
    EXPECT_EQ(block(REFERENCE_FLAG_BLOCK), std::vector<unsigned char>{0});
    // The failed write leaves the older record whole, neither shortened nor partly overwritten.
    EXPECT_EQ(block(REFERENCE_REQUEST_BLOCK), stored);

    m_port.reset();
    m_container = makeContainer();
    m_port = std::make_unique<SubControllerC>(*m_container, nullptr, m_writer, 1);
    // The old request is still readable at this point; the 0 in the flag block alone keeps it from
    // being applied.
    manager().restoreReference();
    EXPECT_FALSE(manager().isReferenceSet()) << "nothing comes back after a restart";
}
