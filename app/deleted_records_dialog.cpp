#include "deleted_records_dialog.h"

#include <QListWidget>
#include <QPushButton>

#include "core/ansi_text.h"
#include "kit/services.h"
#include "resources/templates/deleted_dlg_ids.h"

namespace quillary {

DeletedRecordsDialog::DeletedRecordsDialog(Services& services, BookDocument& document,
                                           QWidget* parent)
    : TemplateDialog(QStringLiteral("DELETED_DLG"), parent),
      m_services(services),
      m_document(document) {
    auto* list = control<QListWidget>(ids::DeletedDlg::kList);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const auto& records = document.deletedRecords().records();
    for (size_t i = records.size(); i-- > 0;) {
        const DeletedRecord& r = records[i];
        const QString when =
            r.deletedAt.isValid()
                ? r.deletedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                : QStringLiteral("(time unknown)");
        auto* item = new QListWidgetItem(
            when + QStringLiteral("   ") + fromAnsi(r.record->text(FieldId::FirstName)) +
            QLatin1Char(' ') + fromAnsi(r.record->text(FieldId::LastName)));
        item->setData(Qt::UserRole, static_cast<int>(i));
        list->addItem(item);
    }
    if (list->count() > 0) list->setCurrentRow(0);
    auto* button = control<QPushButton>(ids::DeletedDlg::kRestore);
    button->setEnabled(list->count() > 0);
    connect(button, &QPushButton::clicked, this, &DeletedRecordsDialog::restore);
}

void DeletedRecordsDialog::restore() {
    auto* list = control<QListWidget>(ids::DeletedDlg::kList);
    std::vector<int> places;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            places.push_back(list->item(row)->data(Qt::UserRole).toInt());
    }
    if (places.empty()) {
        m_services.beep();
        return;
    }
    m_outcome = m_document.restoreDeleted(places);
    accept();
}

}  // namespace quillary
