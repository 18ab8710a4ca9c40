#pragma once
// The text tokens of the calculations (text application 10020) that more
// than one screen shows.
namespace COG::TXT {

constexpr unsigned short APP = 10020;
constexpr unsigned short CAPTION = 2;
constexpr unsigned short CONT = 14;
constexpr unsigned short CONF = 5630;
constexpr unsigned short BEARING = 5543;
// The horizontal distance line's label by the settings' distance kind.
constexpr unsigned short DISTANCE_LABELS[] = {17, 67, 68};

} // namespace COG::TXT
