// The capture module's entry: the one symbol it exports.

#include <string_view>

#include <QMediaDevices>

#include "platform/capture/CaptureBackend.h"
#include "platform/capture/module/QtCameraDriver.h"
#include "platform/capture/module/TurboJpegCompressor.h"
#include "platform/capture/module/VideoFrames.h"
#include "platform/vision/ChequeEdges.h"
#include "platform/vision/SideCheck.h"

namespace platform::capture {

namespace {

// Joins the module's camera, sink, JPEG and vision code behind the one interface the program sees.
// It holds no data of its own, so a single instance serves every caller.
class QtCaptureBackend final : public CaptureBackend
{
public:
    std::unique_ptr<CameraDriver> openDefaultCamera() override
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull())
            return nullptr;
        return std::make_unique<QtCameraDriver>(device);
    }

    std::unique_ptr<FrameSink> newFrameSink(std::function<void()> frameChanged) override
    {
        return std::make_unique<SinkFrames>(std::move(frameChanged));
    }

    // The namespace is needed: a bare sendFrame would find this member and call itself without
    // end. The two vision calls below are qualified for the same reason.
    bool sendFrame(QVideoSink* sink, const QImage& image) override { return capture::sendFrame(sink, image); }

    std::unique_ptr<JpegCompressor> newJpegCompressor() override { return std::make_unique<TurboJpegCompressor>(); }

    vision::ChequeEdges findChequeEdges(const QImage& still) const override { return vision::findChequeEdges(still); }

    vision::SideCheck checkSide(const QImage& side) const override { return vision::checkSide(side); }
};

} // namespace

} // namespace platform::capture

// The program looks the entry up by this string while the function below spells its name
// separately; a changed constant stops the build instead of failing at load time.
static_assert(std::string_view(platform::capture::backendEntryName) == "ovrana_capture_backend");

extern "C" Q_DECL_EXPORT platform::capture::CaptureBackend* ovrana_capture_backend(int version)
{
    // Made on the first call and owned by the module: callers never delete it.
    static platform::capture::QtCaptureBackend backend;
    // Here backendVersion is the value the module was built with: a module built at 3 and asked
    // for 2 answers nullptr.
    return version == platform::capture::backendVersion ? &backend : nullptr;
}
