#pragma once
// Pushes received bytes to the consumers attached to it.
namespace BSS::BIO {

class ReadConsumerC;

class ReaderC {
public:
    virtual ~ReaderC() = default;
    virtual void attach(ReadConsumerC* consumer) = 0;
    virtual void detach(ReadConsumerC* consumer) = 0;
    // For a consumer that leaves from inside its own procReadData.
    virtual void detachWhileInCallback(ReadConsumerC* consumer) = 0;
    virtual bool isActive() = 0;
    virtual void discardRd() = 0;

protected:
    friend class InBetweenPortBaseC;
    virtual void updateReadLimits(short numBytes, const unsigned char (*triggers)[32], bool earlier) = 0;
    virtual void openR() = 0;
    virtual void closeR() = 0;
};

} // namespace BSS::BIO
