#include "colours_dialog.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "colour_list.h"
#include "colours/colour_template.h"
#include "kit/services.h"
#include "kit/template_list_dialog.h"
#include "kit/template_name_dialog.h"
#include "resources/templates/colors_dlg_ids.h"

namespace quillary {
namespace {

QWidget* makeControl(const ControlTemplate& c, QWidget* parent) {
    if (c.id == ids::ColorsDlg::kColors) return new ColourList(parent);
    return nullptr;
}

}  // namespace

ColorsDialog::ColorsDialog(Services& services, const ColorScheme& scheme, QWidget* parent)
    : TemplateDialog(QStringLiteral("COLORS_DLG"), parent, &makeControl),
      m_services(services),
      m_working(scheme) {
    m_elements = control<QListWidget>(ids::ColorsDlg::kElements);
    m_colours = control<QListWidget>(ids::ColorsDlg::kColors);
    for (int slot = 0; slot < ColorScheme::kSlotCount; ++slot) {
        m_elements->addItem(ColorScheme::slotName(slot));
    }
    selectColour(static_cast<int>(m_working.value(0)));
    selectElement(0);
    m_elements->setFocus();
    connect(m_elements, &QListWidget::currentRowChanged, this, &ColorsDialog::onElementChosen);
    connect(m_colours, &QListWidget::currentRowChanged, this, &ColorsDialog::onColourChosen);
}

void ColorsDialog::onCommand(int id) {
    switch (id) {
        case 1:
            // The colour shown counts for the element shown, even when never clicked.
            onColourChosen(m_colours->currentRow());
            accept();
            break;
        case ids::ColorsDlg::kSave:
            saveTemplate();
            break;
        case ids::ColorsDlg::kLoad:
            loadTemplate();
            break;
        default:
            TemplateDialog::onCommand(id);
    }
}

void ColorsDialog::onElementChosen(int slot) {
    if (slot < 0) return;
    selectColour(static_cast<int>(m_working.value(slot)));
    m_colours->setFocus();
}

void ColorsDialog::onColourChosen(int number) {
    const int slot = m_elements->currentRow();
    if (slot < 0 || number < 0) return;
    m_working.setValue(slot, static_cast<uint32_t>(number));
}

void ColorsDialog::selectElement(int slot) {
    const QSignalBlocker quiet(m_elements);
    m_elements->setCurrentRow(slot);
}

void ColorsDialog::selectColour(int number) {
    const QSignalBlocker quiet(m_colours);
    m_colours->setCurrentRow(number);
}

void ColorsDialog::saveTemplate() {
    saveTemplateAs<ColorTemplate>(m_services, this, colorTemplateFile(),
                                  [this](const std::string& name) {
                                      return ColorTemplate{name, m_working.values()};
                                  });
}

void ColorsDialog::loadTemplate() {
    const std::optional<ColorTemplate> chosen =
        quillary::loadTemplate(m_services, this, colorTemplateFile());
    if (!chosen) return;
    for (int slot = 0; slot < ColorScheme::kSlotCount; ++slot) {
        m_working.setValue(slot, chosen->values[static_cast<size_t>(slot)]);
    }
    selectColour(static_cast<int>(m_working.value(0)));
    m_colours->setFocus();
    selectElement(0);
}

TemplateFile<ColorTemplate> colorTemplateFile(const QString& path) {
    const TemplateListNotices notices = templateListNotices(colorTemplateReplaceNotice());
    const auto read = [](const QString& from) {
        NamedTemplateList<ColorTemplate> list;
        // Of two entries with the same name the first is kept.
        for (ColorTemplate& t : readColorTemplates(from)) {
            if (list.find(t.name) < 0) list.insert(std::move(t));
        }
        return list;
    };
    const auto write = [](const QString& to, const NamedTemplateList<ColorTemplate>& list) {
        return writeColorTemplates(to, list.items());
    };
    return {path, read, write, notices};
}

bool runColorsDialog(Services& services, QWidget* owner, ColorScheme& scheme) {
    ColorsDialog dialog(services, scheme, owner);
    if (!services.runModal(dialog)) return false;

    scheme = dialog.working();
    return true;
}

}  // namespace quillary
