/*
 * Shows the outcome of a determination through a controller, its one tabbed dialog and the pages
 * in it, which share one model. The dialog decides which view is on and hands it down through
 * LoadFromModel; the pages turn model values into lines. A page refers to its lines by plain
 * pointers, and whether it must delete one depends on whether the line is in the page at that
 * moment.
 */
#pragma once
// The determined parameters, or their standard deviations (F5), on pages
// by the system's kind: parameters and rotation origin of a classic 3D
// system, position and height parameters of a one-step or two-step one.
// Read only. The scale line shows scale - 1 as a fraction, or (F4, and
// always for deviations) the plain value.
#include "DET_DetCrdSysModel.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

#include <memory>
#include <vector>

namespace GUI {
class ComboLineCtrlC;
}

namespace DET {

// A page of read-only value lines.
class ResultPageC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    ResultPageC(unsigned short textAppId, DetCrdSysModelC* model, unsigned short help);
    ~ResultPageC() override;
    // Not copyable: a copy would delete the same held-back scale line a second time.
    ResultPageC(const ResultPageC&) = delete;
    ResultPageC& operator=(const ResultPageC&) = delete;

    // Fills the lines with standard deviations or, for false, parameters; it may be called
    // repeatedly and in either order.
    virtual void LoadFromModel(bool deviations) = 0;
    void OnF4Pressed() override;
    GUI::ComboLineCtrlC* Line(long id) const;
    bool IsScalePlain() const { return m_plain; }

protected:
    // The pages use the result without a null check, so the model set must be a DetCrdSysModelC.
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    GUI::ComboLineCtrlC* addLine(long id, unsigned short label, int kind, long decimals);
    void addScaleLine(long id);
    void showScale(double scale, bool plain);
    void show(long id, double value);
    void showKeyF4(bool shown);

    unsigned short m_text;
    // Lines for lookup by id, whether in the page or out of it; the list does not own them.
    std::vector<GUI::ComboLineCtrlC*> m_lines;
    // The two scale forms, both null on a page without a scale; m_plain tells which is in the
    // page.
    GUI::ComboLineCtrlC* m_fraction = nullptr;
    GUI::ComboLineCtrlC* m_plainScale = nullptr;
    // The value last given to showScale, unreduced: 1.00002, not 0.00002.
    double m_scale = 1;
    bool m_plain = false;
};

class ParametersResultDialogC : public ResultPageC {
public:
    ParametersResultDialogC(unsigned short textAppId, DetCrdSysModelC* model);
    void LoadFromModel(bool deviations) override;
};

class RotOriginResultDialogC : public ResultPageC {
public:
    RotOriginResultDialogC(unsigned short textAppId, DetCrdSysModelC* model);
    ~RotOriginResultDialogC() override;
    void LoadFromModel(bool deviations) override;

private:
    bool m_originShown = true;
};

class PositionResultDialogC : public ResultPageC {
public:
    PositionResultDialogC(unsigned short textAppId, DetCrdSysModelC* model);
    void LoadFromModel(bool deviations) override;
};

class HeightResultDialogC : public ResultPageC {
public:
    HeightResultDialogC(unsigned short textAppId, DetCrdSysModelC* model);
    void LoadFromModel(bool deviations) override;
};

class ResultDialogC : public GUI::TabbedDialogC, public GUI::ModelHandlerC {
public:
    ResultDialogC(unsigned short textAppId, DetCrdSysModelC* model);

    virtual void ShowStdDevs(bool deviations);
    bool IsShowingStdDevs() const { return m_deviations; }
    void OnDialogActivated() override;
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;
    void OnF5Pressed() override;

private:
    void defineF5();

    unsigned short m_text;
    // The chosen view; it outlives a visit to a tab that has no deviations.
    bool m_deviations = false;
};

class ResultPanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_RESULT = 0;

    ResultPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    ResultDialogC* GetResultDialog() const { return dynamic_cast<ResultDialogC*>(GetDialog(DLG_RESULT)); }
    void OnF1Pressed() override { (void)Close(GUI::EC_KEY_CONT, false); }
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
};

} // namespace DET
