#pragma once

#include <functional>
#include <memory>

namespace platform::device {

class Camera;
class NetworkInterfaces;
class ReachabilityMonitor;

// Which side of each device the app runs on. An empty factory means the real device; tests and the
// demo put a stand-in in its place. Screens make their own instance each time they need one.
struct Devices
{
    std::function<std::unique_ptr<NetworkInterfaces>()> networkInterfaces;
    std::function<std::unique_ptr<ReachabilityMonitor>()> reachabilityMonitor;
    std::function<std::unique_ptr<Camera>()> camera;
};

} // namespace platform::device
