// Shared pieces of the XML map readers (GPX, KML, OSM): loading a document
// with the readers' messages, and element text, attributes and offsets.
#pragma once
#include <pugixml.hpp>
#include <wx/string.h>

#include "LogHelper.h"

namespace MapListXML
{
// Text of an element: its own value or that of its first text or CDATA
// child, decoded as UTF-8 (empty when there is none, or when the bytes are
// not UTF-8).
inline wxString Text(pugi::xml_node node)
{
    return wxString::FromUTF8(node.child_value());
}

// The node that Text() reads: the first text or CDATA child.
inline pugi::xml_node TextNode(pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return child;
    return pugi::xml_node();
}

// An attribute's text decoded as UTF-8; empty when it is missing.
inline wxString Attribute(pugi::xml_node node, const char* name)
{
    return wxString::FromUTF8(node.attribute(name).value());
}

// Name of a node decoded as UTF-8.
inline wxString Name(pugi::xml_node node)
{
    return wxString::FromUTF8(node.name());
}

// The position of an element in the document as the XML library reports it
// (-1 when it cannot tell), for "%i".
inline int Offset(pugi::xml_node node)
{
    return static_cast<int>(node.offset_debug());
}

// Loads the whole file with the default parse options and automatic
// encoding detection and checks that its first node is `root`. Logs
// "Error loading <format> file..." or "XML file is not valid <format>
// format..." as `func` and returns false when either fails.
inline bool LoadDocument(pugi::xml_document& doc, const wxString& fileName, const char* format,
                         const char* root, const char* func)
{
    const wxScopedCharBuffer path = fileName.fn_str();
    pugi::xml_parse_result result =
        doc.load_file(path.data() ? path.data() : "", pugi::parse_default, pugi::encoding_auto);
    if (result.status != pugi::status_ok)
    {
        LOG_ERROR(func, "Error loading %s file:\n%s\nResult: %s\nAt char #: %i", format,
                  fileName, result.description(), static_cast<int>(result.offset));
        return false;
    }
    wxString first = Name(doc.first_child());
    if (first != root)
    {
        LOG_ERROR(func, "XML file is not valid %s format.\n%s\nType: %s\n", format, fileName,
                  first);
        return false;
    }
    return true;
}
} // namespace MapListXML
