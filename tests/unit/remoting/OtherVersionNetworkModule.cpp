// A network module built for other interfaces: its entry turns down the version the app asks for.
extern "C" __attribute__((visibility("default"))) void* ovrana_network_backend(int /*version*/)
{
    return nullptr;
}
