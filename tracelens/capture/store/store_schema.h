// The tables of a ".qnl" store file. Names and declared types are the file format: every reader
// of stored files (lists, exports, replay, split, other programs) relies on them, misspelled
// "INGEGER" included. The column TRaceId holds the record class and ClassId the TraceId; the
// names run crosswise on purpose and must stay so.
//
// Tracelens (one row per stored record):
//   IndexId INTEGER PRIMARY KEY  row number within the file, from 1, without gaps
//   TRaceId  record class        ClassId  TraceId as the decoder set it
//   SqeNum, TimeInfo, LogLev, SrcId, DstId, PCDate, PCTime   INTEGER
//   Content varchar(256)         display text, UTF-8, not limited to 256 characters
//   Payload Blob                 payload bytes the decoder chose; NULL for rows without payload
// TotalCount: rows (1, first IndexId of the file) and (2, last IndexId); (1,0),(2,0) when new.
// miniLog (mini mode): IndexId of every row the reduced views may show.
// AutoExportLogTable, AutoATLogTable: empty at creation, for the AT test runner.
// SourcePayLog (mini mode, not in a rebuild): whole received records while the modem's version
//   is unconfirmed.
// AutoTestTable: one row holding the program folder's "AutoTest.xml", when it can be read.
#pragma once

#include <string_view>

namespace qn::schema {

inline constexpr std::string_view kPragmaSynchronousOff = "PRAGMA synchronous = OFF;";

inline constexpr std::string_view kCreateTracelens =
    "create table Tracelens(IndexId INTEGER PRIMARY KEY, TRaceId INTEGER, ClassId INTEGER, "
    "SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, SrcId INTEGER, DstId INTEGER, "
    "PCDate INTEGER, PCTime INTEGER, Content varchar(256), Payload Blob);";
inline constexpr std::string_view kCreateTotalCount =
    "create table TotalCount(IndexId INGEGER, RowCount INTEGER);";
inline constexpr std::string_view kCreateMiniLog =
    "create table miniLog(tId INTEGER PRIMARY KEY AUTOINCREMENT, IndexId INGEGER);";
inline constexpr std::string_view kInsertTotalCountRows =
    "insert into TotalCount(IndexId, RowCount) values(1, 0);"
    "insert into TotalCount(IndexId, RowCount) values(2, 0);";
inline constexpr std::string_view kCreateAutoExportLogTable =
    "create table AutoExportLogTable(indexId INTEGER PRIMARY KEY AUTOINCREMENT, Payload Blob);";
inline constexpr std::string_view kCreateAutoATLogTable =
    "create table AutoATLogTable(indexId INTEGER PRIMARY KEY AUTOINCREMENT, Payload Blob);";
inline constexpr std::string_view kCreateSourcePayLog =
    "create table SourcePayLog(indexId INTEGER PRIMARY KEY AUTOINCREMENT, Payload Blob);";
inline constexpr std::string_view kCreateAutoTestTable = "create table AutoTestTable(Payload Blob);";

// Twelve columns in schema order; the eleven-column form leaves Payload NULL.
inline constexpr std::string_view kInsertRow =
    "insert into Tracelens(IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, DstId, "
    "PCDate, PCTime, Content, Payload) values(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);";
inline constexpr std::string_view kInsertMiniRow = "insert into miniLog(IndexId) values(?1);";
inline constexpr std::string_view kInsertSourcePayLog =
    "insert into SourcePayLog(Payload) values(?);";
inline constexpr std::string_view kInsertAutoTest = "insert into AutoTestTable(Payload) values(?);";
inline constexpr std::string_view kUpdateTotalCount =
    "update TotalCount set RowCount = ?1 where IndexId = ?2;";

}  // namespace qn::schema
