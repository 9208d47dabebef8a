#include "platform/gui/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "platform/Environment.h"
#include "platform/TempFolder.h"

namespace korvelin {
namespace {

// A request is a marker, then each path, each ended by a NUL (no path holds
// one), then an empty entry. The answer is one byte.
constexpr char kMarker[] = "korvelin-open";
constexpr char kTaken = '1';
constexpr char kNotTaken = '0';
// A client that connects and says nothing is dropped after this.
constexpr int kRequestTimeoutMs = 5000;

QByteArray requestOf(const QStringList& files) {
    QByteArray request(kMarker, sizeof kMarker);  // with its NUL
    for (const QString& file : files) {
        request += file.toUtf8();
        request += '\0';
    }
    request += '\0';
    return request;
}

// The files of a whole request; nothing while it is incomplete. `bad` is set
// when it can never be a request.
QStringList filesOf(const QByteArray& data, bool& complete, bool& bad) {
    complete = bad = false;
    const QByteArray marker(kMarker, sizeof kMarker);
    if (!data.startsWith(marker.left(qMin(data.size(), marker.size())))) {
        bad = true;
        return {};
    }
    QStringList files;
    qsizetype at = marker.size();
    while (at < data.size()) {
        const qsizetype end = data.indexOf('\0', at);
        if (end < 0) return {};
        if (end == at) {
            complete = true;
            return files;
        }
        files << QString::fromUtf8(data.mid(at, end - at));
        at = end + 1;
    }
    return {};
}

}  // namespace

QString SingleInstance::defaultName() {
    const QString runtime = QString::fromStdString(Environment::get("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/korvelin");
    // A socket of a fixed name in a shared folder could be planted by
    // another user, who would then be handed our files; the private
    // temporary folder is refused when someone else holds it.
    const Result<std::string> file = TempFolder::file("instance");
    return file.ok() ? QString::fromStdString(file.value()) : QString();
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

void SingleInstance::setReceiver(std::function<bool(const QStringList&)> receiver) {
    receiver_ = std::move(receiver);
}

bool SingleInstance::listen() {
    if (server_) return server_->isListening();
    if (name_.isEmpty()) return false;
    // A socket that answers belongs to a running program. Qt puts a socket
    // with access rights in place by renaming it, which would take the name
    // from that program, so it is asked first; a socket file left by a
    // program that ended without removing it answers no one and goes.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
    return server_->listen(name_);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    QByteArray data = socket->property("request").toByteArray() + socket->readAll();
    bool complete = false, bad = false;
    const QStringList files = filesOf(data, complete, bad);
    if (bad || data.size() > kMaxRequest) {
        socket->abort();
        return;
    }
    if (!complete) {
        socket->setProperty("request", data);
        return;
    }
    socket->setProperty("request", QByteArray());
    const bool taken = !files.isEmpty() && receiver_ && receiver_(files);
    socket->write(QByteArray(1, taken ? kTaken : kNotTaken));
    socket->flush();
    socket->disconnectFromServer();
}

bool SingleInstance::handOver(const QString& name, const QStringList& files, int timeoutMs) {
    if (files.isEmpty() || name.isEmpty()) return false;
    const QByteArray request = requestOf(files);
    if (request.size() > kMaxRequest) return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    char answer = kNotTaken;
    return socket.getChar(&answer) && answer == kTaken;
}

}  // namespace korvelin
