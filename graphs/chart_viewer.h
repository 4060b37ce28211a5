#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

namespace quillary {

class ChartPane;
class Services;

// A window showing a chart picture kept as a bitmap file: "chart1.bmp" from the working
// directory at once, then any file the user loads. Several may be open at once; each deletes
// itself when closed.
class ChartViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoad = 303;
    static constexpr int kClose = 302;

    // Creates and shows a viewer owned by `parent` (a window of its own beside it).
    static ChartViewer* open(Services& services, QWidget* parent);

    explicit ChartViewer(Services& services, QWidget* parent = nullptr);

    ChartPane* pane() const { return m_pane; }
    const QString& fileName() const { return m_fileName; }
    // Loads the file and lays the window out again; on failure tells the user and keeps the
    // picture and the caption. True when loaded.
    bool loadPicture(const QString& path, const QString& shownName);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onLoad();
    void layOut();
    void fitOuterSize();

    Services& m_services;
    ChartPane* m_pane;

    QPushButton* m_load;
    QPushButton* m_close;
    QString m_fileName;
    bool m_outerSizeFitted = false;
};

}  // namespace quillary
