#pragma once

namespace runtime {
// Runs the app's start-up on the running engine: configuration, session, services, first scene.
void start_app();
}  // namespace runtime
