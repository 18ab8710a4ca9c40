#pragma once
// The lines of the classic 3D parameters, shown by the settings' classic
// page and the fixed-parameters panel alike: the model kind (line 1), the
// shifts dX, dY, dZ (2 to 4, metres), the rotations X, Y, Z (5 to 7,
// seconds of arc) and the scale (8, shown as scale - 1). A line with a
// value fixes its parameter to it; an empty line leaves it free.
#include <cstdint>

namespace GUI {
class ComboLineCtrlC;
class StandardDialogC;
}
namespace ODM {
class DbHelmert3dTrfParamC;
}

namespace DET {

class Helmert3dLinesC {
public:
    enum LineT : long { LINE_MODEL_KIND = 1, LINE_DX = 2, LINE_DY, LINE_DZ, LINE_RX, LINE_RY, LINE_RZ, LINE_SCALE = 8 };
    static constexpr double ARC_SECONDS_PER_RADIAN = 206264.80624709636;
    static constexpr double RADIANS_PER_ARC_SECOND = 4.84813681109536e-6;

    explicit Helmert3dLinesC(unsigned short textAppId);

    // Adds the eight lines; with `spacers` half-height lines part the model
    // kind, the shifts and the rotations.
    void AddTo(GUI::StandardDialogC& dialog, bool spacers);
    GUI::ComboLineCtrlC* Line(long id) const;
    // The flag bit of a parameter line (0 for the model kind line).
    static std::uint16_t FlagOf(long id);

    // Each fixed parameter's value, the free ones empty.
    void Show(const ODM::DbHelmert3dTrfParamC& parameters);
    // The model kind, and every line with a value as a fixed parameter:
    // the flags become exactly those lines' bits.
    void Store(ODM::DbHelmert3dTrfParamC& parameters) const;
    [[nodiscard]] bool IsEmpty(long id) const;
    // A value 0 in an empty line, an empty line for one with a value.
    void Toggle(long id);

private:
    GUI::ComboLineCtrlC* m_lines[LINE_SCALE];
};

} // namespace DET
