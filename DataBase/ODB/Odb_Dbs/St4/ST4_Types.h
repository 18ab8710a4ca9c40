#pragma once
// Values and records of the job database's record layer that its callers
// see: result codes, the project record, release records, dates and the
// enumerations of the exported functions.
//
// Project records and every stored layout are little-endian with the widths
// given here; these structures are the in-memory forms, never written to a
// file as they stand.
#include <cstddef>
#include <cstdint>

// Result codes of every exported function (16-bit, 0 is success).
constexpr short ST4_OK = 0;
constexpr short ST4_ERR_NOT_IMPLEMENTED = 5;
constexpr short ST4_ERR_CREATE = 3328;
constexpr short ST4_ERR_NOT_OPEN = 3329;
constexpr short ST4_ERR_ALREADY_OPEN = 3330;
constexpr short ST4_ERR_NOT_FOUND_DB = 3331;
constexpr short ST4_ERR_EXISTS = 3332;
constexpr short ST4_ERR_EMPTY = 3333;
constexpr short ST4_ERR_INVALID_DATA = 3334;
constexpr short ST4_ERR_BAD_STRING = 3335;
constexpr short ST4_ERR_BAD_INDEX = 3336;
constexpr short ST4_ERR_INVALID_KEY = 3337;
constexpr short ST4_ERR_INIT_MODE = 3338;
constexpr short ST4_ERR_RANGE = 3339;
constexpr short ST4_ERR_DUPLICATE = 3340;
constexpr short ST4_ERR_INCOMPLETE = 3341;
constexpr short ST4_ERR_INVALID_ID = 3342;
constexpr short ST4_ERR_PATH = 3343;
constexpr short ST4_ERR_LOCK = 3344;
constexpr short ST4_ERR_NO_DATA = 3346;
constexpr short ST4_ERR_NOT_FOUND = 3347;
constexpr short ST4_ERR_DISK_FULL = 3348;
constexpr short ST4_ERR_CLOSE = 3349;
constexpr short ST4_ERR_RELATION = 3350;
constexpr short ST4_ERR_NULL = 3351;
constexpr short ST4_ERR_FORMAT = 3352;
constexpr short ST4_ERR_PARAMETER = 3353;
constexpr short ST4_ERR_MEMORY = 3354;
constexpr short ST4_ERR_NOT_INITIALISED = 3356;
constexpr short ST4_ERR_QUALITY = 3362;
constexpr short ST4_ERR_ACCESS_DENIED = 3363;
constexpr short ST4_ERR_NO_DEVICE = 3364;
// Not the record layer's own: a scan in slices that its caller's abort
// tester stopped between two slices.
constexpr short ST4_ERR_ABORTED = 3365;
constexpr short ST4_ERR_NO_MORE_KEYS = 3367;
constexpr short ST4_ERR_BUDGET = 3368;
constexpr short ST4_ERR_MEANING = 3369;
// A close (ST4_Close, ST4_CloseAllPrjFiles) met a job transaction that could
// never commit: it was taken back in every file, its changes are gone.
constexpr short ST4_ERR_TAKEN_BACK = 3370;

enum INIT_MODE : int { ST4_INIT_DEFAULT = 0 }; // any int: a caller's other mode is refused, not undefined

// Mode in which the record files of an opened project are opened.
enum ST4_OPENMODE { ST4_OPEN_EXCLUSIVE = 'E', ST4_OPEN_SHARED = 'S' };

// Write-through level of a project's files.
enum ST4_SECLEVEL { ST4_SECLEVEL_HIGH = 0, ST4_SECLEVEL_MEDIUM = 1, ST4_SECLEVEL_LOW = 2 };

// Release kinds.
enum ST4_DBTYPE {
    ST4_DBTYPE_CONTROLFILE = 0,
    ST4_DBTYPE_PROJECT = 1,
    ST4_DBTYPE_CODELIST = 5,
    ST4_DBTYPE_TRFSET = 6,
    ST4_DBTYPE_CODELISTFILE = 7,
    ST4_DBTYPE_GLOBALTRFSET = 8,
};

// Key types and comparisons of the find functions, and read steps.
// Each key type names the field(s) one index of a type's file is built on,
// the record number (index 19) or an area of a quad tree (index 9).
enum ST4_KEYTYPE {
    ST4_KEY_NUMBER = 0,
    ST4_KEY_FILENAME = 1,
    ST4_KEY_SESSION_NAME = 4,
    ST4_KEY_SESSION_NUMBER = 5,
    ST4_KEY_POINT_ID = 6,
    ST4_KEY_POINT_NUMBER = 7,
    ST4_KEY_AREA = 8,
    ST4_KEY_CODEGROUP_NUMBER = 20,
    ST4_KEY_CODEGROUP_NAME = 21,
    ST4_KEY_CODEDESCR_NUMBER = 22,
    ST4_KEY_CODEDESCR_CODE = 23,
    ST4_KEY_CODEDESCR_DESCRIPTION = 24,
    ST4_KEY_CODEDESCR_USAGE_TIME = 25,
    ST4_KEY_CODEDESCR_SHORTCUT = 26,
    ST4_KEY_ELLIPSOID_NUMBER = 27,
    ST4_KEY_ELLIPSOID_NAME = 28,
    ST4_KEY_ELLIPSOID_NAME_TIME = 29,
    ST4_KEY_MAPPRJ_NUMBER = 30,
    ST4_KEY_MAPPRJ_NAME = 31,
    ST4_KEY_MAPPRJ_NAME_TIME = 32,
    ST4_KEY_TRF_NUMBER = 33,
    ST4_KEY_TRF_NAME = 34,
    ST4_KEY_TRF_NAME_TIME = 35,
    ST4_KEY_TRFSET_NUMBER = 36,
    ST4_KEY_TRFSET_NAME = 37,
    ST4_KEY_TRFSET_NAME_TIME = 38,
    ST4_KEY_POINT_TIME = 41,
    ST4_KEY_FREECODE_NUMBER = 47,
    ST4_KEY_FREECODE_TIME = 48,
    ST4_KEY_FREECODE_APPL_TIME = 49,
    ST4_KEY_GEOID_NUMBER = 52,
    ST4_KEY_GEOID_NAME = 53,
    ST4_KEY_TRFCONTROL_NUMBER = 54,
    ST4_KEY_TESSEL_NUMBER = 57,
    ST4_KEY_TESSEL_NAME = 58,
    ST4_KEY_APPL_NUMBER = 59,
    ST4_KEY_APPL_TYPE = 60,
    ST4_KEY_APPL_CREATION_TIME = 61,
    ST4_KEY_PNTRES_NUMBER = 62,
    ST4_KEY_PNTRES_POINT = 63,
    ST4_KEY_PNTRES_APPL_ROLE = 64,
    ST4_KEY_VECTOR_NUMBER = 65,
    ST4_KEY_VECTOR_ID = 66,
    ST4_KEY_REXACORR_NUMBER = 67,
    ST4_KEY_INSTRINFO_NUMBER = 69,
    ST4_KEY_INSTRSETUP_NUMBER = 70,
    ST4_KEY_REXACALIB_NUMBER = 71,
    ST4_KEY_REXAMEAS_NUMBER = 72,
    ST4_KEY_REXAMEAS_POINT = 73,
    ST4_KEY_APPL_TIME = 74,
    ST4_KEY_CODEINST_NUMBER = 80,
    ST4_KEY_CODEINST_DESCR = 81,
    ST4_KEY_CODEINST_OWNER = 82,
    ST4_KEY_CODEINST_EDIT_TIME = 83,
    ST4_KEY_ATTRDESCR_NUMBER = 90,
    ST4_KEY_ATTRDESCR_CODEDESCR = 91,
    ST4_KEY_ATTRINST_NUMBER = 100,
    ST4_KEY_ATTRINST_CODEINST = 101,
    ST4_KEY_CODEDESCR_GROUP = 110,
    ST4_KEY_FEATURE_NUMBER = 120,
    ST4_KEY_FEATURE_ID = 121,
    ST4_KEY_FEATURE_TIME = 122,
    ST4_KEY_FEATURE_TIME2 = 123,
    ST4_KEY_FEATURE_APPL_TIME = 124,
    ST4_KEY_FEATURE_TYPE_ID = 125,
    ST4_KEY_FEATURE_REL_NUMBER = 126,
    ST4_KEY_FEATURE_REL_CHILD = 127,
    ST4_KEY_FEATURE_REL_PARENT_SEQUENCE = 128,
    ST4_KEY_FEATURE_RES_NUMBER = 130,
    ST4_KEY_FEATURE_RES_FEATURE = 131,
    ST4_KEY_FEATURE_RES_APPL_ROLE = 132,
    ST4_KEY_ROADSTAT_NUMBER = 135,
    ST4_KEY_ROADSTAT_LINE_STATION = 136,
    ST4_KEY_ROADSTAT_LINE_SEGMENT = 137,
    ST4_KEY_ROADEQ_NUMBER = 140,
    ST4_KEY_ROADEQ_CLINE = 141,
    ST4_KEY_REFSTATION_NUMBER = 150,
    ST4_KEY_REFSTATION_ID = 151,
    ST4_KEY_ATTACH_NUMBER = 160,
    ST4_KEY_ATTACH_IDENTIFIER = 161,
};
enum ST4_COMPTYPE { ST4_COMP_EQUAL = 1, ST4_COMP_GREATER = 2, ST4_COMP_GREATER_EQUAL = 3, ST4_COMP_LESS = 4,
                    ST4_COMP_LESS_EQUAL = 5 };
enum ST4_SEQUENCE { ST4_SEQ_CURRENT = 0, ST4_SEQ_NEXT = 1, ST4_SEQ_PREVIOUS = 2, ST4_SEQ_FIRST = 3,
                    ST4_SEQ_LAST = 4 };

// Record type numbers (1..80 are valid; those without a structure answer 5).
using ST4_RECTYPE = int;

// The place of an iteration, owned by the caller: the record it stands on
// (0: none) and the index it steps on (19: record numbers; 9 for points and
// features: an area iteration, whose recordNumber is then the entry of the
// session's spatial queries that holds it).
struct ST4_ITERATORSTATE {
    std::uint32_t recordNumber;
    std::uint16_t indexNumber;
};

// A release (version) record, 40 bytes.
struct _ST4_RELEASE {
    std::uint8_t ucFormatVersion;
    std::uint8_t ucFormatRevision;
    std::uint8_t ucMeaningVersion;
    std::uint8_t ucMeaningRevision;
    std::uint8_t aucReserved1[4];
    std::uint8_t aucReserved2[8];
    char szReleaseDate[24];
};
static_assert(sizeof(_ST4_RELEASE) == 40);

// Calendar date and time.
struct _IDX_DATIME {
    std::uint16_t usYear;
    std::uint16_t usMonth;
    std::uint16_t usDay;
    std::uint16_t usHour;
    std::uint16_t usMinute;
    std::uint16_t usSecond;
    std::uint16_t usHundredths;
};

// One corner of an initial rectangle of a project.
struct ST4_RECTCORNER {
    double dX;
    double dY;
    double dZ;
    std::uint32_t ulValue;
    std::uint8_t ucValue;
};

// An initial rectangle: the three coordinate-system bytes and two corners.
struct ST4_RECTBLOCK {
    std::uint8_t aucCoordSys[3];
    ST4_RECTCORNER stCorner1;
    ST4_RECTCORNER stCorner2;
};

// The control record of a project. Everything up to usFormatMismatch is the
// caller's part; the tail from dLastUpdate on belongs to the layer. Its
// record type is the project list's.
struct ST4_PROJECT {
    static constexpr ST4_RECTYPE c_recordType = 2;
    std::uint16_t usProjectNum;
    std::uint16_t usStatusFlag;
    std::uint16_t usKind;
    std::uint16_t usSubKind;
    char szName[97];
    char szComment[193];
    char szCreator[97];
    char szFieldParty[97];
    char szClient[97];
    char szStreet[97];
    char szMapReference[97];
    std::uint16_t usTrfSetRef;
    float fTimeZone;
    std::uint8_t ucLeapSeconds;
    std::uint8_t ucAveragingMode;
    std::uint8_t ucDatumForAveraging;
    float fAvgLimitPos;
    float fAvgLimitHgt;
    float fAbsDiffLimitEasting;
    float fAbsDiffLimitNorthing;
    float fAbsDiffLimitHeight;
    float fAbsDiffLimitCartesianX;
    float fAbsDiffLimitCartesianY;
    float fAbsDiffLimitCartesianZ;
    double dIntersectionCircle;
    std::int32_t lCodeDescriptorSorting;
    char szCodelistName[97];
    double dCreationTime;
    char szFileName[68];
    std::uint32_t ulCodelistManagerTemplateId;
    std::uint32_t ulReserved;
    ST4_RECTBLOCK stRectWGS84;
    ST4_RECTBLOCK stRectLocal;
    ST4_RECTBLOCK stRectLocal2;
    std::uint16_t usMeaningMismatch;
    std::uint16_t usFormatMismatch;
    // Tail.
    double dLastUpdate;
    std::uint8_t aucSlotState[50];
    std::int32_t alQuadTreeDescId[5];
};

// Bytes of the caller's part of ST4_PROJECT.
constexpr std::size_t ST4_PROJECT_CALLER_PART = offsetof(ST4_PROJECT, dLastUpdate);
