# Writes OUTPUT, a C++ source that holds every file of FILES as a byte array,
# found at run time by its base name (resources/aboutback.png -> "aboutback").
set(body "")
set(table "")
set(index 0)
foreach(f ${FILES})
    get_filename_component(name ${f} NAME_WE)
    file(READ ${f} hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    string(APPEND body "static const unsigned char res${index}[] = {\n${bytes}0};\n")
    string(APPEND table "    {\"${name}\", res${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated at build time from the files in resources/. Do not edit.
#include \"EmbeddedResources.h\"
#include <cstring>
${body}
static const EmbeddedResource resources[] = {
${table}    {nullptr, nullptr, 0}
};

const EmbeddedResource* FindEmbeddedResource(const char* name)
{
    for (const EmbeddedResource* r = resources; r->name; ++r)
        if (std::strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
