#pragma once
// A byte buffer of a fixed size, allocated at construction.
#include <cstdlib>

namespace BSS::BIO {

class SimpleBufferC {
public:
    explicit SimpleBufferC(unsigned short size)
        : m_data(static_cast<unsigned char*>(std::malloc(size))), m_size(m_data ? size : 0)
    {
    }
    virtual ~SimpleBufferC() { std::free(m_data); }
    SimpleBufferC(const SimpleBufferC&) = delete;
    SimpleBufferC& operator=(const SimpleBufferC&) = delete;

    unsigned char* getBuffer() const { return m_data; }
    unsigned short getSize() const { return m_size; }

private:
    unsigned char* m_data;
    unsigned short m_size;
};

} // namespace BSS::BIO
