/*
 * Translates between the position engine's plain structures and the system's position, antenna and
 * reference station classes. Validity bits decide which parts of an engine structure are read, and
 * the converters that fill a structure or class reset it first, so absent parts keep their
 * defaults. convertRefStationData builds on the point, antenna type and reference mode converters.
 * The functions keep no state between calls. Codes out of range end as 0, or raise a panic with a
 * fallback.
 */
#include "Csc/CSC_LocalUtilities.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "os/FixedText.h"

#include <algorithm>

namespace CSC {

namespace {

using ClassT = ODM::PositionC::CoordinateClassEnumT;
using SubClassT = ODM::PositionC::CoordinateSubClassEnumT;
using SystemKindT = ODM::CoordinateReferenceSystemC::CoordSystemKindT;
using DatumKindT = ODM::CoordinateReferenceSystemC::GeodeticDatumKindT;
using HeightKindT = ODM::CoordinateReferenceSystemC::HeightKindT;

// These three codes together describe the one reference system in which engine points carry
// coordinates here. convertPointToPositionAndMeas stamps them on its result, and
// convertPositionToPoint copies coordinates only when all three match.
constexpr SystemKindT ELLIPSOIDAL{2};
constexpr DatumKindT WGS84{0};
constexpr HeightKindT ELLIPSOIDAL_HEIGHT{1};

// Bits of POS_POINT not named by the engine's own constants.
constexpr uint8_t V1_SIDE_OFFSETS = 0x40;
constexpr uint8_t V1_DOPS = 0x80;
constexpr uint8_t V2_SAT_COUNTS = 0x01;
constexpr uint8_t V2_VELOCITY = 0x02;
constexpr uint8_t V3_SAT_MASKS = 0x04;
constexpr uint8_t V3_LATENCY = 0x10;
constexpr uint8_t V3_QUALITY2 = 0x40;
constexpr uint8_t V3_STATIC_COUNT = 0x80;
constexpr uint8_t V4_POS_KIND = 0x02;
constexpr uint16_t ST_INSTANTANEOUS = 0x0001;
constexpr uint16_t ST_HEIGHT_FIXED = 0x1000;
constexpr uint16_t ST_STORED_POSITION = 0x0C00;
constexpr uint8_t SOL_CODE_DIFF = 0x02;
constexpr uint8_t SOL_FLOAT = 0x04;
constexpr uint8_t SOL_FIXED = 0x08;
constexpr uint8_t SOL_PREDICTED = 0x20;

// Engine antenna flags.
constexpr uint8_t ANT_PCO = 0x01;
constexpr uint8_t ANT_PCV_L1 = 0x02;
constexpr uint8_t ANT_PCV_L2 = 0x04;
constexpr uint8_t ANT_PCV_GRID = 0x08;
constexpr uint8_t ANT_PCV_GRID_L2 = 0x10;
// Corresponds to bit 0x08 of the phase centre flags. The two converters map it separately from the
// offset and grid bits.
constexpr uint8_t ANT_LIST_FLAG = 0x20;
constexpr uint8_t ANT_SINGLE_FREQ = 0x80;

constexpr uint8_t MAX_CREATOR = 1;
constexpr uint8_t MAX_ANTENNA_TYPE = 21;

// Solution bits of a point, first match wins.
struct SolutionClassT {
    uint8_t bit;
    int32_t coordClass;
    int32_t subClass;
};
// The order is a ranking, so keep the stronger solution first. A point with both SOL_FIXED and
// SOL_FLOAT set (0x0C) comes out as phase fixed.
constexpr SolutionClassT SOLUTION_CLASSES[] = {
    {SOL_FIXED, CLASS_PHASE, SUBCLASS_FIXED},
    {SOL_FLOAT, CLASS_PHASE, SUBCLASS_FLOAT},
    {SOL_CODE_DIFF, CLASS_CODE_DIFF, SUBCLASS_FLOAT},
    {POS_SOL_GIVEN_COORDS, CLASS_GIVEN, SUBCLASS_GIVEN},
};

// System receiver code n (1..18) is engine code RECEIVER_CODES[n - 1].
constexpr uint8_t RECEIVER_CODES[] = {2, 3, 5, 6, 7, 8, 9, 11, 14, 12, 13, 15, 16, 17, 18, 19, 1, 4};

// Values above the limit mean that the element is not available. A NaN fails the comparison too
// and is treated the same way.
bool withinQuality(float v) { return v <= QUALITY_NOT_AVAILABLE_LIMIT; }

// An explicit class and subclass in the point win over the solution bits. That matters for points
// made by convertPositionToPoint, whose solution bits are coarser than the class. With neither
// present the result is a navigated position of subclass 0.
void setClass(const POS_POINT& p, ODM::PositionC& position)
{
    int32_t coordClass = CLASS_NAVIGATED;
    int32_t subClass = 0;
    if (p.valid4 & V4_POS_KIND) {
        coordClass = p.pos_kind;
        subClass = p.pos_subkind;
    } else {
        for (const SolutionClassT& s : SOLUTION_CLASSES) {
            if (p.solution & s.bit) {
                coordClass = s.coordClass;
                subClass = s.subClass;
                break;
            }
        }
    }
    position.setCoordinateClass(ClassT{coordClass});
    position.setCoordinateSubClass(SubClassT{subClass});
}

// Copies the tables of both frequencies, limited to the array bounds, and reports the limited
// counts instead of those passed in. Cells beyond the counts are not touched, so the callers clear
// the target first. MAX_AZIMUTHS and MAX_ELEVATIONS must not exceed 37 and 19.
void copyAntennaTables(uint8_t azimuths, uint8_t elevations, const int16_t (&from)[2][37][19],
                       int16_t (&to)[2][37][19], uint8_t& toAzimuths, uint8_t& toElevations)
{
    toAzimuths = std::min<uint8_t>(azimuths, CDT::FIL::MAX_AZIMUTHS);
    toElevations = std::min<uint8_t>(elevations, CDT::FIL::MAX_ELEVATIONS);
    for (int f = 0; f < 2; ++f) {
        for (int a = 0; a < toAzimuths; ++a) {
            for (int e = 0; e < toElevations; ++e) {
                to[f][a][e] = from[f][a][e];
            }
        }
    }
}

// Accepts 0 and 1. For anything else the panic reports the value and, if it returns, 0 is used so
// that the conversion can finish.
uint8_t checkedCreator(uint8_t creator)
{
    if (creator > MAX_CREATOR) {
        SYS_PANIC("unknown antenna creator", creator, 0);
        return 0;
    }
    return creator;
}

// Accepts 0 to 21 and reports the rest. convertPosAntTypeToAntType applies the same range but
// turns a bad type into 0 silently.
uint8_t checkedType(uint8_t type)
{
    if (type > MAX_ANTENNA_TYPE) {
        SYS_PANIC("unknown antenna type", type, 0);
        return 0;
    }
    return type;
}

} // namespace

// Takes the matrix in two steps: the plane elements first, then the height elements, which count
// only when the plane is usable. With q33 above the limit the status holds the bits for elements
// 11 and 22 but not 33. With q12 above the limit no element is marked valid, though the mean error
// is still set.
void convertPosQualityToQuality(const POS_PNT_ERR& in, ODM::CoordinateQualityC& out)
{
    out = ODM::CoordinateQualityC();
    out.setMeanError(in.m0);
    ODM::QMatrixC q;
    unsigned long status = 0;
    if (withinQuality(in.q11) && withinQuality(in.q12) && withinQuality(in.q22)) {
        q.setElem11(in.q11);
        q.setElem12(in.q12);
        q.setElem22(in.q22);
        status = ODM::CoordinateQualityC::kElem11Valid | ODM::CoordinateQualityC::kElem22Valid;
        if (withinQuality(in.q13) && withinQuality(in.q23) && withinQuality(in.q33)) {
            q.setElem13(in.q13);
            q.setElem23(in.q23);
            q.setElem33(in.q33);
            status |= ODM::CoordinateQualityC::kElem33Valid;
        }
    }
    out.setQMatrix(q);
    out.setStatus(status);
}

// The position is always filled, while meas may be null when only the position is wanted, as in
// convertRefStationData. Both targets are replaced by fresh objects, so nothing from an earlier
// point survives.
void convertPointToPositionAndMeas(const POS_POINT& p, POS::PositionC& position, POS::GPSMeasDataC* meas)
{
    position = POS::PositionC();
    position.setCRS(ODM::CoordinateReferenceSystemC(ELLIPSOIDAL, WGS84, ELLIPSOIDAL_HEIGHT));
    if (p.valid1 & POS_V1_COORDS) {
        position.setCoords(ODM::CoordinatePointC(p.coords.c[0], p.coords.c[1], p.coords.c[2]));
    }
    if (p.valid1 & POS_V1_QUALITY) {
        convertPosQualityToQuality(p.quality, position.getQuality());
    }
    // Has to come before the early return, so that callers without meas get the class too.
    setClass(p, position);
    if (meas == nullptr) {
        return;
    }

    *meas = POS::GPSMeasDataC();
    meas->time = p.epoch_time;
    meas->occupationTime = p.occupation_time;
    // Only one extra word is taken over, whatever the count: num_extra of 3 still gives one
    // reference entry.
    if (p.num_extra > 0) {
        meas->referenceEntryCount = 1;
        meas->referenceEntry[0] = p.extra_word;
    }
    if (p.solution & SOL_PREDICTED) {
        meas->setPredictedFlag();
    }
    if (p.status & ST_INSTANTANEOUS) {
        meas->setInstantaneousFlag();
    }
    if (p.status & ST_HEIGHT_FIXED) {
        meas->setHeightFixedFlag();
    }
    // The valid bit says that static_flag was filled in, and its lowest bit holds the answer. Both
    // are needed, or a stale field could mark the position as static.
    if ((p.valid3 & POS_V3_STATIC) && (p.static_flag & 0x01)) {
        meas->setStaticFlag();
    }
    const bool hasHeight = (p.valid1 & POS_V1_ANT_HEIGHT) != 0;
    const bool hasOffset = (p.valid3 & POS_V3_ANT_RADIUS) != 0;
    // Either part is enough to set an antenna height. The part that is missing keeps the default
    // of GPSAntHeightImplC.
    if (hasHeight || hasOffset) {
        SDI::GPSAntHeightImplC height;
        if (hasHeight) {
            height.height = p.ant_height;
            height.vertical = p.ant_height_kind == 0;
        }
        if (hasOffset) {
            height.horizontalOffset = p.ant_radius;
        }
        meas->setAntHeight(height);
    }
    if (p.valid1 & V1_SIDE_OFFSETS) {
        // The first offset changes sign between the two sides, so {30, 12} becomes {-30, 12}. The
        // cast is needed because negation yields an int, which the braces would refuse to narrow
        // to short.
        const short offsets[2] = {static_cast<short>(-p.side_offset[0]), p.side_offset[1]};
        meas->setSideOffsets(offsets, 2);
    }
    if (p.valid1 & V1_DOPS) {
        SDI::GPSDOPsImplC dops;
        dops.hdop = p.hdop;
        dops.vdop = p.vdop;
        dops.tdop = p.tdop;
        meas->setDOPs(dops);
    }
    meas->setConfIndic(static_cast<unsigned short>(p.conf_indic));
    if (p.valid2 & V2_SAT_COUNTS) {
        meas->setSatInfo(p.sats_seen, p.sats_used);
    }
    if (p.valid2 & V2_VELOCITY) {
        meas->setVelocity(SDI::VelocityC(p.velocity.north, p.velocity.east, p.velocity.up));
    }
    // Count and latency read as 0 when their valid bits are clear, so a reader of meas cannot tell
    // an absent value from a real 0.
    meas->m_ulStaticCount = (p.valid3 & V3_STATIC_COUNT) ? p.static_count : 0;
    meas->m_sLatencyMs = (p.valid3 & V3_LATENCY) ? static_cast<int16_t>(p.latency_ms) : int16_t{0};
    if (p.valid3 & V3_SAT_MASKS) {
        meas->m_ulSatsL1 = p.sats_mask_l1;
        meas->m_ulSatsL2 = p.sats_mask_l2;
    }
    // This second quality belongs to the measurement data and is separate from the one stored in
    // the position above.
    if (p.valid3 & V3_QUALITY2) {
        convertPosQualityToQuality(p.quality2, meas->m_quality);
    }
}

// Carries over class, coordinates and quality only. Time, antenna height, satellites and velocity
// stay zero with their valid bits clear, so a round trip through a point does not bring them back.
void convertPositionToPoint(const ODM::PositionC& position, POS_POINT& p)
{
    p = POS_POINT{};
    p.status = ST_STORED_POSITION;
    const int32_t coordClass = position.getCoordinateClass();
    if (coordClass == CLASS_PHASE) {
        p.solution = static_cast<int32_t>(position.getCoordinateSubClass()) == SUBCLASS_FIXED ? SOL_FIXED : SOL_FLOAT;
    } else if (coordClass == CLASS_CODE_DIFF) {
        p.solution = SOL_CODE_DIFF;
    } else {
        // The remaining classes, navigated included, share this solution bit. The real class is
        // kept in pos_kind further down, and setClass prefers that, so a navigated position still
        // reads back as navigated.
        p.solution = POS_SOL_GIVEN_COORDS;
    }
    const ODM::CoordinateReferenceSystemC& crs = position.getCRS();
    // Coordinates in another system are left out and not transformed. The point then lacks
    // POS_V1_COORDS, which its users have to test before reading coords.
    if (crs.getSystemKind() == ELLIPSOIDAL && crs.getDatumKind() == WGS84 && crs.getHeightKind() == ELLIPSOIDAL_HEIGHT) {
        const ODM::CoordinatePointC& c = position.getCoords();
        p.coords = POS_COORDS{{c.getOrd1(), c.getOrd2(), c.getOrd3()}};
        p.valid1 |= POS_V1_COORDS;
    }
    const ODM::CoordinateQualityC& quality = position.getQuality();
    constexpr unsigned long PLANE = ODM::CoordinateQualityC::kElem11Valid | ODM::CoordinateQualityC::kElem22Valid;
    // Both plane bits are required, matching the way convertPosQualityToQuality sets them
    // together.
    if ((quality.getStatus() & PLANE) == PLANE) {
        const ODM::QMatrixC& q = quality.getQMatrix();
        const bool height = (quality.getStatus() & ODM::CoordinateQualityC::kElem33Valid) != 0;
        // The initialiser is positional: mean error, then the upper triangle row by row (11, 12,
        // 13, 22, 23, 33). Without a valid height the elements 13, 23 and 33 get the marker for no
        // quality instead of a 0 that would look like a perfect value.
        p.quality = POS_PNT_ERR{quality.getMeanError(),
                                q.getElem11(),
                                q.getElem12(),
                                height ? q.getElem13() : POS_NO_QUALITY,
                                q.getElem22(),
                                height ? q.getElem23() : POS_NO_QUALITY,
                                height ? q.getElem33() : POS_NO_QUALITY};
        p.valid1 |= POS_V1_QUALITY;
    }
    // The engine fields are one byte wide, so a class or subclass above 255 would lose its upper
    // bits.
    p.pos_kind = static_cast<uint8_t>(coordClass);
    p.pos_subkind = static_cast<uint8_t>(position.getCoordinateSubClass());
    p.valid4 |= V4_POS_KIND;
}

// Phase centre data passes only when the header declares it; otherwise its flags, offsets and
// tables stay zero. With all three named phase centre flags set and bit 0x08 clear, a
// two-frequency antenna gets 0x01 | 0x06 | 0x18 = 0x1F, and an L1-only one gets 0x01 | 0x02 | 0x08
// | 0x80 = 0x8B.
void convertAntennaToPosAntenna(const CDT::FIL::AntennaT& antenna, POS_ANT_INFO& out)
{
    out = POS_ANT_INFO{};
    const CDT::FIL::AntennaHeaderT& h = antenna.header;
    std::copy(std::begin(h.name), std::end(h.name), out.name);
    // Forces an end on the copied name, as a source that fills the array brings no terminator.
    out.name[CDT::FIL::ANTENNA_NAME_LENGTH - 1] = 0;
    OS::copyText(out.szAntName, h.text, sizeof h.text);
    OS::copyText(out.szAntNo, h.text2, sizeof h.text2);
    out.setup = h.value;
    out.creator = checkedCreator(h.creator);
    out.type = checkedType(h.type);

    const bool singleFrequency = h.isL1Only();
    const uint8_t pc = antenna.phaseCenter.flags;
    const bool pcData = h.isAvailablePCCorrection();
    if (pcData) {
        if (pc & CDT::FIL::AntennaPhaseCenterT::CONST_OFFSET) {
            out.flags |= ANT_PCO;
        }
        if (pc & CDT::FIL::AntennaPhaseCenterT::GRID_AZIMUTH_STEPS) {
            out.flags |= singleFrequency ? ANT_PCV_L1 : ANT_PCV_L1 | ANT_PCV_L2;
        }
        if (pc & CDT::FIL::AntennaPhaseCenterT::GRID_SYMMETRIC) {
            out.flags |= singleFrequency ? ANT_PCV_GRID : ANT_PCV_GRID | ANT_PCV_GRID_L2;
        }
        if (pc & 0x08) {
            out.flags |= ANT_LIST_FLAG;
        }
    }
    if (singleFrequency) {
        out.flags |= ANT_SINGLE_FREQ;
    }
    out.vert_offset = antenna.offset.height1;
    out.horz_offset = antenna.offset.height2;
    if (pcData && (pc & CDT::FIL::AntennaPhaseCenterT::CONST_OFFSET)) {
        const float* o = antenna.phaseCenter.constOffset.offset;
        // Fixes how the six offsets map to engine fields: both up values first, then east and
        // north of L1, then east and north of L2. convertPosAntennaToAntenna lists them in the
        // same order, and the two must change together.
        float* to[6] = {&out.l1_pco_up, &out.l2_pco_up, &out.l1_pco_e, &out.l1_pco_n, &out.l2_pco_e, &out.l2_pco_n};
        for (int i = 0; i < 6; ++i) {
            *to[i] = o[i];
        }
    }
    if (pcData) {
        const CDT::FIL::AntennaPCVariationsT& v = antenna.phaseCenter.variations;
        copyAntennaTables(v.azimuths, v.elevations, v.values, out.pcv, out.pcv_rows, out.pcv_cols);
    }
}

// Reverse of convertAntennaToPosAntenna. The header has no ready flag for correction data, so it
// is derived from the engine flags before the offsets and tables are copied.
void convertPosAntennaToAntenna(const POS_ANT_INFO& antenna, CDT::FIL::AntennaT& out)
{
    out = CDT::FIL::AntennaT{};
    CDT::FIL::AntennaHeaderT& h = out.header;
    std::copy(std::begin(antenna.name), std::end(antenna.name), h.name);
    h.name[CDT::FIL::ANTENNA_NAME_LENGTH - 1] = 0;
    OS::copyText(h.text, antenna.szAntName, sizeof antenna.szAntName);
    OS::copyText(h.text2, antenna.szAntNo, sizeof antenna.szAntNo);
    h.value = antenna.setup;
    h.creator = checkedCreator(antenna.creator);
    h.type = checkedType(antenna.type);

    // A reference, so the bits set below land directly in out.
    uint8_t& pc = out.phaseCenter.flags;
    struct FlagT {
        uint8_t engine;
        uint8_t phaseCenter;
    };
    // The L2 bits are not looked at, since convertAntennaToPosAntenna sets them only together with
    // their L1 counterparts. The frequency count comes from ANT_SINGLE_FREQ instead.
    constexpr FlagT PC_FLAGS[] = {{ANT_PCO, CDT::FIL::AntennaPhaseCenterT::CONST_OFFSET},
                                  {ANT_PCV_L1, CDT::FIL::AntennaPhaseCenterT::GRID_AZIMUTH_STEPS},
                                  {ANT_PCV_GRID, CDT::FIL::AntennaPhaseCenterT::GRID_SYMMETRIC}};
    for (const FlagT& f : PC_FLAGS) {
        if (antenna.flags & f.engine) {
            pc |= f.phaseCenter;
            h.flags |= CDT::FIL::AntennaHeaderT::PC_CORRECTION;
        }
    }
    // Unlike the flags in the loop, this one does not mark the header as having correction data,
    // so on its own it brings no offsets or tables across.
    if (antenna.flags & ANT_LIST_FLAG) {
        pc |= 0x08;
    }
    if (antenna.flags & ANT_SINGLE_FREQ) {
        h.flags |= CDT::FIL::AntennaHeaderT::L1_ONLY;
    }
    out.offset.height1 = antenna.vert_offset;
    out.offset.height2 = antenna.horz_offset;
    // Must be asked after the loop, which sets PC_CORRECTION in the header that was just cleared.
    const bool pcData = h.isAvailablePCCorrection();
    if (pcData && (pc & CDT::FIL::AntennaPhaseCenterT::CONST_OFFSET)) {
        const float from[6] = {antenna.l1_pco_up, antenna.l2_pco_up, antenna.l1_pco_e,
                               antenna.l1_pco_n,  antenna.l2_pco_e,  antenna.l2_pco_n};
        std::copy(std::begin(from), std::end(from), out.phaseCenter.constOffset.offset);
    }
    if (pcData) {
        CDT::FIL::AntennaPCVariationsT& v = out.phaseCenter.variations;
        copyAntennaTables(antenna.pcv_rows, antenna.pcv_cols, antenna.pcv, v.values, v.azimuths, v.elevations);
    }
}

void convertPosAntTypeToAntType(unsigned char posType, unsigned char& type)
{
    type = (posType >= 1 && posType <= MAX_ANTENNA_TYPE) ? posType : 0;
}

// Codes start at 1 while the table starts at 0: type 1 gives 2, type 17 gives 1 and type 18 gives
// 4. Type 0 and types above 18 give 0.
void convertRcvTypeToPosRcvType(unsigned char type, unsigned char& posType)
{
    posType = (type >= 1 && type <= std::size(RECEIVER_CODES)) ? RECEIVER_CODES[type - 1] : 0;
}

// Searches the same table backwards, so the two directions cannot drift apart as long as its
// entries stay distinct. Engine code 14 sits at index 8 and gives 9; code 10 is not in the table
// and gives 0.
void convertPosRcvTypeToRcvType(unsigned char posType, unsigned char& type)
{
    const uint8_t* found = std::find(std::begin(RECEIVER_CODES), std::end(RECEIVER_CODES), posType);
    type = (posType != 0 && found != std::end(RECEIVER_CODES))
               ? static_cast<unsigned char>(found - std::begin(RECEIVER_CODES) + 1)
               : 0;
}

// Kinds 0 to 2 pass unchanged. Kind 3 raises a panic and, if that returns, is answered as 2.
unsigned char convertPosRefModeToRefMode(unsigned char posMode)
{
    const unsigned char mode = posMode & POS_CF_KIND_MASK;
    if (mode == 3) {
        SYS_PANIC("illegal reference coordinate point", posMode, 0);
        return 2;
    }
    return mode;
}

// Unlike convertPosRefModeToRefMode, kind 3 leaves type as it was after the panic, so the caller
// has to initialise it beforehand.
void convertPosCoordFlagsToCoordType(unsigned char coordFlags, unsigned char& type)
{
    const unsigned char kind = coordFlags & POS_CF_KIND_MASK;
    if (kind == 3) {
        SYS_PANIC("unknown coord-flag", coordFlags, 0);
        return;
    }
    type = kind;
}

void convertRefStationData(const POS_REF_STATION_DATA& station, POS::PositionC& position,
                           POS::REF::GPSRefStationDataC& data)
{
    const POS_REF_POINT& ref = station.ref_point;
    convertPointToPositionAndMeas(ref.point, position, nullptr);
    data = POS::REF::GPSRefStationDataC();
    data.m_ulStationWord = static_cast<uint32_t>(ref.station_id);
    // Keeps the low 16 bits as the identifier, while m_ulStationWord holds the whole word:
    // 0x00012345 gives 0x2345.
    data.referenceId = static_cast<uint16_t>(ref.station_id & 0xFFFF);
    data.refPositionType = convertPosRefModeToRefMode(ref.coord_flags);
    data.crs = ODM::CoordinateReferenceSystemC(SystemKindT{1}, DatumKindT{0}, HeightKindT{1});
    data.coords = ODM::CoordinatePointC(station.coords[0], station.coords[1], station.coords[2]);
    // The horizontal offset is taken under the height bit here, and kHasAntHeight tells readers
    // whether antHeight was filled at all.
    if (ref.point.valid1 & POS_V1_ANT_HEIGHT) {
        data.antHeight.height = ref.point.ant_height;
        data.antHeight.vertical = ref.point.ant_height_kind == 0;
        data.antHeight.horizontalOffset = ref.point.ant_radius;
        data.status |= SDI::GPSRefStationDataImplC::kHasAntHeight;
    }
    std::copy(std::begin(station.antenna.name), std::end(station.antenna.name), data.antennaDescription);
    data.antennaDescription[SDI::GPSRefStationDataImplC::kAntennaDescriptionSize - 1] = 0;
    convertPosAntTypeToAntType(station.antenna.type, data.antennaType);
    data.status |= SDI::GPSRefStationDataImplC::kHasCoords;
    // Bits 12 to 14 form a small number that has to equal 1: 0x1000 gives 1 and sets the flag,
    // 0x3000 gives 3 and does not.
    if (((ref.pos_quality >> 12) & 0x7) == 1) {
        data.status |= SDI::GPSRefStationDataImplC::kCoordsCoarse;
    }
    // Uses the station's own coordinate flags, whereas refPositionType above comes from those of
    // the reference point.
    data.measuringPoint = convertPosRefModeToRefMode(station.coord_flags);
    if (ref.has_name != 0) {
        // The length is tested before the element is read, so a name without a terminator cannot
        // run past the array. Each character is cut to one byte, and no terminator is written:
        // what follows the name is what the constructor put there.
        for (unsigned i = 0; i < POS::REF::GPSRefStationDataC::STATION_NAME_LENGTH && ref.station_name[i] != 0; ++i) {
            data.m_szStationName[i] = static_cast<unsigned char>(ref.station_name[i]);
        }
    }
}

} // namespace CSC
