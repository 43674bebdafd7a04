#pragma once

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>

namespace Monetization::Runtime::Utilities {

/// The readable, fully qualified name of a type ("Monetization::Runtime::Ads::AdsManager").
inline std::string QualifiedTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

/// The type's own name, without its namespaces ("AdsManager").
template <class T> std::string TypeName()
{
    std::string name = QualifiedTypeName(typeid(T));
    // Namespaces end at the last "::" that is outside template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (depth == 0 && name[i] == ':' && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

} // namespace Monetization::Runtime::Utilities
