// Correction codecs on the real streams of the test data, repeated in memory
// as a long session would deliver them: decoding in bytes and frames per
// second, and encoding of the same epochs. Beside each decoder, RTKLIB's own
// decoders (input_rtcm3, input_rtcm2) linked into this process take the
// same bytes, cut to the message types both decode; both are timed by CPU
// time. Before a rate counts, one pass of each side is compared: the
// messages decoded per type, every pseudorange RTKLIB decoded found among
// ours (and as many), the reference station's coordinates.
//
// The MSM recording has no peer: its observations are MSM7, which our
// decoder only frames and checks; its row times that. CMR has no peer
// either (RTKLIB reads no CMR); its stream is made here by writing the
// observations of the RTCM 3 recording as CMR type 0 packets.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRConsumer.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRDecoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiDecoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiConsumer.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiEncoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Consumer.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Decoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiDecoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiEncoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Consumer.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Decoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiDecoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "testsupport/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#ifdef FS_BENCH_RTKLIB
// Last: its macros (PI, MAXSAT, ...) would reach into our headers.
#include <rtklib.h>
#endif

namespace {

using BytesT = std::vector<unsigned char>;

// The recordings are repeated this often so that one pass is long enough
// to time.
constexpr int REPEAT = 100;
// A port hands on at most this much per read.
constexpr size_t PORT_READ = 4096;

BytesT recording(const char* name)
{
    const std::string relative = std::string("gnss/") + name;
    if (!TestSupport::dataPresent(relative)) {
        return {};
    }
    return TestSupport::readBytes(TestSupport::dataPath(relative));
}

BytesT repeated(const BytesT& once)
{
    BytesT all;
    all.reserve(once.size() * REPEAT);
    for (int k = 0; k < REPEAT; ++k) {
        all.insert(all.end(), once.begin(), once.end());
    }
    return all;
}

void feed(BSS::BIO::ReadConsumerC& consumer, const BytesT& bytes)
{
    for (size_t at = 0; at < bytes.size(); at += PORT_READ) {
        const size_t n = std::min(PORT_READ, bytes.size() - at);
        consumer.procReadData(bytes.data() + at, static_cast<unsigned short>(n));
    }
}

// The port of an encoder: keeps its capacity between passes, so that a pass
// measures the encoder, not the growth of the buffer.
class ByteSinkC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        return 0;
    }
    void discardWr() override {}
    BytesT bytes;
};

// Bytes and frames of one pass, as rates; the bytes are the items bench/run
// compares with the peer.
void reportRates(benchmark::State& state, size_t bytes, size_t frames)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes) / 1e6,
                                                benchmark::Counter::kIsRate);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * frames), benchmark::Counter::kIsRate);
}

// --- RTCM 3 ---------------------------------------------------------------

struct Rtcm3FrameCountC : CIO::RTCM3::RTCM3ConsumerC {
    void procRTCM3(const unsigned char*) override { ++frames; }
    size_t frames = 0;
};

// The observation epochs of a stream, for the encoders.
struct Rtcm3EpochsT {
    std::vector<CIO::RTCM3::MsgHeader1T> headers;
    std::vector<std::vector<CIO::RTCM3::Msg1004EntryT>> epochs;
};

struct Rtcm3EpochCollectorC : CIO::RTCM3::RTCM3HiConsumerC {
    explicit Rtcm3EpochCollectorC(Rtcm3EpochsT& into) : m_into(into) {}
    void proc1004(const CIO::RTCM3::MsgHeader1T* h, const CIO::RTCM3::Msg1004EntryT* e, unsigned n) override
    {
        m_into.headers.push_back(*h);
        m_into.epochs.emplace_back(e, e + n);
    }

private:
    Rtcm3EpochsT& m_into;
};

// Frame decoder and message decoder as a port drives them.
struct Rtcm3ChainT {
    Rtcm3ChainT(CIO::RTCM3::RTCM3HiConsumerC* sink)
    {
        frames.attach(&count);
        frames.attach(&messages);
        messages.attach(sink);
    }
    CIO::RTCM3::RTCM3DecoderC frames;
    CIO::RTCM3::RTCM3HiDecoderC messages;
    Rtcm3FrameCountC count;
};

// The frames of an RTCM 3 stream whose message number is one of `types`.
BytesT rtcm3Frames(const BytesT& stream, std::initializer_list<int> types)
{
    BytesT kept;
    for (size_t at = 0; at + 6 <= stream.size();) {
        const size_t length = ((stream[at + 1] & 0x03u) << 8 | stream[at + 2]) + 6u;
        if (stream[at] != 0xD3 || at + length > stream.size()) {
            ++at;
            continue;
        }
        const int number = stream[at + 3] << 4 | stream[at + 4] >> 4;
        if (std::find(types.begin(), types.end(), number) != types.end()) {
            kept.insert(kept.end(), stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + length));
        }
        at += length;
    }
    return kept;
}

// testglo cut to the messages both decoders decode (1004 GPS observations,
// 1005 station); its 1012, 1019 and 1020 are left out.
const BytesT& testgloRtcm3Once()
{
    static const BytesT once = rtcm3Frames(recording("testglo.rtcm3"), {1004, 1005});
    return once;
}

const BytesT& testgloRtcm3()
{
    static const BytesT stream = repeated(testgloRtcm3Once());
    return stream;
}

const BytesT& msmRtcm3()
{
    static const BytesT stream = repeated(recording("GMSD7_20121014.rtcm3"));
    return stream;
}

// What a decoder made of a stream, in the terms both decoders share: the
// messages per number, every pseudorange (system, PRN, frequency, mm) and
// the reference station's ECEF coordinates in mm.
struct DecodedT {
    std::map<int, size_t> messages;
    std::set<std::tuple<int, int, int, long long>> pseudoranges;
    std::vector<long long> station;

    bool operator==(const DecodedT&) const = default;
};

long long millimetres(double metres) { return std::llround(metres * 1000.0); }

constexpr double RTCM3_AMBIGUITY_M = 299792.458; // light-millisecond of 1004's L1 ambiguity

struct Rtcm3RecordsC : CIO::RTCM3::RTCM3HiConsumerC {
    void proc1004(const CIO::RTCM3::MsgHeader1T*, const CIO::RTCM3::Msg1004EntryT* e, unsigned n) override
    {
        ++decoded.messages[1004];
        for (unsigned k = 0; k < n; ++k) {
            const double l1 = e[k].ulL1Pseudorange * 0.02 + e[k].uiL1Ambiguity * RTCM3_AMBIGUITY_M;
            decoded.pseudoranges.emplace(0, e[k].uiSatId, 0, millimetres(l1));
            if (e[k].nL2MinusL1Range != -CIO::RTCM3::L2_RANGE_MISSING) {
                decoded.pseudoranges.emplace(0, e[k].uiSatId, 1, millimetres(l1 + e[k].nL2MinusL1Range * 0.02));
            }
        }
    }
    void proc1005(const CIO::RTCM3::Msg1005ContentT* c, const uint16_t*) override
    {
        ++decoded.messages[1005];
        decoded.station = {millimetres(c->dEcefX * 1e-4), millimetres(c->dEcefY * 1e-4), millimetres(c->dEcefZ * 1e-4)};
    }
    DecodedT decoded;
};

// Skips the benchmark unless its stream is there and both decoders made the
// same of it.
bool readyToTime(benchmark::State& state, const BytesT& stream, const std::string& (*agreement)())
{
    if (stream.empty() || !agreement().empty()) {
        state.SkipWithError(stream.empty() ? "test data missing" : agreement().c_str());
        return false;
    }
    return true;
}

// Our frame and message decoders over a stream, as a port drives them.
template <class ChainT, class IgnoreT>
void decodeOurs(benchmark::State& state, const BytesT& (*source)(), const std::string& (*agreement)())
{
    const BytesT& stream = source();
    if (!readyToTime(state, stream, agreement)) {
        return;
    }
    size_t frames = 0;
    for (auto _ : state) {
        IgnoreT ignore;
        ChainT chain(&ignore);
        feed(chain.frames, stream);
        frames = chain.count.frames;
    }
    reportRates(state, stream.size(), frames);
}

const Rtcm3EpochsT& testgloEpochs()
{
    static const Rtcm3EpochsT epochs = [] {
        Rtcm3EpochsT collected;
        Rtcm3EpochCollectorC collector(collected);
        Rtcm3ChainT chain(&collector);
        feed(chain.frames, recording("testglo.rtcm3"));
        return collected;
    }();
    return epochs;
}

void encodeRtcm3(benchmark::State& state)
{
    const Rtcm3EpochsT& source = testgloEpochs();
    size_t bytes = 0;
    ByteSinkC port;
    for (auto _ : state) {
        port.bytes.clear();
        CIO::RTCM3::RTCM3HiEncoderC encoder(&port);
        for (int k = 0; k < REPEAT; ++k) {
            for (size_t e = 0; e < source.epochs.size(); ++e) {
                encoder.proc1004(&source.headers[e], source.epochs[e].data(),
                                 static_cast<unsigned>(source.epochs[e].size()));
            }
        }
        bytes = port.bytes.size();
        benchmark::DoNotOptimize(port.bytes.data());
    }
    reportRates(state, bytes, REPEAT * source.epochs.size());
}

// --- RTCM 2 ---------------------------------------------------------------

struct Rtcm2FrameCountC : CIO::RTCM2::RTCM2ConsumerC {
    void procRTCM2(const unsigned char*) override { ++frames; }
    size_t frames = 0;
};

struct Rtcm2ObservationsC : CIO::RTCM2::RTCM2HiConsumerC {
    void procMsg18_v22_23(const CIO::RTCM2::Msg18_v22_23T* m, long n) override { carrier.emplace_back(*m, n); }
    void procMsg19_v22_23(const CIO::RTCM2::Msg19_v22_23T* m, long n) override { code.emplace_back(*m, n); }
    std::vector<std::pair<CIO::RTCM2::Msg18_v22_23T, long>> carrier;
    std::vector<std::pair<CIO::RTCM2::Msg19_v22_23T, long>> code;
};

struct Rtcm2ChainT {
    Rtcm2ChainT(CIO::RTCM2::RTCM2HiConsumerC* sink)
    {
        frames.attach(&count);
        frames.attach(&messages);
        messages.attach(sink);
    }
    CIO::RTCM2::RTCM2DecoderC frames;
    CIO::RTCM2::RTCM2HiDecoderC messages;
    Rtcm2FrameCountC count;
};

// testglo's RTCM 2 stream holds messages 1, 3, 18, 19 and 22 only, all of
// which both decoders decode. The recording opens with the receiver's text
// replies to its commands, the last one right before the first frame:
// those are left out (RTKLIB takes the reply's last byte for the word
// before the first preamble and loses that frame).
constexpr long TESTGLO_RTCM2_REPLIES = 2751;

const BytesT& testgloRtcm2Once()
{
    static const BytesT once = [] {
        const BytesT all = recording("testglo.rtcm2");
        return all.size() > TESTGLO_RTCM2_REPLIES ? BytesT(all.begin() + TESTGLO_RTCM2_REPLIES, all.end()) : BytesT();
    }();
    return once;
}

const BytesT& testgloRtcm2()
{
    static const BytesT stream = repeated(testgloRtcm2Once());
    return stream;
}

struct Rtcm2RecordsC : CIO::RTCM2::RTCM2HiConsumerC {
    void procMsg1(const CIO::RTCM2::Msg1T*, long) override { ++decoded.messages[1]; }
    void procMsg3(const CIO::RTCM2::Msg3T* m) override
    {
        ++decoded.messages[3];
        decoded.station = {m->lX * 10LL, m->lY * 10LL, m->lZ * 10LL};
    }
    void procMsg18_v22_23(const CIO::RTCM2::Msg18_v22_23T*, long) override { ++decoded.messages[18]; }
    void procMsg19_v22_23(const CIO::RTCM2::Msg19_v22_23T* m, long n) override
    {
        ++decoded.messages[19];
        for (long k = 0; k < n; ++k) {
            const CIO::RTCM2::Msg19_v22_23EntryT& e = m->entries[k];
            decoded.pseudoranges.emplace(e.bGlonass, e.uiSatId == 0 ? 32 : e.uiSatId, m->obsHeader.uiFreqIndicator >> 1,
                                         millimetres(e.ulPseudorange * 0.02));
        }
    }
    void procMsg22(const CIO::RTCM2::Msg22T*) override { ++decoded.messages[22]; }
    DecodedT decoded;
};

void encodeRtcm2(benchmark::State& state)
{
    Rtcm2ObservationsC source;
    {
        Rtcm2ChainT chain(&source);
        feed(chain.frames, recording("testglo.rtcm2"));
    }
    size_t bytes = 0;
    ByteSinkC port;
    for (auto _ : state) {
        port.bytes.clear();
        CIO::RTCM2::RTCM2HiEncoderC encoder(&port);
        for (int k = 0; k < REPEAT; ++k) {
            for (size_t m = 0; m < source.code.size() && m < source.carrier.size(); ++m) {
                encoder.procMsg18_v22_23(&source.carrier[m].first, source.carrier[m].second);
                encoder.procMsg19_v22_23(&source.code[m].first, source.code[m].second);
            }
        }
        bytes = port.bytes.size();
        benchmark::DoNotOptimize(port.bytes.data());
    }
    reportRates(state, bytes, 2 * REPEAT * std::min(source.code.size(), source.carrier.size()));
}

// --- CMR ------------------------------------------------------------------

// The RTCM 3 epochs as CMR type 0 messages: every field within its width.
std::vector<std::pair<CIO::CMR::CMR0HdrT, std::vector<CIO::CMR::CMR0ChanT>>> cmrEpochs()
{
    std::vector<std::pair<CIO::CMR::CMR0HdrT, std::vector<CIO::CMR::CMR0ChanT>>> out;
    const Rtcm3EpochsT& source = testgloEpochs();
    for (size_t e = 0; e < source.epochs.size(); ++e) {
        CIO::CMR::CMR0HdrT header{3, 1, source.headers[e].ulEpochTime & 0x3FFFFu, 0, 0};
        std::vector<CIO::CMR::CMR0ChanT> channels;
        for (const CIO::RTCM3::Msg1004EntryT& s : source.epochs[e]) {
            CIO::CMR::CMR0ChanT c{};
            c.uiPrn = s.uiSatId & 0x1F;
            c.bPCode = s.bL1PCode;
            c.bPhaseValid = true;
            c.bL2Present = true;
            c.ulL1Range = s.ulL1Pseudorange & 0xFFFFFFu;
            c.lL1CarrierMinusCode = s.lL1PhaseMinusRange & 0xFFFFF;
            c.uiL1Snr = s.uiL1Cnr >> 4;
            c.bL2CodeAvail = c.bL2CodeValid = c.bL2PhaseValid = c.bL2PhaseFull = true;
            c.nL2MinusL1Range = s.nL2MinusL1Range;
            c.lL2CarrierMinusCode = s.lL2PhaseMinusL1Range & 0xFFFFF;
            c.uiL2Snr = s.uiL2Cnr >> 4;
            channels.push_back(c);
        }
        out.emplace_back(header, std::move(channels));
    }
    return out;
}

void encodeCmr(benchmark::State& state)
{
    const auto epochs = cmrEpochs();
    size_t bytes = 0;
    ByteSinkC port;
    for (auto _ : state) {
        port.bytes.clear();
        CIO::CMR::CMRHiEncoderC encoder(&port);
        for (int k = 0; k < REPEAT; ++k) {
            for (const auto& [header, channels] : epochs) {
                encoder.procCMR0(&header, channels.data(), static_cast<unsigned>(channels.size()));
            }
        }
        bytes = port.bytes.size();
        benchmark::DoNotOptimize(port.bytes.data());
    }
    reportRates(state, bytes, REPEAT * epochs.size());
}

struct CmrFrameCountC : CIO::CMR::CMRConsumerC {
    void procCMR(const unsigned char*) override { ++frames; }
    size_t frames = 0;
};

void decodeCmr(benchmark::State& state)
{
    ByteSinkC port;
    {
        CIO::CMR::CMRHiEncoderC encoder(&port);
        for (int k = 0; k < REPEAT; ++k) {
            for (const auto& [header, channels] : cmrEpochs()) {
                encoder.procCMR0(&header, channels.data(), static_cast<unsigned>(channels.size()));
            }
        }
    }
    size_t frames = 0;
    for (auto _ : state) {
        CIO::CMR::CMRDecoderC packets;
        CIO::CMR::CMRHiDecoderC messages;
        CIO::CMR::CMRHiConsumerC ignore;
        CmrFrameCountC count;
        packets.attach(&count);
        packets.attach(&messages);
        messages.attach(&ignore);
        feed(packets, port.bytes);
        frames = count.frames;
    }
    reportRates(state, port.bytes.size(), frames);
}

// --- RTKLIB in process --------------------------------------------------------

#ifdef FS_BENCH_RTKLIB
// The start of the recording day: RTKLIB takes the week (RTCM 3) or the
// hour (RTCM 2) of its time tags from it.
constexpr double TESTGLO_DAY[6] = {2012, 10, 12, 0, 0, 0};

std::string describe(const DecodedT& ours, const DecodedT& theirs)
{
    std::ostringstream text;
    size_t missing = 0;
    for (const auto& p : theirs.pseudoranges) {
        missing += ours.pseudoranges.count(p) == 0 ? 1 : 0;
    }
    for (const auto& [side, decoded] : {std::pair{"ours", &ours}, std::pair{"RTKLIB", &theirs}}) {
        text << side << ':';
        for (const auto& [number, count] : decoded->messages) {
            text << ' ' << number << 'x' << count;
        }
        text << ", " << decoded->pseudoranges.size() << " pseudoranges; ";
    }
    text << missing << " of RTKLIB's not among ours; stations " << (ours.station == theirs.station ? "equal" : "differ");
    return text.str();
}

// RTKLIB's decoder state: large (per-satellite tables), so on the heap.
struct RtklibRtcmT {
    explicit RtklibRtcmT(const double day[6])
    {
        init_rtcm(state.get());
        state->time = epoch2time(day);
    }
    ~RtklibRtcmT() { free_rtcm(state.get()); }
    RtklibRtcmT(const RtklibRtcmT&) = delete;
    RtklibRtcmT& operator=(const RtklibRtcmT&) = delete;

    // Frames decoded so far: RTKLIB counts each frame that passed its check.
    size_t frames() const
    {
        size_t n = 0;
        for (const uint32_t count : state->nmsg2) {
            n += static_cast<size_t>(count);
        }
        for (const uint32_t count : state->nmsg3) {
            n += static_cast<size_t>(count);
        }
        return n;
    }

    std::unique_ptr<rtcm_t> state = std::make_unique<rtcm_t>();
};

// One pass of RTKLIB over a stream: after each frame the pseudoranges its
// observation buffer holds (those of the frame's epoch).
DecodedT rtklibDecoded(const BytesT& stream, int (*input)(rtcm_t*, uint8_t), int numberBase)
{
    RtklibRtcmT rtcm(TESTGLO_DAY);
    DecodedT decoded;
    size_t frames = 0;
    for (const unsigned char byte : stream) {
        input(rtcm.state.get(), byte);
        if (rtcm.frames() == frames) {
            continue;
        }
        frames = rtcm.frames();
        const obs_t& obs = rtcm.state->obs;
        for (int k = 0; k < obs.n; ++k) {
            int prn = 0;
            const int system = satsys(obs.data[k].sat, &prn);
            // RTKLIB numbers SBAS satellites from 120; the message sends 40 and up.
            prn -= system == SYS_SBS ? 80 : 0;
            for (int f = 0; f < 2; ++f) {
                if (obs.data[k].P[f] != 0.0) {
                    decoded.pseudoranges.emplace(system == SYS_GLO ? 1 : 0, prn, f, millimetres(obs.data[k].P[f]));
                }
            }
        }
    }
    const auto count = [&](const uint32_t* counts, int n) {
        for (int k = 1; k < n; ++k) {
            if (counts[k] != 0) {
                decoded.messages[numberBase + k] = static_cast<size_t>(counts[k]);
            }
        }
    };
    count(rtcm.state->nmsg2, 100);
    count(rtcm.state->nmsg3, 300);
    if (rtcm.state->sta.pos[0] != 0.0) {
        decoded.station = {millimetres(rtcm.state->sta.pos[0]), millimetres(rtcm.state->sta.pos[1]),
                           millimetres(rtcm.state->sta.pos[2])};
    }
    return decoded;
}

// Empty when both decoders made the same of the stream, else what differs.
std::string compared(const DecodedT& ours, const BytesT& once, int (*input)(rtcm_t*, uint8_t), int numberBase)
{
    const DecodedT theirs = rtklibDecoded(once, input, numberBase);
    return ours == theirs && !ours.pseudoranges.empty() ? std::string() : "decoders differ: " + describe(ours, theirs);
}

void decodeRtklib(benchmark::State& state, const BytesT& (*source)(), int (*input)(rtcm_t*, uint8_t),
                  const std::string& (*agreement)())
{
    const BytesT& stream = source();
    if (!readyToTime(state, stream, agreement)) {
        return;
    }
    size_t frames = 0;
    for (auto _ : state) {
        RtklibRtcmT rtcm(TESTGLO_DAY);
        for (const unsigned char byte : stream) {
            input(rtcm.state.get(), byte);
        }
        frames = rtcm.frames();
    }
    reportRates(state, stream.size(), frames);
}
#else
void decodeRtklib(benchmark::State& state)
{
    state.SkipWithError("RTKLIB not built in (FS_RTKLIB_SOURCE unset; bench/run fetches its sources)");
}
#endif

constexpr auto decodeRtcm3 = decodeOurs<Rtcm3ChainT, CIO::RTCM3::RTCM3HiConsumerC>;
constexpr auto decodeRtcm2 = decodeOurs<Rtcm2ChainT, CIO::RTCM2::RTCM2HiConsumerC>;

const std::string& noComparison()
{
    static const std::string none;
    return none;
}

// Whether both decoders made the same of one pass over a stream, worked out
// once: empty when they did (or when RTKLIB is not there to ask).
#ifdef FS_BENCH_RTKLIB
template <class RecordsT, class ChainT, int (*input)(rtcm_t*, uint8_t), int numberBase, const BytesT& (*once)()>
const std::string& agreement()
{
    static const std::string verdict = [] {
        RecordsT ours;
        ChainT chain(&ours);
        feed(chain.frames, once());
        return compared(ours.decoded, once(), input, numberBase);
    }();
    return verdict;
}
constexpr auto rtcm3Agreement = agreement<Rtcm3RecordsC, Rtcm3ChainT, input_rtcm3, 1000, testgloRtcm3Once>;
constexpr auto rtcm2Agreement = agreement<Rtcm2RecordsC, Rtcm2ChainT, input_rtcm2, 0, testgloRtcm2Once>;
#else
constexpr auto rtcm3Agreement = noComparison;
constexpr auto rtcm2Agreement = noComparison;
#endif
} // namespace

BENCHMARK_CAPTURE(decodeRtcm3, testglo, testgloRtcm3, rtcm3Agreement)
    ->Name("rtcm3_decode_testglo_1004_1005/ours")
    ->Unit(benchmark::kMillisecond);
#ifdef FS_BENCH_RTKLIB
BENCHMARK_CAPTURE(decodeRtklib, rtcm3, testgloRtcm3, input_rtcm3, rtcm3Agreement)
#else
BENCHMARK(decodeRtklib)
#endif
    ->Name("rtcm3_decode_testglo_1004_1005/RTKLIB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeRtcm3, msm, msmRtcm3, noComparison)
    ->Name("rtcm3_frames_msm7")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeRtcm2, testglo, testgloRtcm2, rtcm2Agreement)
    ->Name("rtcm2_decode_testglo/ours")
    ->Unit(benchmark::kMillisecond);
#ifdef FS_BENCH_RTKLIB
BENCHMARK_CAPTURE(decodeRtklib, rtcm2, testgloRtcm2, input_rtcm2, rtcm2Agreement)
#else
BENCHMARK(decodeRtklib)
#endif
    ->Name("rtcm2_decode_testglo/RTKLIB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(decodeCmr)->Name("cmr_decode")->Unit(benchmark::kMillisecond);
BENCHMARK(encodeRtcm3)->Name("rtcm3_encode_1004")->Unit(benchmark::kMillisecond);
BENCHMARK(encodeRtcm2)->Name("rtcm2_encode_18_19")->Unit(benchmark::kMillisecond);
BENCHMARK(encodeCmr)->Name("cmr_encode_type0")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
