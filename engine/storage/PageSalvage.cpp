#include "engine/storage/PageSalvage.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace engine {

namespace {

constexpr uint8_t kTableLeaf = 0x0D;
constexpr size_t kFileHeader = 100;
constexpr size_t kWalHeader = 32;
constexpr size_t kFrameHeader = 24;

uint32_t Be32(std::string_view b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t Be16(std::string_view b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
    return (uint32_t{p[0]} << 8) | p[1];
}

bool ValidPageSize(uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// SQLite's variable-length integer, read inside [at, end); nullopt when it runs past the end.
std::optional<uint64_t> Varint(std::string_view b, size_t& at, size_t end) {
    uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return std::nullopt;
        const auto byte = static_cast<unsigned char>(b[at++]);
        if (i == 8) return (v << 8) | byte;
        v = (v << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return v;
    }
    return v;
}

struct Page {
    std::string_view bytes;
    bool fromWal = false;
};

using PageMap = std::map<uint32_t, Page>;

// The committed frames of a WAL whose page size is pageSize, checked frame by frame as SQLite
// checks them (salts and the running checksum): the last image of each page wins.
void ApplyWal(std::string_view wal, uint32_t pageSize, PageMap& pages) {
    if (wal.size() < kWalHeader) return;
    const uint32_t magic = Be32(wal, 0);
    if ((magic & 0xFFFFFFFEu) != 0x377f0682u || Be32(wal, 8) != pageSize) return;
    const bool bigEndian = magic & 1;
    const auto word = [&](size_t at) {
        if (bigEndian) return Be32(wal, at);
        const auto* p = reinterpret_cast<const unsigned char*>(wal.data()) + at;
        return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    };
    uint32_t s0 = 0, s1 = 0;
    const auto sum = [&](size_t at, size_t bytes) {
        for (size_t i = 0; i < bytes; i += 8) {
            s0 += word(at + i) + s1;
            s1 += word(at + i + 4) + s0;
        }
    };
    sum(0, 24);
    if (s0 != Be32(wal, 24) || s1 != Be32(wal, 28)) return;
    const uint32_t salt1 = Be32(wal, 16), salt2 = Be32(wal, 20);
    std::map<uint32_t, std::string_view> pending;
    for (size_t at = kWalHeader; at + kFrameHeader + pageSize <= wal.size(); at += kFrameHeader + pageSize) {
        if (Be32(wal, at + 8) != salt1 || Be32(wal, at + 12) != salt2) break;
        sum(at, 8);
        sum(at + kFrameHeader, pageSize);
        if (s0 != Be32(wal, at + 16) || s1 != Be32(wal, at + 20)) break;
        const uint32_t pgno = Be32(wal, at);
        if (pgno == 0) break;
        pending[pgno] = wal.substr(at + kFrameHeader, pageSize);
        if (Be32(wal, at + 4) != 0) {  // a commit frame: everything up to here is the database
            for (const auto& [n, bytes] : pending) pages[n] = Page{bytes, true};
            pending.clear();
        }
    }
}

// Pages the freelist names: what they hold was deleted, so a live copy of a row beats theirs.
std::set<uint32_t> FreePages(const PageMap& pages, uint32_t usable) {
    std::set<uint32_t> free;
    const auto first = pages.find(1);
    if (first == pages.end() || first->second.bytes.size() < kFileHeader) return free;
    uint32_t trunk = Be32(first->second.bytes, 32);
    while (trunk != 0 && !free.contains(trunk)) {
        const auto it = pages.find(trunk);
        if (it == pages.end()) break;
        free.insert(trunk);
        const std::string_view p = it->second.bytes;
        if (p.size() < 8) break;
        const size_t room = (std::min<size_t>(usable, p.size()) - 8) / 4;
        const size_t leaves = std::min<size_t>(Be32(p, 4), room);
        for (size_t i = 0; i < leaves; ++i) free.insert(Be32(p, 8 + 4 * i));
        trunk = Be32(p, 0);
    }
    return free;
}

// Valid UTF-8 without control characters other than tab and line breaks: what keys and
// values (JSON, settings) are.
bool ReadsAsText(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++i;
            continue;
        }
        const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (length == 0 || i + length > s.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

struct Found {
    std::string value;
    int rank = 0;
};

// Past this, only the cells the pages' pointers name are read: a store is a few pages, and a
// file this large is no store whose every offset is worth trying at start-up.
constexpr size_t kEveryOffsetUpTo = 64u << 20;

class Scanner {
public:
    Scanner(const PageMap& pages, uint32_t usable, bool everyOffset)
        : pages_(pages), usable_(usable), everyOffset_(everyOffset) {}

    std::map<std::string, Found> Run() {
        const std::set<uint32_t> free = FreePages(pages_, usable_);
        std::map<std::string, Found> rows;
        for (const auto& [pgno, page] : pages_) {
            const int rank = (page.fromWal ? 2 : 0) + (free.contains(pgno) ? 0 : 1);
            ScanLeaf(pgno, page.bytes, rank, [&](std::string key, std::string value, int rank) {
                auto it = rows.find(key);
                if (it == rows.end() || it->second.rank < rank) rows[std::move(key)] = Found{std::move(value), rank};
            });
        }
        return rows;
    }

private:
    template <typename Emit>
    void ScanLeaf(uint32_t pgno, std::string_view page, int rank, Emit&& emit) const {
        const size_t hdr = pgno == 1 ? kFileHeader : 0;
        // A last page cut short still holds the cells before the cut.
        page = page.substr(0, usable_);
        if (page.size() < hdr + 8) return;
        const auto take = [&](size_t cell, int cellRank, bool mustReadAsText) {
            std::string payload;
            if (!LooksLikePrefsCell(page, cell) || !Payload(page, cell, payload)) return;
            auto row = PrefsRow(payload);
            if (!row) return;
            // Bytes that merely happen to have a row's shape are not taken for one: a row found
            // away from the cell pointers must read as the store's texts do.
            if (mustReadAsText && (row->first.empty() || !ReadsAsText(row->first) || !ReadsAsText(row->second))) return;
            emit(std::move(row->first), std::move(row->second), cellRank);
        };
        const auto type = static_cast<uint8_t>(page[hdr]);
        if (type == kTableLeaf) {
            const size_t cells = Be16(page, hdr + 3);
            const size_t pointers = hdr + 8;
            for (size_t i = 0; i < cells && pointers + 2 * i + 2 <= page.size(); ++i) {
                const size_t cell = Be16(page, pointers + 2 * i);
                if (cell >= pointers + 2 * i + 2 && cell < page.size()) take(cell, rank + 4, false);
            }
        }
        // A page whose header was hit may still hold its cells, whatever type it now claims:
        // every offset is tried, and what is found there only fills gaps. (Index cells hold a
        // text and a number, never two texts.)
        if (everyOffset_)
            for (size_t at = hdr + 8; at < page.size(); ++at) take(at, rank, true);
    }

    // The start of a cell whose record header names exactly two texts: cheap enough to try
    // at every offset of a page before reading a payload.
    bool LooksLikePrefsCell(std::string_view page, size_t at) const {
        if (!Varint(page, at, page.size()) || !Varint(page, at, page.size())) return false;
        const size_t start = at;
        const std::optional<uint64_t> headerSize = Varint(page, at, page.size());
        if (!headerSize || *headerSize < 3 || *headerSize > 19) return false;
        const size_t end = start + static_cast<size_t>(*headerSize);
        for (int column = 0; column < 2; ++column) {
            const std::optional<uint64_t> t = Varint(page, at, std::min(end, page.size()));
            if (!t || *t < 13 || *t % 2 == 0) return false;
        }
        return at == end;
    }

    // The whole payload of one table-leaf cell, overflow pages included.
    bool Payload(std::string_view page, size_t at, std::string& out) const {
        const std::optional<uint64_t> size = Varint(page, at, page.size());
        if (!size || !Varint(page, at, page.size())) return false;  // the rowid
        // More than every page could hold cannot be whole.
        if (*size > uint64_t{pages_.size()} * usable_) return false;
        const uint64_t maxLocal = usable_ - 35;
        uint64_t local = *size;
        if (*size > maxLocal) {
            const uint64_t minLocal = (uint64_t{usable_ - 12} * 32 / 255) - 23;
            const uint64_t k = minLocal + (*size - minLocal) % (usable_ - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        const bool overflows = local < *size;
        if (at + local + (overflows ? 4 : 0) > page.size()) return false;
        out.assign(page.substr(at, local));
        if (!overflows) return true;
        uint32_t next = Be32(page, at + local);
        std::set<uint32_t> seen;
        while (out.size() < *size) {
            const auto it = pages_.find(next);
            if (next == 0 || it == pages_.end() || !seen.insert(next).second) return false;
            const std::string_view p = it->second.bytes;
            const size_t take = std::min<uint64_t>(usable_ - 4, *size - out.size());
            if (p.size() < 4 + take) return false;
            out.append(p.substr(4, take));
            next = Be32(p, 0);
        }
        return true;
    }

    // A record of exactly two texts whose lengths add up to the payload: the shape of a prefs row.
    static std::optional<std::pair<std::string, std::string>> PrefsRow(std::string_view record) {
        size_t at = 0;
        const std::optional<uint64_t> headerSize = Varint(record, at, record.size());
        if (!headerSize || *headerSize > record.size()) return std::nullopt;
        std::vector<uint64_t> lengths;
        while (at < *headerSize) {
            const std::optional<uint64_t> type = Varint(record, at, static_cast<size_t>(*headerSize));
            if (!type || *type < 13 || *type % 2 == 0 || lengths.size() == 2) return std::nullopt;
            lengths.push_back((*type - 13) / 2);
        }
        if (lengths.size() != 2 || at != *headerSize) return std::nullopt;
        if (*headerSize + lengths[0] + lengths[1] != record.size()) return std::nullopt;
        const size_t body = static_cast<size_t>(*headerSize);
        return std::pair{std::string(record.substr(body, lengths[0])),
                         std::string(record.substr(body + lengths[0], lengths[1]))};
    }

    const PageMap& pages_;
    uint32_t usable_;
    bool everyOffset_;
};

}  // namespace

PageSalvage::Rows PageSalvage::Scan(std::string_view file, std::string_view wal) {
    // The header's page size and reserved bytes first; since the header itself may be the
    // damage, every other page size too. The layout that reads the most rows is the file's.
    std::vector<std::pair<uint32_t, uint32_t>> layouts;
    if (file.size() >= kFileHeader) {
        const uint32_t raw = Be16(file, 16);
        const uint32_t size = raw == 1 ? 65536 : raw;
        const auto reserved = static_cast<uint8_t>(file[20]);
        if (ValidPageSize(size) && size - reserved >= 480) layouts.emplace_back(size, reserved);
    }
    if (wal.size() >= kWalHeader && ValidPageSize(Be32(wal, 8))) layouts.emplace_back(Be32(wal, 8), 0);
    for (uint32_t size = 512; size <= 65536; size *= 2) layouts.emplace_back(size, 0);

    std::map<std::string, Found> best;
    std::set<std::pair<uint32_t, uint32_t>> tried;
    for (const auto& layout : layouts) {
        if (!tried.insert(layout).second) continue;
        const auto [pageSize, reserved] = layout;
        PageMap pages;
        for (size_t at = 0, n = 1; at + pageSize <= file.size(); at += pageSize, ++n)
            pages[static_cast<uint32_t>(n)] = Page{file.substr(at, pageSize), false};
        if (const size_t tail = file.size() % pageSize; tail > 0)
            pages[static_cast<uint32_t>(file.size() / pageSize + 1)] = Page{file.substr(file.size() - tail), false};
        ApplyWal(wal, pageSize, pages);
        std::map<std::string, Found> rows = Scanner(pages, pageSize - reserved, file.size() + wal.size() <= kEveryOffsetUpTo).Run();
        if (rows.size() > best.size()) best = std::move(rows);
    }
    Rows out;
    for (auto& [key, found] : best) out.emplace(key, std::move(found.value));
    return out;
}

}  // namespace engine
