#pragma once
// The components of one engine object that the ambiguity stage works with,
// wired through one peers record as the engine object wires them.
#include "Pos/Pos_Cal/CAmbFix.h"
#include "Pos/Pos_Cal/CAmbiguityCheckReset.h"
#include "Pos/Pos_Cal/CAmbiguityKalman.h"
#include "Pos/Pos_Cal/CAmbiguityLambda.h"
#include "Pos/Pos_Cal/CAmbiguityLook.h"
#include "Pos/Pos_Cal/CAmbiguityTask.h"
#include "Pos/Pos_Cal/CAmbiguityTest.h"
#include "Pos/Pos_Cal/CCompInfo.h"
#include "Pos/Pos_Cal/CCycleSlip.h"
#include "Pos/Pos_Cal/CElevAzimuth.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CIOAmbs.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CInitMode.h"
#include "Pos/Pos_Cal/CInitStaInfo.h"
#include "Pos/Pos_Cal/CMeasurementUpdate.h"
#include "Pos/Pos_Cal/COSShellPsi.h"
#include "Pos/Pos_Cal/CPosUpdate.h"
#include "Pos/Pos_Cal/CPosition.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/CTimeManagement.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityPeers.h"

#include <memory>

struct AmbiguityEngine {
    std::unique_ptr<CFlags> flags = std::make_unique<CFlags>();
    std::unique_ptr<COSShellPsi> shell = std::make_unique<COSShellPsi>();
    std::unique_ptr<CProcControl> control = std::make_unique<CProcControl>();
    std::unique_ptr<CInitStaInfo> stations = std::make_unique<CInitStaInfo>();
    std::unique_ptr<CIOAmbs> ambStore = std::make_unique<CIOAmbs>();
    std::unique_ptr<CTimeManagement> time = std::make_unique<CTimeManagement>();
    std::unique_ptr<CCycleSlip> slipLog = std::make_unique<CCycleSlip>();
    std::unique_ptr<CPosition> position = std::make_unique<CPosition>();
    std::unique_ptr<CPosUpdate> posUpdate = std::make_unique<CPosUpdate>();
    std::unique_ptr<CCompInfo> store = std::make_unique<CCompInfo>();
    std::unique_ptr<CElevAzimuth> elevations = std::make_unique<CElevAzimuth>();
    std::unique_ptr<CAmbiguityTask> task = std::make_unique<CAmbiguityTask>();
    std::unique_ptr<CAmbiguityCheckReset> checkReset = std::make_unique<CAmbiguityCheckReset>();
    std::unique_ptr<CInitMode> initMode = std::make_unique<CInitMode>();
    std::unique_ptr<CIndexArray> index = std::make_unique<CIndexArray>();
    std::unique_ptr<CAmbiguityKalman> storage = std::make_unique<CAmbiguityKalman>();
    std::unique_ptr<CMeasurementUpdate> update = std::make_unique<CMeasurementUpdate>();
    std::unique_ptr<CAmbiguityLambda> lambda = std::make_unique<CAmbiguityLambda>();
    std::unique_ptr<CAmbiguityLook> look = std::make_unique<CAmbiguityLook>();
    std::unique_ptr<CAmbiguityTest> test = std::make_unique<CAmbiguityTest>();
    std::unique_ptr<CAmbFix> fix = std::make_unique<CAmbFix>();
    AmbiguityPeersT peers;

    AmbiguityEngine()
    {
        peers.pFlags = flags.get();
        peers.pShell = shell.get();
        peers.pControl = control.get();
        peers.pStations = stations.get();
        peers.pAmbStore = ambStore.get();
        peers.pTime = time.get();
        peers.pSlipLog = slipLog.get();
        peers.pPosition = position.get();
        peers.pPosUpdate = posUpdate.get();
        peers.pStore = store.get();
        peers.pElevations = elevations.get();
        peers.pTask = task.get();
        peers.pCheckReset = checkReset.get();
        peers.pInitMode = initMode.get();
        peers.pIndex = index.get();
        peers.pStorage = storage.get();
        peers.pUpdate = update.get();
        peers.pLambda = lambda.get();
        peers.pLook = look.get();
        peers.pTest = test.get();
        peers.pFix = fix.get();
        task->attach(&peers);
        checkReset->attach(&peers);
        initMode->attach(&peers);
        update->attach(&peers);
        look->attach(&peers);
        fix->attach(&peers);
        CAmbFix* f = fix.get();
        index->attach(time.get(), [f](int8_t sat, int8_t freq) { f->ForgetFix(sat, freq); });
        index->Clear();
        control->setDefaults(2);
        stations->initStations(false);
        look->Init();
    }
    ~AmbiguityEngine() { look->Cleanup(); }

    EngineSettingsT settings()
    {
        EngineSettingsT s;
        control->getSettings(&s);
        return s;
    }
};
