#pragma once
// The text tokens of the reference plane application (text application
// 10035) that more than one file names.
namespace REP::TXT {

constexpr unsigned short APP = 10035;
constexpr unsigned short COMMON = 0;
constexpr unsigned short CAPTION = 29;
constexpr unsigned short BEGIN_PANEL_TITLE = 30;

constexpr unsigned short MSG_NO_PLANE = 60;
constexpr unsigned short MSG_TOO_FEW_POINTS = 61;
constexpr unsigned short MSG_NO_GRID = 62;
constexpr unsigned short MSG_NOT_3D = 63;
constexpr unsigned short MSG_NO_HEIGHT = 64;

// Shared texts.
constexpr unsigned short YES = 6431;
constexpr unsigned short NO = 6432;
constexpr unsigned short CONT = 6225;
constexpr unsigned short CONF = 5630;
constexpr unsigned short STORE = 6497;

} // namespace REP::TXT

// Message boxes: types and the answers offered.
namespace REP::BOX {

constexpr long INFO = 0;
constexpr long QUERY = 2;
constexpr long ERROR = 3;
constexpr long MASK_CONT = 2;
constexpr long MASK_YES_NO = 12;
constexpr long YES = 4;
constexpr long NO = 8;

} // namespace REP::BOX
