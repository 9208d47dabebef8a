#pragma once
// Runs the built korvelin-cli as a child process, as a user would, and
// collects its exit status and both output streams.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace korvelin::test {

struct CliRun {
    int status = -1;  // the exit status, or -1 when the child did not exit normally
    std::string out, err;

    // Runs `program command args...` with stdout and stderr sent to files in
    // `dir`. `outMode` O_APPEND keeps what the file "stdout" held, as ">>" does.
    static CliRun of(const std::string& program, const std::string& command,
                     const std::vector<std::string>& args, const TempDir& dir,
                     int outMode = O_TRUNC) {
        const std::string outPath = dir.file("stdout"), errPath = dir.file("stderr");
        const pid_t pid = ::fork();
        if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__)
            // A runaway (a file that asks for gigabytes) fails the test
            // instead of taking the machine's memory; AddressSanitizer
            // reserves terabytes of address space, so not under it.
            const rlimit limit{rlim_t{2} << 30, rlim_t{2} << 30};
            ::setrlimit(RLIMIT_AS, &limit);
#endif
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | outMode, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::vector<char*> argv{const_cast<char*>(program.c_str()),
                                    const_cast<char*>(command.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        CliRun result;
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        result.out = readFile(outPath);
        result.err = readFile(errPath);
        return result;
    }
};

}  // namespace korvelin::test
