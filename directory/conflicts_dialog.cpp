#include "conflicts_dialog.h"

#include <QComboBox>
#include <QLabel>

#include "core/ansi_text.h"
#include "kit/services.h"
#include "resources/templates/conflicts_dlg_ids.h"

namespace quillary {
namespace {

QString textOf(const std::optional<std::vector<std::string>>& texts, int field) {
    if (!texts || static_cast<size_t>(field) >= texts->size()) return {};
    return fromAnsi((*texts)[static_cast<size_t>(field)]);
}

}  // namespace

ConflictsDialog::ConflictsDialog(Services& services, std::vector<SyncConflict>& conflicts,
                                 QWidget* parent)
    : TemplateDialog(QStringLiteral("CONFLICTS_DLG"), parent),
      m_services(services),
      m_conflicts(conflicts) {
    for (int f = 0; f < kFieldCount; ++f) {
        // The label's underlined letter goes to the field's choice.
        control<QLabel>(ids::ConflictsDlg::kFirstLabel + f)
            ->setBuddy(control(ids::ConflictsDlg::kKeep + f));
    }
    showConflict();
}

void ConflictsDialog::onCommand(int id) {
    switch (id) {
        case ids::ConflictsDlg::kKeepBoth:
        case ids::ConflictsDlg::kUseChosen:
            settle(id == ids::ConflictsDlg::kKeepBoth);
            return;
        case ids::ConflictsDlg::kNext:
        case ids::ConflictsDlg::kPrevious:
            if (id == ids::ConflictsDlg::kNext ? m_current + 1 >= m_conflicts.size()
                                               : m_current == 0) {
                m_services.beep();
                return;
            }
            m_current = id == ids::ConflictsDlg::kNext ? m_current + 1 : m_current - 1;
            showConflict();
            return;
        default:
            TemplateDialog::onCommand(id);
    }
}

void ConflictsDialog::showConflict() {
    if (m_current >= m_conflicts.size()) return;
    const SyncConflict& c = m_conflicts[m_current];
    const QString what = !c.local    ? tr("deleted in the book, changed on the server")
                         : !c.remote ? tr("changed in the book, deleted on the server")
                                     : tr("changed in the book and on the server");
    control<QLabel>(ids::ConflictsDlg::kConflict)
        ->setText(tr("Conflict %1 of %2: %3").arg(m_current + 1).arg(m_conflicts.size()).arg(what));
    for (int f = 0; f < kFieldCount; ++f) {
        const QString book = textOf(c.local, f);
        const QString server = textOf(c.remote, f);
        control<QLabel>(ids::ConflictsDlg::kBookValue + f)->setText(book);
        control<QLabel>(ids::ConflictsDlg::kServerValue + f)->setText(server);
        control<QLabel>(ids::ConflictsDlg::kDiffers + f)
            ->setText(book != server ? QStringLiteral("*") : QString());
        auto* keep = control<QComboBox>(ids::ConflictsDlg::kKeep + f);
        keep->clear();
        // The book's value first, where the book still has the record.
        if (c.local) keep->addItem(book);
        if (c.remote && !(c.local && server == book)) keep->addItem(server);
        keep->setCurrentIndex(0);
        if (c.merged) keep->setEditText(textOf(c.merged, f));
    }
    control<QLabel>(ids::ConflictsDlg::kSettled)
        ->setText(c.merged ? tr("Settled: one record of the values chosen.")
                           : tr("Settled: both versions kept."));
    control(ids::ConflictsDlg::kNext)->setEnabled(m_current + 1 < m_conflicts.size());
    control(ids::ConflictsDlg::kPrevious)->setEnabled(m_current > 0);
    // A control that has just been disabled gives the keyboard to one that works.
    if (QWidget* f = focusWidget(); f && !f->isEnabled()) control(kOk)->setFocus();
}

void ConflictsDialog::settle(bool keepBoth) {
    if (m_current >= m_conflicts.size()) return;
    SyncConflict& c = m_conflicts[m_current];
    if (keepBoth) {
        c.resolution = ConflictPolicy::KeepBoth;
        c.merged.reset();
    } else {
        std::vector<std::string> texts;
        texts.reserve(kFieldCount);
        for (int f = 0; f < kFieldCount; ++f) {
            texts.push_back(
                toAnsi(control<QComboBox>(ids::ConflictsDlg::kKeep + f)->currentText()));
        }
        c.merged = std::move(texts);
    }
    if (m_current + 1 < m_conflicts.size()) {
        ++m_current;
        showConflict();
    } else {
        showConflict();
        control(kOk)->setFocus();
    }
}

}  // namespace quillary
