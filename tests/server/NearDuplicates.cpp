// Near-duplicate questions.
//
// Each question becomes a set of content words (see ContentWords). A word weighs its rarity
// across the bank, log(1 + N / questions using it), and the similarity of two questions is the
// weighted Jaccard index of their word sets: the weight they share over the weight either has.
// A pair is flagged when
//   - both have the same set of content words: a copy, a reordering, a change of frame words
//     ("Which is..." / "What is..."), or the same question with a contradicting answer; or
//   - their right answers agree and their similarity is at least kSameAnswer, unless each has a
//     word of its own weightier than every word they share. That last case is two questions on
//     one template that swap their subject and happen to share an answer ("Which language gave
//     English the word 'tsunami'?" and "... 'tycoon'?", both Japanese). A rewording keeps its
//     subject and changes the ordinary words around it ("Who painted the Mona Lisa?" and "Which
//     artist created the Mona Lisa?").
// Two picture questions showing different pictures are never near-duplicates: the picture is
// what they ask about ("Which country's flag is this?").

#include "tests/server/NearDuplicates.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace pellumo::server::test {
namespace {

constexpr double kSameAnswer = 0.4;

// Lower-case ASCII letter for a Latin-1 or Latin Extended-A code point, or 0 for none.
char FoldLatin(std::uint32_t cp) {
  static const char kLatin1[] =  // U+00C0..U+00FF; ' ' for the signs among them
      "aaaaaaaceeeeiiiidnooooo ouuuuytsaaaaaaaceeeeiiiidnooooo ouuuuyty";
  static const char kExtendedA[] =  // U+0100..U+017F
      "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooo"
      "oorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
  if (cp >= 0xC0 && cp <= 0xFF) return kLatin1[cp - 0xC0] == ' ' ? 0 : kLatin1[cp - 0xC0];
  if (cp >= 0x100 && cp <= 0x17F) return kExtendedA[cp - 0x100];
  return 0;
}

// Symbols that are what a question is about ("What is the '#' symbol called?").
bool IsSymbol(char c) {
  return std::string_view("&#*~^%@$+=<>|/\\").find(c) != std::string_view::npos;
}

struct Comparable {
  long long id = 0;
  std::string image;                // empty for a text question
  std::vector<std::string> words;   // distinct content words of the question, sorted
  std::vector<std::string> answer;  // the right choice's distinct content words, sorted
};

std::vector<std::string> SortedSet(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

}  // namespace

std::vector<std::string> ContentWords(std::string_view text) {
  static const std::set<std::string, std::less<>> kFrameWords = {
      "a", "about", "all", "also", "am", "an", "and", "any", "are", "as", "at", "be", "been",
      "by", "call", "called", "can", "could", "did", "do", "does", "each", "famous",
      "famously", "for", "found", "from", "had", "has", "have", "he", "her", "his", "how", "i",
      "if", "in", "into", "is", "it", "its", "just", "kind", "known", "lie", "lies", "like",
      "located", "many", "may", "me", "might", "much", "must", "my", "name", "named", "of",
      "often", "on", "onto", "or", "our", "s", "she", "should", "situated", "so", "some",
      "sort", "stand", "stands", "such", "than", "that", "the", "their", "them", "then",
      "there", "these", "they", "this", "those", "to", "type", "us", "usually", "very", "was",
      "we", "were", "what", "when", "where", "which", "who", "whom", "whose", "why", "will",
      "with", "would", "you", "your"};
  static const std::map<std::string, std::string, std::less<>> kVariants = {
      {"author", "write"},     {"big", "large"},        {"bigger", "larger"},
      {"biggest", "largest"},  {"built", "build"},      {"builder", "build"},
      {"centre", "center"},    {"colour", "color"},     {"composed", "compose"},
      {"composer", "compose"}, {"discovered", "discover"}, {"grey", "gray"},
      {"highest", "tallest"},  {"invented", "invent"},  {"inventor", "invent"},
      {"metre", "meter"},      {"nearest", "closest"},  {"painted", "paint"},
      {"painter", "paint"},    {"quickest", "fastest"}, {"tiniest", "smallest"},
      {"writer", "write"},     {"written", "write"},    {"wrote", "write"}};
  std::vector<std::string> words;
  std::string word;
  const auto finish = [&] {
    if (word.empty() || kFrameWords.count(word) != 0) {
      word.clear();
      return;
    }
    if (word.size() > 4 && word.compare(word.size() - 3, 3, "ies") == 0) {
      word.replace(word.size() - 3, 3, "y");
    } else if (word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's' &&
               word[word.size() - 2] != 'u' && word[word.size() - 2] != 'i') {
      word.pop_back();
    }
    if (const auto v = kVariants.find(word); v != kVariants.end()) word = v->second;
    if (kFrameWords.count(word) == 0) words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = lead;
    std::size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    }
    if (length == 2 && i + 1 < text.size()) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
    }
    i += length;
    char c = 0;
    if (cp < 0x80 && IsSymbol(static_cast<char>(cp))) {
      finish();
      words.emplace_back(1, static_cast<char>(cp));
      continue;
    }
    if (cp < 0x80) {
      c = static_cast<char>(std::tolower(static_cast<int>(cp)));
      if (!std::isalnum(static_cast<unsigned char>(c))) c = 0;
    } else {
      c = FoldLatin(cp);
    }
    if (c) {
      word += c;
    } else {
      finish();
    }
  }
  finish();
  return words;
}

// Equal word sets agree. So does one answer inside the other when the longer only adds a
// generic word ("Pacific" and "Pacific Ocean", "Everest" and "Mount Everest") or the shorter is
// itself a name of two words or more ("Van Gogh" and "Vincent van Gogh"); "Bogey" and "Double
// bogey" do not. Answers with digits must match exactly: "12:00" is not "00:00".
bool AnswersAgree(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  static const std::set<std::string, std::less<>> kGeneric = {
      "ancient", "bay", "canal", "city", "desert", "empire", "fall", "gulf", "island",
      "kingdom", "lake", "mount", "mountain", "ocean", "peninsula", "republic", "river", "sea",
      "strait"};
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  for (const auto* side : {&a, &b}) {
    for (const auto& w : *side) {
      if (std::any_of(w.begin(), w.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return false;
      }
    }
  }
  const auto& shorter = a.size() < b.size() ? a : b;
  const auto& longer = a.size() < b.size() ? b : a;
  if (!std::includes(longer.begin(), longer.end(), shorter.begin(), shorter.end())) return false;
  if (shorter.size() >= 2) return true;
  return std::all_of(longer.begin(), longer.end(), [&](const std::string& w) {
    return std::binary_search(shorter.begin(), shorter.end(), w) || kGeneric.count(w) != 0;
  });
}

std::vector<std::string> FindNearDuplicates(const nlohmann::ordered_json& bank) {
  std::vector<Comparable> items;
  for (const auto& q : bank) {
    if (!q.is_object() || !q.contains("desc") || !q["desc"].is_string() ||
        !q.contains("choices") || !q["choices"].is_array() || !q.contains("answer") ||
        !q["answer"].is_number_integer()) {
      continue;  // the schema check reports it
    }
    const auto answer = q["answer"].get<long long>();
    if (answer < 0 || answer >= static_cast<long long>(q["choices"].size()) ||
        !q["choices"][answer].is_string()) {
      continue;
    }
    Comparable c;
    c.id = q.contains("id") && q["id"].is_number_integer() ? q["id"].get<long long>() : 0;
    if (q.contains("type") && q["type"] == 2 && q.contains("image") && q["image"].is_string()) {
      c.image = q["image"].get<std::string>();
    }
    c.words = SortedSet(ContentWords(q["desc"].get<std::string>()));
    c.answer = SortedSet(ContentWords(q["choices"][answer].get<std::string>()));
    if (!c.words.empty()) items.push_back(std::move(c));
  }
  // Word weights and, per word, the questions using it: only questions sharing a word can match,
  // so each question is compared with the few that share one (not all n^2 pairs).
  std::unordered_map<std::string, std::vector<std::size_t>> users;
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (const auto& w : items[i].words) users[w].push_back(i);
  }
  std::unordered_map<std::string, double> weights;
  for (const auto& [w, list] : users) {
    weights[w] = std::log(1.0 + static_cast<double>(items.size()) / static_cast<double>(list.size()));
  }
  std::vector<double> total(items.size(), 0.0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (const auto& w : items[i].words) total[i] += weights[w];
  }
  // The weightiest word of `words` that `other` lacks (or has, with `shared`).
  const auto heaviest = [&](const Comparable& one, const Comparable& other, bool shared) {
    double best = 0.0;
    for (const auto& w : one.words) {
      if (std::binary_search(other.words.begin(), other.words.end(), w) == shared) {
        best = std::max(best, weights[w]);
      }
    }
    return best;
  };
  std::vector<std::string> problems;
  std::vector<double> common(items.size(), 0.0);
  std::vector<std::size_t> touched;
  for (std::size_t i = 0; i < items.size(); ++i) {
    touched.clear();
    for (const auto& w : items[i].words) {
      for (const std::size_t j : users[w]) {
        if (j <= i) continue;
        if (common[j] == 0.0) touched.push_back(j);
        common[j] += weights[w];
      }
    }
    for (const std::size_t j : touched) {
      const Comparable& a = items[i];
      const Comparable& b = items[j];
      const double similarity = common[j] / (total[i] + total[j] - common[j]);
      common[j] = 0.0;
      if (!a.image.empty() && !b.image.empty() && a.image != b.image) continue;
      const bool sameWords = a.words == b.words;
      bool sameAnswer = AnswersAgree(a.answer, b.answer);
      bool flagged = sameWords;
      if (!flagged && sameAnswer && similarity >= kSameAnswer) {
        const double sharedMax = heaviest(a, b, true);
        const bool swappedSubjects =
            heaviest(a, b, false) > sharedMax && heaviest(b, a, false) > sharedMax;
        flagged = !swappedSubjects;
      }
      if (!flagged) continue;
      std::ostringstream line;
      line << "questions " << a.id << " and " << b.id << " are near-duplicates (";
      if (sameWords) {
        line << "the same content words";
      } else {
        line << "similarity " << std::fixed << std::setprecision(2) << similarity;
      }
      if (sameAnswer) line << ", answers \"" << Joined(a.answer) << "\" and \"" << Joined(b.answer) << "\"";
      line << ")";
      problems.push_back(line.str());
    }
  }
  return problems;
}

}  // namespace pellumo::server::test
