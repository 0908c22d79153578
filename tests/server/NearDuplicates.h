// Finds pairs of quiz questions a player would meet as the same question twice: the same thing
// asked in other words, or the same answer asked for in nearly the same words. Used by the
// question bank test; questions that only share a template ("What is the capital of France?",
// "... of Japan?") are not near-duplicates.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace pellumo::server::test {

// The normalised content words of a text, in order (repeats kept): lower-case, accents dropped,
// punctuation split (symbols such as "&" or "#" kept as words of their own), a light plural
// stem, a few spelling and word-form variants merged and the words that only frame a question
// dropped.
std::vector<std::string> ContentWords(std::string_view text);

// Whether two right answers, as sorted sets of content words, name the same thing.
bool AnswersAgree(const std::vector<std::string>& a, const std::vector<std::string>& b);

// One line per near-duplicate pair of `bank` (a JSON array of question records), naming both ids.
std::vector<std::string> FindNearDuplicates(const nlohmann::ordered_json& bank);

}  // namespace pellumo::server::test
