#pragma once
// Info lines 202, 208, 210 and 211: atmospheric pressure, relative
// humidity, dry and wet temperature. Binding a line switches on the
// model's atmospheric data (the point then carries weather values) and
// shows the model's value once; from then on the line only writes: an
// edit goes into the model, not into the configuration.
#include "GBL_InfoLineCtrl.h"

namespace GBL {

class AtmosCtrlBaseC : public InfoLineCtrlC {
public:
    void GuiCtrlMessage(unsigned short event, unsigned long param) override;

protected:
    struct ValueT {
        InputControlT kind;
        unsigned short label;
        double minimum, maximum;
        double initial; // shown until bound; NaN shows nothing
        double (SurveyModelC::*get)() const;
        void (SurveyModelC::*set)(double);
    };

    AtmosCtrlBaseC(long id, const ValueT& value);
    void Bind(SurveyModelC& model) override;

private:
    ValueT m_value;
};

class AtmosPresCtrlC : public AtmosCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 202;
    AtmosPresCtrlC();
};

class RelHumidCtrlC : public AtmosCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 208;
    RelHumidCtrlC();
};

class TempDryCtrlC : public AtmosCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 210;
    TempDryCtrlC();
};

class TempWetCtrlC : public AtmosCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 211;
    TempWetCtrlC();
};

} // namespace GBL
