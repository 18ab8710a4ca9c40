#pragma once
// Receiver item 2111: the rover antenna's static and moving heights and the
// name of the rover antenna in the antenna list.
#include "Qcf/QCF_CorvoConfig.h"

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

struct AntennaHeightT {
    float height = 0.0f;
    // True for a vertical height; positions are reduced by it.
    bool vertical = true;
};

class AntennaConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, AntennaConfigC> {
public:
    static constexpr unsigned short ID = 2111;
    static constexpr unsigned NAME_LENGTH = 31; // 30 characters and the terminator
    static constexpr unsigned short RECORD_SIZE = 75;
    static constexpr unsigned short MIN_ROOM = 104;

    AntennaConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);

    const AntennaHeightT& getStaticHeight() const { return m_staticHeight; }
    void setStaticHeight(const AntennaHeightT& height) { m_staticHeight = height; }
    const AntennaHeightT& getMovingHeight() const { return m_movingHeight; }
    void setMovingHeight(const AntennaHeightT& height) { m_movingHeight = height; }
    const char16_t* getRoverAntennaName() const { return m_wszRoverName; }
    // Cut to 30 characters.
    void setRoverAntennaName(const char16_t* name);

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;

private:
    AntennaHeightT m_staticHeight;
    AntennaHeightT m_movingHeight;
    char16_t m_wszRoverName[NAME_LENGTH] = {};
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, AntennaConfigC>;

} // namespace QCF
