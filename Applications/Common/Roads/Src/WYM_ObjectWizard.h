#pragma once
// The task wizard: the chain of pages on which the user defines a road
// task in the task wizard model (WYM_ObjectWizardModel.h). Each page is a
// controller with one dialog whose widget id is the page id (1 start,
// 2 view, 6 define, 7 slope, 8 horizontal shift, 9 vertical shift); the
// id also names the page's title and help texts and the model's reset
// stage of the page.
//
// Decisions:
// - A page's lines are described by GetCtrlId(row) alone: 0 ends the
//   page, 1 is an empty line, 2 a half-height one, any other value a
//   control id that CreateCtrl makes.
// - A line is written back only when the user changed it (the start
//   page's task name always); each value written marks the model modified.
// - F1 writes the page into the model, checks it and goes on: to the next
//   page (sub-controller 0), or at the wizard's end stores the task and
//   opens the set-out method's begin screen (2016). A task that could not
//   be stored shows why and the page stays. F6 writes the page and goes
//   back (close code 1); closing a page with the confirming flag resets
//   its data and all later pages' data.
// - A page whose next page or begin screen closes with 2 after the task
//   was stored closes with 2 itself: a finished set-out closes the wizard
//   page by page. The start page is reset whole each time it is activated.
#include "WYM_RoadValues.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_DrawCtrl.h"
#include "uikit/GUI_Model.h"

#include <utility>

namespace WYM {

class ObjectWizardModelC;

class ObjectWizardBaseDialogC : public GUI::ModelHandlerC, public GUI::StandardDialogC {
public:
    ObjectWizardBaseDialogC();

    virtual GUI::BaseCtrlC* CreateCtrl(long id) = 0;
    virtual long GetCtrlId(unsigned short row) = 0;
    virtual void SetFunctionKeys() {}

    void OnInitDialog() override;
    // Each time the page is shown it shows the model's values.
    void OnDialogActivated() override;
    GUI::ComboLineCtrlC* GetComboLineCtrl(long id);
    ObjectWizardModelC* GetObjectWizardModel() const;

protected:
    // A new line of that kind and label (a text of the roads).
    static GUI::ComboLineCtrlC* NewLine(GUI::ComboLineCtrlC::InputControlT kind, unsigned short label);
    // A choice line with the items (token, id) of the roads texts.
    static GUI::ComboLineCtrlC* NewChoice(unsigned short label, std::initializer_list<std::pair<unsigned short, long>> items);
    // A distance line in the project's chainage format over the layer's range.
    GUI::ComboLineCtrlC* NewChainageLine(unsigned short label);
    // The line's choice, its distance, its text, or `otherwise`.
    long Choice(long id, long otherwise = 0);
    double Distance(long id, double otherwise = 0.0);
    bool ChangedByUser(long id);
    void ShowChoice(long id, long value);
    void ShowDistance(long id, double value);
    void ShowText(long id, const StringC& text);
    void SetRange(long id, double min, double max);
    // Marks the model changed after a value was written.
    void Written();
};

class ObjectWizardBaseControllerC : public GUI::ControllerC {
public:
    static constexpr long ID_NEXT = 0;
    static constexpr long ID_BEGIN = 2016;
    static constexpr long ID_SCOPES = 2023;

    ObjectWizardBaseControllerC();

    virtual GUI::ControllerC* CreateNextController() = 0;
    virtual ObjectWizardBaseDialogC* CreateDlg() = 0;
    virtual bool IsWizardAtEnd() = 0;
    virtual bool IsWizardAtBegin() = 0;
    virtual void SetFunctionKeys();
    virtual bool IsInputValid() { return true; }

    void OnInitController() override;
    void OnActiveControllerClosed(long id, long result) override;
    bool ConfirmClose(bool ask) override;
    void OnF1Pressed() override;
    void OnF6Pressed() override;

    ObjectWizardModelC* GetObjectWizardModel() const;
    ObjectWizardBaseDialogC* GetPageDialog() const;
    long GetPageId() const { return m_dialogId; }

protected:
    // Checks the chainage against the selected layer: usable in one scope;
    // a chainage in several scopes opens the scope list (2023), whose
    // choice repeats F1.
    bool IsChainageValid(ChainageC& chainage);
    // Begin before end: a lower scope, or the same one and a greater value;
    // `message` under `title` otherwise.
    bool AreChainagesValid(const ChainageC& begin, const ChainageC& end, unsigned short message,
                           unsigned short title) const;

private:
    // The next page or the begin screen over this page, the page's keys off
    // while it is shown; a child refused is deleted.
    void ShowChild(long id, GUI::ControllerC* child);

    long m_dialogId = 0;
};

// Page 1: the kind of task, its name, zig-zag and the shift types.
class ObjectWizardStartDialogC : public OBS::CommandC, public ObjectWizardBaseDialogC {
public:
    static constexpr long PAGE_ID = 1;
    enum LineT : long { L_TYPE = 3, L_NAME = 4, L_ZIG_ZAG = 5, L_SHIFT_HORIZ = 6, L_SHIFT_VERT = 7 };

    ObjectWizardStartDialogC();
    long GetCtrlId(unsigned short row) override;
    GUI::BaseCtrlC* CreateCtrl(long id) override;
    void RefreshControls() override;
    void UpdateData() override;
    void OnTaskTypeChanged(unsigned short event, unsigned long data);

private:
    OBS::ObserverC m_typeObserver;
};

class ObjectWizardStartControllerC : public ObjectWizardBaseControllerC {
public:
    void OnControllerActivated() override;
    // Shown again after the pages behind it closed: reset as activated.
    void OnActiveControllerClosed(long id, long result) override;
    void OnF1Pressed() override;
    GUI::ControllerC* CreateNextController() override;
    ObjectWizardBaseDialogC* CreateDlg() override { return new ObjectWizardStartDialogC(); }
    bool IsWizardAtEnd() override { return false; }
    bool IsWizardAtBegin() override { return true; }
    bool IsInputValid() override;
};

// Page 2: the layer, where the lines are chosen and the plot chainage.
class ObjectWizardViewDialogC : public OBS::CommandC, public ObjectWizardBaseDialogC {
public:
    static constexpr long PAGE_ID = 2;
    enum LineT : long { L_LAYER = 3, L_VIEW = 4, L_CHAINAGE = 5, L_STEP = 6 };

    ObjectWizardViewDialogC();
    long GetCtrlId(unsigned short row) override;
    GUI::BaseCtrlC* CreateCtrl(long id) override;
    void SetFunctionKeys() override;
    void RefreshControls() override;
    void UpdateData() override;
    void OnF5Pressed() override;
    void OnLayerChanged(unsigned short event, unsigned long data);
    void OnSelectViewChanged(unsigned short event, unsigned long data);

private:
    OBS::ObserverC m_layerObserver;
    OBS::ObserverC m_viewObserver;
};

class ObjectWizardViewControllerC : public ObjectWizardBaseControllerC {
public:
    void OnActiveControllerClosed(long id, long result) override;
    GUI::ControllerC* CreateNextController() override;
    ObjectWizardBaseDialogC* CreateDlg() override { return new ObjectWizardViewDialogC(); }
    bool IsWizardAtEnd() override { return false; }
    bool IsWizardAtBegin() override { return false; }
    void SetFunctionKeys() override;
    bool IsInputValid() override;
    // Cuts the layer at the plot chainage: enough lines for the task?
    virtual bool IsXSectionPossible() const;
};

// Page 3: the task's lines chosen on the cross section at the plot
// chainage: one stringline, a pair or a crown of surface points, stepped
// with F2 and F3; every step writes the model's lines at once.
class CrossPlotWizardDrawC;

class ObjectWizardSelectDialogC : public ObjectWizardBaseDialogC {
public:
    static constexpr long PAGE_ID = 3;
    enum LineT : long { L_FIRST = 3, L_SECOND = 4, L_PLOT = 5 };
    static constexpr double ZOOM_IN = 1.5;
    static constexpr double ZOOM_OUT = 0.6666666666666666;

    ObjectWizardSelectDialogC();
    long GetCtrlId(unsigned short row) override;
    GUI::BaseCtrlC* CreateCtrl(long id) override;
    void SetFunctionKeys() override;
    void OnDialogActivated() override;
    virtual void InitSelection();
    virtual void ToggleFunctionKeys();
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnSHF3Pressed() override;
    CrossPlotWizardDrawC* GetDrawCtrl(long id);

private:
    // Whether the set-out type steps the selection with F2 and F3.
    bool HasStepKeys() const;
    // Shows the pair's or crown's lines and redraws around the PI.
    void ShowPair();
    void Redraw(bool aroundPI);
    void Step(bool right);
};

class ObjectWizardSelectControllerC : public ObjectWizardBaseControllerC {
public:
    GUI::ControllerC* CreateNextController() override;
    ObjectWizardBaseDialogC* CreateDlg() override { return new ObjectWizardSelectDialogC(); }
    bool IsWizardAtEnd() override { return false; }
    bool IsWizardAtBegin() override { return false; }
};

// Page 6: the settings of the set-out type: stake mode, hinge line, end
// slope or DTM, and the chainage limits.
class ObjectWizardDefineDialogC : public OBS::CommandC, public ObjectWizardBaseDialogC {
public:
    static constexpr long PAGE_ID = 6;
    enum LineT : long {
        L_MIDDLE = 3, L_STAKE_MODE = 4, L_USE_LIMITS = 5, L_MIN = 6, L_MAX = 7, L_LEFT = 8, L_RIGHT = 9,
        L_HINGE = 10, L_HINGE_SLOPE = 11, L_CENTRELINE = 12, L_END_SLOPE = 13, L_DTM = 14, L_TRIANGLES = 15,
        L_DTM_SHIFT = 16
    };

    ObjectWizardDefineDialogC();
    long GetCtrlId(unsigned short row) override;
    GUI::BaseCtrlC* CreateCtrl(long id) override;
    void SetFunctionKeys() override;
    void RefreshControls() override;
    void UpdateData() override;
    void OnF5Pressed() override;
    void OnUseMinMaxChanged(unsigned short event, unsigned long data);
    void OnDtmChanged(unsigned short event, unsigned long data);

private:
    OBS::ObserverC m_limitsObserver;
    OBS::ObserverC m_dtmObserver;
    // The (left, right) pair the hinge line was last preset for.
    std::pair<unsigned long, unsigned long> m_presetPair{0, 0};
};

class ObjectWizardDefineControllerC : public ObjectWizardBaseControllerC {
public:
    GUI::ControllerC* CreateNextController() override;
    ObjectWizardBaseDialogC* CreateDlg() override { return new ObjectWizardDefineDialogC(); }
    bool IsWizardAtEnd() override;
    bool IsWizardAtBegin() override { return false; }
    bool IsInputValid() override;
};

// Pages 8 and 9: a shift between two chainages.
class ObjectWizardShiftDialogC : public ObjectWizardBaseDialogC {
public:
    enum LineT : long { L_KIND = 3, L_BEGIN = 4, L_SHIFT_BEGIN = 5, L_END = 6, L_SHIFT_END = 7, L_BEFORE_AFTER = 8 };

    explicit ObjectWizardShiftDialogC(bool horizontal);
    long GetCtrlId(unsigned short row) override;
    GUI::BaseCtrlC* CreateCtrl(long id) override;
    void RefreshControls() override;
    void UpdateData() override;

private:
    bool m_horizontal;
};

class ObjectWizardHorizShiftDialogC : public ObjectWizardShiftDialogC {
public:
    static constexpr long PAGE_ID = 8;
    ObjectWizardHorizShiftDialogC() : ObjectWizardShiftDialogC(true) {}
};

class ObjectWizardVertShiftDialogC : public ObjectWizardShiftDialogC {
public:
    static constexpr long PAGE_ID = 9;
    ObjectWizardVertShiftDialogC() : ObjectWizardShiftDialogC(false) {}
};

class ObjectWizardShiftControllerC : public ObjectWizardBaseControllerC {
public:
    bool IsWizardAtBegin() override { return false; }

protected:
    bool AreShiftChainagesValid(ChainageC& begin, ChainageC& end);
};

class ObjectWizardHorizShiftControllerC : public ObjectWizardShiftControllerC {
public:
    GUI::ControllerC* CreateNextController() override;
    ObjectWizardBaseDialogC* CreateDlg() override { return new ObjectWizardHorizShiftDialogC(); }
    bool IsWizardAtEnd() override;
    bool IsInputValid() override;
};

class ObjectWizardVertShiftControllerC : public ObjectWizardShiftControllerC {
public:
    GUI::ControllerC* CreateNextController() override { return nullptr; }
    ObjectWizardBaseDialogC* CreateDlg() override { return new ObjectWizardVertShiftDialogC(); }
    bool IsWizardAtEnd() override { return true; }
    bool IsInputValid() override;
};

// Page 7: the values of the configured slope method, with its picture.
class SlopeDrawCtrlC : public GUI::DrawCtrlC {
public:
    void SetBitmap(unsigned short index) { m_bitmap = index; }
    unsigned short GetBitmap() const { return m_bitmap; }
    void Draw() override;

private:
    unsigned short m_bitmap = 0;
};

class ObjectWizardSlopeDialogC : public OBS::CommandC, public ObjectWizardBaseDialogC {
public:
    static constexpr long PAGE_ID = 7;
    enum LineT : long { L_CUT_FILL = 3, L_BATTER = 4, L_REF_OFFSET = 5, L_GROUND = 6, L_TRAVELLER = 7, L_PICTURE = 8 };
    enum CutFillT : long { CUT = 0, FILL = 1 };

    explicit ObjectWizardSlopeDialogC(bool titleByMethod);
    long GetCtrlId(unsigned short row) override;
    GUI::BaseCtrlC* CreateCtrl(long id) override;
    void OnDialogActivated() override;
    void RefreshControls() override;
    void UpdateData() override;
    void UpdateDataFill();
    void UpdateDataCut();
    SlopeDrawCtrlC* GetDrawCtrl(long id);
    void OnBatterTypeChanged(unsigned short event, unsigned long data);

private:
    // Lines 4 and 6 show the pair of `side`, the picture its bitmap.
    void ShowRails(long side);

    OBS::ObserverC m_cutFillObserver;
    bool m_titleByMethod;
};

class ObjectWizardSlopeControllerC : public ObjectWizardBaseControllerC {
public:
    GUI::ControllerC* CreateNextController() override;
    ObjectWizardBaseDialogC* CreateDlg() override { return new ObjectWizardSlopeDialogC(false); }
    bool IsWizardAtEnd() override;
    bool IsWizardAtBegin() override { return false; }
};

// The slope page outside the wizard: F1 takes the values and closes with 1.
class ObjectWizardSetoutSlopeControllerC : public ObjectWizardSlopeControllerC {
public:
    bool ConfirmClose(bool) override { return true; }
    void OnF1Pressed() override;
    void SetFunctionKeys() override;
};

// The page after the define or slope page by the shift types (8, 9 or
// none at the end).
GUI::ControllerC* CreateShiftPage(const ObjectWizardModelC& model);

} // namespace WYM
