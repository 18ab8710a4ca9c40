// The correction format scan on the real recordings and on made streams.
#include "Cdv/Cdv_Rel/CDV_REL_ScanController.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Bss/Bss_Net/tests/NetTestPeers.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace CDV::REL;

struct EntryT {
    uint16_t station;
    eRtmeMsg msg;
    bool operator==(const EntryT&) const = default;
};

std::vector<EntryT> entries(ScanControllerC& scan)
{
    RtmeInScanInfoT list[ScanControllerC::MAX_ENTRIES];
    unsigned char count = 0;
    scan.getRtmeInScanInfoList(list, count);
    std::vector<EntryT> out;
    for (unsigned i = 0; i < count; ++i) {
        out.push_back({list[i].unStationId, list[i].eMsg});
    }
    return out;
}

TEST(CorrectionScan, RecordingsShowTheirFormatsAndStations)
{
    struct CaseT {
        const char* file;
        std::vector<EntryT> expected;
        std::vector<unsigned short> announced;
    };
    // GMSD7 carries only MSM observations, which no stream kind covers.
    const CaseT cases[] = {
        {"gnss/testglo.rtcm3", {{0, eRtcm3}}, {0}},
        {"gnss/testglo.rtcm2", {{0, eRtcm2Msg1_2_18_19}}, {0, 0}},
        {"gnss/GMSD7_20121014.rtcm3", {}, {}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.file);
        if (!TestSupport::dataPresent(c.file)) {
            GTEST_SKIP() << "test data missing: " << TestSupport::dataPath(c.file);
        }
        ScanControllerC scan;
        BSS::NET::TEST::NotificationRecorderT announcements;
        announcements.attach(scan.getRtmeInScanInfoSubject());
        RelTest::FeedReaderC port;
        scan.setReader(&port);
        port.feed(TestSupport::readBytes(TestSupport::dataPath(c.file)));
        scan.setReader(nullptr);
        EXPECT_EQ(entries(scan), c.expected);
        std::vector<unsigned short> indices;
        for (const auto& n : announcements.seen()) {
            indices.push_back(n.first);
        }
        EXPECT_EQ(indices, c.announced);
        announcements.detach();
        scan.reinit();
        EXPECT_TRUE(entries(scan).empty());
    }
}

TEST(CorrectionScan, KindsOfOneStationMergeAsTheOutputsKnowThem)
{
    struct CaseT {
        eRtmeMsg incoming, existing;
        bool accepted;
        eRtmeMsg merged;
    };
    const RTCM2ScanProcessorC rtcm2(nullptr);
    for (const CaseT& c : {CaseT{eRtcm2Msg18_19, eRtcm2Msg1_2, true, eRtcm2Msg1_2_18_19},
                           CaseT{eRtcm2Msg1_2, eRtcm2Msg1_2_20_21, true, eRtcm2Msg1_2_20_21},
                           CaseT{eRtcm2Msg18_19, eRtcm2Msg1_2_18_19, true, eRtcm2Msg1_2_18_19},
                           CaseT{eRtcm2Msg9_2, eRtcm2Msg18_19, false, eRtcm2Msg1_2},
                           CaseT{eRtcm2Msg18_19, eRtcm2Msg20_21, false, eRtcm2Msg1_2},
                           CaseT{eRtcm3, eRtcm2Msg1_2, false, eRtcm2Msg1_2}}) {
        eRtmeMsg merged = eRtcm2Msg1_2;
        EXPECT_EQ(rtcm2.combine(c.incoming, c.existing, &merged), c.accepted) << c.incoming << " " << c.existing;
        EXPECT_EQ(merged, c.merged) << c.incoming << " " << c.existing;
    }
    const CMRScanProcessorC cmr(nullptr);
    for (const CaseT& c : {CaseT{eCmrPlus, eCmr, true, eCmrPlus}, CaseT{eCmrArvena7_0, eCmr, true, eCmrArvena7_0},
                           CaseT{eCmr, eCmrPlus, true, eCmrPlus}, CaseT{eCmrPlus, eCmrArvena7_0, false, eCmr},
                           CaseT{eRtcm3, eCmr, false, eCmr}}) {
        eRtmeMsg merged = eCmr;
        EXPECT_EQ(cmr.combine(c.incoming, c.existing, &merged), c.accepted) << c.incoming << " " << c.existing;
        EXPECT_EQ(merged, c.merged);
    }
}

TEST(CorrectionScan, TheListStopsAtTenStationsUntilReinit)
{
    RelTest::BufferWriterC bytes;
    CIO::RTCM3::RTCM3HiEncoderC encoder(&bytes);
    for (uint16_t station = 1; station <= 12; ++station) {
        CIO::RTCM3::MsgHeader1T h{};
        h.unMsgNum = station % 2 ? 1004 : 1002;
        h.unStationId = station;
        if (station % 2) {
            encoder.proc1004(&h, nullptr, 0);
        } else {
            encoder.proc1002(&h, nullptr, 0);
        }
    }
    const RelTest::BytesT stream = bytes.take();
    ScanControllerC scan;
    RelTest::FeedReaderC port;
    scan.setReader(&port);
    port.feed(stream);
    std::vector<EntryT> list = entries(scan);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.back(), (EntryT{10, eRtcm3}));
    scan.reinit();
    port.feed(stream);
    EXPECT_EQ(entries(scan).size(), 10u);
    scan.setReader(nullptr);
}

} // namespace
