// The About box and splash, its two small controls and the compiled-in
// pictures, on real windows under the virtual display.
#include "AboutDialog.h"
#include "GtkInput.h"
#include "Resources.h"
#include "ShellTestSupport.h"
#include "TransparentStaticText.h"
#include "wxImagePanel.h"

#include <cstdlib>
#include <vector>
#include <wx/display.h>
#include <wx/frame.h>

namespace
{
// Texts given to every dialog built here; the title and labels checked below come from them.
const char* const kApp = "Ostrabel";
const char* const kVersion = "Ostrabel version 2.0";
const char* const kNotice = "(c) 2024 Velmora Software";
const char* const kCredit = "Taliska grid access: Quildorn library";

// Sum of the absolute red, green and blue differences between two pixels, from 0 to 765; pure red
// against black gives 255. The label check counts 45 or less as background and over 150 as ink.
int ColourDistance(const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by)
{
    return std::abs(a.GetRed(ax, ay) - b.GetRed(bx, by)) + std::abs(a.GetGreen(ax, ay) - b.GetGreen(bx, by)) +
           std::abs(a.GetBlue(ax, ay) - b.GetBlue(bx, by));
}

// Only direct children of the picture panel that are TransparentStaticText count. dynamic_cast
// skips the OK button and any other control, and labels placed elsewhere are not found.
std::vector<TransparentStaticText*> Labels(AboutDialog& dialog)
{
    std::vector<TransparentStaticText*> labels;
    for (wxWindow* child : dialog.imagePanel->GetChildren())
        if (TransparentStaticText* label = dynamic_cast<TransparentStaticText*>(child))
            labels.push_back(label);
    return labels;
}

// Returns the first label whose text, with wx mnemonic markers removed, equals text exactly, or
// nullptr when none does.
TransparentStaticText* FindLabel(AboutDialog& dialog, const wxString& text)
{
    for (TransparentStaticText* label : Labels(dialog))
        if (label->GetLabelText() == text)
            return label;
    return nullptr;
}
} // namespace

class AboutDialogTest : public LogTest
{
};

TEST_F(AboutDialogTest, TextsTitleAndBuildLine)
{
    struct Case
    {
        const char* suffix;
        const char* notice;
        const char* build;
    };
    // The build line is two blanks, then the platform and character set, then the suffix appended
    // as given.
    const Case cases[] = {
        {"", kNotice, "  Build: Linux-unicode"},
        {"-beta", kNotice, "  Build: Linux-unicode-beta"},
        // an ampersand is shown as it stands, not taken as a mnemonic
        {"", "(c) 2024 Velmora & Partners", "  Build: Linux-unicode"},
    };
    for (const Case& c : cases)
    {
        AboutDialog dialog(nullptr, kApp, kVersion, c.notice, c.suffix, kCredit);
        EXPECT_EQ(dialog.buildText, c.build);
        EXPECT_EQ(dialog.buildLabel->GetLabelText(), c.build);
        EXPECT_EQ(dialog.versionLabel->GetLabelText(), kVersion);
        EXPECT_EQ(dialog.noticeLabel->GetLabelText(), c.notice);
        EXPECT_EQ(dialog.GetTitle(), "About Ostrabel...");
        EXPECT_TRUE(dialog.GetIcon().IsOk());
        // A dialog built normally is not a splash: its timer exists but has not been started.
        EXPECT_FALSE(dialog.splash);
        ASSERT_TRUE(dialog.splashTimer);
        EXPECT_FALSE(dialog.splashTimer->IsRunning());
        EXPECT_NE(FindLabel(dialog, "by VELMORA SOFTWARE"), nullptr);
        EXPECT_NE(FindLabel(dialog, OSTRABEL_MAKER_HOST), nullptr) << "the maker's web server";
    }
    // No case may log an error; this is checked once, after every dialog of the loop is gone.
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();
}

TEST_F(AboutDialogTest, CreditLabelOnlyWithACredit)
{
    AboutDialog with(nullptr, kApp, kVersion, kNotice, "", kCredit);
    AboutDialog without(nullptr, kApp, kVersion, kNotice, "", "");

    TransparentStaticText* credit = FindLabel(with, kCredit);
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
    // Exactly one extra label, and an empty credit creates no empty label at all.
    EXPECT_EQ(Labels(with).size(), Labels(without).size() + 1);
    EXPECT_EQ(FindLabel(without, ""), nullptr);

    // Without the credit line the OK button moves up and the box is shorter.
    EXPECT_LT(without.okButton->GetPosition().y, with.okButton->GetPosition().y);
    EXPECT_LT(without.GetClientSize().GetHeight(), with.GetClientSize().GetHeight());
    // The credit line lies between the maker's lines and the OK button.
    EXPECT_GT(credit->GetPosition().y, with.noticeLabel->GetPosition().y);
    EXPECT_LT(credit->GetPosition().y, with.okButton->GetPosition().y);
}

TEST_F(AboutDialogTest, SplashHidesOkAndClosesItselfAfterASecond)
{
    AboutDialog dialog(nullptr, kApp, kVersion, kNotice, "", kCredit);
    // Set before the modal run begins, so it decides whether OK is hidden and the timer runs.
    dialog.splash = true;

    bool okShown = true, modal = false, timerRunning = false;
    wxPoint position;
    wxStopWatch watch;
    // The splash ends itself.
    const int result = RunModal(
        dialog,
        [&] {
            // Sampled while the dialog is modal: whether OK is shown, whether the timer runs, and
            // the screen position for the centring check.
            okShown = dialog.okButton->IsShown();
            modal = dialog.IsModal();
            timerRunning = dialog.splashTimer && dialog.splashTimer->IsRunning();
            position = dialog.GetScreenPosition();
        },
        400);
    // The splash ends itself after about a second; the three-second upper bound leaves room for a
    // slow display.
    const long elapsed = watch.Time();

    EXPECT_EQ(result, wxID_OK);
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 3000);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(okShown);
    EXPECT_TRUE(timerRunning);
    EXPECT_FALSE(dialog.splashTimer) << "the timer is deleted when it fires";

    // Centred on the screen.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // Centred means offset by half the spare space: on a 1920-pixel-wide screen a 600-pixel box
    // sits at x 660. Two pixels of slack allow for rounding.
    const wxSize size = dialog.GetSize();
    EXPECT_NEAR(position.x, screen.x + (screen.width - size.GetWidth()) / 2, 2);
    EXPECT_NEAR(position.y, screen.y + (screen.height - size.GetHeight()) / 2, 2);
}

TEST_F(AboutDialogTest, FromTheMenuItShowsOkAndStaysUntilPressed)
{
    AboutDialog dialog(nullptr, kApp, kVersion, kNotice, "", kCredit);

    bool okShown = false, modal = false;
    const int result = RunModal(
        dialog,
        [&] {
            okShown = dialog.okButton->IsShown();
            modal = dialog.IsModal();
            // The click is what ends this run, which shows the dialog does not close itself.
            EXPECT_TRUE(Click(dialog.okButton));
        },
        1500);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(modal) << "still open after one and a half seconds";
    EXPECT_TRUE(okShown);
    // From the menu the timer exists but was never started.
    ASSERT_TRUE(dialog.splashTimer);
    EXPECT_FALSE(dialog.splashTimer->IsRunning());
}

TEST_F(AboutDialogTest, SplashClosedEarlyLeavesTheTimerHarmless)
{
    // Esc or the close box ends the splash before its second is up; the
    // timer may still fire afterwards and must not end a modal run that is
    // over (a wx assert, which fails the test).
    AboutDialog dialog(nullptr, kApp, kVersion, kNotice, "", "");
    dialog.splash = true;
    // The probe closes the dialog with cancel before the timer's second is up.
    EXPECT_EQ(RunModal(dialog, [&] { dialog.EndModal(wxID_CANCEL); }, 200), wxID_CANCEL);
    // The timer still fires after the early close and deletes itself; the wait ends once the
    // pointer is null.
    WaitFor([&] { return !dialog.splashTimer; });
    EXPECT_FALSE(dialog.splashTimer);
}

TEST_F(AboutDialogTest, LabelsShowTheBackgroundAroundTheirLetters)
{
    AboutDialog dialog(nullptr, kApp, kVersion, kNotice, "", kCredit);
    // The panel and every label must have painted before the screenshot, or the capture could show
    // unpainted areas.
    std::vector<wxWindow*> painted{dialog.imagePanel};
    for (TransparentStaticText* label : Labels(dialog))
        painted.push_back(label);
    PaintWatch watch(painted);
    dialog.Show();
    ASSERT_TRUE(watch.Wait());
    const wxImage shot = RenderWindow(&dialog);
    ASSERT_TRUE(shot.IsOk());
    // Setting this environment variable saves the capture as a PNG for inspection.
    if (const char* path = std::getenv("OSTRABEL_ABOUT_SCREENSHOT"))
        shot.SaveFile(path, wxBITMAP_TYPE_PNG);

    const wxSize panel = dialog.imagePanel->GetClientSize();
    // With the panel at the dialog's origin, panel and dialog coordinates are equal. That lets the
    // screenshot and the scaled background be indexed with the same x and y.
    ASSERT_EQ(dialog.imagePanel->GetPosition(), wxPoint(0, 0));
    // Scaled to the panel's size, as the panel stretches it, so each pixel lines up with the one
    // on screen.
    const wxImage back = LoadResourceImage("aboutback").Scale(panel.GetWidth(), panel.GetHeight(),
                                                              wxIMAGE_QUALITY_BILINEAR);

    const std::vector<TransparentStaticText*> labels = Labels(dialog);
    // Six labels, since a credit is given.
    ASSERT_EQ(labels.size(), 6u);
    for (TransparentStaticText* label : labels)
    {
        const wxRect r = label->GetRect();
        int same = 0, ink = 0, total = 0;
        for (int y = r.y; y < r.GetBottom(); ++y)
            for (int x = r.x; x < r.GetRight(); ++x)
            {
                const int d = ColourDistance(shot, x, y, back, x, y);
                // Near matches are background seen through the label; large differences are
                // letters drawn on it.
                same += d <= 45;
                ink += d > 150;
                ++total;
            }
        const std::string text(label->GetLabelText().utf8_str());
        ASSERT_GT(total, 0) << text;
        // Mostly the picture, with the letters on it.
        EXPECT_GT(same, total / 2) << text << ": " << same << " of " << total;
        EXPECT_GT(ink, 5) << text;
    }
    dialog.Hide();
}

TEST_F(AboutDialogTest, ImagePanelStretchesItsPicture)
{
    // A picture of four coloured quarters makes the placement plain.
    wxImage quarters(40, 30);
    // The index (y >= 15) * 2 + (x >= 20) picks the quarter: 0 is red top left, 1 green top right,
    // 2 blue bottom left, 3 white bottom right. Pixel (25, 20) gives 1 * 2 + 1 = 3, which is
    // white.
    const unsigned char colours[4][3] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const unsigned char* c = colours[(y >= 15) * 2 + (x >= 20)];
            quarters.SetRGB(x, y, c[0], c[1], c[2]);
        }

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "panel", wxDefaultPosition, wxSize(240, 180));
    wxImagePanel* panel = new wxImagePanel(frame);
    panel->bitmap = wxBitmap(quarters);
    panel->stretch = true;
    PaintWatch watch({panel});
    frame->Show();

    auto expectQuarters = [&](const char* when) {
        ASSERT_TRUE(watch.Wait()) << when;
        const wxImage shot = RenderWindow(panel);
        const int w = shot.GetWidth(), h = shot.GetHeight();
        ASSERT_GT(w, 100) << when;
        // Samples the centre of each quarter of the painted panel; the tolerance of 20 allows for
        // blending from scaling.
        const wxPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int q = 0; q < 4; ++q)
        {
            const wxPoint p = centres[q];
            EXPECT_NEAR(shot.GetRed(p.x, p.y), colours[q][0], 20) << when << " quarter " << q;
            EXPECT_NEAR(shot.GetGreen(p.x, p.y), colours[q][1], 20) << when << " quarter " << q;
            EXPECT_NEAR(shot.GetBlue(p.x, p.y), colours[q][2], 20) << when << " quarter " << q;
        }
    };
    expectQuarters("first shown");
    watch.Reset();
    // Resizing the frame must repaint the panel with the picture stretched to the new size.
    frame->SetClientSize(360, 260);
    expectQuarters("after resizing");

    // Not stretched: the picture once at the top left, the rest cleared.
    watch.Reset();
    panel->stretch = false;
    panel->Refresh();
    ASSERT_TRUE(watch.Wait());
    const wxImage shot = RenderWindow(panel);
    // Point (10, 7) lies in the red quarter and (30, 22) in the white one of the unscaled 40 by 30
    // picture. Point (200, 150) is outside the picture and shows the panel's background colour.
    EXPECT_EQ(shot.GetRed(10, 7), 255);
    EXPECT_EQ(shot.GetBlue(30, 22), 255);
    EXPECT_EQ(shot.GetGreen(30, 22), 255);
    const wxColour cleared = panel->GetBackgroundColour();
    EXPECT_NEAR(shot.GetRed(200, 150), cleared.Red(), 2);
    EXPECT_NEAR(shot.GetGreen(200, 150), cleared.Green(), 2);
    EXPECT_NEAR(shot.GetBlue(200, 150), cleared.Blue(), 2);
    // Destroy defers deleting a top-level window until idle time, so pumping events lets the
    // deletion happen before the test ends.
    frame->Destroy();
    Pump(50);
}

TEST_F(AboutDialogTest, ResourcesDecodeWithTheirSizes)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
    };
    // Names and pixel sizes of compiled-in pictures.
    const Case cases[] = {{"programicon", 32, 32}, {"programiconbmp", 32, 32}, {"VANTELLO", 60, 62}};
    for (const Case& c : cases)
    {
        const wxBitmap bitmap = LoadResourceBitmap(c.name);
        ASSERT_TRUE(bitmap.IsOk()) << c.name;
        EXPECT_EQ(bitmap.GetWidth(), c.width) << c.name;
        EXPECT_EQ(bitmap.GetHeight(), c.height) << c.name;
    }
    const wxIcon icon = LoadResourceIcon("programicon");
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 32);

    // The background is stretched to the box: close to the box's own shape,
    // it is hardly distorted.
    const wxImage back = LoadResourceImage("aboutback");
    ASSERT_TRUE(back.IsOk());
    AboutDialog dialog(nullptr, kApp, kVersion, kNotice, "", kCredit);
    const wxSize box = dialog.imagePanel->GetClientSize();
    // This is the ratio of the two aspect ratios. A 640 by 480 picture in a 600 by 420 box gives
    // 1.333 / 1.429 = 0.93, inside the 15% allowed.
    const double ratio = (double(back.GetWidth()) / back.GetHeight()) / (double(box.GetWidth()) / box.GetHeight());
    EXPECT_NEAR(ratio, 1.0, 0.15) << back.GetWidth() << "x" << back.GetHeight() << " for " << box.GetWidth()
                                  << "x" << box.GetHeight();
    EXPECT_TRUE(TestLog().Errors().empty()) << TestLog().Dump();

    EXPECT_FALSE(LoadResourceBitmap("nosuchpicture").IsOk());
    // The error names LoadResourceImage although the bitmap loader was called, so the bitmap path
    // goes through it.
    EXPECT_TRUE(TestLog().HasError("Error - Resource not found:\nnosuchpicture", "LoadResourceImage"));
}
