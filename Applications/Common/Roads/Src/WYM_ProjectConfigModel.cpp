#include "WYM_ProjectConfigModel.h"

#include "Cpi/CPI_Archive.h"

namespace WYM {

namespace {

// A 16-bit value of the record, `current` when another tag stands there.
long readElement(CPI::ArchiveC& archive, long current)
{
    unsigned short value = static_cast<unsigned short>(current);
    archive >> value;
    return value;
}

// A choice of the record: one not among `values` gives `fallback`.
template <std::size_t N>
long readChoice(CPI::ArchiveC& archive, long current, const long (&values)[N], long fallback)
{
    const long value = readElement(archive, current);
    for (long allowed : values) {
        if (value == allowed) {
            return value;
        }
    }
    return fallback;
}

unsigned short element(long value) { return static_cast<unsigned short>(value); }

} // namespace

ProjectConfigModelC::ProjectConfigModelC()
{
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
    ReadSettings(*archive);
    return BaseConfigModelC::Load(archive);
}

void ProjectConfigModelC::ReadSettings(CPI::ArchiveC& archive)
{
    static constexpr long CHAIN_FORMATS[] = {0, 4, 2, 3};
    static constexpr long GRADE_FORMATS[] = {0, 1, 2, 3};
    static constexpr long SIGN_CONVENTIONS[] = {0, 1, 2};
    static constexpr long POSIT_MODES[] = {0, 1, 2, 3, 4};
    static constexpr long CHOICES_A[] = {0, 1, 2};
    static constexpr long CHOICES_B[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    StringC mask = GetDisplayMask();
    ReadString(archive, mask);
    SetDisplayMask(mask);
    m_chainFormat = static_cast<ChainFormatT>(readChoice(archive, m_chainFormat, CHAIN_FORMATS, 0));
    m_slopeFormat = static_cast<GradeFormatT>(readChoice(archive, m_slopeFormat, GRADE_FORMATS, 0));
    m_gradeFormat = static_cast<GradeFormatT>(readChoice(archive, m_gradeFormat, GRADE_FORMATS, 2));
    m_gradeSignConvention = readChoice(archive, m_gradeSignConvention, SIGN_CONVENTIONS, 1);
    m_positMode = readChoice(archive, m_positMode, POSIT_MODES, 1);
    for (double& limit : m_positLimits) {
        archive >> limit;
    }
    m_positChoiceA = readChoice(archive, m_positChoiceA, CHOICES_A, 1);
    m_positChoiceB = readChoice(archive, m_positChoiceB, CHOICES_B, 4);
}

void ProjectConfigModelC::WriteSettings(CPI::ArchiveC& archive) const
{
    archive << GetDisplayMask().c_str() << element(m_chainFormat) << element(m_slopeFormat)
            << element(m_gradeFormat) << element(m_gradeSignConvention) << element(m_positMode);
    for (double limit : m_positLimits) {
        archive << limit;
    }
    archive << element(m_positChoiceA) << element(m_positChoiceB);
}

} // namespace WYM
