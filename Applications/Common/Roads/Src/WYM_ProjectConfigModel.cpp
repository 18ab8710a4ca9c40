/*
 * Holds the project settings, gives them defaults and streams them to and from an archive. The
 * values are stored by position, without names, so ReadSettings and WriteSettings must keep the
 * same order.
 */
#include "WYM_ProjectConfigModel.h"

#include "Cpi/CPI_Archive.h"

namespace WYM {

ProjectConfigModelC::ProjectConfigModelC()
{
    // Key and application name are set first, so that they are in place when the load below runs.
    SetConfigKey(CONFIG_KEY);
    SetAppName(APP_NAME_TOKEN);
    (void)LoadConfigData(); // the outcome is the loaded flag
}

void ProjectConfigModelC::Init()
{
    SetDisplayMask(StringC());
    m_chainFormat = GUI::EditDistanceCtrlC::DF_Plain;
    m_slopeFormat = GUI::ConfigC::FG_Percent;
    m_gradeFormat = GUI::ConfigC::FG_Ratio;
    m_gradeSignConvention = 1;
    // Mode 1 leaves the limits and choices below locked on the positioning page, but they still
    // get usable values.
    m_positMode = 1;
    m_positLimits[0] = 0.005;
    m_positLimits[1] = 0.002;
    m_positLimits[2] = 0.005;
    m_positLimits[3] = 0.005;
    m_positChoiceA = 1;
    m_positChoiceB = 4;
}

bool ProjectConfigModelC::Load(CPI::ArchiveC* archive)
{
    if (archive == nullptr) {
        return false;
    }
    // This class's settings come off the archive before the base class continues with it.
    ReadSettings(*archive);
    return BaseConfigModelC::Load(archive);
}

void ProjectConfigModelC::ReadSettings(CPI::ArchiveC& archive)
{
    StringC mask = GetDisplayMask();
    ReadString(archive, mask);
    SetDisplayMask(mask);
    m_chainFormat = static_cast<ChainFormatT>(ReadChoice(archive, m_chainFormat, {0, 4, 2, 3}, 0));
    m_slopeFormat = static_cast<GradeFormatT>(ReadChoice(archive, m_slopeFormat, {0, 1, 2, 3}, 0));
    m_gradeFormat = static_cast<GradeFormatT>(ReadChoice(archive, m_gradeFormat, {2, 0, 1, 3}, 2));
    m_gradeSignConvention = ReadChoice(archive, m_gradeSignConvention, {0, 1, 2}, 1);
    m_positMode = ReadChoice(archive, m_positMode, {0, 1, 2, 3, 4}, 1);
    for (double& limit : m_positLimits) {
        archive >> limit;
    }
    m_positChoiceA = ReadChoice(archive, m_positChoiceA, {0, 1, 2}, 1);
    m_positChoiceB = ReadChoice(archive, m_positChoiceB, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 4);
}

void ProjectConfigModelC::WriteSettings(CPI::ArchiveC& archive) const
{
    // Twelve items are written: the mask, five choices, four limits as items 7 to 10, and the last
    // two choices.
    archive << GetDisplayMask().c_str() << Element(m_chainFormat) << Element(m_slopeFormat)
            << Element(m_gradeFormat) << Element(m_gradeSignConvention) << Element(m_positMode);
    for (double limit : m_positLimits) {
        archive << limit;
    }
    archive << Element(m_positChoiceA) << Element(m_positChoiceB);
}

} // namespace WYM
