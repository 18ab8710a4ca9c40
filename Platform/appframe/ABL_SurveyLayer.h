#pragma once
// The base of the map layers that show a job's points: the job and the
// filter setting that chooses the points.
//
// Decisions of this stand-in:
// - The layer takes over the filter setting it is given (null: none, the
//   setting's defaults hold); pages change it through GetFilterSetting and
//   the layer reads the job afresh at its next drawing. A copy of the layer
//   has a copy of the setting.
#include "appframe/ABL_DMPointFilterSetting.h"
#include "uikit/GUI_MapDialog.h"

#include <memory>
#include <utility>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class SurveyLayerC : public GUI::LayerC {
public:
    SurveyLayerC(ODM::DbDatabaseC* database, DMPointFilterSettingC* setting, long layerId)
        : LayerC(layerId), m_database(database), m_setting(setting)
    {
    }
    SurveyLayerC(const SurveyLayerC& other);

    [[nodiscard]] DMPointFilterSettingC* GetFilterSetting() const { return m_setting.get(); }
    // A layer made without settings gets them later (the layer's own).
    void SetFilterSetting(std::unique_ptr<DMPointFilterSettingC> setting) { m_setting = std::move(setting); }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }

private:
    ODM::DbDatabaseC* m_database;
    std::unique_ptr<DMPointFilterSettingC> m_setting;
};

} // namespace ABL
