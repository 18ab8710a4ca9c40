#pragma once
// Storing a point measured relative to the reference as one unit of the job
// database: the measured point with its point result (through the
// measurement results, which join the transaction) and the record
// "RefLineSurveyResult" on that point result are written by one
// transaction, so the job never holds the point without its record, and a
// store that failed leaves nothing: storing again stores the point once.
// The point joins the open lines and areas of coding in the same commit
// (the results add it); once committed, the results keep the id's average
// point (when averaging is allowed), in transactions of their own.
// A job-database error is logged and shown (message 10010020); the results
// report their own refusals.
namespace ABL {
class MeasResultsC;
}

namespace REF {

class SurveyModelC;

class SurveyPointStoreC {
public:
    // True once the point and its record are committed.
    [[nodiscard]] static bool Store(ABL::MeasResultsC& results, const SurveyModelC& model);
};

} // namespace REF
