#pragma once

#include "colours/colour_scheme.h"
#include "colours/colour_template.h"
#include "core/template_file.h"
#include "kit/template_dialog.h"

class QListWidget;

namespace quillary {

class Services;

// The Colors dialog (COLORS_DLG): edits a working copy of the colour scheme, element by element,
// and saves, loads and deletes colour templates in color_t.lst. Loading a template changes the
// working copy only; the scheme itself changes when the caller takes working() after OK.
class ColorsDialog : public TemplateDialog {
    Q_OBJECT
public:
    ColorsDialog(Services& services, const ColorScheme& scheme, QWidget* parent = nullptr);

    const ColorScheme& working() const { return m_working; }

protected:
    void onCommand(int id) override;

private:
    void onElementChosen(int slot);
    void onColourChosen(int number);
    // Selections made here trigger none of the reactions to the user's choices.
    void selectElement(int slot);
    void selectColour(int number);
    void saveTemplate();
    void loadTemplate();

    Services& m_services;
    ColorScheme m_working;
    QListWidget* m_elements = nullptr;
    QListWidget* m_colours = nullptr;
};

// color_t.lst (or another path, for tests) for the template dialogs: entries in name order, a-z
// folded, and the colour templates' messages.
TemplateFile<ColorTemplate> colorTemplateFile(const QString& path = kColorTemplateFileName);

// Runs the Colors dialog on `scheme`; on OK the scheme takes the dialog's values and true is
// returned.
bool runColorsDialog(Services& services, QWidget* owner, ColorScheme& scheme);

}  // namespace quillary
