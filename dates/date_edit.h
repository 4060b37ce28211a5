#pragma once

#include <QLineEdit>
#include <functional>
#include <string>
#include <string_view>

#include "kit/dialog_template.h"
#include "page_line_edit.h"

namespace quillary {

class Services;

// The date field (template class "DATEEDIT"). It holds a date in stored order ("YY/MM/DD") and
// shows it in the date format in force at the moment; typing follows the picture "##/##/##"
// (digits only, the slashes fill themselves in). Leaving it for another control of its window
// (other than OK and Cancel) with an incomplete date shows the picture message and brings the
// focus back. A text set by the program that does not follow the picture (an odd date from a
// file or an import) is shown and read out as it is until the user edits it.
class DateEdit : public PageLineEdit {
    Q_OBJECT
public:
    using DateFormat = std::function<int()>;

    DateEdit(Services& services, DateFormat dateFormat, QWidget* parent = nullptr);

    // Set-text: takes a date in stored order and shows it in the working format.
    void setStoredDate(std::string_view stored);
    // Read-out: the shown text in stored order.
    std::string storedDate() const;

    // Empty or a full picture, or the program's own text not edited since.
    bool isAcceptable() const;
    // For the owning window about to close: shows the picture message and takes the focus back
    // when the date is incomplete; false then.
    bool checkBeforeClose();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class PictureValidator;
    void complain();

    Services& m_services;
    DateFormat m_dateFormat;
    PictureValidator* m_validator;
    // The text the program set, honoured until the user edits the field.
    QString m_programText;
    bool m_edited = false;
};

// The template builder's factory for "custom" controls of class "DATEEDIT"; windows with date
// fields pass it to TemplateDialog or buildControls, with the services their fields show
// messages through.
ControlFactory dateEditFactory(Services& services, DateEdit::DateFormat dateFormat);

}  // namespace quillary
