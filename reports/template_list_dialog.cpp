#include "template_list_dialog.h"

#include "core/ansi_text.h"
#include "kit/services.h"

#include <QListWidget>

namespace quillary {

TemplateListDialog::TemplateListDialog(const std::vector<std::string>& names,
                                       TemplateDeleteTexts texts, RemoveAndSave removeAndSave,
                                       QWidget* parent)
    : TemplateDialog(QStringLiteral("RPT_LOAD"), parent),
      m_texts(std::move(texts)),
      m_removeAndSave(std::move(removeAndSave)) {
    m_list = control<QListWidget>(kList);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const std::string& name : names) m_list->addItem(fromAnsi(name));
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { onCommand(1); });
}

int TemplateListDialog::selectedIndex() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->row(selected.front());
}

void TemplateListDialog::onCommand(int id) {
    if (id == kDelete) {
        deleteSelected();
        return;
    }
    TemplateDialog::onCommand(id);
}

void TemplateListDialog::deleteSelected() {
    const int index = selectedIndex();
    if (index < 0) return;
    if (services().messageBox(this, m_texts.question, QStringLiteral("Question"),
                              MessageIcon::Question,
                              MessageButtons::YesNo) != MessageResult::Yes) {
        return;
    }
    delete m_list->takeItem(index);
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    if (!m_removeAndSave(index)) {
        services().messageBox(this, m_texts.saveFailed, QStringLiteral("ERROR"),
                              MessageIcon::Information);
    }
}

}  // namespace quillary
