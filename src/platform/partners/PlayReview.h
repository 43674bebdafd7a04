#pragma once

#include "platform/partners/Partners.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Partners {

/// How a step of the store's review flow ended.
enum class ReviewErrorCode
{
    NoError,
    PlayStoreNotFound,
    NetworkError,
    InvalidRequest,
    InternalError,
};

inline std::string_view ToString(ReviewErrorCode code)
{
    switch (code) {
    case ReviewErrorCode::NoError:
        return "NoError";
    case ReviewErrorCode::PlayStoreNotFound:
        return "PlayStoreNotFound";
    case ReviewErrorCode::NetworkError:
        return "NetworkError";
    case ReviewErrorCode::InvalidRequest:
        return "InvalidRequest";
    case ReviewErrorCode::InternalError:
        return "InternalError";
    }
    return "InternalError";
}

/// The ticket a review request hands to the launch.
struct PlayReviewInfo
{
    std::uint64_t id = 0;
};

/// One asynchronous step of the review flow, polled by its caller frame by frame on the
/// main thread until `IsDone`; then `Error` says how it ended.
class IReviewOperation
{
public:
    virtual ~IReviewOperation() = default;
    virtual bool IsDone() = 0;
    virtual ReviewErrorCode Error() = 0;
};

class IReviewRequest : public IReviewOperation
{
public:
    /// The ticket; only meaningful once done without an error.
    virtual PlayReviewInfo GetResult() = 0;
};

/// The store's in-app review: request a review flow, then launch it with the ticket. The
/// store decides whether the review card actually appears; the launch never says. Main thread.
class IPlayReview
{
public:
    virtual ~IPlayReview() = default;
    static IPlayReview& Null();

    virtual std::shared_ptr<IReviewRequest> RequestReviewFlow() = 0;
    virtual std::shared_ptr<IReviewOperation> LaunchReviewFlow(const PlayReviewInfo& info) = 0;
};

/// Without a store every step ends at once with PlayStoreNotFound.
class NullPlayReview final : public IPlayReview
{
public:
    struct Failed final : IReviewRequest
    {
        bool IsDone() override { return true; }
        ReviewErrorCode Error() override { return ReviewErrorCode::PlayStoreNotFound; }
        PlayReviewInfo GetResult() override { return {}; }
    };
    std::shared_ptr<IReviewRequest> RequestReviewFlow() override { return std::make_shared<Failed>(); }
    std::shared_ptr<IReviewOperation> LaunchReviewFlow(const PlayReviewInfo&) override
    {
        return std::make_shared<Failed>();
    }
};

inline IPlayReview& IPlayReview::Null()
{
    static NullPlayReview review;
    return review;
}

} // namespace Partners
