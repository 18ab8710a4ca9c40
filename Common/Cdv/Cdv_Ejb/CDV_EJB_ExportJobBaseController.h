#pragma once
// Base of the controllers that send jobs to other makers' instruments: each
// opens the transfer with the instrument's own opening dialogue, writes the
// job's records one text at a time (the caller builds them in the
// instrument's format) and closes the transfer.
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"

#include <string>

namespace CDV::COM {
class InBetweenPortC;
}

namespace CDV::EJB {

class ExportJobBaseControllerC : public CDV::COM::RS232ControllerC {
public:
    // The port is not owned; the device type is the one its proxy reports.
    ExportJobBaseControllerC(CDV::COM::InBetweenPortC* port, unsigned short portNumber, unsigned short deviceType)
        : m_port(port), m_portNumber(portNumber), m_deviceType(deviceType)
    {
    }

    // The device type: RC_OK.
    virtual long getType(unsigned short& type);
    [[nodiscard]] virtual long open() = 0;
    // One record text (NUL-terminated; the terminator is not sent).
    [[nodiscard]] virtual long write(const char* text) = 0;
    [[nodiscard]] virtual long close() = 0;

protected:
    CDV::COM::InBetweenPortC* m_port;
    unsigned short m_portNumber;
    unsigned short m_deviceType;
};

// The instruments that only listen: the texts go straight to the line,
// each followed by a short pause. A text that cannot be written is
// reported with the port's failure; RC_NA without a port.
class ListeningInstrumentC : public ExportJobBaseControllerC {
public:
    [[nodiscard]] long write(const char* text) override;

protected:
    using ExportJobBaseControllerC::ExportJobBaseControllerC;

    // The bytes, then the pause.
    [[nodiscard]] long send(const unsigned char* data, unsigned short length);
};

class GeodimeterControllerC : public ListeningInstrumentC {
public:
    using ListeningInstrumentC::ListeningInstrumentC;

    // Nothing to open: RC_OK.
    [[nodiscard]] long open() override;
    // ">".
    [[nodiscard]] long close() override;
};

class SokkiaSDR33ControllerC : public ListeningInstrumentC {
public:
    using ListeningInstrumentC::ListeningInstrumentC;

    // STX, CR, LF.
    [[nodiscard]] long open() override;
    // ETX, five zero bytes, CR, LF.
    [[nodiscard]] long close() override;
};

} // namespace CDV::EJB
