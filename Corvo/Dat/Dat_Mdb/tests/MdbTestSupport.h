#pragma once
// What the raw-data logging tests share: simulated drives in a temporary
// directory, and a reader of raw-data files written here from the file
// layout alone (frames, kinds and fields), independent of the writer.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "TestSupport.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace DatTest {

// The drives of the simulated controller below a fresh temporary root.
class DrivesT {
public:
    DrivesT()
    {
        BSS::HAL::PathMapC::setRootPath(m_root.slashed().c_str());
        BSS::HAL::PathMapC::setCFCardPath((m_root.slashed() + "ata0a/").c_str());
    }
    ~DrivesT()
    {
        BSS::HAL::PathMapC::setCFCardPath("");
        BSS::HAL::PathMapC::setRootPath("");
    }
    DrivesT(const DrivesT&) = delete;
    DrivesT& operator=(const DrivesT&) = delete;

    // Where normal logging and ring buffers of the flash drive lie.
    std::filesystem::path logDir() const { return m_root.path() / "tffs0" / "Nexo"; }
    std::filesystem::path ringDir() const { return m_root.path() / "tffs0" / "Data" / "Gps" / "RingBuf"; }
    std::filesystem::path cardLogDir() const { return m_root.path() / "ata0a" / "Nexo"; }
    std::filesystem::path cardRingDir() const { return m_root.path() / "ata0a" / "Data" / "Gps" / "RingBuf"; }

private:
    TestSupport::TempDir m_root{"mdb"};
};

// Little-endian field builder for expected payloads.
class BytesT {
public:
    BytesT& u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    BytesT& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    BytesT& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    BytesT& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    BytesT& f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
    }
    BytesT& time(uint16_t week, uint32_t ms) { return u16(week).u32(ms); }
    BytesT& zeros(unsigned n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    BytesT& text(const std::string& s, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
        return *this;
    }
    BytesT& wide(const std::u16string& s, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            u16(i < s.size() ? s[i] : 0);
        }
        return *this;
    }
    BytesT& append(const std::vector<uint8_t>& more)
    {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

// The ring orders its slots by their files' creation times, kept in
// hundredths of a second and not settable: 20 ms on, the next file made is
// created at least one hundredth after the last. The one sleep of these
// tests: there is nothing to wait on, load only lengthens the delay, and
// nothing else waits on it.
inline void separateCreationTimes()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// One record as the file holds it: sync 0x9C 0xAE, L = 5 + payload, id,
// payload, checksum = two's complement of the sum of bytes 2 .. L - 1.
inline std::vector<uint8_t> frame(uint8_t id, const std::vector<uint8_t>& payload)
{
    BytesT f;
    f.u8(0x9C).u8(0xAE).u16(static_cast<uint16_t>(5 + payload.size())).u8(id).append(payload);
    uint16_t sum = 0;
    for (size_t i = 2; i < f.data.size(); ++i) {
        sum = static_cast<uint16_t>(sum + f.data[i]);
    }
    return f.u16(static_cast<uint16_t>(-sum)).data;
}

struct RecordT {
    uint32_t offset = 0;
    uint8_t id = 0;
    std::vector<uint8_t> payload;
};

struct FileT {
    std::vector<RecordT> records;
    bool clean = true; // every byte belongs to a correct frame
};

inline FileT readMdb(const std::filesystem::path& path)
{
    FileT file;
    const std::vector<uint8_t> bytes = TestSupport::readBytes(path);
    size_t at = 0;
    while (at < bytes.size()) {
        if (at + 7 > bytes.size() || bytes[at] != 0x9C || bytes[at + 1] != 0xAE) {
            file.clean = false;
            break;
        }
        const unsigned length = bytes[at + 2] | bytes[at + 3] << 8;
        if (length < 5 || at + length + 2 > bytes.size()) {
            file.clean = false;
            break;
        }
        uint16_t sum = 0;
        for (size_t i = at + 2; i < at + length; ++i) {
            sum = static_cast<uint16_t>(sum + bytes[i]);
        }
        const uint16_t check = static_cast<uint16_t>(bytes[at + length] | bytes[at + length + 1] << 8);
        if (static_cast<uint16_t>(sum + check) != 0) {
            file.clean = false;
            break;
        }
        file.records.push_back(RecordT{static_cast<uint32_t>(at), bytes[at + 4],
                                       std::vector<uint8_t>(bytes.begin() + at + 5, bytes.begin() + at + length)});
        at += length + 2;
    }
    return file;
}

inline std::vector<uint8_t> kinds(const FileT& file)
{
    std::vector<uint8_t> out;
    for (const RecordT& r : file.records) {
        out.push_back(r.id);
    }
    return out;
}

// Little-endian readers of a payload.
inline uint16_t get16(const std::vector<uint8_t>& p, size_t at) { return static_cast<uint16_t>(p[at] | p[at + 1] << 8); }
inline uint32_t get32(const std::vector<uint8_t>& p, size_t at) { return get16(p, at) | uint32_t{get16(p, at + 2)} << 16; }
inline double getDouble(const std::vector<uint8_t>& p, size_t at)
{
    const uint64_t bits = get32(p, at) | uint64_t{get32(p, at + 4)} << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

} // namespace DatTest
