#pragma once

#include "record_pages_widget.h"

class QLabel;

namespace quillary {

// Stands in for the record pages until they exist: shows the index it was opened at and a
// "Table o&f" button that returns to the table of contents.
class RecordPagesPlaceholder : public RecordPagesWidget {
    Q_OBJECT
public:
    static constexpr int kTableOfContents = 144;

    RecordPagesPlaceholder(int index, QWidget* parent);

    int index() const { return m_index; }
    void requestClose() override;

private:
    int m_index;
};

}  // namespace quillary
