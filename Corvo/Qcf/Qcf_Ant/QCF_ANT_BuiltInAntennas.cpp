/*
 * Builds complete antenna records from a compact table with one row per type. Each row gives the
 * identity, the frequency capability, the mounting offset and the sort of phase-centre data, and
 * recordOf expands it with computed offsets and variations. The records are made afresh on each
 * call and share no state.
 */
#include "Qcf/Qcf_Ant/QCF_ANT_BuiltInAntennas.h"

#include <cmath>
#include <cstring>
#include <string>

namespace QCF::ANT {

namespace {

using CDT::FIL::AntennaHeaderT;
using CDT::FIL::AntennaPhaseCenterT;
using CDT::FIL::AntennaT;

// What phase-centre data a built-in antenna carries.
enum class CentreT { VARIATIONS, OFFSETS_ONLY, ZERO_OFFSETS_ONLY, NULL_ANTENNA };

// Mountings of one model share a descriptor and differ in name and type. Where NONE follows, the
// model part is padded to 16 characters, and the spaces count when descriptors are compared.
struct BuiltInT {
    uint8_t type;
    const char16_t* name;
    const char* descriptor;
    bool singleFrequency;
    CentreT centre;
    float verticalOffset; // 0.36 m for the tripod mountings
};

constexpr float TRIPOD = 0.36f;

// clang-format off
constexpr BuiltInT BUILT_IN[] = {
    {1,  u"RX400 Internal", "ARVRX400        NONE", false, CentreT::VARIATIONS,        0.0f},
    {2,  u"SX11 Pole",      "ARVSX11         NONE", true,  CentreT::VARIATIONS,        0.0f},
    {3,  u"AX20 Pole",      "ARVAX20         NONE", false, CentreT::VARIATIONS,        0.0f},
    {4,  u"AX20 Pillar",    "ARVAX20         NONE", false, CentreT::VARIATIONS,        0.0f},
    {5,  u"AX30 Pole",      "ARVAX30         NONE", false, CentreT::VARIATIONS,        0.0f},
    {6,  u"SX11 Pillar",    "ARVSX11         NONE", true,  CentreT::VARIATIONS,        0.0f},
    {7,  u"SX11 Tripod",    "ARVSX11         NONE", true,  CentreT::VARIATIONS,        TRIPOD},
    {8,  u"AX30 Pillar",    "ARVAX30         NONE", false, CentreT::VARIATIONS,        0.0f},
    {9,  u"AX20 Tripod",    "ARVAX20         NONE", false, CentreT::VARIATIONS,        TRIPOD},
    {10, u"AX30 Tripod",    "ARVAX30         NONE", false, CentreT::VARIATIONS,        TRIPOD},
    {11, u"AX40 Tripod",    "ARVAX40         NONE", false, CentreT::OFFSETS_ONLY,      TRIPOD},
    {12, u"MX52 Pole",      "ARVMX52         NONE", false, CentreT::VARIATIONS,        0.0f},
    {13, u"MX52 Pillar",    "ARVMX52         NONE", false, CentreT::VARIATIONS,        0.0f},
    {14, u"AX40 Pole",      "ARVAX40         NONE", false, CentreT::OFFSETS_ONLY,      0.0f},
    {15, u"AX40 Pillar",    "ARVAX40         NONE", false, CentreT::ZERO_OFFSETS_ONLY, 0.0f},
    {16, u"ADVNULLANTENNA", "GPPNULLANTENNA",       false, CentreT::NULL_ANTENNA,      0.0f},
    {17, u"SX12 Pole",      "ARVSX12         NONE", true,  CentreT::VARIATIONS,        0.0f},
    {18, u"SX12 Tripod",    "ARVSX12         NONE", true,  CentreT::VARIATIONS,        TRIPOD},
    {19, u"MX62 Pole",      "ARVMX62         NONE", false, CentreT::VARIATIONS,        0.0f},
    {20, u"MX62 Pillar",    "ARVMX62         NONE", false, CentreT::VARIATIONS,        0.0f},
    {21, u"MX62 Tripod",    "ARVMX62         NONE", false, CentreT::VARIATIONS,        TRIPOD},
};
// clang-format on

constexpr uint8_t ELEVATIONS = 19; // 0 to 90 degrees in steps of 5

// Sets only what the row determines and leaves the rest as AntennaT initialises it, so a new
// record must start zeroed.
AntennaT recordOf(const BuiltInT& b)
{
    AntennaT a;
    AntennaHeaderT& h = a.header;
    h.flags = AntennaHeaderT::PC_CORRECTION | (b.singleFrequency ? AntennaHeaderT::L1_ONLY : 0);
    // Copies the characters without a terminator, which has to come from the zeroed record. The
    // longest names have 14 characters, so the field needs room for 15.
    std::memcpy(h.name, b.name, std::char_traits<char16_t>::length(b.name) * sizeof(char16_t));
    std::strncpy(h.text2, b.descriptor, sizeof h.text2 - 1);
    h.type = b.type;
    h.creator = 1;
    a.offset.height1 = b.verticalOffset;

    AntennaPhaseCenterT& pc = a.phaseCenter;
    // Set for every row. ZERO_OFFSETS_ONLY and NULL_ANTENNA leave the offsets themselves at their
    // initial values.
    pc.flags = AntennaPhaseCenterT::CONST_OFFSET;
    if (b.centre == CentreT::VARIATIONS || b.centre == CentreT::OFFSETS_ONLY) {
        // Phase centres a few centimetres above the reference point, the
        // second frequency's lower, shifted a little per antenna type, and
        // within a millimetre of the axis. The record's order: the vertical
        // offsets of L1 and L2, then east and north of L1, then of L2.
        const float shift = 0.0005f * static_cast<float>(b.type % 5);
        // For type 19 the shift is 4 * 0.0005 = 0.002, giving 0.0632 and 0.0601 m; for type 20 it
        // is 0, giving 0.0612 and 0.0581 m.
        const float offsets[6] = {0.0612f + shift, 0.0581f + shift, -0.0004f, 0.0008f, 0.0002f, 0.0003f};
        std::memcpy(pc.constOffset.offset, offsets, sizeof offsets);
    }
    // The null antenna gets the same grid of one azimuth and 19 elevations, but its values stay as
    // initialised.
    if (b.centre == CentreT::VARIATIONS || b.centre == CentreT::NULL_ANTENNA) {
        pc.flags |= AntennaPhaseCenterT::GRID_AZIMUTH_STEPS;
        pc.variations.azimuths = 1;
        pc.variations.elevations = ELEVATIONS;
        if (b.centre == CentreT::VARIATIONS) {
            // Variations in tenths of a millimetre, largest near the horizon.
            for (unsigned e = 0; e < ELEVATIONS; ++e) {
                const double zenith = (90.0 - 5.0 * e) * M_PI / 180.0;
                // At e = 0, the horizon, this gives -40; at e = 12, 60 degrees elevation, sin² is
                // 0.25 and the values are -10 and, for the second frequency, -14 (from -13.75); at
                // e = 18, the zenith, both are 0.
                pc.variations.values[0][0][e] = static_cast<int16_t>(std::lround(-40.0 * std::sin(zenith) * std::sin(zenith)));
                pc.variations.values[1][0][e] =
                    b.singleFrequency ? 0 : static_cast<int16_t>(std::lround(-55.0 * std::sin(zenith) * std::sin(zenith)));
            }
        }
    }
    return a;
}

} // namespace

// Keeps the table's order, so the record at index i has type i + 1.
std::vector<AntennaT> builtInAntennas()
{
    std::vector<AntennaT> records;
    for (const BuiltInT& b : BUILT_IN) {
        records.push_back(recordOf(b));
    }
    return records;
}

} // namespace QCF::ANT
