#pragma once
// Writing and reading the records of receiver items: a byte 0 and a version
// byte, then little-endian fields. A duration is the 16-bit week followed by
// the 32-bit milliseconds; a flag reads back as true when its byte is not 0.
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

namespace QCF::REC {

inline void outHeader(unsigned char*& cursor, unsigned char version)
{
    BSS::BIO::outUint8_t(cursor, 0);
    BSS::BIO::outUint8_t(cursor, version);
}

inline void outFlag(unsigned char*& cursor, bool flag)
{
    BSS::BIO::outUint8_t(cursor, flag ? 1 : 0);
}

inline bool inFlag(const unsigned char*& cursor)
{
    return *cursor++ != 0;
}

inline void outDuration(unsigned char*& cursor, const BSS::TIM::GpsC& time)
{
    BSS::BIO::outUint16_t(cursor, time.getWeek());
    BSS::BIO::outUint32_t(cursor, time.getMilliseconds());
}

inline BSS::TIM::GpsC inDuration(const unsigned char*& cursor)
{
    const uint16_t week = BSS::BIO::inUint16_t(cursor);
    const uint32_t ms = BSS::BIO::inUint32_t(cursor);
    return BSS::TIM::GpsC(week, ms);
}

} // namespace QCF::REC
