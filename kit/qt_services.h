#pragma once

#include "services.h"

namespace quillary {

class QtServices : public Services {
public:
    MessageResult messageBox(QWidget* owner, const QString& text, const QString& caption,
                             MessageIcon icon, MessageButtons buttons, const QString& yesText,
                             const QString& noText) override;
    std::optional<QString> openFile(QWidget* owner, const QString& caption,
                                    const QString& pattern) override;
    std::optional<SaveChoice> saveFile(QWidget* owner, const QString& caption,
                                       const QString& pattern) override;
    bool runModal(QDialog& dialog) override;
    void beep() override;
    QDate today() override;
    void singleShot(QObject* context, int ms, std::function<void()> action) override;
};

// The text of a message with its "\r" and "\n" (and "\r\n") line breaks made uniform.
QString messageLines(const QString& text);

}  // namespace quillary
