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
};

CCalEngine* getMainEngine();
CCalEngine* getCheckEngine();
