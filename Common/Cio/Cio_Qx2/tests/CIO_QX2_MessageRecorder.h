/*
 * Turns decoder callbacks into lists that a test can inspect afterwards. Message parts arrive as
 * pointers that may be null, and the callbacks copy what they point to before returning, so the
 * records do not depend on how long the decoder's memory lives. Single optional parts go through
 * copyOf, arrays become vectors, and keep appends the finished record to the list for its type and
 * raises total. Arrival order is kept within one type but not between types. Nothing here clears
 * the lists, so counts run on for as long as a recorder is used.
 */
#pragma once
// Test helpers for the QX2 message codec: frames built from body bytes
// written by hand, and a consumer that keeps a copy of every message.
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiConsumer.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"

#include <cstring>
#include <optional>
#include <vector>

namespace CIO::QX2::TEST {

using BytesT = std::vector<unsigned char>;

// Null becomes an empty optional, so a test can tell a part that was left out from one that
// arrived filled with zeros.
template <class T>
std::optional<T> copyOf(const T* p)
{
    return p ? std::optional<T>(*p) : std::nullopt;
}

class RecorderC : public QX2HiConsumerC {
public:
    struct Msg0D {
        Msg0DHdrT header;
        std::vector<Msg0DChanT> channels;
        // Needed beside channels because a null pointer and a valid pointer with a count of 0 both
        // give an empty vector.
        bool nullChannels;
    };
    struct Msg88Eph {
        Msg88EphHdrT header;
        std::optional<Msg88EphBodyT> body;
        std::optional<Msg88EphExtT> ext;
    };
    struct Msg88Alm {
        Msg88AlmDataHdrT header;
        std::optional<Msg88AlmDataBodyT> body;
        std::optional<Msg88AlmDataExtT> ext;
    };
    struct Msg88Iono {
        Msg88IonoUTCHdrT header;
        // Two independent optionals: either part may be null while the other is present.
        std::optional<Msg88IonoBodyT> iono;
        std::optional<Msg88UTCBodyT> utc;
        std::optional<Msg88IonoUTCExtT> ext;
    };
    struct Msg88Sf5 {
        Msg88Sf5P25HdrT header;
        std::optional<Msg88Sf5P25BodyT> body;
        std::optional<Msg88Sf5P25ExtT> ext;
    };
    struct Msg88Sf4 {
        Msg88Sf4P25HdrT header;
        std::optional<Msg88Sf4P25BodyT> body;
        std::optional<Msg88Sf4P25ExtT> ext;
    };
    struct Msg13 {
        Msg13HdrT header;
        std::vector<Msg13ComponentHdrT> components;
        std::optional<Msg13ComponentME2T> me2;
    };
    struct Msg20 {
        Msg20HdrT header;
        std::vector<Msg20BodyT> entries;
    };
    struct Msg85 {
        Msg85HdrT header;
        std::optional<Msg85DateTimeT> dateTime;
        std::optional<Msg85InitPosT> initPos;
    };
    struct Msg8D {
        Msg8DHdrT header;
        std::optional<Msg8DTrackModeT> trackMode;
        std::optional<Msg8DSmoothIntervalT> smooth;
        std::optional<Msg8DPLLConfigT> pll;
    };
    struct Raw {
        // proc B0 fills only the first byte and sets the second to 0; proc CB fills both.
        uint8_t header[2];
        BytesT data;
    };

    void proc0D(const Msg0DHdrT& h, const Msg0DChanT* c, unsigned n) override
    {
        // The length is the argument n, not a header field, and it is ignored when c is null. This
        // method appends directly instead of calling keep, so it has to raise total itself.
        m0D.push_back({h, c ? std::vector<Msg0DChanT>(c, c + n) : std::vector<Msg0DChanT>(), c == nullptr});
        ++total;
    }
    void proc16(const Msg16T& m) override { keep(m16, m); }
    void proc88Eph(const Msg88EphHdrT& h, const Msg88EphBodyT* b, const Msg88EphExtT* e) override
    {
        keep(m88Eph, Msg88Eph{h, copyOf(b), copyOf(e)});
    }
    void proc88Alm(const Msg88AlmDataHdrT& h, const Msg88AlmDataBodyT* b, const Msg88AlmDataExtT* e) override
    {
        keep(m88Alm, Msg88Alm{h, copyOf(b), copyOf(e)});
    }
    void proc88Iono(const Msg88IonoUTCHdrT& h, const Msg88IonoBodyT* i, const Msg88UTCBodyT* u,
                    const Msg88IonoUTCExtT* e) override
    {
        keep(m88Iono, Msg88Iono{h, copyOf(i), copyOf(u), copyOf(e)});
    }
    void proc88Sf5(const Msg88Sf5P25HdrT& h, const Msg88Sf5P25BodyT* b, const Msg88Sf5P25ExtT* e) override
    {
        keep(m88Sf5, Msg88Sf5{h, copyOf(b), copyOf(e)});
    }
    void proc88Sf4(const Msg88Sf4P25HdrT& h, const Msg88Sf4P25BodyT* b, const Msg88Sf4P25ExtT* e) override
    {
        keep(m88Sf4, Msg88Sf4{h, copyOf(b), copyOf(e)});
    }
    void procFF(const MsgFFT& m) override { keep(mFF, m); }
    void proc14(const Msg14T& m) override { keep(m14, m); }
    void proc85(const Msg85HdrT& h, const Msg85DateTimeT* d, const Msg85InitPosT* p) override
    {
        keep(m85, Msg85{h, copyOf(d), copyOf(p)});
    }
    void proc8D(const Msg8DHdrT& h, const Msg8DTrackModeT* t, const Msg8DSmoothIntervalT* s,
                const Msg8DPLLConfigT* p) override
    {
        keep(m8D, Msg8D{h, copyOf(t), copyOf(s), copyOf(p)});
    }
    void procA1(const MsgA1T& m) override { keep(mA1, m); }
    void proc08(const Msg08HdrT& h, const Msg08BodyT* b) override { keep(m08, std::make_pair(h, copyOf(b))); }
    void proc20(const Msg20HdrT& h, const Msg20BodyT* b) override
    {
        // The length comes from the header, so a non-null b must point to at least h.uiEntries
        // entries: with 3, b[0] to b[2] are copied. A null b gives an empty vector whatever the
        // header says.
        keep(m20, Msg20{h, b ? std::vector<Msg20BodyT>(b, b + h.uiEntries) : std::vector<Msg20BodyT>()});
        // Overwritten on each call, so it describes the latest message only, unlike nullChannels,
        // which is stored per record.
        nullEntries20 = b == nullptr;
    }
    // Counted but not stored, so total can be larger than the sizes of the lists added together.
    void proc21(const Msg21T&) override { ++total; }
    void proc13(const Msg13HdrT& h, const Msg13ComponentHdrT* c, const Msg13ComponentME2T* me2) override
    {
        // As in proc20, the header's own count sets how far c is read; me2 is a single optional
        // part and does not depend on that count.
        keep(m13, Msg13{h, c ? std::vector<Msg13ComponentHdrT>(c, c + h.uiComponents)
                             : std::vector<Msg13ComponentHdrT>(),
                        copyOf(me2)});
        nullComponents13 = c == nullptr;
    }
    void proc15(const Msg15T& m) override { keep(m15, m); }
    void procF0(const MsgF0HdrT& h, const MsgF0BodyT* b) override { keep(mF0, std::make_pair(h, copyOf(b))); }
    void procFA_A0(const MsgFA_A0T& m) override { keep(mFA, m); }
    void procB0(const MsgB0HdrT& h, const unsigned char* d, unsigned short n) override
    {
        // An n of 0 gives an empty data vector; unlike the list messages, no note is kept of
        // whether d was null.
        keep(mB0, Raw{{h.uiValue, 0}, BytesT(d, d + n)});
    }
    void procCB(const MsgCBHdrT& h, const unsigned char* d, unsigned short n) override
    {
        keep(mCB, Raw{{h.uiValue1, h.uiValue2}, BytesT(d, d + n)});
    }

    unsigned total = 0; // every message received
    std::vector<Msg0D> m0D;
    std::vector<Msg16T> m16;
    std::vector<Msg88Eph> m88Eph;
    std::vector<Msg88Alm> m88Alm;
    std::vector<Msg88Iono> m88Iono;
    std::vector<Msg88Sf5> m88Sf5;
    std::vector<Msg88Sf4> m88Sf4;
    std::vector<MsgFFT> mFF;
    std::vector<Msg14T> m14;
    std::vector<Msg85> m85;
    std::vector<Msg8D> m8D;
    std::vector<MsgA1T> mA1;
    std::vector<std::pair<Msg08HdrT, std::optional<Msg08BodyT>>> m08;
    std::vector<Msg20> m20;
    // Also false before the first proc20 call, so it says something only once m20 is not empty.
    bool nullEntries20 = false;
    std::vector<Msg13> m13;
    bool nullComponents13 = false;
    std::vector<Msg15T> m15;
    std::vector<std::pair<MsgF0HdrT, std::optional<MsgF0BodyT>>> mF0;
    std::vector<MsgFA_A0T> mFA;
    std::vector<Raw> mB0;
    std::vector<Raw> mCB;

private:
    // The list and value types are deduced separately, so one body serves plain messages, pairs
    // and the nested records. total rises after push_back, so a copy that throws is not counted.
    template <class V, class T>
    void keep(V& list, const T& value)
    {
        list.push_back(value);
        ++total;
    }
};

} // namespace CIO::QX2::TEST
