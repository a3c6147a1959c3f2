#include "engine/scene/ContentJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <vector>

namespace engine {
namespace {

// Follows the parser through the text to know the JSON path it is at when it stops; the
// values themselves are not kept.
class PathTracker : public nlohmann::json_sax<Json> {
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        frames_.back().key = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
        // The parser stops past the whole token; a number too large is shown where it starts.
        const bool number = dynamic_cast<const nlohmann::detail::out_of_range*>(&e) != nullptr;
        position_ = number && token.size() < position ? position - token.size() + 1 : position;
        reason_ = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        if (auto at = reason_.rfind(": syntax error"); at != std::string::npos) reason_ = reason_.substr(at + 2);
        else if (auto bracket = reason_.find("] "); bracket != std::string::npos) reason_ = reason_.substr(bracket + 2);
        return false;
    }

    std::vector<std::string> Path() const {
        std::vector<std::string> path;
        for (const Frame& f : frames_) {
            if (f.array) path.push_back(std::to_string(f.next));
            else if (!f.key.empty()) path.push_back(f.key);
        }
        return path;
    }
    std::size_t Position() const { return position_; }
    const std::string& Reason() const { return reason_; }

private:
    struct Frame {
        bool array = false;
        std::size_t next = 0;
        std::string key;
    };
    // A value is complete: the next error in its list or object is past it.
    bool Value() {
        if (frames_.empty()) return true;
        if (frames_.back().array) ++frames_.back().next;
        else frames_.back().key.clear();
        return true;
    }
    bool Open(bool array) {
        frames_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return Value();
    }
    std::vector<Frame> frames_;
    std::size_t position_ = 0;
    std::string reason_;
};

// Content nests a few levels per object (objects, children, components); the readers walk
// it recursively, so a text nested without end would exhaust the stack.
constexpr int kMostNesting = 256;

// Where the text first nests deeper than kMostNesting, or text.size() when it never does.
std::size_t TooDeepAt(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMostNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

std::string LineAndColumn(const std::string& text, std::size_t at) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < std::min(at, text.size()); ++i) {
        if (text[i] == '\n') ++line, column = 1;
        else ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::optional<Json> ParseContentJson(const std::string& text, ReadContext& ctx) {
    if (const std::size_t deep = TooDeepAt(text); deep < text.size()) {
        ctx.Error("not valid content at " + LineAndColumn(text, deep) + ": nested deeper than " +
                  std::to_string(kMostNesting) + " levels");
        return std::nullopt;
    }
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_discarded()) return j;
    PathTracker tracker;
    Json::sax_parse(text, &tracker);
    // The parser counts the byte it stopped at from 1.
    const std::size_t stop = tracker.Position() > 0 ? tracker.Position() - 1 : 0;
    std::deque<ReadContext::Scope> scopes;  // a deque never moves them
    for (const std::string& key : tracker.Path()) scopes.emplace_back(ctx, key);
    ctx.Error("not valid JSON at " + LineAndColumn(text, stop) + ": " +
              (tracker.Reason().empty() ? std::string("the text ends early") : tracker.Reason()));
    return std::nullopt;
}

}  // namespace engine
