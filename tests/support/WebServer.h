#pragma once
// The fetch tests' web server (web_server.py) on 127.0.0.1, over http and
// https. Its certificate is signed by a test authority made at test time with
// the openssl command, and a second authority is made the same way, for a
// certificate the client must refuse. Where python3, its brotli module or
// openssl is missing, `ok()` is false and `why()` says why.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/TestFiles.h"

namespace korvelin::test {

class WebServer {
public:
    WebServer() {
        if (makeAuthority("ca") && makeAuthority("other-ca") && makeServerCertificate()) start();
    }
    ~WebServer() {
        if (input_ >= 0) ::close(input_);  // the server ends when its input closes
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool ok() const { return httpsPort_ > 0; }
    const std::string& why() const { return why_; }

    // "http://127.0.0.1:PORT/path", with "userInfo@" before the host when given.
    std::string http(std::string_view path, std::string_view userInfo = {}) const {
        return address("http", httpPort_, path, userInfo);
    }
    std::string https(std::string_view path, std::string_view userInfo = {}) const {
        return address("https", httpsPort_, path, userInfo);
    }
    // The authority that signed the server's certificate, and another one.
    std::string authority() const { return dir_.file("ca.pem"); }
    std::string otherAuthority() const { return dir_.file("other-ca.pem"); }

private:
    static constexpr const char* kPython = "/usr/bin/python3";

    static std::string address(std::string_view scheme, int port, std::string_view path,
                               std::string_view userInfo) {
        return std::string(scheme) + "://" +
               (userInfo.empty() ? std::string() : std::string(userInfo) + "@") +
               "127.0.0.1:" + std::to_string(port) + std::string(path);
    }

    bool openssl(const std::string& arguments) {
        const std::string command =
            "cd '" + dir_.path() + "' && openssl " + arguments + " >>openssl.log 2>&1";
        if (std::system(command.c_str()) == 0) return true;
        why_ = "openssl failed: " + readFile(dir_.file("openssl.log"));
        return false;
    }

    bool makeAuthority(const std::string& name) {
        return openssl(
            "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
            "-days 2 -subj /CN=" +
            name + " -keyout " + name + ".key -out " + name +
            ".pem -addext basicConstraints=critical,CA:TRUE "
            "-addext keyUsage=critical,keyCertSign,cRLSign");
    }

    bool makeServerCertificate() {
        dir_.write("server.ext",
                   "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                   "extendedKeyUsage=serverAuth\n");
        return openssl(
                   "req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                   "-subj /CN=127.0.0.1 -keyout server.key -out server.csr") &&
               openssl(
                   "x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial 2 "
                   "-days 2 -extfile server.ext -out server.pem");
    }

    void start() {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            why_ = "no pipe";
            return;
        }
        const std::string log = dir_.file("server.log");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            ::execl(kPython, kPython, KORVELIN_TEST_SUPPORT "/web_server.py",
                    dir_.file("server.pem").c_str(), dir_.file("server.key").c_str(), nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        const std::string ports = firstLine(output[0]);
        ::close(output[0]);
        if (std::sscanf(ports.c_str(), "%d %d", &httpPort_, &httpsPort_) != 2) {
            httpsPort_ = 0;
            why_ = "the test web server did not start (it needs " + std::string(kPython) +
                   " with brotli, Debian python3-brotli): " + readFile(log);
        }
    }

    // Waits up to 30 s for the line with the ports.
    static std::string firstLine(int fd) {
        std::string line;
        char c = 0;
        pollfd ready{fd, POLLIN, 0};
        while (::poll(&ready, 1, 30000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Straight to the test server, whatever proxy the machine names, for
    // this process and the programs it starts while the server lives.
    ScopedEnv noProxy_{"no_proxy", "*"};
    TempDir dir_;
    std::string why_;
    pid_t pid_ = -1;
    int input_ = -1;
    int httpPort_ = 0;
    int httpsPort_ = 0;
};

}  // namespace korvelin::test
