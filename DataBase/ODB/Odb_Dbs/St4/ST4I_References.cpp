// Referential checks and record validation.
#include "ODB/Odb_Dbs/St4/ST4I_References.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

namespace {

// How a reference must hold.
enum Need : std::uint8_t { Optional, Required, RequiredInMode1 };

// One outgoing reference: the member holding the key (32-bit unless wide is
// false), the type it names, and whether 0 is allowed.
struct OutgoingRef {
    ST4_RECTYPE type;
    // keyAt adds this to the record's address. The rows know the structures only as raw memory, so
    // the record passed must really be the structure of `type`.
    std::size_t offset;
    // True for a 4-byte member; REF derives it from the member's size, so keyAt copies 4 bytes or
    // 2 to match.
    bool wide;
    ST4_RECTYPE target;  // ST4_PNTINFO: a point-info part, ST4_COORD: a coordinate part
    // Matters only while the key is 0. A key that is not 0 is looked up whatever stands here.
    Need need;
};

// Offset and width are taken from the member itself, so a row follows a change of the structure's
// layout. A member that is not 4 bytes wide is read as 2 bytes, so only those two sizes may be
// named here.
#define REF(structure, member, target, need) \
    {structure::c_recordType, offsetof(structure, member), sizeof(structure::member) == 4, target, need}

// A type may have several rows, and they are checked from top to bottom until one fails, so their
// order within the type decides which failure is reported. Several rows with the same target, as
// the three transformations of a ST4_TRFSET, leave the last one looked up as the current record of
// that target.
constexpr OutgoingRef kOutgoing[] = {
    REF(ST4_COORD, ulAPntNum, ST4_PNTINFO::c_recordType, RequiredInMode1),
    REF(ST4_COORD, ulApplNum, ST4_APPLICATION::c_recordType, Optional),
    REF(ST4_COORD, usAux6, ST4_TRFSET::c_recordType, Optional),
    REF(ST4_COORD, usAux1, ST4_SESSIONINFO::c_recordType, Optional),
    REF(ST4_FEATURE, ulApplNum, ST4_APPLICATION::c_recordType, Optional),
    REF(ST4_FEATURERELATION, ulParentNum, ST4_FEATURE::c_recordType, Required),
    REF(ST4_FEATURERELATION, ulChildNum, ST4_FEATURE::c_recordType, Required),
    REF(ST4_FEATURE_RESULTS, ulApplNum, ST4_APPLICATION::c_recordType, Required),
    REF(ST4_FEATURE_RESULTS, ulFeatNum, ST4_FEATURE::c_recordType, Required),
    REF(ST4_CODE_DESCRIPTOR, ulGroupNum, ST4_CODEGROUP::c_recordType, Optional),
    REF(ST4_ATTRIB_DESCRIPTOR, ulCodeDescrNum, ST4_CODE_DESCRIPTOR::c_recordType, Required),
    REF(ST4_TRFSET, ulRef1, ST4_REFELLIPS::c_recordType, Optional),
    REF(ST4_TRFSET, ulRef2, ST4_MAPPRJ::c_recordType, Optional),
    REF(ST4_TRFSET, ulRef3, ST4_TRANSFORM::c_recordType, Optional),
    REF(ST4_TRFSET, ulRef5, ST4_TRANSFORM::c_recordType, Optional),
    REF(ST4_TRFSET, ulRef4, ST4_TRANSFORM::c_recordType, Optional),
    REF(ST4_TRFSET, ulRef6, ST4_GEOIDMODEL::c_recordType, Optional),
    REF(ST4_TRFSET, ulRef7, ST4_TESSEL::c_recordType, Optional),
    REF(ST4_FREECODE, ulApplNum, ST4_APPLICATION::c_recordType, Optional),
    REF(ST4_TRF_CONTROL, ulTrfNum, ST4_TRANSFORM::c_recordType, Required),
    REF(ST4_PNT_RESULTS, ulApplNum, ST4_APPLICATION::c_recordType, Required),
    REF(ST4_PNT_RESULTS, ulTPntNum, ST4_COORD::c_recordType, Optional),
    REF(ST4_APPLICATION, ulInfo, ST4_INSTRUMENT_INFO::c_recordType, Optional),
    REF(ST4_APPLICATION, ulSet, ST4_INSTRUMENT_SETUP::c_recordType, Optional),
    REF(ST4_VECTOR, ulAttr3, ST4_COORD::c_recordType, Optional),
    REF(ST4_VECTOR, ulAttr5, ST4_COORD::c_recordType, Optional),
    REF(ST4_INSTRUMENT_SETUP, lTPntNum, ST4_COORD::c_recordType, Required),
    REF(ST4_INSTRUMENT_SETUP, lInfNum, ST4_INSTRUMENT_INFO::c_recordType, Required),
    REF(ST4_INSTRUMENT_SETUP, lAttr1, ST4_COORD::c_recordType, Optional),
    REF(ST4_INSTRUMENT_SETUP, lAttr2, ST4_COORD::c_recordType, Optional),
    REF(ST4_REXA_CALIBRATION, lInfNum, ST4_INSTRUMENT_INFO::c_recordType, Required),
    REF(ST4_REXA_MEASUREMENT, ulApplNum, ST4_APPLICATION::c_recordType, Required),
    REF(ST4_REXA_MEASUREMENT, ulCorrNum, ST4_REXA_CORRECTION::c_recordType, Required),
    REF(ST4_REXA_MEASUREMENT, ulCalNum, ST4_REXA_CALIBRATION::c_recordType, Required),
    REF(ST4_REXA_MEASUREMENT, ulTPntNum, ST4_COORD::c_recordType, Required),
    REF(ST4_REXA_MEASUREMENT, ulSetupNum, ST4_INSTRUMENT_SETUP::c_recordType, Required),
    REF(ST4_CODE_INSTANCE, ulCodeDescrNum, ST4_CODE_DESCRIPTOR::c_recordType, Required),
    REF(ST4_ATTRIB_INSTANCE, ulCodeInstNum, ST4_CODE_INSTANCE::c_recordType, Required),
    REF(ST4_ATTRIB_INSTANCE, ulAttrDescrNum, ST4_ATTRIB_DESCRIPTOR::c_recordType, Required),
    REF(ST4_ROAD_STATIONING, ulCLineNum, ST4_FEATURE::c_recordType, Required),
    REF(ST4_ROAD_STATIONING, ulPLineNum, ST4_FEATURE::c_recordType, Required),
    REF(ST4_ROAD_STATION_EQUATION, ulCLineNum, ST4_FEATURE::c_recordType, Required),
    REF(ST4_GPS_REFERENCESTATION, ulAttr1, ST4_COORD::c_recordType, Optional),
};
#undef REF

// The rows of a type are found by a search: the table is in type order.
struct ByType {
    // equal_range compares a row with a bare type in both directions, hence this overload and the
    // next. The third, row against row, serves the is_sorted check below.
    constexpr bool operator()(const OutgoingRef& row, ST4_RECTYPE type) const { return row.type < type; }
    constexpr bool operator()(ST4_RECTYPE type, const OutgoingRef& row) const { return type < row.type; }
    constexpr bool operator()(const OutgoingRef& a, const OutgoingRef& b) const { return a.type < b.type; }
};
// The binary search in rowsOf would miss rows of a table out of order, and their references would
// go unchecked. A row put in the wrong place stops the build instead.
static_assert(std::is_sorted(std::begin(kOutgoing), std::end(kOutgoing), ByType()));

// The rows above of one type.
std::span<const OutgoingRef> rowsOf(ST4_RECTYPE type)
{
    // Without a row for the type both ends are equal and the span is empty, which
    // referencesHandled and checkRows both accept.
    const auto [first, last] = std::equal_range(std::begin(kOutgoing), std::end(kOutgoing), type, ByType());
    return {first, last};
}

// Every type with rows above (`rows`, the type's), and those whose records
// name no other record or whose references have a rule of their own below
// (a pair's coordinate part, a composed transformation's components).
bool referencesHandled(ST4_RECTYPE type, std::span<const OutgoingRef> rows)
{
    if (!rows.empty()) {
        return true;
    }
    // A type listed here passes with no row in the table. Leaving a new type out of both makes
    // ST4I_CheckReferences refuse it, rather than accept it unchecked.
    switch (type) {
    case ST4_PNTINFO::c_recordType:
    case ST4_CODEGROUP::c_recordType:
    case ST4_TRANSFORM::c_recordType:
    case ST4_PNTCOORD::c_recordType:
    case ST4_REXA_CORRECTION::c_recordType:
    case ST4_INSTRUMENT_INFO::c_recordType:
    case ST4_ATTACHMENT::c_recordType: return true;
    default:
        return false;
    }
}

std::uint32_t keyAt(const void* record, std::size_t offset, bool wide)
{
    // The key is copied out bytewise because the record is reached through a void pointer and an
    // offset. A 2-byte key is widened with zeros, and a signed 4-byte member such as lTPntNum
    // keeps its bit pattern.
    const auto* bytes = static_cast<const std::uint8_t*>(record) + offset;
    if (wide) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    std::uint16_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// Looks one reference up: the target record becomes the current one of its
// type. 0, 3347, or 3352 from the coordinate-system file.
short lookUp(ST4_RECTYPE target, std::uint32_t key)
{
    // The session's number is handed over inside a structure of its own type, while the other
    // targets take the address of the bare 32-bit key.
    if (target == ST4_SESSIONINFO::c_recordType) {
        ST4_SESSIONINFO probe{};
        probe.usSessionNum = std::uint16_t(key);
        return ST4I_FindRecordByKey(ST4_SESSIONINFO::c_recordType, &probe);
    }
    const short rc = ST4I_FindRecordByKey(target, &key);
    // The flags come from the point image, which describes this point only after a look-up that
    // succeeded, so rc has to be tested first.
    if (rc == ST4_OK && target == ST4_PNTINFO::c_recordType &&
        (ST4I_Session().images.point.usInfFlags & ST4I_POINT_DELETED) != 0) {
        return ST4_ERR_NOT_FOUND;  // a point marked deleted takes no new coordinate
    }
    return rc;
}

// Checks one row against the record: 0 when the reference holds or may stay empty, 3347 for an
// empty one that is needed, otherwise whatever the look-up answers.
short checkRow(const OutgoingRef& row, const void* record, int mode)
{
    const std::uint32_t key = keyAt(record, row.offset, row.wide);
    if (key == 0) {
        // For example, a ST4_COORD with ulAPntNum 0 answers 3347 in mode 1 and 0 in mode 2, while
        // a ST4_PNT_RESULTS with ulApplNum 0 answers 3347 in both.
        const bool required = row.need == Required || (row.need == RequiredInMode1 && mode == 1);
        return required ? ST4_ERR_NOT_FOUND : ST4_OK;
    }
    if (row.target != ST4_TRFSET::c_recordType) {
        return lookUp(row.target, key);
    }
    // The coordinate system of a coordinate lives in the project's own file;
    // the session's choice of file comes back whatever the look-up answers.
    ST4I_SESSION& s = ST4I_Session();
    // ST4I_SessionSlot answers this member for the coordinate-system types, so changing it for the
    // length of the look-up sends the search to another file. There must be no return between here
    // and the line that puts it back, or the session would stay on the wrong file.
    const int chosen = s.coordSysSlot;
    s.coordSysSlot = ST4I_SLOT_COORDSYS;
    const short rc = lookUp(ST4_TRFSET::c_recordType, key);
    s.coordSysSlot = chosen;
    return rc;
}

short checkRows(std::span<const OutgoingRef> rows, const void* record, int mode)
{
    // Stops at the first reference that fails, so later targets are not looked up and their
    // current records and images stay as they were.
    for (const OutgoingRef& row : rows) {
        const short rc = checkRow(row, record, mode);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    return ST4_OK;
}

// The type of the owner depends on a byte of the record, which a table row with its fixed target
// cannot express. An owner type other than 1, 2 or 3 is accepted without a look-up; one of these
// with owner number 0 answers 3347.
short checkCodeInstanceOwner(const ST4_CODE_INSTANCE& r)
{
    const ST4_RECTYPE owner = r.ucOwnerType == 1   ? ST4_PNTINFO::c_recordType
                              : r.ucOwnerType == 2 ? ST4_FREECODE::c_recordType
                              : r.ucOwnerType == 3 ? ST4_FEATURE::c_recordType
                                                   : 0;
    if (owner == 0) {
        return ST4_OK;
    }
    // Asks ST4I_FindRecordByKey directly and not lookUp, so the deleted mark of a point plays no
    // part for an owner.
    return r.ulOwnerNum == 0 ? ST4_ERR_NOT_FOUND : ST4I_FindRecordByKey(owner, const_cast<std::uint32_t*>(&r.ulOwnerNum));
}

// The two component transformations a kind-5 transformation names.
void components(const ST4_TRANSFORM& t, std::uint32_t (&numbers)[2])
{
    // The numbers are the first 8 bytes of abParams, two 32-bit values in the machine's byte
    // order. They mean this only for kind 5, so callers must test ucKind before they use them.
    std::memcpy(numbers, t.abParams, sizeof numbers);
}

}  // namespace

// Answers 0 when the references the record names can be found, otherwise the first failure. The
// look-ups move the current records of the target types and refill their images, so a caller must
// not count on either being unchanged afterwards.
short ST4I_CheckReferences(ST4_RECTYPE type, const void* record, int mode)
{
    const std::span<const OutgoingRef> rows = rowsOf(type);
    if (!referencesHandled(type, rows)) {
        // A type that ST4I_CheckType refuses gets that answer; one it accepts, but for which no
        // rule exists here, is reported as not implemented.
        const short check = ST4I_CheckType(type);
        return check != ST4_OK ? check : ST4_ERR_NOT_IMPLEMENTED;
    }
    switch (type) {
    case ST4_PNTCOORD::c_recordType: {
        // The pair carries its own point info: its coordinate's other references.
        ST4_COORD coord = static_cast<const ST4_PNTCOORD*>(record)->stCoord;
        // The cleared number passes only because mode 2 goes with it: the row is RequiredInMode1,
        // so mode 1 would answer 3347 for every pair. The change is made to a local copy, and the
        // caller's record keeps its number.
        coord.ulAPntNum = 0;
        return checkRows(rowsOf(ST4_COORD::c_recordType), &coord, 2);
    }
    case ST4_TRFSET::c_recordType: {
        ST4I_IMAGES& im = ST4I_Session().images;
        // A reference of 0 is skipped without a look-up, so its image would still show the record
        // read before. Emptied first, an image holds data after the check only if this set names
        // such a record.
        im.ellipsoid = {};
        im.mapProjection = {};
        im.transform = {};
        im.geoidModel = {};
        im.tessel = {};
        break;
    }
    case ST4_TRANSFORM::c_recordType: {
        const auto& t = *static_cast<const ST4_TRANSFORM*>(record);
        // Other kinds keep something else in abParams, and reading component numbers from it would
        // look up records that were never named.
        if (t.ucKind != 5) {
            return ST4_OK;
        }
        std::uint32_t numbers[2];
        components(t, numbers);
        for (std::uint32_t n : numbers) {
            // Either component may be 0 and is then skipped, so a transformation of kind 5 that
            // names just one component, or none, passes.
            if (n != 0 && lookUp(ST4_TRANSFORM::c_recordType, n) != ST4_OK) {
                return ST4_ERR_NOT_FOUND;
            }
        }
        return ST4_OK;
    }
    case ST4_TRF_CONTROL::c_recordType: {
        // A control pair must name its transformation in every mode, and the number is looked up
        // in the session's chosen coordinate-system file.
        const std::uint32_t key = static_cast<const ST4_TRF_CONTROL*>(record)->ulTrfNum;
        return key == 0 ? ST4_ERR_NOT_FOUND : lookUp(ST4_TRANSFORM::c_recordType, key);
    }
    case ST4_CODE_INSTANCE::c_recordType: {
        // The code descriptor is checked first, so a bad descriptor is reported even when the
        // owner is wrong too.
        const short rc = checkRows(rows, record, mode);
        return rc != ST4_OK ? rc : checkCodeInstanceOwner(*static_cast<const ST4_CODE_INSTANCE*>(record));
    }
    default:
        break;
    }
    // For a type that is handled but has no rows, such as ST4_CODEGROUP, the loop in checkRows
    // does not run and the answer is 0.
    return checkRows(rows, record, mode);
}

// Turns the detailed answers into one: a target not found, 3347, becomes ST4_ERR_RELATION, while 0
// and 3334 pass through, so that a refused read is not reported as a broken reference.
short ST4I_ReferencesHold(ST4_RECTYPE type, const void* record, int mode)
{
    return ST4I_UnlessRefused(ST4I_CheckReferences(type, record, mode), ST4_ERR_RELATION);
}

namespace {

// One incoming reference: records of `referring` in `slot` whose member
// names the deleted key. Found through `index` (exact key, every entry of
// that key examined) or, with index 0, by a scan of the file.
struct IncomingRef {
    // The type of the record about to be deleted; ST4I_CheckDeleteReferences picks its rows by it.
    ST4_RECTYPE deleted;
    ST4_RECTYPE referring;
    // The number of an index in the file of the referring type. An index narrows the records to
    // read, but `names` still decides on each of them.
    int index;
    // Judges the record read last: it looks at the referring type's image, so it may be called
    // only right after ST4I_ReadCurrentOf has filled that image.
    bool (*names)(const ST4I_IMAGES& im, std::uint32_t key);
};

// This table is walked from end to end and needs no order by type. The rows of one deleted type
// run from top to bottom until one blocks or fails. A new reference needs a row in kOutgoing for
// storing and one here for deleting.
const IncomingRef kIncoming[] = {
    {ST4_PNTINFO::c_recordType, ST4_CODE_INSTANCE::c_recordType, 2,
     [](const ST4I_IMAGES& im, std::uint32_t k) {
         // The owner type must be compared along with the number, as numbers are counted per type:
         // a code instance of feature 7 must not block the deletion of point 7.
         return im.codeInstance.ucOwnerType == 1 && im.codeInstance.ulOwnerNum == k;
     }},
    {ST4_COORD::c_recordType, ST4_INSTRUMENT_SETUP::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) {
         const ST4_INSTRUMENT_SETUP& r = im.instrumentSetup.rec;
         // These members are signed while the key is not. The casts compare them as the same 32
         // bits.
         return std::uint32_t(r.lTPntNum) == k || std::uint32_t(r.lAttr1) == k || std::uint32_t(r.lAttr2) == k;
     }},
    {ST4_COORD::c_recordType, ST4_VECTOR::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.vector.ulAttr3 == k || im.vector.ulAttr5 == k; }},
    {ST4_COORD::c_recordType, ST4_PNT_RESULTS::c_recordType, 1,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.pointResults.rec.ulTPntNum == k; }},
    {ST4_COORD::c_recordType, ST4_GPS_REFERENCESTATION::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.referenceStation.rec.ulAttr1 == k; }},
    {ST4_FEATURE::c_recordType, ST4_ROAD_STATION_EQUATION::c_recordType, 3,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.stationEquation.ulCLineNum == k; }},
    {ST4_FEATURE::c_recordType, ST4_ROAD_STATIONING::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) {
         return im.stationing.rec.ulPLineNum == k || im.stationing.rec.ulCLineNum == k;
     }},
    {ST4_FEATURE::c_recordType, ST4_FEATURERELATION::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.featureRelation.ulParentNum == k; }},
    {ST4_FEATURE::c_recordType, ST4_FEATURERELATION::c_recordType, 5,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.featureRelation.ulChildNum == k; }},
    {ST4_FEATURE::c_recordType, ST4_CODE_INSTANCE::c_recordType, 2,
     [](const ST4I_IMAGES& im, std::uint32_t k) {
         return im.codeInstance.ucOwnerType == 3 && im.codeInstance.ulOwnerNum == k;
     }},
    {ST4_FEATURE::c_recordType, ST4_FEATURE_RESULTS::c_recordType, 1,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.featureResults.ulFeatNum == k; }},
    {ST4_CODEGROUP::c_recordType, ST4_CODE_DESCRIPTOR::c_recordType, 6,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.codeDescriptor.rec.ulGroupNum == k; }},
    {ST4_CODE_DESCRIPTOR::c_recordType, ST4_CODE_INSTANCE::c_recordType, 1,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.codeInstance.ulCodeDescrNum == k; }},
    {ST4_CODE_DESCRIPTOR::c_recordType, ST4_ATTRIB_DESCRIPTOR::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.attribDescriptor.rec.ulCodeDescrNum == k; }},
    {ST4_ATTRIB_DESCRIPTOR::c_recordType, ST4_ATTRIB_INSTANCE::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.attribInstance.ulAttrDescrNum == k; }},
    {ST4_FREECODE::c_recordType, ST4_CODE_INSTANCE::c_recordType, 2,
     [](const ST4I_IMAGES& im, std::uint32_t k) {
         return im.codeInstance.ucOwnerType == 2 && im.codeInstance.ulOwnerNum == k;
     }},
    {ST4_APPLICATION::c_recordType, ST4_PNTCOORD::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) {
         // Point infos and coordinates share this image, and the application number counts only
         // when the record has a coordinate part.
         return (im.point.usInfFlags & ST4I_COORD_PART) != 0 && im.point.ulApplNum == k;
     }},
    {ST4_APPLICATION::c_recordType, ST4_PNT_RESULTS::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.pointResults.rec.ulApplNum == k; }},
    {ST4_APPLICATION::c_recordType, ST4_REXA_MEASUREMENT::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.measurement.rec.ulApplNum == k; }},
    {ST4_APPLICATION::c_recordType, ST4_FREECODE::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.freeCode.ulApplNum == k; }},
    {ST4_APPLICATION::c_recordType, ST4_FEATURE::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.feature.ulApplNum == k; }},
    {ST4_APPLICATION::c_recordType, ST4_FEATURE_RESULTS::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.featureResults.ulApplNum == k; }},
    {ST4_REXA_CORRECTION::c_recordType, ST4_REXA_MEASUREMENT::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.measurement.rec.ulCorrNum == k; }},
    {ST4_INSTRUMENT_INFO::c_recordType, ST4_APPLICATION::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.application.rec.ulInfo == k; }},
    {ST4_INSTRUMENT_INFO::c_recordType, ST4_INSTRUMENT_SETUP::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return std::uint32_t(im.instrumentSetup.rec.lInfNum) == k; }},
    {ST4_INSTRUMENT_INFO::c_recordType, ST4_REXA_CALIBRATION::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return std::uint32_t(im.calibration.rec.lInfNum) == k; }},
    {ST4_INSTRUMENT_SETUP::c_recordType, ST4_REXA_MEASUREMENT::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.measurement.rec.ulSetupNum == k; }},
    {ST4_INSTRUMENT_SETUP::c_recordType, ST4_APPLICATION::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.application.rec.ulSet == k; }},
    {ST4_REXA_CALIBRATION::c_recordType, ST4_REXA_MEASUREMENT::c_recordType, 0,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.measurement.rec.ulCalNum == k; }},
    {ST4_CODE_INSTANCE::c_recordType, ST4_ATTRIB_INSTANCE::c_recordType, 1,
     [](const ST4I_IMAGES& im, std::uint32_t k) { return im.attribInstance.ulCodeInstNum == k; }},
};

// The records of a slot to examine for one incoming reference (of the
// referring type's tag, where it has one) into `records`: 0, or 3334 when a
// refused read cut their walk short.
short candidates(KRF_Context* ctx, const IncomingRef& row, std::uint32_t key, std::vector<std::int32_t>& records)
{
    // Types that share a file are told apart by this tag, which the helpers below receive so that
    // they keep only records of the referring type.
    const int tag = ST4I_TypeInfo(row.referring)->kind;
    records.clear();
    if (row.index == 0) {
        // The first call starts the scan and the one in the loop steps it on. Numbers are only
        // collected here; checkIncoming reads the records afterwards, because it sets
        // currentRecord and would disturb a walk still in progress.
        int rc = KRF_ReadSequential(ctx, 19, 3);
        for (; rc == 0; rc = KRF_ReadSequential(ctx, 19, 1)) {
            records.push_back(ctx->currentRecord);
        }
        // The loop ends at any result but 0, be it the end of the file or a failed read, so the
        // last result goes along to tell the two apart.
        return ST4I_WalkedRecords(ctx, rc, records, tag);
    }
    if (row.referring == ST4_CODE_INSTANCE::c_recordType && row.index == 2) {
        // The compound owner key, built from the owner kind and number.
        ST4_CODE_INSTANCE& image = ST4I_Session().images.codeInstance;
        // The last branch stands for features and takes every type not named before it. Another
        // kind of owner needs a branch of its own here, or its number would be searched among the
        // features' code instances.
        image.ucOwnerType = row.deleted == ST4_PNTINFO::c_recordType    ? 1
                            : row.deleted == ST4_FREECODE::c_recordType ? 2
                                                                        : 3;
        image.ulOwnerNum = key;
        // A stored key is a length byte followed by its segments, so 256 bytes hold the longest
        // one possible. For feature 7 the segments are the owner type 3 and then the number 7, the
        // layout ST4I_DecodeOwnerKey reads.
        std::uint8_t compound[256] = {};
        ST4I_BindSession(ST4I_Session());
        // The engine takes the key from the fields bound to the session's image, so the image must
        // be filled and the session bound before this call. The image's former owner is lost by
        // it.
        if (KRF_GetFieldValue(ctx, 2, ST4I_FieldList(ST4_CODE_INSTANCE::c_recordType), -1, compound) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
        return ST4I_EqualKeyRecords(ctx, 2, compound, records, tag);
    }
    return ST4I_EqualKeyRecords(ctx, row.index, &key, records, tag);
}

// Answers ST4_ERR_RELATION as soon as one record names the key, 0 when none does, and the failure
// itself when the search could not be finished, so that a deletion never goes ahead on an
// incomplete answer.
short checkIncoming(const IncomingRef& row, std::uint32_t key)
{
    const int slot = ST4I_SessionSlot(row.referring);
    const short opened = ST4I_OpenFileSlot(slot);
    if (opened == ST4_ERR_NOT_FOUND_DB) {
        return ST4_OK;  // no file yet: nothing refers
    }
    if (opened != ST4_OK) {
        return opened;
    }
    KRF_Context* ctx = ST4I_SlotContext(slot);
    std::vector<std::int32_t> records;
    if (const short walked = candidates(ctx, row, key, records); walked != ST4_OK) {
        return walked;
    }
    for (std::int32_t number : records) {
        // The read works on the context's current record, so each collected number is made current
        // before it.
        ctx->currentRecord = number;
        if (const short read = ST4I_ReadCurrentOf(row.referring); read != ST4_OK) {
            return read;  // a record that cannot be read may well refer
        }
        if (row.names(ST4I_Session().images, key)) {
            return ST4_ERR_RELATION;
        }
    }
    return ST4_OK;
}

// Coordinates of a point block its deletion (when only marking: a live
// coordinate); the walk follows the point id in index 1 of the point file.
short checkPointCoordinates(std::uint32_t key, int mode)
{
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SLOT_POINTS);
    ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    ctx->currentRecord = std::int32_t(key);
    // Read without its variable-length part, which allocates nothing and needs no feature
    // structure. If the point itself is gone, there is nothing to guard and the answer is 0.
    const short own = ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0);
    if (own != ST4_OK) {
        return own == ST4_ERR_NO_DATA ? ST4_OK : own;
    }
    char id[64];
    // The id is copied out because `p` is the session's image, which every read in the loop below
    // overwrites. A key "A1", newline, 50, newline, 3 gives the id "A1".
    std::snprintf(id, sizeof id, "%.*s", ST4I_LineLength(p.szKey), p.szKey);
    const std::size_t idLength = std::strlen(id);
    int rc = KRF_FindKey(ctx, 1, id, 'S', 3);
    // A search result above 0 enters the loop as well as an exact hit: the stored keys carry class
    // suffixes behind the id, so the comparison below decides whether the entry belongs to it.
    for (; rc >= 0; rc = KRF_ReadSequential(ctx, 1, 1)) {
        if (const short read = ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0); read != ST4_OK) {
            return read;  // a coordinate that cannot be read may well be the point's
        }
        // The newline test keeps a longer id apart: for "A1", an entry of "A10" agrees in the
        // first two characters but has a 0 where the newline must be. The character is looked at
        // only after the prefix matched, so it lies within the key text.
        if (std::strncmp(p.szKey, id, idLength) != 0 || p.szKey[idLength] != '\n') {
            break;
        }
        // Matching the id is not enough, the coordinate must also name this point's number. In
        // mode 1 one with a status other than 0 does not block; in other modes every coordinate
        // does.
        if ((p.usInfFlags & ST4I_COORD_PART) != 0 && p.ulAPntNum == key && (mode != 1 || p.ulTPntStatus == 0)) {
            return ST4_ERR_RELATION;
        }
    }
    return ST4I_WalkResult(rc);
}

// A kind-5 transformation other than `key` that names `key` as a component.
short checkComponentUse(std::uint32_t key)
{
    KRF_Context* ctx = ST4I_SlotContext(ST4I_Session().coordSysSlot);
    ST4_TRANSFORM& t = ST4I_Session().images.transform;
    int rc = KRF_ReadSequential(ctx, 19, 3);
    for (; rc == 0; rc = KRF_ReadSequential(ctx, 19, 1)) {
        // Kept because the calls below work on the same context; it is made current again before
        // the next step, so that the scan goes on from this record.
        const std::int32_t number = ctx->currentRecord;
        const ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx);
        if (const short unread = ST4I_AnswerFor(current.state, ST4_OK); unread != ST4_OK) {
            return unread;  // a record that cannot be read may well name it
        }
        // Records with tag 17 are the ones read as transformations here. The record to be deleted
        // is skipped, so it cannot block itself.
        if (current.tag != 17 || std::uint32_t(number) == key) {
            ctx->currentRecord = number;
            continue;
        }
        // Load 1 is essential: the parameters are stored packed, and only a loading read unpacks
        // them into abParams. Without it the component numbers would come from whatever the image
        // held before.
        if (const short read = ST4I_CopyRecord(nullptr, ST4_TRANSFORM::c_recordType, 1); read != ST4_OK) {
            return read;
        }
        ctx->currentRecord = number;
        std::uint32_t numbers[2];
        components(t, numbers);
        // The kind is tested too, because the first bytes of another kind's parameters could equal
        // the key by chance.
        if (t.ucKind == 5 && (numbers[0] == key || numbers[1] == key)) {
            return ST4_ERR_RELATION;
        }
    }
    return ST4I_WalkResult(rc);
}

}  // namespace

// Looks through the transformation sets for one that names `key` in the member belonging to
// `type`: ST4_ERR_RELATION if there is one, 0 if the scan ends without. It works on the
// coordinate-system file the session has chosen.
short ST4I_CheckTrfSetReferences(ST4_RECTYPE type, std::uint32_t key)
{
    KRF_Context* ctx = ST4I_SlotContext(ST4I_Session().coordSysSlot);
    // A reference to the image and not a copy, so it shows the set that the latest read in the
    // loop brought in.
    const ST4_TRFSET& set = ST4I_Session().images.trfSet.rec;
    int rc = KRF_ReadSequential(ctx, 19, 3);
    for (; rc == 0; rc = KRF_ReadSequential(ctx, 19, 1)) {
        const ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx);
        if (const short unread = ST4I_AnswerFor(current.state, ST4_OK); unread != ST4_OK) {
            return unread;
        }
        if (current.tag != 16) {
            continue;
        }
        const std::int32_t number = ctx->currentRecord;
        if (ST4I_ReadCurrentOf(ST4_TRFSET::c_recordType) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        ctx->currentRecord = number;
        // A transformation can stand in any of three members, the other types in one each. The
        // last branch takes every remaining type as ST4_TESSEL, so only the five types that
        // ST4I_CheckDeleteReferences passes may come in.
        const bool names = type == ST4_TRANSFORM::c_recordType
                               ? (set.ulRef3 == key || set.ulRef4 == key || set.ulRef5 == key)
                           : type == ST4_MAPPRJ::c_recordType     ? set.ulRef2 == key
                           : type == ST4_REFELLIPS::c_recordType  ? set.ulRef1 == key
                           : type == ST4_GEOIDMODEL::c_recordType ? set.ulRef6 == key
                                                                  : set.ulRef7 == key;
        if (names) {
            return ST4_ERR_RELATION;
        }
    }
    return ST4I_WalkResult(rc);
}

// Answers whether a record may be deleted: 0 when nothing refers to it, ST4_ERR_RELATION when
// something does, or the failure that kept this from being settled. References that need a walk of
// their own are checked in the switch, the others through the rows of kIncoming.
short ST4I_CheckDeleteReferences(ST4_RECTYPE type, const void* record, int mode)
{
    const std::uint32_t key = ST4I_RecordKey(type, record);
    short rc = ST4_OK;
    switch (type) {
    case ST4_PNTINFO::c_recordType: rc = checkPointCoordinates(key, mode); break;
    case ST4_TRANSFORM::c_recordType: {
        // Control point pairs of the transformation: any entry of its number.
        char text[16];
        // The number is searched as decimal text, transformation 12 as "12". The largest 32-bit
        // number has ten digits and fits.
        std::snprintf(text, sizeof text, "%u", key);
        KRF_Context* ctx = ST4I_SlotContext(ST4I_Session().coordSysSlot);
        const int pair = KRF_FindKey(ctx, 1, text, 'S', 1);
        // Here a hit is the bad case: result 0 means a control pair exists. A search that finds
        // nothing becomes 0 through ST4I_WalkResult, and one that was cut short stays a failure.
        rc = pair == 0 ? ST4_ERR_RELATION : ST4I_WalkResult(pair);
        if (rc == ST4_OK) {
            rc = ST4I_CheckTrfSetReferences(ST4_TRANSFORM::c_recordType, key);
        }
        if (rc == ST4_OK) {
            rc = checkComponentUse(key);
        }
        break;
    }
    case ST4_MAPPRJ::c_recordType:
    case ST4_REFELLIPS::c_recordType:
    case ST4_GEOIDMODEL::c_recordType:
    case ST4_TESSEL::c_recordType: rc = ST4I_CheckTrfSetReferences(type, key); break;
    // These types have no walk of their own; the rows of kIncoming below decide for them.
    case ST4_COORD::c_recordType:
    case ST4_FEATURE::c_recordType:
    case ST4_CODEGROUP::c_recordType:
    case ST4_CODE_DESCRIPTOR::c_recordType:
    case ST4_ATTRIB_DESCRIPTOR::c_recordType:
    case ST4_FREECODE::c_recordType:
    case ST4_APPLICATION::c_recordType:
    case ST4_REXA_CORRECTION::c_recordType:
    case ST4_INSTRUMENT_INFO::c_recordType:
    case ST4_INSTRUMENT_SETUP::c_recordType:
    case ST4_REXA_CALIBRATION::c_recordType:
    case ST4_CODE_INSTANCE::c_recordType: break;
    case ST4_FEATURERELATION::c_recordType:
    case ST4_FEATURE_RESULTS::c_recordType:
    case ST4_PNT_RESULTS::c_recordType:
    case ST4_VECTOR::c_recordType:
    case ST4_REXA_MEASUREMENT::c_recordType:
    case ST4_ROAD_STATIONING::c_recordType:
    case ST4_ROAD_STATION_EQUATION::c_recordType:
    case ST4_GPS_REFERENCESTATION::c_recordType:
    // No check here knows a reference to these types, so they return at once, before the current
    // record is touched.
    case ST4_ATTACHMENT::c_recordType: return ST4_OK;
    default:
        return ST4_ERR_PARAMETER;
    }
    for (const IncomingRef& row : kIncoming) {
        // A failure from the switch skips every row but does not return, so the lines after the
        // loop still run and put the current record back.
        if (rc == ST4_OK && row.deleted == type) {
            rc = checkIncoming(row, key);
        }
    }
    // The delete workers rely on the record being current again.
    const int slot = ST4I_SessionSlot(type);
    ST4I_SlotContext(slot)->currentRecord = std::int32_t(key);
    return rc;
}

namespace {

bool within(const char* text, std::size_t limit, bool required)
{
    // Looks one byte past the limit to tell a text that just fits from one too long: with limit
    // 16, a text of 16 characters gives 16 and passes, one without a terminator in 17 bytes gives
    // 17 and fails. The field must therefore have at least limit + 1 bytes.
    const std::size_t length = strnlen(text, limit + 1);
    return length <= limit && (!required || length > 0);
}

}  // namespace

// Checks text lengths only; numbers and references are not looked at. A text too long, or empty
// where one is needed, answers 3334, and a type without a case, such as ST4_COORD, answers 3353.
short ST4I_ValidateRecord(ST4_RECTYPE type, const void* record)
{
    bool ok = true;
    switch (type) {
    case ST4_APPLICATION::c_recordType:
        ok = within(static_cast<const ST4_APPLICATION*>(record)->szApplId, 96, true);
        break;
    case ST4_VECTOR::c_recordType: ok = within(static_cast<const ST4_VECTOR*>(record)->szVectorId, 48, true); break;
    case ST4_PNT_RESULTS::c_recordType:
        ok = within(static_cast<const ST4_PNT_RESULTS*>(record)->szRole, 16, true);
        break;
    case ST4_FEATURE_RESULTS::c_recordType:
        ok = within(static_cast<const ST4_FEATURE_RESULTS*>(record)->szRole, 16, true);
        break;
    case ST4_INSTRUMENT_INFO::c_recordType: {
        const auto& r = *static_cast<const ST4_INSTRUMENT_INFO*>(record);
        // An instrument may leave all five texts empty; only their lengths are limited.
        ok = within(r.szInstrId, 48, false) && within(r.szInstrType, 16, false) && within(r.szText1, 16, false) &&
             within(r.szText2, 16, false) && within(r.szText3, 16, false);
        break;
    }
    case ST4_REXA_MEASUREMENT::c_recordType:
        ok = within(static_cast<const ST4_REXA_MEASUREMENT*>(record)->szText, 48, false);
        break;
    case ST4_TESSEL::c_recordType: {
        const auto& r = *static_cast<const ST4_TESSEL*>(record);
        // The name is needed, as the record is kept by it, while both file names may be empty.
        ok = within(r.szName, 96, true) && within(r.szFileName1, 240, false) && within(r.szFileName2, 240, false);
        break;
    }
    case ST4_REFELLIPS::c_recordType: ok = within(static_cast<const ST4_REFELLIPS*>(record)->szName, 96, true); break;
    case ST4_GEOIDMODEL::c_recordType: {
        const auto& r = *static_cast<const ST4_GEOIDMODEL*>(record);
        ok = within(r.szName, 96, true) && within(r.szFileName, 240, false);
        break;
    }
    case ST4_MAPPRJ::c_recordType: ok = within(static_cast<const ST4_MAPPRJ*>(record)->szName, 96, true); break;
    case ST4_TRANSFORM::c_recordType: ok = within(static_cast<const ST4_TRANSFORM*>(record)->szName, 96, true); break;
    case ST4_TRF_CONTROL::c_recordType: {
        const auto& r = *static_cast<const ST4_TRF_CONTROL*>(record);
        // A control pair needs both of its point ids.
        ok = within(r.szDstPointId, 48, true) && within(r.szSrcPointId, 48, true);
        break;
    }
    case ST4_CODEGROUP::c_recordType:
        ok = within(static_cast<const ST4_CODEGROUP*>(record)->szGroupName, 96, true);
        break;
    case ST4_TRFSET::c_recordType: ok = within(static_cast<const ST4_TRFSET*>(record)->szName, 96, true); break;
    case ST4_CODE_DESCRIPTOR::c_recordType: {
        const auto& r = *static_cast<const ST4_CODE_DESCRIPTOR*>(record);
        ok = within(r.szCodeId, 48, true) && within(r.szDescription, 96, false);
        break;
    }
    case ST4_ATTRIB_DESCRIPTOR::c_recordType:
        ok = within(static_cast<const ST4_ATTRIB_DESCRIPTOR*>(record)->szAttrName, 96, true);
        break;
    case ST4_FEATURE::c_recordType: ok = within(static_cast<const ST4_FEATURE*>(record)->szFeatId, 48, true); break;
    case ST4_GPS_REFERENCESTATION::c_recordType:
        ok = within(static_cast<const ST4_GPS_REFERENCESTATION*>(record)->szText, 90, false);
        break;
    case ST4_ATTACHMENT::c_recordType: {
        const auto& r = *static_cast<const ST4_ATTACHMENT*>(record);
        ok = within(r.szFileName, 240, false) && within(r.szIdentifier, 48, false);
        break;
    }
    case ST4_FREECODE::c_recordType:
    case ST4_CODE_INSTANCE::c_recordType:
    case ST4_REXA_CORRECTION::c_recordType:
    case ST4_INSTRUMENT_SETUP::c_recordType:
    case ST4_REXA_CALIBRATION::c_recordType: break; // every record is accepted
    default:
        return ST4_ERR_PARAMETER;
    }
    return ok ? ST4_OK : ST4_ERR_INVALID_DATA;
}

// On 0, foundKey receives the descriptor number in the session's image; on any other answer it
// keeps the caller's value. The image is read at once, since a later read of a descriptor would
// replace it.
short ST4I_ValidateCodeDescriptorText(ST4_CODE_DESCRIPTOR& record, std::uint32_t& foundKey)
{
    const short rc = ST4I_CheckUnique(ST4_CODE_DESCRIPTOR::c_recordType, &record, 1);
    if (rc == ST4_OK) {
        foundKey = ST4I_Session().images.codeDescriptor.rec.ulCodeDescrNum;
    }
    return rc;
}

// Gives 0 for (2, 0), 1 for (3, 1) and 2 for (3, 2). Every other pair, such as (3, 0) or (2, 1),
// falls to 5.
int ST4I_CoordClass(int dimension, int heightKind)
{
    if (dimension == 2 && heightKind == 0) {
        return 0;
    }
    if (dimension == 3 && (heightKind == 1 || heightKind == 2)) {
        return heightKind;
    }
    return 5;
}

int ST4I_CoordClassOfRecord(const ST4_COORD& coord)
{
    // Quality class 50 gives 5 whatever the other members say. Otherwise ucCoordSysKind goes in as
    // the dimension and ucCoordClass as the height kind: 3 and 2 give 2.
    return coord.ucQualityClass == 50 ? 5 : ST4I_CoordClass(coord.ucCoordSysKind, coord.ucCoordClass);
}
