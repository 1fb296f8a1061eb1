// Writers of the resources the resource manager reads (string sets, id
// remapping, graphics-mode lists) and of whole resource databases. They use
// the program's own layouts (platform/kr_resource_format.h) and its database
// class, so everything they write reads back through the program's code.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/kr_types.h"
#include "platform/storage/kr_resource_format.h"

namespace vtdata {

// One resource to be written.
struct ResourceItem {
  uint32_t type = 0;
  uint16_t id = 0;
  std::vector<uint8_t> data;
};

// One string set: the texts of one language and graphics mode by string id.
struct StringSetSource {
  uint16_t language = krres::kLanguageEnglishUS;
  uint8_t mode = 0;  // 0 for any
  std::map<uint16_t, std::u16string> texts;
};

// Builds the "qSTH" and the "qSTB" blocks of some string sets. Set k owns
// blocks firstBlock + k * blockCount up to firstBlock + (k + 1) * blockCount
// - 1; a string id lives in block firstBlock + k * blockCount + id %
// blockCount, its entries sorted by id. With blockCount 0 the smallest count
// from 1 up for which every block fits is taken. Texts are narrowed to
// Windows-1252; a character the code page lacks, a block that cannot hold
// its texts, or block ids past 0xFFFE give -1 and a message.
KRStatus buildStringSets(const std::vector<StringSetSource>& sets, uint16_t blockCount, uint16_t firstBlock,
                         std::vector<ResourceItem>& out, std::string& error);

// Whether the program's fonts hold a glyph for a character: the glyph
// repertoire every font of the data set is built from (the space and the
// line break are drawn as gaps, not glyphs).
bool fontsHoldGlyph(char16_t c);

// One "qSTB" of entries (id, 8-bit text); -1 when it does not fit.
KRStatus buildStringBlock(const std::map<uint16_t, std::string>& texts, std::vector<uint8_t>& out);

// A "qRIL" with 12-byte entries.
std::vector<uint8_t> buildRemapList(const std::vector<KRRemapEntry>& entries);
// A "qGML" of 10-byte entries.
std::vector<uint8_t> buildGraphicsModeList(const std::vector<uint16_t>& modes);
// A "qSTR": the text in Windows-1252 with its NUL; false when a character
// has no byte.
bool buildText(const std::u16string& text, std::vector<uint8_t>& out);

// Writes a resource database file at a path (replacing one there) with the
// program's database layout; -1 and a message on failure (a duplicate
// (type, id), a name longer than 31 characters, a file that cannot be
// written).
KRStatus writeResourceDatabase(const std::string& path, const std::u16string& name, uint32_t type,
                               uint32_t creator, const std::vector<ResourceItem>& items, std::string& error);

}  // namespace vtdata
