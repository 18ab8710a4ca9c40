// The real-time status and reference station position outputs against a
// receiver configurator on a real drive directory and the firmware's status
// controller: which links and which position they report, and that a
// position that cannot be converted is not sent.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_MsgRealTimeStatus.h"
#include "Owi/OWI_MsgRtmeConfig.h"
#include "Owi/OWI_MsgReferenceStationPosition.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "OwiTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/tests/QcfTestRoot.h"
#include "Qsc/QSC_CorvoSystemController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace OWI;
using BytesT = std::vector<unsigned char>;

namespace {

class TextWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        text.append(reinterpret_cast<const char*>(data), length);
        return length;
    }
    void discardWr() override {}
    std::string text;
};

struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

class RealTimeOutputTest : public testing::Test {
protected:
    RealTimeOutputTest()
    {
        POS::CTL::initControl();
        POS::SAT::init();
        POS::ROV::init();
        POS::REF::init();
        QCF::USR::CorvoUserConfigSetC* set = nullptr;
        configurator.getCorvoConfigSet(set);
        EXPECT_EQ(set->save(), CPI::RC_OK);
        CCF::InfoConfigC info;
        set->getInfoConfig(info);
        EXPECT_EQ(set->load(info.getFileName()), CPI::RC_OK);
        configurator.connect(&system);
        container.setConfigurator(&configurator);
        container.setSystemController(&system);
    }
    ~RealTimeOutputTest() override
    {
        container.setSystemController(nullptr);
        container.setConfigurator(nullptr);
        configurator.disconnect(&system);
    }
    // A correction output (CMR) on each of the given port numbers.
    void sendCorrectionsOn(std::initializer_list<unsigned char> ports)
    {
        QCF::RtmeOutConfigC output;
        for (unsigned char number : ports) {
            QCF::RtmeOutConfigItemC link;
            link.setActive(true);
            link.setPort(number);
            output.m_vecItems.push_back(link);
        }
        ASSERT_EQ(output.activate(true), CPI::RC_OK);
    }
    MsgSetupT setupOf(unsigned char rate, const MsgRequestT* request = nullptr)
    {
        MsgSetupT s;
        s.subController = &port;
        s.binary = false;
        s.rate = rate;
        s.request = request;
        return s;
    }

    TaskManagerT tasks;
    QCF::TEST::DriveRootT root;
    QCF::CorvoConfiguratorC configurator;
    QSC::CorvoSystemControllerC system;
    SubControllerContainerC container;
    TextWriterC writer;
    SubControllerC port{container, nullptr, writer, 1};
};

} // namespace

// Output links report their port index, direction 0 and full quality; an
// input link without statistics gives no entry.
TEST_F(RealTimeOutputTest, StatusReportsEachActiveLink)
{
    sendCorrectionsOn({2, 6});
    QCF::RtmeInConfigC input;
    QCF::RtmeInConfigItemC link;
    link.setActive(true);
    link.setPort(3);
    input.m_vecItems = {link};
    ASSERT_EQ(input.activate(true), CPI::RC_OK);

    std::unique_ptr<MsgBaseC> status = MsgRealTimeStatusC::create(setupOf(4));
    ASSERT_EQ(status->request(0, 0), CPI::RC_OK);
    const RealTimeStatusRecT& record = static_cast<MsgRealTimeStatusC&>(*status).getRecord();
    ASSERT_EQ(record.count, 2);
    EXPECT_EQ(record.entry[0].port, 2);
    EXPECT_EQ(record.entry[0].direction, 0);
    EXPECT_EQ(record.entry[0].quality, 10000);
    EXPECT_EQ(record.entry[1].port, 5) << "port number 6 is port index 5";
    EXPECT_EQ(writer.text.rfind("$PKVAR,RTD,2,2,0,", 0), 0u) << writer.text;
}

TEST_F(RealTimeOutputTest, StatusNeedsTheStatusController)
{
    container.setSystemController(nullptr);
    std::unique_ptr<MsgBaseC> status = MsgRealTimeStatusC::create(setupOf(4));
    EXPECT_EQ(status->request(0, 0), CPI::RC_FATAL);
    EXPECT_TRUE(writer.text.empty());
}

// Without a correction link there is no reference position to report; with
// one, the output position is reported in WGS84; a grid position that the
// active coordinate system cannot give is not sent at all.
TEST_F(RealTimeOutputTest, ReferencePositionIsSentOnlyWithCoordinates)
{
    const MsgRequestT wgs84 = TEST::MsgRequestBuilderC(0).code("RTP").rate(RATE_ONCE).u8(0);
    std::unique_ptr<MsgBaseC> position = MsgReferenceStationPositionC::create(setupOf(200, &wgs84));
    EXPECT_EQ(position->request(0, 0), CPI::RC_NA);
    EXPECT_TRUE(writer.text.empty());

    sendCorrectionsOn({2});
    POS_REF_POINT point{};
    point.coord_flags = POS_PK_GROUND_MARK;
    point.point.valid1 = POS_V1_COORDS | POS_V1_ANT_HEIGHT;
    point.point.coords = POS_COORDS{{0.8, 0.1, 300.0}};
    point.point.ant_height = 2.0f;
    ASSERT_EQ(POS_REF_SetOutPosition(point), CPI::RC_OK);
    ASSERT_EQ(position->request(0, 0), CPI::RC_OK);
    const ReferenceStationPositionRecT& record = static_cast<MsgReferenceStationPositionC&>(*position).getRecord();
    EXPECT_EQ(record.gridFlag, 0u);
    EXPECT_NEAR(record.latitude, 0.8, 1e-9);
    EXPECT_NEAR(record.longitude, 0.1, 1e-9);
    EXPECT_EQ(writer.text.rfind("$PKVAR,RTP,", 0), 0u) << writer.text;

    writer.text.clear();
    const MsgRequestT grid = TEST::MsgRequestBuilderC(0).code("RTP").rate(RATE_ONCE).u8(1);
    std::unique_ptr<MsgBaseC> local = MsgReferenceStationPositionC::create(setupOf(200, &grid));
    EXPECT_EQ(local->request(0, 0), CPI::RC_NOTOK) << "no local grid is defined";
    EXPECT_TRUE(writer.text.empty());
}

// The table makes both outputs from their rows.
TEST(RealTimeOutputRows, BothOutputsHaveTheirSlots)
{
    bool status = false;
    bool position = false;
    for (const MsgFactoryRowT& row : messageFactories()) {
        status |= row.slot == 27 && row.create == &MsgRealTimeStatusC::create;
        position |= row.slot == 33 && row.create == &MsgReferenceStationPositionC::create;
    }
    EXPECT_TRUE(status);
    EXPECT_TRUE(position);
}


// A rover with an active input link reports only that link: RTCM 2.x set 4
// with eight data bits a byte.
TEST_F(RealTimeOutputTest, RunningInputLinkIsTheOnlyOneReported)
{
    sendCorrectionsOn({2});
    QCF::RtmeInConfigC input;
    QCF::RtmeInConfigItemC link;
    link.setActive(true);
    link.setPort(3);
    link.m_ucFormat = QCF::FORMAT_RTCM2;
    link.m_ucRtcm2Message = 4;
    link.m_usRtcm2StationId = 321;
    link.m_ucRtcm2Version = 2;
    link.m_bEightBitsPerByte = true;
    input.m_vecItems = {link};
    ASSERT_EQ(input.activate(true), CPI::RC_OK);

    MsgRtmeConfigC report(true, 0, 200, &port, true, MsgRtmeConfigC::MODE_RUNNING);
    ASSERT_EQ(report.request(0, 0), CPI::RC_OK);
    const RtkRequestT& record = report.getRecord();
    EXPECT_EQ(record.linkKind, 1);
    EXPECT_EQ(record.format, 7);
    EXPECT_EQ(record.port, 3);
    EXPECT_EQ(record.stationId, 321);
    EXPECT_EQ(record.rtcmInput, 8);
    EXPECT_EQ(record.rtcmVariant, 2);
    const BytesT written(writer.text.begin(), writer.text.end());
    ASSERT_GE(written.size(), 7u);
    EXPECT_EQ(written[4], 250);
    EXPECT_EQ(written[5], 147);
    // Two sync bytes, then a length that counts the rest of the frame.
    EXPECT_EQ(written.size(), 2u + (written[2] | (written[3] << 8))) << "one message";
}

// Serial port 5 has no port index. An input link there can be kept while it
// is off, and is reported in mode 1 even then: it ends the report, as a link
// whose format has no code, rather than be reported on port 0.
TEST_F(RealTimeOutputTest, ALinkOnAPortWithoutIndexEndsTheReport)
{
    QCF::RtmeInConfigC input;
    QCF::RtmeInConfigItemC link;
    link.setActive(false);
    link.setPort(5);
    input.m_vecItems = {link};
    ASSERT_EQ(input.activate(true), CPI::RC_OK);

    MsgRtmeConfigC report(true, 0, 200, &port, true, MsgRtmeConfigC::MODE_INPUT);
    EXPECT_EQ(report.request(0, 0), CPI::RC_NOTOK);
    EXPECT_TRUE(writer.text.empty()) << "nothing sent";
}

// Every output link in mode 2: the first as kind 0, the others as kind 10;
// an RTCM 3 link by its output flag (13 or 15) and variant 4; rates as codes.
TEST_F(RealTimeOutputTest, OutputLinksAreReportedWithTheirCodesAndRates)
{
    QCF::RtmeOutConfigC output;
    QCF::RtmeOutConfigItemC cmr;
    cmr.setActive(true);
    cmr.setPort(2);
    cmr.m_ucCmrVariant = 0;
    cmr.m_ulCmrDataRate = 2000;
    QCF::RtmeOutConfigItemC rtcm3 = cmr;
    rtcm3.setPort(4);
    rtcm3.m_ucFormat = QCF::FORMAT_RTCM3;
    rtcm3.m_bRtcm3ExtendedObs = false;
    rtcm3.m_usRtcm3StationId = 4000;
    output.m_vecItems = {cmr, rtcm3};
    ASSERT_EQ(output.activate(true), CPI::RC_OK);

    struct SeenT {
        uint8_t kind, format, port;
        int16_t station;
        uint8_t variant, rate1;
    };
    std::vector<SeenT> seen;
    class KeepingC : public MsgRtmeConfigC {
    public:
        using MsgRtmeConfigC::MsgRtmeConfigC;
        long output() override
        {
            const RtkRequestT& r = getRecord();
            seen->push_back({r.linkKind, r.format, r.port, r.stationId, r.rtcmVariant, r.rates[0]});
            return MsgRtmeConfigC::output();
        }
        std::vector<SeenT>* seen = nullptr;
    } report(false, 0, 200, &port, true, MsgRtmeConfigC::MODE_OUTPUT);
    report.seen = &seen;
    ASSERT_EQ(report.request(0, 0), CPI::RC_OK);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, 0);
    EXPECT_EQ(seen[0].format, 9) << "CMR variant 0";
    EXPECT_EQ(seen[0].port, 2);
    EXPECT_EQ(seen[0].rate1, 5) << "2 s";
    EXPECT_EQ(seen[1].kind, 10);
    EXPECT_EQ(seen[1].format, 15) << "RTCM 3 without the output flag";
    EXPECT_EQ(seen[1].port, 4);
    EXPECT_EQ(seen[1].station, 4000);
    EXPECT_EQ(seen[1].variant, 4);
    EXPECT_EQ(std::count(writer.text.begin(), writer.text.end(), '$'), 2) << writer.text;
}

TEST(RealTimeAccuracyClass, SigmaGivesTheClass)
{
    struct CaseT {
        float variance; // of each coordinate
        unsigned char expected;
    };
    // sigma = sqrt(3 * variance): 0.005, 0.3, 2, 150 m
    const CaseT cases[] = {{0.005F * 0.005F / 3, 3}, {0.03F, 2}, {4.0F / 3, 1}, {7500.0F, 0}};
    for (const CaseT& c : cases) {
        ODM::PositionC position;
        position.setQuality(ODM::CoordinateQualityC(1.0F, ODM::QMatrixC(c.variance, 0, 0, c.variance, 0, c.variance), 7));
        EXPECT_EQ(accuracyClassOf(position), c.expected) << c.variance;
    }
}

// The once-only request of the link configuration is answered by the
// report itself; with no link to report it answers 4.
TEST_F(RealTimeOutputTest, OnceOnlyConfigurationRequestIsAnsweredByTheReport)
{
    const MsgRequestT once =
        TEST::MsgRequestBuilderC(250, 147).binary().rate(RATE_ONCE).u8(MsgRtmeConfigC::MODE_OUTPUT);
    TEST::NullReaderC reader;
    SubControllerC reading{container, &reader, writer, 2};
    EXPECT_EQ(reading.procOneShotRequest(once), RESULT_ANSWER_FAILED) << "no output link";
    EXPECT_TRUE(writer.text.empty());
    sendCorrectionsOn({2});
    EXPECT_EQ(reading.procOneShotRequest(once), RESULT_DONE);
    ASSERT_GE(writer.text.size(), 7u);
    EXPECT_EQ(static_cast<unsigned char>(writer.text[4]), 250);
    EXPECT_EQ(static_cast<unsigned char>(writer.text[5]), 147);
}

// A report the port did not take is not answered as done.
TEST_F(RealTimeOutputTest, OnceOnlyReportThatDidNotGoOutIsNotDone)
{
    class RefusingWriterC : public BSS::BIO::WriterC {
    public:
        long write(const unsigned char*, unsigned short) override { return CPI::RC_NOTOK; }
        void discardWr() override {}
    } refusing;
    const MsgRequestT once =
        TEST::MsgRequestBuilderC(250, 147).binary().rate(RATE_ONCE).u8(MsgRtmeConfigC::MODE_OUTPUT);
    sendCorrectionsOn({2});
    TEST::NullReaderC reader;
    SubControllerC reading{container, &reader, refusing, 2};
    EXPECT_EQ(reading.procOneShotRequest(once), RESULT_ANSWER_FAILED);
}

// On new data the status follows the real-time subject; another rate lets
// it go, and so does the end of the output.
TEST_F(RealTimeOutputTest, StatusOnNewDataFollowsTheRealTimeSubject)
{
    BSS::TSK::SubjectC& subject = *system.getCommonStatusController()->getRtmeSubject();
    const uint16_t before = subject.getNumObservers();
    {
        std::unique_ptr<MsgBaseC> status = MsgRealTimeStatusC::create(setupOf(RATE_ON_NEW_DATA));
        EXPECT_EQ(subject.getNumObservers(), before + 1);
        MsgRealTimeStatusC::rerate(*status, setupOf(4));
        EXPECT_EQ(subject.getNumObservers(), before);
        MsgRealTimeStatusC::rerate(*status, setupOf(RATE_ON_NEW_DATA));
        MsgRealTimeStatusC::rerate(*status, setupOf(RATE_ON_NEW_DATA));
        EXPECT_EQ(subject.getNumObservers(), before + 1) << "attached once";
    }
    EXPECT_EQ(subject.getNumObservers(), before);
}
