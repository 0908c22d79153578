/*
 * Turns a folder of level files into a checked list sorted by level. ReadFolder gathers the .json
 * files and passes each text to ParseRecord, which checks keys and types; it then compares the
 * level with the file name, sorts the records and has Validate check the list as a whole. The
 * first fault ends the work, and its message travels up in LevelResult::error, where an empty
 * string means success.
 */
#include "protocol/wire/LevelSource.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

namespace pellumo::wire {
namespace {

using Json = nlohmann::ordered_json;

const char* const kIntKeys[] = {"level", "nextLevel", "rewards"};
const char* const kTextKeys[] = {"title", "tips", "conclusion"};

bool Known(const std::string& key) {
  // Accepted with a value of any type, since the type checks below go through the two key tables
  // only.
  if (key == "note") return true;
  for (const char* k : kIntKeys)
    if (key == k) return true;
  for (const char* k : kTextKeys)
    if (key == k) return true;
  return false;
}

}  // namespace

// The value is filled only after every check has passed, so a failed parse returns a default
// record.
LevelResult<LevelRecord> LevelSource::ParseRecord(std::string_view json, const std::string& label) {
  LevelResult<LevelRecord> result;
  Json item;
  try {
    item = Json::parse(json.begin(), json.end());
  } catch (const Json::exception& e) {  // a syntax error, or a number too large for a double (406)
    result.error = label + ": not valid JSON: " + e.what();
    return result;
  }
  if (!item.is_object()) {
    result.error = label + ": expected one level object";
    return result;
  }
  for (const auto& [key, value] : item.items()) {
    if (!Known(key)) {
      result.error = label + ": unknown field \"" + key + "\"";
      return result;
    }
  }
  for (const char* k : kIntKeys) {
    // The contains test must come first: operator[] on a missing key would insert a null. A number
    // written as 5.0 is a float and is refused.
    if (!item.contains(k) || !item[k].is_number_integer()) {
      result.error = label + ": field \"" + k + "\" must be present and an integer";
      return result;
    }
    const long long v = item[k].get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) {
      result.error = label + ": field \"" + k + "\" does not fit in 32 bits";
      return result;
    }
  }
  for (const char* k : kTextKeys) {
    if (!item.contains(k) || !item[k].is_string()) {
      result.error = label + ": field \"" + k + "\" must be present and a string";
      return result;
    }
  }
  LevelRecord& r = result.value;
  r.level = item["level"].get<std::int32_t>();
  r.nextLevel = item["nextLevel"].get<std::int32_t>();
  r.title = item["title"].get<std::string>();
  r.tips = item["tips"].get<std::string>();
  r.rewards = item["rewards"].get<std::int32_t>();
  r.conclusion = item["conclusion"].get<std::string>();
  return result;
}

// Returns the first fault found, or an empty string when there is none, as for an empty list.
std::string LevelSource::Validate(const std::vector<LevelRecord>& records) {
  std::map<std::int32_t, std::size_t> seen;  // level -> position in the list (from 1)
  for (std::size_t i = 0; i < records.size(); ++i) {
    const LevelRecord& r = records[i];
    const std::string name = "level " + std::to_string(r.level);
    if (r.level < 1) {
      // Named by its position in the list, because a level below 1 does not identify a record.
      return "record " + std::to_string(i + 1) + ": level must be 1 or more (got " + std::to_string(r.level) + ")";
    }
    // emplace leaves an existing entry alone, so it->second is still the position of the first
    // record: a level at positions 2 and 5 is reported as "records 2 and 5".
    const auto [it, inserted] = seen.emplace(r.level, i + 1);
    if (!inserted) {
      return name + " appears twice (records " + std::to_string(it->second) + " and " + std::to_string(i + 1) + ")";
    }
    const std::pair<const char*, const std::string*> texts[] = {
        {"title", &r.title}, {"tips", &r.tips}, {"conclusion", &r.conclusion}};
    for (const auto& [field, text] : texts) {
      // size() counts bytes, not characters: 50 two-byte letters make 100 bytes and just fit, 51
      // do not.
      if (text->size() > kTextBytes) {
        return name + ": " + field + " is " + std::to_string(text->size()) + " bytes of UTF-8, the field holds " +
               std::to_string(kTextBytes) + ": \"" + *text + "\"";
      }
      if (text->find('\0') != std::string::npos) {
        return name + ": " + field + " contains a zero byte, which would end the text early";
      }
    }
  }
  return {};
}

LevelResult<std::vector<LevelRecord>> LevelSource::ReadFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  LevelResult<std::vector<LevelRecord>> result;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    result.error = folder.string() + ": no such folder";
    return result;
  }
  // The number has no leading zero, so each level has exactly one valid name: level_7.json
  // matches, level_07.json and level_0.json do not.
  static const std::regex kName("level_([1-9][0-9]*)\\.json");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the first reported fault the same on each run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    std::smatch match;
    if (!std::regex_match(name, match, kName)) {
      result.error = name + ": a level's file is named level_<N>.json";
      return result;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that did not open. An empty one passes here and is refused by ParseRecord as
    // invalid JSON.
    if (!in) {
      result.error = name + ": cannot be read";
      return result;
    }
    auto parsed = ParseRecord(text.str(), name);
    if (!parsed.ok()) {
      result.error = parsed.error;
      return result;
    }
    // Compared as text, so a long number in a file name needs no conversion that could overflow.
    if (std::to_string(parsed.value.level) != match[1].str()) {
      result.error = name + ": holds level " + std::to_string(parsed.value.level) + ", not level " + match[1].str();
      return result;
    }
    result.value.push_back(std::move(parsed.value));
  }
  // The files were in text order, which puts level_10.json before level_2.json; this sort puts 2
  // before 10.
  std::sort(result.value.begin(), result.value.end(),
            [](const LevelRecord& a, const LevelRecord& b) { return a.level < b.level; });
  // The records stay in value even when this sets an error, so callers must test ok() before using
  // them.
  result.error = Validate(result.value);
  return result;
}

}  // namespace pellumo::wire
