#pragma once

#include <functional>
#include <memory>

class QUrl;

namespace platform::device {

class Camera;
class NetworkInterfaces;
class ReachabilityMonitor;

// Which side of each device the app runs on. An empty factory means the real device; tests and the
// demo put a stand-in in its place. Screens make their own instance each time they need one.
struct Devices
{
    std::function<std::unique_ptr<NetworkInterfaces>()> networkInterfaces;
    // A monitor for one address, not started yet.
    std::function<std::unique_ptr<ReachabilityMonitor>(const QUrl& url)> reachabilityMonitor;
    std::function<std::unique_ptr<Camera>()> camera;
};

} // namespace platform::device
