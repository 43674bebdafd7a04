// Any bytes as the remote "AdsSettings" text: applying it never crashes, a refused text
// leaves the record as it was, and the record it leaves reads back as itself.

#include "monetization/remote/RemoteConfiguration.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
void Fail(const char* what)
{
    std::fprintf(stderr, "AdsSettings fuzz: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Monetization::Runtime::Remote::RemoteConfiguration;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    RemoteConfiguration record;
    const std::string before = record.ToJson();
    std::vector<std::string> problems;
    const bool clean = record.Apply(text, problems);
    if (clean != problems.empty()) Fail("the result disagrees with the problems it reported");
    std::string error;
    const bool isObject = Monetization::Runtime::Remote::ParseSettingsObject(text, error).has_value();
    if (!isObject && record.ToJson() != before) Fail("a text that is not a settings object changed the record");

    // Whatever the record holds now is a valid settings text of its own.
    RemoteConfiguration copy;
    std::vector<std::string> again;
    if (!copy.Apply(record.ToJson(), again)) Fail("the record's own text was refused");
    if (copy.ToJson() != record.ToJson()) Fail("the record's own text does not read back as itself");
    return 0;
}
