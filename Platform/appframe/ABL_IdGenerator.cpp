/*
 * Passes point ids between a receiver's template generator, which holds the series, and a screen's
 * model, which holds what the user sees and edits. The calls form a round: GenerateFirstPointId
 * fills the model, GenerateNextPointIdBeforeStore takes an edited id back, and
 * GenerateNextPointIdAfterStore counts on for the next point. The generator is looked up again
 * whenever it is needed and not kept, so its users test it for null first. A template change seen
 * by the observer starts the round again and is passed on through the class's own subject.
 */
#include "appframe/ABL_IdGenerator.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Cdt/Cdt_Idg/CDT_IDG_IdGenerator.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_Sensor.h"
#include "appframe/ABL_PointIdModel.h"
#include "appframe/ABL_TransactionManager.h"

namespace ABL {

namespace {

// An id and its terminator.
using IdBufferT = char16_t[CDT::IDG::IdGeneratorC::MAX_ID_LENGTH + 1];

// The cast checks nothing. Outside generator(), which tests the range itself, a caller must have a
// non-null generator() first, as that proves the category valid.
CPI::eIdTemplateCategory categoryOf(long category)
{
    return static_cast<CPI::eIdTemplateCategory>(category);
}

// The id the template hands out next in the running or the individual mode.
void currentIdOf(CPI::IdTemplateGeneratorC& ids, bool individual, IdBufferT& id)
{
    if (individual) {
        ids.GetCurrentIndividuialId(id);
    } else {
        ids.GetCurrentRunningId(id, nullptr);
    }
}

} // namespace

IdGeneratorC::IdGeneratorC(long category, PointIdModelC* model, ODM::DbDatabaseC* database)
    : m_category(category), m_database(database), m_templateObserver(&IdGeneratorC::onTemplateChanged, this)
{
    SetPointIdModel(model);
    // Without a sensor or with a category out of range the observer stays unattached, and template
    // changes then do not refill the model.
    if (CPI::SensorC* sensor = CPI::Sensor(); sensor != nullptr && generator() != nullptr) {
        m_templateObserver.AttachHandle(
            static_cast<BSS::TSK::SubjectC*>(sensor->GetTemplateCategories()->GetIdTemplateSubject(categoryOf(category))));
    }
}

IdGeneratorC::~IdGeneratorC()
{
    SetPointIdModel(nullptr);
}

void IdGeneratorC::SetPointIdModel(PointIdModelC* model)
{
    // The new model is retained before the old one is released, so setting the same model again
    // cannot destroy it: a count of 1 goes to 2 and back to 1.
    if (model != nullptr) {
        model->AddRef();
    }
    if (m_model != nullptr) {
        m_model->Release();
    }
    m_model = model;
}

CPI::IdTemplateGeneratorC* IdGeneratorC::generator() const
{
    CPI::SensorC* sensor = CPI::Sensor();
    if (sensor == nullptr || m_category < CPI::ID_CAT_SURVEY_POINTS || m_category >= CPI::ID_CATEGORY_COUNT) {
        return nullptr;
    }
    return sensor->GetTemplateCategories()->GetIdTemplateGenerator(categoryOf(m_category));
}

bool IdGeneratorC::isTimeAndDate() const
{
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    CCF::IDG::IdGeneratorCollectionC* templates =
        configurator != nullptr ? configurator->getIdGeneratorCollection() : nullptr;
    // generator() is tested before the collection is asked, because only then is the category
    // known to be in range.
    return templates != nullptr && generator() != nullptr &&
           templates->GetHandleCurrentObjects(categoryOf(m_category)) == TIME_AND_DATE_TEMPLATE;
}

bool IdGeneratorC::isIndividual() const
{
    return m_model != nullptr && m_model->GetPointIdMode() == PointIdModelC::MODE_INDIVIDUAL;
}

// Compares no ids: each match overwrites the one before, so the iterator's order decides. If it
// yields P7 and then P5, the answer is P5 and the series goes on from there.
StringC IdGeneratorC::latestOfSeriesInJob(CPI::IdTemplateGeneratorC& generator) const
{
    IdBufferT wildcard = {};
    IdBufferT last = {};
    IdBufferT next = {};
    CPI::eIdTemplateIncType type = CPI::ID_INC_NUMERIC;
    generator.GetSearchInformations(wildcard, last, next, &type);
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    ODM::DbTechPointIdFilterC series(wildcard, true);
    ODM::DbTechnicalPointFilterListC filters(false);
    filters.AppendFilter(&series);
    ODM::DbTechnicalPointExtentC points(m_database, true);
    ODM::DbTechnicalPointIteratorC iterator;
    points.Select(&filters, nullptr, iterator, nullptr);
    ODM::DbTechnicalPointRefC point;
    StringC latest;
    while (iterator.Next(point)) {
        latest = StringC(point->GetAbstractPoint()->GetPointId());
    }
    transaction.Commit();
    return latest;
}

// With handOut the series moves on by one and the model takes the template's mode. Without it the
// model's mode stays, and the id, cursor and view are read again without counting.
void IdGeneratorC::fillModel(bool handOut)
{
    CPI::IdTemplateGeneratorC* ids = generator();
    if (ids == nullptr || m_model == nullptr) {
        return;
    }
    const bool timeAndDate = isTimeAndDate();
    if (handOut && !timeAndDate) {
        IdBufferT next = {};
        // An id with nothing to count on is handed out again as it is.
        (void)ids->GetNextId(next, nullptr);
    }
    IdBufferT id = {};
    unsigned char cursor = 0;
    CPI::eIdTemplateMode mode = CPI::ID_MODE_RUNNING;
    ids->GetIdGeneratorAttributes(nullptr, nullptr, nullptr, &cursor, &mode);
    // The mode must be in the model before the id is read below, since isIndividual() answers from
    // the model.
    if (handOut) {
        m_model->SetPointIdMode(mode == CPI::ID_MODE_RUNNING ? PointIdModelC::MODE_RUNNING
                                                             : PointIdModelC::MODE_INDIVIDUAL);
    }
    // With time-and-date ids the zeroed buffer is left alone, so the model receives an empty id.
    if (!timeAndDate) {
        currentIdOf(*ids, isIndividual(), id);
    }
    m_model->SetPointIdTimeAndDateView(timeAndDate);
    m_model->SetPtIdCursorPos(cursor);
    m_model->SetPointId(StringC(id), true);
}

void IdGeneratorC::GenerateFirstPointId()
{
    CPI::IdTemplateGeneratorC* ids = generator();
    if (ids == nullptr) {
        return;
    }
    if (m_database != nullptr) {
        // The generator has to stand on the job's latest id before fillModel counts on, or the
        // proposal would follow its earlier position.
        const StringC latest = latestOfSeriesInJob(*ids);
        // The id was found by the series' own wildcard: it belongs to it.
        (void)ids->SetNewIdFromDatabase(latest.c_str());
    }
    fillModel(true);
}

void IdGeneratorC::UpdateModel()
{
    fillModel(false);
}

void IdGeneratorC::UpdateDataFromModel()
{
    CPI::IdTemplateGeneratorC* ids = generator();
    if (ids == nullptr || m_model == nullptr || m_model->GetPointId().IsEmpty() || isTimeAndDate()) {
        return;
    }
    const StringC id = m_model->GetPointId();
    if (isIndividual()) {
        // Only an empty id is refused, and this one is not.
        (void)ids->SetNewId(id.c_str(), CPI::ID_MODE_INDIVIDUAL);
        return;
    }
    IdBufferT current = {};
    ids->GetCurrentRunningId(current, nullptr);
    // An id the user left unchanged is not set again, so the generator keeps its place in the
    // series.
    if (id != StringC(current)) {
        // An id with nothing to count on becomes the running id all the
        // same; it is handed out again until another is typed.
        (void)ids->SetNewId(id.c_str(), CPI::ID_MODE_RUNNING);
    }
}

bool IdGeneratorC::GenerateNextPointIdBeforeStore(SDI::GPSTimeC* time)
{
    CPI::IdTemplateGeneratorC* ids = generator();
    if (ids == nullptr || m_model == nullptr) {
        return false;
    }
    // This case comes before the test for an empty id, because the model normally has no id in
    // this mode and the point would otherwise be refused.
    if (isTimeAndDate()) {
        IdBufferT id = {};
        ids->GetTimeDateId(id, time);
        m_model->SetPointId(StringC(id), true);
        return true;
    }
    if (m_model->GetPointId().IsEmpty()) {
        return false;
    }
    UpdateDataFromModel();
    return true;
}

bool IdGeneratorC::GenerateNextPointIdAfterStore()
{
    CPI::IdTemplateGeneratorC* ids = generator();
    if (ids == nullptr || m_model == nullptr) {
        return false;
    }
    if (isTimeAndDate()) {
        // Removes the id made for the stored point, which returns the model to the empty id that
        // fillModel gives it in this mode.
        m_model->SetPointId(StringC(), true);
        return true;
    }
    if (isIndividual()) {
        return true;
    }
    IdBufferT next = {};
    const bool counted = ids->GetNextId(next, nullptr);
    // The model takes the buffer whether or not the id could be counted on; only the answer tells
    // the two apart.
    m_model->SetPointId(StringC(next), true);
    return counted;
}

// Moves the shared series on, so a model in running mode shows an older id until UpdateModel is
// called. The caller's id is written only on success.
bool IdGeneratorC::GetNextPtID(StringC& id)
{
    CPI::IdTemplateGeneratorC* ids = generator();
    IdBufferT next = {};
    if (ids == nullptr || !ids->GetNextId(next, nullptr)) {
        return false;
    }
    id = StringC(next);
    return true;
}

unsigned char IdGeneratorC::GetPtIdCursorPos() const
{
    unsigned char cursor = 0;
    if (CPI::IdTemplateGeneratorC* ids = generator()) {
        ids->GetIdGeneratorAttributes(nullptr, nullptr, nullptr, &cursor, nullptr);
    }
    return cursor;
}

// Asks the generator, not the model, so an id that was typed but not yet taken over by
// UpdateDataFromModel does not appear here.
StringC IdGeneratorC::GetCurrentPointId() const
{
    CPI::IdTemplateGeneratorC* ids = generator();
    IdBufferT id = {};
    if (ids == nullptr) {
        return StringC();
    }
    if (isTimeAndDate()) {
        ids->GetTimeDateId(id, nullptr);
    } else {
        currentIdOf(*ids, isIndividual(), id);
    }
    return StringC(id);
}

bool IdGeneratorC::TogglePointIdMode()
{
    CPI::IdTemplateGeneratorC* ids = generator();
    if (ids == nullptr || m_model == nullptr || isTimeAndDate()) {
        return false;
    }
    const bool toIndividual = !isIndividual();
    IdBufferT id = {};
    // The wanted mode is passed in directly, because isIndividual() still answers for the old one
    // until the model is switched below.
    currentIdOf(*ids, toIndividual, id);
    m_model->SetPointIdMode(toIndividual ? PointIdModelC::MODE_INDIVIDUAL : PointIdModelC::MODE_RUNNING);
    // Without an individual id yet the running id is the one to edit.
    if (!toIndividual || id[0] != 0) {
        m_model->SetPointId(StringC(id), true);
    }
    return true;
}

void IdGeneratorC::onTemplateChanged(unsigned short, unsigned long)
{
    if (m_model == nullptr) {
        return;
    }
    // The old values are taken before GenerateFirstPointId overwrites them, as the flags come from
    // comparing the two states. The refill also replaces a mode the user had toggled with the
    // template's own.
    const StringC id = m_model->GetPointId();
    const bool timeAndDate = m_model->IsPointIdTimeAndDateView();
    const long mode = m_model->GetPointIdMode();
    GenerateFirstPointId();
    // A new id together with a new mode gives 0x1 | 0x4 = 0x5. Observers are notified even when
    // nothing differs and the flags are 0.
    const unsigned short changed = static_cast<unsigned short>(
        (m_model->GetPointId() != id ? NC_ID : 0) |
        (m_model->IsPointIdTimeAndDateView() != timeAndDate ? NC_TIME_AND_DATE : 0) |
        (m_model->GetPointIdMode() != mode ? NC_MODE : 0));
    m_subject.Notify(changed, static_cast<unsigned long>(m_category));
}

} // namespace ABL
