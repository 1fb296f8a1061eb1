// The data set's texts speak with one voice. American English (its one
// string set is English (United States)): no text a player reads, in the
// string sets, the puzzle book or the words drawn in the pictures, uses a
// common British spelling. The computer contestants have one name wherever
// they are named, and the wedge that saves a turn is called as it reads.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <toml++/toml.h>

#include "tools/vtdata/vtdata_build.h"

namespace {

// British forms: word starts (any ending follows) and whole words.
const char* const kBritishStarts[] = {"colour", "harbour", "neighbour", "favour", "honour", "flavour", "labour",
                                      "humour", "rumour", "armour", "parlour", "behaviour", "odour", "vapour",
                                      "savour", "splendour", "realis", "organis", "recognis", "apologis",
                                      "memoris", "jewellery", "catalogue", "aluminium", "moustache", "pyjama"};
const char* const kBritishWords[] = {
    "travelled", "travelling", "traveller", "travellers", "cancelled", "cancelling", "labelled", "modelled",
    "centre",    "centres",    "centred",   "theatre",    "theatres",  "metre",      "metres",   "litre",
    "litres",    "fibre",      "grey",      "greys",      "cosy",      "plough",     "tyre",     "tyres",
    "kerb",      "cheque",     "storey",    "draught",    "programme", "licence",    "defence",  "offence",
    "practise",  "mould",      "sceptical", "enrol",      "fulfil",    "gaol",       "mum"};

// The British spellings in a text, as "word".
std::vector<std::string> british(const std::string& text) {
  std::vector<std::string> found;
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? char(std::tolower(static_cast<unsigned char>(text[i]))) : ' ';
    if (c >= 'a' && c <= 'z') {
      word += c;
      continue;
    }
    if (!word.empty()) {
      bool bad = false;
      for (const char* s : kBritishStarts) bad = bad || word.rfind(s, 0) == 0;
      for (const char* w : kBritishWords) bad = bad || word == w;
      if (bad) found.push_back(word);
    }
    word.clear();
  }
  return found;
}

const std::string kData = std::string(VANTELO_SOURCE_DIR) + "/data";

// Every text a player reads, each with where it comes from.
std::vector<std::pair<std::string, std::string>> playerTexts() {
  std::vector<std::pair<std::string, std::string>> out;
  std::string error;
  toml::table strings;
  EXPECT_TRUE(vtdata::parseSource(kData + "/strings.toml", strings, error)) << error;
  if (const toml::array* sets = strings["strings"]["set"].as_array())
    for (const toml::node& set : *sets)
      if (const toml::table* texts = set.is_table() ? (*set.as_table())["texts"].as_table() : nullptr)
        for (const auto& [key, value] : *texts)
          out.push_back({"string " + std::string(key.str()), value.value_or(std::string())});
  for (const auto& e : std::filesystem::directory_iterator(kData + "/puzzles")) {
    if (e.path().extension() != ".toml") continue;
    toml::table book;
    try {
      book = toml::parse_file(e.path().string());
    } catch (const toml::parse_error& p) {
      ADD_FAILURE() << e.path() << ": " << p.what();
      continue;
    }
    if (const toml::array* puzzles = book["puzzle"].as_array())
      for (const toml::node& p : *puzzles) {
        const toml::table& t = *p.as_table();
        const std::string where = e.path().filename().string() + " puzzle " + t["name"].value_or(std::string());
        out.push_back({where, t["category"].value_or(std::string())});
        out.push_back({where, t["answer"].value_or(std::string())});
      }
  }
  for (const auto& e : std::filesystem::directory_iterator(kData + "/art")) {
    if (e.path().extension() != ".svg") continue;
    std::stringstream text;
    text << std::ifstream(e.path()).rdbuf();
    const std::string svg = text.str();
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
      const size_t open = svg.find('>', at), close = svg.find("</text>", at);
      if (open == std::string::npos || close == std::string::npos || close < open) break;
      out.push_back({e.path().filename().string(), svg.substr(open + 1, close - open - 1)});
    }
  }
  return out;
}

TEST(DataVoice, FindsTheBritishForms) {
  EXPECT_EQ(british("Miles travelled: 5"), std::vector<std::string>{"travelled"});
  EXPECT_EQ(british("A FOGGY HARBOUR, NEIGHBOURS' COLOURS"),
            (std::vector<std::string>{"harbour", "neighbours", "colours"}));
  EXPECT_EQ(british("Hair: grey. Color: gray, harbor, traveled, center, cozy"), std::vector<std::string>{"grey"});
}

TEST(DataVoice, EveryTextTheDataSetShowsIsAmerican) {
  const auto texts = playerTexts();
  EXPECT_GT(texts.size(), 500u);
  for (const auto& [where, text] : texts)
    for (const std::string& w : british(text)) ADD_FAILURE() << where << ": '" << w << "' in \"" << text << "\"";
}

// The string set's texts by name.
std::map<std::string, std::string> stringsByName() {
  std::map<std::string, std::string> out;
  for (const auto& [where, text] : playerTexts())
    if (where.rfind("string ", 0) == 0) out[where.substr(7)] = text;
  return out;
}

std::string replaced(std::string s, const std::string& token, const std::string& by) {
  const size_t at = s.find(token);
  return at == std::string::npos ? s : s.replace(at, token.size(), by);
}

TEST(DataVoice, TheRivalsAndTheFreeSpinAreCalledAlikeEverywhere) {
  auto texts = stringsByName();
  // The game's messages, the avatars the rivals play with and the
  // statistics' rows.
  for (const char* n : {"2", "3"}) {
    SCOPED_TRACE(n);
    const std::string name = replaced(texts["turns_computer_name"], "#n", n);
    EXPECT_EQ(texts["user_rival"] + n, name);
    EXPECT_EQ(texts[std::string("stats_row_234") + (n[0] == '2' ? "6" : "7")], name);
  }
  // The wedge and its banner read "FREE SPIN".
  std::string banner;
  for (const auto& [where, text] : playerTexts())
    if (where == "game.svg" && text.find("SPIN") != std::string::npos) banner = text;
  EXPECT_EQ(banner, "FREE SPIN!");
  for (const char* key : {"turns_keep_turn_won", "turns_keep_turn_ask"})
    EXPECT_NE(texts[key].find("Free Spin"), std::string::npos) << key << ": " << texts[key];
}

}  // namespace
