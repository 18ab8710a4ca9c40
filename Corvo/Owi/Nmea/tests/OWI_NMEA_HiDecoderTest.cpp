// Text requests, fed through the port's sentence decoder as a port delivers
// them, become the records that the QX2 decoder makes for the same requests;
// fields that do not read mark the record (or drop a query), and nothing is
// read beyond the sentence. Every request of the catalogue is walked in both
// forms and against the QX2 encoder's report of its settings.
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Owi/Nmea/OWI_NMEA_Decoder.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Owi/Nmea/OWI_NMEA_HiDecoder.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_QX2_HiDecoder.h"
#include "Owi/OWI_RequestCatalogue.h"
#include "Owi/tests/OWI_RequestRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

using namespace OWI;
using namespace OWI::TEST;

namespace {

// Converts the degrees used in this test's tables to the radians that the binary bodies and the
// records hold.
constexpr double RADIANS_PER_DEGREE = 3.14159265358979323846 / 180.0;

// "$<inner>*hh\r\n", framed here independently of the code under test.
std::string sentence(const std::string& inner)
{
    // Exclusive-or of the bytes between "$" and "*", neither of them included. For inner "AB" it
    // is 0x41 ^ 0x42 = 0x03, so the sentence is "$AB*03" with CR LF.
    unsigned char sum = 0;
    for (unsigned char c : inner) {
        sum ^= c;
    }
    // Two hex digits and the terminator. The sum is one byte, so "%02X" cannot yield more than two
    // digits, and a small sum keeps its leading zero.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    return "$" + inner + "*" + digits + "\r\n";
}

// Two chains run side by side. A sentence goes from lines to textRequests to the recorder text; a
// frame goes from frames to binaryRequests to the recorder binary. Each recorder lists the
// operations called and keeps the latest record of a type, so a test sends one request down both
// chains and compares what arrived. Googletest builds a fresh fixture for each test, so calls and
// records pile up within a test but not between tests.
class TextRequestsTest : public testing::Test {
protected:
    TextRequestsTest()
    {
        // Each stage is given the address of the next. These are members of the same object, so
        // the links hold for as long as the fixture lives.
        lines.attach(&textRequests);
        textRequests.attach(&text);
        frames.attach(&binaryRequests);
        binaryRequests.attach(&binary);
    }
    ~TextRequestsTest() override
    {
        // The links are undone in the reverse order of the constructor. This has to happen in the
        // destructor body: members are destroyed in reverse order of declaration, so the recorders
        // go before the decoders that point to them.
        binaryRequests.detach(&binary);
        frames.detach(&binaryRequests);
        textRequests.detach(&text);
        lines.detach(&textRequests);
    }
    // Takes the raw bytes, framing included, so that a test can also send a sentence with a wrong
    // checksum. The length is passed as an unsigned short, which limits one call to 65535 bytes.
    void sendText(const std::string& bytes)
    {
        lines.decode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned short>(bytes.size()));
    }
    // Frames a query: "POS,0,4" is sent as "$PKVAQ,POS,0,4*hh" with its proper checksum.
    void sendQuery(const std::string& inner) { sendText(sentence("PKVAQ," + inner)); }
    // Frames a set request in the same way, under "PKVAS".
    void sendSet(const std::string& inner) { sendText(sentence("PKVAS," + inner)); }
    // Delivers a complete frame, id and checksum included, in a single call.
    void sendFrame(const BytesT& frame)
    {
        frames.procReadData(frame.data(), static_cast<unsigned short>(frame.size()));
    }

    // The members stand in the order in which the data passes through them, first the text chain,
    // then the binary one.
    NMEA::DecoderC lines;
    NMEA::HiDecoderC textRequests;
    // Clearing calls empties that list alone; last() can then still give the record of an earlier
    // request. This is why tests that loop over requests check calls before they look at a record.
    RecorderC text;
    CIO::QX2::QX2DecoderC frames;
    QX2::HiDecoderC binaryRequests;
    RecorderC binary;
};

// The same record but for the origin byte (and, for output requests, the
// code that only the text form carries).
template <class Record>
testing::AssertionResult sameRecord(const RecorderC& fromText, const RecorderC& fromBinary)
{
    // A copy, because the origin byte is overwritten below and the recorder's own record must stay
    // as it arrived.
    Record t = fromText.last<Record>();
    // The origin is checked on both sides before it is levelled out: 0 for the text form, 1 for
    // the binary form. Without this check a wrong origin in the text record would be hidden by the
    // assignment that follows.
    if (t.binary != 0 || fromBinary.last<Record>().binary != 1) {
        return testing::AssertionFailure() << "origin bytes " << int(t.binary);
    }
    // With the origins made equal, the record's own comparison decides on the remaining fields.
    t.binary = 1;
    return t == fromBinary.last<Record>() ? testing::AssertionSuccess() : testing::AssertionFailure() << "fields differ";
}

// Compares field by field, because the code is filled in by the text form only and a comparison of
// whole records would fail on it. The specialisations must stand before everyPair(), which takes
// their addresses.
template <>
testing::AssertionResult sameRecord<NmeaRequestT>(const RecorderC& fromText, const RecorderC& fromBinary)
{
    const auto& t = fromText.last<NmeaRequestT>();
    const auto& b = fromBinary.last<NmeaRequestT>();
    // The origin bytes are expected to differ, 0 against 1; mask, rate and sentence number must
    // agree.
    if (t.binary == 0 && b.binary == 1 && t.portMask == b.portMask && t.rate == b.rate && t.sentence == b.sentence) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "mask " << int(t.portMask) << " rate " << int(t.rate) << " sentence "
                                       << int(t.sentence);
}

// Reads only the value member that the type names, and so compares the types first. A U8 of 1 and
// a U16 of 1 count as different parameters.
bool sameParam(const RequestParamT& a, const RequestParamT& b)
{
    if (a.type != b.type) {
        return false;
    }
    switch (a.type) {
    case PARAM_U8: return a.value.u8 == b.value.u8;
    case PARAM_U16: return a.value.u16 == b.value.u16;
    case PARAM_U32: return a.value.u32 == b.value.u32;
    // Compared up to the terminator, so whatever lies behind it in the buffers does not matter.
    case PARAM_TEXT: return std::strcmp(a.value.text, b.value.text) == 0;
    // A kind without a case of its own counts as a difference, so a new parameter kind makes the
    // comparison fail until it is added here.
    default: return false; // no text query carries other kinds
    }
}

// As for the standard sentences, the code is left out of the comparison; the class and sub-class
// numbers identify the request instead.
template <>
testing::AssertionResult sameRecord<MsgRequestT>(const RecorderC& fromText, const RecorderC& fromBinary)
{
    const auto& t = fromText.last<MsgRequestT>();
    const auto& b = fromBinary.last<MsgRequestT>();
    // The counts are compared here, ahead of the loop, so that one index serves both parameter
    // lists below.
    if (t.binary != 0 || b.binary != 1 || t.msgClass != b.msgClass || t.subClass != b.subClass ||
        t.portMask != b.portMask || t.rate != b.rate || t.paramCount != b.paramCount) {
        return testing::AssertionFailure() << "class " << int(t.msgClass) << "/" << int(t.subClass) << " mask "
                                           << int(t.portMask) << " rate " << int(t.rate) << " count "
                                           << int(t.paramCount);
    }
    // Only the counted parameters are compared. Slots beyond the count may hold values that the
    // text decoder leaves there, as the DIR and RTK queries further down show.
    for (unsigned i = 0; i < t.paramCount; ++i) {
        if (!sameParam(t.params[i], b.params[i])) {
            return testing::AssertionFailure() << "parameter " << i;
        }
    }
    return testing::AssertionSuccess();
}

using CompareT = testing::AssertionResult (*)(const RecorderC&, const RecorderC&);

// One request in its two forms. The record types differ from pair to pair, so the comparison is
// stored as a pointer to the sameRecord instance that fits, and all pairs can share one list.
struct PairT {
    const char* name;
    std::string text; // the sentence between "$" and "*"
    // The complete frame as sent, with its id, sub-id if it has one, and checksum.
    BytesT frame;
    CompareT same;
};

double radians(double degrees, double minutes) { return (degrees + minutes / 60.0) * RADIANS_PER_DEGREE; }

// Every request kind that has both a text and a QX2 form.
std::vector<PairT> everyPair()
{
    // Puts a set request's body under id 250 and the given sub-id. The few requests with an id of
    // their own, such as CUT with 134, call frame() directly.
    const auto sub = [](unsigned s, const BodyC& b) { return b.frame(250, static_cast<short>(s)); };
    // Starts the body of a typed query, sent under id 251: class, sub-class, port, rate and number
    // of parameters. The caller appends exactly `count` parameters, each as a kind byte followed
    // by its value. For DLF the count is 5: 1, 54, the name, 3 and 10.
    const auto typed = [](unsigned cls, unsigned sub, unsigned port, unsigned rate, unsigned count) {
        return BodyC().u8(cls).u8(sub).u8(port).u8(rate).u8(count);
    };
    // The two forms differ in places. A '*' in a name is written '|' in text, as '*' ends the
    // sentence. Upload data and the USR text come with their length, so "A,*Z" may hold both
    // marks. CUT 10 is sent as 20, since the frame counts half degrees. DEL 10203 becomes the
    // bytes 1, 2, 3. Frame 251 carries the port's number like the text, whereas the GGA frame
    // carries the mask, 2 for port 1.
    return {
        {"POS on port 2", "PKVAQ,POS,2,4,1", typed(250, 2, 2, 4, 1).u8(PARAM_U8).u8(1).frame(251),
         sameRecord<MsgRequestT>},
        {"TPV on the requesting port", "PKVAQ,TPV,0,201", typed(250, 7, 0, 201, 0).frame(251), sameRecord<MsgRequestT>},
        {"CFG with a mask", "PKVAQ,CFG,3,200,6", typed(250, 167, 3, 200, 1).u8(PARAM_U32).u32(6).frame(251),
         sameRecord<MsgRequestT>},
        {"DLF with a name and a block range", "PKVAQ,DLF,0,200,1,54,DATA/A.LOG,3,10",
         typed(250, 142, 0, 200, 5)
             .u8(PARAM_U8).u8(1).u8(PARAM_U8).u8(54).u8(PARAM_TEXT).str("DATA/A.LOG")
             .u8(PARAM_U16).u16(3).u8(PARAM_U16).u16(10)
             .frame(251),
         sameRecord<MsgRequestT>},
        {"JOB", "PKVAQ,JOB,1,200,2,MYJOB,0,513,1",
         typed(250, 150, 1, 200, 5)
             .u8(PARAM_U8).u8(2).u8(PARAM_TEXT).str("MYJOB").u8(PARAM_U8).u8(0).u8(PARAM_U16).u16(513)
             .u8(PARAM_U8).u8(1)
             .frame(251),
         sameRecord<MsgRequestT>},
        {"RBD", "PKVAQ,RBD,0,200,1,0,2,3",
         typed(250, 164, 0, 200, 4).u8(PARAM_U8).u8(1).u8(PARAM_U8).u8(0).u8(PARAM_U16).u16(2).u8(PARAM_U8).u8(3)
             .frame(251),
         sameRecord<MsgRequestT>},
        {"DPM", "PKVAQ,DPM,0,200,1,0,0",
         typed(250, 171, 0, 200, 3).u8(PARAM_U8).u8(1).u8(PARAM_U8).u8(0).u8(PARAM_U8).u8(0).frame(251),
         sameRecord<MsgRequestT>},
        {"DCF by device name", "PKVAQ,DCF,0,200,|Radio/1",
         typed(250, 172, 0, 200, 1).u8(PARAM_TEXT).str("Radio/1").frame(251), sameRecord<MsgRequestT>},
        {"GDB with a name", "PKVAQ,GDB,0,200,100,1,2,DB/1",
         typed(250, 174, 0, 200, 4).u8(PARAM_U8).u8(100).u8(PARAM_U8).u8(1).u8(PARAM_U8).u8(2).u8(PARAM_TEXT)
             .str("DB/1").frame(251),
         sameRecord<MsgRequestT>},
        {"INF", "PKVAQ,INF,0,200,1,2,3",
         typed(250, 9, 0, 200, 3).u8(PARAM_U8).u8(1).u8(PARAM_U8).u8(2).u8(PARAM_U8).u8(3).frame(251),
         sameRecord<MsgRequestT>},
        {"DIR by name", "PKVAQ,DIR,0,200,1,200,0,DATA/|.LOG",
         typed(250, 3, 0, 200, 4).u8(PARAM_U8).u8(1).u8(PARAM_U8).u8(200).u8(PARAM_U8).u8(0).u8(PARAM_TEXT)
             .str("DATA/*.LOG").frame(251),
         sameRecord<MsgRequestT>},
        {"GGA", "PKVAQ,GGA,1,4", BodyC().u8(2).u8(4).u8(5).frame(146), sameRecord<NmeaRequestT>},
        {"AHT", "PKVAS,AHT,0,1.5,1", sub(128, BodyC().u8(0).f32(1.5F).u8(1)), sameRecord<AhtRequestT>},
        {"ANT", "PKVAS,ANT,1,AX/1202,X,0.25,0.5,1,2,-0.125,0,0,8",
         sub(129, BodyC().u8(1).str("AX/1202").str("X").f32(0.25F).f32(0.5F).f32(1).f32(2).f32(-0.125F).f32(0).f32(0)
                      .f32(8)),
         sameRecord<AntRequestT>},
        {"CFG", "PKVAS,CFG,62,4,1,5,0,0,2,3,9", sub(167, BodyC().u32(62).u8(4).u8(1).u8(5).u8(0).u8(0).u8(2).u8(3).u8(9)),
         sameRecord<CfgRequestT>},
        {"CMD", "PKVAS,CMD,0,1,1,3,1,7,1,0", sub(176, BodyC().u8(0).u8(1).u8(1).u8(3).u8(1).u8(7).u8(1).u8(0)),
         sameRecord<CmdRequestT>},
        {"CNF", "PKVAS,CNF,SET/1", sub(153, BodyC().str("SET/1")), sameRecord<CnfRequestT>},
        {"CTL", "PKVAS,CTL,103,0,0,1,2,3,1,4,5,1,6,7",
         sub(165, BodyC().u32(103).u8(0).u8(0).u8(1).u8(2).u8(3).u8(1).u8(4).u8(5).u8(1).u8(6).u8(7)),
         sameRecord<CtlRequestT>},
        {"CUT", "PKVAS,CUT,10", BodyC().u8(4).u8(20).frame(134), sameRecord<CutRequestT>},
        {"DCF phone", "PKVAS,DCF,0,|Phone/A,2,6,0,8,1,5,300,12,0,1234,,AT/Z,,ATD,ATH,+++",
         sub(172, BodyC().u8(0).str("*Phone/A").u8(2).u8(6).u8(0).u8(8).u8(1).u8(5).u16(300).u16(12).u8(0)
                      .str("1234").str("").str("AT/Z").str("").str("ATD").str("ATH").str("+++")),
         sameRecord<DcfRequestT>},
        {"DCF gateway", "PKVAS,DCF,1,GW,11,6,0,8,1,0,2,2,0041/5",
         sub(172, BodyC().u8(1).str("GW").u8(11).u8(6).u8(0).u8(8).u8(1).u8(0).u8(2).u8(2).str("0041/5")),
         sameRecord<DcfRequestT>},
        {"DCT phone", "PKVAS,DCT,1,GSM,2,0041/71,1,1,0,3,0.5,0.25,10,20,400.5,7,1,1",
         sub(173, BodyC().u8(1).str("GSM").u8(2).str("0041/71").u8(1).u8(1).u8(0).u8(3).f64(0.5).f64(0.25).f64(10)
                      .f64(20).f64(400.5).u8(7).u8(1).u8(1)),
         sameRecord<DctRequestT>},
        {"DEL", "PKVAS,DEL,1,100,10203,DATA/A.LOG", sub(141, BodyC().u8(1).u8(100).u8(1).u8(2).u8(3).str("DATA/A.LOG")),
         sameRecord<DelRequestT>},
        {"DPM", "PKVAS,DPM,1,|Radio,3", sub(171, BodyC().u8(1).str("*Radio").u8(3)), sameRecord<DpmRequestT>},
        {"DSO", "PKVAS,DSO,1,OBJ/1", sub(154, BodyC().u8(1).str("OBJ/1")), sameRecord<DsoRequestT>},
        {"FMT", "PKVAS,FMT,1,CARD", sub(143, BodyC().u8(1).str("CARD")), sameRecord<FmtRequestT>},
        {"GDB", "PKVAS,GDB,100,1,2,DB,T1,T2", sub(174, BodyC().u8(100).u8(1).u8(2).str("DB").str("T1").str("T2")),
         sameRecord<GdbRequestT>},
        {"JOB", "PKVAS,JOB,J/1,1,2,1,3,1,103,F.TXT,4,A,*Z",
         sub(150, BodyC().str("J/1").u8(1).u16(2).u16(1).u16(3).u16(1).u8(103).str("F.TXT").u16(4).chars("A,*Z")),
         sameRecord<JobRequestT>},
        {"LOD", "PKVAS,LOD,1,2,CFG/A", sub(180, BodyC().u8(1).u8(2).str("CFG/A")), sameRecord<LodRequestT>},
        {"LOG", "PKVAS,LOG,4,0,4,1,3600,JOB/1,ID,1.5,0",
         sub(134, BodyC().u8(4).u8(0).u8(4).u8(1).u32(3600).str("JOB/1").str("ID").f32(1.5F).u8(0)),
         sameRecord<LogRequestT>},
        {"OPC", "PKVAS,OPC,3,1,1", sub(155, BodyC().u8(3).u8(1).u8(1)), sameRecord<OpcRequestT>},
        {"POB", "PKVAS,POB", sub(138, BodyC()), sameRecord<PobRequestT>},
        {"POE", "PKVAS,POE,P/1,2.5,1", sub(139, BodyC().str("P/1").f32(2.5F).u8(1)), sameRecord<PoeRequestT>},
        {"POQ", "PKVAS,POQ,0", sub(168, BodyC()), sameRecord<PoqRequestT>},
        {"PPR cartesian", "PKVAS,PPR,1,REF,1,2,4300000.5,600000.25,-4600000.125",
         sub(175, BodyC().u8(1).str("REF").u8(1).u8(2).f64(4300000.5).f64(600000.25).f64(-4600000.125)),
         sameRecord<PprRequestT>},
        {"PPR geodetic", "PKVAS,PPR,1,REF,0,2,4730.5,-00815.25,450.5",
         sub(175, BodyC().u8(1).str("REF").u8(0).u8(2).f64(radians(47, 30.5)).f64(radians(-8, -15.25)).f64(450.5)),
         sameRecord<PprRequestT>},
        {"PRT", "PKVAS,PRT,1,6,0,8,1,0", sub(130, BodyC().u8(1).u8(6).u8(0).u8(8).u8(1).u8(0)), sameRecord<PrtRequestT>},
        {"PUR", "PKVAS,PUR,4", sub(152, BodyC().u8(4)), sameRecord<PurRequestT>},
        {"PWR", "PKVAS,PWR,3,30", sub(131, BodyC().u8(3).u8(30)), sameRecord<PwrRequestT>},
        {"RBC", "PKVAS,RBC,2,1", sub(163, BodyC().u8(2).u8(1)), sameRecord<RbcRequestT>},
        {"RBF by time", "PKVAS,RBF,2,1,1,4,86400,0", sub(162, BodyC().u8(2).u8(1).u8(1).u8(4).u32(86400).u8(0)),
         sameRecord<RbfRequestT>},
        {"RBF by size", "PKVAS,RBF,3,2,1,5,2,7,1", sub(162, BodyC().u8(3).u8(2).u8(1).u8(5).u8(2).u8(7).u8(1)),
         sameRecord<RbfRequestT>},
        {"RCM", "PKVAS,RCM,0", sub(157, BodyC()), sameRecord<RcmRequestT>},
        {"RTK reference", "PKVAS,RTK,0,3,1,7,REF,0,6,1,4730.5,00815.25,400.5,2,4,5,6,1",
         sub(147, BodyC().u8(0).u8(3).u8(1).u16(7).str("REF").u8(0).u8(6).u8(1).f64(radians(47, 30.5))
                      .f64(radians(8, 15.25)).f64(400.5).u8(2).u8(4).u8(5).u8(6).u8(1)),
         sameRecord<RtkRequestT>},
        {"RTK rover", "PKVAS,RTK,1,5,2,9,,0,8,2,3",
         sub(147, BodyC().u8(1).u8(5).u8(2).u16(9).str("").u8(0).u8(8).u8(2).u8(3)), sameRecord<RtkRequestT>},
        {"SCC", "PKVAS,SCC,1,NEW,ME,DESC", sub(177, BodyC().u8(1).str("NEW").str("ME").str("DESC")),
         sameRecord<SccRequestT>},
        {"STP", "PKVAS,STP,1,1", sub(148, BodyC().u8(1).u8(1)), sameRecord<StpRequestT>},
        {"TRF", "PKVAS,TRF,0,1,F/1,100,G/2", sub(145, BodyC().u8(0).u8(1).str("F/1").u8(100).str("G/2")),
         sameRecord<TrfRequestT>},
        {"ULF", "PKVAS,ULF,1,1,1,100,F,3,x,z",
         sub(146, BodyC().u8(1).u16(1).u16(1).u8(100).str("F").u16(3).chars("x,z")), sameRecord<UlfRequestT>},
        {"USR", "PKVAS,USR,1,4,0,4,T,XT,1,2,0.5,1",
         sub(149, BodyC().u8(1).u8(4).u8(0).str("T,XT").f32(1).f32(2).f32(0.5F).u8(1)), sameRecord<UsrRequestT>},
    };
}

// Samples of the requests that everyPair() does not pair, keyed by the
// catalogue: those with one form only, and INI, whose text form names other
// parts than its binary form (the initial position is common to both). The
// frames get the catalogue's numbers.
struct CatalogueSampleT {
    // The key by which the catalogue walk finds the sample for its row.
    RequestE request;
    // The recorded operation is spelled out because it does not always follow from the row: both
    // output settings arrive at procMessageRequest.
    const char* operation;
    // The body alone; catalogueFrame() adds id and sub-id from the catalogue row, so a sample
    // cannot disagree with the catalogue about its numbers.
    BodyC body;
    const char* text; // the sentence between "$" and "*"; null: none
    // Null where the records are not compared; the walk then checks only that the expected
    // operation is reached, and skips the report.
    CompareT same = nullptr;
};

// A null text states that the request has no text form, and the walk holds this against the
// catalogue. Only INI has a comparison, with position values that both forms can express: flag 2,
// latitude, longitude and height.
std::vector<CatalogueSampleT> unpairedRequests()
{
    return {
        {RequestE::OutputSetting, "procMessageRequest", BodyC().u8(0).u8(2).u8(4).u8(250).u8(2).u8(1).u8(0), nullptr},
        {RequestE::TypedOutputSetting, "procMessageRequest", BodyC().u8(250).u8(7).u8(1).u8(4).u8(0), nullptr},
        {RequestE::NmeaOutput, "procNmeaOutputRequest", BodyC().u8(0).u8(4).u8(5), nullptr},
        {RequestE::Class136, "procClass136", BodyC(), nullptr},
        {RequestE::INI, "procINI",
         BodyC().u8(2).u8(0).f64(radians(47, 30.5)).f64(radians(-8, -15.25)).f64(450.5),
         "PKVAS,INI,2,4730.5,-00815.25,450.5", sameRecord<IniRequestT>},
        {RequestE::MSG, "procMSG", BodyC(), "PKVAS,MSG,0"},
    };
}

// The QX2 encoder's message that reports a request's settings in the
// request's own layout, and under which request's numbers it goes when not
// under its own. Not here: the port and power reports, written from other
// records, and the database report, whose texts follow action 4 only.
struct ReportT {
    // The request whose latest record the writer reads, and under whose numbers the report's body
    // is sent back.
    RequestE request;
    // Fetches the record from the recorder and has the encoder write it. The returned value is not
    // looked at; the frame that reaches the port is what counts.
    long (*write)(QX2::EncoderC&, const RecorderC&);
    // Empty when the report goes under the request's own numbers. DCF is the one row that sets it:
    // its report carries the numbers of DPM.
    std::optional<RequestE> under{};
};

// checkReport() searches the whole table by request, so the order of rows is free. A request
// without a row here gets no report check.
const ReportT REPORTS[] = {
    {RequestE::INI,
     [](QX2::EncoderC& e, const RecorderC& r) { return e.writeTimeDateInitialPosition(r.last<IniRequestT>()); }},
    {RequestE::CUT,
     [](QX2::EncoderC& e, const RecorderC& r) { return e.writeSatelliteTracking(r.last<CutRequestT>()); }},
    {RequestE::AHT, [](QX2::EncoderC& e, const RecorderC& r) { return e.writeAntennaHeight(r.last<AhtRequestT>()); }},
    {RequestE::ANT, [](QX2::EncoderC& e, const RecorderC& r) { return e.writeAntennaType(r.last<AntRequestT>()); }},
    {RequestE::LOG, [](QX2::EncoderC& e, const RecorderC& r) { return e.writeRawDataLogging(r.last<LogRequestT>()); }},
    {RequestE::RTK, [](QX2::EncoderC& e, const RecorderC& r) { return e.writeRtkConfig(r.last<RtkRequestT>()); }},
    {RequestE::USR, [](QX2::EncoderC& e, const RecorderC& r) { return e.writeUserDefinition(r.last<UsrRequestT>()); }},
    {RequestE::PUR,
     [](QX2::EncoderC& e, const RecorderC& r) { return e.writePositionRate(r.last<PurRequestT>().rate); }},
    {RequestE::OPC,
     [](QX2::EncoderC& e, const RecorderC& r) { return e.writeObservationOptions(r.last<OpcRequestT>()); }},
    {RequestE::RBF,
     [](QX2::EncoderC& e, const RecorderC& r) { return e.writeRingBufferConfig(r.last<RbfRequestT>()); }},
    {RequestE::CTL, [](QX2::EncoderC& e, const RecorderC& r) { return e.writeControl(r.last<CtlRequestT>()); }},
    // As the request: the ASCII value follows ASCII mode 3.
    {RequestE::CFG,
     [](QX2::EncoderC& e, const RecorderC& r) {
         // procCFG's own result is not used; the zero merely satisfies the common signature.
         e.procCFG(r.last<CfgRequestT>());
         return 0L;
     }},
    {RequestE::DCF,
     [](QX2::EncoderC& e, const RecorderC& r) { return e.writeDeviceConfiguration(r.last<DcfRequestT>()); },
     RequestE::DPM},
    {RequestE::DCT, [](QX2::EncoderC& e, const RecorderC& r) { return e.writeDeviceControl(r.last<DctRequestT>()); }},
    {RequestE::PPR,
     [](QX2::EncoderC& e, const RecorderC& r) { return e.writePostProcessingRef(r.last<PprRequestT>()); }},
    {RequestE::CMD,
     [](QX2::EncoderC& e, const RecorderC& r) { return e.writeMeasurementConfig(r.last<CmdRequestT>()); }},
};

// Stands in for the port and keeps each write as one frame. The walk expects a single frame per
// report, so it also relies on the encoder passing a report in one write.
class ReportWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        // The bytes are copied, as the encoder's buffer is not known to outlast the call.
        // Returning the full length tells the encoder that everything was taken.
        frames.emplace_back(data, data + length);
        return length;
    }
    // Nothing is held back here, so there is nothing to discard, and frames already collected
    // stay.
    void discardWr() override {}
    std::vector<BytesT> frames;
};

// A frame with the catalogue's numbers (no sub-id byte for an id without
// sub-ids) around `body`.
BytesT catalogueFrame(const RequestEntryT& entry, const BodyC& body)
{
    // Only id 250 gets a sub-id: DPM is framed with 250 and 171, CUT with 134 and -1 for none.
    return body.frame(entry.id, entry.id == 250 ? static_cast<short>(entry.subId) : -1);
}

// The body of a frame, between its id (and sub-id) and its checksum.
BodyC frameBody(const BytesT& frame)
{
    // Bytes 2 and 3 give the position of the checksum, low byte first: 0x2C 0x01 means 300. Byte 4
    // is the id, and for id 250 byte 5 is the sub-id. With id 250 and the checksum at 12, the body
    // is bytes 6 to 11. A complete frame is expected.
    const unsigned checksumAt = frame[2] | (frame[3] << 8);
    BodyC body;
    // The string is built from a range rather than from a C string, so zero bytes inside the body
    // are kept.
    body.chars(std::string(frame.begin() + (frame[4] == 250 ? 6 : 5), frame.begin() + checksumAt));
    return body;
}


} // namespace

// Sends each pair down both chains and compares operation, record and upload data. It covers
// queries as well as set requests, while the catalogue walk below picks only the set requests from
// the same list.
TEST_F(TextRequestsTest, TextAndQX2FormsOfARequestYieldTheSameRecord)
{
    for (const PairT& pair : everyPair()) {
        SCOPED_TRACE(pair.name);
        // The recorders live through the whole loop, so the calls of the previous pair must go
        // before this one is counted.
        text.calls.clear();
        binary.calls.clear();
        sendText(sentence(pair.text));
        sendFrame(pair.frame);
        // One call from the text form, and then equal lists, prove that the binary form made the
        // same single call. These are ASSERTs because the comparison below would otherwise read a
        // record left by an earlier pair.
        ASSERT_EQ(text.calls.size(), 1u);
        ASSERT_EQ(text.calls, binary.calls);
        EXPECT_TRUE(pair.same(text, binary));
        EXPECT_EQ(text.data, binary.data); // the data of an upload
    }
}

// Each request of the catalogue: its sentence and its frame (with the
// catalogue's code and numbers) reach its operation with the same record,
// and the encoder's report of its settings carries the catalogue's numbers
// and reads back to that record.
TEST_F(TextRequestsTest, EveryCatalogueRequestReadsAlikeInBothFormsAndInItsReport)
{
    const std::vector<PairT> pairs = everyPair();
    const std::vector<CatalogueSampleT> unpaired = unpairedRequests();
    // The report, written from the binary form's record, sent back as the
    // request: the same record as the text form's.
    const auto checkReport = [this](const RequestEntryT& entry, const std::string& operation, CompareT same) {
        // When this runs, both recorders must hold the request's records. The binary one is
        // written out as a report and then replaced by what the report reads back to; the text one
        // stays untouched as the reference. An ASSERT that fails in here leaves only this lambda,
        // so the walk goes on with the next sample.
        for (const ReportT& report : REPORTS) {
            if (report.request != entry.request) {
                continue;
            }
            // A new port for each report, so that frame 0 is the one just written.
            ReportWriterC port;
            QX2::EncoderC encoder(&port);
            report.write(encoder, binary);
            ASSERT_EQ(port.frames.size(), 1u);
            // The row whose numbers the report must carry. For DCF this is the DPM row, so sub-id
            // 171 is expected rather than 172.
            const RequestEntryT& under = report.under ? catalogueEntry(*report.under) : entry;
            EXPECT_EQ(port.frames[0][4], under.id);
            // Byte 5 is a sub-id only under id 250; under other ids it already belongs to the
            // body.
            if (under.id == 250) {
                EXPECT_EQ(port.frames[0][5], under.subId);
            }
            binary.calls.clear();
            // The body is taken out of the report and framed again under the request's own
            // numbers. The DCF report arrives with sub-id 171 and goes back with 172, and so
            // reaches procDCF and not procDPM.
            sendFrame(catalogueFrame(entry, frameBody(port.frames[0])));
            ASSERT_EQ(binary.calls, std::vector<std::string>{operation});
            // The report was read through the binary chain, so its record carries origin 1, as the
            // comparison demands of its second argument.
            EXPECT_TRUE(same(text, binary));
        }
    };
    // Walks the catalogue rather than the samples, so that a row nobody wrote a sample for is
    // noticed.
    for (const RequestEntryT& entry : REQUEST_CATALOGUE) {
        SCOPED_TRACE("catalogue row " + std::to_string(static_cast<unsigned>(entry.request)) + " " + entry.code);
        // The name under which the recorder lists a set request: code AHT gives "procAHT".
        // Unpaired samples bring their own operation name instead.
        const std::string operation = std::string("proc") + entry.code;
        unsigned samples = 0;
        for (const PairT& pair : pairs) {
            const std::string set = std::string("PKVAS,") + entry.code;
            // The code must be followed by a comma or the end of the text, so that it cannot match
            // the start of a longer one; "PKVAS,POB" matches by its end. Queries begin with
            // "PKVAQ" and are passed over here.
            if (!entry.hasTextForm() || pair.text.compare(0, set.size(), set) != 0 ||
                (pair.text.size() > set.size() && pair.text[set.size()] != ',')) {
                continue;
            }
            SCOPED_TRACE(pair.name);
            // A request may have several samples: DCF, PPR, RBF and RTK have two each, and each
            // one is sent and compared.
            ++samples;
            // The pair's frame was numbered by hand, so this holds the catalogue's numbers against
            // an independent statement of them.
            ASSERT_EQ(pair.frame[4], entry.id);
            if (entry.id == 250) {
                ASSERT_EQ(pair.frame[5], entry.subId);
            }
            text.calls.clear();
            binary.calls.clear();
            sendText(sentence(pair.text));
            sendFrame(pair.frame);
            ASSERT_EQ(text.calls, std::vector<std::string>{operation});
            ASSERT_EQ(binary.calls, std::vector<std::string>{operation});
            EXPECT_TRUE(pair.same(text, binary));
            // Comes after the comparison of the two forms, because it replaces the binary record.
            checkReport(entry, operation, pair.same);
        }
        for (const CatalogueSampleT& sample : unpaired) {
            if (sample.request != entry.request) {
                continue;
            }
            ++samples;
            text.calls.clear();
            binary.calls.clear();
            // A request without a binary form has no frame to send; its list of binary calls then
            // simply stays empty.
            if (entry.hasBinaryForm()) {
                sendFrame(catalogueFrame(entry, sample.body));
                ASSERT_EQ(binary.calls, std::vector<std::string>{sample.operation});
            }
            // Sample and catalogue must agree on whether there is a text form. A row that gains
            // one fails here until its sample gets a sentence.
            ASSERT_EQ(entry.hasTextForm(), sample.text != nullptr);
            if (sample.text != nullptr) {
                sendText(sentence(sample.text));
                ASSERT_EQ(text.calls, std::vector<std::string>{sample.operation});
            }
            // A sample with a comparison needs both forms, since the comparison reads a record
            // from each recorder.
            if (sample.same != nullptr) {
                EXPECT_TRUE(sample.same(text, binary));
                checkReport(entry, sample.operation, sample.same);
            }
        }
        // An EXPECT, so that the rows after it are still walked. A request newly added to the
        // catalogue fails here until it appears in everyPair() or unpairedRequests().
        EXPECT_GT(samples, 0u) << "a request without a sample";
    }
}

// Follows the code and the port from the sentence into the record, for codes with a number, for
// standard sentences and for codes known by name only.
TEST_F(TextRequestsTest, QueriesAddressPortsByNumberAndStandardSentencesByName)
{
    // Port 0 gives an empty mask, not bit 0. From port 1 on, the mask is one bit at the port's
    // number: port 1 gives 2, port 3 gives 1 << 3 = 8.
    sendQuery("POS,0,4");
    EXPECT_EQ(text.last<MsgRequestT>().portMask, 0);
    sendQuery("POS,3,4");
    EXPECT_EQ(text.last<MsgRequestT>().portMask, 8);
    EXPECT_STREQ(text.last<MsgRequestT>().code, "POS");

    // Codes may come in lower case and are recorded in upper case. GGA is a standard sentence, so
    // it arrives as an NmeaRequestT with sentence number 5, the number that the GGA frame in
    // everyPair() carries.
    sendQuery("gga,1,4");
    const auto& gga = text.last<NmeaRequestT>();
    EXPECT_STREQ(gga.code, "GGA");
    EXPECT_EQ(gga.portMask, 2);
    EXPECT_EQ(gga.rate, 4);
    EXPECT_EQ(gga.sentence, 5);

    // Codes the processor knows by name only.
    sendQuery("RTD,0,201");
    EXPECT_STREQ(text.last<MsgRequestT>().code, "RTD");
    EXPECT_EQ(text.last<MsgRequestT>().msgClass, 0);
    sendQuery("MSG,0,200,1");
    EXPECT_EQ(text.last<MsgRequestT>().paramCount, 1);
    EXPECT_EQ(text.last<MsgRequestT>().params[0].value.u8, 1);
    // A query with an unknown code is still handed on, with class 0 and no parameters. A set
    // request with the same code is reported as unknown instead, as the last test shows.
    sendQuery("XYZ,0,200");
    EXPECT_EQ(text.last<MsgRequestT>().msgClass, 0);
    EXPECT_EQ(text.last<MsgRequestT>().paramCount, 0);
    // Six queries, six calls: none was dropped and none was reported twice.
    EXPECT_EQ(text.calls.size(), 6u);
}

// A port beyond the last or a rate beyond a byte is not taken as another
// port or rate: the request goes on marked, and its check refuses it.
TEST_F(TextRequestsTest, PortOrRateOutOfRangeIsMarkedForRefusal)
{
    // The rates are chosen so that cutting them short would look valid: 260 - 256 = 4 and 65540 -
    // 65536 = 4. Ports 8 and 9 lie beyond the last port.
    for (const char* query : {"POS,9,4", "POS,1,260", "GGA,8,4", "GGA,1,65540"}) {
        SCOPED_TRACE(query);
        text.calls.clear();
        sendQuery(query);
        ASSERT_EQ(text.calls.size(), 1u);
        // The recorded operation tells which of the two record types this query filled; the other
        // type may still hold the record of an earlier query.
        if (text.calls[0] == "procNmeaOutputRequest") {
            EXPECT_EQ(text.last<NmeaRequestT>().rate, RATE_NOT_DECODED);
            EXPECT_EQ(text.last<NmeaRequestT>().portMask, 0);
        } else {
            EXPECT_EQ(text.last<MsgRequestT>().rate, RATE_NOT_DECODED);
            // An empty mask is also what port 0 gives, so the mask alone would not show the error;
            // the rate is what carries the mark.
            EXPECT_EQ(text.last<MsgRequestT>().portMask, 0);
        }
    }
}

TEST_F(TextRequestsTest, QueryParametersCountOnlyWhenTheyRead)
{
    // The count tells how many parameters were accepted. An optional field or group that does not
    // read is left out as a whole, and the query is still handed on with the smaller count.
    const struct {
        const char* query;
        unsigned count;
    } cases[] = {
        {"POS,0,4,x", 0},            // an optional number that is none
        {"POS,0,4,256", 0},          // beyond its byte
        {"DIR,0,200,1,54,0,9", 4},   // a logged-data listing with its extra number
        {"DIR,0,200,1", 0},          // required numbers missing
        {"DLF,0,200,1,54,F,3", 0},   // block range: both or neither
        {"DLF,0,200,1,54", 0},       // the name missing
        {"JOB,0,200,1,J,0,513", 0},  // all three or none
        {"RBD,0,200,1,0,2", 0},      // all four or none
        {"INF,0,200,1,2,x", 0},      // a third field that does not read
        {"GDB,0,200,100,1,2", 0},    // the name missing after the group
        {"GDB,0,200,100,0,2", 3},    // a group without a name
        {"MSG,0,200,-1", 0},         // no negative command
        {"RTK,0,200,2", 0},          // the mode rides in p0's value
        {"DCF,0,200,ABCDEFGHIJABCDEFGHIJABCDEFGHIJX", 0}, // name longer than 30 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        sendQuery(c.query);
        EXPECT_EQ(text.last<MsgRequestT>().paramCount, c.count);
    }
    sendQuery("DIR,0,200,1,54,0,9");
    // The extra number lies in slot 4, one beyond the four that are counted, so code that goes by
    // the count alone does not see it.
    EXPECT_EQ(text.last<MsgRequestT>().params[4].value.u8, 9);
    sendQuery("RTK,0,200,2");
    // Here too the value is present although the count is 0.
    EXPECT_EQ(text.last<MsgRequestT>().params[0].value.u8, 2);
}

TEST_F(TextRequestsTest, SetFieldsConvertAsTheirKindSays)
{
    // The record holds half degrees in one byte: 45 becomes 90. 130 would be 260, which does not
    // fit, and is held at 255; flags stays 4, so such a record is not marked, unlike the one from
    // "CUT,70000" in the next test.
    sendSet("CUT,45");
    EXPECT_EQ(text.last<CutRequestT>().cutOff, 90);
    sendSet("CUT,130");
    EXPECT_EQ(text.last<CutRequestT>().cutOff, 255);
    EXPECT_EQ(text.last<CutRequestT>().flags, 4);

    // In a point name '|' becomes '*' and '/' becomes a backslash.
    sendSet("POE,A|B/C,1,0");
    EXPECT_STREQ(text.last<PoeRequestT>().pointId, "A*B\\C");
    sendSet("POQ,1,P/1,2.5,1"); // the point to store, in the text form only
    // With flag 1 the point's name, value and last field must follow. The pair in everyPair()
    // sends flag 0 and nothing after it.
    EXPECT_EQ(text.last<PoqRequestT>().flags, 1u);
    EXPECT_STREQ(text.last<PoqRequestT>().pointId, "P\\1");
    EXPECT_EQ(text.last<PoqRequestT>().value, 2.5F);
    EXPECT_EQ(text.last<PoqRequestT>().flag, 1);
    // The last field is missing, which marks the whole record, although the fields before it do
    // read.
    sendSet("POQ,1,P/1,2.5");
    EXPECT_EQ(text.last<PoqRequestT>().flags, INVALID_FIELD);
    // The leading '|' is not part of the stored device name.
    sendSet("DPM,1,|Rad/io,3");
    EXPECT_STREQ(text.last<DpmRequestT>().deviceName, "Rad/io"); // device names keep their '/'

    // Time, date, position and time zone; the kinds stay as the text gave them.
    sendSet("INI,7,134502.50,311224,4730.5,-00815.25,450.5,2");
    const auto& ini = text.last<IniRequestT>();
    // 7 = 1 + 2 + 4, and each bit brings its own fields in this order: 1 the time and date, 2 the
    // three position values, 4 the time zone. "134502.50" splits into 13, 45, 02 and 50, and
    // "311224" into 31, 12 and 24.
    EXPECT_EQ(ini.flags, 7);
    EXPECT_EQ(ini.hour, 13);
    EXPECT_EQ(ini.minute, 45);
    EXPECT_EQ(ini.second, 2);
    EXPECT_EQ(ini.subSecond, 50);
    EXPECT_EQ(ini.day, 31);
    EXPECT_EQ(ini.month, 12);
    EXPECT_EQ(ini.year, 24);
    // The last two digits before the point are whole minutes: "4730.5" is 47 degrees and 30.5
    // minutes. The sign of "-00815.25" applies to degrees and minutes alike.
    EXPECT_DOUBLE_EQ(ini.initialPosition[0], radians(47, 30.5));
    EXPECT_DOUBLE_EQ(ini.initialPosition[1], radians(-8, -15.25));
    EXPECT_DOUBLE_EQ(ini.initialPosition[2], 450.5);
    EXPECT_EQ(ini.timeSetting, 2);
    // Only bit 4 is set, so the time zone follows the flags directly, with no empty fields for the
    // parts left out.
    sendSet("INI,4,3");
    EXPECT_EQ(text.last<IniRequestT>().flags, 4);
    EXPECT_EQ(text.last<IniRequestT>().timeSetting, 3);
}

// Fields that do not read leave the record's error mark; the processor
// refuses it with its own result.
TEST_F(TextRequestsTest, SetFieldsThatDoNotReadMarkTheRecord)
{
    // Each case has one field that is missing, malformed or too large. 1e39 is beyond a float's
    // largest value of about 3.4e38; "2560000" would put 256 into a byte; "250000.00" has hour 25;
    // the ANT name has 31 characters, one more than allowed.
    const struct {
        const char* set;
        // A function for each case, because the mark sits in a different place in each record:
        // mostly INVALID_FIELD or 255 in one field, but an empty name for CNF and zero flags for
        // CUT.
        std::function<bool(const RecorderC&)> marked;
    } cases[] = {
        {"AHT,0,abc,1", [](const RecorderC& r) { return r.last<AhtRequestT>().source == INVALID_FIELD; }},
        {"AHT,0,nan,1", [](const RecorderC& r) { return r.last<AhtRequestT>().source == INVALID_FIELD; }},
        {"AHT,0,1e39,1", [](const RecorderC& r) { return r.last<AhtRequestT>().source == INVALID_FIELD; }},
        {"AHT,0,1.5", [](const RecorderC& r) { return r.last<AhtRequestT>().source == INVALID_FIELD; }},
        {"PUR,300", [](const RecorderC& r) { return r.last<PurRequestT>().rate == INVALID_FIELD; }},
        {"PUR,-1", [](const RecorderC& r) { return r.last<PurRequestT>().rate == INVALID_FIELD; }},
        {"PUR,", [](const RecorderC& r) { return r.last<PurRequestT>().rate == INVALID_FIELD; }},
        {"PUR", [](const RecorderC& r) { return r.last<PurRequestT>().rate == INVALID_FIELD; }},
        {"CNF,123456789", [](const RecorderC& r) { return r.last<CnfRequestT>().name[0] == 0; }},
        {"PRT,1,6,0,8,1", [](const RecorderC& r) { return r.last<PrtRequestT>().port == INVALID_FIELD; }},
        {"CUT,70000", [](const RecorderC& r) { return r.last<CutRequestT>().flags == 0; }},
        {"GDB,99,1,2,DB", [](const RecorderC& r) { return r.last<GdbRequestT>().kind == INVALID_FIELD; }},
        {"DEL,1,1,2560000,F", [](const RecorderC& r) { return r.last<DelRequestT>().memDevice == INVALID_FIELD; }},
        {"INI,1,250000.00,010124", [](const RecorderC& r) { return r.last<IniRequestT>().flags == INVALID_FIELD; }},
        {"INI,1,120000", [](const RecorderC& r) { return r.last<IniRequestT>().flags == INVALID_FIELD; }},
        {"INI,2,99999999,0,0", [](const RecorderC& r) { return r.last<IniRequestT>().flags == INVALID_FIELD; }},
        {"RTK,0,2,1,7,REF,0,6,1,0,0,0,0", [](const RecorderC& r) { return r.last<RtkRequestT>().linkKind == 255; }},
        {"USR,1,4,0,50,SHORT,1,2,3,1", [](const RecorderC& r) { return r.last<UsrRequestT>().number == 255; }},
        {"USR,1,4,0,2000,X", [](const RecorderC& r) { return r.last<UsrRequestT>().number == 255; }},
        {"ANT,1,ABCDEFGHIJABCDEFGHIJABCDEFGHIJX,X,0,0,0,0,0,0,0,0",
         [](const RecorderC& r) { return r.last<AntRequestT>().target == 255; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        text.calls.clear();
        sendSet(c.set);
        // A marked record is still handed on, exactly once. A set request that vanished instead
        // would get no answer from the processor.
        ASSERT_EQ(text.calls.size(), 1u);
        EXPECT_TRUE(c.marked(text));
    }
}

// The data of an upload must end exactly at the checksum mark; otherwise the
// record is marked and hands on no data.
TEST_F(TextRequestsTest, UploadDataOfAnotherLengthIsMarked)
{
    // Three bytes are announced and two are there. The next sentence has four, one too many, and
    // must be marked just the same.
    sendSet("ULF,1,1,1,100,F,3,xy");
    EXPECT_EQ(text.last<UlfRequestT>().error, 1);
    EXPECT_EQ(text.last<UlfRequestT>().dataLength, 0);
    // Holds because no upload with matching data has gone before in this test.
    EXPECT_TRUE(text.data.empty());
    sendSet("ULF,1,1,1,100,F,3,xyzw");
    EXPECT_EQ(text.last<UlfRequestT>().error, 1);
    // Announces five bytes and brings four. JobRequestT is marked by a file count of 0, where
    // UlfRequestT has an error field.
    sendSet("JOB,J,1,2,1,3,1,103,F,5,ABCD");
    EXPECT_EQ(text.last<JobRequestT>().fileCount, 0);
    EXPECT_EQ(text.last<JobRequestT>().dataLength, 0);
    // The same request with the right length goes through, so a mark does not carry over to the
    // next record.
    sendSet("ULF,1,1,1,100,F,3,xyz");
    EXPECT_EQ(text.last<UlfRequestT>().error, 0);
    EXPECT_EQ(text.data, (BytesT{'x', 'y', 'z'}));
}

// Nine sentences are sent and just three calls may result. The list is compared as a whole, so it
// also proves that the others leave no trace.
TEST_F(TextRequestsTest, UnknownCodesBadChecksumsAndForeignSentences)
{
    sendSet("XYZ,1,2");
    sendText("$PKVAS,AHT,0,1.5,1*00\r\n"); // wrong checksum
    sendText(sentence("GPGGA,123519,4807.038,N"));
    sendText(sentence("PKVAX,AHT,0,1.5,1"));
    sendQuery("POS,1");  // no rate
    sendQuery("POS,a,4"); // no port
    sendText(sentence("PKVAQ"));
    sendText(sentence("PKVAS"));
    // The checksum of "PK" would be 0x50 ^ 0x4B = 0x1B, so 00 is wrong here too, and the text is
    // too short to hold a request code.
    sendText("$PK*00\r\n");
    EXPECT_EQ(text.calls,
              (std::vector<std::string>{"procUnknownRequest XYZ", "procRejectedRequest AHT", "procRejectedRequest "}));
}
