#pragma once
// Rules for described fields of authored content, given as RecordBuilder::Field's third
// argument: each says why a value makes no sense, or gives "" when it does.
//   r.Field("price", &Data::price, NotNegative);
#include <string>

namespace engine {

inline std::string NotNegative(const int& v) {
    return v < 0 ? "is " + std::to_string(v) + ", and it cannot be below 0" : std::string();
}

}  // namespace engine
