#pragma once
// Result codes of the file sessions, beside the shared RC_* codes. A name
// that would leave its simulated drive is refused with CPI::RC_IVPARAM.
namespace CDT::FIL {

constexpr long RC_FILE_NOT_READABLE = 0x3403001;  // the file or pattern cannot be opened or read
constexpr long RC_FILE_SHORT_WRITE = 0x3403003;   // a block was written short
constexpr long RC_FILE_OUT_OF_SEQUENCE = 0x3403004; // a request out of sequence, or a block too long
constexpr long RC_FILE_NOT_SET_UP = 0x3403005;    // the session is not set up

} // namespace CDT::FIL
