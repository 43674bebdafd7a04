// Launches each command N times, the commands in turn, and prints the median wall-clock and
// CPU (user + system) time of each, and the ratio of the others' medians to the first's.
// Usage: launch-timer N -- CMD1 ARGS... -- CMD2 ARGS... ...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Times
{
    double wallMs = 0, cpuMs = 0;
};

bool LaunchOnce(std::vector<char*>& argv, Times& times)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    clock_gettime(CLOCK_MONOTONIC, &end);
    times.wallMs = static_cast<double>(end.tv_sec - start.tv_sec) * 1e3 +
                   static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-6;
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
    times.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: launch-timer N -- CMD ARGS... [-- CMD ARGS...]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (runs < 1) {
        std::fprintf(stderr, "launch-timer: N must be 1 or more\n");
        return 2;
    }
    std::vector<std::vector<char*>> commands;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
            continue;
        }
        commands.back().push_back(argv[i]);
    }
    for (auto& command : commands) {
        if (command.empty()) {
            std::fprintf(stderr, "launch-timer: an empty command\n");
            return 2;
        }
        command.push_back(nullptr);
    }
    std::vector<std::vector<double>> wall(commands.size()), cpu(commands.size());
    for (int run = 0; run < runs; ++run)
        for (std::size_t c = 0; c < commands.size(); ++c) {
            Times t;
            if (!LaunchOnce(commands[c], t)) {
                std::fprintf(stderr, "launch-timer: %s failed\n", commands[c][0]);
                return 1;
            }
            wall[c].push_back(t.wallMs);
            cpu[c].push_back(t.cpuMs);
        }
    const double baseWall = Median(wall[0]), baseCpu = Median(cpu[0]);
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::string line;
        for (char** a = commands[c].data(); *a; ++a) line += std::string(line.empty() ? "" : " ") + *a;
        const double w = Median(wall[c]), u = Median(cpu[c]);
        std::printf("%8.3f ms wall %8.3f ms CPU %7.2fx wall %7.2fx CPU   %s\n", w, u, w / baseWall, u / baseCpu,
                    line.c_str());
    }
    return 0;
}
