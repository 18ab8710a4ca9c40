/*
 * Maps an NMEA output kind to its display name through a constant table indexed by the kind.
 */
#include "Cio/Cio_Nmea/CIO_NMEA_MessageName.h"

#include <iterator>

namespace CIO::NMEA {

namespace {
struct NameRowT {
    unsigned char kind;
    char name[8];
};
constexpr NameRowT c_names[] = {{0, "---"},    {1, "GGA"}, {2, "GGK"}, {3, "GGK_PT"}, {4, "GGQ"},
                                {5, "GLL"},    {6, "GNS"}, {7, "GSA"}, {8, "GSV"},    {9, "LLK"},
                                {10, "LLQ"},   {11, "RMC"}, {12, "VTG"}, {13, "ZDA"}};
} // namespace

const char* getMessageName(unsigned char kind)
{
    // The second test catches a row out of place; such kinds, like 14 and above, get row 0.
    if (kind < std::size(c_names) && c_names[kind].kind == kind) {
        return c_names[kind].name;
    }
    return c_names[0].name;
}

} // namespace CIO::NMEA
