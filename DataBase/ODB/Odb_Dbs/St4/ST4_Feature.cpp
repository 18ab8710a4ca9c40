// The feature record and its geometry payload: construction, copies, the
// geometry type and the way back from a payload to its open project.
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"

#include "GMP_DataFile.h"
#include "GMP_SegmentsPartManagerST4.h"
#include "GMP_SpatialReference.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Manages what a feature record owns on the heap: the blob of its record part and a payload
// holding the stored stream or the live geometry built from it. Copies duplicate the raw bytes but
// share the counted geometry, managers and data file, while moves hand the pointers over, so no
// byte buffer gets two owners. A payload knows its project by directory and file name, which are
// matched against the open sessions to find a handle. The geometry type comes from the live object
// if there is one, else from the stream.
GMP::RefCountPtrC<GMP::SpatialReferenceC> FeatureDataC::m_spGC;

namespace {

// A heap copy of `length` bytes, or null when there is nothing to copy.
// Without memory it throws std::bad_alloc: a copy that came out without its
// bytes would be stored without them.
std::uint8_t* duplicate(const std::uint8_t* bytes, std::uint16_t length)
{
    if (bytes == nullptr || length == 0) {
        return nullptr;
    }
    auto* copy = static_cast<std::uint8_t*>(std::malloc(length));
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(copy, bytes, length);
    return copy;
}

}  // namespace

FeatureDataC::FeatureDataC()
    : projectDirectory(), projectFileName(), streamLength(0), stream(nullptr)
{
    if (!m_spGC) {
        m_spGC = new GMP::GeographicCoordinateSystemC();
    }
}

// Delegating first gives the assignment a null stream to free, and lets the destructor run if the
// assignment throws.
FeatureDataC::FeatureDataC(const FeatureDataC& other) : FeatureDataC()
{
    *this = other;
}

FeatureDataC::~FeatureDataC()
{
    FreeStream();
    alignmentSegmentsManager = nullptr;
    segmentsManager = nullptr;
    geometry = nullptr;
    dataFile = nullptr;
}

FeatureDataC& FeatureDataC::operator=(const FeatureDataC& other)
{
    // Without this test FreeStream would zero other.streamLength before it is read, leaving a
    // stream with length 0.
    if (&other == this) {
        return *this;
    }
    std::uint8_t* copy = duplicate(other.stream, other.streamLength);
    FreeStream();
    stream = copy;
    // A null source with a non-zero length ends up as null and 0, so pointer and length agree.
    streamLength = copy != nullptr ? other.streamLength : 0;
    dataFile = other.dataFile;
    geometry = other.geometry;
    segmentsManager = other.segmentsManager;
    alignmentSegmentsManager = other.alignmentSegmentsManager;
    std::memcpy(projectFileName, other.projectFileName, sizeof projectFileName);
    std::memcpy(projectDirectory, other.projectDirectory, sizeof projectDirectory);
    return *this;
}

void FeatureDataC::FreeStream()
{
    std::free(stream);
    stream = nullptr;
    streamLength = 0;
}

bool FeatureDataC::GetDatabaseID(short& handle) const
{
    handle = -1;
    ST4I_LIBRARY& lib = ST4I_Lib();
    ST4I_TASKCONTEXT* context = nullptr;
    if (!lib.initialised || ST4I_GetTaskContext(context) != ST4_OK) {
        return false;
    }
    // Stops at the first open session whose directory and file name both match exactly. The break
    // leaves just the inner loop; handle, no longer negative, ends the outer one.
    for (; context != nullptr && handle < 0; context = context->next) {
        for (ST4I_SESSION* s = context->sessions; s != nullptr; s = s->next) {
            if (s->isOpen != 0 && std::strcmp(s->directory, projectDirectory) == 0 &&
                std::strcmp(s->project.szFileName, projectFileName) == 0) {
                handle = s->handle;
                break;
            }
        }
    }
    return handle >= 0;
}

// The record part leads ST4_FEATURE with the layout of ST4_FEATUREDATA.
static_assert(std::is_standard_layout_v<ST4_FEATURE> && std::is_standard_layout_v<ST4_FEATUREDATA>);
static_assert(offsetof(ST4_FEATURE, pBlob) == offsetof(ST4_FEATUREDATA, pBlob));
// Assigning through record() overwrites pBlob but must not reach pData, so pData has to lie beyond
// the whole record part, padding included.
static_assert(offsetof(ST4_FEATURE, pData) >= sizeof(ST4_FEATUREDATA));

// The payload may be null when memory is short, which is why the methods here test pData before
// using it.
ST4_FEATURE::ST4_FEATURE() : pData(new (std::nothrow) FeatureDataC())
{
    record() = ST4_FEATUREDATA();
}

ST4_FEATURE::ST4_FEATURE(const ST4_FEATURE& other) : ST4_FEATURE()
{
    if (pData != nullptr) {
        *this = other;
    }
}

// The source keeps its plain fields but has no payload or blob afterwards, so its geometry type
// reads as eTypeNone.
ST4_FEATURE::ST4_FEATURE(ST4_FEATURE&& other) noexcept : pData(other.pData)
{
    record() = other.record();
    other.pData = nullptr;
    other.pBlob = nullptr;
    other.usBlobLen = 0;
}

ST4_FEATURE::~ST4_FEATURE()
{
    delete pData;
    pData = nullptr;
}

void ST4_FEATURE::copyRecordPart(const ST4_FEATUREDATA& other)
{
    if (&other == &record()) {
        return;
    }
    std::uint8_t* blob = duplicate(other.pBlob, other.usBlobLen);
    // The old blob goes before the record assignment overwrites its pointer. That assignment also
    // brings in the other's pointer, which the duplicate then replaces; otherwise both records
    // would own one buffer.
    std::free(pBlob);
    record() = other;
    pBlob = blob;
    usBlobLen = blob != nullptr ? other.usBlobLen : 0;
}

ST4_FEATURE& ST4_FEATURE::operator=(const ST4_FEATURE& other)
{
    copyRecordPart(other.record());
    if (pData != nullptr && other.pData != nullptr) {
        *pData = *other.pData;
    }
    return *this;
}

// Takes the record part alone; the payload, with its stream or live geometry, stays as it was.
ST4_FEATURE& ST4_FEATURE::operator=(const ST4_FEATUREDATA& other)
{
    copyRecordPart(other);
    return *this;
}

ST4_FEATURE& ST4_FEATURE::operator=(ST4_FEATURE&& other) noexcept
{
    // The two trade places: neither variable part gets a second owner.
    std::swap(record(), other.record());
    // What this feature held before now belongs to `other` and lives until that is destroyed or
    // assigned again.
    std::swap(pData, other.pData);
    return *this;
}

GMP::GeometryBaseC::TypeT ST4_FEATURE::GetGeometryType() const
{
    if (pData == nullptr) {
        return GMP::GeometryBaseC::eTypeNone;
    }
    if (pData->geometry) {
        return pData->geometry->GetGeometryType();
    }
    // The type is a 16-bit value at offset 12, so 12 + 2 = 14 bytes are the least that hold it; a
    // 13-byte stream gives eTypeNone. It is copied out because the offset need not be aligned.
    if (pData->stream != nullptr && pData->streamLength >= 14) {
        std::int16_t type = 0;
        std::memcpy(&type, pData->stream + 12, sizeof type);
        return GMP::GeometryBaseC::TypeT(type);
    }
    return GMP::GeometryBaseC::eTypeNone;
}
