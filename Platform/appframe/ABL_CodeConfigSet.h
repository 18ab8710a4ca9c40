#pragma once
// The code configuration of the framework's coding commands: the code
// stored last for a line (command 39 opens a line of it) and for an area
// (command 40 an area; ABL_LinesAreasManager.h).
//
// Decisions of this stand-in:
// - Only the temporary configuration is offered: it lives as long as the
//   process (a restart begins with no codes). LoadTempConfig reads it into
//   this object and SaveTempConfig writes this object's values back; both
//   always succeed. Objects that did not load start with no codes.
// - Codes are kept by their code id; an empty id is no code.
// - Callable from the presentation task only.
#include "utilkit/String.h"

namespace ABL {

class CodeConfigSetC {
public:
    [[nodiscard]] bool LoadTempConfig();
    [[nodiscard]] bool SaveTempConfig() const;

    void SetLastStoredLineCode(const StringC& codeId) { m_lineCode = codeId; }
    [[nodiscard]] const StringC& GetLastStoredLineCode() const { return m_lineCode; }
    void SetLastStoredAreaCode(const StringC& codeId) { m_areaCode = codeId; }
    [[nodiscard]] const StringC& GetLastStoredAreaCode() const { return m_areaCode; }

private:
    StringC m_lineCode;
    StringC m_areaCode;
};

} // namespace ABL
