#pragma once
// The port assignment that every port-using configuration item embeds.
namespace CCF {

class RecordArchiveC;

class InterfConfigItemC {
public:
    static constexpr unsigned char PORT_KIND_SERIAL = 1;

    InterfConfigItemC() = default;
    InterfConfigItemC(const InterfConfigItemC&) = default;
    InterfConfigItemC& operator=(const InterfConfigItemC&) = default;
    virtual ~InterfConfigItemC() = default;

    virtual void setDefault();

    bool isActive() const { return m_bActive; }
    void setActive(bool active) { m_bActive = active; }
    unsigned char getPortKind() const { return m_uiPortKind; }
    void setPortKind(unsigned char kind) { m_uiPortKind = kind; }
    unsigned char getPort() const { return m_uiPort; }
    void setPort(unsigned char port) { m_uiPort = port; }

    // Active, interface kind and port, one byte each.
    void fields(RecordArchiveC& archive);

private:
    bool m_bActive = false;
    unsigned char m_uiPortKind = PORT_KIND_SERIAL;
    unsigned char m_uiPort = 0;
};

} // namespace CCF
