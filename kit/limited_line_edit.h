#pragma once

#include <QLineEdit>

namespace quillary {

// A line edit whose length limit holds for what the user types, pastes or drops, never for a
// text the program puts into it: a longer text read from a file is shown and kept whole, where
// QLineEdit's maximum length would cut it. An edit that would grow the text past the limit (or
// past a longer text already there) is undone as a whole.
class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LimitedLineEdit(QWidget* parent = nullptr);

    // 0: no limit.
    void setTypingLimit(int limit) { m_typingLimit = limit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;  // the X11 selection's middle-click paste

private:
    template <typename Edit>
    void limited(Edit edit);

    int m_typingLimit = 0;
};

}  // namespace quillary
