#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "runtime/globals.h"
#include "runtime/start.h"
#include "shell/lib_interface.h"
#include "shell/lib_popups.h"
#include "support/test_env.h"

// After the start-up, the frame kit's popups open on the popup layer and the medals scene exists.
TEST(ShellWiring, KitPopupsOpenOnTheLayerAndMedalsSceneIsRegistered) {
  testenv::Fresh env;
  runtime::reset_globals();
  runtime::start_app({});
  engine::engine().advance(700);
  EXPECT_TRUE(engine::scenes().has_scene("scene_medals"));
  auto layer = shell::lib_popups::layer();
  ASSERT_TRUE(layer);
  bool resumed = false;
  shell::lib_interface::PopupCallbacks cb;
  cb.resume_callback = [&] { resumed = true; };
  shell::lib_interface::show_popup("minigame_quit", cb);
  engine::engine().advance(500);
  EXPECT_TRUE(layer->popup());
  runtime::reset_globals();
}
