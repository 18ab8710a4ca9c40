/*
 * Turns QX2 frames into typed message records. procQX2 picks a converter by the id byte; the
 * converter reads the fields through a cursor bounded by the checksum offset, then either calls
 * its provide method or rejects the frame as too short or too large for the record. The converters
 * share no state, and their records live on the stack, so what a provide method receives ends with
 * the call. Optional parts are passed as null when absent. The checksum is not verified here, so
 * frames have to be complete and checked before they arrive.
 */
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiDecoder.h"

#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "os/ByteCursor.h"

#include <cstdio>

namespace CIO::QX2 {

namespace {

// Two sync bytes, two bytes of L and the message id come first.
constexpr unsigned BODY_OFFSET = 5;

using OS::ByteCursorC;

// Fields of a frame from `offset` up to its checksum (offset L), never past
// it: a conversion reads its whole record and then asks whether it fitted.
ByteCursorC fieldCursor(const unsigned char* frame, unsigned offset)
{
    // The cursor starts at the frame's first byte and its size is L, so positions in it are frame
    // offsets and the checksum lies outside.
    ByteCursorC c(frame, storedQX2Length(frame), OS::ByteOrderT::LITTLE);
    c.moveTo(offset);
    return c;
}

// The array length is deduced from the record's field, and the member pointer selects the wire
// width and type of each element.
template <class T, size_t N>
void readArray(ByteCursorC& c, T (&values)[N], T (ByteCursorC::*one)())
{
    for (auto& v : values) {
        v = (c.*one)();
    }
}

// Reads what follows the status and PRN: 14 bytes, or 18 with the Doppler. Together with those
// first 5 bytes this makes 19 or 23, the latter being MSG0D_MIN_CHAN_LENGTH. Without a Doppler,
// lDoppler keeps the value set by the caller.
void read(ByteCursorC& c, Msg0DChanT& ch, bool withDoppler)
{
    ch.fCn0 = c.f32();
    ch.uiQuality = c.u8();
    ch.uiValue = c.u8();
    ch.ulRangeWhole = c.u32();
    ch.unRangeFraction = c.u16();
    ch.nPhaseOffset = c.i16();
    if (withDoppler) {
        ch.lDoppler = c.i32();
    }
}

// Takes 56 bytes from the wire. The order of the calls is the wire order, so a field moved here
// shifts all that follow it.
void read(ByteCursorC& c, Msg13ComponentME2T& m)
{
    c.bytes(m.auiRaw, sizeof m.auiRaw);
    m.uiValue1 = c.u8();
    m.uiValue2 = c.u8();
    m.unValue3 = c.u16();
    m.unValue4 = c.u16();
    m.uiValue5 = c.u8();
    m.unValue6 = c.u16();
    m.unValue7 = c.u16();
    m.uiValue8 = c.u8();
    m.uiValue9 = c.u8();
    m.unValue10 = c.u16();
    m.unValue11 = c.u16();
    c.bytes(m.auiTail, sizeof m.auiTail);
}

// Takes 126 bytes: 18 + 4 + 8 + 4 + 40 + 32 + 8 + 12. The struct may contain padding that the wire
// does not have, hence the reads field by field.
void read(ByteCursorC& c, Msg88EphBodyT& e)
{
    readArray(c, e.unValues, &ByteCursorC::u16);
    e.fValue1 = c.f32();
    e.dValue2 = c.f64();
    e.fValue3 = c.f32();
    readArray(c, e.dValues4, &ByteCursorC::f64);
    readArray(c, e.fValues5, &ByteCursorC::f32);
    readArray(c, e.ulValues6, &ByteCursorC::u32);
    readArray(c, e.fValues7, &ByteCursorC::f32);
}

} // namespace

// The id sits at offset 4, so L must be at least 5 for it to lie before the checksum. Shorter
// frames and unknown ids are dropped without a call to reject().
void QX2HiDecoderC::procQX2(const unsigned char* frame)
{
    if (storedQX2Length(frame) < BODY_OFFSET) {
        return; // no room for a message id
    }
    switch (frame[4]) {
    case 0x08: convert08(frame); break;
    case 0x0D: convert0D(frame); break;
    case 0x13: convert13(frame); break;
    case 0x14: convert14(frame); break;
    case 0x15: convert15(frame); break;
    case 0x16: convert16(frame); break;
    case 0x20: convert20(frame); break;
    case 0x21: convert21(frame); break;
    case 0x85: convert85(frame); break;
    case 0x88: convert88(frame); break;
    case 0x8D: convert8D(frame); break;
    case 0xA1: convertA1(frame); break;
    case 0xB0: convertB0(frame); break;
    case 0xCB: convertCB(frame); break;
    case 0xF0: convertF0(frame); break;
    case 0xFA: convertFA(frame); break;
    case 0xFF: convertFF(frame); break;
    default: break;
    }
}

// Walks over channel records of two sizes, collecting them in a local array, and provides them
// only after the last one has been read. A single bad record therefore rejects the whole message.
void QX2HiDecoderC::convert0D(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg0DHdrT header{};
    header.uiHdrLength = c.u8();
    header.uiChanLength = c.u8();
    header.uiFlags = c.u8();
    header.ulMsOfWeek = c.u32();
    header.unWeek = c.u16();
    header.uiEpochInfo = c.u8();
    // The fields above fill offsets 5 to 14, so the minimum header length 13 puts the first
    // channel at 13 + 2 = 15, directly behind them. The minimum channel length keeps the step
    // below at 19 or more.
    if (!c.ok() || header.uiHdrLength < MSG0D_MIN_HDR_LENGTH || header.uiChanLength < MSG0D_MIN_CHAN_LENGTH) {
        reject();
        return;
    }
    const bool withDoppler = (header.uiFlags & MSG0D_FLAG_DOPPLER) != 0;
    // uiChanLength counts the Doppler even when the flag says it is absent: 23 gives a step of 23
    // with it and 19 without. Longer records are stepped over in full, their extra bytes unread.
    const unsigned fullStep = withDoppler ? header.uiChanLength : header.uiChanLength - 4u;

    Msg0DChanT channels[MSG0D_MAX_CHANNELS];
    unsigned count = 0;
    // Example with L = 39, header length 13, channel length 23 and no Doppler: an unmeasured
    // channel at 15 ends at 20, a measured one goes from 20 to 39, and the loop stops with count =
    // 2.
    for (unsigned start = header.uiHdrLength + 2u; start < c.size(); ++count) {
        // Tested before the entry is touched, so a 25th record never reaches the 24-entry array.
        if (count == MSG0D_MAX_CHANNELS) {
            reject(); // more channels than the record holds
            return;
        }
        c.moveTo(start);
        Msg0DChanT& ch = channels[count];
        // The array starts uninitialized. Clearing each entry gives unmeasured channels zero
        // values, and the Doppler gets its own marker because 0 is a valid value.
        ch = Msg0DChanT{};
        ch.lDoppler = MSG0D_NO_DOPPLER;
        ch.ulStatus = c.u32();
        ch.uiPrn = c.u8();
        if (ch.ulStatus & MSG0D_STATUS_MEASURED) {
            read(c, ch, withDoppler);
            start += fullStep;
        } else {
            // An unmeasured record is only the status and the PRN, so the next one follows
            // directly after 5 bytes.
            start = c.position();
        }
        // Checked for each record, so that the walk does not go on from a failed read.
        if (!c.ok()) {
            reject();
            return;
        }
    }
    provide0D(header, count != 0 ? channels : nullptr, count);
}

// One ok() after all reads also covers the flag byte. With bit 0 set, 1 + 15 bytes are needed, so
// L must be at least 21.
void QX2HiDecoderC::convert08(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg08HdrT header{c.u8()};
    Msg08BodyT body{};
    const bool withBody = (header.uiFlags & 0x01) != 0;
    if (withBody) {
        body.uiValue1 = c.u8();
        body.ulValue2 = c.u32();
        body.ulValue3 = c.u32();
        body.unValue4 = c.u16();
        body.unValue5 = c.u16();
        body.unValue6 = c.u16();
    }
    if (!c.ok()) {
        reject();
        return;
    }
    provide08(header, withBody ? &body : nullptr);
}

void QX2HiDecoderC::convert13(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg13HdrT header{c.u8()};
    // The count is checked against the record and the payload before use.
    if (!c.ok() || header.uiComponents > MSG13_MAX_COMPONENTS || !c.fits(2u * header.uiComponents)) {
        reject();
        return;
    }
    Msg13ComponentHdrT components[MSG13_MAX_COMPONENTS] = {};
    Msg13ComponentME2T me2{};
    bool withMe2 = false;
    // The 56-byte ME2 part follows its own two header bytes directly, ahead of the next component
    // header. Other types contribute only their two bytes.
    for (unsigned i = 0; i < header.uiComponents; ++i) {
        components[i].uiType = c.u8();
        components[i].uiValue = c.u8();
        if (components[i].uiType == MSG13_COMPONENT_ME2 && !withMe2) {
            read(c, me2);
            withMe2 = true;
        }
    }
    // Needed again because the earlier check covered the component headers but not the ME2 part.
    if (!c.ok()) {
        reject();
        return;
    }
    provide13(header, header.uiComponents != 0 ? components : nullptr, withMe2 ? &me2 : nullptr);
}

// Needs 4 + 32 * 2 = 68 bytes, so L of at least 73. Element 0 belongs to PRN 1, and
// MSG14_NO_EPHEMERIS entries are passed on unchanged.
void QX2HiDecoderC::convert14(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg14T msg{};
    msg.uiAlmFlag = c.u8();
    msg.uiAlmWeek = c.u8();
    msg.uiAlmTime = c.u8();
    msg.uiPrn = c.u8();
    readArray(c, msg.unEphemeris, &ByteCursorC::u16);
    if (!c.ok()) {
        reject();
        return;
    }
    provide14(msg);
}

// Fixed layout of 7 + 30 bytes, so L must be at least 42.
void QX2HiDecoderC::convert15(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg15T msg{};
    msg.ulValue1 = c.u32();
    msg.unValue2 = c.u16();
    msg.uiValue3 = c.u8();
    c.bytes(msg.auiData, sizeof msg.auiData);
    if (!c.ok()) {
        reject();
        return;
    }
    provide15(msg);
}

// The first 7 bytes have the same layout as in 0x15, but no data block follows; L must be at least
// 12.
void QX2HiDecoderC::convert16(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg16T msg{};
    msg.ulValue1 = c.u32();
    msg.unValue2 = c.u16();
    msg.uiValue3 = c.u8();
    if (!c.ok()) {
        reject();
        return;
    }
    provide16(msg);
}

void QX2HiDecoderC::convert20(const unsigned char* frame)
{
    // Wire size of an entry: two single bytes and two 4-byte floats.
    constexpr unsigned ENTRY_BYTES = 10;
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg20HdrT header{};
    header.ulValue1 = c.u32();
    header.unValue2 = c.u16();
    header.uiEntries = c.u8();
    // The count is limited before it is used as an array bound. Testing the size of all entries
    // here, at most 320 bytes, means the loop needs no check of its own.
    if (!c.ok() || header.uiEntries > MSG20_MAX_ENTRIES || !c.fits(ENTRY_BYTES * header.uiEntries)) {
        reject();
        return;
    }
    Msg20BodyT entries[MSG20_MAX_ENTRIES] = {};
    for (unsigned i = 0; i < header.uiEntries; ++i) {
        entries[i].uiValue1 = c.u8();
        entries[i].uiValue2 = c.u8();
        entries[i].fValue3 = c.f32();
        entries[i].fValue4 = c.f32();
    }
    provide20(header, header.uiEntries != 0 ? entries : nullptr);
}

// Only checks that the 37 bytes are present: a short frame is rejected, a good one has no further
// effect. The two bytes read without being stored have no field in the record but count towards
// that length.
void QX2HiDecoderC::convert21(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg21T msg{};
    msg.ulValue1 = c.u32();
    msg.unValue2 = c.u16();
    c.u8();
    c.bytes(msg.auiData, sizeof msg.auiData);
    c.u8();
    if (!c.ok()) {
        reject();
    }
}

void QX2HiDecoderC::convert85(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg85HdrT header{c.u8()};
    Msg85DateTimeT dateTime{};
    Msg85InitPosT initPos{};
    // The parts have no offsets of their own. The position starts at offset 6 when it is alone and
    // at 14 when the 8 bytes of date and time precede it, so the order of the two blocks below
    // matters.
    const bool withDateTime = (header.uiFlags & MSG85_FLAG_DATE_TIME) != 0;
    const bool withInitPos = (header.uiFlags & MSG85_FLAG_INIT_POS) != 0;
    if (withDateTime) {
        dateTime.uiDay = c.u8();
        dateTime.uiMonth = c.u8();
        dateTime.uiYear = c.u8();
        dateTime.uiHour = c.u8();
        dateTime.uiMinute = c.u8();
        dateTime.uiSecond = c.u8();
        dateTime.unValue = c.u16();
    }
    if (withInitPos) {
        initPos.uiValue = c.u8();
        initPos.dX = c.f64();
        initPos.dY = c.f64();
        initPos.dZ = c.f64();
    }
    if (!c.ok()) {
        reject();
        return;
    }
    provide85(header, withDateTime ? &dateTime : nullptr, withInitPos ? &initPos : nullptr);
}

// Delivers one call per kind bit and leaves rejection of a short part to the converter of that
// kind. A kinds byte of 0x82 gives an ephemeris with its extension; 0x80 alone delivers nothing.
void QX2HiDecoderC::convert88(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    const uint8_t kinds = c.u8();
    if (!c.ok()) {
        reject();
        return;
    }
    const bool withExt = (kinds & MSG88_EXTENSION) != 0;
    // Every kind reads the same frame from offset 6.
    if (kinds & MSG88_EPHEMERIS) {
        convert88Eph(frame, withExt);
    }
    if (kinds & MSG88_ALMANAC) {
        convert88Alm(frame, withExt);
    }
    if (kinds & MSG88_IONO_UTC) {
        convert88Iono(frame, withExt);
    }
    if (kinds & MSG88_SF5_P25) {
        convert88Sf5(frame, withExt);
    }
    if (kinds & MSG88_SF4_P25) {
        convert88Sf4(frame, withExt);
    }
}

// The body and the extension depend on uiPresent, so an extension bit without a body reads and
// delivers nothing more than the header. With both, 2 + 126 + 3 bytes from offset 6 need L of at
// least 137.
void QX2HiDecoderC::convert88Eph(const unsigned char* frame, bool withExt)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET + 1);
    Msg88EphHdrT header{};
    header.uiPrn = c.u8();
    header.uiPresent = c.u8();
    Msg88EphBodyT body{};
    Msg88EphExtT ext{};
    const bool withBody = header.uiPresent != 0;
    if (withBody) {
        read(c, body);
        if (withExt) {
            c.bytes(ext.auiData, sizeof ext.auiData);
        }
    }
    if (!c.ok()) {
        reject();
        return;
    }
    provide88Eph(header, withBody ? &body : nullptr, withBody && withExt ? &ext : nullptr);
}

// Works like the ephemeris: header alone needs L of 8, the 24 word bytes raise that to 32 and the
// extension to 35.
void QX2HiDecoderC::convert88Alm(const unsigned char* frame, bool withExt)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET + 1);
    Msg88AlmDataHdrT header{};
    header.uiPrn = c.u8();
    header.uiPresent = c.u8();
    Msg88AlmDataBodyT body{};
    Msg88AlmDataExtT ext{};
    const bool withBody = header.uiPresent != 0;
    if (withBody) {
        c.bytes(body.auiWords, sizeof body.auiWords);
        if (withExt) {
            c.bytes(ext.auiData, sizeof ext.auiData);
        }
    }
    if (!c.ok()) {
        reject();
        return;
    }
    provide88Alm(header, withBody ? &body : nullptr, withBody && withExt ? &ext : nullptr);
}

void QX2HiDecoderC::convert88Iono(const unsigned char* frame, bool withExt)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET + 1);
    Msg88IonoUTCHdrT header{c.u8()};
    Msg88IonoBodyT iono{};
    Msg88UTCBodyT utc{};
    Msg88IonoUTCExtT ext{};
    const bool withBody = header.uiPresent != 0;
    // A single flag governs both blocks, so the ionosphere and UTC pointers are either both set or
    // both null. The full message takes 1 + 9 + 15 + 3 bytes.
    if (withBody) {
        c.bytes(iono.auiData, sizeof iono.auiData);
        c.bytes(utc.auiData, sizeof utc.auiData);
        if (withExt) {
            ext.uiAlmWeek = c.u8();
            ext.uiAlmTime = c.u8();
            ext.uiTxPrn = c.u8();
        }
    }
    if (!c.ok()) {
        reject();
        return;
    }
    provide88Iono(header, withBody ? &iono : nullptr, withBody ? &utc : nullptr,
                  withBody && withExt ? &ext : nullptr);
}

// The header has no PRN, only the flag; the extension is a single byte right after the 24 word
// bytes.
void QX2HiDecoderC::convert88Sf5(const unsigned char* frame, bool withExt)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET + 1);
    Msg88Sf5P25HdrT header{c.u8()};
    Msg88Sf5P25BodyT body{};
    Msg88Sf5P25ExtT ext{};
    const bool withBody = header.uiPresent != 0;
    if (withBody) {
        c.bytes(body.auiWords, sizeof body.auiWords);
        if (withExt) {
            ext.uiTxPrn = c.u8();
        }
    }
    if (!c.ok()) {
        reject();
        return;
    }
    provide88Sf5(header, withBody ? &body : nullptr, withBody && withExt ? &ext : nullptr);
}

// Differs from subframe 5 in its extension, which has three bytes instead of one.
void QX2HiDecoderC::convert88Sf4(const unsigned char* frame, bool withExt)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET + 1);
    Msg88Sf4P25HdrT header{c.u8()};
    Msg88Sf4P25BodyT body{};
    Msg88Sf4P25ExtT ext{};
    const bool withBody = header.uiPresent != 0;
    if (withBody) {
        c.bytes(body.auiWords, sizeof body.auiWords);
        if (withExt) {
            ext.uiAlmWeek = c.u8();
            ext.uiAlmTime = c.u8();
            ext.uiTxPrn = c.u8();
        }
    }
    if (!c.ok()) {
        reject();
        return;
    }
    provide88Sf4(header, withBody ? &body : nullptr, withBody && withExt ? &ext : nullptr);
}

void QX2HiDecoderC::convert8D(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    Msg8DHdrT header{c.u8()};
    Msg8DTrackModeT trackMode{};
    Msg8DSmoothIntervalT smooth{};
    Msg8DPLLConfigT pll{};
    // The parts follow in bit order with 3, 8 and 2 bytes. Flags of 0x05 put the PLL bytes at
    // offset 9, right behind the track mode; each absent part moves the later ones forward.
    const bool withTrackMode = (header.uiFlags & MSG8D_FLAG_TRACK_MODE) != 0;
    const bool withSmooth = (header.uiFlags & MSG8D_FLAG_SMOOTH_INTERVAL) != 0;
    const bool withPll = (header.uiFlags & MSG8D_FLAG_PLL_CONFIG) != 0;
    if (withTrackMode) {
        c.bytes(trackMode.uiMode, sizeof trackMode.uiMode);
    }
    if (withSmooth) {
        // Goes through u32 rather than bytes() so that the little-endian wire order is converted.
        readArray(c, smooth.ulInterval, &ByteCursorC::u32);
    }
    if (withPll) {
        c.bytes(pll.uiValue, sizeof pll.uiValue);
    }
    if (!c.ok()) {
        reject();
        return;
    }
    provide8D(header, withTrackMode ? &trackMode : nullptr, withSmooth ? &smooth : nullptr, withPll ? &pll : nullptr);
}

// Both bytes are required, so L must be at least 7; the code is passed on without being
// interpreted.
void QX2HiDecoderC::convertA1(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    MsgA1T msg{};
    msg.uiRequest = c.u8();
    msg.uiCode = c.u8();
    if (!c.ok()) {
        reject();
        return;
    }
    provideA1(msg);
}

// Same two-byte layout as 0xA1, but the first byte names the message that is acknowledged.
void QX2HiDecoderC::convertFF(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    MsgFFT msg{};
    msg.uiMsgId = c.u8();
    msg.uiCode = c.u8();
    if (!c.ok()) {
        reject();
        return;
    }
    provideFF(msg);
}

void QX2HiDecoderC::convertB0(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    MsgB0HdrT header{c.u8()};
    if (!c.fits(1)) { // at least one data byte: L >= 7
        reject();
        return;
    }
    // The data is everything up to the checksum: L = 10 leaves the 4 bytes at offsets 6 to 9. The
    // cast loses nothing because L itself has 16 bits.
    provideB0(header, c.here(), static_cast<unsigned short>(c.remaining()));
}

void QX2HiDecoderC::convertCB(const unsigned char* frame)
{
    // Printed for every 0xCB frame, including those rejected below.
    std::printf("bt_dbg>  CIO::QX2::QX2HiDecoderC::convertCB \r\n");
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    MsgCBHdrT header{};
    header.uiValue1 = c.u8();
    header.uiValue2 = c.u8();
    if (!c.fits(1)) { // at least one data byte: L >= 8
        reject();
        return;
    }
    // With two header bytes the data starts at offset 7, so L = 8 gives a length of 1.
    provideCB(header, c.here(), static_cast<unsigned short>(c.remaining()));
}

void QX2HiDecoderC::convertF0(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    MsgF0HdrT header{c.u8()};
    MsgF0BodyT body{};
    // Only the value 1 announces the four words, which then need L of at least 22. Other values
    // are still provided, with a null body.
    const bool withBody = header.uiValue == MSGF0_WITH_BODY;
    if (withBody) {
        readArray(c, body.ulValue, &ByteCursorC::u32);
    }
    if (!c.ok()) {
        reject();
        return;
    }
    provideF0(header, withBody ? &body : nullptr);
}

void QX2HiDecoderC::convertFA(const unsigned char* frame)
{
    ByteCursorC c = fieldCursor(frame, BODY_OFFSET);
    MsgFA_A0T msg{};
    msg.uiSubId = c.u8();
    // ok() is tested first so that a frame without a sub-id goes on to be rejected below instead
    // of passing as a foreign one.
    if (c.ok() && msg.uiSubId != MSGFA_SUB_A0) {
        return; // other sub-ids are not ours
    }
    msg.ulValue1 = c.u32();
    msg.unValue2 = c.u16();
    if (!c.ok()) {
        reject();
        return;
    }
    provideFA_A0(msg);
}

} // namespace CIO::QX2
