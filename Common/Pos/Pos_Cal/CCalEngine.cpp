/*
 * Wires the six calculation objects of an engine together and holds the two engine instances. The
 * members first receive each other's addresses, then the peer record is filled with views of them
 * as their base classes, and last the components are attached to that record.
 */
#include "Pos/Pos_Cal/CCalEngine.h"

CCalEngine::CCalEngine()
    : general(&position, &tools, &task, &floatStage, &fix),
      position(&general, &tools, &task, &floatStage, &fix),
      tools(&general, &position, &task, &floatStage, &fix),
      task(&general, &position, &tools, &floatStage, &fix),
      floatStage(&general, &position, &tools, &task, &fix),
      fix(&general, &position, &tools, &task, &floatStage)
{
    AmbiguityPeersT& p = ambiguityPeers;
    p.pFlags = &general;
    p.pShell = &general;
    p.pControl = &general;
    p.pStations = &general;
    p.pAmbStore = &general;
    p.pTime = &general;
    p.pSlipLog = &general;
    p.pPosition = &position;
    p.pPosUpdate = &position;
    p.pStore = &tools;
    p.pElevations = &tools;
    p.pTask = &task;
    p.pCheckReset = &task;
    p.pInitMode = &floatStage;
    p.pIndex = &floatStage;
    p.pStorage = &floatStage;
    p.pUpdate = &floatStage;
    p.pLambda = &fix;
    p.pLook = &fix;
    p.pTest = &fix;
    p.pFix = &fix;
    // Several bases of one object have their own attach, so each call names its base. The task
    // keeps the record's address, which is why an engine must not be copied.
    task.CAmbiguityTask::attach(&p);
    task.CAmbiguityCheckReset::attach(&p);
    floatStage.CInitMode::attach(&p);
    floatStage.CMeasurementUpdate::attach(&p);
    fix.CAmbiguityLook::attach(&p);
    fix.CAmbFix::attach(&p);
    CAmbFix* fixing = &fix;
    CCalAmbiguityTask* ambiguityTask = &task;
    floatStage.CIndexArray::attach(
        &general, [fixing](int8_t sat, int8_t freq) { fixing->ForgetFix(sat, freq); },
        [ambiguityTask](int16_t firstSlot, int16_t count) {
            ambiguityTask->ResetSlotStates(ambiguityTask->GetFilter(), firstSlot, count);
        });
}

namespace {
// Constructed during static initialisation, so initialisers in other files must not rely on them.
CCalEngine s_mainEngine;
CCalEngine s_checkEngine;
} // namespace

CCalEngine* getMainEngine()
{
    return &s_mainEngine;
}

CCalEngine* getCheckEngine()
{
    return &s_checkEngine;
}
