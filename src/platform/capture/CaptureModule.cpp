/*
 * Remembers the outcome of one load attempt in a state shared by the whole process, so later calls
 * to backend() answer from it, after a failure too. setFileName clears a failed attempt, which
 * makes the next backend() try again.
 */
#include "platform/capture/CaptureModule.h"

#include "platform/AppModule.h"
#include "platform/Logging.h"
#include "platform/capture/CaptureBackend.h"

using namespace Qt::StringLiterals;

namespace platform::capture {

namespace {

struct State
{
    QString fileName; // empty: the default place
    QString error;
    CaptureBackend* backend = nullptr;
    bool tried = false;
};

State& state()
{
    static State s;
    return s;
}

QString defaultFileName()
{
    return moduleFile(
        QStringLiteral(TRUNEL_CAPTURE_MODULE_FILE_NAME), QStringLiteral(TRUNEL_CAPTURE_MODULE_BUILD_PATH));
}

} // namespace

CaptureBackend* CaptureModule::backend()
{
    State& s = state();
    if (s.tried)
        return s.backend;
    s.tried = true;
    s.backend = loadModuleBackend<CaptureBackend>(fileName(), backendEntryName, backendVersion, u"capture"_s, s.error);
    if (s.backend)
        return s.backend;
    // This category passes only critical messages until a rule switches it on; loadError() gives
    // the reason either way.
    qCWarning(lcDevice).noquote() << "no camera nor JPEG encoder:" << s.error;
    return nullptr;
}

QString CaptureModule::loadError()
{
    return state().error;
}

bool CaptureModule::setFileName(const QString& path)
{
    State& s = state();
    // Callers may already hold the loaded backend, so the file can no longer change.
    if (s.backend)
        return false;
    s.fileName = path;
    s.error.clear();
    s.tried = false;
    return true;
}

QString CaptureModule::fileName()
{
    const State& s = state();
    // Setting an empty path therefore goes back to the default file.
    return s.fileName.isEmpty() ? defaultFileName() : s.fileName;
}

} // namespace platform::capture
