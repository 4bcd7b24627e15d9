/*
 * Writes through CheckedFile and checks that raw bytes and wxString text land in the file in the
 * order written, with text as UTF-8. It also checks that a full device or a missing folder makes
 * Close return false.
 */
#include "CheckedFile.h"
#include "TestSupport.h"

#include <unistd.h>

TEST(CheckedFile, WritesBytesAndTextAsUTF8)
{
    TempDir dir;
    wxString path = dir.File("out.txt");
    CheckedFile out(path);
    ASSERT_TRUE(out.IsOpen());
    out.Write("\xEF\xBB\xBF", 3);
    out.Write(wxString::FromUTF8("Höhe\r\n"));
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBFH\xC3\xB6he\r\n");
}

TEST(CheckedFile, AFullDeviceIsAFailureNotASave)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    CheckedFile out("/dev/full");
    ASSERT_TRUE(out.IsOpen());
    out.Write(std::string(100000, 'x'));
    // Only Close is checked, so the full device's refusal must show up there.
    EXPECT_FALSE(out.Close());
}

TEST(CheckedFile, AFolderThatDoesNotExistCannotBeOpened)
{
    TempDir dir;
    CheckedFile out(dir.File("missing/out.txt"));
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(out.Good());
    EXPECT_FALSE(out.Close());
}
