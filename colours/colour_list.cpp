#include "colour_list.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "colours/colour_scheme.h"
#include "kit/window_colours.h"

namespace quillary {
namespace {

// Names read out for each palette colour.
constexpr const char* kColourNames[kPaletteSize] = {
    "White",  "Light grey", "Cyan",       "Yellow", "Green", "Red",    "Blue", "Magenta",
    "Maroon", "Olive",      "Dark green", "Teal",   "Navy",  "Purple", "Grey", "Black",
};

class ColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int number = index.row();
        const QColor fill = toQColor(paletteColour(static_cast<uint32_t>(number)));
        const bool selected = option.state & QStyle::State_Selected;
        // Black is the last palette entry, number 15, and a black outline would vanish on it, so
        // it alone gets white when selected.
        const QColor outline = !selected                    ? fill
                               : number == kPaletteSize - 1 ? QColor(Qt::white)
                                                            : QColor(Qt::black);
        // The outline's 3 pixels lie wholly inside the item.
        const int w = ColourList::kOutline;
        // The outline is a full fill that the inner one then covers except for its edge, so the
        // order matters. An item 12 pixels high keeps 12 - 2 * 3 = 6 rows of fill inside the
        // outline.
        painter->fillRect(option.rect, outline);
        painter->fillRect(option.rect.adjusted(w, w, -w, -w), fill);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(0, ColourList::kItemHeight);
    }
};

}  // namespace

ColourList::ColourList(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ColourDelegate(this));
    setUniformItemSizes(true);
    setSpacing(0);
    // Each item is as wide as the list.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (const char* name : kColourNames) {
        auto* item = new QListWidgetItem(this);
        // The items show no text, so the colour's name is given to assistive tools through this
        // role.
        item->setData(Qt::AccessibleTextRole, QString::fromLatin1(name));
        item->setSizeHint(QSize(0, kItemHeight));
    }
}

}  // namespace quillary
