/*
 * Declares the antenna list as an ActiveRecordListC whose records are matched by antenna name and
 * whose active-antenna notifications carry the antenna type. The public calls pass on to the
 * protected ones of the base.
 */
#pragma once
// The antenna list "list.ant" (list kind 500, version 1; version 0 files
// are read and rewritten): antenna definitions with phase-centre data, and
// the antennas in use.
#include "Cdt/Cdt_Fil/CDT_FIL_ActiveRecordList.h"

namespace CDT::FIL {

class AntennaListC : public ActiveRecordListC<RecordReaderAntennaC, RecordWriterAntennaC, RecordCompareAntennaC,
                                              AntennaT, AntennaHeaderT, ANTENNA_NAME_LENGTH> {
public:
    // Returned when the properties byte forbids changing or removing an active antenna.
    static constexpr long RC_ACTIVE_ANTENNA = 0x3403006;

    AntennaListC();

    [[nodiscard]] long getAntenna(const AntennaHeaderT& header, AntennaT& antenna);
    // The first antenna of that type.
    [[nodiscard]] long getAntenna(const unsigned char& type, AntennaT& antenna);
    void getAntennaHeader(std::vector<AntennaHeaderT>& headers);
    [[nodiscard]] long insertAntenna(const AntennaT& antenna, bool overwrite);
    [[nodiscard]] long changeAntenna(const AntennaT& oldAntenna, const AntennaT& newAntenna);
    [[nodiscard]] long removeAntenna(const AntennaT& antenna);
    [[nodiscard]] long removeAntenna(const AntennaHeaderT& header);
    using ListMultiRecordC::merge;
    // Returns the number of antennas taken over. The using line above keeps the base class
    // overloads visible, which this declaration would otherwise hide.
    [[nodiscard]] short merge(AntennaListC& other, bool overwrite);

    // `properties` replaces the whole byte: 0x05 notifies changes and forbids them, but allows
    // removal.
    void setActiveAntenna(const std::vector<AntennaHeaderT>& headers, unsigned char properties);
    void getActiveAntenna(std::vector<AntennaHeaderT>& headers);
    // `index` is written only when the result is true.
    bool isActiveAntenna(const AntennaHeaderT& header, unsigned char& index);

    BSS::TSK::SubjectC* getActiveAntennaChangeSubject() { return getActiveChangeSubject(); }
    BSS::TSK::SubjectC* getAntennaListChangeSubject() { return getListChangeSubject(); }

protected:
    unsigned short notifyKey(const AntennaHeaderT& header) const override { return header.type; }
};

} // namespace CDT::FIL
