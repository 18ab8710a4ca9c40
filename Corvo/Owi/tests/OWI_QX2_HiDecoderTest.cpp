// QX2 request frames, fed through the frame decoder as a port delivers them,
// become the request records the processor receives; short frames, unknown
// ids and frames with a wrong checksum reach no consumer.
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Owi/OWI_QX2_HiDecoder.h"
#include "Owi/tests/OWI_RequestRecorder.h"

#include <gtest/gtest.h>

#include <string>

using namespace OWI;
using namespace OWI::TEST;

namespace {

// A plain receiver-message consumer on the same reader.
class RxRecorderC : public CIO::QX2::RxHiConsumerC {
public:
    void procFF(const CIO::QX2::MsgFFT& m) override { ff.push_back(m.uiMsgId); }
    void proc13(const unsigned char* d, unsigned short n) override { bodies.emplace_back(d, d + n); }
    void procF9(const unsigned char* d, unsigned short n) override { bodies.emplace_back(d, d + n); }
    void proc9F80(const unsigned char* d, unsigned short n) override { bodies.emplace_back(d, d + n); }
    std::vector<unsigned> ff;
    std::vector<BytesT> bodies; // of the messages handed on as raw bytes
};

class QX2RequestDecoderTest : public testing::Test {
protected:
    QX2RequestDecoderTest()
    {
        frames.attach(&requests);
        requests.attach(&recorder);
    }
    ~QX2RequestDecoderTest() override
    {
        requests.detach(&recorder);
        frames.detach(&requests);
    }
    void send(const BytesT& frame) { frames.procReadData(frame.data(), static_cast<unsigned short>(frame.size())); }

    CIO::QX2::QX2DecoderC frames;
    QX2::HiDecoderC requests;
    RecorderC recorder;
};

// A full frame of every request kind: what each decodes needs, no more.
struct KindT {
    const char* name;
    BytesT frame;
    const char* operation;
    unsigned data = 0; // trailing data bytes of an upload
};

std::vector<KindT> everyKind()
{
    const auto sub = [](unsigned s, const BodyC& b) { return b.frame(250, static_cast<short>(s)); };
    return {
        {"output setting, short", BodyC().u8(0).u8(2).u8(4).u8(250).u8(2).u8(1).u8(0).frame(130), "procMessageRequest"},
        {"output setting, typed", BodyC().u8(250).u8(7).u8(1).u8(4).u8(1).u8(0).u8(1).frame(251), "procMessageRequest"},
        {"INI", BodyC().u8(7).fill(6, 1).u16(2).u8(0).f64(1).f64(2).f64(3).str("ID1").frame(133), "procINI"},
        {"CUT", BodyC().u8(0x7F).fill(64, 1).fill(32, 1).u8(20).u8(3).fill(32, 1).u8(1).u8(0).frame(134), "procCUT"},
        {"class 136", BodyC().frame(136), "procClass136"},
        {"NMEA output", BodyC().u8(0).u8(4).u8(5).frame(146), "procNmeaOutputRequest"},
        {"AHT", sub(128, BodyC().u8(0).f32(1.5F).u8(1)), "procAHT"},
        {"ANT", sub(129, BodyC().u8(0).str("AX1202").str("X").fill(32, 0)), "procANT"},
        {"PRT", sub(130, BodyC().u8(1).u8(6).u8(0).u8(8).u8(1).u8(0)), "procPRT"},
        {"PWR", sub(131, BodyC().u8(3).u8(30)), "procPWR"},
        {"LOG", sub(134, BodyC().u8(4).u8(0).u8(4).u8(1).u32(0).str("JOB").str("ID").f32(1).u8(0)), "procLOG"},
        {"POB", sub(138, BodyC()), "procPOB"},
        {"POE", sub(139, BodyC().str("P1").f32(2).u8(1)), "procPOE"},
        {"DEL", sub(141, BodyC().u8(1).u8(100).fill(3, 0).str("a/b")), "procDEL"},
        {"FMT", sub(143, BodyC().u8(1).str("CARD")), "procFMT"},
        {"TRF", sub(145, BodyC().u8(0).u8(1).str("F").u8(100).str("G")), "procTRF"},
        {"ULF", sub(146, BodyC().u8(1).u16(1).u16(1).u8(100).str("F").u16(3).fill(3, 0xAB)), "procULF", 3},
        {"RTK", sub(147, BodyC().u8(0).u8(5).u8(1).u16(7).str("REF").u8(0).u8(6).u8(1)
                          .f64(0.8).f64(0.1).f64(400).u8(2).u8(4).u8(4).u8(8).u8(4).u8(5)), "procRTK"},
        {"STP", sub(148, BodyC().u8(1).u8(1)), "procSTP"},
        {"USR", sub(149, BodyC().u8(1).u8(4).u8(0).str("TEXT").f32(1).f32(2).f32(3).u8(1)), "procUSR"},
        {"JOB", sub(150, BodyC().str("J").u8(1).u16(1).u16(1).u16(1).u16(1).u8(103).str("F").u16(2).fill(2, 7)),
         "procJOB", 2},
        {"PUR", sub(152, BodyC().u8(4)), "procPUR"},
        {"CNF", sub(153, BodyC().str("SET")), "procCNF"},
        {"DSO", sub(154, BodyC().u8(1).str("OBJ")), "procDSO"},
        {"OPC", sub(155, BodyC().u8(3).u8(1).u8(1)), "procOPC"},
        {"RCM", sub(157, BodyC()), "procRCM"},
        {"RBF", sub(162, BodyC().u8(1).u8(1).u8(1).u8(4).u32(3600).u8(1)), "procRBF"},
        {"RBC", sub(163, BodyC().u8(1).u8(1)), "procRBC"},
        {"CTL", sub(165, BodyC().u32(0x67).u8(0).u8(0).u8(1).u8(1).u8(0).u8(1).u8(2).u8(0).u8(1).u8(1).u8(1)),
         "procCTL"},
        {"CFG", sub(167, BodyC().u32(0x3E).u8(4).u8(1).u8(4).u8(1).u8(0).u8(1).u8(3).u8(9)), "procCFG"},
        {"POQ", sub(168, BodyC()), "procPOQ"},
        {"DPM", sub(171, BodyC().u8(101).str("*Radio/1").u8(2)), "procDPM"},
        {"DCF", sub(172, BodyC().u8(0).str("Phone").u8(2).u8(6).u8(0).u8(8).u8(1).u8(5).u16(1).u16(2).u8(0)
                          .str("1234").str("5678").str("AT&F").str("ATE0").str("ATD").str("ATH").str("+++")),
         "procDCF"},
        {"DCT", sub(173, BodyC().u8(1).str("Phone").u8(2).str("0123").u8(1).u8(1).u8(0).u8(0x03)
                          .f64(1).f64(2).f64(3).f64(4).f64(5).u8(3).u8(0).u8(1)),
         "procDCT"},
        {"GDB", sub(174, BodyC().u8(100).u8(4).u8(1).str("N").str("T1").str("T2")), "procGDB"},
        {"PPR", sub(175, BodyC().u8(1).str("P").u8(1).u8(2).f64(1).f64(2).f64(3)), "procPPR"},
        {"CMD", sub(176, BodyC().u8(0).u8(1).u8(1).u8(3).u8(0).u8(2).u8(1).u8(0)), "procCMD"},
        {"SCC", sub(177, BodyC().u8(1).str("NEW").str("ME").str("DESC")), "procSCC"},
        {"LOD", sub(180, BodyC().u8(1).u8(1).str("fw.bin")), "procLOD"},
    };
}

} // namespace

// Each kind reaches its operation once; every shorter length field drops it
// (the frame must carry every byte its request needs). An upload cut inside
// its data is handed on marked (see UploadDataMustEndAtTheChecksum).
TEST_F(QX2RequestDecoderTest, EveryKindNeedsItsWholeBody)
{
    for (const KindT& kind : everyKind()) {
        SCOPED_TRACE(kind.name);
        recorder.calls.clear();
        send(kind.frame);
        ASSERT_EQ(recorder.calls, std::vector<std::string>{kind.operation});
        const unsigned full = kind.frame[2] | (kind.frame[3] << 8);
        const unsigned minimum = kind.frame[4] == 250 ? 6 : 5;
        for (unsigned length = minimum; length < full; ++length) {
            send(shortened(kind.frame, length));
        }
        EXPECT_EQ(recorder.calls, std::vector<std::string>(1 + kind.data, kind.operation));
    }
}

TEST_F(QX2RequestDecoderTest, FieldsLandInTheirRecordFields)
{
    send(everyKind()[6].frame); // AHT
    const auto& aht = recorder.last<AhtRequestT>();
    EXPECT_EQ(aht.binary, 1);
    EXPECT_EQ(aht.source, 0);
    EXPECT_FLOAT_EQ(aht.height, 1.5F);
    EXPECT_EQ(aht.heightKind, 1);

    send(BodyC().u8(0).u8(0x06).u8(4).u8(250).u8(7).u8(1).u8(9).frame(130));
    const auto& shortForm = recorder.last<MsgRequestT>();
    EXPECT_EQ(shortForm.portMask, 0x06);
    EXPECT_EQ(shortForm.rate, 4);
    EXPECT_EQ(shortForm.msgClass, 250);
    EXPECT_EQ(shortForm.subClass, 7);
    ASSERT_EQ(shortForm.paramCount, 2);
    EXPECT_EQ(shortForm.params[0].type, PARAM_U8);
    EXPECT_EQ(shortForm.params[0].value.u8, 1);
    EXPECT_EQ(shortForm.params[1].value.u8, 9);

    send(BodyC().u8(2).u8(0).u8(5).u8(0).u8(0).frame(146));
    const auto& nmea = recorder.last<NmeaRequestT>();
    EXPECT_EQ(nmea.portMask, 2);
    EXPECT_EQ(nmea.rate, 0);
    EXPECT_EQ(nmea.sentence, 5);

    // Format 5 sends P1, P2, P6, P3, P5 after the fixed part.
    send(everyKind()[17].frame);
    const auto& rtk = recorder.last<RtkRequestT>();
    EXPECT_EQ(rtk.format, 5);
    EXPECT_EQ(rtk.stationId, 7);
    EXPECT_STREQ(rtk.pointId, "REF");
    EXPECT_EQ(rtk.referenceId1, 1);
    EXPECT_EQ(rtk.referenceId2, 0);
    EXPECT_EQ(rtk.rtcmInput, 6);
    EXPECT_DOUBLE_EQ(rtk.referencePosition[2], 400);
    EXPECT_EQ(rtk.accuracyClass, 2);
    EXPECT_EQ(rtk.rates[0], 4);
    EXPECT_EQ(rtk.rates[1], 4);
    EXPECT_EQ(rtk.options[1], 8);
    EXPECT_EQ(rtk.rates[2], 4);
    EXPECT_EQ(rtk.options[0], 5);
    EXPECT_EQ(rtk.rates[3], 0);

    send(everyKind()[33].frame); // DCT, phone with geodetic and cartesian input
    const auto& dct = recorder.last<DctRequestT>();
    EXPECT_STREQ(dct.stationPhone, "0123");
    EXPECT_EQ(dct.coordinateFlags, 3);
    EXPECT_DOUBLE_EQ(dct.coordinates[3], 4);
    EXPECT_DOUBLE_EQ(dct.coordinates[4], 5);
    EXPECT_EQ(dct.speedCode, 3);
    EXPECT_EQ(dct.connect, 1);

    send(everyKind()[32].frame); // DCF, phone with link values and command strings
    const auto& dcf = recorder.last<DcfRequestT>();
    EXPECT_EQ(dcf.action, 0);
    EXPECT_EQ(dcf.linkValues[1], 2);
    EXPECT_STREQ(dcf.puk, "5678");
    EXPECT_STREQ(dcf.escape, "+++");
}

TEST_F(QX2RequestDecoderTest, TextsAreConvertedAndBounded)
{
    send(BodyC().u8(1).u8(100).fill(3, 0).str("a/b").frame(250, 141));
    EXPECT_STREQ(recorder.last<DelRequestT>().fileName, "a\\b");

    // Device names keep '/' and lose a leading '*'.
    send(everyKind()[31].frame);
    EXPECT_STREQ(recorder.last<DpmRequestT>().deviceName, "Radio/1");
    EXPECT_EQ(recorder.last<DpmRequestT>().port, 2);

    // Nine characters do not leave room for the terminator of a set name.
    send(BodyC().chars("ABCDEFGHI").u8(0).frame(250, 153));
    EXPECT_STREQ(recorder.last<CnfRequestT>().name, "");

    // A job name that does not fit marks the whole LOG request.
    send(BodyC().u8(4).u8(0).u8(4).u8(1).u32(0).chars(std::string(31, 'J')).str("ID").f32(1).u8(0).frame(250, 134));
    EXPECT_EQ(recorder.last<LogRequestT>().rate1, INVALID_FIELD);

    // An unterminated point id of POE is marked after the flag was read.
    send(BodyC().chars(std::string(17, 'P')).f32(2).u8(1).frame(250, 139));
    EXPECT_EQ(recorder.last<PoeRequestT>().flag, INVALID_FIELD);

    // A failed string of a device configuration marks its action.
    send(BodyC().u8(1).chars(std::string(31, 'D')).fill(6, 1).u8(0).frame(250, 172));
    EXPECT_EQ(recorder.last<DcfRequestT>().action, INVALID_FIELD);
}

TEST_F(QX2RequestDecoderTest, TypedOutputSettings)
{
    struct CaseT {
        unsigned port;
        unsigned mask;
    };
    for (const CaseT& c : {CaseT{3, 0x08}, CaseT{0, 0}, CaseT{7, 0x80}, CaseT{8, 0}}) {
        send(BodyC().u8(4).u8(0).u8(c.port).u8(4).u8(0).frame(251));
        EXPECT_EQ(recorder.last<MsgRequestT>().portMask, c.mask) << "port " << c.port;
    }

    // Every item type, a text with '/' converted.
    send(BodyC().u8(250).u8(3).u8(1).u8(200).u8(7).u8(0).u8(1).u8(1).u8(0xFF).u8(3).u16(0xFFFE).u8(5)
             .u32(0xFFFFFFFD).u8(6).f32(2.5F).u8(7).f64(-4.25).u8(8).str("x/y")
             .frame(251));
    const auto& typed = recorder.last<MsgRequestT>();
    ASSERT_EQ(typed.paramCount, 7);
    EXPECT_EQ(typed.params[0].value.u8, 1);
    EXPECT_EQ(typed.params[1].value.i8, -1);
    EXPECT_EQ(typed.params[2].value.i16, -2);
    EXPECT_EQ(typed.params[3].value.i32, -3);
    EXPECT_FLOAT_EQ(typed.params[4].value.f, 2.5F);
    EXPECT_DOUBLE_EQ(typed.params[5].value.d, -4.25);
    EXPECT_STREQ(typed.params[6].value.text, "x\\y");
    EXPECT_EQ(typed.rate, 200);

    // ... but not for a device configuration (250/172).
    send(BodyC().u8(250).u8(172).u8(1).u8(200).u8(1).u8(8).str("x/y").frame(251));
    EXPECT_STREQ(recorder.last<MsgRequestT>().params[0].value.text, "x/y");

    // An item of type 9 ends the list with count 0; so does an unterminated text.
    send(BodyC().u8(250).u8(2).u8(1).u8(4).u8(2).u8(0).u8(1).u8(9).u8(0).frame(251));
    EXPECT_EQ(recorder.last<MsgRequestT>().paramCount, 0);
    send(BodyC().u8(250).u8(2).u8(1).u8(4).u8(1).u8(8).chars(std::string(81, 'x')).u8(0).frame(251));
    EXPECT_EQ(recorder.last<MsgRequestT>().paramCount, 0);

    // More items than the record holds: the first seven are kept and the
    // request carries a rate that its check refuses.
    BodyC nine;
    nine.u8(250).u8(2).u8(1).u8(4).u8(9);
    for (unsigned i = 0; i < 9; ++i) {
        nine.u8(0).u8(i);
    }
    send(nine.frame(251));
    EXPECT_EQ(recorder.last<MsgRequestT>().paramCount, 7);
    EXPECT_EQ(recorder.last<MsgRequestT>().params[6].value.u8, 6);
    EXPECT_EQ(recorder.last<MsgRequestT>().rate, RATE_NOT_DECODED);
}

TEST_F(QX2RequestDecoderTest, UploadDataMustEndAtTheChecksum)
{
    send(everyKind()[16].frame);
    EXPECT_EQ(recorder.last<UlfRequestT>().error, 0);
    EXPECT_EQ(recorder.data, (BytesT{0xAB, 0xAB, 0xAB}));

    // Two bytes announced, three sent; then four announced, three sent.
    for (unsigned announced : {2u, 4u}) {
        send(BodyC().u8(1).u16(1).u16(1).u8(100).str("F").u16(announced).fill(3, 0xAB).frame(250, 146));
        EXPECT_EQ(recorder.last<UlfRequestT>().error, 1);
        EXPECT_EQ(recorder.last<UlfRequestT>().dataLength, 0);
        send(BodyC().str("J").u8(1).u16(1).u16(1).u16(1).u16(1).u8(103).str("F").u16(announced).fill(3, 7)
                 .frame(250, 150));
        EXPECT_STREQ(recorder.last<JobRequestT>().fileName, "");
        EXPECT_EQ(recorder.last<JobRequestT>().dataLength, 0);
    }
}

TEST_F(QX2RequestDecoderTest, OtherFramesReachNoRequestOperation)
{
    RxRecorderC rx;
    requests.attach(&rx);
    send(BodyC().u8(1).frame(250, 200));          // unknown sub-id
    send(BodyC().u8(1).frame(77));                // unknown id
    BytesT bad = BodyC().u8(0).f32(1).u8(1).frame(250, 128);
    bad[6] ^= 1;                                  // wrong checksum
    send(bad);
    send(BodyC().u8(0x82).u8(0).frame(255));      // receiver acknowledgement
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(rx.ff, std::vector<unsigned>{0x82});
    requests.detach(&rx);
}

TEST_F(QX2RequestDecoderTest, RawMessagesAreHandedOnWithTheirBodyAndNoChecksumByte)
{
    RxRecorderC rx;
    requests.attach(&rx);
    send(BodyC().u8(1).u8(2).u8(3).frame(19));
    send(BodyC().u8(4).u8(5).frame(249));
    send(BodyC().u8(6).u8(7).frame(159, 128));
    send(BodyC().u8(8).frame(159, 129)); // another sub-id of 159 is not handed on
    EXPECT_EQ(rx.bodies, (std::vector<BytesT>{{1, 2, 3}, {4, 5}, {6, 7}}));
    requests.detach(&rx);
}
