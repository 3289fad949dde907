#pragma once

#include <link.h>

#include <cstring>

// Whether a shared object whose path holds `name` is loaded into this process now.
inline bool isLibraryLoaded(const char* name)
{
    struct Search
    {
        const char* name;
        bool found = false;
    } search {name};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t /*size*/, void* data) {
            auto* s = static_cast<Search*>(data);
            s->found = s->found || (info->dlpi_name && std::strstr(info->dlpi_name, s->name));
            return 0;
        },
        &search);
    return search.found;
}
