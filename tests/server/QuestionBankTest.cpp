// Checks the shipped quiz data: server/data/questions.json (the question bank the server loads)
// and server/data/topic_images.tsv (the picture table the asset pipeline rasterises into
// "Topic/<name>"). Every problem names the offending question id or table line, so a bad edit
// to either file points straight at the row to fix.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using Problems = std::vector<std::string>;

// Screen limits of the quiz panel, in characters (not bytes).
constexpr std::size_t kTextDescLimit = 120;
constexpr std::size_t kPictureDescLimit = 60;
constexpr std::size_t kChoiceLimit = 24;

const std::vector<std::string> kKeys = {"id", "category", "difficulty", "type",
                                        "desc", "image", "choices", "answer"};
const std::set<std::string> kCategories = {"general", "science", "geography", "history",
                                           "sport", "arts", "animals"};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Number of code points in a UTF-8 string, or nothing when the bytes are not valid UTF-8
// (stray continuation bytes, truncated or overlong sequences, surrogates).
std::optional<std::size_t> utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + extra >= text.size()) return std::nullopt;  // sequence cut off at the end
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (byte & 0x3F);
    }
    static constexpr std::uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return std::nullopt;
    }
    i += extra + 1;
  }
  return count;
}

// A player-visible string: valid UTF-8, not empty, within `limit` characters, no control
// characters (so no newlines or tabs) and no padding spaces at either end.
void checkText(const std::string& where, const std::string& text, std::size_t limit,
               Problems& problems) {
  const auto length = utf8Length(text);
  if (!length) {
    problems.push_back(where + " is not valid UTF-8");
    return;
  }
  if (text.empty()) problems.push_back(where + " is empty");
  if (*length > limit) {
    problems.push_back(where + " has " + std::to_string(*length) + " characters, limit " +
                       std::to_string(limit) + ": \"" + text + "\"");
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      problems.push_back(where + " contains a control character (newline, tab...)");
      break;
    }
  }
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) {
    problems.push_back(where + " has a leading or trailing space: \"" + text + "\"");
  }
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Checks one question record against the schema the server loader reads. `pictures` is the set
// of picture names from the table; `usedPictures` collects the ones this question shows.
void checkQuestion(const Json& q, const std::set<std::string>& pictures,
                   std::set<std::string>& usedPictures, Problems& problems) {
  std::string where = "question";
  if (q.is_object() && q.contains("id") && q["id"].is_number_integer()) {
    where += " " + std::to_string(q["id"].get<long long>());
  }
  if (!q.is_object()) {
    problems.push_back(where + ": not a JSON object");
    return;
  }
  std::vector<std::string> keys;
  for (const auto& item : q.items()) keys.push_back(item.key());
  if (keys != kKeys) {
    std::string got;
    for (const auto& k : keys) got += (got.empty() ? "" : ",") + k;
    problems.push_back(where + ": keys must be exactly id,category,difficulty,type,desc,image,"
                               "choices,answer in that order, got " + got);
    return;
  }
  const auto isInt = [&](const char* key, long long lo, long long hi) {
    const Json& v = q[key];
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
      problems.push_back(where + ": \"" + key + "\" must be an integer in " + std::to_string(lo) +
                         ".." + std::to_string(hi) + ", got " + v.dump());
      return false;
    }
    return true;
  };
  const auto isString = [&](const char* key) {
    if (!q[key].is_string()) {
      problems.push_back(where + ": \"" + key + "\" must be a string, got " + q[key].dump());
      return false;
    }
    return true;
  };
  isInt("id", 1, INT32_MAX);
  isInt("difficulty", 1, 5);
  const bool typeOk = isInt("type", 1, 2);
  isInt("answer", 0, 3);
  if (isString("category") && kCategories.count(q["category"].get<std::string>()) == 0) {
    problems.push_back(where + ": unknown category " + q["category"].dump());
  }
  if (isString("desc") && typeOk) {
    const bool picture = q["type"] == 2;
    checkText(where + " desc", q["desc"].get<std::string>(),
              picture ? kPictureDescLimit : kTextDescLimit, problems);
  }
  if (isString("image") && typeOk) {
    const auto image = q["image"].get<std::string>();
    if (q["type"] == 1 && !image.empty()) {
      problems.push_back(where + ": a text question must have an empty image, got \"" + image +
                         "\"");
    } else if (q["type"] == 2 && pictures.count(image) == 0) {
      problems.push_back(where + ": picture \"" + image + "\" is not in topic_images.tsv");
    } else if (q["type"] == 2) {
      usedPictures.insert(image);
    }
  }
  const Json& choices = q["choices"];
  if (!choices.is_array() || choices.size() != 4) {
    problems.push_back(where + ": \"choices\" must be an array of exactly 4 strings");
    return;
  }
  std::map<std::string, int> seen;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const std::string label = where + " choice " + std::to_string(i);
    if (!choices[i].is_string()) {
      problems.push_back(label + " is not a string");
      continue;
    }
    const auto text = choices[i].get<std::string>();
    checkText(label, text, kChoiceLimit, problems);
    if (++seen[lowerAscii(text)] == 2) {
      problems.push_back(where + ": choice \"" + text + "\" appears twice (ignoring case)");
    }
  }
}

// Checks every question and the id sequence; returns the problems found.
Problems checkBank(const Json& bank, const std::set<std::string>& pictures,
                   std::set<std::string>& usedPictures) {
  Problems problems;
  if (!bank.is_array()) return {"questions.json must hold a JSON array"};
  if (bank.empty()) return {"questions.json holds no questions"};
  long long previous = 0;
  for (const Json& q : bank) {
    checkQuestion(q, pictures, usedPictures, problems);
    if (q.is_object() && q.contains("id") && q["id"].is_number_integer()) {
      const auto id = q["id"].get<long long>();
      if (id <= previous) {
        problems.push_back("question " + std::to_string(id) + ": ids must be unique and ascending"
                           " (previous id " + std::to_string(previous) + ")");
      }
      previous = id;
    }
  }
  return problems;
}

// One row of topic_images.tsv: `name<TAB>codepoints<TAB>what it shows`.
struct PictureRow {
  std::string name;
  std::vector<std::uint32_t> codepoints;
};

// Parses and checks the picture table. Names are emoji_<lowercase words> or flag_<iso alpha-2>;
// codepoints are uppercase hex separated by single spaces, and a flag is exactly the two
// regional indicator symbols spelling its country code.
std::vector<PictureRow> parsePictureTable(const std::string& text, Problems& problems) {
  static const std::regex kEmojiName("emoji_[a-z0-9]+(_[a-z0-9]+)*");
  static const std::regex kFlagName("flag_[a-z]{2}");
  static const std::regex kCodepoint("[0-9A-F]{4,6}");
  constexpr std::uint32_t kRegionalA = 0x1F1E6;
  std::vector<PictureRow> rows;
  std::set<std::string> names;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = "topic_images.tsv line " + std::to_string(number);
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() != 3) {
      problems.push_back(where + ": expected 3 tab-separated fields, got " +
                         std::to_string(fields.size()));
      continue;
    }
    PictureRow row{fields[0], {}};
    const bool flag = std::regex_match(row.name, kFlagName);
    if (!flag && !std::regex_match(row.name, kEmojiName)) {
      problems.push_back(where + ": bad picture name \"" + row.name + "\"");
    }
    if (!names.insert(row.name).second) {
      problems.push_back(where + ": picture \"" + row.name + "\" is listed twice");
    }
    bool codepointsOk = !fields[1].empty();
    std::istringstream tokens(fields[1]);
    std::string token;
    while (std::getline(tokens, token, ' ')) {
      if (!std::regex_match(token, kCodepoint)) {
        codepointsOk = false;
        break;
      }
      const auto cp = static_cast<std::uint32_t>(std::stoul(token, nullptr, 16));
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) codepointsOk = false;
      row.codepoints.push_back(cp);
    }
    if (!codepointsOk) {
      problems.push_back(where + " (" + row.name + "): codepoints must be uppercase hex values "
                         "separated by single spaces, got \"" + fields[1] + "\"");
    } else if (flag) {
      const std::vector<std::uint32_t> expected = {
          kRegionalA + static_cast<std::uint32_t>(row.name[5] - 'a'),
          kRegionalA + static_cast<std::uint32_t>(row.name[6] - 'a')};
      if (row.codepoints != expected) {
        problems.push_back(where + " (" + row.name + "): a flag must be the two regional "
                           "indicators of its country code");
      }
    } else if (row.codepoints.front() == 0xFE0F || row.codepoints.front() == 0x200D) {
      problems.push_back(where + " (" + row.name + "): cannot start with a joiner or selector");
    }
    checkText(where + " description", fields[2], 200, problems);
    rows.push_back(std::move(row));
  }
  if (rows.empty()) problems.push_back("topic_images.tsv holds no pictures");
  return rows;
}

class QuestionBank : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = std::string(PELLUMO_SOURCE_DIR) + "/server/data/";
    tableText_ = readFile(dir + "topic_images.tsv");
    bank_ = Json::parse(readFile(dir + "questions.json"), nullptr, /*allow_exceptions=*/false);
  }
  static std::string tableText_;
  static Json bank_;
};

std::string QuestionBank::tableText_;
Json QuestionBank::bank_;

TEST_F(QuestionBank, EveryQuestionFollowsTheSchemaAndFitsTheScreen) {
  ASSERT_FALSE(bank_.is_discarded()) << "server/data/questions.json is not valid JSON";
  Problems tableProblems;
  std::set<std::string> pictures;
  for (const auto& row : parsePictureTable(tableText_, tableProblems)) pictures.insert(row.name);
  std::set<std::string> used;
  EXPECT_THAT(checkBank(bank_, pictures, used), ::testing::IsEmpty());
}

TEST_F(QuestionBank, PictureTableIsWellFormedAndEveryRowIsShown) {
  ASSERT_FALSE(bank_.is_discarded()) << "server/data/questions.json is not valid JSON";
  Problems problems;
  const auto rows = parsePictureTable(tableText_, problems);
  std::set<std::string> pictures;
  for (const auto& row : rows) pictures.insert(row.name);
  std::set<std::string> used;
  checkBank(bank_, pictures, used);
  for (const auto& row : rows) {
    if (used.count(row.name) == 0) {
      problems.push_back("picture \"" + row.name + "\" is not used by any question");
    }
  }
  EXPECT_THAT(problems, ::testing::IsEmpty());
}

// The checks above must reject each kind of broken record; a check that never fires would let
// a bad edit through unnoticed.
TEST(QuestionBankChecks, RejectBrokenRecords) {
  const std::set<std::string> pictures = {"emoji_bee"};
  const auto base = Json::parse(R"({"id": 7, "category": "animals", "difficulty": 2,
      "type": 2, "desc": "What does this insect make?", "image": "emoji_bee",
      "choices": ["Honey", "Milk", "Silk", "Jam"], "answer": 0})");
  struct Case {
    const char* name;
    const char* patch;  // JSON merge patch applied to `base`
    const char* expected;
  };
  const Case cases[] = {
      {"wrong category", R"({"category": "cooking"})", "unknown category"},
      {"difficulty too high", R"({"difficulty": 6})", "\"difficulty\" must be"},
      {"answer out of range", R"({"answer": 4})", "\"answer\" must be"},
      {"id as text", R"({"id": "7"})", "\"id\" must be"},
      {"three choices", R"({"choices": ["Honey", "Milk", "Silk"]})", "exactly 4"},
      {"same choice twice", R"({"choices": ["Honey", "Milk", "honey", "Jam"]})", "appears twice"},
      {"empty choice", R"({"choices": ["Honey", "", "Silk", "Jam"]})", "is empty"},
      {"long choice", R"({"choices": ["Honey", "Milk", "Silk", "A very long answer for a button"]})",
       "limit 24"},
      {"padded choice", R"({"choices": ["Honey ", "Milk", "Silk", "Jam"]})", "trailing space"},
      {"long caption", R"({"desc": "What does this small striped flying insect make inside its hive?"})",
       "limit 60"},
      {"newline", R"({"desc": "What does this\ninsect make?"})", "control character"},
      {"unknown picture", R"({"image": "emoji_wasp"})", "not in topic_images.tsv"},
      {"text with picture", R"({"type": 1})", "must have an empty image"},
  };
  for (const auto& c : cases) {
    Json q = base;
    q.merge_patch(Json::parse(c.patch));
    std::set<std::string> used;
    EXPECT_THAT(checkBank(Json::array({q}), pictures, used),
                ::testing::Contains(::testing::HasSubstr(c.expected)))
        << c.name;
  }
  // The untouched record passes, and accented letters count as one character each:
  // "Antoine de Saint-Exupéry" is 24 characters but 25 bytes.
  Json q = base;
  q["choices"][1] = "Antoine de Saint-Exupéry";
  std::set<std::string> used;
  EXPECT_THAT(checkBank(Json::array({q}), pictures, used), ::testing::IsEmpty());
  EXPECT_THAT(used, ::testing::ElementsAre("emoji_bee"));

  Json reordered = Json::object();
  for (const char* key : {"id", "category", "type", "difficulty", "desc", "image", "choices", "answer"}) {
    reordered[key] = base[key];
  }
  EXPECT_THAT(checkBank(Json::array({reordered}), pictures, used),
              ::testing::Contains(::testing::HasSubstr("in that order")));
  EXPECT_THAT(checkBank(Json::array({base, base}), pictures, used),
              ::testing::Contains(::testing::HasSubstr("unique and ascending")));
  EXPECT_FALSE(utf8Length("caf\xC3"));  // truncated sequence
  EXPECT_FALSE(utf8Length("\xC0\xAF"));  // overlong encoding
}

TEST(QuestionBankChecks, RejectBrokenPictureRows) {
  const struct {
    const char* row;
    const char* expected;
  } cases[] = {
      {"emoji_Bee\t1F41D\ta bee\n", "bad picture name"},
      {"bee\t1F41D\ta bee\n", "bad picture name"},
      {"flag_fra\t1F1EB 1F1F7\tFrance\n", "bad picture name"},
      {"emoji_bee\t1f41d\ta bee\n", "uppercase hex"},
      {"emoji_bee\t1F41D  FE0F\ta bee\n", "uppercase hex"},
      {"emoji_bee\tD800\ta bee\n", "uppercase hex"},
      {"emoji_bee\t1F41D\n", "3 tab-separated fields"},
      {"flag_fr\t1F1E9 1F1EA\tFrance\n", "regional indicators"},
      {"emoji_bee\tFE0F 1F41D\ta bee\n", "joiner or selector"},
      {"emoji_bee\t1F41D\ta bee\nemoji_bee\t1F41D\ta bee\n", "listed twice"},
      {"emoji_bee\t1F41D\ta bee \n", "trailing space"},
  };
  for (const auto& c : cases) {
    Problems problems;
    parsePictureTable(c.row, problems);
    EXPECT_THAT(problems, ::testing::Contains(::testing::HasSubstr(c.expected))) << c.row;
  }
  Problems problems;
  const auto rows = parsePictureTable("flag_fr\t1F1EB 1F1F7\tFrance\nemoji_sun\t2600 FE0F\tsun\n",
                                      problems);
  EXPECT_THAT(problems, ::testing::IsEmpty());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_THAT(rows[1].codepoints, ::testing::ElementsAre(0x2600u, 0xFE0Fu));
}

}  // namespace
