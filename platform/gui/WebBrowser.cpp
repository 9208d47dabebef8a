/*
 * Records how each load ends and reports it as a signal, along with render-process endings that
 * are not normal.
 */
#include "platform/gui/WebBrowser.h"

#include <QUrl>
#include <QWebEnginePage>

namespace korvelin {

WebBrowser::WebBrowser(QWidget* parent) : QWebEngineView(parent) {
    // Runs on every ended load, failed ones too, so the count and the flag are set before
    // DownloadComplete is emitted.
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        lastOk_ = ok;
        ++completed_;
        emit DownloadComplete();
    });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus) emit RenderEnded();
            });
}

void WebBrowser::Navigate2(const QString& path) {
    load(QUrl::fromLocalFile(path));
}

}  // namespace korvelin
