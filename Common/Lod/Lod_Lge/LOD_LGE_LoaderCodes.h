#pragma once
// Result codes of load files and of the loader manager.

namespace LOD::LGE {

constexpr long RC_LOAD_NOMEMORY = 0x3200001;       // headers, loaders or buffers
constexpr long RC_LOAD_OPEN = 0x3200002;           // cannot be opened, or none open
constexpr long RC_LOAD_READ = 0x3200003;           // reading failed, or lengths past the file
constexpr long RC_LOAD_HEADER_CRC = 0x3200004;
constexpr long RC_LOAD_BODY_CRC = 0x3200005;
constexpr long RC_LOAD_HEADER_REFUSED = 0x3200006; // reserved byte or header format
constexpr long RC_LOAD_NO_TRIES = 0x3200007;
constexpr long RC_LOAD_WRONG_STATE = 0x3200008;
constexpr long RC_LOAD_WRONG_BLOCK = 0x3200009;
constexpr long RC_LOAD_WRITE_HEADERS = 0x320000A;
constexpr long RC_LOAD_SKIP_OBJECT = 0x3201012;    // a loader's answer: pass this object over

} // namespace LOD::LGE
