#include "platform/net/NetworkModule.h"

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include "platform/AppModule.h"
#include "platform/Logging.h"
#include "platform/net/NetworkBackend.h"

using namespace Qt::StringLiterals;

namespace platform::net {

namespace {

using Setting = std::function<void(NetworkBackend&)>;

struct Waiter
{
    QPointer<QObject> context;
    std::function<void(NetworkBackend*)> ready;
};

struct State
{
    enum class Phase { Idle, Loading, Ended };

    std::mutex mutex; // guards what the worker touches: phase, backend, error, settings
    Phase phase = Phase::Idle;
    NetworkBackend* backend = nullptr;
    QString error;
    QString fileName; // empty: the default place
    std::deque<Setting> settings; // waiting for a backend
    std::thread worker;
    bool joinAtExit = false;
    std::vector<Waiter> waiters; // the GUI thread's only

    ~State()
    {
        if (worker.joinable())
            worker.join(); // a load started without an application object to wait for it
    }
};

State& state()
{
    static State s;
    return s;
}

QString defaultFileName()
{
    return moduleFile(
        QStringLiteral(TRUNEL_NETWORK_MODULE_FILE_NAME), QStringLiteral(TRUNEL_NETWORK_MODULE_BUILD_PATH));
}

// On the GUI thread, once the worker has ended its load.
void tellWaiters()
{
    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        if (s.phase != State::Phase::Ended)
            return; // a newer load started since (a test named another file): its own report follows
    }
    if (s.worker.joinable())
        s.worker.join(); // its last step was to post this
    NetworkBackend* backend = NetworkModule::backend();
    std::vector<Waiter> waiters;
    waiters.swap(s.waiters);
    for (Waiter& w : waiters) {
        if (w.context)
            w.ready(backend);
    }
}

// Hands the backend the settings made so far, in order, the lock released while each applies.
void handOver(State& s, NetworkBackend& backend, std::unique_lock<std::mutex>& lock)
{
    while (!s.settings.empty()) {
        Setting setting = std::move(s.settings.front());
        s.settings.pop_front();
        lock.unlock();
        setting(backend);
        lock.lock();
    }
}

// Settings made while the load ran are handed on before anyone can see the backend.
void endLoad(State& s, NetworkBackend* backend, QString error)
{
    std::unique_lock lock(s.mutex);
    if (backend)
        handOver(s, *backend, lock);
    s.backend = backend;
    s.error = std::move(error);
    s.phase = State::Phase::Ended;
}

void applyOrKeep(Setting setting)
{
    State& s = state();
    NetworkBackend* backend = nullptr;
    {
        const std::lock_guard lock(s.mutex);
        if (s.phase != State::Phase::Ended || !s.backend) {
            s.settings.push_back(std::move(setting));
            return;
        }
        backend = s.backend;
    }
    setting(*backend);
}

} // namespace

void NetworkModule::loadInBackground()
{
    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        if (s.phase != State::Phase::Idle)
            return;
        s.phase = State::Phase::Loading;
    }
    const QString file = fileName();
    if (!std::exchange(s.joinAtExit, true)) {
        // A load still running when the application goes is waited for, not cut off mid-way.
        qAddPostRoutine([] {
            State& st = state();
            if (st.worker.joinable())
                st.worker.join();
            st.joinAtExit = false;
        });
    }
    if (s.worker.joinable())
        s.worker.join(); // an earlier load, ended
    s.worker = std::thread([file] {
        State& st = state();
        QElapsedTimer took;
        took.start();
        QString error;
        auto* backend = loadModuleBackend<NetworkBackend>(
            file, networkBackendEntryName, networkBackendVersion, u"network"_s, error);
        if (backend) {
            const qint64 loadMs = took.elapsed();
            {
                std::unique_lock lock(st.mutex);
                handOver(st, *backend, lock);
            }
            // The system's CAs take over a hundred milliseconds to read: here, off the GUI thread,
            // once the settings made before the load are in.
            backend->loadTrustStore();
            qCInfo(lcRemoting).noquote() << "network module" << file << "loaded in" << loadMs
                                         << "ms, and the trust store in" << took.elapsed() - loadMs << "ms more";
        } else {
            qCWarning(lcRemoting).noquote() << "no network:" << error;
        }
        endLoad(st, backend, std::move(error));
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &tellWaiters, Qt::QueuedConnection);
    });
}

void NetworkModule::whenReady(QObject* context, std::function<void(NetworkBackend*)> ready)
{
    if (!context)
        return;
    State& s = state();
    bool ended = false;
    {
        const std::lock_guard lock(s.mutex);
        ended = s.phase == State::Phase::Ended && !s.worker.joinable();
    }
    if (ended) {
        QMetaObject::invokeMethod(
            context, [ready = std::move(ready)] { ready(NetworkModule::backend()); }, Qt::QueuedConnection);
        return;
    }
    s.waiters.push_back({context, std::move(ready)});
    loadInBackground();
}

NetworkBackend* NetworkModule::backend()
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    return s.phase == State::Phase::Ended ? s.backend : nullptr;
}

QString NetworkModule::loadError()
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    return s.error;
}

bool NetworkModule::setFileName(const QString& path)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.backend || s.phase == State::Phase::Loading)
        return false;
    s.fileName = path;
    s.error.clear();
    s.phase = State::Phase::Idle;
    return true;
}

QString NetworkModule::fileName()
{
    State& s = state();
    QString file;
    {
        const std::lock_guard lock(s.mutex);
        file = s.fileName;
    }
    return file.isEmpty() ? defaultFileName() : file;
}

bool NetworkModule::setBackend(NetworkBackend* backend)
{
    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        if (!backend || s.backend || s.phase == State::Phase::Loading)
            return false;
    }
    endLoad(s, backend, {});
    return true;
}

void NetworkModule::addInstallationCaFile(const QString& path)
{
    applyOrKeep([path](NetworkBackend& backend) {
        if (const auto error = backend.addInstallationCaFile(path))
            qCWarning(lcRemoting).noquote() << *error;
    });
}

void NetworkModule::clearInstallationCas()
{
    applyOrKeep([](NetworkBackend& backend) { backend.clearInstallationCas(); });
}

void NetworkModule::setSystemCaFile(const QString& path)
{
    applyOrKeep([path](NetworkBackend& backend) { backend.setSystemCaFile(path); });
}

} // namespace platform::net
