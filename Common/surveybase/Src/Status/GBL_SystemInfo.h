#pragma once
// The system information screen: what the instrument is (sensor type,
// serial and equipment numbers, the measurement engine's serial number,
// Ethernet) and which software it runs (firmware version and build, the
// measurement engine, communication, position calculation, power board and
// application interface versions, and the application's version). Every
// value is read once, when the screen is made; the screen is read-only.
#include "appframe/ABL_SystemInfoPages.h"
#include "uikit/GUI_AppBase.h"

namespace QCF {
class CorvoVersionC;
}

namespace GBL {

class GblInstrumentInfoDialogC : public ABL::InstrumentInfoDialogC {
public:
    static constexpr long LINE_ME_SERIAL_NO = 6;
    static constexpr long LINE_ETHERNET = 10;

    GblInstrumentInfoDialogC();
};

class GblVersionDialogC : public ABL::VersionDialogC {
public:
    explicit GblVersionDialogC(const QCF::CorvoVersionC& version);
};

class GblApplVersionDialogC : public ABL::ApplVersionDialogC {
public:
    explicit GblApplVersionDialogC(const QCF::CorvoVersionC& version);
};

class SystemInfoTabbedDialogC : public ABL::SystemInfoTabbedDialogBaseC {
public:
    SystemInfoTabbedDialogC();

    void OnF1Pressed() override;
    void OnSHF6Pressed() override;

    GblInstrumentInfoDialogC* GetInstrumentPage() const { return m_instrument; }
    GblVersionDialogC* GetVersionPage() const { return m_version; }
    GblApplVersionDialogC* GetApplicationPage() const { return m_application; }

private:
    GblInstrumentInfoDialogC* m_instrument = nullptr;
    GblVersionDialogC* m_version = nullptr;
    GblApplVersionDialogC* m_application = nullptr;
};

// Controller 106 and command 404.
class VersionControllerC : public GUI::ControllerC {
public:
    static constexpr long DIALOG_ID = 1;

    VersionControllerC();
};

} // namespace GBL
