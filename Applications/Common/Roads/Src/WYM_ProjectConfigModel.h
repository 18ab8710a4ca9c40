#pragma once
// The project configuration the roads model reads: the positioning
// settings (the fifth to eleventh stored settings: one 16-bit value, four
// doubles, two 16-bit values) and the distance display format with which
// chainages are written in messages. The project screens store and edit
// it; its subject tells (event 5023) when it changed.
//
// The fourth 16-bit setting is the slope sign setting (default 1: 0 slopes
// shown as computed, 1 and 2 flipped unless the centreline offset is below
// (1) or above (2) 0).
#include "obs/OBS_Subject.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Model.h"

#include <cstdint>

namespace WYM {

enum ProjectConfigEventT : unsigned short { EV_PROJECT_CONFIG_CHANGED = 5023 };

struct PositioningSettingsT {
    std::int16_t setting5 = 1;
    double setting6 = 0.005, setting7 = 0.002, setting8 = 0.005, setting9 = 0.005;
    std::int16_t slopeSign = 1; // setting 10
    std::int16_t setting11 = 4;
};

class ProjectConfigModelC : public GUI::ModelC {
public:
    ProjectConfigModelC() = default;
    ProjectConfigModelC(const ProjectConfigModelC&) = delete;
    ProjectConfigModelC& operator=(const ProjectConfigModelC&) = delete;

    const PositioningSettingsT& GetPositioningSettings() const { return m_settings; }
    void SetPositioningSettings(const PositioningSettingsT& settings)
    {
        m_settings = settings;
        m_subject.Notify(EV_PROJECT_CONFIG_CHANGED, 0);
    }
    GUI::EditDistanceCtrlC::DisplayFormatT GetDistanceDisplayFormat() const { return m_format; }
    void SetDistanceDisplayFormat(GUI::EditDistanceCtrlC::DisplayFormatT format)
    {
        m_format = format;
        m_subject.Notify(EV_PROJECT_CONFIG_CHANGED, 0);
    }
    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    PositioningSettingsT m_settings;
    GUI::EditDistanceCtrlC::DisplayFormatT m_format = GUI::EditDistanceCtrlC::DF_Plain;
    OBS::SubjectC m_subject;
};

} // namespace WYM
