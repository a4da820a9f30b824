// From the parsed modules to the engine's descriptor tables and the C structures that the
// decoder fills: one definition per (type, form) pair reached from the library's PDUs, laid out
// with the layout calculator, written as C++ source in one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sigunpack/generator/asn1_schema.h"

namespace sigunpack::gen {

struct RootLayout {
  int pdu;
  std::uint32_t size;  // C size of the root at the requested pointer width
};

struct GeneratedSources {
  std::string tables;   // per_tables.cpp
  std::string structs;  // per_structs.h
  std::vector<RootLayout> roots;
  std::size_t definitions = 0;
  std::size_t descriptors = 0;
};

// The first line of every generated file.
std::string GeneratedBanner();

// Lowers and lays out every PDU of LibraryPdus() at `pointer_width` (the structures and tables
// are written for the native width of 8; other widths serve the size figures). False with a
// message when a type cannot be lowered.
bool GenerateSources(const Schema& schema, std::uint32_t pointer_width, GeneratedSources& out,
                     std::string& error);

}  // namespace sigunpack::gen
