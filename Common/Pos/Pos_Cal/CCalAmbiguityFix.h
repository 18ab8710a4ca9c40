#pragma once
// The ambiguity fixing calculation object of an engine: integer search,
// search control, validation and fixing stage, with the pointers to its
// five peers of the same engine object.
#include "Pos/Pos_Cal/CAmbFix.h"
#include "Pos/Pos_Cal/CAmbiguityLambda.h"
#include "Pos/Pos_Cal/CAmbiguityLook.h"
#include "Pos/Pos_Cal/CAmbiguityTest.h"

class CCalGeneral;
class CCalPosition;
class CCalPositionTools;
class CCalAmbiguityTask;
class CCalAmbiguityFloat;

class CCalAmbiguityFix : public CAmbiguityLambda, public CAmbiguityLook, public CAmbiguityTest, public CAmbFix {
public:
    CCalAmbiguityFix(CCalGeneral* general, CCalPosition* position, CCalPositionTools* tools, CCalAmbiguityTask* task,
                     CCalAmbiguityFloat* floatStage)
        : m_general(general), m_position(position), m_tools(tools), m_task(task), m_float(floatStage)
    {
    }
    ~CCalAmbiguityFix() override = default;
    CCalAmbiguityFix(const CCalAmbiguityFix&) = delete;
    CCalAmbiguityFix& operator=(const CCalAmbiguityFix&) = delete;

    CCalAmbiguityFix* GetOwner() override { return this; }

    CCalGeneral* general() const { return m_general; }
    CCalPosition* position() const { return m_position; }
    CCalPositionTools* tools() const { return m_tools; }
    CCalAmbiguityTask* task() const { return m_task; }
    CCalAmbiguityFloat* floatStage() const { return m_float; }

private:
    CCalGeneral* const m_general;
    CCalPosition* const m_position;
    CCalPositionTools* const m_tools;
    CCalAmbiguityTask* const m_task;
    CCalAmbiguityFloat* const m_float;
};
