#include "duplicates_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/ansi_text.h"
#include "kit/services.h"
#include "resources/templates/duplicates_dlg_ids.h"

namespace quillary {

std::vector<DuplicatePair> offeredDuplicates(const Book& book,
                                             const DuplicateDecisions& decisions) {
    std::vector<const PersonRecord*> records;
    records.reserve(static_cast<size_t>(book.count()));
    for (int i = 0; i < book.count(); ++i) records.push_back(&book.at(i));
    return decisions.undecided(findDuplicates(records));
}

DuplicatesDialog::DuplicatesDialog(Services& services, BookDocument& document,
                                   DuplicateDecisions& decisions, std::vector<DuplicatePair> pairs,
                                   QWidget* parent)
    : TemplateDialog(QStringLiteral("DUPLICATES_DLG"), parent),
      m_services(services),
      m_document(document),
      m_decisions(decisions),
      m_pairs(std::move(pairs)) {
    for (int f = 0; f < kFieldCount; ++f) {
        // The label's underlined letter goes to the field's choice.
        control<QLabel>(ids::DuplicatesDlg::kFirstLabel + f)
            ->setBuddy(control(ids::DuplicatesDlg::kKeep + f));
    }
    showPair();
}

void DuplicatesDialog::onCommand(int id) {
    switch (id) {
        case ids::DuplicatesDlg::kMerge:
            merge();
            return;
        case ids::DuplicatesDlg::kNotSame:
            notSame();
            return;
        case ids::DuplicatesDlg::kNext:
        case ids::DuplicatesDlg::kPrevious:
            if (id == ids::DuplicatesDlg::kNext ? m_current + 1 >= m_pairs.size()
                                                : m_current == 0) {
                m_services.beep();
                return;
            }
            m_current = id == ids::DuplicatesDlg::kNext ? m_current + 1 : m_current - 1;
            showPair();
            return;
        default:
            TemplateDialog::onCommand(id);
    }
}

void DuplicatesDialog::showPair() {
    const bool any = m_current < m_pairs.size();
    const Book& book = m_document.book();
    const PersonRecord* first = nullptr;
    const PersonRecord* second = nullptr;
    if (any) {
        const DuplicatePair& pair = m_pairs[m_current];
        first = &book.at(book.indexOfId(pair.first));
        second = &book.at(book.indexOfId(pair.second));
        control<QLabel>(ids::DuplicatesDlg::kPair)
            ->setText(tr("Pair %1 of %2: %3")
                          .arg(m_current + 1)
                          .arg(m_pairs.size())
                          .arg(QString::fromStdString(reasonsText(pair.reasons))));
    } else {
        control<QLabel>(ids::DuplicatesDlg::kPair)->setText(tr("No more likely duplicates."));
    }
    for (int f = 0; f < kFieldCount; ++f) {
        const auto field = static_cast<FieldId>(f);
        const QString a = first ? fromAnsi(first->text(field)) : QString();
        const QString b = second ? fromAnsi(second->text(field)) : QString();
        control<QLabel>(ids::DuplicatesDlg::kFirstValue + f)->setText(a);
        control<QLabel>(ids::DuplicatesDlg::kSecondValue + f)->setText(b);
        control<QLabel>(ids::DuplicatesDlg::kDiffers + f)
            ->setText(a != b ? QStringLiteral("*") : QString());
        auto* keep = control<QComboBox>(ids::DuplicatesDlg::kKeep + f);
        keep->clear();
        if (any) {
            keep->addItem(a);
            if (b != a) keep->addItem(b);
        }
        // The first record's value, unless it holds nothing where the second has one ("",
        // or the marks of no name and no date): Merge as the choices come loses no value.
        auto holdsNothing = [field](const QString& v) {
            return v.isEmpty() || (field == FieldId::LastName && v == u"Unknown") ||
                   (field == FieldId::EntryDate && v == u"99/99/99");
        };
        const bool takeSecond = b != a && holdsNothing(a) && !holdsNothing(b);
        keep->setCurrentIndex(!any ? -1 : takeSecond ? 1 : 0);
        keep->setEnabled(any);
    }
    for (int id : {ids::DuplicatesDlg::kMerge, ids::DuplicatesDlg::kNotSame})
        control(id)->setEnabled(any);
    control(ids::DuplicatesDlg::kNext)->setEnabled(m_current + 1 < m_pairs.size());
    control(ids::DuplicatesDlg::kPrevious)->setEnabled(m_current > 0 && !m_pairs.empty());
    // A control that has just been disabled gives the keyboard to one that works.
    if (QWidget* f = focusWidget(); f && !f->isEnabled()) control(kCancel)->setFocus();
}

void DuplicatesDialog::merge() {
    if (m_current >= m_pairs.size()) return;
    const DuplicatePair pair = m_pairs[m_current];
    std::vector<std::string> texts;
    texts.reserve(kFieldCount);
    for (int f = 0; f < kFieldCount; ++f) {
        texts.push_back(toAnsi(control<QComboBox>(ids::DuplicatesDlg::kKeep + f)->currentText()));
    }
    const ApplyResult result =
        m_document.apply(edits::Merge{{pair.first, 0, texts}, {pair.second, 0, {}}});
    if (result.change.ids.empty()) {
        m_services.beep();  // the chosen values do not make a record the book takes
        return;
    }
    m_lastKept = pair.first;
    refind();
}

void DuplicatesDialog::notSame() {
    if (m_current >= m_pairs.size()) return;
    const DuplicatePair& pair = m_pairs[m_current];
    if (!m_decisions.markDistinct(pair.first, pair.second)) {
        m_services.show(
            this, Notice{tr("The decision could not be written to %1.").arg(m_decisions.path()),
                         QStringLiteral("ERROR"), MessageIcon::Stop});
        return;
    }
    refind();
}

void DuplicatesDialog::refind() {
    m_pairs = offeredDuplicates(m_document.book(), m_decisions);
    if (m_current >= m_pairs.size() && m_current > 0) m_current = m_pairs.size() - 1;
    if (m_pairs.empty()) m_current = 0;
    showPair();
}

}  // namespace quillary
