#pragma once
// The components of one engine object that the ambiguity stage works with.
// The engine object fills one record with the addresses of its components
// and attaches it to each ambiguity component (attach); a component reaches
// its peers only through it. The record must outlive the components' use.
class CAmbFix;
class CAmbiguityCheckReset;
class CAmbiguityKalman;
class CAmbiguityLambda;
class CAmbiguityLook;
class CAmbiguityTask;
class CAmbiguityTest;
class CCompInfo;
class CCycleSlip;
class CElevAzimuth;
class CFlags;
class CIndexArray;
class CInitMode;
class CInitStaInfo;
class CIOAmbs;
class CMeasurementUpdate;
class COSShellPsi;
class CPosition;
class CPosUpdate;
class CProcControl;
class CTimeManagement;

struct AmbiguityPeersT {
    // general
    CFlags* pFlags = nullptr;
    COSShellPsi* pShell = nullptr;
    CProcControl* pControl = nullptr;
    CInitStaInfo* pStations = nullptr;
    CIOAmbs* pAmbStore = nullptr;
    CTimeManagement* pTime = nullptr;
    CCycleSlip* pSlipLog = nullptr;
    // position and tools
    CPosition* pPosition = nullptr;
    CPosUpdate* pPosUpdate = nullptr;
    CCompInfo* pStore = nullptr;
    CElevAzimuth* pElevations = nullptr;
    // task
    CAmbiguityTask* pTask = nullptr;
    CAmbiguityCheckReset* pCheckReset = nullptr;
    // float
    CInitMode* pInitMode = nullptr;
    CIndexArray* pIndex = nullptr;
    CAmbiguityKalman* pStorage = nullptr;
    CMeasurementUpdate* pUpdate = nullptr;
    // fix
    CAmbiguityLambda* pLambda = nullptr;
    CAmbiguityLook* pLook = nullptr;
    CAmbiguityTest* pTest = nullptr;
    CAmbFix* pFix = nullptr;
};
