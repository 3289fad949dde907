#include "platform/capture/CaptureModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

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
    const QString besideProgram
        = QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(TRUNEL_CAPTURE_MODULE_FILE_NAME);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    return QStringLiteral(TRUNEL_CAPTURE_MODULE_BUILD_PATH);
}

} // namespace

CaptureBackend* CaptureModule::backend()
{
    State& s = state();
    if (s.tried)
        return s.backend;
    s.tried = true;
    QLibrary library(fileName());
    // The module never goes: the objects it makes live as long as their owners do.
    if (!library.load()) {
        s.error = library.errorString();
    } else if (auto entry = reinterpret_cast<BackendEntry>(library.resolve(backendEntryName)); !entry) {
        s.error = u"%1 is no capture module: %2"_s.arg(library.fileName(), library.errorString());
    } else if (CaptureBackend* backend = entry(backendVersion); !backend) {
        s.error = u"%1 was built for other interfaces than version %2"_s.arg(library.fileName()).arg(backendVersion);
    } else {
        s.backend = backend;
        return backend;
    }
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
    return s.fileName.isEmpty() ? defaultFileName() : s.fileName;
}

} // namespace platform::capture
