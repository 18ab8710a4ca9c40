#pragma once
// Copies coordinate systems between two databases (a job and the
// coordinate-system database, either way).
//
// Decisions of this stand-in:
// - TransferTransformationSet(skipExisting, ask, set) copies the source's
//   coordinate system of the set's name with every part it names
//   (ellipsoid, models, projection, transformations with their control
//   point pairs, a hybrid's two parts; ODM::DbJobC::ImportTransformationSet)
//   and answers the number of records copied. A destination that holds a
//   system of that name already is left as it is (0) when skipExisting is
//   set; otherwise the copy is added beside it. `ask` is false at every
//   caller: the screens ask before they transfer, this object never does.
// - The third construction argument (flags) is 0 at every caller and
//   changes nothing.
// - The copy is one unit of work, the job storage's own: the import
//   (ODM::DbJobC::ImportTransformationSet) writes it in a transaction of
//   its own that commits the whole copy or nothing, so the caller holds no
//   transaction then (the storage refuses a second one). The system is
//   looked up in a read transaction before. A source without a system of
//   that name copies nothing (0). The job database's errors
//   (ODM::DbErrorC) reach the caller.
namespace ODM {
class DbDatabaseC;
class DbTransformationSetC;
}

namespace ABL {

class TransferC {
public:
    TransferC(ODM::DbDatabaseC* source, ODM::DbDatabaseC* destination, unsigned long flags);

    [[nodiscard]] unsigned long TransferTransformationSet(bool skipExisting, bool ask,
                                                          const ODM::DbTransformationSetC& set);

private:
    ODM::DbDatabaseC* m_source;
    ODM::DbDatabaseC* m_destination;
};

} // namespace ABL
