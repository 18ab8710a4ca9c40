/*
 * Gives callers of the record layer the structures they fill before an add and get back from a
 * read. Records point at one another by record number: a code instance, for example, holds the
 * numbers of its descriptor and of its owner. Nearly all are plain aggregates, whose copy
 * duplicates a pBlob pointer but not the bytes behind it; ST4_FEATURE manages its own buffers
 * instead. Its record part comes from the macro that also forms ST4_FEATUREDATA, which lets one
 * object be viewed as the other. The projection blocks at the end are no records but overlays for
 * a parameter area.
 */
#pragma once
// The record structures of the job database's record layer, one per record
// type. Each names its record type (c_recordType): the one place a structure
// and its type number are paired, for the layer and its callers alike. The
// first data member is always the record's own number (its key); a
// variable-length part travels as a 16-bit length followed by a pointer,
// which the caller owns after a read. Members are in memory order; the
// stored order is the schema's.
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include "GMP_GeometryBase.h"

#include <cstddef>
#include <cstdint>

// Only pointers and references to FeatureDataC and RefCountPtrC occur below, so declarations are
// enough here. Code that looks into a payload or calls GetGeometry needs the full definitions.
class FeatureDataC;
namespace GMP {
template <class T>
class RefCountPtrC;
}  // namespace GMP

struct ST4_SESSIONINFO {
    static constexpr ST4_RECTYPE c_recordType = 5;
    // The key is 16 bits wide here, while record numbers are 32 bits. An add that would receive
    // number 65536 is therefore refused with ST4_ERR_NO_MORE_KEYS, and a number the caller puts
    // here before an add is ignored.
    std::uint16_t usSessionNum;
    double dValue;
    float fValue;
    // Room for 96 characters and the closing zero. Text arrays need that zero inside the array: an
    // application whose identifier fills all its bytes is refused with ST4_ERR_INVALID_DATA.
    char szName[97];
    char szText1[97];
    char szText2[97];
};

struct ST4_PNTINFO {
    static constexpr ST4_RECTYPE c_recordType = 6;
    std::uint32_t ulPntNum;
    char szPointId[54];
    std::uint16_t usInfFlags;
};

// A coordinate keeps the offsets of its image as callers lay it out (168
// bytes; the point view joins the 60-byte point info to it at offset 64);
// reserved members stay zero.
struct ST4_COORD {
    static constexpr ST4_RECTYPE c_recordType = 7;
    std::uint32_t ulTPntNum;
    std::uint32_t ulAPntNum;
    std::uint32_t ulApplNum;
    std::uint16_t usAux1;
    // Bytes 14 and 15 would be padding before ulMdbRecNum at 16 in any case. As named members they
    // are zeroed and copied with the rest, which the language does not promise for padding.
    std::uint8_t aucReserved1[2];
    std::uint32_t ulMdbRecNum;
    char acMdbTag[4];
    std::uint32_t ulTPntStatus;
    std::uint8_t ucAux2;
    std::uint8_t ucQualityClass;
    std::uint8_t ucAux3;
    std::uint8_t ucReserved2;
    std::uint8_t ucAvgFlags;
    std::uint8_t ucReserved3;  // the averaging flags' high byte
    std::uint8_t ucAux4;
    std::uint8_t ucAux5;
    std::uint8_t ucInstrGroup;
    std::uint8_t aucReserved4[3];
    std::uint8_t ucCoordClass;
    std::uint8_t ucCoordSysKind;
    std::uint8_t ucHeightKind;
    std::uint8_t ucReserved5;
    std::uint16_t usAux6;
    std::uint8_t aucReserved6[2];
    double dTime;
    double dX;
    double dY;
    double dZ;
    float fAux7;
    std::uint8_t ucAux8;
    std::uint8_t ucAux9;
    std::uint8_t aucReserved7[2];
    double dAux10;
    double dAux11;
    double dAux12;
    std::uint8_t aucReserved8[8];
    std::uint8_t ucAux13;
    std::uint8_t aucReserved9[3];
    float afCofactors[7];
    std::uint8_t ucMainMarker;
    std::uint8_t aucReserved10[3];
    std::uint16_t usBlobLen;
    std::uint8_t aucReserved11[2];
    std::uint8_t* pBlob;
};
// The number takes 4 bytes and the id 54, so the flags start at 58 and the structure ends at 60.
// Changing the id's length breaks this and the joined view below.
static_assert(sizeof(ST4_PNTINFO) == 60 && offsetof(ST4_PNTINFO, usInfFlags) == 58);
static_assert(sizeof(ST4_COORD) == 168 && offsetof(ST4_COORD, ulMdbRecNum) == 16 &&
              offsetof(ST4_COORD, ucAvgFlags) == 32 && offsetof(ST4_COORD, ucCoordClass) == 40 &&
              offsetof(ST4_COORD, dTime) == 48 && offsetof(ST4_COORD, fAux7) == 80 &&
              offsetof(ST4_COORD, dAux10) == 88 && offsetof(ST4_COORD, ucAux13) == 120 &&
              offsetof(ST4_COORD, afCofactors) == 124 && offsetof(ST4_COORD, ucMainMarker) == 152 &&
              offsetof(ST4_COORD, usBlobLen) == 156 && offsetof(ST4_COORD, pBlob) == 160);

struct ST4_PNTCOORD {
    static constexpr ST4_RECTYPE c_recordType = 28;
    ST4_PNTINFO stPntInfo;
    // ST4_COORD holds doubles and so starts on a multiple of 8. The point info ends at 60, these
    // four bytes fill up to 64, and 64 + 168 gives the 232 bytes asserted below.
    std::uint8_t aucReserved[4];
    ST4_COORD stCoord;
};
static_assert(sizeof(ST4_PNTCOORD) == 232 && offsetof(ST4_PNTCOORD, stCoord) == 64);

// The same pair, in the same order, as ulMdbRecNum and acMdbTag in ST4_COORD. It has no
// c_recordType, as it is a reference and not a record of its own.
struct ST4_MDB_RECNUM {
    std::uint32_t ulMdbRecNum;
    char acMdbTag[4];
};

// The plain record part of a feature: ST4_FEATUREDATA holds it alone,
// ST4_FEATURE holds it first, followed by the payload (one layout for both).
#define ST4_FEATURE_RECORD_PART \
    std::uint32_t ulFeatNum;    \
    char szFeatId[49];          \
    std::uint32_t ulStatus;     \
    std::uint32_t ulApplNum;    \
    double dTime;               \
    double dTime2;              \
    std::uint8_t ucFeatType;    \
    std::uint8_t ucPntKind;     \
    std::uint32_t ulColor;      \
    std::uint16_t ausAttr[6];   \
    std::uint32_t ulRef1;       \
    std::uint32_t ulRef2;       \
    std::uint16_t usBlobLen;    \
    std::uint8_t* pBlob

// A new field of the record part goes into the macro, never into this structure alone, or
// ST4_FEATURE::record() would read the wrong bytes. A plain copy of this structure leaves two
// pBlob pointers to one buffer; the copies of ST4_FEATURE duplicate the bytes.
struct ST4_FEATUREDATA {
    ST4_FEATURE_RECORD_PART;
};

// A feature: the record part and the geometry payload it owns.
class ST4_FEATURE {
public:
    static constexpr ST4_RECTYPE c_recordType = 9;
    ST4_FEATURE_RECORD_PART;

    ST4_FEATURE();
    ST4_FEATURE(const ST4_FEATURE& other);
    // Moves trade record parts and payloads; no buffer gets a second owner.
    ST4_FEATURE(ST4_FEATURE&& other) noexcept;
    ~ST4_FEATURE();
    // Frees this record's variable part, then copies the other's record part
    // with a copy of its variable part, and its payload. Without memory for
    // the copies: std::bad_alloc, never a copy without its bytes.
    ST4_FEATURE& operator=(const ST4_FEATURE& other);
    ST4_FEATURE& operator=(const ST4_FEATUREDATA& other);
    ST4_FEATURE& operator=(ST4_FEATURE&& other) noexcept;

    // The pointer is borrowed: the feature keeps the payload, so the caller must not free it.
    const FeatureDataC* GetData() const { return pData; }
    // Type of the payload's geometry or stored stream; 0 for none.
    GMP::GeometryBaseC::TypeT GetGeometryType() const;
    std::int32_t GetClosestGeometryPart() const { return -1; }
    // Builds the geometry from the stored stream (once) and hands it out.
    short GetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry);
    // Shares `geometry` with the payload (null clears it); the stream is kept
    // until the feature is stored.
    short SetGeometry(const GMP::GeometryBaseC* geometry);

    // The record part alone.
    const ST4_FEATUREDATA& record() const { return *reinterpret_cast<const ST4_FEATUREDATA*>(this); }
    // Meant for access to single members. Assigning a whole ST4_FEATUREDATA through this reference
    // runs the plain member copy, which drops the old pBlob without freeing it and makes two
    // records share the new one; the assignment operator of ST4_FEATURE taking an ST4_FEATUREDATA
    // is the way to do that.
    ST4_FEATUREDATA& record() { return *reinterpret_cast<ST4_FEATUREDATA*>(this); }

    // Has to stay behind the record part. record() reads the object from its first byte, so a data
    // member or a virtual function that moved ulFeatNum away from offset 0 would break the cast.
    FeatureDataC* pData;

private:
    void copyRecordPart(const ST4_FEATUREDATA& other);
};

// Both ends must be stored first: adding a relation with parent 1 and child 2 while neither
// feature exists answers ST4_ERR_RELATION.
struct ST4_FEATURERELATION {
    static constexpr ST4_RECTYPE c_recordType = 11;
    std::uint32_t ulRelNum;
    std::uint32_t ulParentNum;
    std::uint32_t ulChildNum;
    std::uint32_t ulChildSeq;
    std::uint32_t ulRoles;
    std::uint16_t usBlobLen;
    std::uint8_t* pBlob;
};

struct ST4_FEATURE_RESULTS {
    static constexpr ST4_RECTYPE c_recordType = 12;
    std::uint32_t ulFeatResNum;
    std::uint32_t ulApplNum;
    std::uint32_t ulFeatNum;
    std::uint32_t ulSequence;
    std::uint16_t usFlags;
    double dTime;
    char szRole[17];
    std::uint16_t usBlobLen;
    std::uint8_t* pBlob;
};

// The stored key text is the flag as a digit followed by the name, so flag 3 and "Trees" are filed
// as "3Trees". Groups, code descriptors and attribute descriptors share one file and thus one
// range of record numbers.
struct ST4_CODEGROUP {
    static constexpr ST4_RECTYPE c_recordType = 14;
    std::uint32_t ulGroupNum;
    char szGroupName[97];
    std::uint8_t ucGroupFlag;
};

// A code is unique by szCodeId together with ucIntendedUse, so "TREE" may exist once with use 1
// and once with use 2. ulShortcut must be unique too, except for 2147483647, which stands for no
// number. ulGroupNum 0 means no group; another value must name a stored group.
struct ST4_CODE_DESCRIPTOR {
    static constexpr ST4_RECTYPE c_recordType = 15;
    std::uint32_t ulCodeDescrNum;
    std::uint32_t ulGroupNum;
    std::uint32_t ulShortcut;
    double dModifyTime;
    double dUsageTime;
    std::uint8_t ucIntendedUse;
    std::uint16_t usAttr0;
    char szCodeId[49];
    char szDescription[97];
    std::uint32_t ulAttr1;
    std::uint16_t ausAttr[6];
    std::uint32_t ulAttr7;
};

struct ST4_ATTRIB_DESCRIPTOR {
    static constexpr ST4_RECTYPE c_recordType = 17;
    std::uint32_t ulAttrDescrNum;
    std::uint32_t ulCodeDescrNum;
    char szAttrName[97];
    std::uint16_t usFlags;
    std::uint16_t usBlobLen;
    std::uint8_t* pBlob;
};

// A project holds at most one of these, while the global store (handle 0) takes any number. A
// reference of 0 names nothing; ulRef1 is checked against the stored ellipsoids, so 3 without an
// ellipsoid 3 gives ST4_ERR_RELATION.
struct ST4_TRFSET {
    static constexpr ST4_RECTYPE c_recordType = 20;
    std::uint32_t ulTrfSetNum;
    char szName[97];
    double dTime;
    std::uint8_t ucAttr1;
    std::uint8_t ucAttr2;
    std::uint8_t ucAttr3;
    std::uint32_t ulRef1;
    std::uint32_t ulRef2;
    std::uint32_t ulRef3;
    std::uint32_t ulRef4;
    std::uint32_t ulRef5;
    std::uint8_t ucAttr4;
    std::uint32_t ulRef6;
    std::uint32_t ulRef7;
};

struct ST4_TRANSFORM {
    static constexpr ST4_RECTYPE c_recordType = 21;
    std::uint32_t ulTrfNum;
    double dTime;
    std::uint8_t ucKind;
    std::uint8_t ucAttr;
    char szName[97];
    // szName ends at byte 115, and an array of bytes would follow right there. The alignment moves
    // it to 120, so that doubles can be read in place. What it holds depends on ucKind: for kind 5
    // it starts with the 32-bit numbers of the transformations it is composed of, which must
    // exist.
    alignas(8) std::uint8_t abParams[128];
};

struct ST4_MAPPRJ {
    static constexpr ST4_RECTYPE c_recordType = 22;
    std::uint32_t ulPrjNum;
    double dTime;
    std::uint8_t ucKind;
    std::uint8_t ucAttr;
    char szName[97];
    // Overlaid by one of the parameter blocks at the end of this header, chosen by ucKind. 56
    // bytes are exactly the size of the largest ones, ST4_OBLIQUEMERCATOR and ST4_RSO: six
    // doubles, then flag bytes padded to the next multiple of 8. A longer block needs a larger
    // array here.
    alignas(8) std::uint8_t abParams[56];
};

struct ST4_REFELLIPS {
    static constexpr ST4_RECTYPE c_recordType = 23;
    std::uint32_t ulEllipsNum;
    double dTime;
    std::uint8_t ucAttr;
    char szName[97];
    double dValue1;
    double dValue2;
};

struct ST4_GEOIDMODEL {
    static constexpr ST4_RECTYPE c_recordType = 32;
    std::uint32_t ulGeoidNum;
    double dTime;
    std::uint8_t ucAttr1;
    std::uint8_t ucAttr2;
    std::uint8_t ucAttr3;
    char szName[97];
    char szFileName[241];
};

struct ST4_FREECODE {
    static constexpr ST4_RECTYPE c_recordType = 33;
    std::uint32_t ulFreeCodeNum;
    std::uint32_t ulApplNum;
    double dTime;
};

// Both points of a pair are held by value, with identifier and coordinates, and not by point
// number. Only ulTrfNum refers to another record, and that transformation must be stored before
// the pair is added.
struct ST4_TRF_CONTROL {
    static constexpr ST4_RECTYPE c_recordType = 36;
    std::uint32_t ulRecId;
    std::uint32_t ulTrfNum;
    std::uint8_t ucFlags;
    char szSrcPointId[49];
    std::uint8_t aucSrcAttr[4];
    double adSrcXYZ[3];
    float fSrcValue;
    std::uint8_t ucSrcAttr5;
    std::uint8_t ucSrcAttr6;
    float afSrcCofactors[7];
    char szDstPointId[49];
    std::uint8_t aucDstAttr[4];
    double adDstXYZ[3];
    float fDstValue;
    std::uint8_t ucDstAttr5;
    std::uint8_t ucDstAttr6;
    float afDstCofactors[7];
    double adResidXYZ[3];
};

struct ST4_TESSEL {
    static constexpr ST4_RECTYPE c_recordType = 40;
    std::uint32_t ulTesselNum;
    double dTime;
    char szName[97];
    char szFileName1[241];
    char szFileName2[241];
    std::uint8_t ucAttr;
};

// Point results and vectors keep the offsets and sizes of their images as
// callers lay them out; reserved members stay zero.
struct ST4_PNT_RESULTS {
    static constexpr ST4_RECTYPE c_recordType = 41;
    std::uint32_t ulPntResNum;
    std::uint32_t ulApplNum;
    std::uint32_t ulTPntNum;
    std::uint32_t ulSequence;
    std::uint16_t usFlags;
    double dTime;
    char szRole[17];
    std::uint8_t aucReserved[3];
    std::uint16_t usBlobLen;
    std::uint8_t* pBlob;
};
static_assert(sizeof(ST4_PNT_RESULTS) == 64 && offsetof(ST4_PNT_RESULTS, usBlobLen) == 52 &&
              offsetof(ST4_PNT_RESULTS, pBlob) == 56);

// The one record here with two variable parts, each with its own length; after a read the caller
// owns both buffers. ulInfo is 0 or the number of a stored instrument, and an unknown number such
// as 99 is refused with ST4_ERR_RELATION.
struct ST4_APPLICATION {
    static constexpr ST4_RECTYPE c_recordType = 42;
    std::uint32_t ulApplNum;
    std::uint32_t ulInfo;
    std::uint32_t ulSet;
    char szApplId[97];
    std::uint32_t ulInfFlags;
    std::uint8_t ucDomainKind;
    std::uint32_t ulType;
    std::uint32_t ulObjStatus;
    std::uint32_t ulAttr5;
    double dCreateTime;
    double dModifyTime;
    std::uint16_t usBlobLen;
    std::uint8_t* pBlob;
    std::uint16_t usBlobLen2;
    std::uint8_t* pBlob2;
};

// ulAttr3 names a coordinate, and an add whose coordinate is not stored is refused with
// ST4_ERR_RELATION.
struct ST4_VECTOR {
    static constexpr ST4_RECTYPE c_recordType = 43;
    std::uint32_t ulVecNum;
    char szVectorId[49];
    std::uint8_t ucAttr1;
    double dAttr2;
    std::uint32_t ulAttr3;
    std::uint8_t ucAttr4;
    std::uint32_t ulAttr5;
    std::uint32_t ulReserved;
    std::uint8_t ucHDistMode;
    double dHorizDist;
    std::uint8_t ucAttr8;
    double dAttr9;
    std::uint8_t ucAttr10;
    float fAttr11;
    double dAttr12;
    float afAttr13[3];
    double dAttr16;
};
static_assert(sizeof(ST4_VECTOR) == 152 && offsetof(ST4_VECTOR, ucHDistMode) == 80 &&
              offsetof(ST4_VECTOR, fAttr11) == 116 && offsetof(ST4_VECTOR, dAttr16) == 144);

struct ST4_REXA_CORRECTION {
    static constexpr ST4_RECTYPE c_recordType = 44;
    std::uint32_t ulSetNum;
    std::uint16_t usAttr;
    double dCreateTime;
    double dValue1;
    double dRefRadius;
    double dValue3;
    double dValue4;
    double dDryTemp;
    double dValue6;
    double dValue7;
    double dValue8;
    float fAtmosPpm;
    float afValues[3];
};

struct ST4_INSTRUMENT_INFO {
    static constexpr ST4_RECTYPE c_recordType = 45;
    std::uint32_t ulInfNum;
    std::uint32_t ulAttr1;
    std::uint8_t ucInstrGroup;
    char szInstrId[49];
    char szInstrType[17];
    char szText1[17];
    char szText2[17];
    std::uint32_t ulSysVersion;
    char szText3[17];
    float fAngleAccuracy;
    std::uint32_t ulAttr2;
    std::uint32_t ulAttr3;
    std::uint32_t ulAttr4;
};

// References are signed here though the numbers they name are unsigned, so callers cast. A setup
// needs its station as well as its instrument: with a valid lInfNum but lTPntNum 0 the add answers
// ST4_ERR_RELATION.
struct ST4_INSTRUMENT_SETUP {
    static constexpr ST4_RECTYPE c_recordType = 46;
    std::uint32_t ulSetupNum;
    std::int32_t lInfNum;
    std::int32_t lTPntNum;
    std::int32_t lAttr1;
    std::int32_t lAttr2;
    std::uint8_t ucAttr3;
    std::uint8_t ucSetupState;
    double dCreateTime;
    double dValue1;
    double dOrientCorr;
    std::uint8_t ucOrientCorrState;
    double dValue2;
    std::uint8_t ucAttr4;
    double dValue3;
    double dValue4;
    float fValue5;
    std::uint8_t ucAttr5;
    float fValue6;
    float fValue7;
};

// The instrument is mandatory: lInfNum 0 is refused just as an unknown number is.
struct ST4_REXA_CALIBRATION {
    static constexpr ST4_RECTYPE c_recordType = 47;
    std::uint32_t ulCalNum;
    std::int32_t lInfNum;
    double dCreateTime;
    double dValue1;
    double dValue2;
    double dVtIdxErr;
    double dValue4;
    double dTiltAxErr;
    double dValue6;
    double dValue7;
};

struct ST4_REXA_MEASUREMENT {
    static constexpr ST4_RECTYPE c_recordType = 48;
    std::uint32_t ulMeasNum;
    std::uint32_t ulApplNum;
    std::uint32_t ulSetupNum;
    std::uint32_t ulCorrNum;
    std::uint32_t ulCalNum;
    std::uint32_t ulTPntNum;
    std::uint32_t ulState;
    double dTime;
    double dValue1;
    double dValue2;
    std::uint8_t ucAttr3;
    double dValue4;
    std::uint8_t ucAttr5;
    double dValue6;
    std::uint8_t ucAttr7;
    double dValue8;
    float fValue9;
    std::uint8_t ucAttr10;
    float fValue11;
    double dValue12;
    double dValue13;
    double dValue14;
    std::uint8_t ucAttr15;
    double dValue16;
    double dValue17;
    float fValue18;
    float fValue19;
    float fValue20;
    float fValue21;
    std::uint8_t ucAttr22;
    char szText[49];
    std::uint8_t ucMpuMode;
    std::uint8_t ucDisMode;
    std::uint8_t ucEdmMode;
    std::uint8_t ucAtrMode;
    std::uint16_t usAttr23;
    float fValue24;
    std::uint16_t usBlobLen;
    std::uint8_t* pBlob;
};

// The owner is the pair of ucOwnerType and ulOwnerNum, since the number alone does not tell which
// type it belongs to. For type 1 the owning point must exist; for type 4 the number is taken
// unchecked. The same owner and code a second time give ST4_ERR_DUPLICATE.
struct ST4_CODE_INSTANCE {
    static constexpr ST4_RECTYPE c_recordType = 49;
    std::uint32_t ulCodeInstNum;
    std::uint8_t ucOwnerType;
    std::uint8_t ucFlags;
    std::uint32_t ulOwnerNum;
    std::uint32_t ulCodeDescrNum;
    double dEditTime;
};

struct ST4_ATTRIB_INSTANCE {
    static constexpr ST4_RECTYPE c_recordType = 50;
    std::uint32_t ulAttrInstNum;
    std::uint32_t ulCodeInstNum;
    std::uint32_t ulAttrDescrNum;
    std::uint16_t usBlobLen;
    std::uint8_t* pBlob;
};

struct ST4_ROAD_STATIONING {
    static constexpr ST4_RECTYPE c_recordType = 52;
    std::uint32_t ulStatNum;
    std::uint32_t ulCLineNum;
    std::uint32_t ulPLineNum;
    std::uint32_t ulSegNum;
    std::uint16_t usScope;
    std::int32_t lStation;
    std::int32_t lAttr;
};

// ulCLineNum must name a stored line, or the add is refused with ST4_ERR_RELATION.
struct ST4_ROAD_STATION_EQUATION {
    static constexpr ST4_RECTYPE c_recordType = 53;
    std::uint32_t ulStatNum;
    std::uint32_t ulCLineNum;
    std::uint16_t usScope;
    std::int32_t lStationBack;
    std::int32_t lStationAhead;
};

struct ST4_GPS_REFERENCESTATION {
    static constexpr ST4_RECTYPE c_recordType = 54;
    std::uint32_t ulRefStatNum;
    std::uint32_t ulAttr1;
    std::uint16_t usAttr2;
    std::uint8_t ucAttr3;
    std::uint16_t usStationId;
    std::uint8_t aucAttr4[3];
    double adXYZ[3];
    std::uint8_t ucAttr5;
    float fValue6;
    float fValue7;
    char szText[91];
    std::uint8_t ucAttr8;
    std::uint8_t ucAttr9;
};

struct ST4_ATTACHMENT {
    static constexpr ST4_RECTYPE c_recordType = 55;
    std::uint32_t ulRecNum;
    char szFileName[241];
    char szIdentifier[49];
    std::uint8_t ucKind;
    std::uint16_t usBlobLen;
    std::uint8_t* pBlob;
};

// Parameter blocks of the map projection kinds, at the start of
// ST4_MAPPRJ::abParams (kinds 1 to 11); angles and lengths as stored.
struct ST4_TMP {  // 1
    double dFalseE;
    double dFalseN;
    double dPhi0;
    double dLambda0;
    double dScale0;
    double dZoneWidth;
};

// Covers only the first 4 of the 56 parameter bytes.
struct ST4_UTM {  // 2
    std::uint16_t usZone;
    std::uint8_t ucHemisphere;
};

struct ST4_LAMBERT_ONE {  // 3
    double dFalseE;
    double dFalseN;
    double dPhi0;
    double dLambda0;
    double dPhi;
    double dScale;
};

struct ST4_CUST {  // 4
    std::uint16_t usCustKind;
};

struct ST4_OBLIQUEMERCATOR {  // 5
    double dFalseE;
    double dFalseN;
    double dPhi0;
    double dLambda0;
    double dAngle;
    double dScale;
    std::uint8_t ucAngleChoice;
};

struct ST4_CASSINISOLDNER {  // 6
    double dFalseE;
    double dFalseN;
    double dPhi0;
    double dLambda0;
};

// Has no dPhi0, so dLambda0 stands at offset 16, where most of the other blocks keep dPhi0. Read
// it through this type and not through a neighbour's.
struct ST4_MERCATOR {  // 7
    double dFalseE;
    double dFalseN;
    double dLambda0;
};

// The double at offset 40 is dPhi2 here but dScale in ST4_LAMBERT_ONE, so blocks 3 and 8 are not
// interchangeable although both are 48 bytes long.
struct ST4_LAMBERT_TWO {  // 8
    double dFalseE;
    double dFalseN;
    double dPhi0;
    double dLambda0;
    double dPhi1;
    double dPhi2;
};

struct ST4_POLARSTEREOGRAPHIC {  // 9
    double dFalseE;
    double dFalseN;
    double dPhi0;
    double dLambda0;
    double dScale;
};

// Matches ST4_OBLIQUEMERCATOR up to dScale; then byte 48 is ucRectify here and ucAngleChoice
// there.
struct ST4_RSO {  // 10
    double dFalseE;
    double dFalseN;
    double dPhi0;
    double dLambda0;
    double dAngle;
    double dScale;
    std::uint8_t ucRectify;
    std::uint8_t ucAngleChoice;
};

struct ST4_DOUBLESTEREOGRAPHIC {  // 11
    double dFalseE;
    double dFalseN;
    double dPhi0;
    double dLambda0;
    double dScale;
};
