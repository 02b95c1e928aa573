// A table's names joined by '|' ("qwerty|azerty|..."), as the help and the messages offer a choice.
#pragma once

#include <cstddef>
#include <cstring>

// Writes the `name` of every row of rows into names, parted by '|', the first time (names starts
// empty), and returns it; what would not fit in names is left out.
template <typename Row, size_t Count, size_t Size>
const char* joinedNames(const Row (&rows)[Count], char (&names)[Size])
{
    if (!names[0])
        for (const Row& r : rows) {
            if (names[0]) std::strncat(names, "|", Size - std::strlen(names) - 1);
            std::strncat(names, r.name, Size - std::strlen(names) - 1);
        }
    return names;
}
