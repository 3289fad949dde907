#pragma once

#include <functional>

#include <QString>

class QObject;

namespace platform::net {

class NetworkBackend;

// Finds and loads the network module (see NetworkBackend.h) on a worker thread, with the trust store
// read there too: the app starts it right after its first frame; anything that needs the network
// before then starts it itself. The module is looked for next to the program, then where the build
// put it. A module that is missing, cannot be loaded or was built for other interfaces leaves the app
// without a network, never stopped: the backend is none and loadError() says why.
class NetworkModule final
{
public:
    NetworkModule() = delete;

    // Starts loading the module off the calling thread; nothing when it was started already.
    static void loadInBackground();
    // Runs ready on the context's thread once the load has ended, with the backend or with none when
    // it cannot be had; always later, never from inside this call. Starts the load when nothing did.
    // Nothing runs once the context is gone.
    static void whenReady(QObject* context, std::function<void(NetworkBackend*)> ready);
    // The backend once the load has ended well; none before that.
    [[nodiscard]] static NetworkBackend* backend();
    // Why the module could not be had; empty while nothing failed.
    [[nodiscard]] static QString loadError();

    // Loads this file instead, from the next load on; refused (false) once a backend is had or while
    // a load runs.
    static bool setFileName(const QString& path);
    // The file the load reads or would read.
    [[nodiscard]] static QString fileName();
    // Uses a backend linked into the program instead of the module (the tests that drive the network
    // code itself); refused (false) once a backend is had or while a load runs.
    static bool setBackend(NetworkBackend* backend);

    // The trust store's settings, handed to the backend as soon as there is one (before it reads the
    // system CAs, when they come first). The installation's own CAs, from a PEM file:
    static void addInstallationCaFile(const QString& path);
    static void clearInstallationCas();
    // The "system" CAs from this PEM file instead of the system's store; empty for the system's.
    static void setSystemCaFile(const QString& path);
};

} // namespace platform::net
