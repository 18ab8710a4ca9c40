/*
 * Holds the calculations' settings and converts them to and from an archive record. The
 * constructor names the record and loads it; a record that cannot be used as a whole is replaced
 * by the defaults, so a load leaves no mix of stored and default values.
 */
#include "COG_ConfigModel.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"

#include <cmath>
#include <limits>

namespace COG {

namespace {

// Reads one item; false when the archive holds another tag there.
template <class T>
bool take(CPI::ArchiveC& archive, T& value)
{
    // An item with another tag leaves the read position where it was, so a moved position is the
    // sign that the value was read.
    const uint32_t before = archive.GetReadPosition();
    archive >> value;
    return archive.GetReadPosition() != before;
}

bool qualityUsable(double value)
{
    // NaN fails both comparisons and so counts as unusable.
    return value >= ConfigModelC::QUALITY_MIN && value <= ConfigModelC::QUALITY_MAX;
}

} // namespace

ConfigModelC::ConfigModelC()
{
    SetConfigKey(CONFIG_KEY);
    SetAppName(APP_NAME_TOKEN);
    SetApplicationNumber(APPLICATION_NUMBER);
    // Comes last, because it looks the record up by the key and application number set above.
    UpdateModel();
}

void ConfigModelC::UpdateModel()
{
    CPI::ConfigSetArchiveC archive =
        ABL::ConfigSetRecord(GetApplicationNumber(), GetConfigKey(), GetConfigSetProxy());
    if (ABL::LoadRecordOfVersion(archive, GetConfigVersionNumber())) {
        (void)ReadItems(&archive); // an unusable record leaves the defaults
    } else {
        SetDefaults();
    }
}

bool ConfigModelC::ReadItems(CPI::ArchiveC* archive)
{
    if (archive == nullptr) {
        SetDefaults();
        return true;
    }
    // Items go into locals first and reach the members when all five pass; the chain below stops
    // at the first one not taken.
    bool offsets = false;
    bool modifier = false;
    unsigned short kind = 0;
    double position = std::numeric_limits<double>::quiet_NaN();
    double height = position;
    const bool taken = take(*archive, offsets) && take(*archive, modifier) && take(*archive, kind) &&
                       take(*archive, position) && take(*archive, height);
    if (!taken || kind >= DISTANCE_KINDS || !qualityUsable(position) || !qualityUsable(height)) {
        SetDefaults();
        return false;
    }
    m_bUseOffsets = offsets;
    m_bSurveyModifierBit0 = modifier;
    m_usDistanceKind = kind;
    m_dPositionQuality = position;
    m_dHeightQuality = height;
    return true;
}

void ConfigModelC::WriteItems(CPI::ArchiveC& archive) const
{
    // The order and types must match the reads in ReadItems.
    archive << m_bUseOffsets << m_bSurveyModifierBit0 << m_usDistanceKind << m_dPositionQuality << m_dHeightQuality;
}

void ConfigModelC::SetDefaults()
{
    m_bUseOffsets = true;
    m_bSurveyModifierBit0 = false;
    m_usDistanceKind = 0;
    m_dPositionQuality = 0.3;
    m_dHeightQuality = 0.3;
}

MAT::DistanceKindT ConfigModelC::ArithmeticDistanceKind(unsigned short configured)
{
    switch (configured) {
    case 1: return MAT::DIST_REDUCED;
    case 2: return MAT::DIST_GROUND;
    default: return MAT::DIST_GRID;
    }
}

} // namespace COG
