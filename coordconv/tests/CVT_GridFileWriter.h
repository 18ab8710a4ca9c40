#pragma once
// Little-endian byte builder for the synthetic geoid and field files the
// tests write, and a temporary directory that removes them again.

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace CVT::test {

class BytesC {
public:
    template <class T>
    BytesC& put(T value)
    {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
        return *this;
    }
    BytesC& text(const std::string& s, size_t field)
    {
        for (size_t i = 0; i < field; ++i) {
            bytes.push_back(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
        }
        return *this;
    }
    size_t size() const { return bytes.size(); }

    std::vector<unsigned char> bytes;
};

// A temporary directory for the synthetic files of one test.
class TempDirC {
public:
    // Writes `data` as the file `name` of the directory; its full name.
    std::string write(const std::string& name, const BytesC& data) const
    {
        const std::filesystem::path file = m_dir / name;
        TestSupport::writeBytes(file, data.bytes);
        return file.string();
    }

private:
    TestSupport::TempDir m_dir{"cvtgrid"};

public:
    const std::filesystem::path& path = m_dir.path();
};

// Quadratic Lagrange weights of the nodes at −1, 0, +1 for an offset t.
inline void lagrange3(double t, double w[3])
{
    w[0] = t * (t - 1.0) / 2.0;
    w[1] = 1.0 - t * t;
    w[2] = t * (t + 1.0) / 2.0;
}

} // namespace CVT::test
