#pragma once
// The radios that take "SL" text commands: a command is answered with "OK"
// or "ERROR", a query with the value asked for; each is tried up to four
// times.
#include "Cdv/Cdv_Com/CDV_COM_PortExchange.h"
#include "Cdv/Cdv_Com/CDV_COM_RadioBase.h"

namespace CDV::COM {

class SLRadioC : public RadioBaseC {
public:
    // RC_OK for "OK", RC_NOTOK for "ERROR", RC_IVRESULT for a reply that
    // fills the buffer without either, RC_TIME_OUT without a reply; after
    // a good command the radio's closing text follows.
    [[nodiscard]] long command(unsigned char* text, unsigned short length) override;

protected:
    // `closingText` (null: none) is written after each good command.
    SLRadioC(InBetweenPortC* port, const char* closingText);

    [[nodiscard]] long commandText(const char* text);
    // Up to four attempts, each after a short pause: the first good verdict
    // of `judge`; after the fourth failure the pending output is dropped.
    [[nodiscard]] long attempts(PortHoldC& hold, const unsigned char* text, unsigned short length,
                                const ReplyCollectorC::JudgeT& judge);

private:
    const char* m_closingText;
};

class Sat3ASControllerC : public SLRadioC {
public:
    // What a query waits for (the reply's kind).
    enum : unsigned short { VALUE_CHANNEL = 1, VALUE_FREQUENCY = 2, VALUE_VERSION = 3 };

    explicit Sat3ASControllerC(InBetweenPortC* port);

    // Channels from -80 to 80, as the radio counts them from its centre.
    [[nodiscard]] long setChannel(short channel) override;
    [[nodiscard]] long getChannel(short& channel) override;
    [[nodiscard]] long getChanFreq(double& megahertz) override;
    [[nodiscard]] long getCenterFreq(double& megahertz) override;
    // At most size - 1 characters of the version text (its line, without
    // the line end).
    [[nodiscard]] virtual long getVersion(char* text, unsigned short size);
    // Asks for the value of the kind set in the reply state; RC_IVRESULT
    // for a reply that fills the buffer without it.
    [[nodiscard]] long query(unsigned char* text, unsigned short length);

private:
    [[nodiscard]] long queryKind(const char* text, unsigned short kind);
    [[nodiscard]] long judgeQuery(const unsigned char* reply, unsigned short fill);
    [[nodiscard]] long judgeChannel(const char* reply, unsigned short fill);
    [[nodiscard]] long judgeFrequency(const char* reply, unsigned short fill);
    [[nodiscard]] long judgeVersion(const char* reply, unsigned short fill);
    // "%lf MHz" at `from`, the unit included.
    bool readFrequency(const char* from);

    short m_channelValue = 0;
    double m_frequencyValue = 0;
    const char* m_versionText = nullptr; // in the reply buffer, up to its line end
    int m_versionLength = 0;
};

class Sat2ASControllerC : public SLRadioC {
public:
    // `enhanced` for the "xe" variant, which takes signed channels and
    // closes each command.
    Sat2ASControllerC(InBetweenPortC* port, bool enhanced);

    [[nodiscard]] long setChannel(short channel) override;
    // The radio cannot say: RC_NA.
    [[nodiscard]] long getChannel(short& channel) override;

private:
    bool m_enhanced;
};

} // namespace CDV::COM
