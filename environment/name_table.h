// Objects by name for a component refresh: names kept in the order they came, found through
// one open-addressed index, so a look-up touches one slot array instead of a chain of nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class _object;

namespace kiv::env {

class NameTable {
public:
    using Entry = std::pair<std::string, _object *>;

    // Enters o under n; false, changing nothing, when n is taken already.
    bool add(std::string n, _object *o)
    {
        if (2 * (entries_.size() + 1) > slots_.size())
            grow();
        const std::size_t h = std::hash<std::string_view>{}(n);
        std::size_t at = probe(n, h);
        if (slots_[at] != 0)
            return false;
        entries_.emplace_back(std::move(n), o);
        hashes_.push_back(h);
        slots_[at] = static_cast<std::uint32_t>(entries_.size());
        return true;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The position of n in entries(), or npos.
    std::size_t position(std::string_view n) const
    {
        if (slots_.empty())
            return npos;
        const std::uint32_t e = slots_[probe(n, std::hash<std::string_view>{}(n))];
        return e != 0 ? e - 1 : npos;
    }

    _object *find(std::string_view n) const
    {
        const std::size_t at = position(n);
        return at != npos ? entries_[at].second : nullptr;
    }

    // In the order they were entered.
    const std::vector<Entry> &entries() const { return entries_; }

private:
    // The slot holding n, or the empty slot where it would go.
    std::size_t probe(std::string_view n, std::size_t h) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = h & mask;; at = (at + 1) & mask) {
            const std::uint32_t e = slots_[at];
            if (e == 0 || (hashes_[e - 1] == h && entries_[e - 1].first == n))
                return at;
        }
    }

    void grow()
    {
        slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t at = hashes_[i] & mask;
            while (slots_[at] != 0)
                at = (at + 1) & mask;
            slots_[at] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::size_t> hashes_;
    std::vector<std::uint32_t> slots_;  // entry number + 1; 0: empty
};

}  // namespace kiv::env
