// Answers kept by a key: the first time a key is asked, its answer comes from the function given
// and is kept; later the kept answer is given. The scans keep what the disk and the registry told
// them this way.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>

namespace base {

using RememberedAnswers = std::unordered_map<std::wstring, bool>;

template <class Ask>
bool RememberedAnswer(RememberedAnswers& answers, std::wstring key, Ask ask) {
    auto found = answers.find(key);
    if (found != answers.end()) return found->second;
    const bool answer = ask();
    answers.emplace(std::move(key), answer);
    return answer;
}

}  // namespace base
