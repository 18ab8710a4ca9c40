/*
 * Defines the result codes as long constants: zero is success, and the other values rise from
 * 0x2000001.
 */
#pragma once
// Result codes returned by firmware and platform functions. Exported twice
// with equal values: as CPI::RCE::RC_* and as CPI::RC_*.

namespace CPI {
// Being inline, the namespace makes a single definition reachable under both names, so CPI::RC_OK
// and CPI::RCE::RC_OK cannot come to differ.
inline namespace RCE {

constexpr long RC_OK = 0x0;
constexpr long RC_UNDEFINED = 0x2000001;
constexpr long RC_IVPARAM = 0x2000002;
constexpr long RC_IVRESULT = 0x2000003;
constexpr long RC_FATAL = 0x2000004;
constexpr long RC_NOT_IMPL = 0x2000005;
constexpr long RC_TIME_OUT = 0x2000006;
constexpr long RC_SET_INCOMPL = 0x2000007;
constexpr long RC_ABORT = 0x2000008;
constexpr long RC_NOMEMORY = 0x2000009;
constexpr long RC_NOTINIT = 0x200000a;
// The values skip 0x200000b here and 0x2000013 further down, so a code cannot be worked out from
// its place in the list.
constexpr long RC_SHUT_DOWN = 0x200000c;
constexpr long RC_SYSBUSY = 0x200000d;
constexpr long RC_HWFAILURE = 0x200000e;
constexpr long RC_ABORT_APPL = 0x200000f;
constexpr long RC_LOW_POWER = 0x2000010;
constexpr long RC_IVVERSION = 0x2000011;
constexpr long RC_BATT_EMPTY = 0x2000012;
constexpr long RC_NO_EVENT = 0x2000014;
constexpr long RC_OUT_OF_TEMP = 0x2000015;
constexpr long RC_INSTRUMENT_TILT = 0x2000016;
constexpr long RC_COM_SETTING = 0x2000017;
constexpr long RC_NO_ACTION = 0x2000018;
constexpr long RC_SLEEP_MODE = 0x2000019;
constexpr long RC_NOTOK = 0x200001a;
constexpr long RC_NA = 0x200001b;
constexpr long RC_OVERFLOW = 0x200001c;
constexpr long RC_STOPPED = 0x200001d;

} // namespace RCE
} // namespace CPI
