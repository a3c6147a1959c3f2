#pragma once
// Reading an SVG root's plain numbers without drawing it: what Sprite learns a picture's size
// from and what SvgStrips cuts bands by, read one way.
//
//   auto w = svg::PlainLength("120px");        // 120; "2in" or "50%" are not plain
//   float box[4];
//   bool ok = svg::ReadViewBox("0 0 400 300", box);
#include <optional>
#include <string>

namespace engine::svg {

// A positive length in pixels ("120" or "120px"); anything with other units is not plain.
std::optional<float> PlainLength(const std::string& text);
// The four finite numbers of a viewBox, separated by spaces or commas.
bool ReadViewBox(const std::string& text, float box[4]);

}  // namespace engine::svg
