// The PDF module (kestrelcapture-pdf.so): PDF pages drawn with Poppler.
#include "platform/linux/PopplerPdfPages.h"

extern "C" __attribute__((visibility("default"))) void* kestrelcapture_pdf_backend() {
    static platform::PopplerPdfPages pdf;
    return static_cast<platform::PdfBackend*>(&pdf);
}
