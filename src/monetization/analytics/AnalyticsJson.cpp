/*
 * Builds and measures the JSON that events carry. A list of words can be nested either as text or
 * as a parameter object, and existing parameters can be turned into text. The depth count exists
 * for callers to use before serialising, because writing a document recurses once per level. All
 * functions are stateless.
 */
#include "monetization/analytics/AnalyticsJson.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Monetization::Runtime::Analytics {

namespace {
std::string Quoted(const std::string& word)
{
    // By default dump throws on invalid UTF-8; the replace handler writes a substitute character
    // instead, so a damaged word cannot stop the event.
    return nlohmann::json(word).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

int ParameterDepth(const AnalyticsParameters& value)
{
    int deepest = 0;
    // An explicit stack replaces recursion, so a very deep document cannot exhaust the call stack.
    // For {"a":{"b":1}} the root raises the result to 1, the inner object to 2, and the scalar is
    // skipped.
    std::vector<std::pair<const AnalyticsParameters*, int>> stack{{&value, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (!node->is_structured()) continue;
        deepest = std::max(deepest, depth + 1);
        // Stops at the first level past the limit, so the largest possible result is
        // kMaxParameterDepth + 1, that is 33.
        if (deepest > kMaxParameterDepth) return deepest;
        for (const auto& child : *node) stack.emplace_back(&child, depth + 1);
    }
    return deepest;
}

std::string NestedJsonText(std::span<const std::string> words)
{
    std::string text;
    // For a, b, c this writes {"a":{"b": , then "c" follows and two closing braces. Writing i + 1
    // < size avoids subtracting from an unsigned zero when there are no words.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) text += "{" + Quoted(words[i]) + ":";
    if (!words.empty()) text += Quoted(words.back());
    text.append(words.empty() ? 0 : words.size() - 1, '}');
    return text;
}

AnalyticsParameters NestedParameters(std::span<const std::string> words)
{
    if (words.empty()) return nullptr;
    // One word becomes a key with an empty value, because parameters must be an object;
    // NestedJsonText gives a bare string here.
    if (words.size() == 1) return AnalyticsParameters{{words[0], ""}};
    // Built from the inside out, so no text is parsed back.
    AnalyticsParameters value = words.back();
    // The last word is already the value, so the keys run from the second-to-last down to the
    // first: with three words i is 1, then 0.
    for (std::size_t i = words.size() - 1; i-- > 0;) {
        AnalyticsParameters level = AnalyticsParameters::object();
        level[words[i]] = std::move(value);
        value = std::move(level);
    }
    return value;
}

std::string ParametersText(const AnalyticsParameters& parameters)
{
    // Arrays and scalars also give "{}", not just null.
    if (!parameters.is_object()) return "{}";
    return parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace Monetization::Runtime::Analytics
