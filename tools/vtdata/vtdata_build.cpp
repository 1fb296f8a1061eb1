// `vtdata build SOURCE.toml OUT.pdb`: turns a readable source into a data
// file of the data set (a "QRES" resource database).
//
// The source (TOML):
//   name = "Vantelo-Strings"     database name, also the file's name
//   type = "QRES"                optional, "QRES" by default
//   creator = "KRZP"
//   graphics_modes = [67, 68]    optional: a "qGML"
//   [ids]                        symbolic names of ids
//   alert_title = 2235
//   [strings]                    optional: the string sets
//   first_block = 1000           id of the first "qSTB"
//   blocks = 0                   blocks per set; 0 or absent: as few as fit
//   [[strings.set]]
//   language = 1033              a Windows locale id
//   mode = 0                     graphics mode, 0 for any
//   [strings.set.texts]
//   alert_title = "Sorry"        by symbolic name or decimal id
//   [texts]                      optional: 8-bit "qSTR" text resources
//   [[remap]]                    optional: a "qRIL"
//   mode = 0, type = "qPLN", language = 0, id = 10, new_id = 11
//   [[image]]                    a "qPLN" from a PNG file or an SVG picture
//   id = 100, png = "art/title.png", kind = "raw"|"palette"|"jpeg"|"zlib",
//   quality = 75                 (the jpeg kind)
//   svg = "art/title.svg#logo"   instead of png: a picture drawn in SVG
//   scale = 2 | [4, 3]           the scale SVG pictures are rendered at (1)
//   [[sprites]]                  a "qBST" set, one picture per sprite
//   id = 200, format = 17|19|32, compression = "none"|"lz"|"zlib"
//   svg = "art/sheet.svg"        optional: the sheet "#ID" pictures name
//   scale = 2 | [4, 3]           as for images
//   sprites = { 1 = "a.png", 2 = "b.svg#knob", 3 = "#frame" }
// A picture is "FILE.png", "FILE.svg" (the whole document), "FILE.svg#ID"
// (one element of it) or "#ID" (an element of the entry's svg); see
// vtdata_svg.h for how an element becomes a picture. The scale follows the
// layout table's rule: 1 for the 240-pixel modes, [4, 3] for 320x320, 2 for
// the large modes.
//   [[font]]                     a bitmap-font glyph set ("qBST")
//   id = 300, size = 16, repertoire = " !0123...", base_id = 0,
//   format = 19, font = "some.ttf" (DejaVu Sans when absent),
//   colour = "#RRGGBB"           the glyphs' colour (white when absent)
//   [[sound]]                    a sound from a WAV file or a score
//   id = 4000, wav = "sfx/click.wav", kind = "WAVE"|"qPCM"|"OGGV",
//   bits = 8|16 (WAVE), quality = 0.4 (OGGV)
//   score = "chime.toml", name = "chime"   instead of wav: rendered by the
//                                synthesiser (vtdata_synth.h); name picks
//                                one score of a file that holds several
//   [[form]]                     a "qFRM" form with its gadgets: see
//                                vtdata_forms.cpp
//   [[menu]]                     a "qMNU" menu: see vtdata_menu_writer.cpp
//   [[puzzle]], [[list]], books  the puzzle book: see vtdata_puzzles.cpp
// File paths are relative to the source file's folder.
//
// `vtdata build SOURCE.toml OUT.pdb [--layout LAYOUT.toml] [--data-set
// OTHER.toml]...`: forms name layout entries of LAYOUT.toml, and the ids,
// images, glyph sets and strings of this source and of the other sources of
// the data set.
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <toml++/toml.h>

#include "game/core/app_blob_ids.h"
#include "host/host.h"
#include "tools/vtdata/vtdata.h"
#include "tools/vtdata/vtdata_build.h"

#include "tools/layout/toml_include.h"
#include "tools/vtdata/vtdata_forms.h"
#include "tools/vtdata/vtdata_puzzles.h"
#include "tools/vtdata/vtdata_image.h"
#include "tools/vtdata/vtdata_menu_writer.h"
#include "tools/vtdata/vtdata_resources.h"
#include "tools/vtdata/vtdata_sound.h"
#include "tools/vtdata/vtdata_svg.h"
#include "tools/vtdata/vtdata_synth.h"

namespace vtdata {

namespace {
bool fourCC(const std::string& s, uint32_t& out) {
  if (s.size() != 4) return false;
  out = (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
        uint32_t(uint8_t(s[3]));
  return true;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

struct Builder {
  std::map<std::string, uint16_t> ids;
  std::string error;
  std::string folder;  // of the source file; relative paths start here
  std::map<std::string, SvgFile> svgFiles;  // by path, opened once per build

  std::string path(const std::string& p) const { return (p.empty() || p[0] == '/') ? p : folder + p; }

  bool text(const toml::table& t, const char* key, std::string& out, const std::string& what) {
    auto v = t[key].value<std::string>();
    if (!v || v->empty()) return fail(what + "." + key + " must be a text");
    out = *v;
    return true;
  }

  // The entries of an array of tables, each handed to `one`.
  template <typename F>
  bool eachTable(const toml::table& root, const char* key, F one) {
    const toml::node* n = root.get(key);
    if (!n) return true;
    const toml::array* a = n->as_array();
    if (!a) return fail(std::string(key) + " must be written [[" + key + "]]");
    for (const toml::node& e : *a) {
      const toml::table* t = e.as_table();
      if (!t) return fail(std::string("each ") + key + " must be a table");
      if (!one(*t)) return false;
    }
    return true;
  }

  bool readImages(const toml::table& root, std::vector<ResourceItem>& items) {
    return eachTable(root, "image", [&](const toml::table& t) {
      ResourceItem item;
      item.type = kKRTypePln;
      std::string kind = "raw";
      if (!id(t.get("id"), item.id, "image.id")) return false;
      const bool fromSvg = t.contains("svg");
      if (fromSvg == t.contains("png")) return fail("image needs either png or svg");
      std::string ref;
      SvgScale scale;
      if (!text(t, fromSvg ? "svg" : "png", ref, "image") || !svgScale(t, scale, "image")) return false;
      if (fromSvg && !isSvgRef(ref)) return fail("image.svg must name FILE.svg or FILE.svg#ID");
      if (auto k = t["kind"].value<std::string>()) kind = *k;
      PlnOptions o;
      if (kind == "raw") o.kind = kKRPlnKindRaw;
      else if (kind == "palette") o.kind = kKRPlnKindPalette;
      else if (kind == "jpeg") o.kind = kKRPlnKindJpeg;
      else if (kind == "zlib") o.kind = kKRPlnKindZlib;
      else return fail("image.kind must be raw, palette, jpeg or zlib");
      int64_t quality = 75;
      if (t.get("quality") && !integer(t.get("quality"), 1, 100, quality, "image.quality")) return false;
      o.quality = int(quality);
      RgbaImage image;
      std::string e;
      if (!picture(ref, std::string(), scale, image)) return false;
      if (!writePln(image, o, item.data, e)) return fail(ref + ": " + e);
      items.push_back(std::move(item));
      return true;
    });
  }

  bool bstOptions(const toml::table& t, BstOptions& o, uint8_t defaultFormat, const std::string& what) {
    int64_t format = defaultFormat;
    if (t.get("format") && !integer(t.get("format"), 0, 255, format, what + ".format")) return false;
    if (format != kKRBlobFormat565 && format != kKRBlobFormat4444 && format != kKRBlobFormat8888)
      return fail(what + ".format must be 17, 19 or 32");
    o.format = uint8_t(format);
    std::string c = "none";
    if (auto v = t["compression"].value<std::string>()) c = *v;
    if (c == "none") o.compression = kKRBlobStoreNone;
    else if (c == "lz") o.compression = kKRBlobStoreLz;
    else if (c == "zlib") o.compression = kKRBlobStoreZlib;
    else return fail(what + ".compression must be none, lz or zlib");
    return true;
  }

  bool readSprites(const toml::table& root, std::vector<ResourceItem>& items) {
    return eachTable(root, "sprites", [&](const toml::table& t) {
      ResourceItem item;
      item.type = kKRTypeBst;
      BstOptions o;
      if (!id(t.get("id"), item.id, "sprites.id") || !bstOptions(t, o, kKRBlobFormat565, "sprites")) return false;
      const std::string what = "sprites " + std::to_string(item.id);
      SvgScale scale;
      std::string sheet;
      if (!svgScale(t, scale, "sprites")) return false;
      if (t.contains("svg")) {
        if (!text(t, "svg", sheet, "sprites")) return false;
        if (!isSvgRef(sheet) || sheet.find('#') != std::string::npos)
          return fail("sprites.svg must name one SVG file (FILE.svg)");
      }
      const toml::table* files = t["sprites"].as_table();
      if (!files || files->empty()) return fail("sprites.sprites must name at least one picture");
      std::vector<SpriteSource> list;
      for (const auto& [key, value] : *files) {
        SpriteSource sprite;
        if (!id(std::string(key.str()), sprite.id)) return false;
        auto ref = value.value<std::string>();
        if (!ref || ref->empty()) return fail("sprite " + std::string(key.str()) + " must name a picture");
        if (!picture(*ref, sheet, scale, sprite.image)) {
          error = what + ": " + error;
          return false;
        }
        list.push_back(std::move(sprite));
      }
      for (uint16_t blob : appblobs::requiredBlobs(item.id)) {
        bool found = false;
        for (const SpriteSource& sprite : list) found = found || sprite.id == blob;
        if (!found) return fail(what + " lacks picture " + std::to_string(blob) + ", which the program draws from it");
      }
      std::string e;
      if (!writeBst(list, o, item.data, e)) return fail(what + ": " + e);
      items.push_back(std::move(item));
      return true;
    });
  }

  // "#RRGGBB" as 0xRRGGBB.
  static bool hexColour(const std::optional<std::string>& v, uint32_t& out) {
    if (!v || v->size() != 7 || (*v)[0] != '#') return false;
    uint32_t c = 0;
    for (size_t i = 1; i < 7; ++i) {
      const char h = (*v)[i];
      const int d = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
      if (d < 0) return false;
      c = (c << 4) | uint32_t(d);
    }
    out = c;
    return true;
  }

  bool readFonts(const toml::table& root, std::vector<ResourceItem>& items) {
    return eachTable(root, "font", [&](const toml::table& t) {
      ResourceItem item;
      item.type = kKRTypeBst;
      FontOptions f;
      BstOptions o;
      int64_t size = 16, base = 0;
      if (!id(t.get("id"), item.id, "font.id") || !bstOptions(t, o, kKRBlobFormat4444, "font")) return false;
      if (!integer(t.get("size"), 4, 200, size, "font.size")) return false;
      if (t.get("base_id") && !integer(t.get("base_id"), 0, 0xFFFE, base, "font.base_id")) return false;
      if (!text(t, "repertoire", f.repertoire, "font")) return false;
      if (auto file = t["font"].value<std::string>()) f.fontPath = path(*file);
      if (t.contains("colour") && !hexColour(t["colour"].value<std::string>(), f.colour))
        return fail("font.colour must be a text \"#RRGGBB\"");
      f.pixelSize = int(size);
      f.baseId = uint16_t(base);
      std::string e;
      if (!writeFontBst(f, o, item.data, e)) return fail("font " + std::to_string(item.id) + ": " + e);
      items.push_back(std::move(item));
      return true;
    });
  }

  bool readSounds(const toml::table& root, std::vector<ResourceItem>& items) {
    return eachTable(root, "sound", [&](const toml::table& t) {
      ResourceItem item;
      std::string wav, kind = "WAVE";
      if (!id(t.get("id"), item.id, "sound.id")) return false;
      if (auto k = t["kind"].value<std::string>()) kind = *k;
      PcmAudio audio;
      std::string e;
      if (auto score = t["score"].value<std::string>()) {
        if (synthesiseScoreFile(path(*score), t["name"].value_or(std::string()), &audio, &e) != kKROk) return fail(e);
      } else if (!t.get("wav")) {
        return fail("sound.wav or sound.score must name the sound's source");
      } else if (!text(t, "wav", wav, "sound")) {
        return false;
      } else if (readWavFile(path(wav), &audio, &e) != kKROk) {
        return fail(wav + ": " + e);
      }
      KRStatus st;
      if (kind == "WAVE") {
        int64_t bits = 16;
        if (t.get("bits") && (!integer(t.get("bits"), 8, 16, bits, "sound.bits") || (bits != 8 && bits != 16)))
          return fail("sound.bits must be 8 or 16");
        st = writeWaveResource(audio, int(bits), &item.data, &e);
      } else if (kind == "qPCM") {
        st = writeAdpcmResource(audio, &item.data, &e);
      } else if (kind == "OGGV") {
        double quality = t["quality"].value<double>().value_or(0.4);
        if (quality < -0.1 || quality > 1.0) return fail("sound.quality must lie from -0.1 to 1");
        st = writeOggResource(audio, float(quality), &item.data, &e);
      } else {
        return fail("sound.kind must be WAVE, qPCM or OGGV");
      }
      if (st != kKROk) return fail("sound " + std::to_string(item.id) + ": " + e);
      fourCC(kind, item.type);
      items.push_back(std::move(item));
      return true;
    });
  }

  // A picture reference names an SVG picture when its file part ends in
  // ".svg" or it is "#ID" alone; anything else is a PNG file.
  static bool isSvgRef(const std::string& ref) {
    const std::string file = ref.substr(0, ref.find('#'));
    if (file.empty()) return ref.size() > 1;
    return file.size() > 4 && lower(file.substr(file.size() - 4)) == ".svg";
  }

  // `scale`: a whole number or [numerator, denominator].
  bool svgScale(const toml::table& t, SvgScale& out, const std::string& what) {
    const toml::node* n = t.get("scale");
    if (!n) return true;
    const toml::array* a = n->as_array();
    const std::optional<int64_t> num = a ? (a->size() == 2 ? (*a)[0].value_exact<int64_t>() : std::nullopt)
                                         : n->value_exact<int64_t>();
    const std::optional<int64_t> den = a ? (a->size() == 2 ? (*a)[1].value_exact<int64_t>() : std::nullopt)
                                         : std::optional<int64_t>(1);
    if (!num || !den || *num < 1 || *num > 64 || *den < 1 || *den > 64)
      return fail(what + ".scale must be a whole number or [numerator, denominator], each from 1 to 64");
    out.numerator = int(*num);
    out.denominator = int(*den);
    return true;
  }

  // The picture a reference names. An SVG file is read and parsed once per
  // build and every picture of it is drawn from that one document.
  bool picture(const std::string& ref, const std::string& sheet, SvgScale scale, RgbaImage& out) {
    std::string e;
    if (!isSvgRef(ref)) {
      if (!readPng(path(ref), out, e)) return fail(e);
      return true;
    }
    const size_t hash = ref.find('#');
    std::string file = ref.substr(0, hash);
    const std::string element = hash == std::string::npos ? std::string() : ref.substr(hash + 1);
    if (hash != std::string::npos && element.empty()) return fail("'" + ref + "' names no element after '#'");
    if (file.empty()) {
      if (sheet.empty()) return fail("'" + ref + "' names an element, but the entry gives no svg file");
      file = sheet;
    }
    const std::string where = path(file);
    auto it = svgFiles.find(where);
    if (it == svgFiles.end()) {
      SvgFile svg;
      if (!svg.open(where, e)) return fail(e);
      it = svgFiles.emplace(where, std::move(svg)).first;
    }
    return it->second.render(element, scale, out, e) || fail(e);
  }

  bool fail(const std::string& message) {
    if (error.empty()) error = message;
    return false;
  }

  bool integer(const toml::node* n, int64_t lo, int64_t hi, int64_t& out, const std::string& what) {
    auto v = n ? n->value<int64_t>() : std::nullopt;
    if (!v || *v < lo || *v > hi)
      return fail(what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = *v;
    return true;
  }

  // An id: a number, or a symbolic name (a string naming an [ids] entry, or
  // a decimal text).
  bool id(const std::string& key, uint16_t& out) {
    return lookupId(ids, key, out) || fail("unknown id '" + key + "'");
  }
  bool id(const toml::node* n, uint16_t& out, const std::string& what) {
    if (n && n->is_string()) return id(**n->as_string(), out);
    int64_t v = 0;
    if (!integer(n, 0, 0xFFFE, v, what)) return false;
    out = uint16_t(v);
    return true;
  }

  bool readIds(const toml::table& root) {
    const toml::table* t = root["ids"].as_table();
    if (!t) return true;
    for (const auto& [key, value] : *t) {
      int64_t v = 0;
      if (!integer(&value, 0, 0xFFFE, v, "id '" + std::string(key.str()) + "'")) return false;
      ids[std::string(key.str())] = uint16_t(v);
    }
    return true;
  }

  bool readStrings(const toml::table& root, std::vector<ResourceItem>& items) {
    const toml::table* t = root["strings"].as_table();
    if (!t) return true;
    int64_t first = 0, blocks = 0;
    if (!integer(t->get("first_block"), 0, 0xFFFE, first, "strings.first_block")) return false;
    if (t->get("blocks") && !integer(t->get("blocks"), 0, 0xFFFF, blocks, "strings.blocks")) return false;
    const toml::array* sets = (*t)["set"].as_array();
    if (!sets || sets->empty()) return fail("strings needs at least one [[strings.set]]");
    std::vector<StringSetSource> sources;
    for (const toml::node& n : *sets) {
      const toml::table* s = n.as_table();
      if (!s) return fail("each strings.set must be a table");
      int64_t language = 0, mode = 0;
      if (!integer(s->get("language"), 0, 0xFFFF, language, "strings.set.language")) return false;
      if (s->get("mode") && !integer(s->get("mode"), 0, 255, mode, "strings.set.mode")) return false;
      // Sets of one language and mode (from the included files of a
      // source) are one set.
      StringSetSource* src = nullptr;
      for (StringSetSource& have : sources)
        if (have.language == uint16_t(language) && have.mode == uint8_t(mode)) src = &have;
      if (!src) {
        src = &sources.emplace_back();
        src->language = uint16_t(language);
        src->mode = uint8_t(mode);
      }
      if (const toml::table* texts = (*s)["texts"].as_table()) {
        for (const auto& [key, value] : *texts) {
          uint16_t sid = 0;
          if (!id(std::string(key.str()), sid)) return false;
          auto text = value.value<std::string>();
          if (!text) return fail("text '" + std::string(key.str()) + "' must be a string");
          const std::u16string wide = host::fromUtf8(*text);
          for (char16_t ch : wide)
            if (ch != u' ' && ch != u'\n' && !fontsHoldGlyph(ch))
              return fail("string " + std::to_string(sid) + " ('" + std::string(key.str()) + "') has '" +
                          host::toUtf8(std::u16string(1, ch)) + "', which the fonts cannot draw");
          if (!src->texts.emplace(sid, wide).second)
            return fail("string " + std::to_string(sid) + " ('" + std::string(key.str()) +
                        "') is given twice in one set");
        }
      }
    }
    std::vector<ResourceItem> out;
    if (buildStringSets(sources, uint16_t(blocks), uint16_t(first), out, error) != kKROk) return false;
    for (ResourceItem& it : out) items.push_back(std::move(it));
    return true;
  }

  bool readTexts(const toml::table& root, std::vector<ResourceItem>& items) {
    const toml::table* t = root["texts"].as_table();
    if (!t) return true;
    for (const auto& [key, value] : *t) {
      ResourceItem item;
      item.type = krres::kTypeText;
      if (!id(std::string(key.str()), item.id)) return false;
      auto text = value.value<std::string>();
      if (!text) return fail("text '" + std::string(key.str()) + "' must be a string");
      if (!buildText(host::fromUtf8(*text), item.data))
        return fail("text '" + std::string(key.str()) + "' has a character that Windows-1252 lacks");
      items.push_back(std::move(item));
    }
    return true;
  }

  bool readRemap(const toml::table& root, std::vector<ResourceItem>& items) {
    const toml::array* a = root["remap"].as_array();
    if (!a) return true;
    std::vector<KRRemapEntry> entries;
    for (const toml::node& n : *a) {
      const toml::table* r = n.as_table();
      if (!r) return fail("each remap must be a table");
      KRRemapEntry e;
      int64_t mode = 0, language = 0;
      if (r->get("mode") && !integer(r->get("mode"), 0, 0xFFFF, mode, "remap.mode")) return false;
      if (r->get("language") && !integer(r->get("language"), 0, 0xFFFF, language, "remap.language")) return false;
      auto type = (*r)["type"].value<std::string>();
      if (!type || !fourCC(*type, e.type)) return fail("remap.type must be four characters");
      if (!id(r->get("id"), e.id, "remap.id") || !id(r->get("new_id"), e.newId, "remap.new_id")) return false;
      e.mode = uint16_t(mode);
      e.language = uint16_t(language);
      entries.push_back(e);
    }
    if (entries.size() > 0x7FFF) return fail("too many remap entries");
    ResourceItem item;
    item.type = krres::kTypeRemapList;
    item.id = krres::kRemapListId;
    item.data = buildRemapList(entries);
    items.push_back(std::move(item));
    return true;
  }

  bool readGraphicsModes(const toml::table& root, std::vector<ResourceItem>& items) {
    const toml::node* n = root.get("graphics_modes");
    if (!n) return true;
    const toml::array* a = n->as_array();
    if (!a) return fail("graphics_modes must be a list of numbers");
    std::vector<uint16_t> modes;
    for (const toml::node& m : *a) {
      int64_t v = 0;
      if (!integer(&m, 1, 0x7FFF, v, "a graphics mode")) return false;
      modes.push_back(uint16_t(v));
    }
    ResourceItem item;
    item.type = krres::kTypeGraphicsModeList;
    item.id = krres::kGraphicsModeListId;
    item.data = buildGraphicsModeList(modes);
    items.push_back(std::move(item));
    return true;
  }
};

}  // namespace

bool parseSource(const std::string& path, toml::table& root, std::string& error) {
  return vttoml::parseWithIncludes(path, root, error);
}

namespace {
bool samePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

// The forms and menus of a source, checked against the layout source and
// the data set.
bool readForms(const toml::table& root, const std::string& sourcePath, const BuildOptions& options,
               std::vector<ResourceItem>& items, std::string& error) {
  const bool forms = root.get("form") != nullptr;
  if (!forms && !root.get("menu")) return true;
  vtlayout::Source layout;
  if (forms && options.layoutPath.empty()) {
    error = "forms name layout entries: give the layout source (--layout FILE)";
    return false;
  }
  if (!options.layoutPath.empty() && !vtlayout::readSource(options.layoutPath, layout, error)) return false;
  std::vector<toml::table> others;
  others.reserve(options.dataSet.size());
  std::vector<std::pair<std::string, const toml::table*>> sources = {{sourcePath, &root}};
  for (const std::string& path : options.dataSet) {
    if (samePath(path, sourcePath)) continue;
    others.emplace_back();
    if (!parseSource(path, others.back(), error)) return false;
    sources.push_back({path, &others.back()});
  }
  DataSetIndex index;
  return indexDataSet(sources, index, error) && (!forms || buildForms(root, index, &layout, items, error)) &&
         buildMenus(root, sources, index, options.layoutPath.empty() ? nullptr : &layout, items, error);
}
}  // namespace

KRStatus buildDataFile(const std::string& sourcePath, const std::string& outPath, std::string& error) {
  return buildDataFile(sourcePath, outPath, BuildOptions{}, error);
}

KRStatus buildDataFile(const std::string& sourcePath, const std::string& outPath, const BuildOptions& options,
                       std::string& error) {
  toml::table root;
  if (!parseSource(sourcePath, root, error)) return kKRErrGeneral;
  Builder b;
  size_t slash = sourcePath.rfind('/');
  b.folder = slash == std::string::npos ? std::string() : sourcePath.substr(0, slash + 1);
  auto name = root["name"].value<std::string>();
  if (!name || name->empty()) {
    error = "the source needs a name";
    return kKRErrGeneral;
  }
  uint32_t type = krres::kTypeResourceFile, creator = 0;
  if (auto t = root["type"].value<std::string>(); t && !fourCC(*t, type)) {
    error = "type must be four characters";
    return kKRErrGeneral;
  }
  auto c = root["creator"].value<std::string>();
  if (!c || !fourCC(*c, creator)) {
    error = "creator must be four characters";
    return kKRErrGeneral;
  }
  // The program opens a data file by its file name and requires the stored
  // name to match it.
  std::string file = outPath.substr(outPath.rfind('/') == std::string::npos ? 0 : outPath.rfind('/') + 1);
  if (lower(file) != lower(*name + ".pdb")) {
    error = "the output file must be named " + *name + ".pdb";
    return kKRErrGeneral;
  }
  std::vector<ResourceItem> items;
  if (!b.readIds(root) || !b.readGraphicsModes(root, items) || !b.readRemap(root, items) || !b.readStrings(root, items) ||
      !b.readTexts(root, items) || !b.readImages(root, items) || !b.readSprites(root, items) ||
      !b.readFonts(root, items) || !b.readSounds(root, items)) {
    error = b.error;
    return kKRErrGeneral;
  }
  if (!readForms(root, sourcePath, options, items, error)) return kKRErrGeneral;
  if (!readPuzzleBook(root, b.folder, items, error)) return kKRErrGeneral;
  return writeResourceDatabase(outPath, host::fromUtf8(*name), type, creator, items, error);
}

int commandBuild(int argc, char** argv) {
  std::vector<std::string> positional;
  BuildOptions options;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--layout" || a == "--data-set") && i + 1 < argc) {
      if (a == "--layout") options.layoutPath = argv[++i];
      else options.dataSet.push_back(argv[++i]);
    } else if (a.rfind("--", 0) == 0) {
      positional.clear();
      break;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    std::fprintf(stderr, "usage: vtdata build SOURCE.toml OUT.pdb [--layout LAYOUT.toml] [--data-set OTHER.toml]...\n");
    return 2;
  }
  std::string error;
  if (buildDataFile(positional[0], positional[1], options, error) != kKROk) {
    std::fprintf(stderr, "vtdata build: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vtdata
