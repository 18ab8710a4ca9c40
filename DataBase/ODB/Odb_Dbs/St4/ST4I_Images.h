#pragma once
// Record images: the memory of a session that the schema's field lists
// point into. Most types keep their structure as it is, followed by the
// extension part where the type has one; points, the code-list types,
// control point pairs and session information keep images of their own.
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstdint>

// A stored part that belongs to no structure, kept through rewrites.
struct ST4I_EXTENSION {
    std::uint16_t usLen;
    std::uint8_t* pData;
};

template <typename Record>
struct ST4I_WITHEXT {
    Record rec;
    ST4I_EXTENSION ext;
};

struct ST4I_SESSIONINFOIMAGE {
    ST4_SESSIONINFO rec;
    std::uint32_t ulPointCount;  // coordinates that belong to the session
    std::uint16_t usValue;
};

// One stored point record: the point info and one coordinate.
struct ST4I_POINTIMAGE {
    std::uint32_t ulPntNum;
    char szKey[54];  // point id, newline, quality class, newline, coordinate class
    std::uint16_t usInfFlags;
    std::uint32_t ulTPntNum;
    std::uint32_t ulAPntNum;
    std::uint16_t usImageValue;
    std::uint32_t ulApplNum;
    std::uint16_t usAux1;
    std::uint16_t usAux6;
    double dTime;
    std::uint32_t ulTPntStatus;
    std::uint8_t ucAux2;
    std::uint8_t ucQualityClass;
    std::uint8_t ucAvgFlags;
    std::uint8_t ucInstrGroup;
    std::uint8_t ucAux4;
    std::uint8_t ucCoordClass;
    std::uint8_t ucCoordSysKind;
    std::uint8_t ucHeightKind;
    double dX;
    double dY;
    double dZ;
    float fAux7;
    std::uint8_t ucAux8;
    std::uint8_t ucAux13;
    float afCofactors[7];
    std::uint8_t ucAux3;
    std::uint8_t ucAux5;
    std::uint32_t ulMdbRecNum;
    char acMdbTag[5];
    std::uint8_t ucAux9;
    double dAux10;
    double dAux11;
    double dAux12;
    std::uint16_t usBlobLen;
    std::uint8_t* pBlob;
    ST4I_EXTENSION ext;
};

struct ST4I_CODEGROUPIMAGE {
    ST4_CODEGROUP rec;
    char szKey[107];
    ST4I_EXTENSION ext;
};

struct ST4I_CODEDESCRIPTORIMAGE {
    ST4_CODE_DESCRIPTOR rec;
    std::uint32_t ulImageValue;
    char szKey[107];
    std::uint8_t ucAfterKey;  // 0 whenever filled from a structure
    ST4I_EXTENSION ext;
};

struct ST4I_ATTRIBDESCRIPTORIMAGE {
    ST4_ATTRIB_DESCRIPTOR rec;
    char szKey[107];
    ST4I_EXTENSION ext;
};

struct ST4I_TRFCONTROLIMAGE {
    ST4_TRF_CONTROL rec;
    char szKey[107];  // ulTrfNum in decimal
    ST4I_EXTENSION ext;
};

// The release table's entry of one record type.
struct ST4I_RELEASEENTRY {
    static constexpr ST4_RECTYPE c_recordType = 80;
    std::uint32_t ulRecNum;
    std::uint32_t ulRecType;
    std::uint8_t ucMajor;
    std::uint8_t ucMinor;
    std::uint8_t aucReserved[4];
    ST4I_EXTENSION ext;
};

// Every record image of a session.
struct ST4I_IMAGES {
    ST4I_SESSIONINFOIMAGE sessionInfo;           // 5
    ST4I_POINTIMAGE point;                       // 6, 7, 28
    ST4_FEATURE feature;                         // 9
    ST4_FEATURERELATION featureRelation;         // 11
    ST4_FEATURE_RESULTS featureResults;          // 12
    ST4I_CODEGROUPIMAGE codeGroup;               // 14
    ST4I_CODEDESCRIPTORIMAGE codeDescriptor;     // 15
    ST4I_ATTRIBDESCRIPTORIMAGE attribDescriptor; // 17
    ST4I_WITHEXT<ST4_TRFSET> trfSet;             // 20
    ST4_TRANSFORM transform;                     // 21
    ST4_MAPPRJ mapProjection;                    // 22
    ST4_REFELLIPS ellipsoid;                     // 23
    ST4_GEOIDMODEL geoidModel;                   // 32
    ST4_FREECODE freeCode;                       // 33
    ST4I_TRFCONTROLIMAGE trfControl;             // 36
    ST4_TESSEL tessel;                           // 40
    ST4I_WITHEXT<ST4_PNT_RESULTS> pointResults;  // 41
    ST4I_WITHEXT<ST4_APPLICATION> application;   // 42
    ST4_VECTOR vector;                           // 43
    ST4I_WITHEXT<ST4_REXA_CORRECTION> correction;      // 44
    ST4I_WITHEXT<ST4_INSTRUMENT_INFO> instrumentInfo;  // 45
    ST4I_WITHEXT<ST4_INSTRUMENT_SETUP> instrumentSetup;  // 46
    ST4I_WITHEXT<ST4_REXA_CALIBRATION> calibration;      // 47
    ST4I_WITHEXT<ST4_REXA_MEASUREMENT> measurement;      // 48
    ST4_CODE_INSTANCE codeInstance;              // 49
    ST4_ATTRIB_INSTANCE attribInstance;          // 50
    ST4I_WITHEXT<ST4_ROAD_STATIONING> stationing;        // 52
    ST4_ROAD_STATION_EQUATION stationEquation;   // 53
    ST4I_WITHEXT<ST4_GPS_REFERENCESTATION> referenceStation;  // 54
    ST4_ATTACHMENT attachment;                   // 55
    ST4I_RELEASEENTRY releaseEntry;              // 80
};
