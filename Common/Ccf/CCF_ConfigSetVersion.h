/*
 * Holds a two-byte version that converts to and from record bytes and compares by value.
 */
#pragma once
// The version record in slot 0 of a set file: major 0, minor 1.

namespace CCF {

class RecordArchiveC;

class ConfigSetVersionC {
public:
    static constexpr unsigned short SERIAL_SIZE = 2;

    ConfigSetVersionC() = default;
    ConfigSetVersionC(unsigned char major, unsigned char minor) : m_ucMajor(major), m_ucMinor(minor) {}

    // `length` is the room on entry and the bytes used on success; with room below 2 it stays
    // unchanged and RC_IVPARAM is returned.
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) const;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer);
    void fields(RecordArchiveC& archive);

    unsigned char getMajor() const { return m_ucMajor; }
    unsigned char getMinor() const { return m_ucMinor; }
    bool operator==(const ConfigSetVersionC&) const = default;

private:
    unsigned char m_ucMajor = 0;
    unsigned char m_ucMinor = 0;
};

} // namespace CCF
