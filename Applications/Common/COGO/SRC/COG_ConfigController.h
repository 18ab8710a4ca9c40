#pragma once
// The calculations' settings screen: the settings page and the framework's
// log-file page, under the screen's title (on the tabbed dialog, so it shows
// on every page). The menu opens it on SHIFT F2 and as the begin panel's
// configuration screen, every calculation screen on its own SHIFT F2. It
// works on the configuration model it is given, which the screens of the
// run share; CONT stores the record (ABL_AppConfigController.h) and leaves
// the taken values, marked modified, in that model.
//
// The settings page shows the survey option (line 2) only on instruments of
// type 0; elsewhere the loaded value is kept and written back unchanged.
#include "COG_ConfigModel.h"

#include "appframe/ABL_AppConfigController.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace COG {

class ConfigDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_OFFSETS = 1, LINE_SURVEY_OPTION = 2, LINE_DISTANCE_KIND = 3, LINE_POSITION_QUALITY = 4,
                        LINE_HEIGHT_QUALITY = 5 };

    ConfigDialogC();

    void RefreshControls() override;
    void UpdateData() override;
    // Null for the survey option where it is not shown.
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    ConfigModelC* Model() const { return dynamic_cast<ConfigModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_offsets;
    GUI::ComboLineCtrlC* m_surveyOption = nullptr; // instruments of type 0 only
    GUI::ComboLineCtrlC* m_distanceKind;
    GUI::ComboLineCtrlC* m_positionQuality;
    GUI::ComboLineCtrlC* m_heightQuality;
};

class ConfigControllerC : public ABL::AppConfigControllerC {
public:
    static constexpr long DLG_PAGES = 0;

    // A model not loaded yet is loaded through the framework first.
    explicit ConfigControllerC(ConfigModelC* model);

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ConfigModelC* GetCogoConfigModel() const { return dynamic_cast<ConfigModelC*>(GetModel()); }
    ConfigDialogC* GetSettingsPage() const { return m_settings; }

    void OnControllerClosed(long /*code*/) override {}
    // CONT as the framework's; the taken values stay marked modified for
    // the screen that opened the settings.
    void OnF1Pressed() override;

protected:
    void UpdateModel(unsigned long part, CPI::ArchiveC* archive) override;
    void ReadModel(unsigned long part, CPI::ArchiveC* archive) override;

private:
    ConfigDialogC* m_settings;
};

} // namespace COG
