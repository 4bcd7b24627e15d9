#include "Platform.h"
#include "TestSupport.h"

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
