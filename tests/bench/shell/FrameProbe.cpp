// Preloaded (LD_PRELOAD) into a program that the start-up benchmark starts. It wraps the backing
// store's flush, the moment a painted frame leaves for the screen, and writes to the descriptor
// named by OVRANA_PROBE_FD one line per milestone: "<name> <CLOCK_MONOTONIC ns> <VmHWM kB> <objects>",
// the last being how many shared objects the process has loaded by then.
//   first  the first flushed frame;
//   form   the first frame by whose flush every widget named in OVRANA_PROBE_CONTROLS (a comma-separated
//          list of object names) has been visible and inside a flushed region.
// With OVRANA_PROBE_OBJECTS set, the last milestone is followed by one line "object <path>" per loaded
// shared object; with OVRANA_PROBE_SMAPS naming a file, /proc/self/smaps is copied there at that moment. After the last
// milestone (first, when no controls are named) the process exits at once with status 0, or OVRANA_PROBE_LINGER_MS
// later, so that the parent's wait4() reads the peak RSS up to then. Nothing of this is in the program itself.

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QBackingStore>
#include <QList>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

struct Probe
{
    int fd = -1;
    QList<QByteArray> controls;
    QList<bool> painted;
    int lingerMs = 0;
    bool firstSeen = false;
    bool done = false;

    Probe()
    {
        if (const char* value = std::getenv("OVRANA_PROBE_FD"))
            fd = std::atoi(value);
        if (const char* value = std::getenv("OVRANA_PROBE_CONTROLS"); value && *value)
            controls = QByteArray(value).split(',');
        painted.fill(false, controls.size());
        if (const char* value = std::getenv("OVRANA_PROBE_LINGER_MS"))
            lingerMs = std::atoi(value);
        // Programs this one starts are not measured.
        unsetenv("LD_PRELOAD");
    }
};

Probe& probe()
{
    static Probe p;
    return p;
}

long long nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// The kernel's high-water mark of this process's resident set, in kB.
long peakRssKb()
{
    const int status = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (status < 0)
        return -1;
    char text[4096];
    const ssize_t n = read(status, text, sizeof text - 1);
    close(status);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    const char* line = std::strstr(text, "VmHWM:");
    return line ? std::strtol(line + 6, nullptr, 10) : -1;
}

int loadedObjects()
{
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* /*info*/, size_t /*size*/, void* data) {
            ++*static_cast<int*>(data);
            return 0;
        },
        &count);
    return count;
}

void report(const char* milestone, long long ns)
{
    Probe& p = probe();
    if (p.fd < 0)
        return;
    char line[128];
    const int length
        = std::snprintf(line, sizeof line, "%s %lld %ld %d\n", milestone, ns, peakRssKb(), loadedObjects());
    if (length > 0)
        (void)!write(p.fd, line, static_cast<size_t>(length));
}

void listObjects()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t /*size*/, void* /*data*/) {
            char line[4200];
            const int length = std::snprintf(line, sizeof line, "object %s\n", info->dlpi_name);
            if (length > 0 && static_cast<size_t>(length) < sizeof line)
                (void)!write(probe().fd, line, static_cast<size_t>(length));
            return 0;
        },
        nullptr);
}

void copySmaps(const char* target)
{
    const int from = open("/proc/self/smaps", O_RDONLY | O_CLOEXEC);
    const int to = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    char chunk[65536];
    ssize_t n = 0;
    while (from >= 0 && to >= 0 && (n = read(from, chunk, sizeof chunk)) > 0)
        (void)!write(to, chunk, static_cast<size_t>(n));
    if (from >= 0)
        close(from);
    if (to >= 0)
        close(to);
}

void finish()
{
    Probe& p = probe();
    p.done = true;
    if (p.fd >= 0 && std::getenv("OVRANA_PROBE_OBJECTS"))
        listObjects();
    if (const char* smaps = std::getenv("OVRANA_PROBE_SMAPS"); smaps && *smaps)
        copySmaps(smaps);
    if (p.fd >= 0)
        close(p.fd);
    if (p.lingerMs <= 0 || !qApp)
        _exit(0);
    QTimer::singleShot(p.lingerMs, qApp, [] { _exit(0); });
}

QWidget* findControl(const QByteArray& name)
{
    const QString objectName = QString::fromLatin1(name);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == objectName)
            return top;
        if (auto* found = top->findChild<QWidget*>(objectName))
            return found;
    }
    return nullptr;
}

void flushed(const QRegion& region, QWindow* window, long long ns)
{
    Probe& p = probe();
    if (p.done)
        return;
    if (!p.firstSeen) {
        p.firstSeen = true;
        report("first", ns);
    }
    bool all = true;
    for (qsizetype i = 0; i < p.controls.size(); ++i) {
        if (!p.painted[i]) {
            QWidget* control = findControl(p.controls[i]);
            if (control && control->isVisible() && control->window()->windowHandle() == window) {
                const QRect area(control->mapTo(control->window(), QPoint(0, 0)), control->size());
                p.painted[i] = region.intersects(area);
            }
        }
        all = all && p.painted[i];
    }
    if (!all)
        return;
    if (!p.controls.isEmpty())
        report("form", ns);
    finish();
}

} // namespace

// Interposes Qt's own export: the widgets' repaint manager calls it for every frame it flushes.
void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset)
{
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto real
        = reinterpret_cast<Flush>(dlvsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint", "Qt_6"));
    if (real)
        real(this, region, window, offset);
    flushed(region, window ? window : this->window(), nowNs());
}
