#pragma once
#include "platform/platform_registry.h"

class QWidget;

namespace morvia::platform {

// The main window as App sees it. The program creates the window hidden and holds it
// hidden until App calls show(); App puts its root widget in the window.
class MORVIA_PLATFORM_EXPORT WindowManagerService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~WindowManagerService() override;

  // Makes `root` the window's content (the window takes ownership).
  virtual void setRootWidget(QWidget* root) = 0;
  virtual QWidget* window() const = 0;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  virtual bool isVisible() const = 0;

  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual bool isMaximized() const = 0;

  virtual void setFullScreen(bool fullScreen) = 0;
  virtual bool isFullScreen() const = 0;

  virtual void setTitle(const QString& title) = 0;

 Q_SIGNALS:
  void maximizedChanged(bool maximized);
  void fullScreenChanged(bool fullScreen);
  void visibilityChanged(bool visible);
};

}  // namespace morvia::platform
