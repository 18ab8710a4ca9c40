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
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "utilkit/String.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace COG {

class ConfigModelC;
class ElementInputDialogC;
class ElementModelC;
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
    long FocusedLine() const;
    void TakeLines(); // lines to model
    void ShowModel(); // model to lines
    void MoveFocusTo(long line);
    // The distance lines' labels after a change of the settings' kind.
    void RelabelDistances();

protected:
    ElementInputControllerC();
    // The page as the screen's only dialog (20) under the title `titleTok`,
    // its focus changes followed.
    void TakePage(ElementInputDialogC* page, unsigned short titleTok);

    virtual bool IsValueLine(long line) const = 0;
    virtual bool IsBearingLine(long line) const = 0;
    virtual bool IsPointLine(long line) const = 0;
    void SetActiveLine(long line);
    long ActiveLine() const;
    ConfigModelC* Settings() const;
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

    ElementInputDialogC* m_page = nullptr;
    OBS::ObserverC m_focusObserver;
    GUI::ModelHandlerC m_inverseModel;
    GUI::ModelHandlerC m_lastInverseModel;
    GUI::ModelHandlerC m_modifyValueModel;
    GUI::ModelHandlerC m_surveyModel;
};

// What the line and arc input pages share: the line that has the focus
// (of lines 100 to 108), told to the focus-change subject; the move of the
// focus to a line of the page that takes it; the settings of the model
// shown (a set of their own when the screen runs alone); on showing, the
// model's values and its active line focused.
class ElementInputDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long FIRST_LINE = 100; // the task line
    static constexpr long LAST_LINE = 108;  // the offset line

    virtual void ChangePrompDistanceType() const = 0;
    virtual GUI::ComboLineCtrlC* GetLine(long id) const = 0;
    void MoveFocusToCtrl(long id);
    long GetFocusedId() const { return m_focus; }
    void OnChildFocusGot(unsigned short id) override;
    ElementModelC* GetElementModel() const;
    ConfigModelC* GetConfigModel() const;
    OBS::SubjectC* GetFocusChangeSubject() { return &m_focusChange; }

protected:
    ElementInputDialogC() = default;
    void OnShown(bool shown) override;

private:
    OBS::SubjectC m_focusChange;
    long m_focus = ElementInputControllerC::START_LINE;
};

} // namespace COG
