#pragma once
#include <QWebEngineView>

namespace korvelin {

// The embedded browser view. Navigate2 opens a local file and returns at once;
// DownloadComplete follows when that load has ended, whether it succeeded or
// not, so a page waiting for it is never left waiting for a failed load.
class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);

    void Navigate2(const QString& path);
    // Whether the last load that ended succeeded.
    bool lastLoadSucceeded() const { return lastOk_; }
    // Number of loads that have ended since creation.
    int completedLoads() const { return completed_; }

signals:
    void DownloadComplete();
    // The render process ended on its own: crashed, ran out of memory or
    // was killed. The view shows nothing until the next load.
    void RenderEnded();

private:
    bool lastOk_ = false;
    int completed_ = 0;
};

}  // namespace korvelin
