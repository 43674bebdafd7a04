#pragma once

#include "monetization/analytics/IAnalyticsEventsService.h"

#include <span>
#include <string>

namespace Monetization::Runtime::Analytics {

/// Parameter documents deeper than this are not serialised: writing them recurses once
/// per level, and no event of ours nests more than a few.
inline constexpr int kMaxParameterDepth = 32;

/// The nesting depth of a document (a scalar is 0, {} is 1), counted without recursion;
/// counting stops once it passes kMaxParameterDepth.
int ParameterDepth(const AnalyticsParameters& value);

/// The words nested as keys, the last one as the innermost string value: a, b, c give
/// {"a":{"b":"c"}} and a single word w gives "w". Each word is written as a JSON string,
/// escaped, so a quote or backslash in it stays inside its string; plain words give the
/// same text as plain concatenation. `words` must not be empty.
std::string NestedJsonText(std::span<const std::string> words);

/// The same nesting as a parameter object: one word w gives {"w": ""}, a, b give
/// {"a": "b"}, a, b, c give {"a": {"b": "c"}}. Null for no words.
AnalyticsParameters NestedParameters(std::span<const std::string> words);

/// The parameters as one JSON object text (invalid UTF-8 replaced); "{}" for none.
std::string ParametersText(const AnalyticsParameters& parameters);

} // namespace Monetization::Runtime::Analytics
