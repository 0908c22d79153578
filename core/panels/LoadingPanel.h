#pragma once

#include "core/panels/AppModule.h"

namespace pellumo {

// The loading cover: a dimmed screen with a spinner, put on top of everything while it shows.
// Its caption "LoadingAni/Text" (the advertisement is loading) shows exactly when the payload is
// a boolean, whatever its value.
class LoadingPanel : public AppModule {
 public:
  bool captionShown() const;

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;
  void OnUpdate() override;

 private:
  engine::Node* spinner_ = nullptr;
  engine::Node* caption_ = nullptr;
  bool spinning_ = false;
};

}  // namespace pellumo
