/*
 * Turns a JSON array of quiz questions into an indexed bank, draws unasked questions from it and
 * converts them to the wire form. Load reads the file and passes its text to Parse, which checks
 * entries one at a time, so a bad entry is skipped and reported while the rest still load.
 * Questions sit in one vector; the id and difficulty indexes hold positions in it, which stay
 * valid as the vector grows.
 */
#include "server/rules/QuestionBank.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace pellumo::server {
namespace {

const std::set<std::string> kCategories{"general", "science", "geography", "history", "sport", "arts", "animals"};

// "" when the entry is a usable question, else why not.
std::string ReadQuestion(const wire::Json& j, Question& q) {
  if (!j.is_object()) return "not an object";
  // Both readers return false for a missing key or a wrong JSON type, leaving the field untouched;
  // 3.0 is not an integer here.
  const auto integer = [&](const char* key, int& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = it->get<int>();
    return true;
  };
  const auto text = [&](const char* key, std::string& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  if (!integer("id", q.id) || q.id <= 0) return "id must be an integer > 0";
  if (!text("category", q.category) || !kCategories.count(q.category)) return "unknown category";
  if (!integer("difficulty", q.difficulty) || q.difficulty < 1 || q.difficulty > 5) return "difficulty must be 1 to 5";
  if (!integer("type", q.type) || (q.type != 1 && q.type != 2)) return "type must be 1 or 2";
  if (!text("desc", q.desc) || q.desc.empty()) return "desc must be a non-empty string";
  // The image is optional, but a present one must be a string even for type 1.
  if (j.contains("image") && !text("image", q.image)) return "image must be a string";
  if (q.type == 2 && q.image.empty()) return "a picture question needs an image";
  const auto choices = j.find("choices");
  if (choices == j.end() || !choices->is_array() || choices->size() != 4) return "choices must be four strings";
  // The set holds one copy of each text, so two equal choices leave fewer than four and the entry
  // is refused.
  std::set<std::string> distinct;
  for (const auto& choice : *choices) {
    if (!choice.is_string() || choice.get<std::string>().empty()) return "choices must be non-empty strings";
    q.choices.push_back(choice.get<std::string>());
    distinct.insert(q.choices.back());
  }
  if (distinct.size() != 4) return "choices must be distinct";
  if (!integer("answer", q.answer) || q.answer < 0 || q.answer > 3) return "answer must be 0 to 3";
  return "";
}

}  // namespace

QuestionBank QuestionBank::Parse(const std::string& text, LoadReport* report) {
  LoadReport local;
  LoadReport& r = report ? *report : local;
  QuestionBank bank;
  // With exceptions turned off, malformed text yields a discarded value, which fails the array
  // test below.
  const wire::Json j = wire::Json::parse(text, nullptr, false);
  if (!j.is_array()) {
    r.problems.push_back("the question bank is not a JSON array");
    return bank;
  }
  std::size_t index = 0;
  for (const auto& entry : j) {
    Question q;
    std::string problem = ReadQuestion(entry, q);
    // The first entry with an id wins; later ones are skipped.
    if (problem.empty() && bank.byId_.count(q.id)) problem = "duplicate id";
    if (!problem.empty()) {
      ++r.skipped;
      // The list stops growing at ten problems, while skipped still counts each refused entry.
      if (r.problems.size() < 10) r.problems.push_back("entry " + std::to_string(index) + ": " + problem);
    } else {
      // The size before push_back is the position the question is about to take, so both indexes
      // are filled first; this also reads q before it is moved from.
      bank.byId_[q.id] = bank.questions_.size();
      bank.byDifficulty_[static_cast<std::size_t>(q.difficulty)].push_back(bank.questions_.size());
      bank.questions_.push_back(std::move(q));
    }
    ++index;
  }
  r.loaded = bank.questions_.size();
  return bank;
}

QuestionBank QuestionBank::Load(const std::string& path, LoadReport* report) {
  std::ifstream in(path);
  if (!in) {
    if (report) report->problems.push_back("cannot read " + path);
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), report);
}

// The pointer refers to the bank's own vector, so it must not outlive the bank.
const Question* QuestionBank::Find(int id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &questions_[it->second];
}

// Searches outward from the wanted difficulty, the easier neighbour before the harder: 4 tries 4,
// 3, 5, 2, 1. Returns nullptr once no question in reach is unasked.
const Question* QuestionBank::Draw(int difficulty, const std::unordered_set<int>& asked, std::mt19937_64& rng) const {
  for (int distance = 0; distance <= 4; ++distance) {
    for (const int d : {difficulty - distance, difficulty + distance}) {
      if (d < 1 || d > 5 || (distance == 0 && d != difficulty)) continue;
      const auto& bucket = byDifficulty_[static_cast<std::size_t>(d)];
      // A few random picks find an unasked question at once while most are unasked; the scan
      // below only runs once they are mostly asked. Either way the pick is uniform.
      for (int attempt = 0; attempt < 8 && !bucket.empty(); ++attempt) {
        const std::size_t i = bucket[std::uniform_int_distribution<std::size_t>(0, bucket.size() - 1)(rng)];
        if (!asked.count(questions_[i].id)) return &questions_[i];
      }
      std::vector<std::size_t> candidates;
      for (const std::size_t i : bucket)
        if (!asked.count(questions_[i].id)) candidates.push_back(i);
      if (!candidates.empty())
        return &questions_[candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(rng)]];
      // At distance 0 both loop values are the same difficulty, so the second pass would repeat
      // the first.
      if (distance == 0) break;
    }
  }
  return nullptr;
}

wire::QuizTopic QuestionBank::ToTopic(const Question& q) {
  wire::QuizTopic topic;
  topic.question_id = q.id;
  topic.difficulty = q.difficulty;
  topic.question_type = q.type;
  topic.desc = q.desc;
  topic.image = q.image;
  for (std::size_t i = 0; i < q.choices.size(); ++i)
    topic.list.push_back({static_cast<int>(i) + 1, q.choices[i]});
  // Choices are numbered from 1 on the wire but answer is a 0-based index: a stored 0 is sent as
  // 1, matching the first choice.
  topic.answer = q.answer + 1;
  return topic;
}

}  // namespace pellumo::server
