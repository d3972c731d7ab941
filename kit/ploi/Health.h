#pragma once

#include <algorithm>
#include <optional>

namespace vantry {

/// How well something is doing; wherever levels are combined, the worst wins.
enum class Health : int { healthy = 0, busy = 1, failing = 2 };

constexpr std::optional<Health> healthFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<Health>(raw);
}

constexpr Health worst(Health a, Health b) { return std::max(a, b); }

} // namespace vantry
