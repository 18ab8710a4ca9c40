#pragma once
// Takes bytes to send.
namespace BSS::BIO {

class WriterC {
public:
    virtual ~WriterC() = default;
    [[nodiscard]] virtual long write(const unsigned char* data, unsigned short length) = 0;
    virtual void discardWr() = 0;
};

} // namespace BSS::BIO
