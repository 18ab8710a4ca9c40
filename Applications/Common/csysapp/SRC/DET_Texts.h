#pragma once
// The text application of the determination and the tokens that more than
// one panel shows.
namespace DET::TXT {

constexpr unsigned short APP = 10030;
constexpr unsigned short CONT = 6225;
constexpr unsigned short FRAMEWORK_WGS84 = 7084; // text of application 0
constexpr unsigned short KEY_MEASURE = 54;
constexpr unsigned short KEY_DEVIATION_FORM = 68;
constexpr unsigned short KEY_FACTOR_FORM = 74;
constexpr unsigned short LABEL_METHOD = 157;
constexpr unsigned short ITEM_ENTERED = 6563;

} // namespace DET::TXT
