#include "engine/platform/SingleCopy.h"

namespace engine::host {
namespace {

// A page keeps its store per origin; which tab may write is for the page's own lock to say,
// so here the folder is always this copy's.
class PageCopy : public SingleCopy {
public:
    bool Held() const override { return true; }
    bool HandOver() override { return false; }
    void AnswerHandOvers(Application&, std::function<void()>) override {}
};

}  // namespace

std::unique_ptr<SingleCopy> SingleCopy::Claim(const std::string&) { return std::make_unique<PageCopy>(); }

}  // namespace engine::host
