#pragma once
// Reads the settings rows straight off the pages of a damaged SQLite file, trusting none
// of its header, schema or b-tree links.
//
// SQLite's own scan stops at the first page it cannot follow; a flipped header byte or a
// broken root page can hide rows that are still whole on their own pages. Every table-leaf
// page is self-describing, so each cell shaped like a prefs row (two texts: key, value) whose
// payload and overflow chain are complete is given back: first those the page's cell pointers
// name, then any found at other offsets (a page whose header was hit). Pages from the WAL's committed frames
// stand over the file's; a row found on a page the freelist names yields to a live one.
//
//   PageSalvage::Rows rows = PageSalvage::Scan(fileBytes, walBytes);
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class PageSalvage {
public:
    using Rows = std::unordered_map<std::string, std::string>;

    // fileBytes: the database file as found; walBytes: its write-ahead log, or empty.
    static Rows Scan(std::string_view fileBytes, std::string_view walBytes);
};

}  // namespace engine
