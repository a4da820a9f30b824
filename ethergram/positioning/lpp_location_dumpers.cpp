// The provideLocationInformation tree of the pointer-linked LPP form (TS 36.355
// ProvideLocationInformation-r9-IEs): the common fields with the location shapes and velocities,
// the OTDOA measurements (LTE and NB-IoT), the E-CID measurements and the error causes. A-GNSS and
// EPDU location information are one placeholder byte each. Tables are defined children first.
#include <array>

#include "ethergram/positioning/lpp_dynamic_rows.h"
#include "ethergram/positioning/lpp_shared_dumpers.h"
#include "ethergram/positioning/positioning_rows.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram::positioning {
namespace {

// ---- Location shapes: every point shape opens with the same three members.

template <typename Point>
constexpr std::array<Row, 3> PointRows(std::string_view sign_type) {
  // Point fixes which struct the members are looked up in, so a type lacking one of these three
  // names fails to compile. sign_type changes only the type text shown: the plain point, circle
  // and ellipse pass one enum name, the polygon, altitude and arc shapes the other. Latitude is an
  // unsigned magnitude with its sign in a separate member, while longitude carries its own sign.
  return {POS_LEAF(sign_type, "enLatitudeSign", Point, latitudeSign),
          POS_LEAF("UINT32", "ulDegreesLatitude", Point, degreesLatitude),
          POS_LEAF("INT32", "lDegreesLongitude", Point, degreesLongitude)};
}
// A point's rows followed by the shape's own.
template <std::size_t N, std::size_t M>
constexpr std::array<Row, N + M> Concat(const std::array<Row, N>& a, const std::array<Row, M>& b) {
  // The braces matter: every element must be initialised before it is assigned, or the function
  // could not run at compile time under the older constexpr rules.
  std::array<Row, N + M> rows{};
  // The first array keeps its indexes, so the shared members stay ahead of the shape's own.
  for (std::size_t i = 0; i < N; ++i) rows[i] = a[i];
  // The second array lands right behind the first. For the circle N is 3 and M is 1, so b[0] goes
  // to rows[3] and the result has exactly four rows, with no empty slot left.
  for (std::size_t i = 0; i < M; ++i) rows[N + i] = b[i];
  return rows;
}

// The plain point has nothing beyond the shared rows, so it needs no Concat. The table must have
// static storage because DumpRows takes it as a template argument further down.
constexpr auto kEllipPoint = PointRows<ST_ELLIPSOID_POINT_DYN>("ENUM_ELLIP_POINT_ENUM1");

using Circle = ST_ELLIPSOID_POINTWITHUNCERTAINTYCIRCLE_DYN;
// Three point rows and one of its own give four. std::array deduces its size from the
// initialisers, so a row can be added without touching a count, as long as each entry has type
// Row.
constexpr auto kEllipPointWithUncertnCircle =
    Concat(PointRows<Circle>("ENUM_ELLIP_POINT_ENUM1"),
           std::array{POS_LEAF("UINT8", "ucUncertn", Circle, uncertainty)});

using Ellipse = ST_ELLIPSOIDPOINTWITHUNCERTAINTYELLIPSE_DYN;
// Three shared rows and four own rows give seven. Concat puts the uncertainty members and the
// confidence after the point, in the order listed here.
constexpr auto kEllipPointWithUncertnEllip =
    Concat(PointRows<Ellipse>("ENUM_ELLIP_POINT_ENUM1"),
           std::array{POS_LEAF("UINT8", "ucUncertnSemiMajor", Ellipse, uncertaintySemiMajor),
                      POS_LEAF("UINT8", "ucUncertnSemiMin", Ellipse, uncertaintySemiMinor),
                      POS_LEAF("UINT8", "ucOrientMajorAxis", Ellipse, orientationMajorAxis),
                      POS_LEAF("UINT8", "ucConfidence", Ellipse, confidence)});

// Rows for one vertex of the polygon. They are applied to a list element, not to the polygon
// struct itself, so the struct named here must be the element type behind pElem.
constexpr auto kPolygonPoints = PointRows<ST_POLYGONPOINTS_DYN>("ENUM_POLYGON_POINTS_ENUM1");
// The polygon struct holds a count and a pointer to the vertices. ulCnt tells how many elements
// lie behind pElem, and kPolygonPoints describes one of them, so the two members have to be read
// from the same struct.
constexpr Row kPolygon[] = {
    POS_POINTED_LIST("ST_POLYGON_POINTS", "*pPolygonPoints", ST_POLYGON_DYN, ulCnt, pElem,
                     DumpRows<kPolygonPoints>),
};

using Altitude = ST_ELLIPSOIDPOINTWITHALTITUDE_DYN;
// Five rows: the three of the point, then the direction of the altitude and its size. The
// direction is kept apart because the altitude itself is unsigned, just as with the latitude sign.
constexpr auto kEllipPointWithAlti = Concat(
    PointRows<Altitude>("ENUM_POLYGON_POINTS_ENUM1"),
    std::array{
        POS_LEAF("ENUM_ELLIP_POINT_WITH_ALTI_ENUM2", "enAltiDirect", Altitude, altitudeDirection),
        POS_LEAF("UINT16", "usAlti", Altitude, altitude)});

using Ellipsoid = ST_ELLIPSOIDPOINTWITHALTITUDEANDUNCERTAINTYELLIPSOID_DYN;
// The longest of the shapes: three point rows and seven own rows make ten. The first two own rows
// match kEllipPointWithAlti but cannot be taken from it, since that table is bound to the Altitude
// struct and this one to Ellipsoid.
constexpr auto kEllipPointWithAltiAndUncertnEllip = Concat(
    PointRows<Ellipsoid>("ENUM_POLYGON_POINTS_ENUM1"),
    std::array{
        POS_LEAF("ENUM_ELLIP_POINT_WITH_ALTI_ENUM2", "enAltiDirect", Ellipsoid, altitudeDirection),
        POS_LEAF("UINT16", "usAlti", Ellipsoid, altitude),
        POS_LEAF("UINT8", "ucUncertnSemiMajor", Ellipsoid, uncertaintySemiMajor),
        POS_LEAF("UINT8", "ucUncertnSemiMin", Ellipsoid, uncertaintySemiMinor),
        POS_LEAF("UINT8", "ucOrientMajorAxis", Ellipsoid, orientationMajorAxis),
        POS_LEAF("UINT8", "ucUncertnAlti", Ellipsoid, uncertaintyAltitude),
        POS_LEAF("UINT8", "ucConfidence", Ellipsoid, confidence)});

using Arc = ST_ELLIPSOIDARC_DYN;
// Eight rows, three shared and five own. The point rows give the centre of the arc; the radius and
// the two angles that follow have no meaning without it.
constexpr auto kEllipArc =
    Concat(PointRows<Arc>("ENUM_POLYGON_POINTS_ENUM1"),
           std::array{POS_LEAF("UINT16", "usInnerRadius", Arc, innerRadius),
                      POS_LEAF("UINT8", "ucUncertnRadius", Arc, uncertaintyRadius),
                      POS_LEAF("UINT8", "ucOffsetAngle", Arc, offsetAngle),
                      POS_LEAF("UINT8", "ucIncludedAngle", Arc, includedAngle),
                      POS_LEAF("UINT8", "ucConfidence", Arc, confidence)});

using Shape = ST_LOCATIONCOORDINATES_DYN;
// Exactly one of the seven shapes is shown, picked by the choice index. Each IfChoice number must
// stay paired with the member it names: with index 3 the pointer is that of the polygon, and
// dumping it with another shape's table would read the wrong struct. Names and order of the rows
// do not select anything, the number does.
constexpr Row kLocatCoordinates[] = {
    Choice(),
    IfChoice(0, POS_POINTER_BRANCH("ST_ELLIP_POINT", "*pEllipPoint", Shape, u.ellipsoidPoint,
                                   DumpRows<kEllipPoint>)),
    IfChoice(1, POS_POINTER_BRANCH(
                    "ST_ELLIP_POINT_WITH_UNCERTN_CIRCLE", "*pEllipPointWithUncertnCircle", Shape,
                    u.ellipsoidPointWithUncertaintyCircle, DumpRows<kEllipPointWithUncertnCircle>)),
    IfChoice(2, POS_POINTER_BRANCH(
                    "ST_ELLIP_POINT_WITH_UNCERTN_ELLIP", "*pEllipPointWithUncertnEllip", Shape,
                    u.ellipsoidPointWithUncertaintyEllipse, DumpRows<kEllipPointWithUncertnEllip>)),
    IfChoice(3,
             POS_POINTER_BRANCH("ST_POLYGON", "*pPolygon", Shape, u.polygon, DumpRows<kPolygon>)),
    IfChoice(4, POS_POINTER_BRANCH("ST_ELLIP_POINT_WITH_ALTI", "*pEllipPointWithAlti", Shape,
                                   u.ellipsoidPointWithAltitude, DumpRows<kEllipPointWithAlti>)),
    IfChoice(5, POS_POINTER_BRANCH("ST_ELLIP_POINT_WITH_ALTI_AND_UNCERTN_ELLIP",
                                   "*pEllipPointWithAltiAndUncertnEllip", Shape,
                                   u.ellipsoidPointWithAltitudeAndUncertaintyEllipsoid,
                                   DumpRows<kEllipPointWithAltiAndUncertnEllip>)),
    IfChoice(6, POS_POINTER_BRANCH("ST_ELLIP_ARC", "*pEllipArc", Shape, u.ellipsoidArc,
                                   DumpRows<kEllipArc>)),
};

// ---- Velocity: every form opens with bearing and horizontal speed.

template <typename Velocity>
constexpr std::array<Row, 2> SpeedRows() {
  // The same scheme as PointRows, with two members and no varying type text. The template
  // parameter supplies the struct, so the four velocity forms may place these members at different
  // positions.
  return {POS_LEAF("UINT16", "usBearing", Velocity, bearing),
          POS_LEAF("UINT16", "usHoriSpeed", Velocity, horizontalSpeed)};
}

// Bearing and speed are the whole of this form, so the shared rows are used as they are.
constexpr auto kHoriVelocity = SpeedRows<ST_HORIZONTALVELOCITY_DYN>();
using WithVertical = ST_HORIZONTALWITHVERTICALVELOCITY_DYN;
// Two shared rows and two own rows make four. The vertical speed is unsigned, and its direction is
// the enum in the row before it.
constexpr auto kHoriWithVerticalVelocity =
    Concat(SpeedRows<WithVertical>(),
           std::array{POS_LEAF("ENUM_HORIZONTAL_WITH_VERTICAL_VELOCITY_ENUM1", "enVerticalDirect",
                               WithVertical, verticalDirection),
                      POS_LEAF("UINT8", "ucVerticalSpeed", WithVertical, verticalSpeed)});
using WithUncertainty = ST_HORIZONTALVELOCITYWITHUNCERTAINTY_DYN;
// Three rows: the shared two and a single uncertainty for the horizontal speed.
constexpr auto kHoriVelocityWithUncertn =
    Concat(SpeedRows<WithUncertainty>(),
           std::array{POS_LEAF("UINT8", "ucUncertnSpeed", WithUncertainty, uncertaintySpeed)});
using WithBoth = ST_HORIZONTALWITHVERTICALVELOCITYANDUNCERTAINTY_DYN;
// Six rows, two shared and four own. Here the uncertainty is split into a horizontal and a
// vertical value, so the members differ in name from the single uncertaintySpeed of the form
// above. The direction enum also has its own type text, although it describes the same thing as in
// kHoriWithVerticalVelocity.
constexpr auto kHoriWithVerticalVelocityAndUncertn = Concat(
    SpeedRows<WithBoth>(),
    std::array{POS_LEAF("ENUM_HORIZONTAL_WITH_VERTICAL_VELOCITY_AND_UNCERTN_ENUM1",
                        "enVerticalDirect", WithBoth, verticalDirection),
               POS_LEAF("UINT8", "ucVerticalSpeed", WithBoth, verticalSpeed),
               POS_LEAF("UINT8", "ucHoriUncertnSpeed", WithBoth, horizontalUncertaintySpeed),
               POS_LEAF("UINT8", "ucVerticalUncertnSpeed", WithBoth, verticalUncertaintySpeed)});

using Velocity = ST_VELOCITY_DYN;
// Works as kLocatCoordinates does, with four alternatives numbered 0 to 3. Index 1 is the form
// with vertical speed and index 2 the one with uncertainty, so the numbers must not be swapped
// when rows are moved.
constexpr Row kVelocity[] = {
    Choice(),
    IfChoice(0, POS_POINTER_BRANCH("ST_HORIZONTAL_VELOCITY", "*pHoriVelocity", Velocity,
                                   u.horizontalVelocity, DumpRows<kHoriVelocity>)),
    IfChoice(1, POS_POINTER_BRANCH(
                    "ST_HORIZONTAL_WITH_VERTICAL_VELOCITY", "*pHoriWithVerticalVelocity", Velocity,
                    u.horizontalWithVerticalVelocity, DumpRows<kHoriWithVerticalVelocity>)),
    IfChoice(2, POS_POINTER_BRANCH(
                    "ST_HORIZONTAL_VELOCITY_WITH_UNCERTN", "*pHoriVelocityWithUncertn", Velocity,
                    u.horizontalVelocityWithUncertainty, DumpRows<kHoriVelocityWithUncertn>)),
    IfChoice(3, POS_POINTER_BRANCH("ST_HORIZONTAL_WITH_VERTICAL_VELOCITY_AND_UNCERTN",
                                   "*pHoriWithVerticalVelocityAndUncertn", Velocity,
                                   u.horizontalWithVerticalVelocityAndUncertainty,
                                   DumpRows<kHoriWithVerticalVelocityAndUncertn>)),
};

// ---- Common fields

constexpr Row kLocatErr[] = {
    POS_LEAF("ENUM_LOCAT_FAIL_CAUSE", "enLocationfailurecause", ST_LOCATIONERROR_DYN,
             locationfailurecause),
};

// A presence index counts within its own struct. Index 0 here belongs to the first extension group
// and has nothing to do with index 0 of the common fields, which guards the location estimate.
constexpr Row kCommIesProvideLocatInfoSeq1[] = {
    Flag("OP_EarlyFixRptR12", 0),
    IfFlag(0, POS_LEAF("ENUM_EARLY_FIX_RPT_R12", "enEarlyFixRptR12",
                       ST_COMMONIESPROVIDELOCATIONINFORMATION_DYN_GROUP1, earlyFixReport_r12)),
};

using CommonGroup2 = ST_COMMONIESPROVIDELOCATIONINFORMATION_DYN_GROUP2;
using LocationSource = std::remove_pointer_t<POS_MEMBER_TYPE(CommonGroup2, locationSource_r13)>;
using Timestamp = std::remove_pointer_t<POS_MEMBER_TYPE(CommonGroup2, locationTimestamp_r13)>;
// The value sits in the struct beside its length, so two plain leaves are enough. The timestamp
// below needs an octet row instead, because its bytes lie behind a pointer. LocationSource is
// derived from the group's own member, with the pointer stripped, so it follows that member if its
// type changes.
constexpr Row kLocatSourceR13[] = {
    POS_LEAF("UINT32", "n", LocationSource, ulCnt),
    POS_LEAF("UINT16", "usLocationSourceR13", LocationSource, ulValue),
};
// ulCnt bounds the bytes read through pucData, so both must come from the same struct.
// WithCountName gives the count the label n, the same one the location source uses.
constexpr Row kLocationTimestamp[] = {
    WithCountName(
        "n", POS_OCTETS(kOctets, "UINT8", "*pucLocationTimestampR13", Timestamp, ulCnt, pucData)),
};
// Both flag rows stand ahead of the two values, so the tree tells which members are present before
// it shows them. Each value is a pointer that is followed only under its own flag.
constexpr Row kCommIesProvideLocatInfoSeq2[] = {
    Flag("OP_LocationSourceR13", 0),
    Flag("OP_LocationTimestampR13", 1),
    IfFlag(0, POS_POINTER_BRANCH("ST_LOCAT_SOURCE_R13", "*pLocationSourceR13", CommonGroup2,
                                 locationSource_r13, DumpRows<kLocatSourceR13>)),
    IfFlag(1,
           POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_LOCAT_INFO_UTCTIME4", "*pLocationTimestampR13",
                              CommonGroup2, locationTimestamp_r13, DumpRows<kLocationTimestamp>)),
};

using CommonIes = ST_COMMONIESPROVIDELOCATIONINFORMATION_DYN;
// The six flags are numbered in the order of the rows they guard: 0 to 2 for the estimate, the
// velocity and the error, 3 to 5 for extension groups 1 to 3. Group 3 has no table here; it is
// handed to DumpCommIesReqAssistDataSeq1, a dumper named after another message, so a change to
// that function also changes this output.
constexpr Row kCommIesProvideLocatInfo[] = {
    Flag("OP_LocationEstimat", 0),
    Flag("OP_VelocityEstimat", 1),
    Flag("OP_LocationErr", 2),
    Flag("OP_Exten", 3),
    Flag("OP_Exten001", 4),
    Flag("OP_Exten002", 5),
    IfFlag(0, POS_POINTER_BRANCH("ST_LOCAT_COORDINATES", "*pLocationEstimat", CommonIes,
                                 locationEstimate, DumpRows<kLocatCoordinates>)),
    IfFlag(1, POS_POINTER_BRANCH("ST_VELOCITY", "*pVelocityEstimat", CommonIes, velocityEstimate,
                                 DumpRows<kVelocity>)),
    IfFlag(2, POS_POINTER_BRANCH("ST_LOCAT_ERR", "*pLocationErr", CommonIes, locationError,
                                 DumpRows<kLocatErr>)),
    IfFlag(3, POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_LOCAT_INFO_SEQ1", "*pExten", CommonIes,
                                 group1, DumpRows<kCommIesProvideLocatInfoSeq1>)),
    IfFlag(4, POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_LOCAT_INFO_SEQ2", "*pExten001", CommonIes,
                                 group2, DumpRows<kCommIesProvideLocatInfoSeq2>)),
    IfFlag(5, POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_LOCAT_INFO_SEQ3", "*pExten002", CommonIes,
                                 group3, DumpCommIesReqAssistDataSeq1)),
};

// ---- OTDOA

using MeasQuality = ST_OTDOA_MEASQUALITY_DYN;
// The resolution and the value are shown whatever the flag says, and only the sample count is
// optional. The table is reused for the quality of extra paths, of the reference cell and of each
// neighbour, in both the LTE and the NB-IoT form, so an edit here shows up in all of them.
constexpr Row kOtdoaMeasQual[] = {
    Flag("OP_ErrNumSamples", 0),
    POS_LEAF("UINT8", "ucErrResolution", MeasQuality, error_Resolution),
    POS_LEAF("UINT8", "ucErrVal", MeasQuality, error_Value),
    IfFlag(0, POS_LEAF("UINT8", "ucErrNumSamples", MeasQuality, error_NumSamples)),
};

// The time difference is signed, so a path may lie on either side of the one it is compared with.
// The quality is optional and reuses the rows of kOtdoaMeasQual through a pointer.
constexpr Row kAddPathR14[] = {
    Flag("OP_PathQualR14", 0),
    POS_LEAF("INT16", "sRelativeTimeDiffR14", ST_ADDITIONALPATH_R14_DYN,
             relativeTimeDifference_r14),
    IfFlag(0, POS_POINTER_BRANCH("ST_OTDOA_MEAS_QUAL", "*pPathQualR14", ST_ADDITIONALPATH_R14_DYN,
                                 path_Quality_r14, DumpRows<kOtdoaMeasQual>)),
};
// One list table serves the reference cell and the neighbours, for LTE as well as NB-IoT, since
// all of them point to the same list struct. ulCnt gives the number of paths behind pElem.
constexpr Row kAddPathListR14[] = {
    POS_POINTED_LIST("ST_ADD_PATH_R14", "*pAddPathR14", ST_ADDITIONALPATHLIST_R14_DYN, ulCnt, pElem,
                     DumpRows<kAddPathR14>),
};

// The EARFCN in the element itself is labelled UINT16 and so ends at 65535; this group carries the
// wider 32-bit value under a separate name. The two are shown independently, and no row here
// combines them.
constexpr Row kNeighbMeasElementSeq1[] = {
    Flag("OP_EarfcnNeighbV9a0", 0),
    IfFlag(0, POS_LEAF("UINT32", "ulEarfcnNeighbV9a0", ST_NEIGHBOURMEASUREMENTELEMENT_DYN_GROUP1,
                       earfcnNeighbour_v9a0)),
};

using NeighbourGroup2 = ST_NEIGHBOURMEASUREMENTELEMENT_DYN_GROUP2;
// Six members, each optional, with flags 0 to 5 that count within this group only. The additional
// paths are the one member behind a pointer; the others are values held in the group.
constexpr Row kNeighbMeasElementSeq2[] = {
    Flag("OP_TpIdNeighbR14", 0),
    Flag("OP_PrsIdNeighbR14", 1),
    Flag("OP_DeltaRstdR14", 2),
    Flag("OP_AddPathsNeighbR14", 3),
    Flag("OP_NprsIdNeighbR14", 4),
    Flag("OP_CarrFreqOffsetNbNeighbR14", 5),
    IfFlag(0, POS_LEAF("UINT16", "usTpIdNeighbR14", NeighbourGroup2, tpIdNeighbour_r14)),
    IfFlag(1, POS_LEAF("UINT16", "usPrsIdNeighbR14", NeighbourGroup2, prsIdNeighbour_r14)),
    // A byte shown under the 16-bit type text, as the viewer always has.
    IfFlag(2, POS_LEAF("UINT16", "ucDeltaRstdR14", NeighbourGroup2, delta_rstd_r14)),
    IfFlag(3, POS_POINTER_BRANCH("ST_ADD_PATH_LIST_R14", "*pAddPathsNeighbR14", NeighbourGroup2,
                                 additionalPathsNeighbour_r14, DumpRows<kAddPathListR14>)),
    IfFlag(4, POS_LEAF("UINT16", "usNprsIdNeighbR14", NeighbourGroup2, nprsIdNeighbour_r14)),
    IfFlag(5, POS_LEAF("ENUM_CARR_FREQ_OFFSET_NB_R14", "enCarrFreqOffsetNbNeighbR14",
                       NeighbourGroup2, carrierFreqOffsetNB_Neighbour_r14)),
};

using Neighbour = ST_NEIGHBOURMEASUREMENTELEMENT_DYN;
// The cell identity, the time difference and its quality have no flag and are shown for every
// neighbour. The quality is embedded in the element and therefore uses POS_BRANCH, whereas the
// global identity and the extension groups are pointers and use POS_POINTER_BRANCH. Mixing up the
// two kinds would treat a struct's bytes as an address or the reverse. Table names run ahead of
// nothing: Exten is group1 with Seq1, Exten001 is group2 with Seq2.
constexpr Row kNeighbMeasElement[] = {
    Flag("OP_CellGlobalIdNeighb", 0),
    Flag("OP_EarfcnNeighb", 1),
    Flag("OP_Exten", 2),
    Flag("OP_Exten001", 3),
    POS_LEAF("UINT16", "usPhysCellIdNeighb", Neighbour, physCellIdNeighbour),
    IfFlag(0, POS_POINTER_BRANCH("ST_ECGI", "*pCellGlobalIdNeighb", Neighbour,
                                 cellGlobalIdNeighbour, DumpEcgi)),
    IfFlag(1, POS_LEAF("UINT16", "usEarfcnNeighb", Neighbour, earfcnNeighbour)),
    POS_LEAF("UINT16", "usRstd", Neighbour, rstd),
    POS_BRANCH("ST_OTDOA_MEAS_QUAL", "RstdQual", Neighbour, rstd_Quality, DumpRows<kOtdoaMeasQual>),
    IfFlag(2, POS_POINTER_BRANCH("ST_NEIGHB_MEAS_ELEMENT_SEQ1", "*pExten", Neighbour, group1,
                                 DumpRows<kNeighbMeasElementSeq1>)),
    IfFlag(3, POS_POINTER_BRANCH("ST_NEIGHB_MEAS_ELEMENT_SEQ2", "*pExten001", Neighbour, group2,
                                 DumpRows<kNeighbMeasElementSeq2>)),
};
// This struct holds just the count and the element pointer; the level exists in the tree because
// the parent embeds the list as a member of its own.
constexpr Row kNeighbMeasList[] = {
    POS_POINTED_LIST("ST_NEIGHB_MEAS_ELEMENT", "*pNeighbMeasElement",
                     ST_NEIGHBOURMEASUREMENTLIST_DYN, ulCnt, pElem, DumpRows<kNeighbMeasElement>),
};

using SignalGroup2 = ST_OTDOA_SIGNALMEASUREMENTINFORMATION_DYN_GROUP2;
// The counterpart of kNeighbMeasElementSeq2 for the reference cell, but the numbering differs:
// with no delta member, the additional paths are flag 2 here and flag 3 there, and the hyper frame
// number takes flag 5. Rows copied between the two tables need new indexes.
constexpr Row kOtdoaSignalMeasInfoSeq3[] = {
    Flag("OP_TpIdRefR14", 0),
    Flag("OP_PrsIdRefR14", 1),
    Flag("OP_AddPathsRefR14", 2),
    Flag("OP_NprsIdRefR14", 3),
    Flag("OP_CarrFreqOffsetNbRefR14", 4),
    Flag("OP_HyperSfnR14", 5),
    IfFlag(0, POS_LEAF("UINT16", "usTpIdRefR14", SignalGroup2, tpIdRef_r14)),
    IfFlag(1, POS_LEAF("UINT16", "usPrsIdRefR14", SignalGroup2, prsIdRef_r14)),
    IfFlag(2, POS_POINTER_BRANCH("ST_ADD_PATH_LIST_R14", "*pAddPathsRefR14", SignalGroup2,
                                 additionalPathsRef_r14, DumpRows<kAddPathListR14>)),
    IfFlag(3, POS_LEAF("UINT16", "usNprsIdRefR14", SignalGroup2, nprsIdRef_r14)),
    IfFlag(4, POS_LEAF("ENUM_CARR_FREQ_OFFSET_NB_R14", "enCarrFreqOffsetNbRefR14", SignalGroup2,
                       carrierFreqOffsetNB_Ref_r14)),
    IfFlag(5, POS_LEAF("UINT16", "usHyperSfnR14", SignalGroup2, hyperSFN_r14)),
};

using Signal = ST_OTDOA_SIGNALMEASUREMENTINFORMATION_DYN;
// The table suffixes are one ahead of the group numbers: group1 is shown as Seq2 and group2 as
// Seq3. Seq2 goes through a named function because its table is shared and stands near the end,
// after this one; the declaration of the function is enough at this point. The neighbour list is
// embedded and has no flag.
constexpr Row kOtdoaSignalMeasInfo[] = {
    Flag("OP_CellGlobalIdRef", 0),
    Flag("OP_EarfcnRef", 1),
    Flag("OP_RefQual", 2),
    Flag("OP_Exten", 3),
    Flag("OP_Exten001", 4),
    POS_LEAF("UINT16", "usSysFrameNum", Signal, systemFrameNumber),
    POS_LEAF("UINT16", "usPhysCellIdRef", Signal, physCellIdRef),
    IfFlag(0,
           POS_POINTER_BRANCH("ST_ECGI", "*pCellGlobalIdRef", Signal, cellGlobalIdRef, DumpEcgi)),
    IfFlag(1, POS_LEAF("UINT16", "usEarfcnRef", Signal, earfcnRef)),
    IfFlag(2, POS_POINTER_BRANCH("ST_OTDOA_MEAS_QUAL", "*pRefQual", Signal, referenceQuality,
                                 DumpRows<kOtdoaMeasQual>)),
    POS_BRANCH("ST_NEIGHB_MEAS_LIST", "NeighbMeasList", Signal, neighbourMeasurementList,
               DumpRows<kNeighbMeasList>),
    IfFlag(3, POS_POINTER_BRANCH("ST_OTDOA_SIGNAL_MEAS_INFO_SEQ2", "*pExten", Signal, group1,
                                 DumpOtdoaSignalMeasInfoSeq2)),
    IfFlag(4, POS_POINTER_BRANCH("ST_OTDOA_SIGNAL_MEAS_INFO_SEQ3", "*pExten001", Signal, group2,
                                 DumpRows<kOtdoaSignalMeasInfoSeq3>)),
};

using NeighbourNb = ST_NEIGHBOURMEASUREMENTELEMENT_NB_R14_DYN;
// The NB-IoT element has no extension groups, so what the LTE element spreads over three structs
// is one run of flags, 0 to 7. The transmission point identity, for example, is flag 2 here but
// flag 0 of kNeighbMeasElementSeq2. Since the EARFCN is already labelled UINT32, no second, wider
// field is needed. Rows without a flag stand between the guarded ones, so a row's position does
// not tell its index.
constexpr Row kNeighbMeasElementNbR14[] = {
    Flag("OP_CellGlobalIdNeighbR14", 0),
    Flag("OP_EarfcnNeighbR14", 1),
    Flag("OP_TpIdNeighbR14", 2),
    Flag("OP_PrsIdNeighbR14", 3),
    Flag("OP_DeltaRstdR14", 4),
    Flag("OP_AddPathsNeighbR14", 5),
    Flag("OP_NprsIdNeighbR14", 6),
    Flag("OP_CarrFreqOffsetNbNeighbR14", 7),
    POS_LEAF("UINT32", "usPhysCellIdNeighbR14", NeighbourNb, physCellIdNeighbour_r14),
    IfFlag(0, POS_POINTER_BRANCH("ST_ECGI", "*pCellGlobalIdNeighbR14", NeighbourNb,
                                 cellGlobalIdNeighbour_r14, DumpEcgi)),
    IfFlag(1, POS_LEAF("UINT32", "ulEarfcnNeighbR14", NeighbourNb, earfcnNeighbour_r14)),
    POS_LEAF("UINT16", "usRstdR14", NeighbourNb, rstd_r14),
    POS_BRANCH("ST_OTDOA_MEAS_QUAL", "RstdQualR14", NeighbourNb, rstd_Quality_r14,
               DumpRows<kOtdoaMeasQual>),
    IfFlag(2, POS_LEAF("UINT16", "usTpIdNeighbR14", NeighbourNb, tpIdNeighbour_r14)),
    IfFlag(3, POS_LEAF("UINT16", "usPrsIdNeighbR14", NeighbourNb, prsIdNeighbour_r14)),
    IfFlag(4, POS_LEAF("UINT8", "ucDeltaRstdR14", NeighbourNb, delta_rstd_r14)),
    IfFlag(5, POS_POINTER_BRANCH("ST_ADD_PATH_LIST_R14", "*pAddPathsNeighbR14", NeighbourNb,
                                 additionalPathsNeighbour_r14, DumpRows<kAddPathListR14>)),
    IfFlag(6, POS_LEAF("UINT16", "usNprsIdNeighbR14", NeighbourNb, nprsIdNeighbour_r14)),
    IfFlag(7, POS_LEAF("ENUM_CARR_FREQ_OFFSET_NB_R14", "enCarrFreqOffsetNbNeighbR14", NeighbourNb,
                       carrierFreqOffsetNB_Neighbour_r14)),
};
// The same shape as kNeighbMeasList, but bound to the NB-IoT list and element types, so the two
// tables cannot stand in for each other.
constexpr Row kNeighbMeasListNbR14[] = {
    POS_POINTED_LIST("ST_NEIGHB_MEAS_ELEMENT_NB_R14", "*pNeighbMeasElementNbR14",
                     ST_NEIGHBOURMEASUREMENTLIST_NB_R14_DYN, ulCnt, pElem,
                     DumpRows<kNeighbMeasElementNbR14>),
};

// The 16-bit frame number and cell identity carry the 32-bit type text here.
using SignalNb = ST_OTDOA_SIGNALMEASUREMENTINFORMATION_NB_R14_DYN;
// Nine flags, 0 to 8, in a single run, where the LTE form splits them between the struct and its
// groups. The hyper frame number is flag 8 here and flag 5 in kOtdoaSignalMeasInfoSeq3. Frame
// number, cell identity and neighbour list are shown without a flag. Quality, ECGI and path rows
// are the same ones the LTE tables use.
constexpr Row kOtdoaSignalMeasInfoNbR14[] = {
    Flag("OP_CellGlobalIdRefR14", 0),
    Flag("OP_EarfcnRefR14", 1),
    Flag("OP_RefQualR14", 2),
    Flag("OP_TpIdRefR14", 3),
    Flag("OP_PrsIdRefR14", 4),
    Flag("OP_AddPathsRefR14", 5),
    Flag("OP_NprsIdRefR14", 6),
    Flag("OP_CarrFreqOffsetNbRefR14", 7),
    Flag("OP_HyperSfnR14", 8),
    POS_LEAF("UINT32", "usSysFrameNumR14", SignalNb, systemFrameNumber_r14),
    POS_LEAF("UINT32", "usPhysCellIdRefR14", SignalNb, physCellIdRef_r14),
    IfFlag(0, POS_POINTER_BRANCH("ST_ECGI", "*pCellGlobalIdRefR14", SignalNb, cellGlobalIdRef_r14,
                                 DumpEcgi)),
    IfFlag(1, POS_LEAF("UINT32", "ulEarfcnRefR14", SignalNb, earfcnRef_r14)),
    IfFlag(2, POS_POINTER_BRANCH("ST_OTDOA_MEAS_QUAL", "*pRefQualR14", SignalNb,
                                 referenceQuality_r14, DumpRows<kOtdoaMeasQual>)),
    POS_BRANCH("ST_NEIGHB_MEAS_LIST_NB_R14", "NeighbMeasListR14", SignalNb,
               neighbourMeasurementList_r14, DumpRows<kNeighbMeasListNbR14>),
    IfFlag(3, POS_LEAF("UINT16", "usTpIdRefR14", SignalNb, tpIdRef_r14)),
    IfFlag(4, POS_LEAF("UINT16", "usPrsIdRefR14", SignalNb, prsIdRef_r14)),
    IfFlag(5, POS_POINTER_BRANCH("ST_ADD_PATH_LIST_R14", "*pAddPathsRefR14", SignalNb,
                                 additionalPathsRef_r14, DumpRows<kAddPathListR14>)),
    IfFlag(6, POS_LEAF("UINT16", "usNprsIdRefR14", SignalNb, nprsIdRef_r14)),
    IfFlag(7, POS_LEAF("ENUM_CARR_FREQ_OFFSET_NB_R14", "enCarrFreqOffsetNbRefR14", SignalNb,
                       carrierFreqOffsetNB_Ref_r14)),
    IfFlag(8, POS_LEAF("UINT16", "usHyperSfnR14", SignalNb, hyperSFN_r14)),
};

// The NB-IoT measurements hang below the first extension group of the OTDOA information, not
// beside the LTE ones, so two flags must be set to reach them: flag 2 of the parent and flag 0
// here.
constexpr Row kOtdoaProvideLocatInfoSeq1[] = {
    Flag("OP_OtdoaSignalMeasInfoNbR14", 0),
    IfFlag(0, POS_POINTER_BRANCH("ST_OTDOA_SIGNAL_MEAS_INFO_NB_R14", "*pOtdoaSignalMeasInfoNbR14",
                                 ST_OTDOA_PROVIDELOCATIONINFORMATION_DYN_GROUP1,
                                 otdoaSignalMeasurementInformation_NB_r14,
                                 DumpRows<kOtdoaSignalMeasInfoNbR14>)),
};

using OtdoaInfo = ST_OTDOA_PROVIDELOCATIONINFORMATION_DYN;
// Measurements and error have separate flags rather than a choice, so the table can show both,
// either or neither. The error goes through DumpOtdoaErr, whose table is defined at the end
// because the assistance-data tree uses it too.
constexpr Row kOtdoaProvideLocatInfo[] = {
    Flag("OP_OtdoaSignalMeasInfo", 0),
    Flag("OP_OtdoaErr", 1),
    Flag("OP_Exten", 2),
    IfFlag(0,
           POS_POINTER_BRANCH("ST_OTDOA_SIGNAL_MEAS_INFO", "*pOtdoaSignalMeasInfo", OtdoaInfo,
                              otdoaSignalMeasurementInformation, DumpRows<kOtdoaSignalMeasInfo>)),
    IfFlag(1,
           POS_POINTER_BRANCH("ST_OTDOA_ERR", "*pOtdoaErr", OtdoaInfo, otdoa_Error, DumpOtdoaErr)),
    IfFlag(2, POS_POINTER_BRANCH("ST_OTDOA_PROVIDE_LOCAT_INFO_SEQ1", "*pExten", OtdoaInfo, group1,
                                 DumpRows<kOtdoaProvideLocatInfoSeq1>)),
};

// ---- E-CID

using CellGlobalId = ST_CELLGLOBALIDEUTRA_ANDUTRA_DYN;
// The country code has a fixed number of digits, three, so the digits sit in an array inside the
// struct and no count member is named. The length appears in the type text as well, which has to
// agree with the array.
constexpr Row kCellGlobalIdMcc[] = {
    POS_ARRAY(kByteArray, "UINT8_CELL_GLOBAL_ID_EUTRA_AND_UTRA_INT7[3]",
              "aucCellGlobalIdEutraAndUtraInt7", ST_CELLGLOBALIDEUTRA_ANDUTRA_DYN_PLMN_IDENTITY_MCC,
              aElem, aElem, "UINT8_CELL_GLOBAL_ID_EUTRA_AND_UTRA_INT7", nullptr),
};
// The network code may have two or three digits, so unlike the country code it needs a count:
// ulCnt says how many entries of pElem to show.
constexpr Row kCellGlobalIdMnc[] = {
    WithCountName("n",
                  POS_OCTETS(kOctets, "UINT8_CELL_GLOBAL_ID_EUTRA_AND_UTRA_INT8",
                             "*pucCellGlobalIdEutraAndUtraInt8",
                             ST_CELLGLOBALIDEUTRA_ANDUTRA_DYN_PLMN_IDENTITY_MNC, ulCnt, pElem)),
};
// Both parts are embedded structs, so no pointer is followed to reach them. The MCC comes first,
// as it is read in an operator identity.
constexpr Row kCellGlobalIdPlmn[] = {
    POS_BRANCH("ST_CELL_GLOBAL_ID_EUTRA_AND_UTRA_SEQ3", "Mcc",
               ST_CELLGLOBALIDEUTRA_ANDUTRA_DYN_PLMN_IDENTITY, mcc, DumpRows<kCellGlobalIdMcc>),
    POS_BRANCH("ST_CELL_GLOBAL_ID_EUTRA_AND_UTRA_MNC", "Mnc",
               ST_CELLGLOBALIDEUTRA_ANDUTRA_DYN_PLMN_IDENTITY, mnc, DumpRows<kCellGlobalIdMnc>),
};
using CellIdentity = ST_CELLGLOBALIDEUTRA_ANDUTRA_DYN_CELLIDENTITY;
// The two alternatives are plain numbers held in the struct, so they are leaves rather than
// pointer branches. Both are labelled UINT32, and the choice index alone tells an E-UTRA identity
// from a UTRA one.
constexpr Row kCellGlobalIdCho2[] = {
    Choice(),
    IfChoice(0, POS_LEAF("UINT32", "ulEutra", CellIdentity, u.eutra)),
    IfChoice(1, POS_LEAF("UINT32", "ulUtra", CellIdentity, u.utra)),
};
// This identity is separate from the ECGI used by the OTDOA rows, which has no alternative for
// UTRA cells. The operator and the cell part are both embedded and shown without a flag.
constexpr Row kCellGlobalIdEutraAndUtra[] = {
    POS_BRANCH("ST_CELL_GLOBAL_ID_EUTRA_AND_UTRA_SEQ1", "PlmnId", CellGlobalId, plmn_Identity,
               DumpRows<kCellGlobalIdPlmn>),
    POS_BRANCH("ST_CELL_GLOBAL_ID_EUTRA_AND_UTRA_CHO2", "CellId", CellGlobalId, cellIdentity,
               DumpRows<kCellGlobalIdCho2>),
};

// As with the OTDOA neighbours, the wider frequency number lives in an extension group because the
// base member is labelled UINT16.
constexpr Row kMeasResultElementSeq2[] = {
    Flag("OP_ArfcnEutraV9a0", 0),
    IfFlag(0, POS_LEAF("UINT32", "ulArfcnEutraV9a0", ST_MEASUREDRESULTSELEMENT_DYN_GROUP1,
                       arfcnEUTRA_v9a0)),
};

using ResultGroup2 = ST_MEASUREDRESULTSELEMENT_DYN_GROUP2;
// Flag indexes start again at 0 for this group. Flag 0 guards the NRSRP result here, while in
// kMeasResultElement it guards the global cell identity.
constexpr Row kMeasResultElementSeq3[] = {
    Flag("OP_NrsrpResultR14", 0),
    Flag("OP_NrsrqResultR14", 1),
    Flag("OP_CarrFreqOffsetNbR14", 2),
    Flag("OP_HyperSfnR14", 3),
    IfFlag(0, POS_LEAF("UINT8", "ucNrsrpResultR14", ResultGroup2, nrsrp_Result_r14)),
    IfFlag(1, POS_LEAF("UINT8", "ucNrsrqResultR14", ResultGroup2, nrsrq_Result_r14)),
    IfFlag(2, POS_LEAF("ENUM_CARR_FREQ_OFFSET_NB_R14", "enCarrFreqOffsetNbR14", ResultGroup2,
                       carrierFreqOffsetNB_r14)),
    IfFlag(3, POS_LEAF("UINT16", "usHyperSfnR14", ResultGroup2, hyperSFN_r14)),
};

using ResultGroup3 = ST_MEASUREDRESULTSELEMENT_DYN_GROUP3;
// These results are signed, unlike the UINT8 results in kMeasResultElement, so they can hold
// values below zero that the base members cannot. They are shown next to the base values and do
// not replace them.
constexpr Row kMeasResultElementSeq4[] = {
    Flag("OP_RsrpResultV1470", 0),
    Flag("OP_RsrqResultV1470", 1),
    IfFlag(0, POS_LEAF("INT8", "cRsrpResultV1470", ResultGroup3, rsrp_Result_v1470)),
    IfFlag(1, POS_LEAF("INT8", "cRsrqResultV1470", ResultGroup3, rsrq_Result_v1470)),
};

using Result = ST_MEASUREDRESULTSELEMENT_DYN;
// The physical cell identity and the frequency number are the two rows without a flag. The first
// sits before the guarded global identity and the second after it, so flag numbers again do not
// match row positions. The extension tables carry a suffix one above their group: group1 uses
// Seq2, group2 Seq3 and group3 Seq4.
constexpr Row kMeasResultElement[] = {
    Flag("OP_CellGlobalId", 0),
    Flag("OP_SysFrameNum", 1),
    Flag("OP_RsrpResult", 2),
    Flag("OP_RsrqResult", 3),
    Flag("OP_UeRxTxTimeDiff", 4),
    Flag("OP_Exten", 5),
    Flag("OP_Exten001", 6),
    Flag("OP_Exten002", 7),
    POS_LEAF("UINT16", "usPhysCellId", Result, physCellId),
    IfFlag(0, POS_POINTER_BRANCH("ST_CELL_GLOBAL_ID_EUTRA_AND_UTRA", "*pCellGlobalId", Result,
                                 cellGlobalId, DumpRows<kCellGlobalIdEutraAndUtra>)),
    POS_LEAF("UINT16", "usArfcnEutra", Result, arfcnEUTRA),
    IfFlag(1, POS_LEAF("UINT16", "usSysFrameNum", Result, systemFrameNumber)),
    IfFlag(2, POS_LEAF("UINT8", "ucRsrpResult", Result, rsrp_Result)),
    IfFlag(3, POS_LEAF("UINT8", "ucRsrqResult", Result, rsrq_Result)),
    IfFlag(4, POS_LEAF("UINT16", "usUeRxTxTimeDiff", Result, ue_RxTxTimeDiff)),
    IfFlag(5, POS_POINTER_BRANCH("ST_MEAS_RESULT_ELEMENT_SEQ2", "*pExten", Result, group1,
                                 DumpRows<kMeasResultElementSeq2>)),
    IfFlag(6, POS_POINTER_BRANCH("ST_MEAS_RESULT_ELEMENT_SEQ3", "*pExten001", Result, group2,
                                 DumpRows<kMeasResultElementSeq3>)),
    IfFlag(7, POS_POINTER_BRANCH("ST_MEAS_RESULT_ELEMENT_SEQ4", "*pExten002", Result, group3,
                                 DumpRows<kMeasResultElementSeq4>)),
};
// ulCnt gives the number of cells behind pElem, and kMeasResultElement is applied to one cell at a
// time.
constexpr Row kMeasResultList[] = {
    POS_POINTED_LIST("ST_MEAS_RESULT_ELEMENT", "*pMeasResultElement", ST_MEASUREDRESULTSLIST_DYN,
                     ulCnt, pElem, DumpRows<kMeasResultElement>),
};

using EcidSignal = ST_ECID_SIGNALMEASUREMENTINFORMATION_DYN;
// The primary cell and the list entries share kMeasResultElement, as both are the same struct. The
// primary cell is an optional pointer, whereas the list is embedded and shown even when the flag
// is clear.
constexpr Row kEcidSignalMeasInfo[] = {
    Flag("OP_PrimCellMeasResult", 0),
    IfFlag(0, POS_POINTER_BRANCH("ST_MEAS_RESULT_ELEMENT", "*pPrimCellMeasResult", EcidSignal,
                                 primaryCellMeasuredResults, DumpRows<kMeasResultElement>)),
    POS_BRANCH("ST_MEAS_RESULT_LIST", "MeasResultList", EcidSignal, measuredResultsList,
               DumpRows<kMeasResultList>),
};

// The server side reports a cause and nothing more, so this table has no flags.
constexpr Row kEcidLocatServerErrCauses[] = {
    POS_LEAF("ENUM_ECID_LOCAT_SERVER_ERR_CAUSES_ENUM1", "enCause",
             ST_ECID_LOCATIONSERVERERRORCAUSES_DYN, cause),
};

using TargetGroup1 = ST_ECID_TARGETDEVICEERRORCAUSES_DYN_GROUP1;
// These members carry no value: their presence is the whole message. The flag rows therefore hold
// the real information, and the NULL_TYPE rows mark the member in the tree.
constexpr Row kEcidTargetDeviceErrCausesSeq2[] = {
    Flag("OP_NrsrpMeasNotPossibleR14", 0),
    Flag("OP_NrsrqMeasNotPossibleR14", 1),
    IfFlag(0, POS_BYTE("NULL_TYPE", "NrsrpMeasNotPossibleR14", TargetGroup1,
                       nrsrpMeasurementNotPossible_r14)),
    IfFlag(1, POS_BYTE("NULL_TYPE", "NrsrqMeasNotPossibleR14", TargetGroup1,
                       nrsrqMeasurementNotPossible_r14)),
};

using TargetCauses = ST_ECID_TARGETDEVICEERRORCAUSES_DYN;
// The cause is shown in any case; flags 0 to 2 then tell which measurements could not be made.
// With flags 0 and 2 set, for instance, the rows for RSRP and for the UE Rx-Tx difference appear
// and the one for RSRQ does not. The NB-IoT counterparts are in the extension group under flag 3.
constexpr Row kEcidTargetDeviceErrCauses[] = {
    Flag("OP_RsrpMeasNotPossible", 0),
    Flag("OP_RsrqMeasNotPossible", 1),
    Flag("OP_UeRxTxMeasNotPossible", 2),
    Flag("OP_Exten", 3),
    POS_LEAF("ENUM_ECID_TARGET_DEVICE_ERR_CAUSES_ENUM1", "enCause", TargetCauses, cause),
    IfFlag(0,
           POS_BYTE("NULL_TYPE", "RsrpMeasNotPossible", TargetCauses, rsrpMeasurementNotPossible)),
    IfFlag(1,
           POS_BYTE("NULL_TYPE", "RsrqMeasNotPossible", TargetCauses, rsrqMeasurementNotPossible)),
    IfFlag(2, POS_BYTE("NULL_TYPE", "UeRxTxMeasNotPossible", TargetCauses,
                       ueRxTxMeasurementNotPossible)),
    IfFlag(3, POS_POINTER_BRANCH("ST_ECID_TARGET_DEVICE_ERR_CAUSES_SEQ2", "*pExten", TargetCauses,
                                 group1, DumpRows<kEcidTargetDeviceErrCausesSeq2>)),
};

// The choice index names the side that failed: 0 for the location server, 1 for the target device.
// The two pointers lead to different structs, so index and table must stay together.
constexpr Row kEcidErr[] = {
    Choice(),
    IfChoice(0, POS_POINTER_BRANCH("ST_ECID_LOCAT_SERVER_ERR_CAUSES", "*pLocationServerErrCauses",
                                   ST_ECID_ERROR_DYN, u.locationServerErrorCauses,
                                   DumpRows<kEcidLocatServerErrCauses>)),
    IfChoice(1, POS_POINTER_BRANCH("ST_ECID_TARGET_DEVICE_ERR_CAUSES", "*pTargetDeviceErrCauses",
                                   ST_ECID_ERROR_DYN, u.targetDeviceErrorCauses,
                                   DumpRows<kEcidTargetDeviceErrCauses>)),
};

using EcidInfo = ST_ECID_PROVIDELOCATIONINFORMATION_DYN;
// As in the OTDOA information, signal measurements and error are guarded separately, and neither
// flag excludes the other.
constexpr Row kEcidProvideLocatInfo[] = {
    Flag("OP_EcidSignalMeasInfo", 0),
    Flag("OP_EcidErr", 1),
    IfFlag(0, POS_POINTER_BRANCH("ST_ECID_SIGNAL_MEAS_INFO", "*pEcidSignalMeasInfo", EcidInfo,
                                 ecid_SignalMeasurementInformation, DumpRows<kEcidSignalMeasInfo>)),
    IfFlag(1, POS_POINTER_BRANCH("ST_ECID_ERR", "*pEcidErr", EcidInfo, ecid_Error,
                                 DumpRows<kEcidErr>)),
};

// ---- The message

using LocatR9 = ST_PROVIDELOCATIONINFORMATION_R9_IES_DYN;
// The top of the message content, with one flag per positioning method and one for the common
// fields. Flags 1 and 4 lead to single-byte rows with no table beneath them, while 0, 2 and 3
// follow pointers into the trees built above. Since those tables are template arguments, they have
// to be defined before this one.
constexpr Row kProvideLocatInfoR9[] = {
    Flag("OP_CommIesProvideLocatInfo", 0),
    Flag("OP_AGnssProvideLocatInfo", 1),
    Flag("OP_OtdoaProvideLocatInfo", 2),
    Flag("OP_EcidProvideLocatInfo", 3),
    Flag("OP_EpduProvideLocatInfo", 4),
    IfFlag(0, POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_LOCAT_INFO", "*pCommIesProvideLocatInfo",
                                 LocatR9, commonIEsProvideLocationInformation,
                                 DumpRows<kCommIesProvideLocatInfo>)),
    IfFlag(1, POS_BYTE("NULL_TYPE", "AGnssProvideLocatInfo", LocatR9,
                       a_gnss_ProvideLocationInformation)),
    IfFlag(2,
           POS_POINTER_BRANCH("ST_OTDOA_PROVIDE_LOCAT_INFO", "*pOtdoaProvideLocatInfo", LocatR9,
                              otdoa_ProvideLocationInformation, DumpRows<kOtdoaProvideLocatInfo>)),
    IfFlag(3, POS_POINTER_BRANCH("ST_ECID_PROVIDE_LOCAT_INFO", "*pEcidProvideLocatInfo", LocatR9,
                                 ecid_ProvideLocationInformation, DumpRows<kEcidProvideLocatInfo>)),
    IfFlag(4,
           POS_BYTE("NULL_TYPE", "EpduProvideLocatInfo", LocatR9, epdu_ProvideLocationInformation)),
};

// Wraps the release 9 content in the inner choice of the message. It names kProvideLocatInfoR9, so
// it has to follow that table, and it must precede the outer level that refers to it in turn.
POS_DYN_C1_CHOICE(kProvideLocatInfoCho2, ST_PROVIDELOCATIONINFORMATION_DYN_CRITICALEXTENSIONS_C1,
                  "ST_PROVIDE_LOCAT_INFO_R9_IES", "*pProvideLocatInfoR9",
                  provideLocationInformation_r9, kProvideLocatInfoR9);
// The outermost level of this tree, and the table DumpProvideLocatInfoCho1 starts from. The path
// down is Cho1, Cho2, then the R9 content with its flags.
POS_DYN_CRITICAL_EXTENSIONS(kProvideLocatInfoCho1,
                            ST_PROVIDELOCATIONINFORMATION_DYN_CRITICALEXTENSIONS,
                            "ST_PROVIDE_LOCAT_INFO_CHO2", kProvideLocatInfoCho2);

// ---- Shared with the assistance-data tree

constexpr Row kOtdoaLocatServerErrCauses[] = {
    POS_LEAF("ENUM_OTDOA_LOCAT_SERVER_ERR_CAUSES_ENUM1", "enCause",
             ST_OTDOA_LOCATIONSERVERERRORCAUSES_DYN, cause),
};
// The OTDOA device error is a bare cause; it has no flags for single measurements like those in
// kEcidTargetDeviceErrCauses.
constexpr Row kOtdoaTargetDeviceErrCauses[] = {
    POS_LEAF("ENUM_OTDOA_TARGET_DEVICE_ERR_CAUSES_ENUM1", "enCause",
             ST_OTDOA_TARGETDEVICEERRORCAUSES_DYN, cause),
};
// The alternatives are numbered as in kEcidErr, server first and device second, but the structs
// behind the pointers are OTDOA types of their own, so the E-CID tables cannot be used here.
constexpr Row kOtdoaErr[] = {
    Choice(),
    IfChoice(0, POS_POINTER_BRANCH("ST_OTDOA_LOCAT_SERVER_ERR_CAUSES", "*pLocationServerErrCauses",
                                   ST_OTDOA_ERROR_DYN, u.locationServerErrorCauses,
                                   DumpRows<kOtdoaLocatServerErrCauses>)),
    IfChoice(1, POS_POINTER_BRANCH("ST_OTDOA_TARGET_DEVICE_ERR_CAUSES", "*pTargetDeviceErrCauses",
                                   ST_OTDOA_ERROR_DYN, u.targetDeviceErrorCauses,
                                   DumpRows<kOtdoaTargetDeviceErrCauses>)),
};

// Holds the wider reference EARFCN, as kNeighbMeasElementSeq1 does for a neighbour. It describes
// group1 of the signal measurements, despite the 2 in its name.
constexpr Row kOtdoaSignalMeasInfoSeq2[] = {
    Flag("OP_EarfcnRefV9a0", 0),
    IfFlag(0, POS_LEAF("UINT32", "ulEarfcnRefV9a0",
                       ST_OTDOA_SIGNALMEASUREMENTINFORMATION_DYN_GROUP1, earfcnRef_v9a0)),
};

}  // namespace

// data arrives as untyped bytes and must point to an
// ST_PROVIDELOCATIONINFORMATION_DYN_CRITICALEXTENSIONS, because the rows were built from the
// members of that struct. Nothing here can check this. The resulting nodes go to out, and context
// is handed on unchanged.
void DumpProvideLocatInfoCho1(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kProvideLocatInfoCho1, context);
}
// Stands outside the unnamed namespace so that other trees can call it, while its table stays
// private. data must point to an ST_OTDOA_ERROR_DYN; in this tree it is reached from
// kOtdoaProvideLocatInfo under flag 1.
void DumpOtdoaErr(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kOtdoaErr, context);
}
// Expects data to point to the group1 struct itself, not to the signal measurements that hold the
// pointer to it. In this tree kOtdoaSignalMeasInfo calls it under flag 3.
void DumpOtdoaSignalMeasInfoSeq2(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kOtdoaSignalMeasInfoSeq2, context);
}

}  // namespace qn::ethergram::positioning
