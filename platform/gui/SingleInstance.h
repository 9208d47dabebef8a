#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace korvelin {

// One program per user takes the files opened later. The first to start
// listens on a local socket only its user can reach; a later start hands its
// files over, and ends when the first one takes them. A start whose files are
// not taken (no one listens, or the one listening is busy) opens its own
// window, so nothing the user opened is lost.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket of this user: in the session's private runtime folder, else
    // in the program's private temporary folder; "" (no socket, each start
    // opens its own window) when neither can be had safely.
    static QString defaultName();

    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // What is done with files handed over; true when they were taken.
    void setReceiver(std::function<bool(const QStringList&)> receiver);
    // Starts listening. False when another program listens already, or the
    // socket cannot be made; this one then runs on without taking files.
    bool listen();

    // Hands `files` to the program listening under `name`. True only when it
    // answered that it took them, within `timeoutMs`.
    static bool handOver(const QString& name, const QStringList& files, int timeoutMs = 3000);

    // The most a request may hold, so that a stray writer cannot grow it.
    static constexpr qsizetype kMaxRequest = 64 * 1024;

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString name_;
    QLocalServer* server_ = nullptr;
    std::function<bool(const QStringList&)> receiver_;
};

}  // namespace korvelin
