// Record images: copies to and from the structures, the point key, reading
// records with their variable-length parts, compound key decoders.
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"

#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"
#include "os/FixedText.h"

#include "GMP_DataFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <vector>

namespace {

ST4I_IMAGES& images()
{
    return ST4I_Lib().current->images;
}

// A variable-length part that a structure holds: the field that stores it
// and the image's length and pointer members.
struct ManagedPart {
    int field;
    std::uint16_t* length;
    std::uint8_t** data;
};

// The managed parts of a type (at most two); false for a type without any.
bool managedParts(ST4_RECTYPE type, ST4I_IMAGES& im, ManagedPart (&parts)[2], int& count)
{
    count = 1;
    switch (type) {
    case ST4_PNTINFO::c_recordType:
    case ST4_COORD::c_recordType:
    case ST4_PNTCOORD::c_recordType: parts[0] = {40, &im.point.usBlobLen, &im.point.pBlob}; return true;
    case ST4_FEATURE::c_recordType: parts[0] = {18, &im.feature.usBlobLen, &im.feature.pBlob}; return true;
    case ST4_FEATURERELATION::c_recordType:
        parts[0] = {5, &im.featureRelation.usBlobLen, &im.featureRelation.pBlob};
        return true;
    case ST4_FEATURE_RESULTS::c_recordType:
        parts[0] = {8, &im.featureResults.usBlobLen, &im.featureResults.pBlob};
        return true;
    case ST4_ATTRIB_DESCRIPTOR::c_recordType:
        parts[0] = {3, &im.attribDescriptor.rec.usBlobLen, &im.attribDescriptor.rec.pBlob};
        return true;
    case ST4_TRANSFORM::c_recordType:
    case ST4_MAPPRJ::c_recordType:
        parts[0] = {3, nullptr, nullptr};  // packed parameters, unpacked into abParams
        return true;
    case ST4_PNT_RESULTS::c_recordType:
        parts[0] = {8, &im.pointResults.rec.usBlobLen, &im.pointResults.rec.pBlob};
        return true;
    case ST4_APPLICATION::c_recordType:
        parts[0] = {10, &im.application.rec.usBlobLen, &im.application.rec.pBlob};
        parts[1] = {11, &im.application.rec.usBlobLen2, &im.application.rec.pBlob2};
        count = 2;
        return true;
    case ST4_REXA_MEASUREMENT::c_recordType:
        parts[0] = {37, &im.measurement.rec.usBlobLen, &im.measurement.rec.pBlob};
        return true;
    case ST4_ATTRIB_INSTANCE::c_recordType:
        parts[0] = {2, &im.attribInstance.usBlobLen, &im.attribInstance.pBlob};
        return true;
    case ST4_ATTACHMENT::c_recordType: parts[0] = {3, &im.attachment.usBlobLen, &im.attachment.pBlob}; return true;
    default:
        count = 0;
        return false;
    }
}

// The first member (the record number) of a type's image.
void setRecordNumber(ST4_RECTYPE type, ST4I_IMAGES& im, std::int32_t number)
{
    const auto n = std::uint32_t(number);
    switch (type) {
    case ST4_PNTINFO::c_recordType:
    case ST4_COORD::c_recordType:
    case ST4_PNTCOORD::c_recordType:
        im.point.ulPntNum = n;
        im.point.ulTPntNum = n;
        break;
    case ST4_FEATURE::c_recordType: im.feature.ulFeatNum = n; break;
    case ST4_FEATURERELATION::c_recordType: im.featureRelation.ulRelNum = n; break;
    case ST4_FEATURE_RESULTS::c_recordType: im.featureResults.ulFeatResNum = n; break;
    case ST4_ATTRIB_DESCRIPTOR::c_recordType: im.attribDescriptor.rec.ulAttrDescrNum = n; break;
    case ST4_TRANSFORM::c_recordType: im.transform.ulTrfNum = n; break;
    case ST4_MAPPRJ::c_recordType: im.mapProjection.ulPrjNum = n; break;
    case ST4_PNT_RESULTS::c_recordType: im.pointResults.rec.ulPntResNum = n; break;
    case ST4_APPLICATION::c_recordType: im.application.rec.ulApplNum = n; break;
    case ST4_REXA_MEASUREMENT::c_recordType: im.measurement.rec.ulMeasNum = n; break;
    case ST4_ATTRIB_INSTANCE::c_recordType: im.attribInstance.ulAttrInstNum = n; break;
    case ST4_ATTACHMENT::c_recordType: im.attachment.ulRecNum = n; break;
    default:
        break;
    }
}

// The geometry part read for a feature becomes its payload's stream: the
// payload forgets the geometry it held, so that it is built again from the
// new data, and learns the project it came from. Out of line, as the
// parameters' unpacking below: the read all types share, which a walk runs
// once a record, stays short.
[[gnu::noinline]] void loadFeatureGeometry(ST4_FEATURE& feature, std::uint8_t* stream, std::int16_t length)
{
    FeatureDataC* data = feature.pData;
    if (data == nullptr) {
        std::free(stream);
        return;
    }
    const ST4I_SESSION& session = *ST4I_Lib().current;
    data->FreeStream();
    data->stream = stream;
    data->streamLength = stream != nullptr ? std::uint16_t(length) : 0;
    data->geometry = nullptr;
    OS::copyText(data->projectDirectory, session.directory);
    OS::copyText(data->projectFileName, session.project.szFileName);
}

// The packed parameters of a transformation or a map projection
// read as its part, unpacked into the image; the part is freed.
[[gnu::noinline]] short unpackParameters(ST4_RECTYPE type, ST4I_IMAGES& im, std::uint8_t* packed)
{
    short rc = ST4_OK;
    if (packed != nullptr) {
        rc = type == ST4_TRANSFORM::c_recordType
                 ? ST4I_UnpackTransformParams(im.transform.abParams, packed, im.transform.ucKind)
                 : ST4I_UnpackMapProjectionParams(im.mapProjection.abParams, packed, im.mapProjection.ucKind);
    }
    std::free(packed);
    return rc;
}

// The text segment that starts `offset` bytes into a stored compound key
// (a length byte, then the segments) into `out` of `size` bytes: it ends at
// its terminator or at the key's end, and is cut to fit.
void copyKeyText(const std::uint8_t* key, std::size_t offset, char* out, std::size_t size)
{
    const std::size_t end = std::size_t(key[0]) + 1;
    const std::size_t room = end > offset ? end - offset : 0;
    OS::copyText(out, size, reinterpret_cast<const char*>(key + offset), room);
}

}  // namespace

short ST4I_WalkResult(int engineResult, short atEnd)
{
    return ST4I_AnswerFor(ST4I_StateOf(engineResult), atEnd);
}

short ST4I_SearchResult(int engineResult)
{
    return engineResult == KRF_NO_CURRENT_RECORD ? ST4_ERR_NO_DATA : ST4I_WalkResult(engineResult, ST4_ERR_NOT_FOUND);
}

short ST4I_UnlessRefused(short answer, short otherwise)
{
    return answer == ST4_OK || answer == ST4_ERR_INVALID_DATA ? answer : otherwise;
}

int ST4I_SessionSlot(ST4_RECTYPE type)
{
    const ST4I_SESSION& session = *ST4I_Lib().current;
    const int slot = ST4I_TypeInfo(type)->slot;
    if (slot == ST4I_SLOT_CODELIST) {
        return session.codeListSlot;
    }
    return slot == ST4I_SLOT_COORDSYS ? session.coordSysSlot : slot;
}

void ST4I_SetImageParts(ST4_RECTYPE type, bool set)
{
    ST4I_IMAGES& im = images();
    ManagedPart parts[2] = {};
    int count = 0;
    KRF_FieldDesc* fields = ST4I_FieldList(type);
    if (!managedParts(type, im, parts, count) || fields == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        KRF_FieldDesc& f = fields[parts[i].field];
        const bool present = set && parts[i].length != nullptr && *parts[i].length != 0 && *parts[i].data != nullptr;
        f.value = present ? *parts[i].data : nullptr;
        f.length = present ? std::int16_t(*parts[i].length) : 0;
    }
}

[[gnu::hot]] short ST4I_CopyRecord(ST4_FEATURE* feature, ST4_RECTYPE type, std::uint16_t load)
{
    ST4I_IMAGES& im = images();
    ManagedPart parts[2] = {};
    int count = 0;
    if (!managedParts(type, im, parts, count)) {
        return ST4_ERR_PARAMETER;
    }
    if (type == ST4_FEATURE::c_recordType && load != 0 && feature == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    KRF_Context* ctx = ST4I_Lib().current->slotContext[std::size_t(ST4I_SessionSlot(type))].get();
    KRF_FieldDesc* fields = ST4I_FieldList(type);
    if (ctx == nullptr || fields == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    ST4I_BindSession(*ST4I_Lib().current);
    // The fields read as parts: the managed ones and the feature's geometry
    // part (field 19).
    int partFields[3] = {};
    int partCount = 0;
    for (int i = 0; i < count; ++i) {
        partFields[partCount++] = parts[i].field;
    }
    if (type == ST4_FEATURE::c_recordType) {
        partFields[partCount++] = 19;
    }
    // Without `load` a part reports its stored length and receives nothing.
    // With it, each part is read into a room of the file's record buffer: a
    // stored image is never longer, so a part that is there comes back with
    // its length below the room and one that is not leaves the room as it
    // was, and the record is read once.
    const int room = load != 0 ? ctx->recordBufferSize : 0;
    if (room > INT16_MAX) {
        return ST4_ERR_INVALID_DATA;
    }
    // The rooms, the thread's own, are reached off the thread pointer
    // (initial-exec, as the task id of the object layer's locks).
    [[gnu::tls_model("initial-exec")]] static thread_local std::vector<std::uint8_t> rooms;
    if (load != 0 && rooms.size() < std::size_t(partCount) * std::size_t(room)) {
        rooms.resize(std::size_t(partCount) * std::size_t(room));
    }
    for (int j = 0; j < partCount; ++j) {
        fields[partFields[j]].length = std::int16_t(room);
        fields[partFields[j]].value = load != 0 ? rooms.data() + std::size_t(j) * std::size_t(room) : nullptr;
    }
    short rc = ST4I_WalkResult(KRF_ReadCurrent(ctx, fields), ST4_ERR_NO_DATA);
    for (int i = 0; i < count; ++i) {
        if (parts[i].length != nullptr) {
            *parts[i].length = 0;
            *parts[i].data = nullptr;
        }
    }
    if (type == ST4_FEATURE::c_recordType && feature != nullptr && feature->pData != nullptr) {
        // A feature read with a structure reaches its project's geometry file.
        feature->pData->dataFile = ST4I_FeatureGeometryFile();
    }
    if (rc == ST4_OK) {
        setRecordNumber(type, im, ctx->currentRecord);
    }
    if (load == 0) {
        return rc;
    }
    // Each part that is there, in a buffer of its own length.
    std::uint8_t* buffers[3] = {};
    for (int j = 0; j < partCount; ++j) {
        KRF_FieldDesc& f = fields[partFields[j]];
        const int length = rc == ST4_OK && f.length != room ? f.length : 0;
        if (length > 0) {
            buffers[j] = static_cast<std::uint8_t*>(std::malloc(std::size_t(length)));
            std::memcpy(buffers[j], f.value, std::size_t(length));
        }
        f.length = std::int16_t(length);
        f.value = nullptr;
    }
    if (rc != ST4_OK) {
        return rc;
    }
    if (type == ST4_FEATURE::c_recordType) {
        loadFeatureGeometry(*feature, buffers[count], fields[19].length);
    }
    if (type == ST4_TRANSFORM::c_recordType || type == ST4_MAPPRJ::c_recordType) {
        return unpackParameters(type, im, buffers[0]);
    }
    for (int i = 0; i < count; ++i) {
        *parts[i].length = std::uint16_t(fields[parts[i].field].length);
        *parts[i].data = buffers[i];
    }
    return rc;
}

void ST4I_CopyPointInfo(ST4_PNTINFO& info, int direction)
{
    ST4I_POINTIMAGE& p = images().point;
    if (direction == 1) {
        p.ulPntNum = info.ulPntNum;
        p.usInfFlags = info.usInfFlags;
        OS::copyText(p.szKey, info.szPointId);
        return;
    }
    info.ulPntNum = p.ulPntNum;
    info.usInfFlags = p.usInfFlags;
    char key[sizeof p.szKey];
    OS::copyText(key, p.szKey);
    std::uint8_t coordClass = 0;
    std::uint8_t qualityClass = 0;
    ST4I_SplitPointKey(key, coordClass, qualityClass);
    OS::copyText(info.szPointId, key);
}

short ST4I_CopyPointRecord(ST4_COORD& c, int direction)
{
    ST4I_POINTIMAGE& p = images().point;
    if (direction == 1) {
        p.ulTPntNum = c.ulTPntNum;
        p.ulAPntNum = c.ulAPntNum;
        p.ulApplNum = c.ulApplNum;
        p.usAux1 = c.usAux1;
        p.ulMdbRecNum = c.ulMdbRecNum;
        std::memset(p.acMdbTag, 0, sizeof p.acMdbTag);
        std::memcpy(p.acMdbTag, c.acMdbTag, sizeof c.acMdbTag);
        p.ulTPntStatus = c.ulTPntStatus;
        p.ucAux2 = c.ucAux2;
        p.ucQualityClass = c.ucQualityClass;
        p.ucAux3 = c.ucAux3;
        p.ucAvgFlags = c.ucAvgFlags;
        p.ucAux4 = c.ucAux4;
        p.ucAux5 = c.ucAux5;
        p.ucInstrGroup = c.ucInstrGroup;
        p.ucCoordClass = c.ucCoordClass;
        p.ucCoordSysKind = c.ucCoordSysKind;
        p.ucHeightKind = c.ucHeightKind;
        p.usAux6 = c.usAux6;
        p.dTime = c.dTime;
        p.dX = c.dX;
        p.dY = c.dY;
        p.dZ = c.dZ;
        p.fAux7 = c.fAux7;
        p.ucAux8 = c.ucAux8;
        p.ucAux9 = c.ucAux9;
        p.dAux10 = c.dAux10;
        p.dAux11 = c.dAux11;
        p.dAux12 = c.dAux12;
        p.ucAux13 = c.ucAux13;
        std::memcpy(p.afCofactors, c.afCofactors, sizeof c.afCofactors);
        p.usBlobLen = c.usBlobLen;
        p.pBlob = c.pBlob;
        return ST4I_MakePointKey(p.szKey, sizeof p.szKey, c.ucCoordClass, c.ucQualityClass) ? ST4_OK
                                                                                           : ST4_ERR_INVALID_DATA;
    }
    char key[sizeof p.szKey];
    OS::copyText(key, p.szKey);
    ST4I_SplitPointKey(key, p.ucCoordClass, p.ucQualityClass);
    c.ulTPntNum = p.ulTPntNum;
    c.ulAPntNum = p.ulAPntNum;
    c.ulApplNum = p.ulApplNum;
    c.usAux1 = p.usAux1;
    c.ulMdbRecNum = p.ulMdbRecNum;
    // The tag is a text: a record that stores none reads it as empty in its
    // first byte only, and what a tag read before left behind it must not
    // pass for a link to raw data.
    char tag[sizeof p.acMdbTag];
    OS::copyText(tag, p.acMdbTag);
    std::memcpy(c.acMdbTag, tag, sizeof c.acMdbTag);
    c.ulTPntStatus = p.ulTPntStatus;
    c.ucAux2 = p.ucAux2;
    c.ucQualityClass = p.ucQualityClass;
    c.ucAux3 = p.ucAux3;
    c.ucAvgFlags = p.ucAvgFlags;
    c.ucAux4 = p.ucAux4;
    c.ucAux5 = p.ucAux5;
    c.ucInstrGroup = p.ucInstrGroup;
    c.ucCoordClass = p.ucCoordClass;
    c.ucCoordSysKind = p.ucCoordSysKind;
    c.ucHeightKind = p.ucHeightKind;
    c.usAux6 = p.usAux6;
    c.dTime = p.dTime;
    c.dX = p.dX;
    c.dY = p.dY;
    c.dZ = p.dZ;
    c.fAux7 = p.fAux7;
    c.ucAux8 = p.ucAux8;
    c.ucAux9 = p.ucAux9;
    c.dAux10 = p.dAux10;
    c.dAux11 = p.dAux11;
    c.dAux12 = p.dAux12;
    c.ucAux13 = p.ucAux13;
    std::memcpy(c.afCofactors, p.afCofactors, sizeof c.afCofactors);
    c.usBlobLen = p.usBlobLen;
    c.pBlob = p.pBlob;
    return ST4_OK;
}

void ST4I_StoreKeyedText(ST4_RECTYPE type, void* record, int direction)
{
    ST4I_IMAGES& im = images();
    // The code list's types share their name index: a name is keyed behind
    // the one digit of its kind.
    const auto kindDigit = [type] { return char('0' + ST4I_TypeInfo(type)->kind); };
    switch (type) {
    case ST4_CODEGROUP::c_recordType: {
        auto& r = *static_cast<ST4_CODEGROUP*>(record);
        if (direction == 1) {
            im.codeGroup.rec = r;
            std::snprintf(im.codeGroup.szKey, sizeof im.codeGroup.szKey, "%c%s", kindDigit(), r.szGroupName);
        } else {
            OS::copyText(im.codeGroup.rec.szGroupName, im.codeGroup.szKey + (im.codeGroup.szKey[0] != 0 ? 1 : 0));
            r = im.codeGroup.rec;
        }
        break;
    }
    case ST4_CODE_DESCRIPTOR::c_recordType: {
        auto& r = *static_cast<ST4_CODE_DESCRIPTOR*>(record);
        ST4I_CODEDESCRIPTORIMAGE& d = im.codeDescriptor;
        if (direction == 1) {
            d.rec = r;
            std::snprintf(d.szKey, sizeof d.szKey, "%c%s\n%u%c", kindDigit(), r.szCodeId, unsigned(r.ulGroupNum),
                          char('0' + r.ucIntendedUse));
            d.ucAfterKey = 0;
        } else {
            const char* text = d.szKey + (d.szKey[0] != 0 ? 1 : 0);
            const int idLength = ST4I_LineLength(text);
            std::snprintf(d.rec.szCodeId, sizeof d.rec.szCodeId, "%.*s", idLength, text);
            const std::size_t keyLength = std::strlen(d.szKey);
            if (text[idLength] == '\n' && keyLength > 0) {
                d.rec.ucIntendedUse = std::uint8_t(d.szKey[keyLength - 1] - '0');
            }
            r = d.rec;
        }
        break;
    }
    case ST4_ATTRIB_DESCRIPTOR::c_recordType: {
        auto& r = *static_cast<ST4_ATTRIB_DESCRIPTOR*>(record);
        if (direction == 1) {
            im.attribDescriptor.rec = r;
            std::snprintf(im.attribDescriptor.szKey, sizeof im.attribDescriptor.szKey, "%c%s", kindDigit(),
                          r.szAttrName);
        } else {
            OS::copyText(im.attribDescriptor.rec.szAttrName,
                     im.attribDescriptor.szKey + (im.attribDescriptor.szKey[0] != 0 ? 1 : 0));
            r = im.attribDescriptor.rec;
        }
        break;
    }
    default:
        break;
    }
}

void ST4I_CopyGeoidModelRecord(ST4_GEOIDMODEL* model, int direction)
{
    if (model != nullptr) {
        direction == 2 ? (void)(*model = images().geoidModel) : (void)(images().geoidModel = *model);
    }
}

void ST4I_CopyTesselRecord(ST4_TESSEL* model, int direction)
{
    if (model != nullptr) {
        direction == 2 ? (void)(*model = images().tessel) : (void)(images().tessel = *model);
    }
}

int ST4I_LineLength(const char* text)
{
    const char* newline = std::strchr(text, '\n');
    return int(newline != nullptr ? newline - text : std::ptrdiff_t(std::strlen(text)));
}

bool ST4I_MakePointKey(char* key, std::size_t capacity, int coordClass, int qualityClass)
{
    // "\n<quality class>\n<coordinate class>", each in decimal.
    char suffix[16];
    char* end = suffix;
    for (const unsigned value : {unsigned(qualityClass & 0xFF), unsigned(coordClass & 0xFF)}) {
        *end++ = '\n';
        end = std::to_chars(end, suffix + sizeof suffix, value).ptr;
    }
    *end = '\0';
    const int n = int(end - suffix);
    const std::size_t id = std::size_t(ST4I_LineLength(key));
    if (id + std::size_t(n) + 1 > capacity) {
        return false;
    }
    std::memcpy(key + id, suffix, std::size_t(n) + 1);
    return true;
}

int ST4I_SplitPointKey(char* key, std::uint8_t& coordClass, std::uint8_t& qualityClass)
{
    coordClass = 0;
    qualityClass = 0;
    char* first = std::strchr(key, '\n');
    if (first == nullptr) {
        return 0;
    }
    // A text with one newline only carries the quality class.
    char* second = std::strchr(first + 1, '\n');
    qualityClass = std::uint8_t(std::strtoul(first + 1, nullptr, 10));
    if (second != nullptr) {
        // Every class value 0..255: the whole number, not its first digit.
        coordClass = std::uint8_t(std::strtoul(second + 1, nullptr, 10));
    }
    *first = 0;
    return int(first - key);
}

void ST4I_DecodeApplRoleKey(const std::uint8_t* key, std::uint32_t& application, char (&role)[17])
{
    if (key[0] == 0) {
        application = 0;
        return;
    }
    std::memcpy(&application, key + 1, 4);
    copyKeyText(key, 5, role, sizeof role);
}

void ST4I_DecodeApplTimeKey(const std::uint8_t* key, std::uint32_t& application, double& time)
{
    if (key[0] == 0) {
        return;
    }
    std::memcpy(&application, key + 1, 4);
    std::memcpy(&time, key + 5, 8);
}

void ST4I_DecodeOwnerKey(const std::uint8_t* key, std::uint8_t& ownerKind, std::uint32_t& owner)
{
    if (key[0] == 0) {
        return;
    }
    ownerKind = key[1];
    std::memcpy(&owner, key + 2, 4);
}

void ST4I_DecodeFeatureKey(const std::uint8_t* key, std::uint32_t& geometryType, std::uint8_t& featureType,
                           char (&featureId)[49])
{
    if (key[0] == 0) {
        geometryType = 0;
        featureType = 0;
        return;
    }
    std::memcpy(&geometryType, key + 1, 4);
    featureType = key[5];
    copyKeyText(key, 6, featureId, sizeof featureId);
}

namespace {

// A variable-length part of a caller's structure.
struct CallerPart {
    std::uint16_t* length;
    std::uint8_t** data;
};

template <class Record>
int partsOf(void* record, CallerPart (&out)[2])
{
    auto* r = static_cast<Record*>(record);
    out[0] = {&r->usBlobLen, &r->pBlob};
    return 1;
}

// The parts of the caller's structure, in the order they are released.
int callerParts(ST4_RECTYPE type, void* record, CallerPart (&out)[2])
{
    switch (type) {
    case ST4_COORD::c_recordType: return partsOf<ST4_COORD>(record, out);
    case ST4_PNTCOORD::c_recordType: return partsOf<ST4_COORD>(&static_cast<ST4_PNTCOORD*>(record)->stCoord, out);
    case ST4_FEATURE::c_recordType: return partsOf<ST4_FEATURE>(record, out);
    case ST4_FEATURERELATION::c_recordType: return partsOf<ST4_FEATURERELATION>(record, out);
    case ST4_FEATURE_RESULTS::c_recordType: return partsOf<ST4_FEATURE_RESULTS>(record, out);
    case ST4_ATTRIB_DESCRIPTOR::c_recordType: return partsOf<ST4_ATTRIB_DESCRIPTOR>(record, out);
    case ST4_PNT_RESULTS::c_recordType: return partsOf<ST4_PNT_RESULTS>(record, out);
    case ST4_APPLICATION::c_recordType: {
        auto* r = static_cast<ST4_APPLICATION*>(record);
        out[0] = {&r->usBlobLen2, &r->pBlob2};
        out[1] = {&r->usBlobLen, &r->pBlob};
        return 2;
    }
    case ST4_REXA_MEASUREMENT::c_recordType: return partsOf<ST4_REXA_MEASUREMENT>(record, out);
    case ST4_ATTRIB_INSTANCE::c_recordType: return partsOf<ST4_ATTRIB_INSTANCE>(record, out);
    case ST4_ATTACHMENT::c_recordType: return partsOf<ST4_ATTACHMENT>(record, out);
    default:
        return 0;
    }
}

}  // namespace

short ST4I_FreeBlobs(short handle, ST4_RECTYPE type, void* record, std::uint16_t noCheck)
{
    if (noCheck == 0) {
        const short rc = ST4I_CheckProjectHandle(handle);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    CallerPart caller[2] = {};
    const int count = record != nullptr ? callerParts(type, record, caller) : 0;
    if (count == 0) {
        return ST4_ERR_PARAMETER;
    }
    ManagedPart session[2] = {};
    int sessionCount = 0;
    managedParts(type, images(), session, sessionCount);
    short rc = ST4_OK;
    for (int i = 0; i < count; ++i) {
        // The session's image points at the same buffer unless it was read
        // into again since; it forgets it too.
        const int part = count == 2 ? 1 - i : i;
        if (*caller[i].data == nullptr || *caller[i].length == 0) {
            rc = ST4_ERR_INVALID_DATA;
            continue;
        }
        // The caller's structure may be the session's image itself: the
        // buffer is taken before the image forgets it. An image that holds
        // a later read's buffer by now keeps it.
        std::uint8_t* const buffer = *caller[i].data;
        if (session[part].data != nullptr && *session[part].data == buffer) {
            *session[part].data = nullptr;
        }
        std::free(buffer);
        *caller[i].data = nullptr;
        *caller[i].length = 0;
    }
    return rc;
}
