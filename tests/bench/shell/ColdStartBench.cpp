#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

// Whole processes from exec to their frames, as the user waits for them: a Qt Widgets hello world
// (the anchor) and the app, both started from the tree under the offscreen platform with the frame
// probe preloaded, one after the other in every iteration. Figures are medians over the iterations.
// OVRANA_BENCH_APP names another build of the app to start instead (an older one, for a before/after).
// OVRANA_BENCH_BASELINE names a second build that starts in the same iterations as the first, in an
// order that changes from one iteration to the next: the machine's drift between two runs is larger than
// most changes to the start-up, so a before/after is read from the differences measured side by side.

namespace {

// The sign-in form is painted once these are visible in a flushed frame.
constexpr const char* signInControls = "grupo,txUsuario,txClave";
constexpr int probeFd = 3;
constexpr int startTimeoutMs = 20'000;

struct Start
{
    double firstMs = 0; // exec to the first flushed frame
    double formMs = 0; // exec to the frame with the named controls (the first frame when none)
    double firstRssMiB = 0; // VmHWM at the first frame
    double peakRssMiB = 0; // ru_maxrss of the whole process, which ends right after the last frame it waits for
    int objects = 0; // shared objects loaded by the last frame it waits for
    std::string error;
};

long long nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

std::vector<std::string> childEnvironment(const char* controls, int lingerMs)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const bool replaced = entry.starts_with("LD_PRELOAD=") || entry.starts_with("OVRANA_PROBE_")
            || entry.starts_with("QT_QPA_PLATFORM=");
        if (!replaced)
            env.push_back(entry);
    }
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back(std::string("LD_PRELOAD=") + TRUNEL_FRAME_PROBE);
    env.emplace_back("OVRANA_PROBE_FD=" + std::to_string(probeFd));
    env.emplace_back(std::string("OVRANA_PROBE_CONTROLS=") + controls);
    env.emplace_back("OVRANA_PROBE_LINGER_MS=" + std::to_string(lingerMs));
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        static const std::string runtime = [] {
            std::string dir = "/tmp/ovrana-bench-XXXXXX";
            return mkdtemp(dir.data()) ? dir : std::string("/tmp");
        }();
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
    }
    return env;
}

const char* appExecutable()
{
    const char* other = std::getenv("OVRANA_BENCH_APP");
    return other && *other ? other : TRUNEL_APP_EXECUTABLE;
}

const char* baselineExecutable()
{
    const char* baseline = std::getenv("OVRANA_BENCH_BASELINE");
    return baseline && *baseline ? baseline : nullptr;
}

// Starts the program, reads the probe's milestones and reaps the process.
Start launch(const char* program, const char* controls, int lingerMs = 0)
{
    Start result;
    std::array<int, 2> ends {};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        result.error = "pipe failed";
        return result;
    }
    // Keep both ends clear of the probe's descriptor, so that dup2 always gives the child a fresh copy.
    for (int& end : ends) {
        const int moved = fcntl(end, F_DUPFD_CLOEXEC, 10);
        close(end);
        end = moved;
    }
    std::vector<std::string> env = childEnvironment(controls, lingerMs);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string programName(program);
    std::array<char*, 2> argv {programName.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], probeFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const long long exec = nowNs();
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (rc != 0) {
        close(ends[0]);
        result.error = std::string("cannot start ") + program + ": " + std::strerror(rc);
        return result;
    }

    std::string lines;
    const long long deadline = exec + startTimeoutMs * 1'000'000LL;
    for (;;) {
        const long long left = (deadline - nowNs()) / 1'000'000;
        pollfd p {ends[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            kill(pid, SIGKILL);
            result.error = std::string(program) + " painted nothing in time";
            break;
        }
        char chunk[512];
        const ssize_t n = read(ends[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        lines.append(chunk, static_cast<size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    result.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;

    std::optional<double> first;
    std::optional<double> form;
    std::istringstream in(lines);
    std::string name;
    long long ns = 0;
    long rssKb = 0;
    int objects = 0;
    while (in >> name >> ns >> rssKb >> objects) {
        result.objects = objects;
        const double ms = static_cast<double>(ns - exec) / 1e6;
        if (name == "first") {
            first = ms;
            result.firstRssMiB = static_cast<double>(rssKb) / 1024.0;
        } else if (name == "form") {
            form = ms;
        }
    }
    if (result.error.empty() && (!first || (*controls && !form) || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
        result.error = std::string(program) + " ended before its frame (status " + std::to_string(status) + ")";
    result.firstMs = first.value_or(0);
    result.formMs = form.value_or(result.firstMs);
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Samples
{
    std::vector<double> helloFirst, helloRss, appFirst, appForm, appFirstRss, appRss;
    // The baseline's figures and the app's less the baseline's, iteration by iteration.
    std::vector<double> baseFirst, baseForm, baseRss, firstLessBase, formLessBase, rssLessBase;
    int helloObjects = 0;
    int appObjects = 0;

    void publish(benchmark::State& state) const
    {
        const double hf = median(helloFirst);
        const double hr = median(helloRss);
        state.counters["hello_frame_ms"] = hf;
        state.counters["app_frame_ms"] = median(appFirst);
        state.counters["app_form_ms"] = median(appForm);
        state.counters["frame_x"] = hf > 0 ? median(appFirst) / hf : 0;
        state.counters["form_x"] = hf > 0 ? median(appForm) / hf : 0;
        state.counters["hello_MiB"] = hr;
        state.counters["app_frame_MiB"] = median(appFirstRss);
        state.counters["app_MiB"] = median(appRss);
        state.counters["hello_libs"] = helloObjects;
        state.counters["app_libs"] = appObjects;
        state.counters["frame_rss_x"] = hr > 0 ? median(appFirstRss) / hr : 0;
        state.counters["rss_x"] = hr > 0 ? median(appRss) / hr : 0;
        if (baseForm.empty())
            return;
        state.counters["base_frame_ms"] = median(baseFirst);
        state.counters["base_form_ms"] = median(baseForm);
        state.counters["base_form_x"] = hf > 0 ? median(baseForm) / hf : 0;
        state.counters["base_MiB"] = median(baseRss);
        state.counters["frame_vs_base_ms"] = median(firstLessBase);
        state.counters["form_vs_base_ms"] = median(formLessBase);
        state.counters["rss_vs_base_MiB"] = median(rssLessBase);
    }
};

// Exec to the hello world's first frame against exec to the app's first frame and to its painted
// sign-in form; peak RSS of each process up to that frame. The iteration time is the app's form.
void BM_ColdStartToSignInForm(benchmark::State& state)
{
    Samples samples;
    const char* baseline = baselineExecutable();
    int iteration = 0;
    for (auto _ : state) {
        // Changing which program starts first keeps a drift of the machine's load out of the ratios
        // (and out of the differences to the baseline: each program comes first, second and last).
        Start hello;
        Start app;
        Start base;
        std::vector<std::pair<Start*, const char*>> order {{&hello, nullptr}, {&app, appExecutable()}};
        if (baseline)
            order.emplace_back(&base, baseline);
        std::rotate(order.begin(), order.begin() + iteration % static_cast<int>(order.size()), order.end());
        if (iteration / static_cast<int>(order.size()) % 2 == 1)
            std::reverse(order.begin(), order.end());
        ++iteration;
        for (auto& [start, program] : order)
            *start = program ? launch(program, signInControls) : launch(TRUNEL_HELLO_EXECUTABLE, "");
        for (const auto& entry : order) {
            if (!entry.first->error.empty()) {
                state.SkipWithError(entry.first->error.c_str());
                return;
            }
        }
        state.SetIterationTime(app.formMs / 1e3);
        samples.helloFirst.push_back(hello.firstMs);
        samples.helloRss.push_back(hello.peakRssMiB);
        samples.appFirst.push_back(app.firstMs);
        samples.appForm.push_back(app.formMs);
        samples.appFirstRss.push_back(app.firstRssMiB);
        samples.appRss.push_back(app.peakRssMiB);
        samples.helloObjects = hello.objects;
        samples.appObjects = app.objects;
        if (baseline) {
            samples.baseFirst.push_back(base.firstMs);
            samples.baseForm.push_back(base.formMs);
            samples.baseRss.push_back(base.peakRssMiB);
            samples.firstLessBase.push_back(app.firstMs - base.firstMs);
            samples.formLessBase.push_back(app.formMs - base.formMs);
            samples.rssLessBase.push_back(app.peakRssMiB - base.peakRssMiB);
        }
    }
    samples.publish(state);
}
BENCHMARK(BM_ColdStartToSignInForm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The same two processes left running for a second after their frame: the peak RSS once what
// loads after the first frame (TLS, the trust store) has loaded.
void BM_PeakRssOneSecondAfterStart(benchmark::State& state)
{
    constexpr int lingerMs = 1000;
    std::vector<double> helloRss;
    std::vector<double> appRss;
    for (auto _ : state) {
        const Start hello = launch(TRUNEL_HELLO_EXECUTABLE, "", lingerMs);
        const Start app = launch(appExecutable(), signInControls, lingerMs);
        for (const Start* s : {&hello, &app}) {
            if (!s->error.empty()) {
                state.SkipWithError(s->error.c_str());
                return;
            }
        }
        state.SetIterationTime(app.formMs / 1e3);
        helloRss.push_back(hello.peakRssMiB);
        appRss.push_back(app.peakRssMiB);
    }
    const double hr = median(helloRss);
    state.counters["hello_MiB"] = hr;
    state.counters["app_MiB"] = median(appRss);
    state.counters["rss_x"] = hr > 0 ? median(appRss) / hr : 0;
}
BENCHMARK(BM_PeakRssOneSecondAfterStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
