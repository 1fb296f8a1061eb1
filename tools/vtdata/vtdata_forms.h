// Forms of the data set: the "qFRM" resources `vtdata build` writes from
// [[form]] entries, with their gadget records, and what the writer checks
// them against (the layout source, the data set's names, images, glyph sets
// and texts). The record layout comes from the program's own headers
// (krf/forms/krf_form.h, krf/gadgets/krf_gadget_template.h).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <toml++/toml.h>

#include "host/bytes.h"
#include "tools/layout/layout_source.h"
#include "tools/vtdata/vtdata_resources.h"

namespace vtdata {

inline constexpr uint32_t kTypeForm = KRFourCC("qFRM");

// What the sources of a data set hold, as far as a form may name it.
struct DataSetIndex {
  std::map<std::string, uint16_t> names;  // every source's [ids]
  std::set<uint16_t> images;              // blob ids of [[sprites]] entries
  std::set<uint16_t> fonts;               // first glyphs of [[font]] entries
  std::set<uint16_t> strings;             // string ids with a text in a string set
  // The characters each glyph set of a font holds (of several sets, those
  // all of them hold), by the font's first glyph.
  std::map<uint16_t, std::u16string> glyphs;
  std::map<uint16_t, std::vector<std::u16string>> texts;  // of each string id, in every set
};

// An id by name (an entry of `names`) or as decimal text below 0xFFFF.
bool lookupId(const std::map<std::string, uint16_t>& names, const std::string& key, uint16_t& out);

// Indexes the parsed sources of a data set (each with its name for
// messages): first every [ids] table, then the sprites, glyph sets and
// texts. False and a message when two sources give one name different ids
// or an entry names an unknown id.
bool indexDataSet(const std::vector<std::pair<std::string, const toml::table*>>& sources, DataSetIndex& index,
                  std::string& error);

// Checks and writes every [[form]] of a source as a "qFRM" resource. False
// and a message naming the form and the gadget at the first fault, among
// them a caption or text drawn in a font whose glyphs lack one of its
// characters (form titles, which forms may raise to capitals, aside).
bool buildForms(const toml::table& root, const DataSetIndex& index, const vtlayout::Source* layout,
                std::vector<ResourceItem>& items, std::string& error);

// The name of a gadget record kind ("button", "group", ...), or null.
const char* gadgetKindName(uint8_t kind);

// The gadgets of a "qFRM" resource, one line each ("button 3"; nested
// groups indented two spaces more per level), read within `size` bytes.
// False with the lines read so far and a message when the resource is
// truncated or damaged; a kind 0 or above 15 ends its list as the program's
// reader ends it.
bool describeForm(const uint8_t* data, size_t size, std::vector<std::string>& lines, std::string& error);

}  // namespace vtdata
