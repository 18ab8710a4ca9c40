#pragma once
// The inverse's map page: the from and the to point picked one after the
// other (the active control tells which: 100 from, 101 to, then the other;
// prompts 93 and 94 on the message line), and the line from the from to
// the to point drawn with an arrow. The input page recomputes when it is
// shown again.
#include "COG_MapView.h"

#include "GMP_Line.h"
#include "GMP_RefCountPtr.h"
#include "uikit/GUI_Symbol.h"

namespace COG {

class InverseModelC;

class InverseMapViewControllerC : public COGOMapViewControllerC {
public:
    static constexpr unsigned short TOK_CHOOSE_FROM = 93;
    static constexpr unsigned short TOK_CHOOSE_TO = 94;

    InverseMapViewControllerC();

    void SetActiveControl(long control);
    long GetActiveControl() const { return GetActiveControlID(); }
    // The line drawn last; empty before both points could be placed.
    const GMP::LineC* GetLine() const { return m_line.Get(); }

    void OnMapActivated() override;
    void OnMapEvent(unsigned short event, unsigned long parameter) override;
    void RefreshApplicationData() override;

private:
    InverseModelC* Model() const;

    GMP::RefCountPtrC<GUI::LineSymbolC> m_symbol;
    GMP::RefCountPtrC<GMP::LineC> m_line;
};

} // namespace COG
