#include "vmxJSON.h"

#include <istream>
#include <streambuf>
#include <vector>
#include <wx/stream.h>

#include "CheckedFile.h"
#include "LogHelper.h"
#include "vmxFileCommon.h"

namespace
{
// Hands the library the bytes of a framework input stream unchanged, a
// block at a time, and watches how deeply objects and arrays nest. When
// the nesting goes beyond the limit, the input ends just before the
// offending bracket: the parser then fails, and the caller reports the
// depth instead of the parser's message.
class DepthLimitedBuffer : public std::streambuf
{
public:
    DepthLimitedBuffer(wxInputStream& stream, int maxDepth)
        : in(stream), block(64 * 1024), limit(maxDepth)
    {
    }

    bool TooDeep() const { return tooDeep; }
    bool ReadFailed() const { return readFailed; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (tooDeep || finished)
            return traits_type::eof();

        in.Read(block.data(), block.size());
        size_t count = in.LastRead();
        if (count == 0)
        {
            finished = true;
            // Nothing read and no end of file: the stream failed (a file
            // stream reports a failed read of its file this way).
            if (in.GetLastError() != wxSTREAM_EOF)
                readFailed = true;
            return traits_type::eof();
        }
        count = Scan(count);
        if (count == 0)
            return traits_type::eof();
        setg(block.data(), block.data(), block.data() + count);
        return traits_type::to_int_type(block[0]);
    }

private:
    // Follows strings and brackets through the first count bytes of the
    // block; returns how many of them the parser may see.
    size_t Scan(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const char c = block[i];
            if (inString)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            }
            else if (c == '"')
                inString = true;
            else if (c == '[' || c == '{')
            {
                if (++depth > limit)
                {
                    tooDeep = true;
                    return i;
                }
            }
            else if (c == ']' || c == '}')
                --depth;
        }
        return count;
    }

    wxInputStream& in;
    std::vector<char> block;
    const int limit;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool tooDeep = false;
    bool finished = false;
    bool readFailed = false;
};

// Length of the UTF-8 sequence that starts with lead (0 for a byte that
// cannot start one).
size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}
} // namespace

namespace vmJSON
{
wxString FromLibraryText(const std::string& text)
{
    wxString whole = wxString::FromUTF8(text.data(), text.size());
    if (!whole.empty() || text.empty())
        return whole;

    // Not valid UTF-8 as a whole (the parser quotes the bytes it choked
    // on): keep every valid sequence, mark every stray byte.
    wxString out;
    size_t i = 0;
    while (i < text.size())
    {
        size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        if (length > 0 && i + length <= text.size())
        {
            wxString sequence = wxString::FromUTF8(text.data() + i, length);
            if (!sequence.empty())
            {
                out += sequence;
                i += length;
                continue;
            }
        }
        out += wxUniChar(0xFFFD);
        ++i;
    }
    return out;
}

std::string ToLibraryText(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString LibraryErrorText(const std::exception& error)
{
    std::string text = error.what();
    size_t close = text.find(']');
    if (close != std::string::npos && close > 0)
        text.erase(0, close + 1);
    return FromLibraryText(text);
}

bool LoadJSONFromFile(wxInputStream& stream, nlohmann::ordered_json& doc)
{
    if (!stream.IsOk())
    {
        LOG_ERROR("vmJSON::LoadJSONFromFile", "JSON file input stream error!");
        return false;
    }

    DepthLimitedBuffer buffer(stream, MaxDepth);
    std::istream input(&buffer);
    nlohmann::ordered_json parsed;
    try
    {
        parsed = nlohmann::ordered_json::parse(input, nullptr, true, false);
    }
    catch (const nlohmann::ordered_json::parse_error& error)
    {
        if (buffer.ReadFailed())
            LOG_ERROR("vmJSON::LoadJSONFromFile", "JSON file input stream error!");
        else if (buffer.TooDeep())
            LOG_ERROR("vmJSON::LoadJSONFromFile",
                      "JSON: objects and arrays nested deeper than %d levels.", MaxDepth);
        else
            LOG_ERROR("vmJSON::LoadJSONFromFile", "JSON: %s", LibraryErrorText(error));
        return false;
    }
    // A read error after a complete value still means the file was not
    // read to its end.
    if (buffer.ReadFailed())
    {
        LOG_ERROR("vmJSON::LoadJSONFromFile", "JSON file input stream error!");
        return false;
    }
    doc = std::move(parsed);
    return true;
}

bool SaveJSONToFile(const nlohmann::ordered_json& doc, int indent, wxFileName file)
{
    const wxString path = file.GetFullPath();
    if (!file.IsOk())
    {
        LOG_ERROR("vmJSON::SaveJSONToFile", "Error saving to JSON file:\n%s", path);
        return false;
    }

    CheckedFile out(path);
    if (!out.IsOpen())
    {
        vmFileCommon::OpenFailedMessage(path);
        LOG_ERROR("vmJSON::SaveJSONToFile", "Error saving to JSON file:\n%s", path);
        return false;
    }
    out.Write("\xEF\xBB\xBF", 3);

    std::string text;
    try
    {
        text = doc.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    }
    catch (const nlohmann::ordered_json::type_error& error)
    {
        LOG_ERROR("vmJSON::SaveJSONToFile", "JSON output error:\n%s",
                  FromLibraryText(error.what()));
        out.Close();
        return false;
    }

    // The dump is UTF-8 already. Its lines end as in a text-mode file of
    // the program's other outputs, with CR LF (line feeds inside strings
    // are escaped by the dump, so every raw one is a line end).
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (char c : text)
    {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    out.Write(lines);
    if (!out.Close())
    {
        vmFileCommon::FileWriteErrorMessage(path);
        LOG_ERROR("vmJSON::SaveJSONToFile", "Error saving to JSON file:\n%s", path);
        return false;
    }
    return true;
}

wxString GetMemberText(wxString key, const nlohmann::ordered_json& holder)
{
    if (!holder.is_object())
        return wxString();
    auto member = holder.find(ToLibraryText(key));
    if (member == holder.end())
        return wxString();
    if (member->is_string())
        return FromLibraryText(member->get_ref<const std::string&>());
    return FromLibraryText(
        member->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
} // namespace vmJSON
