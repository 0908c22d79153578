#include "tools/levels/LevelTableCompiler.h"

#include <map>
#include <nlohmann/json.hpp>

namespace pellumo::tools {
namespace {

using Json = nlohmann::ordered_json;

const char* const kIntKeys[] = {"level", "nextLevel", "rewards"};
const char* const kTextKeys[] = {"title", "tips", "conclusion"};

std::string RecordName(std::size_t index, const Json& item) {
  if (item.is_object() && item.contains("level") && item["level"].is_number_integer()) {
    return "level " + std::to_string(item["level"].get<long long>());
  }
  return "record " + std::to_string(index + 1);
}

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), LevelTableCompiler::kTextBytes - text.size(), 0);
}

}  // namespace

Compiled<std::vector<LevelRecord>> LevelTableCompiler::Parse(std::string_view json) {
  Compiled<std::vector<LevelRecord>> result;
  Json root;
  try {
    root = Json::parse(json.begin(), json.end());
  } catch (const Json::parse_error& e) {
    result.error = std::string("not valid JSON: ") + e.what();
    return result;
  }
  if (!root.is_array()) {
    result.error = "the level table must be a JSON array of level objects";
    return result;
  }
  for (std::size_t i = 0; i < root.size(); ++i) {
    const Json& item = root[i];
    const std::string name = RecordName(i, item);
    if (!item.is_object()) {
      result.error = name + ": expected an object";
      return result;
    }
    for (const auto& [key, value] : item.items()) {
      bool known = key == "note";
      for (const char* k : kIntKeys) known = known || key == k;
      for (const char* k : kTextKeys) known = known || key == k;
      if (!known) {
        result.error = name + ": unknown field \"" + key + "\"";
        return result;
      }
    }
    for (const char* k : kIntKeys) {
      if (!item.contains(k) || !item[k].is_number_integer()) {
        result.error = name + ": field \"" + k + "\" must be present and an integer";
        return result;
      }
      const long long v = item[k].get<long long>();
      if (v < INT32_MIN || v > INT32_MAX) {
        result.error = name + ": field \"" + k + "\" does not fit in 32 bits";
        return result;
      }
    }
    for (const char* k : kTextKeys) {
      if (!item.contains(k) || !item[k].is_string()) {
        result.error = name + ": field \"" + k + "\" must be present and a string";
        return result;
      }
    }
    LevelRecord r;
    r.level = item["level"].get<int32_t>();
    r.nextLevel = item["nextLevel"].get<int32_t>();
    r.title = item["title"].get<std::string>();
    r.tips = item["tips"].get<std::string>();
    r.rewards = item["rewards"].get<int32_t>();
    r.conclusion = item["conclusion"].get<std::string>();
    result.value.push_back(std::move(r));
  }
  return result;
}

std::string LevelTableCompiler::Validate(const std::vector<LevelRecord>& records) {
  std::map<int32_t, std::size_t> seen;  // level -> position in the file (from 1)
  for (std::size_t i = 0; i < records.size(); ++i) {
    const LevelRecord& r = records[i];
    const std::string name = "level " + std::to_string(r.level);
    if (r.level < 1) {
      return "record " + std::to_string(i + 1) + ": level must be 1 or more (got " +
             std::to_string(r.level) + ")";
    }
    const auto [it, inserted] = seen.emplace(r.level, i + 1);
    if (!inserted) {
      return name + " appears twice (records " + std::to_string(it->second) + " and " +
             std::to_string(i + 1) + ")";
    }
    const std::pair<const char*, const std::string*> texts[] = {
        {"title", &r.title}, {"tips", &r.tips}, {"conclusion", &r.conclusion}};
    for (const auto& [field, text] : texts) {
      if (text->size() > kTextBytes) {
        return name + ": " + field + " is " + std::to_string(text->size()) +
               " bytes of UTF-8, the field holds " + std::to_string(kTextBytes) + ": \"" + *text +
               "\"";
      }
      if (text->find('\0') != std::string::npos) {
        return name + ": " + field + " contains a zero byte, which would end the text early";
      }
    }
  }
  return {};
}

std::vector<uint8_t> LevelTableCompiler::Encode(const std::vector<LevelRecord>& records) {
  std::vector<uint8_t> out;
  out.reserve(4 + records.size() * kRecordBytes);
  PutInt32(out, static_cast<int32_t>(records.size()));
  for (const LevelRecord& r : records) {
    PutInt32(out, r.level);
    PutInt32(out, r.nextLevel);
    PutText(out, r.title);
    PutText(out, r.tips);
    PutInt32(out, r.rewards);
    PutText(out, r.conclusion);
  }
  return out;
}

Compiled<std::vector<uint8_t>> LevelTableCompiler::Compile(std::string_view json) {
  Compiled<std::vector<uint8_t>> result;
  auto parsed = Parse(json);
  if (!parsed.ok()) {
    result.error = parsed.error;
    return result;
  }
  result.error = Validate(parsed.value);
  if (result.ok()) result.value = Encode(parsed.value);
  return result;
}

}  // namespace pellumo::tools
