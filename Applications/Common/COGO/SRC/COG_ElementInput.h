#pragma once
// What the line and arc input pages share: the keys that fetch a value or
// a point for the focused line. On a value line F2 opens the inverse
// (5000), F4 the last inverse list (5001, bearings for a bearing line,
// distances otherwise) and SHIFT+F4 the value editor (5004, seeded with
// the line's value when first made); on a point line F5 measures a new
// point (COG_InputChildren.h). When the child closes, its value (or the
// measured point's id) goes into the line that had the focus and the
// child is destroyed. The keys follow the focus.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "utilkit/String.h"

namespace COG {

class ConfigModelC;
class ModifyValueModelC;

class ElementInputControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long INVERSE_ID = 5000;
    static constexpr long LAST_INVERSE_ID = 5001;
    static constexpr long MODIFY_VALUE_ID = 5004;

    ~ElementInputControllerC() override;

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF2Pressed() override;
    void OnF4Pressed() override;
    void OnSHF4Pressed() override;
    void OnF5Pressed() override;
    void SetFunctionKeys();
    void OnFocusChange(unsigned short event, unsigned long parameter);

    // Both pages begin with the start point line.
    static constexpr long START_LINE = 102;
    virtual long FocusedLine() const = 0;
    virtual void TakeLines() = 0; // lines to model
    virtual void ShowModel() = 0; // model to lines
    virtual void MoveFocusTo(long line) = 0;
    // The distance lines' labels after a change of the settings' kind.
    virtual void RelabelDistances() = 0;

protected:
    ElementInputControllerC();
    // The page's focus-change subject, notified when a line takes the focus.
    void ObserveFocus(OBS::SubjectC* focusChange);

    virtual bool IsValueLine(long line) const = 0;
    virtual bool IsBearingLine(long line) const = 0;
    virtual bool IsPointLine(long line) const = 0;
    virtual void SetActiveLine(long line) = 0;
    virtual long ActiveLine() const = 0;
    virtual ConfigModelC* Settings() const = 0;
    // The number the inverse reports back to (10024, 10025).
    virtual unsigned long CallerNumber() const = 0;
    // The value editor's kind and value for `line`.
    virtual void SeedModifyValue(long line, ModifyValueModelC& value) const = 0;
    // A fetched bearing, distance and offset into `line`'s model value.
    virtual void TakeValue(long line, double bearing, double distance, double offset) = 0;
    // A measured point's id into point line `line`; the line to focus next.
    virtual long TakePointId(long line, const StringC& id) = 0;

private:
    GUI::ControllerC* OpenChild(long id);

    OBS::ObserverC m_focusObserver;
    GUI::ModelHandlerC m_inverseModel;
    GUI::ModelHandlerC m_lastInverseModel;
    GUI::ModelHandlerC m_modifyValueModel;
    GUI::ModelHandlerC m_surveyModel;
};

} // namespace COG
