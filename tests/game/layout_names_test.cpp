// Every layout entry the program reads is named once, in data/layout, and
// the code uses the generated applayout:: names. These tests scan the game's
// and the framework's sources for an entry's number written in the code: a
// number handed to a layout lookup, a constant holding a number that is
// handed to one, an x/y pair of entries by number, or a "kLayout... = N"
// constant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Sources = std::map<std::string, std::string>;  // path -> text

// The text with its comments blanked, line breaks kept.
std::string withoutComments(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == '"') {  // skip a string literal
      for (++i; i < out.size() && out[i] != '"' && out[i] != '\n'; ++i)
        if (out[i] == '\\') ++i;
    } else if (out[i] == '/' && out[i + 1] == '/') {
      for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
    } else if (out[i] == '/' && out[i + 1] == '*') {
      for (; i + 1 < out.size() && !(out[i] == '*' && out[i + 1] == '/'); ++i)
        if (out[i] != '\n') out[i] = ' ';
      if (i + 1 < out.size()) out[i] = out[i + 1] = ' ';
    }
  }
  return out;
}

int lineOf(const std::string& text, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

// "path:line: why" for every layout entry number the sources define or use
// of their own.
std::vector<std::string> ownLayoutNumbers(const Sources& sources) {
  // The lookups: L(...), layout(...), layoutValue(...), layoutAt(...),
  // KRFLayoutValue(...), table.values[...], table->values[...], v[...].
  const std::string call = R"((?:\b(?:L|layout|layoutValue|layoutAt|KRFLayoutValue)\(|(?:\.|->)values\[|\bv\[)\s*)";
  const std::string cast = R"((?:u?int(?:8|16|32)_t\(\s*)?)";
  const std::regex numberLookup(call + cast + R"(\d)");
  const std::regex nameLookup(call + cast + R"((k\w+)\b)");
  const std::regex layoutConstant(R"(\bk(?:App)?Layout[A-Z]\w*\s*=\s*\d{3}\b)");
  // An entry pair handed to a helper by number: x then y, the y entry just
  // below the x one (drawAt(g, picture, 740, 739)).
  const std::regex numberPair(R"(,\s*(\d{3}),\s*(\d{3})\s*\))");
  const std::regex numberConstant(R"(\b(k\w+)\s*=\s*\d+\s*[,;}])");

  std::map<std::string, std::string> stripped;
  std::set<std::string> numbered;  // constants given a number anywhere
  for (const auto& [path, text] : sources) {
    stripped[path] = withoutComments(text);
    const std::string& t = stripped[path];
    for (std::sregex_iterator it(t.begin(), t.end(), numberConstant), end; it != end; ++it)
      numbered.insert((*it)[1].str());
  }
  std::vector<std::string> found;
  auto report = [&](const std::string& path, const std::string& t, size_t pos, const std::string& why) {
    found.push_back(path + ":" + std::to_string(lineOf(t, pos)) + ": " + why);
  };
  for (const auto& [path, t] : stripped) {
    for (std::sregex_iterator it(t.begin(), t.end(), numberLookup), end; it != end; ++it)
      report(path, t, size_t(it->position()), "a number looked up: " + it->str());
    for (std::sregex_iterator it(t.begin(), t.end(), nameLookup), end; it != end; ++it)
      if (numbered.count((*it)[1].str()))
        report(path, t, size_t(it->position()), "a numbered constant looked up: " + it->str());
    for (std::sregex_iterator it(t.begin(), t.end(), numberPair), end; it != end; ++it)
      if (std::stoi((*it)[2].str()) == std::stoi((*it)[1].str()) - 1)
        report(path, t, size_t(it->position()), "an entry pair by number: " + it->str());
    for (std::sregex_iterator it(t.begin(), t.end(), layoutConstant), end; it != end; ++it)
      report(path, t, size_t(it->position()), "a layout constant of its own: " + it->str());
  }
  return found;
}

TEST(LayoutNames, TheScanFindsAnEntrysNumberWrittenInTheCode) {
  struct Case {
    const char* text;
    bool flagged;
  };
  const Case cases[] = {
      {"int y = L(776);", true},
      {"int y = L(682 - 2 * i);", true},
      {"int w = KRFLayoutValue(uint16_t(864));", true},
      {"g.windowY = layout.values[776];", true},
      {"g.radius = v[751];", true},
      {"enum : uint16_t { kLayoutJackpotWidth = 691 };", true},
      {"constexpr uint16_t kAppLayoutBoardRowStep = 777;", true},
      {"constexpr uint16_t kBoxTop = 694;\nint y = KRFLayoutValue(kBoxTop);", true},
      {"constexpr uint16_t kA = 1, kTop = 694;\nint y = layout(uint16_t(kTop - 2 * k));", true},
      {"drawAt(g, 570, 740, 739);", true},
      {"pointer(2, 730, 729), pointer(3, 728, 727);", true},
      {"int y = L(applayout::kWheelWindowY);", false},
      {"drawAt(g, 570, applayout::kWheelDomeCentreX, applayout::kWheelDomeCentreY);", false},
      {"fill(0, 0, 480, 640);", false},
      {"int y = KRFLayoutValue(applayout::kMessageBoxY) - 2;", false},
      {"constexpr uint16_t kBarFull = 609;\ng->drawImage(kBarFull, 0, 0);", false},
      {"int16_t values[868];", false},
      {"// the screen's width, L(864)\nint w = L(applayout::kLogicalWidth);", false},
      {"constexpr uint16_t kLayoutEntries = sizeof(KRFLayoutTable::values);", false},
      {"enum : uint8_t { kAppWheelLayoutPlain = 0, kAppLayoutOk = 0 };", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!ownLayoutNumbers({{"x.cpp", c.text}}).empty(), c.flagged) << c.text;
  // A constant defined in a header and looked up in another file.
  EXPECT_EQ(ownLayoutNumbers({{"a.h", "inline constexpr uint16_t kAvatarX = 617;"},
                              {"b.cpp", "int x = KRFLayoutValue(kAvatarX);"}})
                .size(),
            1u);
}

TEST(LayoutNames, TheGameAndTheFrameworkUseTheGeneratedNames) {
  const std::filesystem::path root = VANTELO_SOURCE_DIR;
  Sources sources;
  for (const char* dir : {"game", "krf"}) {
    ASSERT_TRUE(std::filesystem::is_directory(root / dir)) << (root / dir);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / dir)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      sources[std::filesystem::relative(entry.path(), root).string()] = text.str();
    }
  }
  ASSERT_GT(sources.size(), 50u);
  std::string all;
  for (const std::string& f : ownLayoutNumbers(sources)) all += f + "\n";
  EXPECT_TRUE(all.empty()) << "name these entries in data/layout and use applayout:: instead:\n" << all;
}

}  // namespace
