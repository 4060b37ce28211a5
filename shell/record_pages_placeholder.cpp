/*
 * Builds a panel with the record's index and one button. A click runs requestClose(), which just
 * emits closed(); hiding or deleting the panel is left to whoever receives the signal.
 */
#include "record_pages_placeholder.h"

#include "bitmap_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillary {

RecordPagesPlaceholder::RecordPagesPlaceholder(int index, QWidget* parent)
    : RecordPagesWidget(parent), m_index(index) {
    setObjectName(QStringLiteral("DETAIL_DLG"));
    // A child widget leaves its background unpainted by default, so the parent would show through.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Record %1").arg(index), this);
    label->setObjectName(QStringLiteral("index"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* back = new BitmapButton(QStringLiteral("Table o&f"), this);
    // The name becomes "id144", by which findChild() can reach the button.
    back->setObjectName(QStringLiteral("id%1").arg(kTableOfContents));
    back->setAccessibleName(QStringLiteral("Table of"));
    back->setFixedSize(90, 26);
    layout->addWidget(back, 0, Qt::AlignHCenter);
    connect(back, &QPushButton::clicked, this, &RecordPagesPlaceholder::requestClose);
}

void RecordPagesPlaceholder::requestClose() { emit closed(); }

}  // namespace quillary
