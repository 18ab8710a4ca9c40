#pragma once
// The ambiguity task calculation object of an engine: the per-epoch
// ambiguity task and its reset check, with the pointers to its five peers
// of the same engine object.
#include "Pos/Pos_Cal/CAmbiguityCheckReset.h"
#include "Pos/Pos_Cal/CAmbiguityTask.h"

class CCalGeneral;
class CCalPosition;
class CCalPositionTools;
class CCalAmbiguityFloat;
class CCalAmbiguityFix;

class CCalAmbiguityTask : public CAmbiguityTask, public CAmbiguityCheckReset {
public:
    CCalAmbiguityTask(CCalGeneral* general, CCalPosition* position, CCalPositionTools* tools,
                      CCalAmbiguityFloat* floatStage, CCalAmbiguityFix* fix)
        : m_general(general), m_position(position), m_tools(tools), m_float(floatStage), m_fix(fix)
    {
    }
    ~CCalAmbiguityTask() override = default;
    CCalAmbiguityTask(const CCalAmbiguityTask&) = delete;
    CCalAmbiguityTask& operator=(const CCalAmbiguityTask&) = delete;

    CCalAmbiguityTask* GetOwner() override { return this; }

    CCalGeneral* general() const { return m_general; }
    CCalPosition* position() const { return m_position; }
    CCalPositionTools* tools() const { return m_tools; }
    CCalAmbiguityFloat* floatStage() const { return m_float; }
    CCalAmbiguityFix* fix() const { return m_fix; }

private:
    CCalGeneral* const m_general;
    CCalPosition* const m_position;
    CCalPositionTools* const m_tools;
    CCalAmbiguityFloat* const m_float;
    CCalAmbiguityFix* const m_fix;
};
