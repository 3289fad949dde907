// A loadable module without the capture module's entry.
extern "C" __attribute__((visibility("default"))) int ovrana_not_a_capture_module()
{
    return 0;
}
