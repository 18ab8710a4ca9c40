#pragma once
// The general calculation object of an engine: flags, settings file,
// processing settings, ambiguity table copy, ionosphere and orbit models,
// operating-system shell, station information, times and the cycle-slip
// log, with the pointers to its five peers of the same engine object.
#include "Pos/Pos_Cal/CCycleSlip.h"
#include "Pos/Pos_Cal/CFileIn.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CIOAmbs.h"
#include "Pos/Pos_Cal/CInitStaInfo.h"
#include "Pos/Pos_Cal/CIonosphere.h"
#include "Pos/Pos_Cal/COSShellPsi.h"
#include "Pos/Pos_Cal/COrbit.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/CTimeManagement.h"

class CCalPosition;
class CCalPositionTools;
class CCalAmbiguityTask;
class CCalAmbiguityFloat;
class CCalAmbiguityFix;

class CCalGeneral : public CFlags,
                    public CFileIn,
                    public CProcControl,
                    public CIOAmbs,
                    public CIonosphere,
                    public COSShellPsi,
                    public COrbit,
                    public CInitStaInfo,
                    public CTimeManagement,
                    public CCycleSlip {
public:
    CCalGeneral(CCalPosition* position, CCalPositionTools* tools, CCalAmbiguityTask* task,
                CCalAmbiguityFloat* floatStage, CCalAmbiguityFix* fix)
        : m_position(position), m_tools(tools), m_task(task), m_float(floatStage), m_fix(fix)
    {
    }
    ~CCalGeneral() override = default;
    CCalGeneral(const CCalGeneral&) = delete;
    CCalGeneral& operator=(const CCalGeneral&) = delete;

    CCalGeneral* GetOwner() override { return this; }

    CCalPosition* position() const { return m_position; }
    CCalPositionTools* tools() const { return m_tools; }
    CCalAmbiguityTask* task() const { return m_task; }
    CCalAmbiguityFloat* floatStage() const { return m_float; }
    CCalAmbiguityFix* fix() const { return m_fix; }

private:
    CCalPosition* const m_position;
    CCalPositionTools* const m_tools;
    CCalAmbiguityTask* const m_task;
    CCalAmbiguityFloat* const m_float;
    CCalAmbiguityFix* const m_fix;
};
