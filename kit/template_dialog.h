#pragma once

#include <QDialog>
#include <QHash>

#include "dialog_template.h"

class QAbstractButton;

namespace quillary {

// The frame of a dialog or message box on this desktop: a caption with a close button only (no
// minimise, maximise or help button).
inline constexpr Qt::WindowFlags kDialogFrame = Qt::Dialog | Qt::CustomizeWindowHint |
                                                Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                Qt::WindowCloseButtonHint;

// A modal dialog built from a template. Buttons 1 (OK) and 2 (Cancel) accept and reject unless
// a subclass handles them; Escape acts as Cancel.
class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    // The ids every template gives its OK and Cancel buttons.
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit TemplateDialog(const QString& templateName, QWidget* parent = nullptr,
                            const ControlFactory& factory = {});
    // The same from a template made by the program; it must outlive the dialog.
    explicit TemplateDialog(const DialogTemplate& tmpl, QWidget* parent = nullptr,
                            const ControlFactory& factory = {});

    QWidget* control(int id) const { return m_controls.value(id); }
    template <typename T>
    T* control(int id) const {
        return qobject_cast<T*>(m_controls.value(id));
    }
    const DialogTemplate& dialogTemplate() const { return m_template; }

protected:
    // Called for every push button's click with its id; the default handles 1 and 2.
    virtual void onCommand(int id);
    QAbstractButton* button(int id) const;

private:
    const DialogTemplate& m_template;
    QHash<int, QWidget*> m_controls;
};

}  // namespace quillary
