#pragma once

#include <functional>

#include "exchange/exchange_settings.h"
#include "kit/template_dialog.h"

namespace quillary {

class Book;
class BookDocument;
class Services;

// EXP_IMP_DLG: the separator, the delimiter and the fields of one export or import, starting
// from the same choices every time.
class ExchangeDialog : public TemplateDialog {
    Q_OBJECT
public:
    explicit ExchangeDialog(QWidget* parent = nullptr);

    // The settings as the controls now show them.
    ExchangeSettings settings() const;
};

// The file patterns of the export and import file dialogs.
QString exchangeFilePattern();

// Export: the options, the file, the question before replacing it, the records the book shows
// written in the format the file name asks for, and the closing message.
void runExport(Services& services, QWidget* owner, const Book& book);

// Import: the options, the file, its records added to the document's book in one edit, dates
// written in the book's `dateFormat` read as dates. The change reaches the windows before the
// closing message. False when nothing was tried. An import stopped by `stopRequested` (the end
// of the session) adds nothing and says nothing.
bool runImport(Services& services, QWidget* owner, BookDocument& document, int dateFormat,
               const std::function<bool()>& stopRequested = {});

}  // namespace quillary
