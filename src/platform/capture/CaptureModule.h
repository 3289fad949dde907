#pragma once

#include <QString>

namespace platform::capture {

class CaptureBackend;

// Finds and loads the capture module (see CaptureBackend.h) the first time the camera, the video
// display or the JPEG encoder needs it, on the GUI thread. It is looked for next to the program, then
// where the build put it. A module that is missing, cannot be loaded or was built for other
// interfaces leaves the app without a camera and without JPEG files, never stopped: backend()
// answers none and says why in the log.
class CaptureModule final
{
public:
    CaptureModule() = delete;

    // The module's backend, loading the module on the first call; none when it cannot be had.
    [[nodiscard]] static CaptureBackend* backend();
    // Why the module could not be had; empty while nothing failed.
    [[nodiscard]] static QString loadError();
    // Loads this file instead, from the next backend() on; refused (false) once a module is loaded.
    static bool setFileName(const QString& path);
    // The file backend() loads or would load.
    [[nodiscard]] static QString fileName();
};

} // namespace platform::capture
