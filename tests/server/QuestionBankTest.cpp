// Checks the shipped quiz data: server/data/questions.json (the question bank the server loads)
// and server/data/topic_images.tsv (the picture table the asset pipeline rasterises into
// "Topic/<name>"). Every problem names the offending question id or table line, so a bad edit
// to either file points straight at the row to fix.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/server/NearDuplicates.h"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <iostream>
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
using pellumo::server::test::AnswersAgree;
using pellumo::server::test::ContentWords;
using pellumo::server::test::FindNearDuplicates;
using Problems = std::vector<std::string>;

// Screen limits of the quiz panel, in characters (not bytes).
constexpr std::size_t kTextDescLimit = 120;
// Tighter than the limit for text questions; checkQuestion chooses between the two by the
// question's type. A caption of 64 characters fails on a picture question but would pass on a text
// one.
constexpr std::size_t kPictureDescLimit = 60;
// Counted in code points, so an accented letter uses up one place although it takes two bytes.
constexpr std::size_t kChoiceLimit = 24;

// A vector, not a set, because the order is part of the rule. The comparison works since Json here
// is ordered_json, which keeps the keys in the order of the file.
const std::vector<std::string> kKeys = {"id", "category", "difficulty", "type",
                                        "desc", "image", "choices", "answer"};
// Adding a category here has a second effect: the spread test wants a tenth of the bank in each
// category it finds, so a new one must arrive with enough questions.
const std::set<std::string> kCategories = {"general", "science", "geography", "history",
                                           "sport", "arts", "animals"};

// A missing file gives an empty string and no error. The callers notice it later: an empty bank
// text is not valid JSON, and an empty table is reported as holding no pictures. Binary mode
// leaves the bytes untouched, so a carriage return at a line's end reaches the control character
// check.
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
  // One pass reads one whole sequence, so count grows by one per character while i moves by one to
  // four bytes. For example, the bytes C3 A9 give extra 1 and cp 3, then (3 << 6) | 0x29 = 0xE9,
  // which is counted once.
  for (std::size_t i = 0; i < text.size(); ++count) {
    // char may be signed, and then bytes from 0x80 up would be negative and pass the ASCII test
    // below. The cast prevents that.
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
      // Reached by a continuation byte (0x80 to 0xBF) in the lead position and by 0xF8 to 0xFF,
      // which cannot start a sequence.
      return std::nullopt;
    }
    // i + extra is the index of the last byte needed, and this check must come before the loop
    // that reads it. For "caf" followed by C3, i is 3, extra is 1 and the size is 4, so 4 >= 4
    // rejects the text.
    if (i + extra >= text.size()) return std::nullopt;  // sequence cut off at the end
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (byte & 0x3F);
    }
    // The smallest value that really needs 0, 1, 2 or 3 extra bytes. C0 AF decodes to 0x2F, which
    // is below 0x80 and would have fitted in one byte, so it is rejected as overlong.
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
    // The remaining checks need a character count, so they are skipped for broken bytes. From here
    // on, problems add up and one text can be reported for several.
    return;
  }
  if (text.empty()) problems.push_back(where + " is empty");
  if (*length > limit) {
    problems.push_back(where + " has " + std::to_string(*length) + " characters, limit " +
                       std::to_string(limit) + ": \"" + text + "\"");
  }
  for (const char c : text) {
    // Looking at single bytes is enough: in valid UTF-8 the bytes of a longer character are all
    // 0x80 or above, so they cannot be mistaken for a control character.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      problems.push_back(where + " contains a control character (newline, tab...)");
      // One report per text is enough, however many control characters it holds.
      break;
    }
  }
  // front() and back() are undefined on an empty string, so emptiness is tested first, even though
  // it was reported above.
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) {
    problems.push_back(where + " has a leading or trailing space: \"" + text + "\"");
  }
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    // Limited to A to Z, so the bytes of accented letters pass through unchanged and the result
    // does not depend on the locale. Two choices that differ only in the case of an accented
    // letter therefore count as different.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The value of a choice that is a plain number ("12", "-273", "3,600", "2.5"), if it is one.
std::optional<double> plainNumber(const std::string& text) {
  // The first form allows commas only between groups of three digits, the second allows none.
  // "1,000" and "1000" both match, while "1,00" and "12:00" do not and are treated as words.
  static const std::regex kNumber("-?[0-9]{1,3}(,[0-9]{3})*(\\.[0-9]+)?|-?[0-9]+(\\.[0-9]+)?");
  if (!std::regex_match(text, kNumber)) return std::nullopt;
  std::string digits;
  for (const char c : text) {
    // std::stod stops at the first character it cannot use, so "1,000" would be read as 1 if the
    // comma stayed.
    if (c != ',') digits += c;
  }
  return std::stod(digits);
}

// Checks one question record against the schema the server loader reads. `pictures` is the set
// of picture names from the table; `usedPictures` collects the ones this question shows.
void checkQuestion(const Json& q, const std::set<std::string>& pictures,
                   std::set<std::string>& usedPictures, Problems& problems) {
  // The label is built before any check, so even a record with a broken shape is named by its id
  // when that can be read. Otherwise the message says just "question".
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
  // This must come before the checks that follow and must return on a mismatch. q is const, and
  // operator[] with a missing key is undefined on a const object. Once the keys match, q[key]
  // below is certain to find its value.
  if (keys != kKeys) {
    std::string got;
    for (const auto& k : keys) got += (got.empty() ? "" : ",") + k;
    problems.push_back(where + ": keys must be exactly id,category,difficulty,type,desc,image,"
                               "choices,answer in that order, got " + got);
    return;
  }
  // Reports the problem itself and returns whether the value was fine, so callers use the result
  // just where a later check depends on it. The type is tested first because get would throw on a
  // string.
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
  // Remembered because the caption limit and the image rule both depend on the type. With a bad
  // type those two are skipped, as there is no telling which rule applies.
  const bool typeOk = isInt("type", 1, 2);
  isInt("answer", 0, 3);
  // The order matters: isString guards the get on its right, which would throw for a value that is
  // not a string.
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
    // The three cases exclude each other, and the insert in the last one is also the place where
    // use is recorded. It is reached just for a picture question whose name is in the table, so an
    // unknown name does not enter usedPictures.
    if (q["type"] == 1 && !image.empty()) {
      problems.push_back(where + ": a text question must have an empty image, got \"" + image +
                         "\"");
    } else if (q["type"] == 2 && pictures.count(image) == 0) {
      problems.push_back(where + ": picture \"" + image + "\" is not in topic_images.tsv");
    } else if (q["type"] == 2 && !usedPictures.insert(image).second) {
      // One picture, one question: a second question on the same picture gives its answer away.
      problems.push_back(where + ": picture \"" + image + "\" is already shown by another question");
    }
  }
  const Json& choices = q["choices"];
  if (!choices.is_array() || choices.size() != 4) {
    problems.push_back(where + ": \"choices\" must be an array of exactly 4 strings");
    // Leaves here because the loops below assume an array. The other fields have been checked by
    // now, so their problems are kept.
    return;
  }
  std::map<std::string, int> seen;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const std::string label = where + " choice " + std::to_string(i);
    if (!choices[i].is_string()) {
      problems.push_back(label + " is not a string");
      // Moves on to the next choice instead of leaving, so that each faulty one is reported in a
      // single run.
      continue;
    }
    const auto text = choices[i].get<std::string>();
    checkText(label, text, kChoiceLimit, problems);
    // Comparing with exactly 2 reports a repeated text once, even if it appears three or four
    // times.
    if (++seen[lowerAscii(text)] == 2) {
      problems.push_back(where + ": choice \"" + text + "\" appears twice (ignoring case)");
    }
  }
  // The order rule applies when all four choices are plain numbers. The first one that is not ends
  // the check without a problem, so a mix such as "8", "None" may stand in any order.
  std::vector<double> numbers;
  for (const Json& c : choices) {
    if (!c.is_string()) return;
    const auto value = plainNumber(c.get<std::string>());
    if (!value) return;
    numbers.push_back(*value);
  }
  // Values are compared, not texts: "10", "1,000", "100", "5" becomes 10, 1000, 100, 5 and is
  // rejected. Sorted as text, "1,000" would come before "10".
  if (!std::is_sorted(numbers.begin(), numbers.end())) {
    problems.push_back(where + ": number choices must be in ascending order");
  }
}

// Checks every question and the id sequence; returns the problems found.
Problems checkBank(const Json& bank, const std::set<std::string>& pictures,
                   std::set<std::string>& usedPictures) {
  Problems problems;
  // Without an array there is nothing to go through, so this one message replaces all others. The
  // same goes for the empty bank below, which would otherwise pass without a single check.
  if (!bank.is_array()) return {"questions.json must hold a JSON array"};
  if (bank.empty()) return {"questions.json holds no questions"};
  // Valid ids start at 1, so starting from 0 lets the first question pass.
  long long previous = 0;
  for (const Json& q : bank) {
    checkQuestion(q, pictures, usedPictures, problems);
    // Tested again here because checkQuestion reports a bad id but returns nothing. A record
    // without a usable id leaves previous as it was.
    if (q.is_object() && q.contains("id") && q["id"].is_number_integer()) {
      const auto id = q["id"].get<long long>();
      if (id <= previous) {
        problems.push_back("question " + std::to_string(id) + ": ids must be unique and ascending"
                           " (previous id " + std::to_string(previous) + ")");
      }
      // Moves on even after a bad id, so that one misplaced question is not followed by a report
      // for each one after it. With ids 1, 9, 3, 4 just the 3 is named: 4 is compared with 3, not
      // with 9.
      previous = id;
    }
  }
  return problems;
}

// One row of topic_images.tsv: `name<TAB>codepoints<TAB>what it shows`.
struct PictureRow {
  std::string name;
  // Kept in file order with FE0F included. That selector is dropped just in the copy used to find
  // equal pictures.
  std::vector<std::uint32_t> codepoints;
};

// Parses and checks the picture table. Names are emoji_<lowercase words> or flag_<iso alpha-2>;
// codepoints are uppercase hex separated by single spaces, and a flag is exactly the two
// regional indicator symbols spelling its country code.
std::vector<PictureRow> parsePictureTable(const std::string& text, Problems& problems) {
  static const std::regex kEmojiName("emoji_[a-z0-9]+(_[a-z0-9]+)*");
  static const std::regex kFlagName("flag_[a-z]{2}");
  // Checks the spelling alone. Six hex digits can still exceed 10FFFF and four can name a
  // surrogate, so the value is tested once it has been converted.
  static const std::regex kCodepoint("[0-9A-F]{4,6}");
  // The symbol for the letter A; the others follow in alphabetical order. For flag_fr, f is 5 and
  // r is 17 places after a, which gives 1F1EB and 1F1F7.
  constexpr std::uint32_t kRegionalA = 0x1F1E6;
  std::vector<PictureRow> rows;
  std::set<std::string> names;
  std::map<std::vector<std::uint32_t>, std::string> sequences;  // without FE0F -> first row
  std::istringstream in(text);
  std::string line;
  // The counter sits in the loop header, so it stays right when a bad line is skipped with
  // continue. A newline at the end of the file adds no row, but an empty line in between gives one
  // field and is reported.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = "topic_images.tsv line " + std::to_string(number);
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    // The loop stores the fields that end at a tab, and this adds the rest of the line. A line
    // with n tabs therefore gives n + 1 fields, some possibly empty.
    fields.push_back(line.substr(start));
    if (fields.size() != 3) {
      problems.push_back(where + ": expected 3 tab-separated fields, got " +
                         std::to_string(fields.size()));
      // The row must be dropped here, because the code below reads fields 0 to 2 without looking
      // at the count again.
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
    // An empty field yields no tokens, so the loop would find nothing wrong with it. Starting from
    // false in that case also ensures that front() below has an element to read.
    bool codepointsOk = !fields[1].empty();
    std::istringstream tokens(fields[1]);
    std::string token;
    while (std::getline(tokens, token, ' ')) {
      // Two spaces in a row produce an empty token, which fails the pattern. This is how "1F41D
      // FE0F" is caught.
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
      // The pattern for flags allows exactly two letters after "flag_", so positions 5 and 6 exist
      // and hold a to z.
      const std::vector<std::uint32_t> expected = {
          kRegionalA + static_cast<std::uint32_t>(row.name[5] - 'a'),
          kRegionalA + static_cast<std::uint32_t>(row.name[6] - 'a')};
      if (row.codepoints != expected) {
        problems.push_back(where + " (" + row.name + "): a flag must be the two regional "
                           "indicators of its country code");
      }
    } else if (row.codepoints.front() == 0xFE0F || row.codepoints.front() == 0x200D) {
      // FE0F changes the look of the character before it and 200D joins two characters, so in
      // first place neither has anything to act on.
      problems.push_back(where + " (" + row.name + "): cannot start with a joiner or selector");
    }
    if (codepointsOk) {
      // FE0F asks for the emoji look but does not choose another picture. Without it "2600 FE0F"
      // and "2600" become the same key, and the second row is reported as a copy.
      std::vector<std::uint32_t> bare;
      for (const auto cp : row.codepoints) {
        if (cp != 0xFE0F) bare.push_back(cp);
      }
      // emplace leaves an existing entry alone, so first->second is the name of the earliest row
      // with this picture, and that is the one the message gives.
      const auto [first, fresh] = sequences.emplace(bare, row.name);
      if (!fresh) {
        problems.push_back(where + " (" + row.name + "): the same picture as " + first->second);
      }
    }
    checkText(where + " description", fields[2], 200, problems);
    // A row with problems is still returned. Its name then counts as known, so the questions that
    // show it are not reported on top of the fault in the table.
    rows.push_back(std::move(row));
  }
  if (rows.empty()) problems.push_back("topic_images.tsv holds no pictures");
  return rows;
}

class QuestionBank : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the files are read a single time and the
  // tests share the result without changing it. With exceptions off, broken JSON gives a discarded
  // value, which is why the tests begin by asserting that it is not one.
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
  // The problems of the table are left out of the result on purpose, as the next test reports
  // them. Here just the names are needed, to check the pictures that questions refer to.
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
  // Called for what it puts into used; the problems it returns are dropped because the test above
  // reports them. used is complete only when the whole bank has been gone through, so the loop
  // over the rows has to come after.
  checkBank(bank_, pictures, used);
  for (const auto& row : rows) {
    if (used.count(row.name) == 0) {
      problems.push_back("picture \"" + row.name + "\" is not used by any question");
    }
  }
  EXPECT_THAT(problems, ::testing::IsEmpty());
}

TEST_F(QuestionBank, NoTwoQuestionsAreNearDuplicates) {
  ASSERT_FALSE(bank_.is_discarded()) << "server/data/questions.json is not valid JSON";
  EXPECT_THAT(FindNearDuplicates(bank_), ::testing::IsEmpty());
}

// The quiz steps up in difficulty within a game and battles draw from the same bank, so every
// difficulty must run deep; the printed table is the bank's shape at a glance.
TEST_F(QuestionBank, EveryDifficultyRunsDeepAndTheAnswersAreSpread) {
  ASSERT_FALSE(bank_.is_discarded()) << "server/data/questions.json is not valid JSON";
  ASSERT_TRUE(bank_.is_array());
  std::map<std::string, std::map<int, int>> byCategory;
  std::map<int, int> byDifficulty, byType, byAnswer;
  for (const Json& q : bank_) {
    // A skipped record is missing from the counts below but is still part of total, so the shares
    // are measured against the whole bank.
    if (!q.is_object() || !q.contains("difficulty") || !q["difficulty"].is_number_integer()) {
      continue;  // the schema test names it
    }
    const int d = q["difficulty"].get<int>();
    ++byDifficulty[d];
    ++byCategory[q.value("category", std::string("?"))][d];
    ++byType[q.value("type", 0)];
    ++byAnswer[q.value("answer", -1)];
  }
  const auto total = static_cast<int>(bank_.size());
  std::cout << "category    d1   d2   d3   d4   d5  total\n";
  for (const auto& [category, counts] : byCategory) {
    int sum = 0;
    std::cout << std::left << std::setw(10) << category << std::right;
    for (int d = 1; d <= 5; ++d) {
      // counts is const here, so operator[] is not available; a difficulty that the category lacks
      // must be shown as 0.
      const auto it = counts.find(d);
      const int n = it == counts.end() ? 0 : it->second;
      sum += n;
      std::cout << std::setw(5) << n;
    }
    std::cout << std::setw(7) << sum << "\n";
    // Multiplying keeps this in whole numbers, where total / 10 would round down. With 2005
    // questions a category needs 201, since 200 * 10 is less than 2005.
    EXPECT_GE(sum * 10, total) << category << " holds under a tenth of the bank";
  }
  std::cout << std::left << std::setw(10) << "all" << std::right;
  for (int d = 1; d <= 5; ++d) std::cout << std::setw(5) << byDifficulty[d];
  std::cout << std::setw(7) << total << "\ntext " << byType[1] << ", picture " << byType[2]
            << "; right answer at 0/1/2/3: " << byAnswer[0] << "/" << byAnswer[1] << "/"
            << byAnswer[2] << "/" << byAnswer[3] << "\n";
  // Five difficulties of 300 or more mean that a passing bank holds at least 1500 questions.
  for (int d = 1; d <= 5; ++d) EXPECT_GE(byDifficulty[d], 300) << "difficulty " << d;
  EXPECT_GE(byType[2], 400) << "picture questions";
  // The allowed distance is 3 percent of the whole bank, not of the quarter. With 2000 questions
  // each position may hold 440 to 560 right answers.
  for (int a = 0; a <= 3; ++a) {
    // About a quarter each, so guessing one position never pays.
    EXPECT_NEAR(byAnswer[a], total / 4.0, total * 0.03) << "right answer at index " << a;
  }
}

// The checks above must reject each kind of broken record; a check that never fires would let
// a bad edit through unnoticed.
TEST(QuestionBankChecks, RejectBrokenRecords) {
  const std::set<std::string> pictures = {"emoji_bee"};
  // A record that passes all the checks. The cases change a single field of it, so the expected
  // problem can be traced to that change.
  const auto base = Json::parse(R"({"id": 7, "category": "animals", "difficulty": 2,
      "type": 2, "desc": "What does this insect make?", "image": "emoji_bee",
      "choices": ["Honey", "Milk", "Silk", "Jam"], "answer": 0})");
  // expected is a part of the message, looked for among all the problems found, so a change that
  // upsets more than one rule is still accepted.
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
    // A merge patch replaces an array as a whole, which is why the patches give all the choices.
    // Existing keys keep their place, so the key order check still passes and the intended check
    // is reached.
    q.merge_patch(Json::parse(c.patch));
    // A new set for each case. A shared one would still hold emoji_bee from the case before and
    // add a complaint about a picture shown twice.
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

  // Swaps type and difficulty and leaves the values alone, so the order of the keys is the sole
  // fault. The check returns before it looks at pictures, so used need not be cleared for it.
  Json reordered = Json::object();
  for (const char* key : {"id", "category", "type", "difficulty", "desc", "image", "choices", "answer"}) {
    reordered[key] = base[key];
  }
  EXPECT_THAT(checkBank(Json::array({reordered}), pictures, used),
              ::testing::Contains(::testing::HasSubstr("in that order")));
  EXPECT_THAT(checkBank(Json::array({base, base}), pictures, used),
              ::testing::Contains(::testing::HasSubstr("unique and ascending")));
  // The new id and text leave the shared picture as the one fault. Clearing used makes sure the
  // report comes from this pair and not from an earlier call.
  Json second = base;
  second["id"] = 8;
  second["desc"] = "Where does this insect live?";
  used.clear();
  EXPECT_THAT(checkBank(Json::array({base, second}), pictures, used),
              ::testing::Contains(::testing::HasSubstr("already shown by another question")));
  Json numbers = base;
  numbers["choices"] = Json::array({"10", "1,000", "100", "5"});
  used.clear();
  EXPECT_THAT(checkBank(Json::array({numbers}), pictures, used),
              ::testing::Contains(::testing::HasSubstr("ascending order")));
  // The same four numbers in rising order pass, which shows that the comma is read as part of the
  // number and that the rule is about order alone.
  numbers["choices"] = Json::array({"5", "10", "100", "1,000"});
  used.clear();
  EXPECT_THAT(checkBank(Json::array({numbers}), pictures, used), ::testing::IsEmpty());
  EXPECT_FALSE(utf8Length("caf\xC3"));  // truncated sequence
  EXPECT_FALSE(utf8Length("\xC0\xAF"));  // overlong encoding
}

// The near-duplicate rule catches the same question reworded and the same answer asked for in
// nearly the same words, but not questions that only share a template, a picture caption or a
// coincidental answer. The background bank gives the words their weights.
TEST(QuestionBankChecks, NearDuplicatesAreRewordingsNotSharedTemplates) {
  // Builds a complete record with the right answer at index 0 and three fillers after it. Giving
  // an image turns it into a picture question of type 2.
  const auto question = [](int id, const std::string& desc, const std::string& right,
                           const std::string& image = "") {
    return Json{{"id", id},          {"category", "general"}, {"difficulty", 1},
                {"type", image.empty() ? 1 : 2}, {"desc", desc}, {"image", image},
                {"choices", Json::array({right, "W1", "W2", "W3"})}, {"answer", 0}};
  };
  // Several entries share a template or an answer on purpose, such as the four capitals, the two
  // answers "11" and the two paintings by the same artist. They must not be taken for copies of
  // one another.
  const Json background = Json::array({
      question(1, "What is the capital of France?", "Paris"),
      question(2, "What is the capital of Japan?", "Tokyo"),
      question(3, "What is the capital of Kenya?", "Nairobi"),
      question(4, "What is the capital of Peru?", "Lima"),
      question(5, "Which planet is closest to the Sun?", "Mercury"),
      question(6, "Which is the largest planet in our solar system?", "Jupiter"),
      question(7, "How many players are in a cricket team?", "11"),
      question(8, "How many players per team are on the field in football?", "11"),
      question(9, "Who painted The Starry Night?", "Vincent van Gogh"),
      question(10, "Which country's flag is this?", "France", "flag_fr"),
      question(11, "Which country's flag is this?", "Japan", "flag_jp"),
      question(12, "How many legs does a spider have?", "8"),
      question(13, "How many legs does an insect have?", "6"),
      question(14, "Which ocean lies between Europe and North America?", "Atlantic"),
      question(15, "What is the largest ocean on Earth?", "Pacific Ocean"),
      question(16, "Who painted the Mona Lisa?", "Leonardo da Vinci"),
      question(17, "Which language gave English the word \"tsunami\"?", "Japanese"),
      question(18, "What is the name of the symbol \"&\"?", "Ampersand"),
      question(19, "What time is noon on a 24-hour clock?", "12:00"),
      question(20, "What is one stroke over par on a golf hole called?", "Bogey"),
      question(21, "Which language gave English the word \"safari\"?", "Swahili"),
      question(22, "Which artist painted Sunflowers?", "Vincent van Gogh"),  // shares 9's answer
      question(23, "Which artist created the first mobiles?", "Alexander Calder"),
      question(24, "Which artist created The Thinker?", "Auguste Rodin"),
  });
  // Fatal, because the cases below expect an exact list of findings. A pair found within the
  // background itself would turn up in each of them.
  ASSERT_THAT(FindNearDuplicates(background), ::testing::IsEmpty());

  // The first group changes word order, single words or the form of the answer, and must be found.
  // The second shares a template or an answer without asking the same thing: "How many planets"
  // has the answer "8" of question 12 and much of the wording of question 6, yet matches neither.
  const struct {
    Json extra;
    const char* twin;  // "questions <twin> and 99" must be reported, or nullptr for none
  } cases[] = {
      {question(99, "Which planet is nearest to the Sun?", "Mercury"), "5"},
      {question(99, "A spider has how many legs?", "8"), "12"},
      {question(99, "Who was the painter of \"The Starry Night\"?", "Van Gogh"), "9"},
      {question(99, "What is the biggest ocean on the Earth?", "Pacific"), "15"},
      {question(99, "Which ocean is found between North America and Europe?", "Atlantic"), "14"},
      {question(99, "Which artist created the Mona Lisa?", "Leonardo da Vinci"), "16"},
      {question(99, "What is Peru's capital?", "Cusco"), "4"},  // the same question, another answer
      {question(99, "What is the capital of Chile?", "Santiago"), nullptr},
      {question(99, "Which is the smallest planet in our solar system?", "Mercury"), nullptr},
      {question(99, "Which country's flag is this?", "Italy", "flag_it"), nullptr},
      {question(99, "How many players are on court in a game of tennis doubles?", "4"), nullptr},
      {question(99, "How many planets are there in our solar system?", "8"), nullptr},
      {question(99, "Which language gave English the word \"tycoon\"?", "Japanese"), nullptr},
      {question(99, "What is the \"#\" symbol called?", "Hash"), nullptr},
      {question(99, "What time is midnight on a 24-hour clock?", "00:00"), nullptr},
      {question(99, "What is two over par on a golf hole called?", "Double bogey"), nullptr},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so the added questions, which all have id 99, do not meet one
    // another.
    Json bank = background;
    bank.push_back(c.extra);
    const auto found = FindNearDuplicates(bank);
    if (c.twin) {
      // ElementsAre with one entry demands exactly one finding, so an additional false match fails
      // the case too. The added question stands last in the bank, which puts 99 second in the
      // message.
      EXPECT_THAT(found, ::testing::ElementsAre(::testing::HasSubstr(
                             "questions " + std::string(c.twin) + " and 99 are near-duplicates")))
          << c.extra["desc"];
    } else {
      EXPECT_THAT(found, ::testing::IsEmpty()) << c.extra["desc"];
    }
  }
  // Accents and case do not hide a copy; symbols stay words of their own.
  EXPECT_EQ(ContentWords("Which river flows through Bogotá's CENTRE?"),
            (std::vector<std::string>{"river", "flow", "through", "bogota", "center"}));
  // The symbol is what tells such questions apart, so it has to survive, while "What is the" is
  // dropped as carrying no content.
  EXPECT_EQ(ContentWords("What is the \"#\" symbol?"), (std::vector<std::string>{"#", "symbol"}));
  // That one answer contains the other does not settle it. "pacific" agrees with "ocean pacific",
  // but "bogey" does not agree with "double bogey", nor "00" with the words of "12:00". The lists
  // are written in sorted order, whereas ContentWords follows the order of the text.
  const struct {
    std::vector<std::string> a, b;
    bool agree;
  } answers[] = {
      {{"pacific"}, {"ocean", "pacific"}, true},
      {{"gogh", "van"}, {"gogh", "van", "vincent"}, true},
      {{"roman"}, {"roman"}, true},
      {{"bogey"}, {"bogey", "double"}, false},
      {{"00"}, {"00", "12"}, false},
      {{"paris"}, {"lima"}, false},
  };
  for (const auto& c : answers) {
    EXPECT_EQ(AnswersAgree(c.a, c.b), c.agree) << ::testing::PrintToString(c.a) << " / "
                                              << ::testing::PrintToString(c.b);
  }
}

TEST(QuestionBankChecks, RejectBrokenPictureRows) {
  // Most rows break one rule. The flag row has valid code points that spell DE under the name
  // flag_fr, and the last row needs two lines, because its fault lies in the pair: both pictures
  // are 2600 once FE0F is left out.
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
      {"emoji_sun\t2600 FE0F\tthe Sun\nemoji_star\t2600\ta star\n", "the same picture as emoji_sun"},
  };
  for (const auto& c : cases) {
    Problems problems;
    parsePictureTable(c.row, problems);
    EXPECT_THAT(problems, ::testing::Contains(::testing::HasSubstr(c.expected))) << c.row;
  }
  Problems problems;
  // One flag and one emoji without faults, to show that the checks do not reject everything.
  const auto rows = parsePictureTable("flag_fr\t1F1EB 1F1F7\tFrance\nemoji_sun\t2600 FE0F\tsun\n",
                                      problems);
  EXPECT_THAT(problems, ::testing::IsEmpty());
  ASSERT_EQ(rows.size(), 2u);
  // The selector is still in the returned row, so dropping it for the comparison of pictures did
  // not alter the data.
  EXPECT_THAT(rows[1].codepoints, ::testing::ElementsAre(0x2600u, 0xFE0Fu));
}

}  // namespace
