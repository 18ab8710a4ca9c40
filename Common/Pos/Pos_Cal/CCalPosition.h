#pragma once
// The position calculation object of an engine: position filter storage,
// residual statistics, filter updates and the position component, with
// the pointers to its five peers of the same engine object.
#include "Pos/Pos_Cal/CPosKalman.h"
#include "Pos/Pos_Cal/CPosRes.h"
#include "Pos/Pos_Cal/CPosUpdate.h"
#include "Pos/Pos_Cal/CPosition.h"

class CCalGeneral;
class CCalPositionTools;
class CCalAmbiguityTask;
class CCalAmbiguityFloat;
class CCalAmbiguityFix;

class CCalPosition : public CPosKalman, public CPosRes, public CPosUpdate, public CPosition {
public:
    CCalPosition(CCalGeneral* general, CCalPositionTools* tools, CCalAmbiguityTask* task,
                 CCalAmbiguityFloat* floatStage, CCalAmbiguityFix* fix)
        : m_general(general), m_tools(tools), m_task(task), m_float(floatStage), m_fix(fix)
    {
    }
    ~CCalPosition() override = default;
    CCalPosition(const CCalPosition&) = delete;
    CCalPosition& operator=(const CCalPosition&) = delete;

    CCalPosition* GetOwner() override { return this; }

    CCalGeneral* general() const { return m_general; }
    CCalPositionTools* tools() const { return m_tools; }
    CCalAmbiguityTask* task() const { return m_task; }
    CCalAmbiguityFloat* floatStage() const { return m_float; }
    CCalAmbiguityFix* fix() const { return m_fix; }

private:
    CCalGeneral* const m_general;
    CCalPositionTools* const m_tools;
    CCalAmbiguityTask* const m_task;
    CCalAmbiguityFloat* const m_float;
    CCalAmbiguityFix* const m_fix;
};
