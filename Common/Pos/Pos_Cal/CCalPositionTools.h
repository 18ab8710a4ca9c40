#pragma once
// The tools calculation object of an engine: computation information
// store, elevation tables, time tags and reference output reduction, with
// the pointers to its five peers of the same engine object.
#include "Pos/Pos_Cal/CCompInfo.h"
#include "Pos/Pos_Cal/CElevAzimuth.h"
#include "Pos/Pos_Cal/CRtcmMsg.h"
#include "Pos/Pos_Cal/CTimeTag.h"

class CCalGeneral;
class CCalPosition;
class CCalAmbiguityTask;
class CCalAmbiguityFloat;
class CCalAmbiguityFix;

class CCalPositionTools : public CCompInfo, public CElevAzimuth, public CTimeTag, public CRtcmMsg {
public:
    CCalPositionTools(CCalGeneral* general, CCalPosition* position, CCalAmbiguityTask* task,
                      CCalAmbiguityFloat* floatStage, CCalAmbiguityFix* fix)
        : m_general(general), m_position(position), m_task(task), m_float(floatStage), m_fix(fix)
    {
    }
    ~CCalPositionTools() override = default;
    CCalPositionTools(const CCalPositionTools&) = delete;
    CCalPositionTools& operator=(const CCalPositionTools&) = delete;

    CCalPositionTools* GetOwner() override { return this; }

    CCalGeneral* general() const { return m_general; }
    CCalPosition* position() const { return m_position; }
    CCalAmbiguityTask* task() const { return m_task; }
    CCalAmbiguityFloat* floatStage() const { return m_float; }
    CCalAmbiguityFix* fix() const { return m_fix; }

private:
    CCalGeneral* const m_general;
    CCalPosition* const m_position;
    CCalAmbiguityTask* const m_task;
    CCalAmbiguityFloat* const m_float;
    CCalAmbiguityFix* const m_fix;
};
