/*
 * Converts a session to and from its 152-byte record, field by field, so that the byte order does
 * not depend on the processor. store() and load() must handle the same fields in the same order,
 * because the record carries no tags or lengths.
 */
#include "Wup/WUP_Info.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"

#include <cstring>

namespace WUP {

namespace {

using namespace BSS::BIO;

template <size_t N>
void outText(unsigned char*& cursor, const char16_t (&text)[N])
{
    for (char16_t unit : text) {
        outUint16_t(cursor, unit);
    }
}

template <size_t N>
void inText(const unsigned char*& cursor, char16_t (&text)[N])
{
    for (char16_t& unit : text) {
        unit = inUint16_t(cursor);
    }
    text[N - 1] = 0; // a stored name always ends
}

} // namespace

void InfoC::store(unsigned char* out) const
{
    unsigned char* c = out;
    outUint16_t(c, unSessionId);
    outText(c, jobName);
    outText(c, configName);
    outDouble(c, start.getDate());
    outInt32_t(c, start.getTimeBase());
    // Fills the four bytes after the time base: the date starts at 72, the time base at 80, and
    // the duration must start at 88. load() skips the same four bytes.
    outUint32_t(c, 0);
    outUint32_t(c, duration);
    outFloat(c, antennaHeight);
    outText(c, pointId);
    outUint16_t(c, executions);
    outUint32_t(c, interval);
    outInt32_t(c, pointInputMode);
    outInt32_t(c, jobInputDevice);
    outUint8_t(c, active);
    std::memcpy(c, reserved, sizeof reserved);
}

void InfoC::load(const unsigned char* in)
{
    const unsigned char* c = in;
    unSessionId = inUint16_t(c);
    inText(c, jobName);
    inText(c, configName);
    const double date = inDouble(c);
    start = BSS::TIM::ModJulC(date);
    // Set after the assignment, which replaces the whole date object.
    start.setTimeBase(static_cast<BSS::TIM::TimeBaseT>(inInt32_t(c)));
    c += 4;
    duration = inUint32_t(c);
    antennaHeight = inFloat(c);
    inText(c, pointId);
    executions = inUint16_t(c);
    interval = inUint32_t(c);
    pointInputMode = static_cast<POINTINPUT_T>(inInt32_t(c));
    jobInputDevice = static_cast<JOBINPUT_T>(inInt32_t(c));
    active = *c++;
    std::memcpy(reserved, c, sizeof reserved);
}

} // namespace WUP
