#pragma once
// The display settings of every road task: the measuring screens' display
// mask, the formats of chainages, slopes and grades, the sign convention of
// grades, and the positioning settings (edited on sensor platform 0 only,
// stored everywhere). Model 2 of the registry while the plug-in is loaded;
// record (10040, 8) of the active configuration set (WYM_BaseConfigModel.h).
//
// Record, after the version: display mask (wide string), chain format,
// slope format, grade format, grade sign convention, positioning mode
// (16-bit each), positioning limits A to D (doubles), positioning choices
// A and B (16-bit each); then the common tail. The settings screen writes
// and reads the part before the tail (WriteSettings, ReadSettings).
//
// Setters only store; the page that makes a change marks the model
// modified and tells the subject (ProjectConfigEventT).
//
// Decisions:
// - A stored display mask longer than 13 characters is cut to 13
//   (ABL_AppConfigModel.h).
// - A stored value outside its list (a chain format of 1, a positioning
//   choice B of 9) reads as that setting's default.
#include "WYM_BaseConfigModel.h"

#include "obs/OBS_Subject.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_EditCtrl.h"

namespace WYM {

enum ProjectConfigEventT : unsigned short {
    EV_DISPLAY_MASK_CHANGED = 5010,
    EV_CHAIN_FORMAT_CHANGED = 5014,
    EV_SLOPE_FORMAT_CHANGED = 5019,
    EV_GRADE_FORMAT_CHANGED = 5020,
    EV_GRADE_SIGN_CONVENTION_CHANGED = 5023,
    EV_POSIT_MODE_CHANGED = 5024,
};

class ProjectConfigModelC : public BaseConfigModelC {
public:
    static constexpr unsigned long CONFIG_KEY = 8;
    static constexpr unsigned short APP_NAME_TOKEN = 1;

    using ChainFormatT = GUI::EditDistanceCtrlC::DisplayFormatT;
    using GradeFormatT = GUI::ConfigC::FormatGradeT;

    // Reads the stored settings (or puts the defaults in place).
    ProjectConfigModelC();
    ProjectConfigModelC(const ProjectConfigModelC&) = delete;
    ProjectConfigModelC& operator=(const ProjectConfigModelC&) = delete;

    void Init() override;
    bool Load(CPI::ArchiveC* archive) override;
    // The settings part of the record, before the common tail.
    void ReadSettings(CPI::ArchiveC& archive);
    void WriteSettings(CPI::ArchiveC& archive) const;

    ChainFormatT GetChainFormat() const { return m_chainFormat; }
    void SetChainFormat(ChainFormatT format) { m_chainFormat = format; }
    GradeFormatT GetSlopeFormat() const { return m_slopeFormat; }
    void SetSlopeFormat(GradeFormatT format) { m_slopeFormat = format; }
    GradeFormatT GetGradeFormat() const { return m_gradeFormat; }
    void SetGradeFormat(GradeFormatT format) { m_gradeFormat = format; }
    // 0 grades as computed; 1 and 2 mirrored on one side of the centreline each.
    long GetGradeSignConvention() const { return m_gradeSignConvention; }
    void SetGradeSignConvention(long convention) { m_gradeSignConvention = convention; }
    long GetPositMode() const { return m_positMode; }
    void SetPositMode(long mode) { m_positMode = mode; }
    // Limits A to D by index 0 to 3, metres.
    double GetPositLimit(int index) const { return m_positLimits[index]; }
    void SetPositLimit(int index, double metres) { m_positLimits[index] = metres; }
    long GetPositChoiceA() const { return m_positChoiceA; }
    void SetPositChoiceA(long choice) { m_positChoiceA = choice; }
    long GetPositChoiceB() const { return m_positChoiceB; }
    void SetPositChoiceB(long choice) { m_positChoiceB = choice; }

    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    ChainFormatT m_chainFormat = GUI::EditDistanceCtrlC::DF_Plain;
    GradeFormatT m_slopeFormat = GUI::ConfigC::FG_Percent;
    GradeFormatT m_gradeFormat = GUI::ConfigC::FG_Ratio;
    long m_gradeSignConvention = 1;
    long m_positMode = 1;
    double m_positLimits[4] = {0.005, 0.002, 0.005, 0.005};
    long m_positChoiceA = 1;
    long m_positChoiceB = 4;
    OBS::SubjectC m_subject;
};

} // namespace WYM
