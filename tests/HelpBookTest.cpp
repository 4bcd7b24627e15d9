// The help book as the program uses it: the zipped book in the program
// folder, read by the framework's own HTML help classes.
#include "ShellTestSupport.h"

#include <map>
#include <memory>
#include <set>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/regex.h>
#include <wx/sstream.h>
#include <wx/textfile.h>

namespace
{
const wxString kBook = wxString(OSTRABEL_BIN_DIR) + "/Ostrabel.htb";
const wxString kSources = wxString(OSTRABEL_SOURCE_DIR) + "/help";

// The help section numbers the program asks for, and their pages; -1 is the
// index, which the program falls back to.
const std::map<int, wxString> kSections = {
    {0, "contents.html"}, {1, "general.html"}, {2, "licence.html"},
    {4, "amg.html"},      {5, "missinghgt.html"}, {-1, "topics.html"},
};

wxString ReadAll(wxFileSystem& fs, const wxString& url)
{
    std::unique_ptr<wxFSFile> file(fs.OpenFile(url));
    if (!file)
        return wxString();
    wxString text;
    wxStringOutputStream out(&text, wxConvUTF8);
    file->GetStream()->Read(out);
    return text;
}

// The lines of one section ("[MAP]") of the project file.
std::vector<wxString> ProjectSection(const wxString& name)
{
    wxTextFile hhp(kSources + "/Ostrabel.hhp");
    std::vector<wxString> lines;
    if (!hhp.Open())
        return lines;
    bool inside = false;
    for (wxString line = hhp.GetFirstLine(); !hhp.Eof(); line = hhp.GetNextLine())
    {
        line.Trim().Trim(false);
        if (line.StartsWith("["))
            inside = line == "[" + name + "]";
        else if (inside && !line.empty())
            lines.push_back(line);
    }
    return lines;
}
} // namespace

class HelpBookTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        // The book is read through the archive handler that the test
        // application registered at start-up, as the program does.
        ASSERT_TRUE(wxFileName::FileExists(kBook)) << kBook;
        bookUrl = wxFileSystem::FileNameToURL(wxFileName(kBook));
        ASSERT_TRUE(data.AddBook(bookUrl)) << TestLog().Dump();
    }

    wxString bookUrl;
    wxHtmlHelpData data;
};

TEST_F(HelpBookTest, SectionNumbersFindTheirPages)
{
    ASSERT_EQ(data.GetBookRecArray().size(), 1u);
    EXPECT_EQ(data.GetBookRecArray()[0].GetTitle(), "Ostrabel Help");
    EXPECT_EQ(data.GetBookRecArray()[0].GetStart(), "contents.html");

    for (const auto& section : kSections)
        EXPECT_EQ(PageOf(data.FindPageById(section.first)), section.second) << "section " << section.first;
    EXPECT_TRUE(data.FindPageById(3).empty());

    // The [MAP] and [ALIAS] sections of the project name the same numbers and
    // pages as the contents file, which is where the viewer reads them.
    std::map<wxString, long> numbers;
    for (const wxString& line : ProjectSection("MAP"))
    {
        wxArrayString words = wxSplit(line, ' ');
        long n = 0;
        ASSERT_EQ(words.size(), 3u) << line;
        ASSERT_EQ(words[0], "#define") << line;
        ASSERT_TRUE(words[2].ToLong(&n)) << line;
        numbers[words[1]] = n;
    }
    std::set<long> mapped;
    for (const wxString& line : ProjectSection("ALIAS"))
    {
        const wxString name = line.BeforeFirst('='), page = line.AfterFirst('=');
        ASSERT_EQ(numbers.count(name), 1u) << line;
        const long n = numbers[name];
        ASSERT_EQ(kSections.count(n), 1u) << line;
        EXPECT_EQ(page, kSections.at(n)) << line;
        mapped.insert(n);
    }
    EXPECT_EQ(mapped, (std::set<long>{0, 1, 2, 4, 5}));
}

TEST_F(HelpBookTest, EveryEntryAndLinkOpensAPageOfTheBook)
{
    wxFileSystem fs;
    std::set<wxString> pages;
    for (const wxHtmlHelpDataItems* items : {&data.GetContentsArray(), &data.GetIndexArray()})
    {
        ASSERT_FALSE(items->empty());
        for (size_t i = 0; i < items->size(); ++i)
        {
            const wxHtmlHelpDataItem& item = (*items)[i];
            const wxString page = ReadAll(fs, item.GetFullPath());
            EXPECT_FALSE(page.empty()) << item.name << " -> " << item.page;
            pages.insert(item.page);
        }
    }

    // Every page is listed in the project, is in the contents, has its title,
    // and links only to pages of the book.
    std::set<wxString> listed;
    for (const wxString& line : ProjectSection("FILES"))
        listed.insert(line);
    wxRegEx href("href=\"([^\"]*)\"", wxRE_ADVANCED | wxRE_ICASE);
    ASSERT_TRUE(href.IsValid());
    for (const wxString& name : listed)
    {
        const wxString url = bookUrl + "#zip:" + name;
        wxString text = ReadAll(fs, url);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_TRUE(pages.count(name)) << name << " is in no contents or index entry";
        EXPECT_TRUE(text.Contains("<title>")) << name;
        while (href.Matches(text))
        {
            const wxString target = href.GetMatch(text, 1);
            EXPECT_TRUE(listed.count(target)) << name << " links to " << target;
            size_t start = 0, length = 0;
            href.GetMatch(&start, &length, 0);
            text = text.Mid(start + length);
        }
    }
    for (const wxString& page : pages)
        EXPECT_TRUE(listed.count(page)) << page << " is not listed under [FILES]";
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(HelpBookTest, ControllerShowsEverySectionTheProgramAsksFor)
{
    // As the program holds it: behind the common help controller interface,
    // initialised with the program folder and the application name.
    std::unique_ptr<wxHtmlHelpController> html(new wxHtmlHelpController(wxHF_DEFAULT_STYLE));
    wxHelpControllerBase* help = html.get();
    ASSERT_TRUE(help->Initialize(wxString(OSTRABEL_BIN_DIR) + "/Ostrabel")) << TestLog().Dump();

    for (const auto& section : kSections)
    {
        ASSERT_TRUE(help->DisplaySection(section.first)) << "section " << section.first;
        ASSERT_NE(html->GetHelpWindow(), nullptr);
        EXPECT_EQ(PageOf(html->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage()), section.second)
            << "section " << section.first;
    }
    EXPECT_TRUE(help->DisplayContents());
    EXPECT_TRUE(help->Quit());
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}
