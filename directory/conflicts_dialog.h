#pragma once

#include <vector>

#include "directory/sync_engine.h"
#include "kit/template_dialog.h"

namespace quillary {

class Services;

// CONFLICTS_DLG: the records a sync found changed on both sides, one after the other, the
// book's version and the server's side by side with the fields that differ marked. Each is kept
// as both versions (the default: nothing is lost) or as one record of the values chosen or
// typed field by field. Sync lets the sync go on with these settlements; Cancel drops it.
class ConflictsDialog : public TemplateDialog {
    Q_OBJECT
public:
    ConflictsDialog(Services& services, std::vector<SyncConflict>& conflicts,
                    QWidget* parent = nullptr);

    size_t current() const { return m_current; }

protected:
    void onCommand(int id) override;

private:
    void showConflict();
    // Settles the conflict shown and moves on to the next.
    void settle(bool keepBoth);

    Services& m_services;
    std::vector<SyncConflict>& m_conflicts;

    size_t m_current = 0;
};

}  // namespace quillary
