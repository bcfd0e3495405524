/*
 * Keeps the registered document, screens and drawing device in atomic pointers, so that one thread
 * can look them up while another registers them. A setter only replaces the pointer and deletes
 * nothing.
 */
#include "frame/app_services.h"

#include <atomic>

namespace {
std::atomic<IAppDocument*> g_document{nullptr};
std::atomic<IRequestScreens*> g_screens{nullptr};
std::atomic<IDrawingDevice*> g_drawing{nullptr};
}  // namespace

IAppDocument* GetAppDocument() { return g_document; }
void SetAppDocument(IAppDocument* document) { g_document = document; }
IRequestScreens* GetRequestScreens() { return g_screens; }
void SetRequestScreens(IRequestScreens* screens) { g_screens = screens; }
IDrawingDevice* GetDrawingDevice() { return g_drawing; }
void SetDrawingDevice(IDrawingDevice* device) { g_drawing = device; }

bool TestSystemFlags(uint32_t bits) {
  // Read once, so the null test and the call use the same pointer.
  IAppDocument* document = GetAppDocument();
  return document && document->TestSystemFlags(bits);
}
