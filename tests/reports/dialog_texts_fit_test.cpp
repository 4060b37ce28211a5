#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>

#include "kit/template_dialog.h"
#include "support/test_support.h"

namespace quillary {
namespace {

class DialogTextsFitTest : public testing::WidgetTest,
                           public ::testing::WithParamInterface<const char*> {};

// Every radio button and check box of the dialog shows its whole caption: none is narrower than
// its indicator and text need, so no caption runs into the next control or the frame.
TEST_P(DialogTextsFitTest, CheckAndRadioCaptionsAreNotCut) {
    TemplateDialog dialog(QString::fromLatin1(GetParam()));
    dialog.show();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QRadioButton*>(button) && !qobject_cast<QCheckBox*>(button)) continue;
        EXPECT_LE(button->sizeHint().width(), button->width())
            << GetParam() << " " << button->objectName().toStdString() << " \""
            << button->text().toStdString() << "\"";
    }
    dialog.close();
}

INSTANTIATE_TEST_SUITE_P(ReportDialogs, DialogTextsFitTest,
                         ::testing::Values("SUMMARY_DLG", "PRINT_OPT", "PRT_TARGET", "RPT_LOAD",
                                           "RPT_SAVE", "EXP_IMP_DLG", "COLORS_DLG", "CALL_DLG"));

}  // namespace
}  // namespace quillary
