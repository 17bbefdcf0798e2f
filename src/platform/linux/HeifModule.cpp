// The HEIF module (kestrelcapture-heif.so): HEIC pictures with libheif.
#include "platform/linux/HeifCodec.h"

extern "C" __attribute__((visibility("default"))) void* kestrelcapture_heif_backend() {
    static platform::HeifCodec heif;
    return static_cast<platform::HeifBackend*>(&heif);
}
