// Correction codecs on the real streams of the test data, repeated in memory
// as a long session would deliver them: decoding in bytes and frames per
// second, and encoding of the same epochs. Beside each decoder, RTKLIB's
// convbin converts the same bytes as a whole process (the tool a user would
// reach for); its rate counts the process's wall time, start-up included.
//
// CMR has no peer: convbin reads no CMR. Its stream is made here by writing
// the observations of the RTCM 3 recording as CMR type 0 packets.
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
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using BytesT = std::vector<unsigned char>;

// The recordings are repeated this often so that one pass is long enough
// to time, and convbin's start-up is a small part of its run.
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

void decodeRtcm3(benchmark::State& state, const char* name)
{
    const BytesT stream = repeated(recording(name));
    if (stream.empty()) {
        state.SkipWithError("test data missing");
        return;
    }
    size_t frames = 0;
    for (auto _ : state) {
        CIO::RTCM3::RTCM3HiConsumerC ignore;
        Rtcm3ChainT chain(&ignore);
        feed(chain.frames, stream);
        frames = chain.count.frames;
        benchmark::DoNotOptimize(frames);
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

void decodeRtcm2(benchmark::State& state)
{
    const BytesT stream = repeated(recording("testglo.rtcm2"));
    if (stream.empty()) {
        state.SkipWithError("test data missing");
        return;
    }
    size_t frames = 0;
    for (auto _ : state) {
        CIO::RTCM2::RTCM2HiConsumerC ignore;
        Rtcm2ChainT chain(&ignore);
        feed(chain.frames, stream);
        frames = chain.count.frames;
        benchmark::DoNotOptimize(frames);
    }
    reportRates(state, stream.size(), frames);
}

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
        benchmark::DoNotOptimize(frames);
    }
    reportRates(state, port.bytes.size(), frames);
}

// --- convbin ----------------------------------------------------------------

std::string programOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin";
    for (size_t from = 0; from <= dirs.size();) {
        const size_t to = std::min(dirs.find(':', from), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(from, to - from)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        from = to + 1;
    }
    return {};
}

// convbin converting the repeated recording to RINEX observation and
// navigation files; `start` resolves the week of the stream's times.
void convbin(benchmark::State& state, const char* name, const char* format, const char* start)
{
    const std::string program = programOnPath("convbin");
    const BytesT stream = repeated(recording(name));
    if (program.empty() || stream.empty()) {
        state.SkipWithError(program.empty() ? "convbin not installed" : "test data missing");
        return;
    }
    TestSupport::TempDir dir("codecbench");
    const std::filesystem::path input = dir / name;
    TestSupport::writeBytes(input, stream);
    const std::vector<std::string> arguments{"-r", format, "-tr", start, "00:00:00", "-d", dir.path().string(),
                                             input.string()};
    for (auto _ : state) {
        TestSupport::ChildProcess child(program, arguments, TestSupport::environmentWith({}), dir / "convbin.log");
        const std::optional<int> status = child.wait(600000);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            state.SkipWithError(("convbin failed, see " + (dir / "convbin.log").string()).c_str());
            return;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * stream.size()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(decodeRtcm3, testglo, "testglo.rtcm3")->Name("rtcm3_decode_testglo/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convbin, rtcm3_testglo, "testglo.rtcm3", "rtcm3", "2012/10/12")
    ->Name("rtcm3_decode_testglo/convbin")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(decodeRtcm3, msm, "GMSD7_20121014.rtcm3")->Name("rtcm3_decode_msm/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convbin, rtcm3_msm, "GMSD7_20121014.rtcm3", "rtcm3", "2012/10/14")
    ->Name("rtcm3_decode_msm/convbin")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(decodeRtcm2)->Name("rtcm2_decode_testglo/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convbin, rtcm2_testglo, "testglo.rtcm2", "rtcm2", "2012/10/12")
    ->Name("rtcm2_decode_testglo/convbin")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(decodeCmr)->Name("cmr_decode")->Unit(benchmark::kMillisecond);
BENCHMARK(encodeRtcm3)->Name("rtcm3_encode_1004")->Unit(benchmark::kMillisecond);
BENCHMARK(encodeRtcm2)->Name("rtcm2_encode_18_19")->Unit(benchmark::kMillisecond);
BENCHMARK(encodeCmr)->Name("cmr_encode_type0")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
