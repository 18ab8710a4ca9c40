// Application messages: the device data controller's store of received
// messages, reading and waiting through the application interface, and
// writing a QX2 message 204 to a serial port on a pseudo-terminal.
#include "Cdv/CDV_DeviceDataController.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cpi/CPI_ApplCommunicator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CpiTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
// Stands for "no message": what an empty store reports as its latest handle, and what a waiter
// passes when it has seen none yet.
constexpr unsigned short NO_HANDLE = 0xFFFF;

// Byte i holds i modulo 256, so counting(512) equals the first 512 bytes of counting(600). The
// tests use this to show that a cut message keeps its front.
Bytes counting(std::size_t length)
{
    Bytes data(length);
    std::iota(data.begin(), data.end(), static_cast<unsigned char>(0));
    return data;
}

// Plays the receiver's part by putting a message straight into the store. The length is narrowed
// to unsigned short, so data must stay below 65536 bytes.
void store(CDV::ApplMessageControllerC& messages, unsigned short applId, const Bytes& data, unsigned short source = 0)
{
    messages.newApplMessage(CIO::QX2::MsgCCHdrT{applId}, data.data(), static_cast<unsigned short>(data.size()),
                            source);
}

class FrameCollectorC : public CIO::QX2::QX2ConsumerC {
public:
    void procQX2(const unsigned char* frame) override
    {
        // The length field is little-endian and leaves out two bytes of the frame. A frame of 522
        // bytes carries 520 (0x0208), stored as 0x08, 0x02. The whole frame is copied, so the test
        // can look at it after decoding.
        const unsigned length = frame[2] | (frame[3] << 8);
        frames.emplace_back(frame, frame + length + 2);
    }
    std::vector<Bytes> frames;
};

TEST(ApplMessageStoreTest, RingKeepsTheNewestFiveAndCutsLongMessages)
{
    CDV::ApplMessageControllerC messages;
    EXPECT_EQ(messages.getLatestApplMessageHnd(), NO_HANDLE);
    std::vector<unsigned short> handles;
    for (unsigned short i = 0; i < 6; ++i) {
        // Message i gets id 100 + i, source i and 10 + i bytes, so each can be told from its
        // neighbours; handles[1] must give 101, 1 and 11. The sixth is 600 bytes long to exceed
        // what a slot keeps.
        store(messages, static_cast<unsigned short>(100 + i), counting(i == 5 ? 600 : 10 + i), i);
        handles.push_back(messages.getLatestApplMessageHnd());
    }
    CIO::QX2::MsgCCHdrT header{};
    unsigned char buffer[600] = {};
    unsigned short length = 0;
    unsigned short source = 0;
    EXPECT_EQ(messages.getApplMessage(handles[0], header, buffer, sizeof buffer, length, source), CPI::RC_NA)
        << "the first slot was filled again";
    ASSERT_EQ(messages.getApplMessage(handles[1], header, buffer, sizeof buffer, length, source), CPI::RC_OK);
    EXPECT_EQ(header.unApplId, 101);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(source, 1);
    ASSERT_EQ(messages.getApplMessage(handles[5], header, buffer, sizeof buffer, length, source), CPI::RC_OK);
    // The reader's buffer has room for all 600 bytes, so the cut to 512 was made by the store.
    EXPECT_EQ(length, 512);
    EXPECT_EQ(Bytes(buffer, buffer + length), counting(512));
    // A smaller buffer takes what fits.
    ASSERT_EQ(messages.getApplMessage(handles[5], header, buffer, 4, length, source), CPI::RC_OK);
    // The length reported is what was copied, not what is held, and the result is still RC_OK. A
    // caller cannot tell from these that the message was longer.
    EXPECT_EQ(length, 4);

    // A reader that fell behind goes on with the oldest message held.
    CDV::ApplMessageRegistrationC behind(handles[0], 100);
    EXPECT_EQ(messages.waitForNextApplMessage(behind), CPI::RC_OK);
    EXPECT_EQ(behind.getNewHnd(), handles[1]);
    // Handle 2 is still held, so the wait gives its direct successor and does not jump to the
    // latest, handle 5.
    CDV::ApplMessageRegistrationC inOrder(handles[2], 100);
    EXPECT_EQ(messages.waitForNextApplMessage(inOrder), CPI::RC_OK);
    EXPECT_EQ(inOrder.getNewHnd(), handles[3]);
}

TEST(ApplMessageStoreTest, WaitersTimeOutOrAllWakeWithTheNextMessage)
{
    CDV::ApplMessageControllerC messages;
    CDV::ApplMessageRegistrationC nothing(NO_HANDLE, 100);
    EXPECT_EQ(messages.waitForNextApplMessage(nothing), CPI::RC_TIME_OUT);
    // A wait that times out leaves no new handle.
    EXPECT_EQ(nothing.getNewHnd(), NO_HANDLE);

    store(messages, 1, counting(3));
    const unsigned short latest = messages.getLatestApplMessageHnd();
    CDV::ApplMessageRegistrationC first(latest, -1);
    CDV::ApplMessageRegistrationC second(latest, -1);
    // launch::async gives each wait its own thread; a deferred one would not start before get().
    // The lambdas refer to locals declared before the futures, which therefore outlive them.
    auto a = std::async(std::launch::async, [&] { return messages.waitForNextApplMessage(first); });
    auto b = std::async(std::launch::async, [&] { return messages.waitForNextApplMessage(second); });
    // Whether a waiter is already asleep when the message comes or joins
    // after it, it is given the message after the one it saw.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    store(messages, 2, counting(3));
    const unsigned short next = messages.getLatestApplMessageHnd();
    // get() returns only once the waiter has finished, so both must come before the new handles
    // are read from the registrations.
    EXPECT_EQ(a.get(), CPI::RC_OK);
    EXPECT_EQ(b.get(), CPI::RC_OK);
    EXPECT_EQ(first.getNewHnd(), next);
    EXPECT_EQ(second.getNewHnd(), next);
}

class ApplCommunicatorTest : public ::testing::Test {
protected:
    CPI::ApplCommunicatorC& communicator() { return *CPI::Sensor()->GetApplCommunicator(); }

    // Declared before deviceData, so the sensor that communicator() reaches is set up first and
    // torn down last.
    CPI::TEST::PtyBedT bed;
    CDV::DeviceDataControllerC deviceData;
};

TEST_F(ApplCommunicatorTest, WithoutDeviceDataNothingIsReceived)
{
    EXPECT_EQ(communicator().GetApplMessageSubject(), nullptr);
    EXPECT_EQ(communicator().GetLatestApplMessageHnd(), NO_HANDLE);
    CPI::ApplMessageInfoC info;
    unsigned char data[512];
    unsigned short length = 0;
    unsigned short port = 0;
    EXPECT_EQ(communicator().GetApplMessage(0, info, data, length, port), CPI::RC_NA);
    unsigned short next = 0;
    // RC_NA rather than RC_TIME_OUT: a missing store is told apart from a wait that ran out.
    EXPECT_EQ(communicator().WaitForNextApplMessage(NO_HANDLE, 10, next), CPI::RC_NA);
}

TEST_F(ApplCommunicatorTest, ReceivedMessageIsReadWithItsPortAndItsInfoCannotBeSentBack)
{
    bed.sensor->connect(deviceData);
    CDV::ApplMessageControllerC& messages = *deviceData.getApplMessageController();
    EXPECT_EQ(communicator().GetApplMessageSubject(), messages.getApplMessageSubject());
    store(messages, 0x4242, counting(20), 0x0101); // network port 1

    unsigned short hnd = 0;
    // The message came before the wait began. A waiter that has seen nothing is given it all the
    // same.
    ASSERT_EQ(communicator().WaitForNextApplMessage(NO_HANDLE, 100, hnd), CPI::RC_OK);
    EXPECT_EQ(hnd, communicator().GetLatestApplMessageHnd());
    CPI::ApplMessageInfoC info;
    unsigned char data[512];
    unsigned short length = 0;
    unsigned short port = 0;
    ASSERT_EQ(communicator().GetApplMessage(hnd, info, data, length, port), CPI::RC_OK);
    EXPECT_EQ(info.GetApplId(), 0x4242);
    EXPECT_EQ(Bytes(data, data + length), counting(20));
    EXPECT_EQ(port, 0x0101);
    unsigned short next = 0;
    EXPECT_EQ(communicator().WaitForNextApplMessage(hnd, 50, next), CPI::RC_TIME_OUT);

    // A received info is not an answer's info until it is reset.
    EXPECT_EQ(communicator().WriteApplMessage(CPI::TEST::PtyInterfControllerC::SERIAL_PORT, info, data, length, 0), CPI::RC_IVPARAM);
    CPI::ApplMessageInfoC copy(info);
    EXPECT_EQ(communicator().WriteApplMessage(CPI::TEST::PtyInterfControllerC::SERIAL_PORT, copy, data, length, 0), CPI::RC_IVPARAM)
        << "a copy keeps the received flag";
    // Reset clears the application id along with the received flag, so the id has to be set again
    // before sending.
    info.Reset();
    EXPECT_EQ(info.GetApplId(), 0);
    info.SetApplId(0x4242);
    EXPECT_EQ(communicator().WriteApplMessage(CPI::TEST::PtyInterfControllerC::SERIAL_PORT, info, data, length, 0), CPI::RC_OK);

    bed.sensor->disconnect(deviceData);
    // The store still holds the message, but after disconnect the interface no longer reaches it.
    EXPECT_EQ(communicator().GetLatestApplMessageHnd(), NO_HANDLE);
}

TEST_F(ApplCommunicatorTest, MessageWrittenToTheSerialPortIsAQx2Message204)
{
    CPI::ApplMessageInfoC info;
    info.SetApplId(0x1234);
    const Bytes data = counting(600);
    ASSERT_EQ(communicator().WriteApplMessage(CPI::TEST::PtyInterfControllerC::SERIAL_PORT, info, data.data(), 600, 2), CPI::RC_OK);

    // 522 is 512 data bytes, 3 for body kind and application id, and 7 of frame: two bytes ahead
    // of the length, two of length, one message id and two at the end.
    const Bytes sent = bed.pty.read(522, TestSupport::HANG_BOUND_MS);
    ASSERT_EQ(sent.size(), 522u);
    CIO::QX2::QX2DecoderC decoder;
    FrameCollectorC collector;
    decoder.attach(&collector);
    // The decoder hands over frames during this call, so the collector is attached beforehand. A
    // result equal to the size means that every byte was taken.
    EXPECT_EQ(decoder.decode(sent.data(), static_cast<unsigned short>(sent.size())), sent.size());
    decoder.detach(&collector);
    ASSERT_EQ(collector.frames.size(), 1u);
    const Bytes& frame = collector.frames[0];
    EXPECT_EQ(frame[4], 204);
    EXPECT_EQ(frame[5], 3);
    EXPECT_EQ(frame[6] | (frame[7] << 8), 0x1234);
    // Skips the 8 bytes before the data and the 2 after it.
    EXPECT_EQ(Bytes(frame.begin() + 8, frame.end() - 2), counting(512)) << "the data is cut to 512 bytes";
}

TEST_F(ApplCommunicatorTest, PortIdentifierAndModeReachTheInterfaceControllerOnlyForModesZeroAndTwo)
{
    CPI::ApplMessageInfoC info;
    const Bytes data = counting(4);
    struct CaseT {
        unsigned short portId;
        unsigned char mode;
        long result;
        bool written;
    };
    // A port identifier has the interface kind in its high byte and the port in its low byte:
    // 0x0102 is kind 1, port 2. The info's id is never set here, and modes 0 and 2 still send.
    const CaseT cases[] = {
        {0x0004, 0, CPI::RC_OK, true},       {0x0102, 2, CPI::RC_OK, true},
        {0x0001, 1, CPI::RC_IVPARAM, false}, {0x0001, 3, CPI::RC_IVPARAM, false},
    };
    for (const CaseT& c : cases) {
        // Emptied for each case, so a write left from the case before cannot pass for this one's.
        bed.interfaces().writes.clear();
        EXPECT_EQ(communicator().WriteApplMessage(c.portId, info, data.data(), 4, c.mode), c.result)
            << std::hex << c.portId << " mode " << int(c.mode);
        if (!c.written) {
            EXPECT_TRUE(bed.interfaces().writes.empty()) << std::hex << c.portId;
            continue;
        }
        ASSERT_EQ(bed.interfaces().writes.size(), 1u);
        const auto& write = bed.interfaces().writes[0];
        EXPECT_EQ(write.port, c.portId & 0xFF);
        EXPECT_EQ(write.kind, c.portId >> 8);
        EXPECT_EQ(write.mode, c.mode);
        EXPECT_EQ(write.length, 4 + 3 + 7) << "body kind, application id, data, frame";
    }
    // Without an interface controller nothing can be sent.
    CCF::TEST::TestConfiguratorC portless;
    bed.sensor->connect(portless);
    EXPECT_EQ(communicator().WriteApplMessage(0x0001, info, data.data(), 4, 0), CPI::RC_NOTOK);
    // The sensor keeps only a pointer to its configurator, and portless ends with this test while
    // the sensor lives on in the bed. The bed's own configurator is put back first.
    bed.sensor->connect(*bed.configurator);
}

} // namespace
