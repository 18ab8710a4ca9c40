#pragma once
// Transfer lists: the objects of one kind on one memory device, as
// transfer elements.
#include "Cdt/CDT_TransferElement.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <vector>

namespace CDT {

class TransferC;

template <class T>
class ListBaseC {
public:
    ListBaseC() = default;
    ListBaseC(const ListBaseC&) = default;
    ListBaseC& operator=(const ListBaseC&) = default;
    virtual ~ListBaseC() = default;

    [[nodiscard]] virtual long CreateList(DeviceType device) = 0;
    // Always RC_OK.
    virtual long AddElement(T& element)
    {
        m_elements.push_back(element);
        return CPI::RC_OK;
    }
    virtual long sort()
    {
        std::stable_sort(m_elements.begin(), m_elements.end(), [](const T& a, const T& b) { return a < b; });
        return CPI::RC_OK;
    }

    const std::vector<T>& getElements() const { return m_elements; }

protected:
    std::vector<T> m_elements;
};

// Files of the kind's directory on the device, by display name.
class GeoidTransferListC : public ListBaseC<TransferGeoidElementC> {
public:
    [[nodiscard]] long CreateList(DeviceType device) override;
};
class TesselTransferListC : public ListBaseC<TransferTesselElementC> {
public:
    [[nodiscard]] long CreateList(DeviceType device) override;
};
class FormatTransferListC : public ListBaseC<TransferFormatElementC> {
public:
    [[nodiscard]] long CreateList(DeviceType device) override;
};
class CodelistTransferListC : public ListBaseC<TransferCodelistElementC> {
public:
    [[nodiscard]] long CreateList(DeviceType device) override;
};

// The station list file of the device; RC_NOTOK when there is none.
class StationTransferListC : public ListBaseC<TransferStationElementC> {
public:
    [[nodiscard]] long CreateList(DeviceType device) override;
};

// The user sets of the device, in the order the configurator lists them;
// RC_NOTOK when there are none.
class ConfigurationTransferListC : public ListBaseC<TransferConfigurationElementC> {
public:
    // What a set's file and archive may grow by when packed.
    static constexpr uint32_t PACKING_MARGIN = 200;

    [[nodiscard]] long CreateList(DeviceType device) override;
};

// The two user files, which every device shows.
class UserTransferListC : public ListBaseC<TransferUserElementC> {
public:
    [[nodiscard]] long CreateList(DeviceType device) override;
};

// The antennas of the live list (RAM disk) or of the device's "list.ant",
// in the list's order.
class AntennaTransferListC : public ListBaseC<TransferAntennaElementC> {
public:
    explicit AntennaTransferListC(TransferC* poTransferObject);
    [[nodiscard]] long CreateList(DeviceType device) override;

private:
    TransferC* m_transfer;
};

// The almanac files of the device; on the RAM disk the live almanac.
class AlmanacTransferListC : public ListBaseC<TransferAlmanacElementC> {
public:
    static constexpr uint32_t LIVE_ALMANAC_SIZE = 2000;

    explicit AlmanacTransferListC(TransferC* poTransferObject);
    [[nodiscard]] long CreateList(DeviceType device) override;

private:
    TransferC* m_transfer;
};

} // namespace CDT
