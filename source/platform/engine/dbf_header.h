// The header block of a DBF table: reading it from any writer, writing it the way
// FoxPro 2.x writes a table without memo fields.
//
// File header (32 bytes, integers little-endian):
//   0      version            0x03 no memo, 0xF5 FoxPro 2.x memo, 0x30-0x32 Visual FoxPro
//   1-3    last update        year byte (year%100 from FoxPro, year-1900 from others),
//                             month, day
//   4-7    record count       u32, deleted records included
//   8-9    header length      u16, offset of record 1
//   10-11  record length      u16, deletion flag included
//   12-27  reserved           zero
//   28     flags              0x01 structural compound index, 0x02 memo (VFP)
//   29     code-page mark     0x03 Windows-1252, 0x00 none
//   30-31  reserved           zero
//
// Field descriptor (32 bytes each, from offset 32):
//   0-10   name, padded with 0x00 (ends at the first 0x00)
//   11     type letter
//   12-15  displacement: the field's offset in the record (flag = byte 0); written,
//          never trusted when read
//   16     width (low byte for C)
//   17     decimals; for C the high byte of the width (C fields up to 65535 wide)
//   18-31  zero (Visual FoxPro keeps field flags and autoincrement data here)
//
// After the last descriptor: 0x0D, then in Visual FoxPro tables (0x30-0x32) the
// 263-byte backlink. Records start at the stored header length; after the last
// record comes 0x1A (absent in some Visual FoxPro files, or followed by junk).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dbf_table.h"

namespace xb {

constexpr uint8_t kDbfHeaderEnd = 0x0D;
constexpr uint8_t kDbfEofMark = 0x1A;
constexpr size_t kDbfBacklinkSize = 263;
constexpr uint8_t kDbfFlagStructuralIndex = 0x01;
constexpr uint8_t kDbfCodePage1252 = 0x03;

bool DbfHasBacklink(uint8_t version);

// Year byte <-> full year. Reading accepts both conventions: >= 100 is year-1900,
// below that a window puts < 80 in the 2000s.
uint8_t DbfYearByte(int year);
int DbfYearFromByte(uint8_t b);

// The whole header block of a table: 32 bytes, descriptors, 0x0D (and a zero
// backlink for Visual FoxPro versions). Offsets must be laid out (LayoutFields).
std::string BuildDbfHeader(const DbfHeaderInfo& info, const std::vector<FieldDef>& fields);

// Header bytes 1-7 (date and record count), rewritten on every append.
std::string DbfDateAndCountBytes(int year, int month, int day, uint32_t count);

// Today's date for the last-update bytes. Tests pin it to compare whole files;
// PinDbfTodayForTesting(0, 0, 0) returns to the clock.
void DbfToday(int* year, int* month, int* day);
void PinDbfTodayForTesting(int year, int month, int day);

}  // namespace xb
