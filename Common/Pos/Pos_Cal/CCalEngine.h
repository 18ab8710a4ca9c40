#pragma once
// The numeric engine object: one of each calculation object, every one
// knowing its five peers. Two exist for the life of the library, the main
// engine of the position task and the check engine of the ambiguity
// solver; everyone reaches them through the two accessors.
#include "Pos/Pos_Cal/CCalAmbiguityFix.h"
#include "Pos/Pos_Cal/CCalAmbiguityFloat.h"
#include "Pos/Pos_Cal/CCalAmbiguityTask.h"
#include "Pos/Pos_Cal/CCalGeneral.h"
#include "Pos/Pos_Cal/CCalPosition.h"
#include "Pos/Pos_Cal/CCalPositionTools.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityPeers.h"

struct CCalEngine {
    CCalEngine();
    CCalEngine(const CCalEngine&) = delete;
    CCalEngine& operator=(const CCalEngine&) = delete;

    CCalGeneral general;
    CCalPosition position;
    CCalPositionTools tools;
    CCalAmbiguityTask task;
    CCalAmbiguityFloat floatStage;
    CCalAmbiguityFix fix;
    // The ambiguity stage's components find their peers through this
    // record of the members above.
    AmbiguityPeersT ambiguityPeers;
};

CCalEngine* getMainEngine();
CCalEngine* getCheckEngine();
