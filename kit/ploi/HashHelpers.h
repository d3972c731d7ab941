#pragma once

#include <QHashFunctions>

#include <optional>

namespace vantry {

/// Hash of an optional value (Qt's qHashMulti cannot find one for std::optional by itself).
template<typename T>
size_t optionalHash(const std::optional<T> &value)
{
    using ::qHash;
    return value ? qHash(*value, 1) : 0;
}

} // namespace vantry
