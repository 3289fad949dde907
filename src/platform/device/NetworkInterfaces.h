#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

namespace platform::device {

struct Devices;

// One network interface as a mobile platform names it: "wifi" for a wireless one, "mobile" for a
// cellular one, any other keeps its system name.
struct NetworkInterfaceInfo
{
    QString name;
    bool active = false; // up and running
    QString hardwareAddress; // as the system reports it, e.g. "AA:BB:CC:DD:EE:FF"

    friend bool operator==(const NetworkInterfaceInfo&, const NetworkInterfaceInfo&) = default;
};

// The device's network interfaces, in the system's order.
class NetworkInterfaces
{
public:
    NetworkInterfaces() = default;
    virtual ~NetworkInterfaces() = default;
    NetworkInterfaces(const NetworkInterfaces&) = delete;
    NetworkInterfaces& operator=(const NetworkInterfaces&) = delete;

    [[nodiscard]] virtual std::vector<NetworkInterfaceInfo> findInterfaces() const = 0;

    // The side the devices name; the system's interfaces when they name none.
    [[nodiscard]] static std::unique_ptr<NetworkInterfaces> create(const Devices& devices);
};

// The system's interfaces, through getifaddrs() and, for what kind of link each is, sysfs.
class SystemNetworkInterfaces final : public NetworkInterfaces
{
public:
    enum class Link : std::uint8_t { Other, Wireless, Cellular };

    [[nodiscard]] std::vector<NetworkInterfaceInfo> findInterfaces() const override;

    // The mobile platform's name for an interface of that link.
    [[nodiscard]] static QString mobileName(const QString& systemName, Link link);
    // The link of a Linux interface from its sysfs folder (/sys/class/net/<name>): a "wireless" or
    // "phy80211" entry, or the DEVTYPE line of its uevent file ("wlan", "wwan").
    [[nodiscard]] static Link linkFromSysfs(const QString& interfaceDir);
};

// A given list, for tests and the demo.
class GivenNetworkInterfaces final : public NetworkInterfaces
{
public:
    explicit GivenNetworkInterfaces(std::vector<NetworkInterfaceInfo> interfaces)
        : m_interfaces(std::move(interfaces))
    { }

    [[nodiscard]] std::vector<NetworkInterfaceInfo> findInterfaces() const override { return m_interfaces; }

private:
    std::vector<NetworkInterfaceInfo> m_interfaces;
};

} // namespace platform::device
