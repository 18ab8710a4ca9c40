// The correction format scan on the real recordings and on made streams.
#include "Cdv/Cdv_Rel/CDV_REL_ScanController.h"
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Cdv/Cdv_Rel/tests/RelTestSupport.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Bss/Bss_Net/tests/NetTestPeers.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace CDV::REL;

// One RTCM 3 observation message of `station`.
RelTest::BytesT observationOf(uint16_t station)
{
    RelTest::BufferWriterC bytes;
    CIO::RTCM3::RTCM3HiEncoderC encoder(&bytes);
    CIO::RTCM3::MsgHeader1T h{};
    h.unMsgNum = 1004;
    h.unStationId = station;
    encoder.proc1004(&h, nullptr, 0);
    return bytes.take();
}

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

// Holds the first delivery it gets until released: the reader's consumer
// list stays taken meanwhile, as on a reader's task while a message is on its
// way through the consumers after this one.
class HeldDeliveryC : public BSS::BIO::ReadConsumerC {
public:
    void procReadData(const unsigned char*, unsigned short) override
    {
        if (!m_holding.exchange(false)) {
            return;
        }
        m_entered.set_value();
        m_released.wait();
    }
    std::future<void> entered() { return m_entered.get_future(); }
    void release() { m_release.set_value(); }

private:
    std::atomic<bool> m_holding{true};
    std::promise<void> m_entered;
    std::promise<void> m_release;
    std::shared_future<void> m_released{m_release.get_future().share()};
};

// Tells when a consumer first begins to leave it.
class DetachTellingReaderC : public RelTest::FeedReaderC {
public:
    void detach(BSS::BIO::ReadConsumerC* consumer) override
    {
        if (!m_told.exchange(true)) {
            m_detaching.set_value();
        }
        FeedReaderC::detach(consumer);
    }
    std::future<void> detaching() { return m_detaching.get_future(); }

private:
    std::atomic<bool> m_told{false};
    std::promise<void> m_detaching;
};

// Closing the scan (its reader set to none) while a station's message is
// being delivered: the delivery holds the reader's consumer list and comes,
// through the decoders, to the station list; the close detaches from the
// reader, which waits for that list. The close must not hold the station
// list while it waits, or neither ends. The delivery is held inside the list
// until the close has begun to detach, so that the two always meet.
//
// The bound only tells a run that never ends from one that ends: both
// threads normally finish at once after the release. A run that does not end
// fails the test and leaves the two threads, and what they use, behind.
TEST(CorrectionScan, ClosingTheScanWhileAStationsMessageIsDeliveredEndsBoth)
{
    struct SharedT {
        const RelTest::BytesT message = observationOf(7);
        ScanControllerC scan;
        DetachTellingReaderC port;
        HeldDeliveryC held;
    };
    auto shared = std::make_unique<SharedT>();
    SharedT& s = *shared;
    s.port.attach(&s.held); // ahead of the scan's decoders in the list
    s.scan.setReader(&s.port);
    std::future<void> entered = s.held.entered();
    std::future<void> detaching = s.port.detaching();

    std::packaged_task<void()> delivery([&s] { s.port.feed(s.message); });
    std::future<void> delivered = delivery.get_future();
    std::thread readerTask(std::move(delivery));
    const bool held = entered.wait_for(TestSupport::HANG_BOUND) == std::future_status::ready;

    std::packaged_task<void()> close([&s] { s.scan.setReader(nullptr); });
    std::future<void> closed = close.get_future();
    std::thread presentation(std::move(close));
    const bool closing = held && detaching.wait_for(TestSupport::HANG_BOUND) == std::future_status::ready;
    s.held.release();

    const auto deadline = std::chrono::steady_clock::now() + TestSupport::HANG_BOUND;
    const bool deliveryEnded = delivered.wait_until(deadline) == std::future_status::ready;
    const bool closeEnded = closed.wait_until(deadline) == std::future_status::ready;
    if (!deliveryEnded || !closeEnded) {
        ADD_FAILURE() << "the delivery " << (deliveryEnded ? "ended" : "did not end") << ", the close "
                      << (closeEnded ? "ended" : "did not end") << " (the delivery was "
                      << (held ? "held" : "never held") << ", the close " << (closing ? "detaching" : "not detaching")
                      << ")";
        readerTask.detach();
        presentation.detach();
        (void)shared.release(); // still in use by the threads left behind
        return;
    }
    readerTask.join();
    presentation.join();
    EXPECT_TRUE(held);
    EXPECT_TRUE(closing);
    EXPECT_EQ(entries(s.scan), (std::vector<EntryT>{{7, eRtcm3}})) << "the held message still reached the list";
    s.port.detach(&s.held);
}

} // namespace
