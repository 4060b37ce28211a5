#include "template_list_dialog.h"

#include <QListWidget>

#include "core/ansi_text.h"
#include "resources/templates/rpt_load_ids.h"

namespace quillary {

TemplateListDialog::TemplateListDialog(Services& services, const std::vector<std::string>& names,
                                       TemplateListNotices notices, RemoveAndSave removeAndSave,
                                       QWidget* parent)
    : TemplateDialog(QStringLiteral("RPT_LOAD"), parent),
      m_services(services),
      m_notices(std::move(notices)),
      m_removeAndSave(std::move(removeAndSave)) {
    m_list = control<QListWidget>(ids::RptLoad::kList);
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
    if (id == ids::RptLoad::kDelete) {
        deleteSelected();
        return;
    }
    TemplateDialog::onCommand(id);
}

void TemplateListDialog::deleteSelected() {
    const int index = selectedIndex();
    if (index < 0) return;
    if (m_services.show(this, m_notices.deleteQuestion) != MessageResult::Yes) {
        return;
    }
    delete m_list->takeItem(index);
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    if (!m_removeAndSave(index)) m_services.show(this, m_notices.deleteFailed);
}

}  // namespace quillary
