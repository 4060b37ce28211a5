// The least Qt Widgets program that shows a window: one QLabel. The start-up benchmark sets the
// program's start-up beside this one's.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quillary"));
    label.show();
    return app.exec();
}
