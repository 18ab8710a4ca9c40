#pragma once
// The float ambiguity calculation object of an engine: initialisation
// modes, ambiguity index array, float filter storage and measurement
// update, with the pointers to its five peers of the same engine object.
#include "Pos/Pos_Cal/CAmbiguityKalman.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CInitMode.h"
#include "Pos/Pos_Cal/CMeasurementUpdate.h"

class CCalGeneral;
class CCalPosition;
class CCalPositionTools;
class CCalAmbiguityTask;
class CCalAmbiguityFix;

class CCalAmbiguityFloat : public CInitMode, public CIndexArray, public CAmbiguityKalman, public CMeasurementUpdate {
public:
    CCalAmbiguityFloat(CCalGeneral* general, CCalPosition* position, CCalPositionTools* tools,
                       CCalAmbiguityTask* task, CCalAmbiguityFix* fix)
        : m_general(general), m_position(position), m_tools(tools), m_task(task), m_fix(fix)
    {
    }
    ~CCalAmbiguityFloat() override = default;
    CCalAmbiguityFloat(const CCalAmbiguityFloat&) = delete;
    CCalAmbiguityFloat& operator=(const CCalAmbiguityFloat&) = delete;

    CCalAmbiguityFloat* GetOwner() override { return this; }

    CCalGeneral* general() const { return m_general; }
    CCalPosition* position() const { return m_position; }
    CCalPositionTools* tools() const { return m_tools; }
    CCalAmbiguityTask* task() const { return m_task; }
    CCalAmbiguityFix* fix() const { return m_fix; }

private:
    CCalGeneral* const m_general;
    CCalPosition* const m_position;
    CCalPositionTools* const m_tools;
    CCalAmbiguityTask* const m_task;
    CCalAmbiguityFix* const m_fix;
};
