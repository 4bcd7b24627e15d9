// Pictures compiled into the program (the PNG files of resources/).
#pragma once
#include <cstddef>

struct EmbeddedResource
{
    const char* name;          // base name of the file, e.g. "aboutback"
    const unsigned char* data; // the file's bytes
    std::size_t size;
};

// The resource of that base name, or nullptr.
const EmbeddedResource* FindEmbeddedResource(const char* name);
