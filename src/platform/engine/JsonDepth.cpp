#include "platform/engine/JsonDepth.h"

#include <fmt/format.h>
#include <stdexcept>

namespace Engine {

namespace {
using Json = nlohmann::json;

/// The plain parser's document builder, counting the objects and arrays open: one that would
/// open at kMaxJsonDepth is refused before it is built. The callback parser did the same
/// with a call per token and a second stack, a third of the cost of reading the content.
class BoundedDocument : public nlohmann::detail::json_sax_dom_parser<Json>
{
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    explicit BoundedDocument(Json& result) : Base(result, true) {}

    bool start_object(std::size_t elements)
    {
        Open();
        return Base::start_object(elements);
    }
    bool end_object()
    {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t elements)
    {
        Open();
        return Base::start_array(elements);
    }
    bool end_array()
    {
        --depth_;
        return Base::end_array();
    }

private:
    void Open()
    {
        if (depth_ >= kMaxJsonDepth)
            throw std::length_error(fmt::format("it nests deeper than {} levels", kMaxJsonDepth));
        ++depth_;
    }

    int depth_ = 0;
};
} // namespace

nlohmann::json ParseJsonWithinDepth(std::string_view text, bool ignoreComments)
{
    Json result;
    BoundedDocument document(result);
    Json::sax_parse(text, &document, Json::input_format_t::json, true, ignoreComments);
    return result;
}

} // namespace Engine
