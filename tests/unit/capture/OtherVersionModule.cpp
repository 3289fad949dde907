// A capture module built for other interfaces: its entry turns down the version the app asks for.
extern "C" __attribute__((visibility("default"))) void* ovrana_capture_backend(int /*version*/)
{
    return nullptr;
}
