#pragma once
// The point ids a screen proposes and stores under: the screen's point-id
// model is filled from the receiver's current id template of a category
// (the generator the firmware's data controller keeps for it, reached
// through the application interface) and hands the id the user chose back
// to it, so that every screen and the firmware's automatic points count on
// one series.
//
// Decisions of this stand-in:
// - The generator of the category stands on the last id handed out (or,
//   right after a template became current, on the one it hands out next).
//   GenerateFirstPointId hands out the next id into the model; with a job
//   database the series first continues from the job: the last point of
//   the job, in the order stored, whose id matches the series' wildcard
//   (none: the template's first id), so a job that holds P5 of series P*
//   proposes P6. The ids a job holds are not otherwise skipped: storing
//   under an id again is how a point is measured twice (averaging).
// - The model's point-id mode (0 running, 1 individual) starts as the
//   template's and is toggled by TogglePointIdMode (false without model,
//   without the application interface's generator, or with time-and-date
//   ids). The model shows the running id or the individual id of the
//   generator by its mode.
// - Time-and-date ids: the template of handle 2 of the configurator's id
//   template collection. The model then shows the time-and-date view with
//   no id; the id is made from the point's time when it is stored
//   (GenerateNextPointIdBeforeStore), else from the current time.
// - GenerateNextPointIdBeforeStore takes the model's id into the generator
//   (UpdateDataFromModel): an individual id becomes the individual id; a
//   running id other than the one the generator stands on becomes its
//   running id, so the series counts on from what the user typed (an id
//   with nothing to count on is stored all the same; the next id then
//   stays that id). False, and nothing taken, without model or with an
//   empty id (the screen asks for one).
// - GenerateNextPointIdAfterStore puts the next running id into the model
//   (individual ids and time-and-date ids stay as they are); false when
//   the id has nothing to count on, the model keeping the stored id.
// - GetNextPtID hands out the next id without touching the model.
// - When another template becomes current for the category, the model is
//   filled anew as by GenerateFirstPointId and the generator's subject
//   notifies (flags of what changed: NC_ID the id, NC_TIME_AND_DATE the
//   time-and-date view, NC_MODE the point-id mode; param the category).
// - The model is held by a reference; the job database is borrowed and
//   must outlive the generator's use of it. Without the application
//   interface (no sensor) nothing is handed out: GetNextPtID and the store
//   steps answer false and the model keeps its id.
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "utilkit/String.h"

namespace CPI {
class IdTemplateGeneratorC;
}
namespace ODM {
class DbDatabaseC;
}
namespace SDI {
class GPSTimeC;
}

namespace ABL {

class PointIdModelC;

class IdGeneratorC : public OBS::CommandC {
public:
    enum ChangeT : unsigned short { NC_ID = 0x1, NC_TIME_AND_DATE = 0x2, NC_MODE = 0x4 };
    // The template of time-and-date ids in the configurator's collection.
    static constexpr long TIME_AND_DATE_TEMPLATE = 2;

    IdGeneratorC(long category, PointIdModelC* model, ODM::DbDatabaseC* database);
    ~IdGeneratorC() override;
    IdGeneratorC(const IdGeneratorC&) = delete;
    IdGeneratorC& operator=(const IdGeneratorC&) = delete;

    void GenerateFirstPointId();
    [[nodiscard]] bool GenerateNextPointIdBeforeStore(SDI::GPSTimeC* time);
    [[nodiscard]] bool GenerateNextPointIdAfterStore();
    [[nodiscard]] bool GetNextPtID(StringC& id);
    [[nodiscard]] unsigned char GetPtIdCursorPos() const;
    [[nodiscard]] bool TogglePointIdMode();
    void SetPointIdModel(PointIdModelC* model);
    [[nodiscard]] PointIdModelC* GetPointIdModel() const { return m_model; }
    // The generator's id of the model's mode into the model, with the
    // cursor position and the time-and-date view.
    void UpdateModel();
    void UpdateDataFromModel();
    // The id the generator stands on in the model's mode (running without
    // model); a time-and-date id of now with time-and-date ids.
    [[nodiscard]] StringC GetCurrentPointId() const;
    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    CPI::IdTemplateGeneratorC* generator() const;
    bool isTimeAndDate() const;
    bool isIndividual() const;
    // The last id of the job matching the series of the current id; empty
    // when the job holds none.
    StringC latestOfSeriesInJob(CPI::IdTemplateGeneratorC& generator) const;
    void fillModel(bool handOut);
    void onTemplateChanged(unsigned short event, unsigned long param);

    long m_category;
    PointIdModelC* m_model = nullptr;
    ODM::DbDatabaseC* m_database;
    OBS::SubjectC m_subject;
    OBS::ObserverC m_templateObserver;
};

} // namespace ABL
