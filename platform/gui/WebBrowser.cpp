#include "platform/gui/WebBrowser.h"

#include <QUrl>

namespace korvelin {

WebBrowser::WebBrowser(QWidget* parent) : QWebEngineView(parent) {
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        lastOk_ = ok;
        ++completed_;
        emit DownloadComplete();
    });
}

void WebBrowser::Navigate2(const QString& path) {
    load(QUrl::fromLocalFile(path));
}

}  // namespace korvelin
