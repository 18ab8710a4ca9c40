#pragma once
// The settings every calculation of a run shares: whether offsets may be
// entered, the survey option of the measuring screen, the distance kind of
// entered and computed distances and the quality given to computed points.
//
// Record: the configuration set's archive of (10020, key 1), its data the
// five items in the order of the members below (bool, bool, unsigned
// short, double, double), then the framework's common tail
// (ABL_AppConfigController.h). The model reads the five items from the
// start of the record itself when it is made; the settings screen reads
// and writes them through the framework, before the tail, so both readers
// meet the same bytes.
//
// A record whose five items do not all carry their tags, or that holds a
// distance kind outside 0-2 or a quality outside QUALITY_MIN-QUALITY_MAX,
// is not used: the defaults are put in place (a quality of 0 would give
// computed points a quality they do not have).
#include "appframe/ABL_AppConfigModel.h"
#include "mathkit/MAT_Survey.h"

namespace CPI {
class ArchiveC;
}

namespace COG {

class ConfigModelC : public ABL::AppConfigModelC {
public:
    static constexpr unsigned long APPLICATION_NUMBER = 10020;
    static constexpr unsigned long CONFIG_KEY = 1;
    static constexpr unsigned short APP_NAME_TOKEN = 2;
    static constexpr double QUALITY_MIN = 0.001;
    static constexpr double QUALITY_MAX = 10.0;
    static constexpr unsigned short DISTANCE_KINDS = 3; // 0 grid, 1 ellipsoid, 2 ground

    // Loads the record of the current configuration set (UpdateModel).
    ConfigModelC();

    // The five items from the current set's record, or the defaults when
    // there is none or it cannot be used.
    void UpdateModel();
    // The five items from `archive` (positioned at them), or the defaults
    // for a null archive; false, with the defaults in place, when the
    // archive's items cannot be used.
    bool ReadItems(CPI::ArchiveC* archive);
    void WriteItems(CPI::ArchiveC& archive) const;
    void SetDefaults();
    // A distance kind of the settings as the arithmetic counts it (grid,
    // on the ellipsoid, at the ground; any other: grid).
    static MAT::DistanceKindT ArithmeticDistanceKind(unsigned short configured);

    bool m_bUseOffsets = false;
    bool m_bSurveyModifierBit0 = false;
    unsigned short m_usDistanceKind = 0;
    double m_dPositionQuality = 0.0;
    double m_dHeightQuality = 0.0;
};

} // namespace COG
