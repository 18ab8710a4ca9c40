// The record schema: stored field lists, kind codes and index definitions.
// The order of every list is the stored record format.
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// Stored jobs and the type check's answers hold these: the files of slots 0
// to 24, record types 1 to 80 (the release table's the last).
static_assert(ST4I_SLOT_COUNT == 25 && ST4I_RECTYPE_COUNT == 81);
// The per-type arrays below are sized by ST4I_RECTYPE_COUNT and indexed by the type number itself,
// so type 80 takes the last of 81 elements and element 0 stays empty. A new type above 80 needs
// the count raised with it.
static_assert(ST4I_RELEASEENTRY::c_recordType == ST4I_RECTYPE_COUNT - 1);

// Gives an offset from 0 up, which ST4I_FieldList adds to the address of the bound images. The
// type is signed so that the markers ST4I_NO_VALUE and ST4I_ZERO_BYTE can lie below 0; a marker of
// 0 or more would be bound as if it were a member.
#define IMG(member) std::ptrdiff_t(offsetof(ST4I_IMAGES, member))
// A stored value that feeds no index.
#define VAL(letter, member) {letter, 'N', 'N', 0, 0, IMG(member)}
// A text that feeds no index. Its length is spelled out here, whereas VAL leaves the length 0 and
// lets the type letter speak for the width.
#define STR(size, member) {'S', 'N', 'N', size, 0, IMG(member)}
// A value that feeds index `idx` with key type `kt` ('U' unique, 'D' duplicates).
#define KEY(letter, size, kt, mode, idx, member) {letter, kt, mode, size, idx, IMG(member)}
// An index key put together from other fields of the same record, so the entry has no value of its
// own. Key type 8 is also what the index definitions below give wherever they name a segment
// table. The entry still takes up a place in the list and counts when segments number the fields.
#define COMPOUND(idx) {'X', 8, 'D', 242, idx, ST4I_NO_VALUE}
// A part that starts with length 0 and a null pointer. ST4I_FieldList does not bind it, so a
// pointer or length a caller sets here stays in the shared list until someone sets it again.
#define PART {'B', 'N', 'N', 0, 0, ST4I_NO_VALUE}
// A part one byte long whose marker makes fieldLists() point it at gZeroBytePartRoom instead of at
// the images.
#define ZERO_PART {'B', 'N', 'N', 1, 0, ST4I_ZERO_BYTE}
// Ends a list. The 'E' entry is copied into the working list as well, so both the specification
// and its copy can be walked without a count.
#define END {'E', 0, 0, 0, 0, ST4I_NO_VALUE}

// The one list whose index key is unique ('U'): index 1 takes a given szName once. The keys of the
// other lists allow duplicates, so a search there can meet several records with the same key.
const ST4I_FIELDSPEC kSessionInfo[] = {
    STR(97, sessionInfo.rec.szText1), KEY('S', 97, 0, 'U', 1, sessionInfo.rec.szName),
    STR(97, sessionInfo.rec.szText2), VAL('D', sessionInfo.rec.dValue), VAL('F', sessionInfo.rec.fValue),
    VAL('P', sessionInfo.ulPointCount), VAL('U', sessionInfo.usValue), END};

// Shared by ST4_PNTINFO, ST4_COORD and ST4_PNTCOORD. Index 4 is built from ulApplNum and dTime,
// which kPointApplTime finds by their places 4 and 7 counted from 0; an entry inserted before
// either of them shifts the key onto other fields.
const ST4I_FIELDSPEC kPoint[] = {
    KEY('S', 54, 0, 'D', 1, point.szKey), VAL('U', point.usInfFlags), VAL('P', point.ulAPntNum),
    VAL('U', point.usImageValue), VAL('P', point.ulApplNum), VAL('U', point.usAux1), VAL('U', point.usAux6),
    KEY('D', 0, 7, 'D', 3, point.dTime), VAL('P', point.ulTPntStatus), VAL('N', point.ucAux2),
    VAL('N', point.ucQualityClass), VAL('N', point.ucAvgFlags), VAL('N', point.ucInstrGroup),
    VAL('N', point.ucAux4), VAL('N', point.ucCoordClass), VAL('N', point.ucCoordSysKind),
    VAL('N', point.ucHeightKind), VAL('D', point.dX), VAL('D', point.dY), VAL('D', point.dZ),
    VAL('F', point.fAux7), VAL('N', point.ucAux8), VAL('N', point.ucAux13), VAL('F', point.afCofactors[0]),
    VAL('F', point.afCofactors[1]), VAL('F', point.afCofactors[2]), VAL('F', point.afCofactors[3]),
    VAL('F', point.afCofactors[4]), VAL('F', point.afCofactors[5]), VAL('F', point.afCofactors[6]),
    VAL('N', point.ucAux3), VAL('N', point.ucAux5), VAL('P', point.ulMdbRecNum), STR(5, point.acMdbTag),
    VAL('N', point.ucAux9), VAL('D', point.dAux10), VAL('D', point.dAux11), VAL('D', point.dAux12), PART,
    COMPOUND(4), PART, END};

// Feeds indices 1 to 4 and 7 of the feature file; 5 and 6 belong to the relations stored in the
// same file. Index 4 joins ulApplNum (place 2) with dTime (place 3), and index 7 joins ulRef2
// (place 16), ucFeatType (place 6) and szFeatId (place 0).
const ST4I_FIELDSPEC kFeature[] = {
    KEY('S', 49, 0, 'D', 1, feature.szFeatId), VAL('P', feature.ulStatus), VAL('P', feature.ulApplNum),
    KEY('D', 0, 7, 'D', 2, feature.dTime), KEY('D', 0, 7, 'D', 3, feature.dTime2), COMPOUND(4),
    VAL('N', feature.ucFeatType), VAL('N', feature.ucPntKind), VAL('P', feature.ulColor),
    VAL('U', feature.ausAttr[0]), VAL('U', feature.ausAttr[1]), VAL('U', feature.ausAttr[2]),
    VAL('U', feature.ausAttr[3]), VAL('U', feature.ausAttr[4]), VAL('U', feature.ausAttr[5]),
    VAL('P', feature.ulRef1), VAL('P', feature.ulRef2), COMPOUND(7), PART, PART, END};

// The child number has index 5 to itself, while the parent is reached through compound index 6,
// which orders the relations of one parent by ulChildSeq. Both numbers differ from those kFeature
// feeds, so relation keys do not mix with feature keys.
const ST4I_FIELDSPEC kFeatureRelation[] = {
    VAL('P', featureRelation.ulParentNum), KEY('P', 0, 5, 'D', 5, featureRelation.ulChildNum),
    VAL('P', featureRelation.ulChildSeq), COMPOUND(6), VAL('P', featureRelation.ulRoles), PART, END};

// Places 0 to 7 match kPointResults in type and meaning, apart from the number in place 1. Both
// lists go into the results file and share the segment tables kResultApplRole and kResultApplTime,
// so moving a field in one list means moving it in the other.
const ST4I_FIELDSPEC kFeatureResults[] = {
    VAL('P', featureResults.ulApplNum), KEY('P', 0, 5, 'D', 1, featureResults.ulFeatNum),
    VAL('P', featureResults.ulSequence), VAL('U', featureResults.usFlags), STR(17, featureResults.szRole),
    COMPOUND(2), VAL('D', featureResults.dTime), COMPOUND(3), PART, END};

// The key comes from the image's szKey and not from the record. Groups, code descriptors and
// attribute descriptors all feed index 1 of the code list, and the kind digit in front of the name
// keeps equal names of different kinds apart.
const ST4I_FIELDSPEC kCodeGroup[] = {KEY('S', 107, 0, 'D', 1, codeGroup.szKey), VAL('N', codeGroup.rec.ucGroupFlag),
                                     PART, END};

// Feeds five indices: 1, 2, 4, 5 and 6. The entries follow the stored record, not the index
// numbers, so index 6 is met before index 2, and there is no index 3 in this file.
const ST4I_FIELDSPEC kCodeDescriptor[] = {
    VAL('P', codeDescriptor.ulImageValue), KEY('P', 0, 5, 'D', 6, codeDescriptor.rec.ulGroupNum),
    KEY('P', 0, 5, 'D', 2, codeDescriptor.rec.ulShortcut), VAL('D', codeDescriptor.rec.dModifyTime),
    KEY('D', 0, 7, 'D', 5, codeDescriptor.rec.dUsageTime), KEY('S', 97, 0, 'D', 4, codeDescriptor.rec.szDescription),
    VAL('N', codeDescriptor.ucAfterKey), KEY('S', 107, 0, 'D', 1, codeDescriptor.szKey),
    VAL('P', codeDescriptor.rec.ulAttr1), VAL('U', codeDescriptor.rec.ausAttr[0]),
    VAL('U', codeDescriptor.rec.ausAttr[1]), VAL('U', codeDescriptor.rec.ausAttr[2]),
    VAL('U', codeDescriptor.rec.ausAttr[3]), VAL('U', codeDescriptor.rec.ausAttr[4]),
    VAL('U', codeDescriptor.rec.ausAttr[5]), VAL('P', codeDescriptor.rec.ulAttr7),
    VAL('U', codeDescriptor.rec.usAttr0), PART, END};

// Index 2 takes ulCodeDescrNum here but ulShortcut in kCodeDescriptor. Both are 'P' keys in the
// same file, so a search by number in index 2 can land on a record of either type and has to look
// at the kind.
const ST4I_FIELDSPEC kAttribDescriptor[] = {
    KEY('P', 0, 5, 'D', 2, attribDescriptor.rec.ulCodeDescrNum), KEY('S', 107, 0, 'D', 1, attribDescriptor.szKey),
    VAL('U', attribDescriptor.rec.usFlags), PART, PART, END};

// The digits in the member names are not the stored order: the references are stored as 1, 2, 3,
// 6, then 4, 7, 5 after the name. The constant byte sits before ucAttr4, so it cannot be treated
// as a trailer.
const ST4I_FIELDSPEC kTrfSet[] = {
    VAL('P', trfSet.rec.ulRef1), VAL('P', trfSet.rec.ulRef2), VAL('P', trfSet.rec.ulRef3), VAL('P', trfSet.rec.ulRef6),
    VAL('D', trfSet.rec.dTime), VAL('N', trfSet.rec.ucAttr3), VAL('N', trfSet.rec.ucAttr1),
    VAL('N', trfSet.rec.ucAttr2), KEY('S', 97, 0, 'D', 1, trfSet.rec.szName), VAL('P', trfSet.rec.ulRef4),
    VAL('P', trfSet.rec.ulRef7), VAL('P', trfSet.rec.ulRef5), ZERO_PART, VAL('N', trfSet.rec.ucAttr4), PART, END};

// The PART stands between the name and ucAttr, so the place of ucAttr in the stored record comes
// after data whose length this list does not fix. kMapProjection has the same layout.
const ST4I_FIELDSPEC kTransform[] = {VAL('D', transform.dTime), VAL('N', transform.ucKind),
                                     KEY('S', 97, 0, 'D', 1, transform.szName), PART, VAL('N', transform.ucAttr), END};

const ST4I_FIELDSPEC kMapProjection[] = {VAL('D', mapProjection.dTime), VAL('N', mapProjection.ucKind),
                                         KEY('S', 97, 0, 'D', 1, mapProjection.szName), PART,
                                         VAL('N', mapProjection.ucAttr), END};

const ST4I_FIELDSPEC kEllipsoid[] = {VAL('D', ellipsoid.dValue1), KEY('S', 97, 0, 'D', 1, ellipsoid.szName),
                                     VAL('D', ellipsoid.dValue2), VAL('D', ellipsoid.dTime), VAL('N', ellipsoid.ucAttr),
                                     END};

// Of the two texts only the name is a key; the 241-long file name is stored without an index.
const ST4I_FIELDSPEC kGeoidModel[] = {VAL('N', geoidModel.ucAttr1), VAL('N', geoidModel.ucAttr2),
                                      VAL('N', geoidModel.ucAttr3), KEY('S', 97, 0, 'D', 1, geoidModel.szName),
                                      STR(241, geoidModel.szFileName), VAL('D', geoidModel.dTime), ZERO_PART, END};

// ulApplNum and dTime have to stay at places 0 and 1, where kFreeCodeApplTime looks for the two
// segments of index 2. The time also feeds index 3 alone, for searches that do not start from an
// application.
const ST4I_FIELDSPEC kFreeCode[] = {VAL('P', freeCode.ulApplNum), KEY('D', 0, 7, 'D', 3, freeCode.dTime), ZERO_PART,
                                    COMPOUND(2), END};

// The source and destination data are each stored in two pieces: identifier, attributes and
// coordinates before the constant byte, the sixth attribute and seven cofactors after it. With its
// 'E' this list has 44 entries, the longest of all, against the 48 that FieldLists has room for.
const ST4I_FIELDSPEC kTrfControl[] = {
    KEY('S', 107, 0, 'D', 1, trfControl.szKey), VAL('N', trfControl.rec.ucFlags), STR(49, trfControl.rec.szSrcPointId),
    VAL('N', trfControl.rec.aucSrcAttr[0]), VAL('N', trfControl.rec.aucSrcAttr[1]),
    VAL('N', trfControl.rec.aucSrcAttr[2]), VAL('N', trfControl.rec.aucSrcAttr[3]),
    VAL('D', trfControl.rec.adSrcXYZ[0]), VAL('D', trfControl.rec.adSrcXYZ[1]), VAL('D', trfControl.rec.adSrcXYZ[2]),
    VAL('F', trfControl.rec.fSrcValue), VAL('N', trfControl.rec.ucSrcAttr5), STR(49, trfControl.rec.szDstPointId),
    VAL('N', trfControl.rec.aucDstAttr[0]), VAL('N', trfControl.rec.aucDstAttr[1]),
    VAL('N', trfControl.rec.aucDstAttr[2]), VAL('N', trfControl.rec.aucDstAttr[3]),
    VAL('D', trfControl.rec.adDstXYZ[0]), VAL('D', trfControl.rec.adDstXYZ[1]), VAL('D', trfControl.rec.adDstXYZ[2]),
    VAL('F', trfControl.rec.fDstValue), VAL('N', trfControl.rec.ucDstAttr5), VAL('D', trfControl.rec.adResidXYZ[0]),
    VAL('D', trfControl.rec.adResidXYZ[1]), VAL('D', trfControl.rec.adResidXYZ[2]), ZERO_PART,
    VAL('N', trfControl.rec.ucSrcAttr6), VAL('F', trfControl.rec.afSrcCofactors[0]),
    VAL('F', trfControl.rec.afSrcCofactors[1]), VAL('F', trfControl.rec.afSrcCofactors[2]),
    VAL('F', trfControl.rec.afSrcCofactors[3]), VAL('F', trfControl.rec.afSrcCofactors[4]),
    VAL('F', trfControl.rec.afSrcCofactors[5]), VAL('F', trfControl.rec.afSrcCofactors[6]),
    VAL('N', trfControl.rec.ucDstAttr6), VAL('F', trfControl.rec.afDstCofactors[0]),
    VAL('F', trfControl.rec.afDstCofactors[1]), VAL('F', trfControl.rec.afDstCofactors[2]),
    VAL('F', trfControl.rec.afDstCofactors[3]), VAL('F', trfControl.rec.afDstCofactors[4]),
    VAL('F', trfControl.rec.afDstCofactors[5]), VAL('F', trfControl.rec.afDstCofactors[6]), PART, END};

const ST4I_FIELDSPEC kTessel[] = {KEY('S', 97, 0, 'D', 1, tessel.szName), STR(241, tessel.szFileName1),
                                  VAL('D', tessel.dTime), VAL('N', tessel.ucAttr), STR(241, tessel.szFileName2),
                                  ZERO_PART, END};

// Index 1 takes the point number here and the feature number in kFeatureResults, within the same
// file. An equal number in both is therefore no sign of the same object; the kinds, 40 and 52,
// tell the records apart.
const ST4I_FIELDSPEC kPointResults[] = {
    VAL('P', pointResults.rec.ulApplNum), KEY('P', 0, 5, 'D', 1, pointResults.rec.ulTPntNum),
    VAL('P', pointResults.rec.ulSequence), VAL('U', pointResults.rec.usFlags), STR(17, pointResults.rec.szRole),
    COMPOUND(2), VAL('D', pointResults.rec.dTime), COMPOUND(3), PART, PART, END};

// Indexed by ulType (index 1) and creation time (index 2); the modification time is stored but
// cannot be searched by key. Three PARTs follow the fixed fields, and since they carry no names,
// only their order distinguishes them.
const ST4I_FIELDSPEC kApplication[] = {
    STR(97, application.rec.szApplId), VAL('P', application.rec.ulInfFlags), VAL('N', application.rec.ucDomainKind),
    KEY('P', 0, 5, 'D', 1, application.rec.ulType), VAL('P', application.rec.ulObjStatus),
    VAL('P', application.rec.ulAttr5), KEY('D', 0, 7, 'D', 2, application.rec.dCreateTime),
    VAL('D', application.rec.dModifyTime), VAL('P', application.rec.ulInfo), VAL('P', application.rec.ulSet), PART,
    PART, PART, END};

const ST4I_FIELDSPEC kVector[] = {
    KEY('S', 49, 0, 'D', 1, vector.szVectorId), VAL('N', vector.ucAttr1), VAL('D', vector.dAttr2),
    VAL('P', vector.ulAttr3), VAL('N', vector.ucAttr4), VAL('P', vector.ulAttr5), VAL('N', vector.ucHDistMode),
    VAL('D', vector.dHorizDist), VAL('N', vector.ucAttr8), VAL('D', vector.dAttr9), VAL('N', vector.ucAttr10),
    VAL('F', vector.fAttr11), VAL('D', vector.dAttr12), VAL('F', vector.afAttr13[0]), VAL('F', vector.afAttr13[1]),
    VAL('F', vector.afAttr13[2]), VAL('D', vector.dAttr16), END};

// No entry feeds an index, so a correction cannot be found by key; measurements hold its number in
// ulCorrNum.
const ST4I_FIELDSPEC kCorrection[] = {
    VAL('U', correction.rec.usAttr), VAL('D', correction.rec.dCreateTime), VAL('D', correction.rec.dValue1),
    VAL('D', correction.rec.dRefRadius), VAL('D', correction.rec.dValue3), VAL('D', correction.rec.dValue4),
    VAL('D', correction.rec.dDryTemp), VAL('D', correction.rec.dValue6), VAL('D', correction.rec.dValue7),
    VAL('D', correction.rec.dValue8), VAL('F', correction.rec.fAtmosPpm), VAL('F', correction.rec.afValues[0]),
    VAL('F', correction.rec.afValues[1]), VAL('F', correction.rec.afValues[2]), PART, END};

// Instrument, setup and calibration records feed no index, although they share a file with the
// reference stations, which feed index 1 with their station id.
const ST4I_FIELDSPEC kInstrumentInfo[] = {
    VAL('P', instrumentInfo.rec.ulAttr1), VAL('P', instrumentInfo.rec.ucInstrGroup),
    STR(49, instrumentInfo.rec.szInstrId), STR(17, instrumentInfo.rec.szInstrType), STR(17, instrumentInfo.rec.szText1),
    STR(17, instrumentInfo.rec.szText2), VAL('P', instrumentInfo.rec.ulSysVersion), STR(17, instrumentInfo.rec.szText3),
    VAL('F', instrumentInfo.rec.fAngleAccuracy), VAL('P', instrumentInfo.rec.ulAttr2),
    VAL('P', instrumentInfo.rec.ulAttr3), VAL('P', instrumentInfo.rec.ulAttr4), PART, END};

const ST4I_FIELDSPEC kInstrumentSetup[] = {
    VAL('L', instrumentSetup.rec.lInfNum), VAL('L', instrumentSetup.rec.lTPntNum),
    VAL('N', instrumentSetup.rec.ucSetupState), VAL('D', instrumentSetup.rec.dCreateTime),
    VAL('D', instrumentSetup.rec.dValue1), VAL('D', instrumentSetup.rec.dOrientCorr),
    VAL('N', instrumentSetup.rec.ucOrientCorrState), VAL('D', instrumentSetup.rec.dValue4),
    VAL('F', instrumentSetup.rec.fValue5), VAL('N', instrumentSetup.rec.ucAttr5), VAL('F', instrumentSetup.rec.fValue6),
    VAL('F', instrumentSetup.rec.fValue7), VAL('L', instrumentSetup.rec.lAttr1), VAL('L', instrumentSetup.rec.lAttr2),
    VAL('N', instrumentSetup.rec.ucAttr3), VAL('D', instrumentSetup.rec.dValue2), VAL('D', instrumentSetup.rec.dValue3),
    VAL('N', instrumentSetup.rec.ucAttr4), PART, END};

const ST4I_FIELDSPEC kCalibration[] = {
    VAL('L', calibration.rec.lInfNum), VAL('D', calibration.rec.dCreateTime), VAL('D', calibration.rec.dValue1),
    VAL('D', calibration.rec.dValue2), VAL('D', calibration.rec.dVtIdxErr), VAL('D', calibration.rec.dValue4),
    VAL('D', calibration.rec.dTiltAxErr), VAL('D', calibration.rec.dValue6), VAL('D', calibration.rec.dValue7), PART,
    END};

// Index 1 takes the target point number, and index 2 joins ulApplNum (place 0) with dTime (place
// 6). The numbers of the setup, correction and calibration are stored without a key, so finding
// the measurements of a setup takes something other than an index search.
const ST4I_FIELDSPEC kMeasurement[] = {
    VAL('P', measurement.rec.ulApplNum), VAL('P', measurement.rec.ulSetupNum), VAL('P', measurement.rec.ulCorrNum),
    VAL('P', measurement.rec.ulCalNum), KEY('P', 0, 5, 'D', 1, measurement.rec.ulTPntNum),
    VAL('P', measurement.rec.ulState), VAL('D', measurement.rec.dTime), COMPOUND(2),
    VAL('D', measurement.rec.dValue1), VAL('D', measurement.rec.dValue2), VAL('D', measurement.rec.dValue4),
    VAL('N', measurement.rec.ucAttr5), VAL('F', measurement.rec.fValue9), VAL('N', measurement.rec.ucAttr10),
    VAL('F', measurement.rec.fValue11), VAL('D', measurement.rec.dValue12), VAL('D', measurement.rec.dValue13),
    VAL('D', measurement.rec.dValue14), VAL('N', measurement.rec.ucAttr15), VAL('D', measurement.rec.dValue16),
    VAL('D', measurement.rec.dValue17), VAL('F', measurement.rec.fValue20), VAL('F', measurement.rec.fValue21),
    VAL('N', measurement.rec.ucAttr22), STR(49, measurement.rec.szText), VAL('N', measurement.rec.ucMpuMode),
    VAL('N', measurement.rec.ucDisMode), VAL('N', measurement.rec.ucEdmMode), VAL('N', measurement.rec.ucAtrMode),
    VAL('D', measurement.rec.dValue6), VAL('D', measurement.rec.dValue8), VAL('N', measurement.rec.ucAttr7),
    VAL('N', measurement.rec.ucAttr3), VAL('U', measurement.rec.usAttr23), VAL('F', measurement.rec.fValue24),
    VAL('F', measurement.rec.fValue18), VAL('F', measurement.rec.fValue19), PART, PART, END};

// Index 2 joins ucOwnerType (place 0) and ulOwnerNum (place 2), because an owner number says
// nothing until the owner's type is known. The flags between them are not part of the key.
const ST4I_FIELDSPEC kCodeInstance[] = {VAL('N', codeInstance.ucOwnerType), VAL('N', codeInstance.ucFlags),
                                        VAL('P', codeInstance.ulOwnerNum),
                                        KEY('P', 0, 5, 'D', 1, codeInstance.ulCodeDescrNum),
                                        KEY('D', 0, 7, 'D', 3, codeInstance.dEditTime), COMPOUND(2), END};

// Index 1 takes the number of the code instance, while kCodeInstance puts the number of the code
// descriptor into the same index of the same file. A hit in index 1 has to be checked for its
// kind, 46 or 47.
const ST4I_FIELDSPEC kAttribInstance[] = {KEY('P', 0, 5, 'D', 1, attribInstance.ulCodeInstNum),
                                          VAL('P', attribInstance.ulAttrDescrNum), PART, END};

// Neither key starts with ulCLineNum: both compound indices begin at place 1, ulPLineNum. The line
// is then followed by scope and station in index 1, and by the segment in index 2.
const ST4I_FIELDSPEC kStationing[] = {
    VAL('P', stationing.rec.ulCLineNum), VAL('P', stationing.rec.ulPLineNum), VAL('P', stationing.rec.ulSegNum),
    VAL('U', stationing.rec.usScope), VAL('L', stationing.rec.lStation), COMPOUND(1), COMPOUND(2),
    VAL('L', stationing.rec.lAttr), PART, END};

// Uses index 3 because the stationing records in the same file already feed 1 and 2.
const ST4I_FIELDSPEC kStationEquation[] = {KEY('P', 0, 5, 'D', 3, stationEquation.ulCLineNum),
                                           VAL('U', stationEquation.usScope), VAL('L', stationEquation.lStationBack),
                                           VAL('L', stationEquation.lStationAhead), END};

// The one single-field key of type 10, the key type that goes with a 'U' value; 'P' keys use 5,
// 'D' keys 7 and text keys 0.
const ST4I_FIELDSPEC kReferenceStation[] = {
    VAL('P', referenceStation.rec.ulAttr1), VAL('N', referenceStation.rec.ucAttr3),
    KEY('U', 0, 10, 'D', 1, referenceStation.rec.usStationId), VAL('N', referenceStation.rec.aucAttr4[0]),
    VAL('N', referenceStation.rec.aucAttr4[1]), VAL('N', referenceStation.rec.aucAttr4[2]),
    VAL('F', referenceStation.rec.fValue6), VAL('D', referenceStation.rec.adXYZ[0]),
    VAL('D', referenceStation.rec.adXYZ[1]), VAL('D', referenceStation.rec.adXYZ[2]),
    VAL('N', referenceStation.rec.ucAttr5), STR(91, referenceStation.rec.szText), VAL('N', referenceStation.rec.ucAttr8),
    VAL('N', referenceStation.rec.ucAttr9), VAL('U', referenceStation.rec.usAttr2),
    VAL('F', referenceStation.rec.fValue7), PART, END};

const ST4I_FIELDSPEC kAttachment[] = {KEY('S', 49, 0, 'D', 1, attachment.szIdentifier), VAL('N', attachment.ucKind),
                                      STR(241, attachment.szFileName), PART, END};

// Keyed by record type, so the release of each type can be looked up by its number. Duplicates are
// allowed by the index, which means the index itself does not hold a type to one entry.
const ST4I_FIELDSPEC kReleaseEntry[] = {
    KEY('P', 0, 5, 'D', 1, releaseEntry.ulRecType), VAL('N', releaseEntry.ucMajor), VAL('N', releaseEntry.ucMinor),
    VAL('N', releaseEntry.aucReserved[0]), VAL('N', releaseEntry.aucReserved[1]),
    VAL('N', releaseEntry.aucReserved[2]), VAL('N', releaseEntry.aucReserved[3]), PART, END};

#undef IMG
#undef VAL
#undef STR
#undef KEY
#undef COMPOUND
#undef PART
#undef ZERO_PART
#undef END

// Ties a record type to its file slot, kind and field list. ST4I_TypeInfo hands out the address of
// info, so the rows have to live as long as the program.
struct TypeRow {
    int type;
    ST4I_TYPEINFO info;
};

// Each row gives slot, kind and fields. ST4_PROJECT has slot -1 and no list: it is a known type
// without stored fields. A kind of -1 appears for applications, measurements and release entries,
// each the one type of its slot. Types that share kPoint still get a working list each, since the
// lists are kept by type number.
constexpr TypeRow kTypes[] = {
    {ST4_PROJECT::c_recordType, {-1, -1, nullptr}},
    {ST4_SESSIONINFO::c_recordType, {ST4I_SLOT_SESSIONS, 20, kSessionInfo}},
    {ST4_PNTINFO::c_recordType, {ST4I_SLOT_POINTS, 0, kPoint}},
    {ST4_COORD::c_recordType, {ST4I_SLOT_POINTS, 0, kPoint}},
    {ST4_FEATURE::c_recordType, {ST4I_SLOT_FEATURES, ST4I_FEATURE_TAG, kFeature}},
    {ST4_FEATURERELATION::c_recordType, {ST4I_SLOT_FEATURES, 51, kFeatureRelation}},
    {ST4_FEATURE_RESULTS::c_recordType, {ST4I_SLOT_RESULTS, 52, kFeatureResults}},
    {ST4_CODEGROUP::c_recordType, {ST4I_SLOT_CODELIST, 3, kCodeGroup}},
    {ST4_CODE_DESCRIPTOR::c_recordType, {ST4I_SLOT_CODELIST, 4, kCodeDescriptor}},
    {ST4_ATTRIB_DESCRIPTOR::c_recordType, {ST4I_SLOT_CODELIST, 5, kAttribDescriptor}},
    {ST4_TRFSET::c_recordType, {ST4I_SLOT_COORDSYS, 16, kTrfSet}},
    {ST4_TRANSFORM::c_recordType, {ST4I_SLOT_COORDSYS, 17, kTransform}},
    {ST4_MAPPRJ::c_recordType, {ST4I_SLOT_COORDSYS, 18, kMapProjection}},
    {ST4_REFELLIPS::c_recordType, {ST4I_SLOT_COORDSYS, 19, kEllipsoid}},
    {ST4_PNTCOORD::c_recordType, {ST4I_SLOT_POINTS, 0, kPoint}},
    {ST4_GEOIDMODEL::c_recordType, {ST4I_SLOT_COORDSYS, 25, kGeoidModel}},
    {ST4_FREECODE::c_recordType, {ST4I_SLOT_FREE_CODES, 26, kFreeCode}},
    {ST4_TRF_CONTROL::c_recordType, {ST4I_SLOT_COORDSYS, 30, kTrfControl}},
    {ST4_TESSEL::c_recordType, {ST4I_SLOT_COORDSYS, 36, kTessel}},
    {ST4_PNT_RESULTS::c_recordType, {ST4I_SLOT_RESULTS, 40, kPointResults}},
    {ST4_APPLICATION::c_recordType, {ST4I_SLOT_APPLICATIONS, -1, kApplication}},
    {ST4_VECTOR::c_recordType, {ST4I_SLOT_VECTORS, 39, kVector}},
    {ST4_REXA_CORRECTION::c_recordType, {ST4I_SLOT_CORRECTIONS, 41, kCorrection}},
    {ST4_INSTRUMENT_INFO::c_recordType, {ST4I_SLOT_INSTRUMENTS, 42, kInstrumentInfo}},
    {ST4_INSTRUMENT_SETUP::c_recordType, {ST4I_SLOT_INSTRUMENTS, 43, kInstrumentSetup}},
    {ST4_REXA_CALIBRATION::c_recordType, {ST4I_SLOT_INSTRUMENTS, 44, kCalibration}},
    {ST4_REXA_MEASUREMENT::c_recordType, {ST4I_SLOT_MEASUREMENTS, -1, kMeasurement}},
    {ST4_CODE_INSTANCE::c_recordType, {ST4I_SLOT_CODE_INSTANCES, 46, kCodeInstance}},
    {ST4_ATTRIB_INSTANCE::c_recordType, {ST4I_SLOT_CODE_INSTANCES, 47, kAttribInstance}},
    {ST4_ROAD_STATIONING::c_recordType, {ST4I_SLOT_ROADS, 48, kStationing}},
    {ST4_ROAD_STATION_EQUATION::c_recordType, {ST4I_SLOT_ROADS, 49, kStationEquation}},
    {ST4_GPS_REFERENCESTATION::c_recordType, {ST4I_SLOT_INSTRUMENTS, 53, kReferenceStation}},
    {ST4_ATTACHMENT::c_recordType, {ST4I_SLOT_ATTACHMENTS, 29, kAttachment}},
    {ST4I_RELEASEENTRY::c_recordType, {ST4I_SLOT_RELEASES, -1, kReleaseEntry}},
};

constexpr bool codeListTypesAsKept()
{
    for (const TypeRow& row : kTypes) {
        // Compares two yes-or-no answers, so it fails both for a code-list row that
        // ST4I_CodeListType does not name and for a named type whose row lies in another slot.
        // Types without a row are not tested.
        if ((row.info.slot == ST4I_SLOT_CODELIST) != ST4I_CodeListType(row.type)) {
            return false;
        }
    }
    return true;
}
static_assert(codeListTypesAsKept(), "ST4I_CodeListType names the types the code list keeps");

constexpr bool codeListKindsOneDigit()
{
    for (const TypeRow& row : kTypes) {
        // The kinds in use, 3, 4 and 5, pass. A kind such as 16 would take two characters and push
        // the name along by one in the key.
        if (row.info.slot == ST4I_SLOT_CODELIST && (row.info.kind < 1 || row.info.kind > 9)) {
            return false;
        }
    }
    return true;
}
static_assert(codeListKindsOneDigit(), "a code-list name is keyed behind the one digit of its kind");

// Key segments of the compound indices (field number, key type); a table
// ends with key type 31.
const KRF_KeySegment kPointApplTime[] = {{5, 4, 0, 0}, {7, 7, 0, 0}, {31, 0, 0, 0}};
// In each segment the first number is the key type and the second the place of the field in its
// list, counted from 0 with compound entries included. Here {5, 0} is ulApplNum and {7, 1} is
// dTime of kFreeCode, so keys sort by application first and by time within it.
const KRF_KeySegment kFreeCodeApplTime[] = {{5, 0, 0, 0}, {7, 1, 0, 0}, {31, 0, 0, 0}};
// Application, then role, then sequence: places 0, 4 and 2. The segment order sets the sort order
// and need not follow the field order. Key type 0 marks the text segment.
const KRF_KeySegment kResultApplRole[] = {{5, 0, 0, 0}, {0, 4, 0, 0}, {5, 2, 0, 0}, {31, 0, 0, 0}};
// Place 6 is dTime only because COMPOUND(2) at place 5 is counted too. Taking that entry out of a
// results list would move the time to place 5.
const KRF_KeySegment kResultApplTime[] = {{5, 0, 0, 0}, {7, 6, 0, 0}, {31, 0, 0, 0}};
const KRF_KeySegment kMeasurementApplTime[] = {{5, 0, 0, 0}, {7, 6, 0, 0}, {31, 0, 0, 0}};
// Key type 22 goes with the one-byte 'N' owner type, so the instances of one kind of owner lie
// together, ordered by owner number.
const KRF_KeySegment kCodeInstanceOwner[] = {{22, 0, 0, 0}, {5, 2, 0, 0}, {31, 0, 0, 0}};
const KRF_KeySegment kStationingLine[] = {{5, 1, 0, 0}, {10, 3, 0, 0}, {5, 4, 0, 0}, {31, 0, 0, 0}};
const KRF_KeySegment kStationingSegment[] = {{5, 1, 0, 0}, {10, 2, 0, 0}, {31, 0, 0, 0}};
const KRF_KeySegment kFeatureApplTime[] = {{5, 2, 0, 0}, {7, 3, 0, 0}, {31, 0, 0, 0}};
const KRF_KeySegment kRelationParentSeq[] = {{5, 0, 0, 0}, {5, 2, 0, 0}, {31, 0, 0, 0}};
// Reads its fields from places 16, 6 and 0 of kFeature, so the identifier comes last and orders
// the features that agree in ulRef2 and ucFeatType.
const KRF_KeySegment kFeatureGeometryType[] = {{5, 16, 0, 0}, {22, 6, 0, 0}, {0, 0, 0, 0}, {31, 0, 0, 0}};

// Each entry holds the index number, its key type and, for key type 8, the segment table; index
// number 0 ends the table. The key types have to agree with those the field lists give for the
// same index.
const KRF_IndexDef kSlot0[] = {{1, 0, nullptr}, {0, 0, nullptr}};
const KRF_IndexDef kSlot1[] = {{1, 0, nullptr}, {2, 0, nullptr}, {3, 7, nullptr}, {4, 8, kPointApplTime},
                               {0, 0, nullptr}};
const KRF_IndexDef kSlot2[] = {{1, 0, nullptr}, {0, 0, nullptr}};
const KRF_IndexDef kSlot3[] = {{3, 7, nullptr}, {2, 8, kFreeCodeApplTime}, {0, 0, nullptr}};
const KRF_IndexDef kSlot6[] = {{1, 0, nullptr}, {2, 5, nullptr}, {4, 0, nullptr}, {5, 7, nullptr}, {6, 5, nullptr},
                               {0, 0, nullptr}};
const KRF_IndexDef kSlot8[] = {{1, 5, nullptr}, {2, 7, nullptr}, {0, 0, nullptr}};
const KRF_IndexDef kSlot9[] = {{1, 0, nullptr}, {0, 0, nullptr}};
const KRF_IndexDef kSlot10[] = {{1, 5, nullptr}, {2, 8, kResultApplRole}, {3, 8, kResultApplTime}, {0, 0, nullptr}};
// A table with nothing but its end entry: this slot has index definitions to hand over, yet no
// index. In kIndexDefs that differs from a null slot, for which ST4I_IndexDefs returns no table at
// all.
const KRF_IndexDef kSlot11[] = {{0, 0, nullptr}};
const KRF_IndexDef kSlot12[] = {{1, 10, nullptr}, {0, 0, nullptr}};
const KRF_IndexDef kSlot13[] = {{1, 5, nullptr}, {2, 8, kMeasurementApplTime}, {0, 0, nullptr}};
const KRF_IndexDef kSlot14[] = {{1, 5, nullptr}, {2, 8, kCodeInstanceOwner}, {3, 7, nullptr}, {0, 0, nullptr}};
const KRF_IndexDef kSlot15[] = {{1, 8, kStationingLine}, {2, 8, kStationingSegment}, {3, 5, nullptr}, {0, 0, nullptr}};
const KRF_IndexDef kSlot16[] = {{1, 0, nullptr}, {2, 7, nullptr}, {3, 7, nullptr}, {4, 8, kFeatureApplTime},
                                {5, 5, nullptr}, {6, 8, kRelationParentSeq}, {7, 8, kFeatureGeometryType},
                                {0, 0, nullptr}};
const KRF_IndexDef kSlotTrf[] = {{1, 0, nullptr}, {0, 0, nullptr}};
const KRF_IndexDef kSlotNumbering[] = {{1, 0, nullptr}, {2, 0, nullptr}, {3, 10, nullptr}, {0, 0, nullptr}};
const KRF_IndexDef kSlot23[] = {{1, 5, nullptr}, {0, 0, nullptr}};

// Indexed by slot number, so the order is fixed and a slot without definitions needs its nullptr
// to keep the later ones in place. Slots 18 and 19 share one table.
const KRF_IndexDef* const kIndexDefs[ST4I_SLOT_COUNT] = {
    kSlot0, kSlot1, kSlot2, kSlot3, nullptr, nullptr, kSlot6, nullptr,
    kSlot8, kSlot9, kSlot10, kSlot11, kSlot12, kSlot13, kSlot14, kSlot15,
    kSlot16, nullptr, kSlotTrf, kSlotTrf, nullptr, kSlotNumbering, nullptr, kSlot23,
    nullptr};

// The point file carries no index 2 (no field feeds it). The code
// instances' index 3 gets a tree of its own: sharing index 2's tree would put
// time keys among the compound owner keys of that tree.
const ST4I_INDEXPOSITION kPos1[] = {{1, 1}, {3, 3}, {4, 4}, {0, 0}};
// Both numbers of a pair are equal throughout these tables, so no two indices of a file share a
// tree; {0, 0} ends each table.
const ST4I_INDEXPOSITION kPos2[] = {{1, 1}, {0, 0}};
const ST4I_INDEXPOSITION kPos3[] = {{2, 2}, {3, 3}, {0, 0}};
// Leaves out 3, just as kSlot6 does; the gap in the numbers is kept instead of moving the later
// indices down.
const ST4I_INDEXPOSITION kPos6[] = {{1, 1}, {2, 2}, {4, 4}, {5, 5}, {6, 6}, {0, 0}};
const ST4I_INDEXPOSITION kPos8[] = {{1, 1}, {2, 2}, {0, 0}};
const ST4I_INDEXPOSITION kPos9[] = {{1, 1}, {0, 0}};
const ST4I_INDEXPOSITION kPos10[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}};
const ST4I_INDEXPOSITION kPos12[] = {{1, 1}, {0, 0}};
const ST4I_INDEXPOSITION kPos13[] = {{1, 1}, {2, 2}, {0, 0}};
const ST4I_INDEXPOSITION kPos14[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}};
const ST4I_INDEXPOSITION kPos15[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}};
const ST4I_INDEXPOSITION kPos16[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {0, 0}};
const ST4I_INDEXPOSITION kPos21[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}};
const ST4I_INDEXPOSITION kPos23[] = {{1, 1}, {0, 0}};
// An empty table in place of a null pointer, so that a walk over the positions of any slot simply
// ends at once.
const ST4I_INDEXPOSITION kNoPositions[] = {{0, 0}};

// Slots 0, 18 and 19 have an index 1 in kIndexDefs but no positions here, so neither table can be
// derived from the other.
const ST4I_INDEXPOSITION* const kPositions[ST4I_SLOT_COUNT] = {
    kNoPositions, kPos1,        kPos2,  kPos3,  kNoPositions, kNoPositions, kPos6,        kNoPositions, kPos8,
    kPos9,        kPos10,       kNoPositions, kPos12, kPos13, kPos14,       kPos15,       kPos16,       kNoPositions,
    kNoPositions, kNoPositions, kNoPositions, kPos21, kNoPositions, kPos23, kNoPositions};

// The process-wide field lists, their values pointing into the images bound
// last. Binding (before every record operation) only names the images: a
// list is pointed at them when it is next asked for, so that an operation
// sets the values of the lists it uses and not those of every record type.
// Naming the images already bound changes nothing: the lists' values keep
// pointing into them (a caller that points a fixed-width value elsewhere
// puts it back before it returns).
struct FieldLists {
    // One row of 48 entries per record type, the 'E' entry included. A list that grows beyond 48
    // needs this size raised, because the copy in fieldLists() stops at 'E' and not at the end of
    // the row.
    std::array<std::array<KRF_FieldDesc, 48>, ST4I_RECTYPE_COUNT> lists {};
    // Null until the first ST4I_BindImages; until then ST4I_FieldList returns lists whose image
    // values are still null.
    unsigned char* images = nullptr;
    // Starts equal to every boundAt, so nothing counts as out of date before the first bind. That
    // bind makes it 1, and all lists differ from it until each is asked for.
    std::uint64_t binding = 0;                                 // binds made
    std::array<std::uint64_t, ST4I_RECTYPE_COUNT> boundAt {};  // [type]: the bind its list follows
    struct ZeroPart {
        const KRF_FieldDesc* list;
        KRF_FieldDesc* part;
    };
    std::vector<ZeroPart> zeroParts;                 // the constant one-byte part of each list storing one
};

// The constant one-byte part stores this value. The lists point the part at
// a room of its own: a read puts the stored byte there, and every store sets
// the room back to the constant first, so that no record read changes what a
// later one stores.
constexpr std::uint8_t kZeroBytePart = 0;
std::uint8_t gZeroBytePartRoom = kZeroBytePart;

// Builds the working lists on the first call and returns the same object afterwards. The
// specifications stay constant; the copies made here are what callers receive and may change.
FieldLists& fieldLists()
{
    static FieldLists lists = [] {
        FieldLists made;
        for (const TypeRow& row : kTypes) {
            // ST4_PROJECT has no fields, so its row in lists stays zeroed.
            if (row.info.fields == nullptr) {
                continue;
            }
            KRF_FieldDesc* out = made.lists[std::size_t(row.type)].data();
            for (const ST4I_FIELDSPEC* f = row.info.fields;; ++f, ++out) {
                *out = {std::uint8_t(f->cType), f->ucKeyType, std::uint8_t(f->cKeyMode), f->sLength, f->ucIndex,
                        nullptr};
                // The address of the constant byte is set here, because ST4I_FieldList passes over
                // this marker when it binds the images.
                if (f->offset == ST4I_ZERO_BYTE) {
                    out->value = &gZeroBytePartRoom;
                    made.zeroParts.push_back({made.lists[std::size_t(row.type)].data(), out});
                }
                // Tested after the copy, so the end entry reaches the working list before the loop
                // stops.
                if (f->cType == 'E') {
                    break;
                }
            }
        }
        return made;
    }();
    return lists;
}

}  // namespace

// Gives the address of the room, not the constant. After a read the byte there may be the stored
// one, until ST4I_ResetZeroByteParts sets it back.
const void* ST4I_ZeroBytePart()
{
    return &gZeroBytePartRoom;
}

// Restores the constant part of one list to its pointer, length 1 and value. The list is
// recognised by the address ST4I_FieldList returned, so a copy of a list matches nothing, and a
// list without such a part is left as it is.
void ST4I_ResetZeroByteParts(KRF_FieldDesc* list)
{
    for (const FieldLists::ZeroPart& zero : fieldLists().zeroParts) {
        if (zero.list == list) {
            zero.part->value = &gZeroBytePartRoom;
            zero.part->length = 1;
            // The room is shared by every list with a constant part, so this resets the value for
            // all of them, while the pointer and length above belong to this list alone.
            gZeroBytePartRoom = kZeroBytePart;
        }
    }
}

// Separates a number outside 1 to 80 (ST4_ERR_PARAMETER) from one inside the range that has no row
// in kTypes (ST4_ERR_NOT_IMPLEMENTED). ST4_PROJECT passes, yet ST4I_FieldList still returns null
// for it, so an ST4_OK here does not promise a field list.
short ST4I_CheckType(ST4_RECTYPE type)
{
    if (type <= 0 || type >= ST4I_RECTYPE_COUNT) {
        return ST4_ERR_PARAMETER;
    }
    return ST4I_TypeInfo(type) != nullptr ? ST4_OK : ST4_ERR_NOT_IMPLEMENTED;
}

const ST4I_TYPEINFO* ST4I_TypeInfo(ST4_RECTYPE type)
{
    // By type number: asked for on every record operation.
    static const std::array<const ST4I_TYPEINFO*, ST4I_RECTYPE_COUNT> byType = [] {
        std::array<const ST4I_TYPEINFO*, ST4I_RECTYPE_COUNT> made {};
        for (const TypeRow& row : kTypes) {
            // Points into kTypes, which lasts for the whole run, so callers may keep the result.
            made[std::size_t(row.type)] = &row.info;
        }
        return made;
    }();
    // Out-of-range numbers and types without a row both give null; only ST4I_CheckType tells the
    // two apart.
    return type >= 0 && std::size_t(type) < byType.size() ? byType[std::size_t(type)] : nullptr;
}

// False for an unknown type. ST4_PROJECT matches slot -1 and no real slot.
bool ST4I_TypeInSlot(ST4_RECTYPE type, int slot)
{
    const ST4I_TYPEINFO* info = ST4I_TypeInfo(type);
    return info != nullptr && info->slot == slot;
}

// Returns the one shared list of the type, not a copy: changes a caller makes to it are seen by
// the next caller. The pointers in it follow the latest bind only once this method has been called
// after that bind.
[[gnu::hot]] KRF_FieldDesc* ST4I_FieldList(ST4_RECTYPE type)
{
    const ST4I_TYPEINFO* info = ST4I_TypeInfo(type);
    if (info == nullptr || info->fields == nullptr) {
        return nullptr;
    }
    FieldLists& all = fieldLists();
    KRF_FieldDesc* list = all.lists[std::size_t(type)].data();
    // Re-points the list once per bind. Say the binding count is 2 and the point list was last set
    // at 1: this call sets it and notes 2, and further calls skip the loop until another set of
    // images is bound.
    if (all.boundAt[std::size_t(type)] != all.binding && all.images != nullptr) {
        all.boundAt[std::size_t(type)] = all.binding;
        KRF_FieldDesc* out = list;
        for (const ST4I_FIELDSPEC* f = info->fields; f->cType != 'E'; ++f, ++out) {
            // Passes over compound entries, PARTs and the constant byte. Whatever pointer and
            // length a caller left in a PART therefore survives a new bind and must be set afresh
            // for each operation that uses it.
            if (f->offset >= 0) {
                out->value = all.images + f->offset;
            }
        }
    }
    return list;
}

// Null means either a slot number out of range or a slot without definitions, such as 4 or 24, so
// callers have to test before walking the table.
const KRF_IndexDef* ST4I_IndexDefs(int slot)
{
    return slot >= 0 && slot < ST4I_SLOT_COUNT ? kIndexDefs[slot] : nullptr;
}

// Returns a table for every input; a slot out of range gets the empty one, unlike in
// ST4I_IndexDefs.
const ST4I_INDEXPOSITION* ST4I_IndexPositions(int slot)
{
    return slot >= 0 && slot < ST4I_SLOT_COUNT ? kPositions[slot] : kNoPositions;
}

// Keeps just the address, so the images must stay alive as long as any list points into them.
// Binding A, then B, then A again counts as three binds, and each list is set anew when next asked
// for.
void ST4I_BindImages(ST4I_IMAGES& images)
{
    FieldLists& all = fieldLists();
    unsigned char* named = reinterpret_cast<unsigned char*>(&images);
    // Images are compared by address, not by content. New contents at the same address need no new
    // bind, since every offset still leads to the same member.
    if (all.images != named) {
        all.images = named;
        ++all.binding;
    }
}
