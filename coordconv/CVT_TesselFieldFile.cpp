/*
 * Reads and checks the header of a grid file and of the sub-grids inside it, and decodes the
 * numbers stored at the nodes. The file is opened first, then readFileBody takes the main header
 * and notes where the nodes begin; readFileArea later swaps in the area, base values and node
 * start of a sub-grid and keeps the other header fields, the flags among them. Both share
 * readAreaAndBaseValues, which holds the grid's dimensions against the file size. The header left
 * behind gives the node reader its record layout and its decoding rules.
 */
#include "CVT_TesselFieldFile.h"

#include "API_HandleT.h"
#include "CVT_Error.h"
#include "CVT_FieldAccessor.h"
#include "CVT_TesselFieldFileImpl.h"

#include <cmath>
#include <cstring>

template class API::HandleT<CVT::TesselFileAreaC, CVT::TesselFileAreaImplC>;
template class API::HandleT<CVT::TesselFileBaseValueC, CVT::TesselFileBaseValueImplC>;
template class API::HandleT<CVT::TesselFileBodyC, CVT::TesselFileBodyImplC>;
template class API::HandleT<CVT::TesselFieldFileC, CVT::TesselFieldFileImplC>;

namespace CVT {

namespace {

constexpr RecordKindT kTesselRecord = {0xAE9C, 113, "Wrong record identifier", "Wrong version number"};
// The node reader keeps the length of the values in a uint8_t. A record of 32 doubles would take
// 256 bytes, which no longer fits.
constexpr uint32_t kMaxRecordLength = 255;

// The lowest set bit wins, and mask 6 covers the two four-byte types, 2 and 4. A mixed type such
// as 3 gets a length of 2 here, but decodeValue accepts only 1, 2, 4 and 8.
uint32_t typeLength(uint8_t valueType)
{
    if ((valueType & 1) != 0) {
        return 2;
    }
    if ((valueType & 6) != 0) {
        return 4;
    }
    return (valueType & 8) != 0 ? 8 : 0;
}

[[noreturn]] void invalidValue()
{
    ErrorC::throwSpecializedError(ErrorC::kTesselFailure, "Tessel conv factor is invalid", false);
}

} // namespace

TesselFileAreaImplC::~TesselFileAreaImplC() = default;

API::BaseC* TesselFileAreaImplC::GetApiBase() const
{
    return lazyApiBase<TesselFileAreaC>();
}

TesselFileBaseValueImplC::~TesselFileBaseValueImplC() = default;

API::BaseC* TesselFileBaseValueImplC::GetApiBase() const
{
    return lazyApiBase<TesselFileBaseValueC>();
}

TesselFileBodyImplC::~TesselFileBodyImplC() = default;

API::BaseC* TesselFileBodyImplC::GetApiBase() const
{
    return lazyApiBase<TesselFileBodyC>();
}

// Gives the distance between two nodes in the file, including the sub-grid position if there is
// one: types 4, 4, 2 make 12 bytes. The loop stops at the smaller of the two counts because the
// setters can change them apart.
uint32_t TesselFileBodyImplC::recordLength() const
{
    uint32_t length = 0;
    for (size_t i = 0; i < baseValues.size() && i < area.numBaseValue; ++i) {
        length += typeLength(baseValues[i].valueType);
    }
    return length;
}

// With sub-grids the last four bytes of a record are a file position and not a value, so 12 bytes
// leave 8. The test for at least 4 keeps the unsigned subtraction from wrapping.
uint32_t TesselFileBodyImplC::valueLength() const
{
    const uint32_t length = recordLength();
    return (tesselFlag & kSubGrids) != 0 && length >= 4 ? length - 4 : length;
}

// An index equal to the number of base values is allowed and gives the end of the last one. A
// larger one would read past the list, so callers check it first.
uint32_t TesselFileBodyImplC::valueOffset(unsigned index) const
{
    uint32_t offset = 0;
    for (unsigned i = 0; i < index; ++i) {
        offset += typeLength(baseValues[i].valueType);
    }
    return offset;
}

// Checks neither the index nor the record's length; TesselDiffValueCacheImplC::value does both
// before it calls this.
double TesselFileBodyImplC::decodeValue(unsigned index, const uint8_t* record) const
{
    const TesselFileBaseValueImplC& b = baseValues[index];
    // A value can start at any byte, for example a double behind a 16-bit value, so it is copied
    // out with memcpy and not read through a cast pointer. The bytes are taken in the machine's
    // own order.
    const uint8_t* at = record + valueOffset(index);
    double raw = 0.0;
    double limit = 0.0;
    switch (b.valueType) {
    case 1: {
        int16_t v;
        std::memcpy(&v, at, sizeof v);
        raw = v;
        limit = 32767.0;
        break;
    }
    case 2: {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        raw = v;
        limit = 2147483647.0;
        break;
    }
    case 4: {
        float v;
        std::memcpy(&v, at, sizeof v);
        raw = v;
        // Widened from the same float that marks nodes outside the grid, so the comparison with a
        // stored marker is exact.
        limit = static_cast<double>(1e20f);
        break;
    }
    case 8:
        std::memcpy(&raw, at, sizeof raw);
        limit = 1e100;
        break;
    default:
        invalidValue();
    }
    // Without factors the stored number is added to the base value and the limits apply to the
    // sum. With factors the limits apply to the stored number itself, before it is multiplied. For
    // base 0.5 and stored 2, the first case tests and returns 2.5; the second tests 2 and returns
    // 1.
    if ((tesselFlag & kFactors) == 0) {
        const double value = b.baseValue + raw;
        // The negated comparison also refuses NaN, which would pass a plain test for being too
        // large. The limit itself is refused too, so 32767 is not a usable 16-bit result.
        if (!(std::fabs(value) < limit) || value < b.lowerLimit || value > b.upperLimit) {
            invalidValue();
        }
        return value;
    }
    if (!(std::fabs(raw) < limit) || raw < b.lowerLimit || raw > b.upperLimit) {
        invalidValue();
    }
    return b.baseValue * raw;
}

TesselFieldFileImplC::TesselFieldFileImplC() : file(ErrorC::kTesselFailure)
{
    // Binary mode matters because the records are raw bytes, which text mode may change on some
    // platforms.
    mode.assign("rb");
}

// The file closes when the last object sharing it goes.
TesselFieldFileImplC::~TesselFieldFileImplC() = default;

API::BaseC* TesselFieldFileImplC::GetApiBase() const
{
    return lazyApiBase<TesselFieldFileC>();
}

void TesselFieldFileImplC::setMode(const char* text)
{
    if (!mode.assign(text)) {
        file.fail("The access mode is too long");
    }
}

void TesselFieldFileImplC::setPathFileName(const char* text)
{
    if (!pathFileName.assign(text)) {
        file.fail("The file name is too long");
    }
}

// Uses the name and mode set before the call. No header is read here, so readFileBody has to
// follow before nodes can be located.
void TesselFieldFileImplC::open()
{
    file.open(pathFileName.get(), mode.get());
}

void TesselFieldFileImplC::readAreaAndBaseValues(TesselFileAreaImplC& area,
                                                 std::vector<TesselFileBaseValueImplC>& values,
                                                 const TesselFileBodyImplC& flags)
{
    // The fields are read in the order they have in the file, so moving one of these lines shifts
    // everything behind it. The caller must have the file at the start of the area.
    area.lower = file.readF64();
    area.left = file.readF64();
    area.upper = file.readF64();
    area.right = file.readF64();
    area.gridSpaceNS = file.readF64();
    area.gridSpaceEW = file.readF64();
    area.numNodesNS = file.readU32();
    area.numNodesEW = file.readU32();
    area.numBaseValue = file.readU8();
    // Sized by the count just read; a count of zero leaves the list empty and the records without
    // length.
    values.assign(area.numBaseValue, TesselFileBaseValueImplC());
    for (TesselFileBaseValueImplC& value : values) {
        value.baseValue = file.readF64();
        value.lowerLimit = file.readF64();
        value.upperLimit = file.readF64();
        value.valueType = file.readU8();
    }
    // The header's counts and spacings drive every node read: refuse what
    // the file cannot hold.
    if (!(area.gridSpaceNS > 0.0) || !(area.gridSpaceEW > 0.0) || !std::isfinite(area.gridSpaceNS) ||
        !std::isfinite(area.gridSpaceEW)) {
        // Testing for not greater than zero also catches NaN. The spacings are divisors when
        // coordinates are turned into rows and columns, so zero must not get through.
        file.fail("Wrong Tessel grid spacing");
    }
    // A temporary body lets recordLength work on the new values while the caller's header still
    // holds the old ones.
    TesselFileBodyImplC layout;
    layout.tesselFlag = flags.tesselFlag;
    layout.area.numBaseValue = area.numBaseValue;
    layout.baseValues = values;
    const uint32_t length = layout.recordLength();
    // With sub-grids a record needs at least the four bytes of the position, which valueLength
    // takes off.
    if (length > kMaxRecordLength || ((flags.tesselFlag & TesselFileBodyImplC::kSubGrids) != 0 && length < 4)) {
        file.fail("Wrong Tessel record length");
    }
    // The position now stands at the first node. At 500, a grid of 100 by 200 nodes with 8-byte
    // records ends at 500 + 160000 = 160500, and a file of exactly that size is accepted.
    const uint64_t rasterEnd = static_cast<uint64_t>(file.position()) +
                               static_cast<uint64_t>(area.numNodesNS) * area.numNodesEW * length;
    if (rasterEnd > file.size()) {
        file.fail("Raster does not fit the field file");
    }
}

// Does not seek, so the file must stand at the start of the header. The fields are gathered in a
// local body, which replaces header only after the last check.
TesselFileBodyImplC& TesselFieldFileImplC::readFileBody()
{
    if (!file.isOpen()) {
        file.fail("The file is not open");
    }
    TesselFileBodyImplC h;
    h.record = file.readRecordHeader(kTesselRecord);
    // Shared by both text fields and sized for the longer one.
    char text[63];
    file.readBytes(text, 31);
    h.name.assignField(text, 31);
    h.fileCreated = file.readF64();
    h.tesselType = file.readU32();
    h.method = file.readU8();
    // Accepts 0 to 7. The coordinate type has the same range, and the interpolation method may go
    // up to 15.
    if (h.method >= 8) {
        file.fail("Wrong Tessel Method");
    }
    h.interpolMethod = file.readU32();
    if (h.interpolMethod >= 16) {
        file.fail("Wrong Tessel Interpolation Method");
    }
    h.coordType = file.readU8();
    if (h.coordType >= 8) {
        file.fail("Wrong Tessel Coord Type");
    }
    h.tesselFlag = file.readU16();
    file.readBytes(text, 63);
    h.origFileName.assignField(text, 63);
    file.readBytes(h.spareFlags, sizeof h.spareFlags);
    // The body is passed twice: its area and base values are filled in, while its flags, already
    // read above, decide the sub-grid check. The flags must therefore be read before this call.
    readAreaAndBaseValues(h.area, h.baseValues, h);
    // Must be taken before anything else is read, as the first node follows the last base value
    // directly.
    firstPointPos = static_cast<uint32_t>(file.position());
    header = h;
    return header;
}

// Expects the file at a sub-grid record, and a main header already read, because the new base
// values are counted against it. Such a record starts with 32 spare bytes in place of the names
// and methods.
TesselFileAreaImplC& TesselFieldFileImplC::readFileArea()
{
    file.seek(file.position(), 0);
    uint8_t spare[32];
    file.readBytes(spare, sizeof spare);
    TesselFileAreaImplC area;
    std::vector<TesselFileBaseValueImplC> values;
    // Sub-grids never nest: their records carry no sub-grid position.
    TesselFileBodyImplC flags;
    readAreaAndBaseValues(area, values, flags);
    // A sub-grid may have fewer values than the header, but not more. The comparison uses the
    // header as it stands now, so once a sub-grid with 2 values has been taken over, one with 3 is
    // refused on this object.
    if (area.numBaseValue > header.area.numBaseValue) {
        file.fail("Wrong number of sub-grid base values");
    }
    std::memcpy(header.spareFlags, spare, sizeof spare);
    header.area = area;
    header.baseValues = values;
    // From here on node offsets count from the sub-grid's own first node; the main grid's start is
    // no longer held here.
    firstPointPos = static_cast<uint32_t>(file.position());
    return header.area;
}

// --- handles

#define CVT_TESSEL_HANDLE(Class)                          \
    Class::Class() = default;                             \
    Class::Class(API::ImplObjectC* impl) : HandleT(impl)  \
    {                                                     \
    }                                                     \
    Class::Class(const Class& other) = default;           \
    Class& Class::operator=(const Class& other) = default; \
    Class::~Class() = default;

CVT_TESSEL_HANDLE(TesselFileAreaC)
CVT_TESSEL_HANDLE(TesselFileBaseValueC)
CVT_TESSEL_HANDLE(TesselFileBodyC)
CVT_TESSEL_HANDLE(TesselFieldFileC)

#undef CVT_TESSEL_HANDLE

CVT_FIELD(TesselFileAreaC, Lower, double, lower)
CVT_FIELD(TesselFileAreaC, Left, double, left)
CVT_FIELD(TesselFileAreaC, Upper, double, upper)
CVT_FIELD(TesselFileAreaC, Right, double, right)
CVT_FIELD(TesselFileAreaC, GridSpaceNS, double, gridSpaceNS)
CVT_FIELD(TesselFileAreaC, GridSpaceEW, double, gridSpaceEW)
CVT_FIELD(TesselFileAreaC, NumNodesNS, uint32_t, numNodesNS)
CVT_FIELD(TesselFileAreaC, NumNodesEW, uint32_t, numNodesEW)
CVT_FIELD(TesselFileAreaC, NumBaseValue, uint8_t, numBaseValue)

CVT_FIELD(TesselFileBaseValueC, BaseValue, double, baseValue)
CVT_FIELD(TesselFileBaseValueC, LowerLimit, double, lowerLimit)
CVT_FIELD(TesselFileBaseValueC, UpperLimit, double, upperLimit)
CVT_FIELD(TesselFileBaseValueC, ValueType, uint8_t, valueType)

CVT_FIELD(TesselFileBodyC, SyncWord, uint16_t, record.syncWord)
CVT_FIELD(TesselFileBodyC, RecordLength, uint32_t, record.recordLength)
CVT_FIELD(TesselFileBodyC, RecordID, uint8_t, record.recordId)
CVT_FIELD(TesselFileBodyC, VersNo, uint8_t, record.versNo)
CVT_FIELD(TesselFileBodyC, FileCreated, double, fileCreated)
CVT_FIELD(TesselFileBodyC, TESSELType, uint32_t, tesselType)
CVT_FIELD(TesselFileBodyC, Method, uint8_t, method)
CVT_FIELD(TesselFileBodyC, InterpolMethod, uint32_t, interpolMethod)
CVT_FIELD(TesselFileBodyC, CoordType, uint8_t, coordType)
CVT_FIELD(TesselFileBodyC, TesselFlag, uint16_t, tesselFlag)

const char* TesselFileBodyC::GetName() const
{
    return GetImpl()->name.get();
}

void TesselFileBodyC::SetName(const char* name)
{
    // Null is stored as an empty name, and the field length is the one used when reading the file.
    GetImpl()->name.assignField(name != nullptr ? name : "", 31);
}

const char* TesselFileBodyC::GetOrigFileName() const
{
    return GetImpl()->origFileName.get();
}

void TesselFileBodyC::SetOrigFileName(const char* name)
{
    GetImpl()->origFileName.assignField(name != nullptr ? name : "", 63);
}

const uint8_t* TesselFileBodyC::GetSpareFlags() const
{
    return GetImpl()->spareFlags;
}

void TesselFileBodyC::SetSpareFlags(const uint8_t* flags)
{
    // Copies the full size of the field, so the source must hold at least that many bytes.
    std::memcpy(GetImpl()->spareFlags, flags, sizeof GetImpl()->spareFlags);
}

TesselFileAreaC& TesselFileBodyC::GetTesselFileArea() const
{
    return *static_cast<TesselFileAreaC*>(GetImpl()->area.GetApiBase());
}

void TesselFileBodyC::SetTesselFileArea(const TesselFileAreaC& area)
{
    // Leaves the base values alone, so the area's count may differ from their number afterwards;
    // recordLength then uses the smaller.
    GetImpl()->area = *area.GetImpl();
}

TesselFileBaseValueC* TesselFileBodyC::GetTesselBaseValue() const
{
    // Reaches only the first base value, and gives null when there are none.
    std::vector<TesselFileBaseValueImplC>& values = GetImpl()->baseValues;
    return values.empty() ? nullptr : static_cast<TesselFileBaseValueC*>(values.front().GetApiBase());
}

void TesselFileBodyC::SetTesselBaseValue(const TesselFileBaseValueC& value)
{
    // Replaces the first value or adds one to an empty list. The count in the area is not changed,
    // so with a count of zero recordLength still ignores the new value.
    std::vector<TesselFileBaseValueImplC>& values = GetImpl()->baseValues;
    if (values.empty()) {
        values.push_back(*value.GetImpl());
    } else {
        values.front() = *value.GetImpl();
    }
}

void TesselFieldFileC::Open()
{
    GetImpl()->open();
}

void TesselFieldFileC::Close()
{
    GetImpl()->close();
}

void TesselFieldFileC::FilRead(uint16_t size, uint16_t count, void* destination, uint16_t& itemsRead)
{
    GetImpl()->file.read(size, count, destination, itemsRead);
}

void TesselFieldFileC::FilSeek(int32_t offset, uint8_t origin)
{
    GetImpl()->file.seek(offset, origin);
}

TesselFileBodyC& TesselFieldFileC::ReadFileBody()
{
    return *static_cast<TesselFileBodyC*>(GetImpl()->readFileBody().GetApiBase());
}

TesselFileAreaC& TesselFieldFileC::ReadFileArea()
{
    return *static_cast<TesselFileAreaC*>(GetImpl()->readFileArea().GetApiBase());
}

CVT_FIELD(TesselFieldFileC, FirstPointPos, uint32_t, firstPointPos)
CVT_FIELD(TesselFieldFileC, BodyIsRead, bool, bodyIsRead)
CVT_FIELD(TesselFieldFileC, FileError, uint16_t, fileError)

const char* TesselFieldFileC::GetMode() const
{
    return GetImpl()->mode.get();
}

void TesselFieldFileC::SetMode(const char* mode)
{
    // Takes effect at the next Open, which is where the mode is used.
    GetImpl()->setMode(mode);
}

const char* TesselFieldFileC::GetPathFileName() const
{
    return GetImpl()->pathFileName.get();
}

void TesselFieldFileC::SetPathFileName(const char* name)
{
    GetImpl()->setPathFileName(name);
}

bool TesselFieldFileC::GetTESSELFileIsOpen() const
{
    return GetImpl()->file.isOpen();
}

std::FILE* TesselFieldFileC::GetFileHnd() const
{
    return GetImpl()->file.handle();
}

int32_t TesselFieldFileC::GetPos() const
{
    return GetImpl()->file.position();
}

void TesselFieldFileC::SetPos(int32_t value)
{
    GetImpl()->file.setPosition(value);
}

TesselFileBodyC& TesselFieldFileC::GetTesselFileBody() const
{
    // Refers to the reader's own header and not to a copy, so a later header read shows through
    // it.
    return *static_cast<TesselFileBodyC*>(GetImpl()->header.GetApiBase());
}

void TesselFieldFileC::SetTesselFileBody(const TesselFileBodyC& body)
{
    // Takes the body as given, without the checks made when reading a file, and leaves
    // firstPointPos as it was. The caller has to keep the two in step.
    GetImpl()->header = *body.GetImpl();
}

} // namespace CVT
