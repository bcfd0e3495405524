// Objects that follow the drawing device through its life: they are told when the device is
// made or destroyed, lost or reset, and when the display mode changes, and the ones that draw
// are asked to render inside and outside a scene. Every operation returns 0 when it succeeded;
// the defaults do nothing.
#pragma once

class IDeviceObject {
 public:
  IDeviceObject() = default;
  IDeviceObject(const IDeviceObject&) = delete;
  IDeviceObject& operator=(const IDeviceObject&) = delete;
  virtual ~IDeviceObject() = default;

  virtual int OnCreateDevice() { return 0; }
  virtual int OnDestroyDevice() { return 0; }
  virtual int OnLostDevice() { return 0; }
  virtual int OnResetDevice() { return 0; }
  virtual int OnChangeMode() { return 0; }
};

class IRenderDeviceObject : public IDeviceObject {
 public:
  virtual int Render() { return 0; }
  virtual int RenderInScene() { return 0; }
};
