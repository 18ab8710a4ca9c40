/*
 * Builds a complete engine for a test and brings its ambiguity stage to a usable start state, so
 * that tests can drive single components directly. The components belong to the engine and share
 * its state, so a change made through one pointer can affect the others.
 */
#pragma once
// An engine object on the heap with its ambiguity stage's components at
// hand, named after their role.
#include "Pos/Pos_Cal/CCalEngine.h"

#include <memory>

struct AmbiguityEngine {
    // Must stay the first member: the reference and pointers below are initialised from it in
    // declaration order.
    std::unique_ptr<CCalEngine> engine = std::make_unique<CCalEngine>();
    AmbiguityPeersT& peers = engine->ambiguityPeers;
    CFlags* flags = peers.pFlags;
    CProcControl* control = peers.pControl;
    CInitStaInfo* stations = peers.pStations;
    CTimeManagement* time = peers.pTime;
    CCycleSlip* slipLog = peers.pSlipLog;
    CPosition* position = peers.pPosition;
    CPosUpdate* posUpdate = peers.pPosUpdate;
    CCompInfo* store = peers.pStore;
    CAmbiguityTask* task = peers.pTask;
    CAmbiguityCheckReset* checkReset = peers.pCheckReset;
    CInitMode* initMode = peers.pInitMode;
    CIndexArray* index = peers.pIndex;
    CAmbiguityKalman* storage = peers.pStorage;
    CMeasurementUpdate* update = peers.pUpdate;
    CAmbiguityLook* look = peers.pLook;
    CAmbFix* fix = peers.pFix;

    AmbiguityEngine()
    {
        index->Clear();
        control->setDefaults(2);
        EXPECT_EQ(stations->initStations(false), 0);
        look->Init();
    }
    // Runs while the engine still exists, since members are destroyed after this body.
    ~AmbiguityEngine() { look->Cleanup(); }

    // Returns a copy that a test can alter and pass on.
    EngineSettingsT settings()
    {
        EngineSettingsT s;
        control->getSettings(&s);
        return s;
    }
};
