#pragma once
// The model of the point list screen (ABL_DataManagementController.h): the
// job, the point list and the settings it was made with. After the screen
// closed with CONT the list stands on the point the user chose.
//
// Decisions of this stand-in:
// - The model owns the point list and the settings it is given and frees
//   them when given others and when it goes; null takes them away.
#include "appframe/ABL_DMSettings.h"
#include "appframe/ABL_PointListIterator.h"
#include "uikit/GUI_Model.h"

#include <memory>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class DataManagementModelC : public GUI::ModelC {
public:
    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    void SetPointListIterator(PointListIteratorC* points) { m_points.reset(points); }
    [[nodiscard]] PointListIteratorC* GetPointListIterator() const { return m_points.get(); }
    void SetSettings(DMSettingsC* settings) { m_settings.reset(settings); }
    [[nodiscard]] DMSettingsC* GetSettings() const { return m_settings.get(); }

private:
    ODM::DbDatabaseC* m_database = nullptr;
    std::unique_ptr<PointListIteratorC> m_points;
    std::unique_ptr<DMSettingsC> m_settings;
};

} // namespace ABL
