#include "Platform.h"
#include "TestSupport.h"

#include <unistd.h>
#include <wx/filename.h>

TEST(Platform, FindsFilesInAnyLetterCase)
{
    TempDir dir;
    dir.Write("S34E151.hgt", "x");
    dir.Write("taliska.bin", "y");
    wxFileName::Mkdir(dir.File("SUB.HGT"));
    EXPECT_EQ(FindFileAnyCase(dir.Path(), "S34E151.hgt"), dir.File("S34E151.hgt"));
    EXPECT_EQ(FindFileAnyCase(dir.Path(), "s34e151.HGT"), dir.File("S34E151.hgt"));
    EXPECT_EQ(FindFileAnyCase(dir.Path(), "TALISKA.BIN"), dir.File("taliska.bin"));
    EXPECT_EQ(FindFileAnyCase(dir.Path(), "sub.hgt"), "") << "folders are not files";
    EXPECT_EQ(FindFileAnyCase(dir.Path(), "S35E151.hgt"), "");
    EXPECT_EQ(FindFileAnyCase(dir.File("gone"), "S34E151.hgt"), "");
}

TEST(Platform, ProgramFolderIsTheExecutablesFolder)
{
    EXPECT_TRUE(wxFileName::FileExists(ProgramFolder() + "/ostrabel_tests"));
}

TEST(Platform, SameFileSeesThroughHowAPathIsWritten)
{
    TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("out")));
    ASSERT_EQ(symlink(dir.File("out").fn_str().data(), dir.File("linked").fn_str().data()), 0);
    // A link to a file that does not exist yet (the horizon CSV before the
    // run writes it), and one to a file that does.
    ASSERT_EQ(symlink("same.csv", dir.File("out/alias.csv").fn_str().data()), 0);
    dir.Write("out/old.csv", "x");
    ASSERT_EQ(symlink(dir.File("out/old.csv").fn_str().data(), dir.File("old-link.csv").fn_str().data()), 0);
    InFolder in(dir.File("out"));

    const wxString csv = dir.File("out/same.csv");
    struct Case
    {
        wxString a, b;
        bool same;
    };
    const Case cases[] = {
        {csv, csv, true},
        {csv, "same.csv", true},                       // relative to the working folder
        {csv, "./sub/../same.csv", true},              // "." and ".."
        {csv, dir.File("out/./same.csv"), true},
        {csv, dir.File("linked/same.csv"), true},      // through a linked folder
        {csv, dir.File("linked/alias.csv"), true},     // a link to the file
        {dir.File("out/old.csv"), dir.File("old-link.csv"), true},
        {csv, dir.File("out/same.maplist"), false},
        {csv, dir.File("out/Same.csv"), false},        // names differ in case
        {csv, dir.File("same.csv"), false},            // another folder
        {dir.File("out/old.csv"), csv, false},         // one exists, the other not
        {csv, "", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " | " << c.b;
        EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " | " << c.a;
    }
}
