// The quiz questions, loaded from a JSON file: an array of
//   {"id": int > 0 (unique), "category": "general"|"science"|"geography"|"history"|"sport"|"arts"|"animals",
//    "difficulty": 1..5, "type": 1 (text) or 2 (picture), "desc": text (caption for pictures),
//    "image": "" or a picture name, "choices": [four distinct strings], "answer": index 0..3}
// Entries that break these rules are skipped and reported; the server plays with what is left.
#pragma once

#include "protocol/wire/QuizRecords.h"

#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pellumo::server {

struct Question {
  int id = 0;
  std::string category;
  int difficulty = 1;
  int type = 1;
  std::string desc;
  std::string image;
  std::vector<std::string> choices;  // four
  int answer = 0;                    // index of the right choice
};

class QuestionBank {
 public:
  struct LoadReport {
    std::size_t loaded = 0;
    std::size_t skipped = 0;
    std::vector<std::string> problems;  // the first few reasons for skipping, or the file error
  };

  // Reads `path`; a missing or unreadable file gives an empty bank and a problem in the report.
  static QuestionBank Load(const std::string& path, LoadReport* report = nullptr);
  // Parses the JSON text of a bank.
  static QuestionBank Parse(const std::string& text, LoadReport* report = nullptr);

  std::size_t size() const { return questions_.size(); }
  const Question* Find(int id) const;

  // A question not in `asked`, of `difficulty` if one is left, else of the nearest difficulty;
  // nullptr when every question has been asked.
  const Question* Draw(int difficulty, const std::unordered_set<int>& asked, std::mt19937_64& rng) const;

  // The question as sent: choice values 1 to 4 in order, `answer` the value of the right one.
  static wire::QuizTopic ToTopic(const Question& q);

 private:
  std::vector<Question> questions_;
  std::unordered_map<int, std::size_t> byId_;
  std::vector<std::vector<std::size_t>> byDifficulty_ = std::vector<std::vector<std::size_t>>(6);
};

}  // namespace pellumo::server
