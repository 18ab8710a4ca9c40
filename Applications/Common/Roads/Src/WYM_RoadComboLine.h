#pragma once
// A value line of the roads measuring pages: a caption, the value of one
// set-out value and, on some lines, a one-character add-on behind it. The
// line shows a value of the set-out model it handles (the active one when
// it was made), keeps it current by observing that model's subject, formats
// it with the user's decimals and the project's display formats, and the
// input lines write what the user enters back into the model.
//
// Decisions:
// - A numeric value whose magnitude is not below the line's maximum
//   magnitude (1e10 unless set) is shown empty, as is an invalid value;
//   angles, grades and generic values have no magnitude limit.
// - Grades travel as slope angles (WYM_RoadValues.h); the grade input
//   shows their rise over run.
// - The input observer watches the line's own subject, which tells 1
//   (EV_CHANGED) when an edit took a new value, however the edit ended
//   (ENTER, a cursor key leaving the line, or a soft key: the desktop ends
//   the edit before the key runs). The input lines take the value on 1
//   only: ENTER's 6 follows the 1 of a changed value, and an unchanged
//   value needs taking no more. The observer outlives an input switched by
//   SetInputControl.
// - The optional observers are made at their first attachment and live as
//   long as the line.
#include "WYM_RoadValues.h"

#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Model.h"

#include <memory>

namespace WYM {

class SetoutModelC;

class RoadComboLineC : public OBS::CommandC, public GUI::ExtendedComboLineCtrlC, public GUI::ModelHandlerC {
public:
    static constexpr double DEFAULT_MAX_VALUE = 1e10;

    explicit RoadComboLineC(InputControlT kind);
    ~RoadComboLineC() override;
    RoadComboLineC(const RoadComboLineC&) = delete;
    RoadComboLineC& operator=(const RoadComboLineC&) = delete;

    // Only a set-out model; its subject is then observed.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    SetoutModelC* GetSetoutModel() const;

    void AttachInputObserver(OBS::SubjectC* subject);
    void AttachRoadConfigObserver(OBS::SubjectC* subject);
    void AttachProjectConfigObserver(OBS::SubjectC* subject);

    void SetMaxValue(double magnitude) { m_maxValue = magnitude; }
    double GetMaxValue() const { return m_maxValue; }

    void SetDistanceValue(const DoubleC& value);
    void SetFloatValue(const DoubleC& value);
    void SetAngleHzValue(const DoubleC& value);
    void SetAngleValue(const DoubleC& value);
    void SetGradeValue(const GradeC& value);
    void SetGenericValue(const DoubleC& value);
    // The setter of the current input kind (3, 5, 9, 10, 14, 25); other
    // kinds show nothing.
    void SetValueByControlType(const DoubleC& value);
    // Empties a distance or angle input that may be empty; false otherwise.
    bool ClearValue();

    virtual void OnSetoutModelChanged(unsigned short event, unsigned long param);
    virtual void OnInputChanged(unsigned short event, unsigned long param);
    virtual void OnRoadConfigModelChanged(unsigned short event, unsigned long param);
    virtual void OnProjectConfigModelChanged(unsigned short event, unsigned long param);

protected:
    // Output lines: read only, may be empty, starting empty.
    void MakeOutput();
    // The number the current input holds (0 without a numeric input).
    double GetEnteredValue() const;

private:
    void SetLimitedValue(const DoubleC& value, long decimals);
    void SetUnlimitedValue(const DoubleC& value, long decimals);

    OBS::ObserverC m_mainObserver;
    std::unique_ptr<OBS::ObserverC> m_inputObserver;
    std::unique_ptr<OBS::ObserverC> m_roadConfigObserver;
    std::unique_ptr<OBS::ObserverC> m_projectConfigObserver;
    double m_maxValue = DEFAULT_MAX_VALUE;
};

// The kinds: a caption token and the value id the line shows, which is also
// the event of the set-out model's subject it refreshes on (and 5001).
class SetoutValueComboLineC : public RoadComboLineC {
public:
    SetoutValueComboLineC(InputControlT kind, unsigned short captionToken, unsigned short valueId);

    unsigned short GetValueId() const { return m_valueId; }
    void OnSetoutModelChanged(unsigned short event, unsigned long param) override;

protected:
    virtual void Refresh() {}

private:
    unsigned short m_valueId;
};

class DistanceOutComboLineC : public SetoutValueComboLineC {
public:
    DistanceOutComboLineC(unsigned short captionToken, unsigned short valueId);

protected:
    void Refresh() override;
};

// The chainage in the project's chainage format as it was when the line
// was made.
class ChainageOutComboLineC : public SetoutValueComboLineC {
public:
    ChainageOutComboLineC(unsigned short captionToken, unsigned short valueId);

protected:
    void Refresh() override;
};

class DoubleOutComboLineC : public SetoutValueComboLineC {
public:
    DoubleOutComboLineC(unsigned short captionToken, unsigned short valueId);

protected:
    void Refresh() override;
};

class AngleHzOutComboLineC : public SetoutValueComboLineC {
public:
    AngleHzOutComboLineC(unsigned short captionToken, unsigned short valueId);

protected:
    void Refresh() override;
};

// A grade in the project's grade format (GradeOut) or slope format
// (SlopeOut), following its changes.
class GradeOutComboLineC : public SetoutValueComboLineC {
public:
    GradeOutComboLineC(unsigned short captionToken, unsigned short valueId);

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    void OnProjectConfigModelChanged(unsigned short event, unsigned long param) override;

protected:
    void Refresh() override;
};

class SlopeOutComboLineC : public SetoutValueComboLineC {
public:
    SlopeOutComboLineC(unsigned short captionToken, unsigned short valueId);

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    void OnProjectConfigModelChanged(unsigned short event, unsigned long param) override;

protected:
    void Refresh() override;
};

class StringOutComboLineC : public SetoutValueComboLineC {
public:
    StringOutComboLineC(unsigned short captionToken, unsigned short valueId);

    void SetStringValue(const StrC& value);

protected:
    void Refresh() override;
};

// An entered distance: stored valid into the handled model, then the road
// model's subject tells the value id.
class DistanceInComboLineC : public SetoutValueComboLineC {
public:
    DistanceInComboLineC(unsigned short captionToken, unsigned short valueId);

    void OnInputChanged(unsigned short event, unsigned long param) override;
};

} // namespace WYM
