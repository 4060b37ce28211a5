#include "kit/installed_faces.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>

#include "core/font_faces.h"
#include "kit/dialog_template.h"
#include "kit/painted_button.h"

namespace quillary {
namespace {

// The family a font is drawn in, after the one asked for when fontconfig put another in its place.
std::string drawnIn(const QFont& font) {
    const QString drawn = QFontInfo(font).family();
    if (drawn == font.family()) return drawn.toStdString();
    return (font.family() + QStringLiteral(" -> ") + drawn).toStdString();
}

TEST(InstalledFaces, EveryStandInFaceIsInstalled) { EXPECT_EQ(missingFaces(), QStringList()); }

TEST(InstalledFaces, TheDesignedFontsAreDrawnInTheirNamedFacesNeverInASubstitute) {
    const struct {
        const char* family;
        const char* drawn;
    } cases[] = {
        {"MS Sans Serif", "DejaVu Sans"},
        {"MS Serif", "Liberation Serif"},
        {"Times New Roman", "Liberation Serif"},
        {"times new roman", "Liberation Serif"},  // a-z folded, as report files may spell it
        {"Liberation Sans", "Liberation Sans"},   // a face of this machine is asked for as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drawnIn(QFont(faceFor(QString::fromLatin1(c.family)))), c.drawn) << c.family;
    }
}

TEST(InstalledFaces, DialogsButtonsAndMessagesUseTheSansFace) {
    const auto tmpl = parseDialogTemplate(
        R"({"name": "T", "caption": "T", "size": [50, 20], "font": ["MS Sans Serif", 8]})");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(drawnIn(dialogFont(*tmpl)), "DejaVu Sans");
    EXPECT_EQ(drawnIn(PaintedButton::windowFont()), "DejaVu Sans");
    EXPECT_EQ(drawnIn(PaintedButton::sharedButtonFont()), "DejaVu Sans");
    // Message boxes, file dialogs and the graph's standard text.
    EXPECT_EQ(drawnIn(QApplication::font()), "DejaVu Sans");
    EXPECT_EQ(QApplication::font().pointSize(), 9);
}

}  // namespace
}  // namespace quillary
